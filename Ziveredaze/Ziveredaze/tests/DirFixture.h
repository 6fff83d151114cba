#pragma once
// A journal database with two reference books, their folders, fields and records, and the report
// pieces a host window lends to the printing.
#include "JournalDbFixture.h"
#include "JournalsHost.h"
#include "TestEnv.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Template.h"

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace dir_test {

// The printing pieces and the events of a host window.
class TestHost : public JournalsHost {
  public:
    platform::report::DataSet ds{QStringLiteral("DS")};
    platform::report::Template templ;
    platform::report::AliasManager aliases;
    platform::report::Workbook output;
    platform::report::PrintEngine engine{QStringLiteral("Оперативный журнал")};
    std::vector<std::string> adjustEvents;
    QString pdf; // the print set-up's choice; empty: cancelled

    platform::report::DataSet *ReportDataSet() override { return &ds; }
    platform::report::Template *ReportTemplate() override { return &templ; }
    platform::report::AliasManager *ReportAliases() override { return &aliases; }
    platform::report::Workbook *ReportWorkbook() override { return &output; }
    platform::report::PrintEngine *ReportPrintEngine() override { return &engine; }
    bool GenerateReport(QString &error) override;
    bool PrintSetup() override;
    int ShowReportPreview() override;
    void AddUserEvent(int group, const std::string &text) override;
};

// Book 10 "Персонал": fields 101 Имя (37), 102 Кол (8), 103 Заметка (38), 104 Цвет (130),
// 105 Значок (100); folders 11 "Смена 1" (with 13 "Группа") and 12 "Смена 2".
// Records: folder 10: 1001 Петров/5/two-line memo, 1002 Иванов/12/red; folder 11: 1101 Сидоров/3;
// folder 13: 1301 Кузнецов/40.
// Book 20 "Оборудование": no fields, no folders.
struct Fixture {
    Fixture();
    ~Fixture();
    testing_support::PrivateSettings settings;
    jdb_test::JournalProject project;
    TestHost host;

    void exec(const std::vector<std::string> &statements) const;
    // "a|b|c" lines of a query, read through isql-fb (WIN1251).
    std::vector<std::string> isql(const std::string &select) const;
    bool messaged(const std::string &part) const;
    // The bytes of the first column of the first row (a blob), empty for none.
    std::string blob(const std::string &select) const;
};

// The text of a PDF through pdftotext.
std::string pdfText(const QString &pdf);

// Types text into the focused widget key by key.
void typeInto(QWidget *w, const QString &text);

} // namespace dir_test
