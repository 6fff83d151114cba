/*
 * Builds the surroundings of a report builder test: a temporary project with hand-written
 * templates and list, process-wide settings with known values, and the main window with its tree.
 * SetUp prepares the project and the globals but opens no window, so a test first writes its
 * files, then calls start() and then open(). The lookups search the two trees and the current
 * report by exact text and give null when nothing matches. TearDown closes the windows before it
 * takes away the state and the folder they work on.
 */
#include "JReportsFixture.h"

#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Format/Format.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"

#include <QFile>
#include <QTreeWidgetItemIterator>
#include <pugixml.hpp>
#include <sstream>

namespace jreports_test {

namespace fmt = platform::format;
namespace rp = platform::report;

double localDate(int year, int month, int day, int hour, int minute, int second) {
    return fmt::encodeDateTime(year, month, day, hour, minute, second);
}

double fixedNow() {
    return localDate(2024, 3, 15, 10, 20, 30);
}

QString dateTimeText(double t) {
    return QString::fromStdString(fmt::formatDateTime("dd.mm.yyyy hh:nn:ss", t));
}

// Each position is column first, then row. The result is a complete document as text, ready to be
// the template document of a hand-made report.
QString templateOf(const std::vector<std::pair<std::pair<int, int>, QString>> &cells) {
    rp::Template t;
    rp::Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    for (const auto &[at, text] : cells)
        ws.setCellValue(at.first, at.second, rp::CellValue::string(text));
    return QString::fromUtf8(rp::saveDocument(t));
}

// The global pointer owns the library object, so the previous one is deleted before it is
// replaced. The window, the application name and the silent mode are set before Connect, which is
// the step that can fail. ProjectFile must already name the project.
bool BindRights(QWidget *window) {
    delete Zuzudaz;
    auto *z = new TZuzudaz(ProjectFile, TZuzudazVariant::ReportBuilder);
    Zuzudaz = z;
    z->Window = window;
    z->AppName = "JReports";
    z->MessageMode = mmSilent;
    z->ShInit.OkValue = kOkValue;
    z->ShInit.MessageEnable = 0;
    return z->Connect();
}

// The reset of the process state comes before the test's own values are set. The file dialog and
// the opening of documents are replaced by stubs, so no test waits for a user or starts another
// program.
void BuilderTest::SetUp() {
    settings = std::make_unique<testing_support::PrivateSettings>();
    log = std::make_unique<testing_support::LogCapture>();
    ResetProcessState();
    script().reset();
    platform::clearMessageAnswers();
    SetIntervalClock(fixedNow);
    TAlgClassRegistry::setInitialiser(RegisterTestClasses);
    ownProject = std::make_unique<testing_support::TempProject>("Рапортный проект");
    useProject(*ownProject);
    ProjectName = "Рапортный проект";
    UserName = "Инженер";
    RunFileDialog = [](QWidget *, const TFileDialogRequest &) { return QString(); };
    OpenDocument = [](const QString &) { return true; };
}

// The windows go first, while the project and the globals still exist. The plain pointer is
// cleared before the project it may point to is destroyed, and the log and settings go last, in
// the reverse of their creation.
void BuilderTest::TearDown() {
    stop();
    TAlgClassRegistry::setInitialiser({});
    TAlgClassRegistry::instance().clear();
    SetIntervalClock({});
    ResetProcessState();
    platform::clearMessageAnswers();
    project = nullptr;
    ownProject.reset();
    log.reset();
    settings.reset();
}

// Does not take ownership, so the project must outlive its use by the test. It also moves the
// global ProjectFile, so a switch to another project belongs before start().
void BuilderTest::useProject(testing_support::TempProject &p) {
    project = &p;
    project->makeFolder("JReports/Templates");
    ProjectFile = project->projectFile();
}

// FormCreate is called by hand, and the start timer is stopped before any events are processed, so
// the delayed part of the start-up does not run.
void BuilderTest::start() {
    main = std::make_unique<TfrmRpMain>();
    main->FormCreate();
    main->StartTimer.stop();
    tree = std::make_unique<TfrmReportsTree>();
}

// The tree goes before the main window, the reverse of their creation. Calling it twice or without
// start() does no harm, as the pointers are then empty.
void BuilderTest::stop() {
    tree.reset();
    main.reset();
}

QString BuilderTest::templateFile(const platform::Guid &g) const {
    return QString::fromStdString(templatesFolder()) + GuidFileName(g) + ".xml";
}

// The parts are joined as plain text without escaping, so the name must be valid inside an
// attribute, and the algorithms and interval must be well-formed XML.
platform::Guid BuilderTest::writeTemplate(const HandMadeReport &r, platform::Guid guid) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report ID=\"" + guid.toStdString() + "\" Name=\"" +
                       r.name.toStdString() + "\" Comments=\"\" LinkToPsp=\"True\" NeedAffirmInt=\"False\"" +
                       r.extraAttributes.toStdString() + ">" + r.interval.toStdString() + "<Algoritms>" +
                       r.algorithms.toStdString() + "</Algoritms>";
    // The template document is XML itself but is stored as the text of an element. Writing it
    // through pugixml escapes its angle brackets, and leaving out the declaration lets the piece
    // stand inside the body.
    if (!r.templateDocument.isEmpty()) {
        pugi::xml_document d;
        d.append_child("Template").append_child(pugi::node_pcdata).set_value(r.templateDocument.toUtf8().constData());
        std::ostringstream out;
        d.save(out, "", pugi::format_raw | pugi::format_no_declaration);
        body += out.str();
    }
    body += "</Report>\n";
    project->writeText("JReports/Templates/" + GuidFileName(guid).toStdString() + ".xml", body, true);
    return guid;
}

void BuilderTest::writeList(const QString &inner) {
    project->writeText("JReports/Templates/ReportsList.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReportsList ProjectName=\"П\">" +
                           inner.toStdString() + "</ReportsList>\n",
                       true);
}

// The GUIDs come back in the order of the reports given. Each one ties the entry in the list to
// its template file, which is named after it.
std::vector<platform::Guid> BuilderTest::writeReports(const std::vector<HandMadeReport> &reports) {
    std::vector<platform::Guid> out;
    QString list;
    for (const HandMadeReport &s : reports) {
        out.push_back(writeTemplate(s));
        list += "<Report ID=\"" + out.back().toString() + "\" Name=\"" + s.name + "\" Comments=\"Комментарий " +
                s.name + "\"/>";
    }
    writeList(list);
    return out;
}

QTreeWidgetItem *BuilderTest::reportItem(const QString &name) const {
    for (QTreeWidgetItemIterator it(tree->ElTrReports); *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}

QTreeWidgetItem *BuilderTest::algItem(const QString &text) const {
    for (QTreeWidgetItemIterator it(main->ElTrReport); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

// Case counts in the comparison. Null means either that no report is open or that it has no such
// algorithm.
TAlgoritm *BuilderTest::alg(const QString &name) const {
    if (CurrentReport)
        for (TAlgoritm *a : CurrentReport->Algoritms)
            if (a->AlgName == name)
                return a;
    return nullptr;
}

// False both when the tree has no such report and when opening it fails. It needs start(), since
// it searches the tree.
bool BuilderTest::open(const QString &name) {
    QTreeWidgetItem *i = reportItem(name);
    return i && tree->OpenReportItem(i);
}

} // namespace jreports_test
