// The files of journal records: the files window in dialog and pane mode against a journal
// database, the pending lists of both, extraction, the viewer and the size limit.
#include "FormFiles.h"

#include "BuildProfile.h"
#include "JournalDbFixture.h"
#include "LookSettings.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include "Platform/Cp1251.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>
#include <thread>

namespace {

// Runs the statements in one transaction over a connection of its own, so the commit makes them
// visible together and is reached only when none of them threw. The literals here are UTF-8 and
// the connection is WIN1251, hence the conversion of each statement.
void exec(const std::string &file, const std::vector<std::string> &statements) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s));
    tr.commit();
}

std::string imageFile(const char *format, int w = 24, int h = 16) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    QPainter p(&img);
    p.fillRect(2, 2, w / 2, h / 2, Qt::darkGreen);
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buf, format));
    return out.toStdString();
}

// The hooks, the dialog's pending list, the current user and the extraction folder are global
// state, so the fixture sets them before a test and resets hooks, list and folder after it. Files
// to attach live in a temporary directory that goes away with the fixture.
struct FilesFixture : ::testing::Test {
    jdb_test::JournalProject p;
    QTemporaryDir disk;
    std::vector<QString> opened;

    void SetUp() override {
        // Mixed case on purpose: the rows are expected to hold the name in capitals, "ИВАНОВ".
        journaldb::buildProfile().currentUser = [] { return std::string("Иванов"); };
        // Collects the paths instead of starting a program, so a test can tell exactly which files
        // would have been opened.
        journalcore::filesHooks().openFile = [this](const QString &path) { opened.push_back(path); };
        journalcore::ClearDialogFiles();
    }
    // The hooks capture the fixture and, in the tests, local variables by reference, so none of
    // them may stay installed for the next test. The extraction folder is cleared because a test
    // expects the first folder choice to start from an empty path.
    void TearDown() override {
        journalcore::filesHooks() = {};
        journalcore::ClearDialogFiles();
        journaldb::settings().extractPath.clear();
    }
    // Writes the bytes unchanged and returns the full path. Missing parent directories are made
    // first, and an invalid time, the default, leaves the modification time as the file system set
    // it.
    QString file(const QString &name, const std::string &bytes, const QDateTime &time = {}) {
        QDir().mkpath(QFileInfo(disk.filePath(name)).path());
        QFile f(disk.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        f.close();
        // The time is set on a second opening, after the contents have been flushed by the close.
        // Set before that, it would be overwritten by the late write.
        if (time.isValid()) {
            EXPECT_TRUE(f.open(QIODevice::ReadWrite));
            EXPECT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
        }
        return f.fileName();
    }
    // Each row comes back as one text with its columns joined by "|", for example
    // ".txt|a.txt|1|ИВАНОВ". The order by ID makes the expected lists depend on the order in which
    // files were stored.
    std::vector<std::string> stored(int record) {
        return jdb_test::rows(p.dbFile,
                              "SELECT FILE_TYPE, FILE_NAME, FILE_SIZE, ADD_USER_NAME FROM FILES WHERE ID_DOC_RECORD = ? "
                              "ORDER BY ID",
                              {int64_t(record)});
    }
    // The dialog of a record as the files field opens it; body drives the window.
    void dialog(int record, bool readOnly, const std::function<void(TFormFiles *)> &body) {
        // Has to exist before EditRecordFiles is called: that call blocks in the modal window, and
        // the lambda runs inside it.
        testing_support::WhenModal answer([&](QWidget *w) {
            // A failed ASSERT in this lambda leaves only the lambda, not the test, so what follows
            // the showing still runs.
            auto *dlg = qobject_cast<TFormFiles *>(w);
            ASSERT_TRUE(dlg);
            body(dlg);
            // The body may have closed the window itself; a window still open is confirmed with
            // OK, otherwise the modal call would never return.
            if (dlg->isVisible())
                QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditRecordFiles(record, readOnly), 1);
        // Without this a call that showed no window at all would pass, with the checks in the body
        // never run.
        EXPECT_TRUE(answer.ran());
    }
};

// Clicks the real button instead of triggering the action. This also checks that the action sits
// on the given bar, since widgetForAction gives null for an action that is not there.
void click(QToolBar *bar, QAction *action) {
    QWidget *button = bar->widgetForAction(action);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Takes column 1, the file name, in the order shown, so it serves to check sorting as well as
// contents.
QStringList names(QTreeWidget *tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(1);
    return out;
}

// Follows files through their whole life: picked in the dialog, one dropped again, the rest
// stored, then extracted from the database in a read-only showing and compared with the originals.
TEST_F(FilesFixture, DialogAddRemoveStoreAndExtract) {
    // The 700 ms are there to be lost: the list, the database column and the extracted file all
    // carry whole seconds, 10:20:30.
    const QDateTime t1(QDate(2024, 3, 5), QTime(10, 20, 30, 700));
    const std::string text = "Журнал смены\r\nстрока 2\r\n";
    // The explicit length 4 keeps the leading zero byte, which would otherwise end the literal at
    // once. The body is 4 + 300000 = 300004 bytes, so both binary content and a larger size are
    // covered.
    const std::string bin = std::string("\x00\x01\x02\xFF", 4) + std::string(300000, 'z');
    const QString a = file("a.txt", platform::toCp1251(text), t1), b = file("b.bin", bin, t1),
                  c = file("c.txt", "dropped before saving");
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{a, b, c}; };
    dialog(5, false, [&](TFormFiles *dlg) {
        EXPECT_EQ(dlg->windowTitle().toStdString(), "Список файлов");
        // The dialog works from ToolBar; TBActs is the bar of the pane mode.
        EXPECT_FALSE(dlg->TBActs->isVisible());
        EXPECT_TRUE(dlg->actAddFiles->isEnabled());
        // Removal needs a selection, and nothing is selected yet; the same action is checked again
        // once a row is.
        EXPECT_FALSE(dlg->actDelFiles->isEnabled());
        click(dlg->ToolBar, dlg->actAddFiles);
        // ASSERT rather than EXPECT, because the following lines dereference the rows by index.
        ASSERT_EQ(dlg->VTFiles->topLevelItemCount(), 3);
        EXPECT_EQ(dlg->VTFiles->topLevelItem(0)->text(0).toStdString(), ".txt");
        EXPECT_EQ(dlg->VTFiles->topLevelItem(0)->text(3).toStdString(), "05.03.2024 10:20:30");
        EXPECT_EQ(dlg->VTFiles->topLevelItem(1)->text(2).toStdString(), std::to_string(bin.size()));
        // The "+" marks a file that has been picked but is not in the database yet.
        EXPECT_EQ(dlg->VTFiles->topLevelItem(2)->text(6).toStdString(), "+");
        EXPECT_EQ(dlg->StatusPanels[0]->text().toStdString(), " Всего файлов: 3");
        // The third removed again before saving.
        dlg->VTFiles->topLevelItem(2)->setSelected(true);
        EXPECT_EQ(dlg->StatusPanels[1]->text().toStdString(), " Выделено файлов: 1");
        EXPECT_TRUE(dlg->actDelFiles->isEnabled());
        // The answer must be in place before the click, because the confirmation is asked and
        // answered during it.
        p.answer = journaldb::IdOk;
        click(dlg->ToolBar, dlg->actDelFiles);
        EXPECT_EQ(dlg->VTFiles->topLevelItemCount(), 2);
        testing_support::grabToPng(dlg, "JournalCore_TFormFiles");
    });
    ASSERT_EQ(p.messages.size(), 1u);
    // The recorded messages have the form "caption: text".
    EXPECT_EQ(p.messages[0], "Удаление прикрепленных файлов: ВНИМАНИЕ! Вы действительно хотите удалить выделенные файлы?");
    p.messages.clear();
    // Nothing is written until the record is stored.
    EXPECT_TRUE(stored(5).empty());
    // Files that are only pending count too: the table has no row for record 5 at this point.
    EXPECT_TRUE(journalcore::RecordHasFiles(5));
    EXPECT_TRUE(journalcore::StoreDialogFiles(5));
    EXPECT_TRUE(p.messages.empty());
    // The size is that of the CP1251 bytes on disk, not of the UTF-8 literal, and c.txt is missing
    // because it was removed before the store.
    EXPECT_EQ(stored(5), (std::vector<std::string>{".txt|a.txt|" + std::to_string(platform::toCp1251(text).size()) + "|ИВАНОВ",
                                                  ".bin|b.bin|" + std::to_string(bin.size()) + "|ИВАНОВ"}));
    // A store empties the pending list, so the next check can only be answered from the table.
    EXPECT_TRUE(journalcore::dialogFiles().entries.empty());
    EXPECT_TRUE(journalcore::RecordHasFiles(5));
    EXPECT_FALSE(journalcore::RecordHasFiles(6));
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT FILE_TIMESTAMP FROM FILES WHERE FILE_NAME = 'a.txt'"),
              std::vector<std::string>{"2024-03-05 10:20:30"});

    // The icon is a Windows icon file.
    const QString icotool = QStandardPaths::findExecutable("icotool");
    // A missing tool fails the test instead of skipping it, so the icon check cannot drop out
    // unnoticed.
    ASSERT_FALSE(icotool.isEmpty()) << "icoutils is in the set-up list";
    {
        // A connection of its own, limited to this block, reads the icon column as raw bytes and
        // hands them to an independent program for checking.
        fb::Attachment db;
        db.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
        const auto r = db.query("SELECT FILE_ICON FROM FILES WHERE FILE_NAME = 'a.txt'");
        ASSERT_EQ(r.size(), 1u);
        const std::string icon = fb::asText(r[0][0]);
        ASSERT_FALSE(icon.empty()) << "the file type's icon";
        const QString ico = file("icon.ico", icon);
        QProcess list;
        list.start(icotool, {"-l", ico});
        ASSERT_TRUE(list.waitForFinished(30000));
        EXPECT_EQ(list.exitCode(), 0);
        EXPECT_TRUE(list.readAllStandardOutput().contains("--width=16 --height=16"));
    }

    // Extraction: bodies byte for byte, the file's time, mode 0644; a link planted at the target
    // is replaced, not followed.
    const QString out = disk.filePath("out");
    QDir().mkpath(out);
    const QString victim = file("victim.txt", "keep me");
    // The link bears the name of an attached file. If extraction wrote through it, victim.txt
    // would receive the 300004 bytes of b.bin and lose its "keep me".
    ASSERT_TRUE(QFile::link(victim, out + "/b.bin"));
    journalcore::filesHooks().chooseFolder = [&](QWidget *, const QString &start) {
        // No folder has been remembered yet, so the choice starts from nothing; after the
        // extraction the chosen one is kept in the settings.
        EXPECT_TRUE(start.isEmpty());
        return out;
    };
    p.answer = journaldb::IdNo;
    dialog(5, true, [&](TFormFiles *dlg) {
        ASSERT_EQ(dlg->VTFiles->topLevelItemCount(), 2);
        // Read only: no removal; extraction and viewing work.
        EXPECT_FALSE(dlg->actAddFiles->isEnabled());
        dlg->VTFiles->selectAll();
        // Everything is selected here, so it is the read-only mode and not a missing selection
        // that keeps removal disabled.
        EXPECT_FALSE(dlg->actDelFiles->isEnabled());
        EXPECT_TRUE(dlg->actExtract->isEnabled());
        EXPECT_FALSE(dlg->actView->isEnabled()); // two selected
        // With all rows selected there is nothing left to select.
        EXPECT_FALSE(dlg->actSelectAll->isEnabled());
        EXPECT_EQ(dlg->VTFiles->topLevelItem(0)->text(4).toStdString(), "ИВАНОВ");
        // "?" is shown for a row without an add time; these rows were stored with one.
        EXPECT_NE(dlg->VTFiles->topLevelItem(0)->text(5).toStdString(), "?");
        click(dlg->ToolBar, dlg->actExtract);
    });
    EXPECT_EQ(journaldb::settings().extractPath, out.toStdString());
    QFile ea(out + "/a.txt"), eb(out + "/b.bin");
    ASSERT_TRUE(ea.open(QIODevice::ReadOnly));
    ASSERT_TRUE(eb.open(QIODevice::ReadOnly));
    EXPECT_EQ(ea.readAll().toStdString(), platform::toCp1251(text));
    EXPECT_EQ(eb.readAll().toStdString(), bin);
    EXPECT_FALSE(QFileInfo(out + "/b.bin").isSymLink());
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll().toStdString(), "keep me");
    // The extracted file gets the stored time, 10:20:30.000, which is the original 10:20:30.700
    // less its 700 ms.
    EXPECT_EQ(QFileInfo(out + "/a.txt").lastModified(), t1.addMSecs(-700));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(out + "/a.txt").constData(), &st), 0);
    // The mask drops the file type and keeps the set-id and sticky bits along with the
    // permissions, so those must be clear as well.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // Both offered for opening (answered No): neither is a program.
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0], "Открытие файла: Открыть файл \"" + out.toStdString() + "/a.txt\" ?");
    EXPECT_TRUE(opened.empty());
}

