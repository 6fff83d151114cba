#pragma once
// A project with report templates written by hand, the main window and the reports tree started on
// it without the libraries (the face a client sees before Init), the test algorithm classes, the
// settings store and the message boxes of the test's own.
#include "Framegriddesigner.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Rptreewidget.h"
#include "Talgbranch.h"
#include "TestAlgorithms.h"
#include "Treport.h"

#include "Platform/Guid.h"
#include "Platform/MessageBox.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace jreports_test {

using testing_support::processEvents;

// A fixed local moment as the clock of the intervals: 15 March 2024 10:20:30.
double fixedNow();
double localDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
QString dateTimeText(double t);

// The real rights library on the project, bound as the start-up binds it, without messages; false
// when it did not initialise.
bool BindRights(QWidget *window);

struct HandMadeReport {
    HandMadeReport(QString name, QString algorithms = {}, QString templateDocument = {})
        : name(std::move(name)), algorithms(std::move(algorithms)), templateDocument(std::move(templateDocument)) {}
    QString name;
    QString algorithms;       // the inner XML of "Algoritms"
    QString templateDocument; // the report layer's document, or empty
    QString extraAttributes;  // more attributes of the root
    QString interval = QStringLiteral("<Interval><Beg TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" "
                                      "CurTime=\"False\" Time=\"07:00:00\"/><End TypeBorder=\"1\" TypeRel=\"0\" "
                                      "Displace=\"False\" CurTime=\"False\" Time=\"14:00:00\"/></Interval>");
};

// The report layer's document of a template of one worksheet whose cells hold the texts.
QString templateOf(const std::vector<std::pair<std::pair<int, int>, QString>> &cells);

class BuilderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The main window and the reports tree on the project (the tree loads ReportsList.xml).
    void start();
    void stop();
    void setup() { main->SetSetupMode(true); }

    std::string templatesFolder() const { return project->folder() + "JReports/Templates/"; }
    QString templateFile(const platform::Guid &g) const;
    // A template file for the report (and nothing in the list).
    platform::Guid writeTemplate(const HandMadeReport &r, platform::Guid guid = platform::Guid::create());
    // ReportsList.xml of the given inner XML.
    void writeList(const QString &inner);
    // A list of reports at the root, each with its template.
    std::vector<platform::Guid> writeReports(const std::vector<HandMadeReport> &reports);

    QTreeWidgetItem *reportItem(const QString &name) const;
    QTreeWidgetItem *algItem(const QString &text) const;
    TAlgoritm *alg(const QString &name) const;
    bool open(const QString &name);
    // Messages of the boxes shown since the last clear ("caption: text").
    bool boxed(const std::string &text) const { return log->contains(text); }

    // The project of the test (its own, or another a derived fixture gives).
    testing_support::TempProject *project = nullptr;
    std::unique_ptr<testing_support::TempProject> ownProject;
    void useProject(testing_support::TempProject &p);
    std::unique_ptr<testing_support::PrivateSettings> settings;
    std::unique_ptr<testing_support::LogCapture> log;
    std::unique_ptr<TfrmRpMain> main;
    std::unique_ptr<TfrmReportsTree> tree;
};

} // namespace jreports_test
