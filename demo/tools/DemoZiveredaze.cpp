// The journals program's main window on the demo project, driven as a person would: the demo
// journal "Оперативный журнал смены" opens with its records, the filter "Дежурный Петров" switched
// on narrows them, the journal "Подстанции" gets one record through the value-list editor, and the
// window is photographed in work and in setup mode.
//
//   DemoZiveredaze <project file> <screenshot folder>
//
// The demo administrator (the project's default user) sees every field of the two journals; the
// filter is made once. Prints what it saw; exit code 1 when a step did not reach its window.
#include "DspMain.h"
#include "JRecEdit.h"
#include "JournalsFrame.h"
#include "RecordListView.h"

#include "DataModule.h"
#include "DemoJournalFields.h"
#include "SettingsFiles.h"

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

const char *const kJournal = "Оперативный журнал смены";
const char *const kObjects = "Подстанции";
const char *const kFilter = "Дежурный Петров";

void wait(int ms) {
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (t.elapsed() < ms);
}

fb::Value text(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

// Every field of the two journals visible and editable for the user, and the filter on the duty
// officer of the demo journal.
bool prepare(const std::string &projectFile, const std::string &user) {
    journaldb::setProjectFile(projectFile);
    const auto settings = journaldb::readDatabaseSettings(journaldb::dspIniPath(), journaldb::projectFolder());
    if (!settings || !settings->location.refused.empty()) {
        std::fprintf(stderr, "DemoZiveredaze: no journal database in %s\n", journaldb::dspIniPath().c_str());
        return false;
    }
    fb::Attachment db;
    db.attach(settings->location.connectionString(), settings->user, settings->password, "WIN1251");
    fb::Transaction tr(db);
    // A reference book made by an earlier demo without its place below the root row.
    tr.execute("UPDATE DIR_FOLDERS SET PARENTID = 0 WHERE PARENTID IS NULL AND ID <> 0");
    for (const char *journal : {kJournal, kObjects}) {
        const auto ids = tr.query("SELECT ID FROM DOC_TYPES WHERE NAME = ?", {text(journal)});
        if (ids.empty()) {
            std::fprintf(stderr, "DemoZiveredaze: the journal \"%s\" is missing\n", journal);
            return false;
        }
        const int64_t id = fb::asInt(ids[0][0]);
        demo::grantJournalFields(tr, {id}, user, 110);
        if (std::string(journal) == kJournal &&
            tr.query("SELECT ID FROM DOC_FILTERS WHERE ID_DOC_TYPE = ? AND NAME = ?", {id, text(kFilter)}).empty()) {
            const auto field = tr.query("SELECT ID FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? AND DATA_TYPE = 37", {id});
            const auto next = tr.query("SELECT GEN_ID(GEN_DOC_FILTERS_ID, 1) FROM RDB$DATABASE");
            if (!field.empty())
                tr.execute("INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE, "
                           "FILTER_XML) VALUES (?, ?, ?, ?, 0, 1, ?)",
                           {next[0][0], id, field[0][0], text(kFilter), text("<FILTER_XML Beg=\"Петров\"/>")});
        }
    }
    tr.commit();
    return true;
}

QTreeWidgetItem *itemNamed(QTreeWidget *tree, const QString &name) {
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A click on a tree item as a person makes it.
void clickItem(QTreeWidget *tree, QTreeWidgetItem *item) {
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    wait(100);
}

// Runs body with the first modal window that opens within the next call.
class WhenModal {
  public:
    explicit WhenModal(std::function<void(QWidget *)> body) {
        QObject::connect(&timer_, &QTimer::timeout, [this, body] {
            if (QWidget *w = QApplication::activeModalWidget(); w && !ran_) {
                ran_ = true;
                timer_.stop();
                body(w);
            }
        });
        timer_.start(50);
    }
    bool ran() const { return ran_; }

  private:
    QTimer timer_;
    bool ran_ = false;
};

void typeText(QWidget *w, const QString &s) {
    for (const QChar c : s) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void shot(QWidget *w, const std::string &folder, const char *name) {
    const std::string file = folder + "/" + name + ".png";
    if (w->grab().save(QString::fromStdString(file)))
        std::printf("screenshot: %s\n", file.c_str());
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: DemoZiveredaze <project file> <screenshot folder>\n");
        return 2;
    }
    const std::string project = argv[1], shots = argv[2];
    const std::string user = qEnvironmentVariable("DEMO_ADMIN_NAME", QString::fromUtf8("Администратор")).toStdString();
    if (!prepare(project, user))
        return 1;
    auto form = std::make_unique<TfrmDspMain>(QStringList{"Ziveredaze", QString::fromStdString(project)});
    QElapsedTimer t;
    t.start();
    while (!form->Started && t.elapsed() < 60000)
        wait(20);
    if (form->Closing || !form->isVisible()) {
        std::fprintf(stderr, "DemoZiveredaze: the main window did not open\n");
        return 1;
    }
    form->resize(1200, 700);
    wait(200);
    std::printf("main window: %s\n", form->windowTitle().toStdString().c_str());
    TfrmJournals *frame = form->Jrnls;
    QTreeWidgetItem *journal = itemNamed(frame->ElTrJrnls, QString::fromUtf8(kJournal));
    if (!journal) {
        std::fprintf(stderr, "DemoZiveredaze: the journal tree has no \"%s\"\n", kJournal);
        return 1;
    }
    clickItem(frame->ElTrJrnls, journal);
    const int all = frame->WidgetFrame->RowCount();
    std::printf("journal \"%s\": %d records\n", kJournal, all);
    shot(form.get(), shots, "Ziveredaze-main-work");

    int rc = 0;
    if (QTreeWidgetItem *filter = itemNamed(frame->ElTrFilters, QString::fromUtf8(kFilter))) {
        // Space on the focused filter switches it, as in the tree.
        clickItem(frame->ElTrFilters, filter);
        if (filter->checkState(0) == Qt::Unchecked)
            QTest::keyClick(frame->ElTrFilters, Qt::Key_Space);
        wait(200);
        std::printf("filter \"%s\" on: %d of %d records\n", kFilter, frame->WidgetFrame->RowCount(), all);
        shot(form.get(), shots, "Ziveredaze-main-filter");
        QTest::keyClick(frame->ElTrFilters, Qt::Key_Space);
        wait(100);
    } else {
        std::fprintf(stderr, "DemoZiveredaze: no filter \"%s\"\n", kFilter);
        rc = 1;
    }

    // A new record of "Подстанции" through the value-list editor.
    if (QTreeWidgetItem *objects = itemNamed(frame->ElTrJrnls, QString::fromUtf8(kObjects))) {
        clickItem(frame->ElTrJrnls, objects);
        const int before = frame->WidgetFrame->RowCount();
        bool typed = false;
        WhenModal answer([&](QWidget *d) {
            auto *editor = qobject_cast<TfrmJRecEdit *>(d);
            if (!editor) {
                d->close();
                return;
            }
            std::printf("editor: %s\n", editor->windowTitle().toStdString().c_str());
            if (QLineEdit *ed = editor->RowEditor(0)) {
                ed->setFocus();
                typeText(ed, QString::fromUtf8("ПС 110 кВ Новая"));
                typed = true;
            }
            shot(editor, shots, "Ziveredaze-record-editor");
            QTest::mouseClick(editor->BtnOk, Qt::LeftButton);
        });
        frame->actAddJRec->trigger();
        wait(300);
        std::printf("journal \"%s\": %d records before, %d after the editor%s\n", kObjects, before,
                    frame->WidgetFrame->RowCount(), typed ? "" : " (nothing typed)");
        if (!answer.ran() || frame->WidgetFrame->RowCount() != before + 1)
            rc = 1;
    } else {
        rc = 1;
    }

    // The reference books window of the tool button, with the demo's book opened.
    {
        bool shown = false;
        WhenModal books([&](QWidget *d) {
            shown = true;
            d->resize(1000, 560);
            wait(300);
            if (auto *tree = d->findChild<QTreeWidget *>("ElTrDirFolders"); tree && tree->topLevelItemCount() > 0) {
                clickItem(tree, tree->topLevelItem(0));
                tree->expandAll();
                wait(200);
            }
            std::printf("reference books: %s\n", d->windowTitle().toStdString().c_str());
            shot(d, shots, "Ziveredaze-directories");
            d->close();
        });
        frame->actDirs->trigger();
        wait(200);
        if (!shown) {
            std::fprintf(stderr, "DemoZiveredaze: the reference books window did not open\n");
            rc = 1;
        }
    }

    // Setup mode: F6, as on the keyboard, to the active main window.
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get(), 2000))
        std::printf("(the main window is not active: F6 goes to it all the same)\n");
    QTest::keyClick(form.get(), Qt::Key_F6);
    wait(200);
    if (!form->InSetupMode()) {
        std::fprintf(stderr, "DemoZiveredaze: F6 did not switch to setup mode\n");
        rc = 1;
    }
    std::printf("setup mode: %s\n", form->windowTitle().toStdString().c_str());
    clickItem(frame->ElTrJrnls, journal);
    shot(form.get(), shots, "Ziveredaze-main-setup");
    QTest::keyClick(form.get(), Qt::Key_F6);
    wait(100);
    form->close();
    form.reset();
    return rc;
}