// Puts rows straight into the table, past the dialog, to check that names with path parts are
// refused one by one without stopping the others, and that files which can be run are extracted
// but not offered for opening.
TEST_F(FilesFixture, ExtractionNamesAndPrograms) {
    // Rows as another workstation could have stored them.
    exec(p.dbFile, {
                       "INSERT INTO FILES (ID, ID_DOC_RECORD, FILE_TYPE, FILE_NAME, FILE_SIZE, FILE_BODY) VALUES "
                       "(1, 7, '.txt', '../x', 3, 'bad')",
                       "INSERT INTO FILES (ID, ID_DOC_RECORD, FILE_TYPE, FILE_NAME, FILE_SIZE, FILE_BODY) VALUES "
                       "(2, 7, '.txt', 'a/b', 3, 'bad')",
                       "INSERT INTO FILES (ID, ID_DOC_RECORD, FILE_TYPE, FILE_NAME, FILE_SIZE, FILE_BODY) VALUES "
                       "(3, 7, '', '', 3, 'bad')",
                       "INSERT INTO FILES (ID, ID_DOC_RECORD, FILE_TYPE, FILE_NAME, FILE_SIZE, FILE_BODY) VALUES "
                       "(4, 7, '.sh', 'run.sh', 20, '#!/bin/sh' || ASCII_CHAR(10) || 'echo hi' || ASCII_CHAR(10))",
                       "INSERT INTO FILES (ID, ID_DOC_RECORD, FILE_TYPE, FILE_NAME, FILE_SIZE, FILE_BODY) VALUES "
                       "(5, 7, '.txt', 'notes.txt', 5, 'hello')",
                       "INSERT INTO FILES (ID, ID_DOC_RECORD, FILE_TYPE, FILE_NAME, FILE_SIZE, FILE_BODY) VALUES "
                       "(6, 7, '.desktop', 'x.desktop', 40, '[Desktop Entry]' || ASCII_CHAR(10) || 'Exec=rm -rf ~' || ASCII_CHAR(10))",
                       "UPDATE FILES SET ADD_TIMESTAMP = NULL WHERE ID = 5",
                   });
    // An ELF program attached as a harmless name.
    QFile elf("/bin/true");
    // Real program bytes under the type .doc: the question about opening must depend on the
    // contents here, as the name gives no hint.
    ASSERT_TRUE(elf.open(QIODevice::ReadOnly));
    {
        fb::Attachment db;
        db.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
        // The body goes in as a parameter because binary bytes cannot be written into the
        // statement text.
        db.exec("INSERT INTO FILES (ID, ID_DOC_RECORD, FILE_TYPE, FILE_NAME, FILE_SIZE, FILE_BODY) VALUES (8, 7, '.doc', "
                "'report.doc', 1, ?)",
                {elf.readAll().toStdString()});
    }
    const QString out = disk.filePath("out");
    QDir().mkpath(out);
    journalcore::filesHooks().chooseFolder = [&](QWidget *, const QString &) { return out; };
    // With Yes as the answer every file that is offered also gets opened, so the list of opened
    // files shows any question too many.
    p.answer = journaldb::IdYes;
    dialog(7, false, [&](TFormFiles *dlg) {
        // The rows with ID 1 to 6 and the one with ID 8.
        ASSERT_EQ(dlg->VTFiles->topLevelItemCount(), 7);
        // No add time stored: "?".
        EXPECT_EQ(dlg->VTFiles->topLevelItem(4)->text(5).toStdString(), "?");
        dlg->VTFiles->selectAll();
        click(dlg->ToolBar, dlg->actExtract);
    });
    // Three names refused, each once; the rest extracted; only notes.txt offered and opened.
    std::vector<std::string> refused, asked;
    // rfind with position 0 tests for a beginning only, so this sorts the messages into refusals
    // and everything else; an unexpected message lands in asked and fails the comparison there.
    for (const std::string &m : p.messages)
        (m.rfind("Ошибка!: Ошибка при извлечении файла <", 0) == 0 ? refused : asked).push_back(m);
    // The refused names are "../x", "a/b" and the empty one.
    EXPECT_EQ(refused.size(), 3u);
    for (const std::string &m : refused)
        EXPECT_NE(m.find("\nФайл будет пропущен."), std::string::npos) << m;
    EXPECT_EQ(asked, std::vector<std::string>{"Открытие файла: Открыть файл \"" + out.toStdString() + "/notes.txt\" ?"});
    EXPECT_EQ(opened, std::vector<QString>{out + "/notes.txt"});
    // All four files with usable names are written, including the three that are not offered for
    // opening.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"notes.txt", "report.doc", "run.sh", "x.desktop"}));
    // Joined to the output folder, "../x" would have landed here, one level above it.
    EXPECT_FALSE(QFileInfo::exists(disk.filePath("x")));
    EXPECT_FALSE(QFileInfo(out + "/run.sh").isExecutable());
    // An empty result means that the name is refused. A Windows path is cut to its last part, so
    // "C:\docs\plan.txt" becomes "plan.txt", while a name with a forward slash is refused as a
    // whole.
    const std::pair<const char *, const char *> names[] = {
        {"../x", ""}, {"a/b", ""}, {"", ""}, {".", ""}, {"..", ""}, {"a\tb", ""}, {"C:\\docs\\plan.txt", "plan.txt"},
        {"план.txt", "план.txt"},
    };
    for (const auto &[stored, safe] : names)
        EXPECT_EQ(journalcore::safeExtractName(stored), safe) << stored;
}

