// (1) BuildLayout of a 200-control layout (labels, edits, combo boxes, pickers, memos, buttons, each
//     bound to a field) beside constructing the same 200 widgets bare with their place and text.
// (2) The value list's start-up (created and shown) on a journal of 200 fields beside loading the
//     same field list and record alone.
// Target: at most 2 x each. Five runs each; the ratios are printed with their spread.
#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "JRecEdit.h"
#include "JRecEditD.h"
#include "RatioRuns.h"
#include "Schema.h"
#include "SettingsFiles.h"
#include "TempProject.h"
#include "VclControls.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/ComponentText/ComponentText.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <sstream>

using Clock = std::chrono::steady_clock;
namespace ct = platform::componenttext;
namespace vcl = journalcore::vcl;

namespace {

// Serves as the number of controls, of journal fields and of record values alike. Index i ties
// them together: control Ci is bound to field 1000 + i, whose value is attribute F(1000 + i).
constexpr int kFields = 200;
// Types repeat every 7 indexes and the control classes below every 6, so all 42 pairings occur
// within the first 42 controls. The loops use the literals 7 and 6, which must follow the lengths
// of these arrays.
const int kTypes[] = {8, 10, 12, 13, 35, 37, 38};
const vcl::ControlClass kClasses[] = {vcl::ControlClass::Label, vcl::ControlClass::Edit, vcl::ControlClass::ComboBox,
                                      vcl::ControlClass::DateTimePicker, vcl::ControlClass::Memo,
                                      vcl::ControlClass::Button};

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Lays the controls out in four columns 180 apart and rows 26 apart. Index 5 is column 1, row 1,
// at (188, 34). Both the layout and the bare widgets take their places from here, so the two sides
// of the comparison match.
QRect placeOf(int i) {
    return QRect(8 + (i % 4) * 180, 8 + (i / 4) * 26, 170, 22);
}

// Each control is written twice over: its class, place and caption as component text inside the
// Data attribute, and its field binding as plain attributes beside it.
std::string layoutXml() {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("DsnPanel");
    root.append_attribute("PanelWidh").set_value(740);
    // The last control, index 199, ends at 718 across and 1304 down, so the whole grid fits in the
    // 740 by 1320 panel.
    root.append_attribute("PanelHeight").set_value(1320);
    for (int i = 0; i < kFields; ++i) {
        const vcl::ControlClass c = kClasses[i % 6];
        ct::Object o;
        o.className = vcl::classNameOf(c);
        o.name = "C" + std::to_string(i);
        const QRect r = placeOf(i);
        o.set("Left", ct::Value::integer(r.left()));
        o.set("Top", ct::Value::integer(r.top()));
        o.set("Width", ct::Value::integer(r.width()));
        o.set("Height", ct::Value::integer(r.height()));
        // Only labels and buttons get a caption, the same two classes that receive text in the
        // bare construction.
        if (c == vcl::ControlClass::Label || c == vcl::ControlClass::Button)
            o.set("Caption", ct::Value::string("Поле " + std::to_string(i)));
        pugi::xml_node e = root.append_child("DsnControl");
        e.append_attribute("ClassName").set_value(o.className.c_str());
        e.append_attribute("DataType").set_value(kTypes[i % 7]);
        e.append_attribute("TabOrder").set_value(i);
        e.append_attribute("IdField").set_value(1000 + i);
        e.append_attribute("Data").set_value(ct::write(o).c_str());
    }
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, and the XML declaration is left out.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// Gives each field a value in the form of its data type: index 1 has type 10 and becomes
// F1001="1,5". Types 37 and 38 fall through to the plain text.
std::string recordXml() {
    std::string x = "<XML_ATTRIBUTES";
    for (int i = 0; i < kFields; ++i) {
        const int t = kTypes[i % 7];
        const char *v = t == 8 ? "42" : t == 10 ? "1,5" : t == 12 ? "29.12.2026" : t == 13 ? "08:30"
                        : t == 35 ? "29.12.26 08:30" : "текст записи";
        x += " F" + std::to_string(1000 + i) + "=\"" + v + "\"";
    }
    return x + "/>";
}

void fill(fb::Attachment &db) {
    fb::Transaction tr(db);
    auto text = [](const std::string &s) { return journaldb::dbText(s); };
    tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, ?, 1)", {text("Журнал на 200 полей")});
    for (int i = 0; i < kFields; ++i) {
        tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (?, 1, ?, ?, ?)",
                   {int64_t(1000 + i), text("Поле " + std::to_string(i)), int64_t(i), int64_t(kTypes[i % 7])});
        // The rows are stored under the upper-case spelling of the name that currentUser returns
        // in main. Change the two together.
        tr.execute("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, ?, ?, 2, ?)",
                   {int64_t(1000 + i), text("ДИСПЕТЧЕР"), std::string("<field><width>100</width><access>2</access></field>")});
    }
    tr.execute("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (1, 1, 1, ?)", {recordXml()});
    tr.execute("UPDATE DOC_TYPES SET FORM_EDIT = ? WHERE ID = 1", {layoutXml()});
    tr.commit();
}

} // namespace

