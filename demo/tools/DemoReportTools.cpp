/*
 * Saves a report's template XML and its entry in the reports list, then runs the builder's windows
 * to form that report and print it. The template file and the list entry are tied together by the
 * same GUID and need no window. DemoReports writes both before it calls startBuilder, which opens
 * the report by its path. Forming takes its report from the global CurrentReport, not from an
 * argument.
 */
#include "DemoReportTools.h"

#include "AlgorithmClasses.h"
#include "Rpgenerate.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Talgoritm.h"
#include "Treport.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"
#include "ReportsList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <sstream>

namespace demo_reports {

using namespace jreports;

// The returned node is a handle into doc, so doc must outlive it. Pass an empty document: the
// declaration is appended, and it has to come before the root element.
pugi::xml_node newReportDocument(pugi::xml_document &doc, const platform::Guid &id, const char *name,
                                 const char *comments) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("Report");
    root.append_attribute("ID") = id.toStdString().c_str();
    root.append_attribute("Name") = name;
    root.append_attribute("Comments") = comments;
    return root;
}

bool writeTemplateFile(const QString &projectFile, const platform::Guid &id, const pugi::xml_document &doc) {
    const QString folder = templatesFolder(projectFile);
    QDir().mkpath(folder);
    // The XML is serialised in memory first, so the file is replaced with the complete text in one
    // call.
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    std::string error;
    if (!platform::replaceFile((folder + GuidFileName(id) + ".xml").toStdString(), out.str(), {}, &error)) {
        std::fprintf(stderr, "template not written: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool listInDemoBranch(const QString &projectFile, const platform::Guid &id, const QString &name,
                      const QString &comments) {
    ReportsList list;
    QString why;
    // A missing list file is no error: the list stays empty and is created by the write below.
    if (QFile::exists(reportsListPath(projectFile)) && !readReportsList(reportsListPath(projectFile), list, &why)) {
        std::fprintf(stderr, "ReportsList.xml not read, left as it is: %s\n", why.toLocal8Bit().constData());
        return false;
    }
    // The search covers the whole list, not just the demo branch, so a report listed elsewhere is
    // neither moved nor renamed.
    for (const ReportsListEntry &e : reportsInOrder(list))
        if (e.report->id == id)
            return true;
    ReportsListNode report;
    report.id = id;
    report.name = name;
    report.comments = comments;
    ReportsListNode *branch = nullptr;
    for (ReportsListNode &n : list.items)
        if (n.branch && n.name == QStringLiteral("Демонстрация"))
            branch = &n;
    if (!branch) {
        ReportsListNode demo;
        demo.branch = true;
        demo.name = QStringLiteral("Демонстрация");
        // The pointer is taken after push_back, because growing the container could invalidate an
        // earlier one.
        list.items.push_back(demo);
        branch = &list.items.back();
    }
    branch->children.push_back(report);
    if (!writeReportsList(reportsListPath(projectFile), list, &why)) {
        std::fprintf(stderr, "ReportsList.xml not written: %s\n", why.toLocal8Bit().constData());
        return false;
    }
    return true;
}

// Defined here because the header only forward-declares the window classes, and unique_ptr needs
// the complete types to delete them.
Builder::Builder() = default;
Builder::Builder(Builder &&) noexcept = default;
Builder::~Builder() {
    // Null after a failed start or a move, so the window is closed once, by the last owner. The
    // tree is destroyed before the main window.
    if (main)
        main->close();
    tree.reset();
    main.reset();
}

Builder startBuilder(const QString &projectFile, const QString &path, int width, int height) {
    Builder b;
    QApplication::setApplicationName("JReports");
    // Registered before Construct, so the initialiser is in place when the builder starts.
    TAlgClassRegistry::setInitialiser(RegisterAlgorithmClasses);
    b.main = std::make_unique<TfrmRpMain>();
    if (!b.main->Construct({"JReports", projectFile})) {
        std::fprintf(stderr, "the report builder did not start on %s\n", projectFile.toLocal8Bit().constData());
        b.main.reset();
        return b;
    }
    b.main->FormCreate();
    // Stopped before processEvents below can deliver its timeout; the steps that follow are called
    // directly instead.
    b.main->StartTimer.stop();
    b.tree = std::make_unique<TfrmReportsTree>();
    if (width > 0 && height > 0)
        b.main->resize(width, height);
    b.main->show();
    b.tree->show();
    b.main->FormShow();
    b.opened = b.tree->FindReportByName(path);
    b.main->SetSetupMode(false);
    QApplication::processEvents();
    return b;
}

bool formAndPrintText(TfrmRpMain &main, const QString &file, const QString &heading) {
    if (!CurrentReport) {
        std::printf("no report is open\n");
        return false;
    }
    // The export runs only if forming succeeded; otherwise why stays empty and the message ends
    // without a reason.
    const bool formed = GenerateReport(false, true) && CurrentReport->FormedReport;
    QString why;
    if (!formed || !main.ExportFormedToText(file, &why)) {
        std::printf("the report was not formed%s\n", why.isEmpty() ? "" : (": " + why).toUtf8().constData());
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        std::printf("the text export %s cannot be read\n", file.toUtf8().constData());
        return false;
    }
    // Trimming also drops leading tabs, so a row "\tA\tB" prints as "A | B", without its empty
    // first column.
    std::printf("%s\n", heading.toUtf8().constData());
    // The export is in the system's code page.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            std::printf("    %s\n",
                        platform::qFromCp1251(line.trimmed().toStdString()).replace('\t', " | ").toUtf8().constData());
    return true;
}

} // namespace demo_reports