// The pane holds a pending list of its own, while the showings of the dialog share one that
// outlives the window. The test runs both side by side and checks that each list reaches only the
// record it was picked for.
TEST_F(FilesFixture, PendingListsBelongToTheirRecords) {
    const QString a = file("a.txt", "a"), b = file("b.txt", "b"), c = file("c.txt", "c"), d = file("d.txt", "d");
    // The journal window's pane on record 5.
    QWidget journal;
    // The pane belongs to the journal widget but is deleted by hand at the end of the test; Qt
    // then takes it off the parent, so it is not deleted twice.
    auto *pane = new TFormFiles(&journal, false);
    pane->SetFilesDialogMode(false);
    // The journal window is not shown yet, so isVisible would be false for everything; isVisibleTo
    // tells whether the bar would appear along with the pane.
    EXPECT_TRUE(pane->TBActs->isVisibleTo(pane));
    EXPECT_FALSE(pane->BottomPanel->isVisibleTo(pane));
    pane->RecordId = 5;
    pane->SetFilesReadOnly(false);
    // Loads the list for the RecordId set just before, so the id has to be assigned first.
    pane->RefreshFiles();
    journal.resize(600, 200);
    pane->resize(600, 150);
    journal.show();
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{a}; };
    click(pane->TBActs, pane->actAddFiles);
    EXPECT_TRUE(pane->Modified);
    testing_support::grabToPng(pane, "JournalCore_TFormFiles_pane");

    // Meanwhile a record editor for record 6 picks b, clears its fields once more (the files field's
    // Clear) and picks c; the pane keeps its file.
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{b}; };
    dialog(6, false, [&](TFormFiles *dlg) { click(dlg->ToolBar, dlg->actAddFiles); });
    // Drops b.txt from the dialog's list, so only c.txt is pending for record 6 from here on.
    journalcore::ClearDialogFiles();
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{c}; };
    dialog(6, false, [&](TFormFiles *dlg) { click(dlg->ToolBar, dlg->actAddFiles); });
    // The dialog's picks and the clearing in between have left the pane's single entry alone.
    EXPECT_EQ(pane->List().entries.size(), 1u);
    // Storing record 8 writes nothing picked for record 6.
    EXPECT_TRUE(journalcore::StoreDialogFiles(8));
    EXPECT_TRUE(stored(8).empty());
    EXPECT_TRUE(stored(6).empty());

    // The pane moves on to record 9: its file lands on record 5.
    pane->SaveFilesIfModified();
    // The id changes only after the save, which still had to write a.txt under record 5.
    pane->RecordId = 9;
    pane->RefreshFiles();
    EXPECT_EQ(stored(5), std::vector<std::string>{".txt|a.txt|1|ИВАНОВ"});
    EXPECT_EQ(pane->VTFiles->topLevelItemCount(), 0);

    // A new record's files picked in two showings are all stored with it.
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{c}; };
    // A record that is not stored yet goes by the id -1. Its files stay pending between showings,
    // and unlike those of record 6 they are accepted by a store under another id, here 10.
    dialog(-1, false, [&](TFormFiles *dlg) { click(dlg->ToolBar, dlg->actAddFiles); });
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{d}; };
    dialog(-1, false, [&](TFormFiles *dlg) {
        EXPECT_EQ(names(dlg->VTFiles), QStringList{"c.txt"});
        click(dlg->ToolBar, dlg->actAddFiles);
    });
    EXPECT_TRUE(journalcore::RecordHasFiles(-1));
    EXPECT_TRUE(journalcore::StoreDialogFiles(10));
    EXPECT_EQ(stored(10), (std::vector<std::string>{".txt|c.txt|1|ИВАНОВ", ".txt|d.txt|1|ИВАНОВ"}));
    EXPECT_FALSE(journalcore::RecordHasFiles(-1));

    // Cancel drops what was picked in that showing.
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{d}; };
    // Used directly instead of dialog(), which would confirm with OK and expect the result of
    // that.
    testing_support::WhenModal cancel([&](QWidget *w) {
        auto *dlg = qobject_cast<TFormFiles *>(w);
        click(dlg->ToolBar, dlg->actAddFiles);
        QTest::mouseClick(dlg->BtnCancel, Qt::LeftButton);
    });
    journalcore::EditRecordFiles(11, false);
    // The pending list is empty again, so the file picked before Cancel is gone.
    EXPECT_TRUE(journalcore::dialogFiles().entries.empty());
    // Closing the window any other way keeps them for the field's store.
    testing_support::WhenModal closeWindow([&](QWidget *w) {
        auto *dlg = qobject_cast<TFormFiles *>(w);
        click(dlg->ToolBar, dlg->actAddFiles);
        dlg->close();
    });
    journalcore::EditRecordFiles(11, false);
    // A plain close is not a Cancel: d.txt is still pending for record 11.
    EXPECT_EQ(journalcore::dialogFiles().entries.size(), 1u);
    // Escape is "Отмена".
    testing_support::WhenModal escape([&](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    journalcore::EditRecordFiles(11, false);
    // The entry kept from the showing before is dropped as well, not just what the cancelled
    // showing added, so the store that follows has nothing to write.
    EXPECT_TRUE(journalcore::dialogFiles().entries.empty());
    EXPECT_TRUE(journalcore::StoreDialogFiles(11));
    EXPECT_TRUE(stored(11).empty());

    // A removal pending from the pane is written when the pane is destroyed.
    pane->RecordId = 5;
    pane->RefreshFiles();
    // This is the a.txt which the pane saved earlier in the test.
    ASSERT_EQ(pane->VTFiles->topLevelItemCount(), 1);
    pane->VTFiles->topLevelItem(0)->setSelected(true);
    p.answer = journaldb::IdOk;
    click(pane->TBActs, pane->actDelFiles);
    // The destructor does the saving, so the pane has to be gone before the table is looked at.
    delete pane;
    EXPECT_TRUE(stored(5).empty());
}

// Checks that a file which cannot be attached, because of its size or because it has vanished,
// costs only itself, and that every message box on the way appears with the database lock
// released.
TEST_F(FilesFixture, SaveWithOneFailureAndTheSizeLimit) {
    // The HMI's profile: one database lock, free again before every message box.
    std::recursive_mutex databaseLock;
    journaldb::buildProfile().databaseLock = &databaseLock;
    int shownWithLockFree = 0, shown = 0;
    // The fixture's own message box is kept and called from the wrapper, so messages are still
    // recorded and answered as usual.
    auto inner = journaldb::buildProfile().messageBox;
    journaldb::buildProfile().messageBox = [&](const std::string &text, const std::string &caption, int flags) {
        bool free = false;
        // The try must come from another thread: a recursive mutex lets its owner lock it again,
        // so on this thread it would succeed even while held. The join makes the result ready
        // before it is read.
        std::thread([&] {
            free = databaseLock.try_lock();
            if (free)
                databaseLock.unlock();
        }).join();
        ++shown;
        shownWithLockFree += free;
        return inner(text, caption, flags);
    };
    p.project.writeText("Ziveredaze/Ziveredaze.ini",
                        "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n[Files]\r\nMaxFileSizeMiB=1\r\n");
    EXPECT_EQ(journalcore::maxFileSizeMiB(), 1);
    // big.dat has 1048577 bytes, one more than 1 MiB, and is refused; fits.dat has exactly 1048576
    // and is accepted, so the limit itself is allowed.
    const QString a = file("a.txt", "a"), b = file("b.txt", "b"), c = file("c.txt", "c"),
                  big = file("big.dat", std::string(1024 * 1024 + 1, 'x')), fits = file("fits.dat", std::string(1024 * 1024, 'y'));
    // The file that is too big stands second, so the names after it show that its refusal does not
    // end the adding.
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{a, big, b, c, fits}; };
    dialog(5, false, [&](TFormFiles *dlg) {
        click(dlg->ToolBar, dlg->actAddFiles);
        EXPECT_EQ(names(dlg->VTFiles), (QStringList{"a.txt", "b.txt", "c.txt", "fits.dat"}));
    });
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0], "Ошибка!: Файл \"big.dat\" больше 1 МБ и не будет прикреплён.");
    p.messages.clear();
    // b vanishes before the record is stored.
    ASSERT_TRUE(QFile::remove(b));
    // Extracting it from a second showing (which keeps the pending files) writes nothing and still
    // asks.
    const QString out = disk.filePath("out");
    QDir().mkpath(out);
    journalcore::filesHooks().chooseFolder = [&](QWidget *, const QString &) { return out; };
    p.answer = journaldb::IdNo;
    dialog(5, false, [&](TFormFiles *dlg) {
        ASSERT_EQ(names(dlg->VTFiles), (QStringList{"a.txt", "b.txt", "c.txt", "fits.dat"}));
        // Row 1 is b.txt, whose source has just been deleted.
        dlg->VTFiles->topLevelItem(1)->setSelected(true);
        click(dlg->ToolBar, dlg->actExtract);
    });
    EXPECT_FALSE(QFileInfo::exists(out + "/b.txt"));
    EXPECT_EQ(p.messages, std::vector<std::string>{"Открытие файла: Открыть файл \"" + out.toStdString() + "/b.txt\" ?"});
    p.messages.clear();
    EXPECT_TRUE(journalcore::StoreDialogFiles(5));
    ASSERT_EQ(p.messages.size(), 1u);
    // Only the beginning is compared, because the error text after the line break is not fixed by
    // the test.
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при добавлении файла \"b.txt\":\n", 0), 0u) << p.messages[0];
    EXPECT_NE(p.messages[0].find("\nФайлы были пропущены."), std::string::npos);
    EXPECT_EQ(stored(5), (std::vector<std::string>{".txt|a.txt|1|ИВАНОВ", ".txt|c.txt|1|ИВАНОВ",
                                                  ".dat|fits.dat|1048576|ИВАНОВ"}));
    // One box for the size of big.dat, one question about opening b.txt and one report from the
    // store.
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(shownWithLockFree, shown);
    EXPECT_TRUE(databaseLock.try_lock());
    databaseLock.unlock();
    // The mutex is a local variable, so the profile must not keep its address beyond this test.
    journaldb::buildProfile().databaseLock = nullptr;
    // The limit is read with its bounds.
    p.project.writeText("Ziveredaze/Ziveredaze.ini", "[Files]\r\nMaxFileSizeMiB=99999\r\n");
    // The setting is read anew at each call: 99999 is cut to 2047 here, and without the entry the
    // value below is 256, all within one run.
    EXPECT_EQ(journalcore::maxFileSizeMiB(), 2047);
    p.project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\n");
    EXPECT_EQ(journalcore::maxFileSizeMiB(), 256);
}