int main(int argc, char **argv) {
    // Has to come before QApplication is constructed, because Qt picks its platform plugin there.
    // The offscreen plugin lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::TempProject project;
    const std::string file = project.path("Base/Ziveredaze.fdb");
    QDir().mkpath(QString::fromStdString(project.path("Base")));
    {
        fb::Attachment db;
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
        fill(db);
    }
    project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    journaldb::setProjectFile(project.projectFile());
    journaldb::buildProfile().currentUser = [] { return std::string("Диспетчер"); };
    // Messages go to stderr and are answered with 1 at once, so no dialog can halt an unattended
    // run.
    journaldb::buildProfile().messageBox = [](const std::string &text, const std::string &caption, int) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return 1;
    };
    TDM dm;
    DM = &dm;
    dm.ReadDBSettings();
    if (!dm.Connect(false)) {
        std::fprintf(stderr, "no connection to the benchmark database\n");
        return 1;
    }
    // Built once outside the timing; each measured pass pays for parsing the layout but not for
    // generating it.
    const QByteArray layout = QByteArray::fromStdString(layoutXml());

    std::printf("(1) BuildLayout of %d controls / the same widgets constructed bare, time ratio:\n", kFields);
    // Collects counts and sizes from the measured work and is printed at the end, so the results
    // are used.
    size_t check = 0;
    const bench::RatioRuns build = bench::measure(5, [&] {
        // Both sums cover ten rounds, so seconds * 1000 / 10 is the factor 100 in the print: 0.25
        // s in total is 25 ms per form.
        double built = 0, bare = 0;
        for (int round = 0; round < 10; ++round) {
            // The form and its field list are made before the clock starts, so only parsing and
            // BuildLayout count.
            TfrmJRecEditD form(false, false, false, 1, 1, nullptr);
            form.Fields.UseUserSettings = false;
            form.Fields.Load(1);
            auto t0 = Clock::now();
            TVTDXML nav;
            nav.ParseMS_(layout);
            form.BuildLayout(nav);
            auto t1 = Clock::now();
            check += form.Controls().size();
            // The panel is the widgets' parent and deletes them when the round ends, after t3, so
            // destruction is not part of the bare time.
            QFrame panel;
            auto t2 = Clock::now();
            for (int i = 0; i < kFields; ++i) {
                QWidget *w = vcl::create(kClasses[i % 6], &panel);
                w->setObjectName(QString("C%1").arg(i));
                w->setGeometry(placeOf(i));
                if (auto *l = qobject_cast<QLabel *>(w))
                    l->setText(QString("Поле %1").arg(i));
                else if (auto *b = qobject_cast<QPushButton *>(w))
                    b->setText(QString("Поле %1").arg(i));
                w->hide();
            }
            auto t3 = Clock::now();
            built += seconds(t0, t1);
            bare += seconds(t2, t3);
        }
        std::printf("    run: BuildLayout %.1f ms, bare %.1f ms (per form)\n", built * 100, bare * 100);
        return built / bare;
    });
    bench::printRatio("  BuildLayout / bare widgets", build, 2.0, bench::Goal::AtMost);

    std::printf("(2) Value list start-up on %d fields / the field list and record loaded alone, time ratio:\n", kFields);
    const bench::RatioRuns list = bench::measure(5, [&] {
        // Five rounds here, hence the factor 200 in the print: 0.1 s in total is 20 ms per start.
        double shown = 0, alone = 0;
        for (int round = 0; round < 5; ++round) {
            auto t0 = Clock::now();
            {
                // The form is destroyed at the end of this block, before t1, so its teardown
                // counts in the start-up time. The baseline's objects likewise go before t2.
                TfrmJRecEdit form(false, false, false, 1, 1);
                form.show();
                // Handles the events that showing the form has queued, so that their cost falls
                // inside the measured time.
                QApplication::processEvents();
                check += static_cast<size_t>(form.RowCount());
            }
            auto t1 = Clock::now();
            {
                fieldlist_t fields;
                fields.ReadName = true;
                fields.UseUserSettings = true;
                fields.Load(1);
                TDM::Work w = dm.IBTr();
                // Taking rows[0] relies on fill having inserted the record with ID 1.
                const auto rows = w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?;", {int64_t(1)});
                pugi::xml_document doc;
                std::string why;
                journalcore::LoadRecordBlob(journaldb::bytesOf(rows[0][1]), doc, why);
                for (TDspField *f : fields.Fields) {
                    f->LoadFromNode(doc.document_element());
                    check += f->Value.size();
                }
                w.commit();
            }
            auto t2 = Clock::now();
            shown += seconds(t0, t1);
            alone += seconds(t1, t2);
        }
        std::printf("    run: value list %.1f ms, field list and record %.1f ms (per start)\n", shown * 200, alone * 200);
        return shown / alone;
    });
    // The goal is only passed on for printing; the program returns 0 whatever the ratios are.
    bench::printRatio("  value list / field list and record", list, 2.0, bench::Goal::AtMost);
    std::printf("  (check %zu)\n", check);
    dm.Disconnect();
    DM = nullptr;
    return 0;
}