// Takes the table away under a live connection and checks that listing and storing each report the
// failure in a message instead of letting an exception out.
TEST_F(FilesFixture, DatabaseErrorsAreReported) {
    // The table goes away while the program is connected (the upgrade at connection would make it
    // again).
    ASSERT_TRUE(DM->CheckConnected(false));
    exec(p.dbFile, {"DROP TABLE FILES"});
    const QString a = file("a.txt", "a");
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{a}; };
    dialog(5, false, [&](TFormFiles *dlg) {
        // The failed query leaves an empty list, yet the window opens and a file can still be
        // added to it.
        EXPECT_EQ(dlg->VTFiles->topLevelItemCount(), 0);
        click(dlg->ToolBar, dlg->actAddFiles);
    });
    // The one message is that of the listing; adding a file only touches the pending list and
    // reports nothing.
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при выборке списка файлов:\n", 0), 0u) << p.messages[0];
    p.messages.clear();
    // The store reports the file and says so; the list is emptied all the same.
    EXPECT_TRUE(journalcore::StoreDialogFiles(5));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при добавлении файла \"a.txt\":\n", 0), 0u) << p.messages[0];
    EXPECT_TRUE(journalcore::dialogFiles().entries.empty());
    EXPECT_FALSE(journalcore::RecordHasFiles(5));
}

// Tries the names in /usr/bin in order and then "convert" on the search path. The result is empty
// when none is found, and the caller's check of the exit code then fails.
QString imageMagick() {
    for (const char *name : {"convert-im6.q16", "convert-im6", "convert"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name), {"/usr/bin"});
        if (!path.isEmpty())
            return path;
    }
    return QStandardPaths::findExecutable("convert");
}

// Stores five files of different kinds, sorts them by time and then pages through them in the
// viewer, whose order is the order of the sorted list.
TEST_F(FilesFixture, SortingAndTheViewer) {
    const QString tools = QStringLiteral(PICTURE_TOOLS);
    const QString wmf = disk.filePath("d.wmf"), gif = disk.filePath("c.gif");
    // execute returns a negative value when the program cannot be started or crashes, so comparing
    // with 0 covers those cases too.
    ASSERT_EQ(QProcess::execute("python3", {tools, "wmf", wmf}), 0);
    // An animated GIF of two frames.
    ASSERT_EQ(QProcess::execute(imageMagick(), {"-delay", "10", "-size", "20x12", "xc:red", "xc:blue", "-loop", "0", gif}), 0);
    // File times whose text order differs from their order in time.
    auto stamp = [](const QString &path, const QDate &d) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(d, QTime(9, 0)), QFileDevice::FileModificationTime);
    };
    // The EMF is just a header stub: 4 bytes and 36 zeros put " EMF" at offset 40, where the
    // format has its signature. The explicit lengths keep the zero bytes in the strings.
    const QString txt = file("a.txt", "первая строка\nвторая"), rtf = file("b.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 \\b Bold\\b0  text\\par}"),
                  emf = file("e.emf", std::string("\x01\x00\x00\x00", 4) + std::string(36, '\0') + " EMF" + std::string(40, '\0'));
    stamp(txt, QDate(2025, 2, 1));
    stamp(rtf, QDate(2025, 1, 2));
    stamp(gif, QDate(2024, 12, 31));
    stamp(wmf, QDate(2025, 1, 15));
    stamp(emf, QDate(2025, 3, 1));
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{txt, rtf, gif, wmf, emf}; };
    dialog(5, false, [&](TFormFiles *) {});
    dialog(5, false, [&](TFormFiles *dlg) { click(dlg->ToolBar, dlg->actAddFiles); });
    ASSERT_TRUE(journalcore::StoreDialogFiles(5));
    ASSERT_EQ(stored(5).size(), 5u);

    dialog(5, false, [&](TFormFiles *dlg) {
        QTreeWidget *tree = dlg->VTFiles;
        ASSERT_EQ(tree->topLevelItemCount(), 5);
        // Column 3 by time, ascending then descending.
        QTest::mouseClick(tree->header()->viewport(), Qt::LeftButton, {},
                          QPoint(tree->header()->sectionViewportPosition(3) + 10, 5));
        EXPECT_EQ(dlg->SortColumn(), 3);
        // As text, "01.02.2025" of a.txt would come first and "31.12.2024" of c.gif last; by time
        // c.gif is the oldest and leads.
        EXPECT_EQ(names(tree), (QStringList{"c.gif", "b.rtf", "d.wmf", "a.txt", "e.emf"}));
        QTest::mouseClick(tree->header()->viewport(), Qt::LeftButton, {},
                          QPoint(tree->header()->sectionViewportPosition(3) + 10, 5));
        EXPECT_EQ(names(tree), (QStringList{"e.emf", "a.txt", "d.wmf", "b.rtf", "c.gif"}));
        // The sort column painted, even rows silver.
        EXPECT_EQ(tree->topLevelItem(0)->background(3).color(), QColor(0xB2, 0xB2, 0xFF));
        EXPECT_EQ(tree->topLevelItem(1)->background(3).color(), QColor(0xCF, 0xCF, 0xFF));
        EXPECT_EQ(tree->topLevelItem(0)->background(1).color(), QColor(0xC0, 0xC0, 0xC0));
        // No viewing of an EMF.
        tree->topLevelItem(0)->setSelected(true);
        EXPECT_TRUE(dlg->actExtract->isEnabled());
        // The first row is now e.emf: it can be extracted, but there is no page to show it on.
        EXPECT_FALSE(dlg->actView->isEnabled());
        // Viewing needs exactly one selected row, so the EMF must be deselected before the next
        // row is chosen.
        tree->clearSelection();
        // The text, by double click.
        tree->topLevelItem(1)->setSelected(true);
        ASSERT_TRUE(dlg->actView->isEnabled());
        const QPoint row1 = tree->visualItemRect(tree->topLevelItem(1)).center();
        // An item view accepts a double click only on the item that was pressed before; without
        // this press and release the click would count as a first press and open nothing.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, row1);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, row1);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row1);
        TFormBLOBviewer *viewer = dlg->Viewer();
        ASSERT_TRUE(viewer);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->size(), QSize(636, 567));
        EXPECT_EQ(viewer->windowTitle().toStdString(), "Просмотр - a.txt");
        EXPECT_EQ(viewer->PageName().toStdString(), "Memo");
        // The file holds UTF-8 bytes, and the page must show them as readable Russian text.
        EXPECT_EQ(viewer->Memo->toPlainText().toStdString(), "первая строка\nвторая");
        testing_support::grabToPng(viewer, "JournalCore_TFormBLOBviewer_txt");
        // Page Down: the WMF, then the RTF, then the GIF, which is the last.
        QTest::keyClick(viewer, Qt::Key_PageDown);
        EXPECT_EQ(viewer->windowTitle().toStdString(), "Просмотр - d.wmf");
        EXPECT_EQ(viewer->PageName().toStdString(), "Image");
        EXPECT_FALSE(viewer->Image->pixmap().isNull());
        testing_support::grabToPng(viewer, "JournalCore_TFormBLOBviewer_wmf");
        QTest::keyClick(viewer, Qt::Key_PageDown);
        EXPECT_EQ(viewer->PageName().toStdString(), "RTF");
        // In the RTF source "\b0" is followed by two spaces: the first ends the control word, the
        // second belongs to the text and separates the two words.
        EXPECT_NE(viewer->RTF->toPlainText().indexOf("Bold text"), -1);
        testing_support::grabToPng(viewer, "JournalCore_TFormBLOBviewer_rtf");
        QTest::keyClick(viewer, Qt::Key_PageDown);
        EXPECT_EQ(viewer->windowTitle().toStdString(), "Просмотр - c.gif");
        ASSERT_TRUE(viewer->Movie());
        EXPECT_EQ(viewer->Movie()->state(), QMovie::Running);
        EXPECT_EQ(viewer->Movie()->frameCount(), 2);
        testing_support::grabToPng(viewer, "JournalCore_TFormBLOBviewer_gif");
        // c.gif is the last row, so a further Page Down stays on it.
        QTest::keyClick(viewer, Qt::Key_PageDown);
        EXPECT_EQ(viewer->windowTitle().toStdString(), "Просмотр - c.gif");
        // Back to the first row: the EMF, which no page shows; Page Up there changes nothing.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(viewer, Qt::Key_PageUp);
        // Four steps up from c.gif pass b.rtf, d.wmf and a.txt and end at e.emf. Paging does reach
        // a file that cannot be viewed, with its name in the title and no page.
        EXPECT_EQ(viewer->windowTitle().toStdString(), "Просмотр - e.emf");
        EXPECT_EQ(viewer->PageName().toStdString(), "");
        QTest::keyClick(viewer, Qt::Key_PageUp);
        EXPECT_EQ(viewer->windowTitle().toStdString(), "Просмотр - e.emf");
        QTest::keyClick(viewer, Qt::Key_Escape);
        EXPECT_FALSE(viewer->isVisible());
        // Losing the focus closes it too.
        click(dlg->ToolBar, dlg->actView);
        // The same pointer is used after Escape: the viewer was only hidden, and the View action
        // shows it again.
        ASSERT_TRUE(viewer->isVisible());
        viewer->activateWindow();
        // The window must really have become active first, since only then can it lose the focus.
        // The loss arrives through the event loop, so the closing is waited for as well.
        ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer->isVisible(); }));
    });
}

} // namespace
