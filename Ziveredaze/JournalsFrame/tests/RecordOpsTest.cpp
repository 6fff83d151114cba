// Record operations of the journals frame over a real journal database, driven as a person does:
// the enabling rules by the user's access, adding, editing and pasting through the value list,
// a record deleted by another connection while it is edited, deleting and clearing, the record
// information box, the search and the duplicate search, and the forced poll of controllers.
#include "FrameTestKit.h"

#include "DocFilterCfg.h"
#include "EditorsFixture.h"
#include "JRecEdit.h"
#include "ModalWindow.h"
#include "Screenshot.h"
#include "SettingsFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace frame_test;
using testing_support::WhenModal;

// Drives one row of the value list by keystrokes, as the callbacks below do before they click OK.
// The row is found by the text in column 0; the loop has no break, so with two equal names the
// last one is used.
void typeRow(TfrmJRecEdit *f, const std::string &field, const QString &text) {
    int row = -1;
    for (int i = 0; i < f->ValLstEditor->rowCount(); ++i)
        if (f->ValLstEditor->item(i, 0) && f->ValLstEditor->item(i, 0)->text().toStdString() == field)
            row = i;
    // A failed ASSERT leaves just this helper. The calling lambda goes on to its button click, so
    // the modal editor still closes and the test does not hang on it.
    ASSERT_GE(row, 0) << field;
    QLineEdit *ed = f->RowEditor(row);
    ASSERT_NE(ed, nullptr);
    // Emptied first, because typing would otherwise add to the stored value: "изменена" has to
    // replace "вторая", not join it.
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    editors_test::typeText(ed, text);
}

// Each test gets its own project, host and frame, and calls make first to fill the database and
// open journal 1. The tests then trigger the frame's actions and compare three things: the rows
// shown, the rows in the database, and the messages collected in p.
class Records : public ::testing::Test {
  protected:
    // Journal 1 "Смена": 11 Номер (8), 12 Текст (37), 13 Заметка (38); levels by 'levels'.
    // Records 1..n with Номер = i and Текст = texts[i - 1].
    void make(const std::vector<int> &levels, const std::vector<std::string> &texts) {
        // The journal, its fields and its records are written before the frame loads anything, so
        // LoadJournalTree and OpenLastJournal find them complete. The ids are fixed, so a second
        // call in one test needs the old rows deleted first.
        exec(p.dbFile, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Смена', 0)"});
        addField(p.dbFile, 1, 11, "Номер", 8, levels[0]);
        addField(p.dbFile, 1, 12, "Текст", 37, levels[1]);
        addField(p.dbFile, 1, 13, "Заметка", 38, levels[2]);
        // The texts go unescaped into an XML attribute inside an SQL literal, so they must hold no
        // quotes, "<" or "&". With texts {"а", "б"} the second statement inserts record 2 with
        // F11="2" and F12="б".
        std::vector<std::string> s;
        for (size_t i = 0; i < texts.size(); ++i)
            s.push_back("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (" +
                        std::to_string(i + 1) + ", 1, " + std::to_string(i + 1) + ", '<XML_ATTRIBUTES F11=\"" +
                        std::to_string(i + 1) + "\" F12=\"" + texts[i] + "\"/>')");
        if (!s.empty())
            exec(p.dbFile, s);
        // Keeps new ids clear of the 1..n inserted above: the tests expect the first record added
        // through the frame to be 100 and the next 101.
        exec(p.dbFile, {"ALTER SEQUENCE GEN_DOC_RECORDS_ID RESTART WITH 99"}, true);
        frame.setHost(&host);
        frame.LoadJournalTree();
        frame.OpenLastJournal();
        ASSERT_EQ(frame.CurrentJournalId(), 1);
    }
    // One string per shown row, in the order of the view, as id:Номер:Текст, for example
    // "2:2:вторая". It reads the frame and not the database, so tests that care about stored data
    // query that separately with rows().
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (const RecordRow *r : frame.WidgetFrame->Rows())
            out.push_back(std::to_string(r->recordId) + ":" + r->text(1).toStdString() + ":" + r->text(2).toStdString());
        return out;
    }
    // What RowOfRecord returns is passed on unchecked, so name records that are in the list at
    // that moment.
    void select(std::initializer_list<int32_t> ids) {
        std::vector<RecordRow *> rows;
        for (int32_t id : ids)
            rows.push_back(frame.WidgetFrame->RowOfRecord(id));
        frame.WidgetFrame->SelectRows(rows);
    }
    // Members are destroyed in reverse order: the frame goes first, while the host and the project
    // it works with still exist. Keep this order.
    JournalProjectWithUser p;
    TestHost host;
    TfrmJournals frame;
};

TEST_F(Records, EnablingByTheUsersAccess) {
    // The levels go to Номер, Текст and Заметка in that order.
    struct Case {
        std::vector<int> levels;
        bool add, del;
        const char *editCaption;
    };
    // Of these four cases deleting is enabled just for {2, 2, 2}: one field at 1 or 0 is enough to
    // block it. Adding and real editing stay on with {2, 1, 2} and {2, 0, 2}, while {1, 1, 1}
    // leaves viewing.
    const Case cases[] = {
        {{1, 1, 1}, false, false, "Просмотреть запись"},
        {{2, 1, 2}, true, false, "Изменить запись..."},
        {{2, 2, 2}, true, true, "Изменить запись..."},
        {{2, 0, 2}, true, false, "Изменить запись..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.editCaption);
        // The next make inserts the same journal, field and record ids again, so this relies on
        // the journal's fields and records going with it. The user's settings are cleared so that
        // nothing stored in one case reaches the next.
        exec(p.dbFile, {"DELETE FROM DOC_TYPES", "DELETE FROM USER_SETTINGS"});
        make(c.levels, {"а", "б"});
        select({1});
        EXPECT_EQ(frame.actAddJRec->isEnabled(), c.add);
        EXPECT_EQ(frame.actImport->isEnabled(), c.add);
        EXPECT_EQ(frame.actDelJRec->isEnabled(), c.del);
        // Stays enabled at every level tried here; the caption alone tells viewing from editing.
        EXPECT_TRUE(frame.actEditJRec->isEnabled());
        EXPECT_EQ(frame.actEditJRec->text().toStdString(), c.editCaption);
        // Paste needs a copied record as well as the right to add. Copying first leaves the right
        // as the one thing that differs between the cases.
        frame.actCopy->trigger();
        EXPECT_EQ(frame.actPaste->isEnabled(), c.add);
    }
    // A read-only user views the record in an editor without OK, and nothing is written.
    exec(p.dbFile, {"DELETE FROM DOC_TYPES", "DELETE FROM USER_SETTINGS"});
    make({1, 1, 1}, {"а"});
    select({1});
    // Starts as true so that an editor that did not open cannot pass for one with a hidden OK
    // button.
    bool okShown = true;
    {
        // Set up before the trigger, because the editor is modal: trigger returns once the
        // callback has closed it, so every callback must end with a button click.
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            okShown = f->BtnOk->isVisible();
            f->BtnCncl->click();
        });
        frame.actEditJRec->trigger();
        EXPECT_TRUE(w.ran());
    }
    EXPECT_FALSE(okShown);
}

TEST_F(Records, AddEditAndPasteThroughTheValueList) {
    make({2, 2, 2}, {"первая", "вторая"});
    {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            typeRow(f, "Номер", "5");
            typeRow(f, "Текст", "новая");
            f->BtnOk->click();
        });
        frame.actAddJRec->trigger();
        ASSERT_TRUE(w.ran());
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:первая", "2:2:вторая", "100:5:новая"}));
    // The added record becomes the whole selection, replacing whatever was selected before.
    ASSERT_EQ(frame.WidgetFrame->SelectedRows().size(), 1u);
    EXPECT_EQ(frame.WidgetFrame->SelectedRows()[0]->recordId, 100);
    // rows() gives one string per database row with the columns joined by "|". The author stored
    // is the project's current user.
    EXPECT_EQ(rows(p.dbFile, "SELECT ID_DOC_TYPE, USER_NAME FROM DOC_RECORDS WHERE ID = 100"),
              (std::vector<std::string>{"1|ИВАНОВ"}));

    // Edit the second record.
    select({2});
    {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            typeRow(f, "Текст", "изменена");
            f->BtnOk->click();
        });
        frame.actEditJRec->trigger();
        ASSERT_TRUE(w.ran());
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:первая", "2:2:изменена", "100:5:новая"}));

    // Paste: a new id with the copied values; the source stays.
    select({1});
    // Copying remembers the id of the selected record, not its values, as the checks of
    // CopiedRecordId below show.
    frame.actCopy->trigger();
    ASSERT_TRUE(frame.actPaste->isEnabled());
    std::string title;
    {
        WhenModal w([&](QWidget *d) {
            title = d->windowTitle().toStdString();
            static_cast<TfrmJRecEdit *>(d)->BtnOk->click();
        });
        frame.actPaste->trigger();
        ASSERT_TRUE(w.ran());
    }
    // rfind with position 0 can match at the start alone, so this tests a prefix and leaves the
    // rest of the title free.
    EXPECT_EQ(title.rfind("Вставка записи в журнал", 0), 0u) << title;
    // The copy takes Номер as it is: record 101 also has 1, no new number is given.
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:первая", "2:2:изменена", "100:5:новая", "101:1:первая"}));
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM DOC_RECORDS WHERE ID_DOC_TYPE = 1"),
              (std::vector<std::string>{"4"}));

    // The copied row searched away: the copy is forgotten and paste disabled.
    frame.WidgetFrame->DeleteRows([](const RecordRow &r) { return r.recordId == 1; });
    // DeleteRows takes the row out of the view while record 1 stays in the database. The actions
    // do not follow by themselves, so their state is worked out again here.
    frame.UpdateFrameActions();
    EXPECT_FALSE(frame.actPaste->isEnabled());
    frame.actPaste->trigger(); // nothing opens
    // Triggering a disabled QAction does nothing, so the remembered id is still there.
    EXPECT_EQ(frame.CopiedRecordId, 1);
    // Called directly, the editor routine gets past the disabled action. It finds no row for
    // record 1, opens no dialog and resets the id to 0.
    frame.RunRecordEditor(true, true);
    EXPECT_EQ(frame.CopiedRecordId, 0);
}

TEST_F(Records, RecordDeletedByAnotherConnectionWhileEdited) {
    make({2, 2, 2}, {"первая", "вторая"});
    select({2});
    {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            typeRow(f, "Текст", "потеряна?");
            // Runs while the editor is open, between loading the record and OK, so that saving is
            // the step that meets the missing record.
            exec(p.dbFile, {"DELETE FROM DOC_RECORDS WHERE ID = 2"});
            f->BtnOk->click();
        });
        frame.actEditJRec->trigger();
        ASSERT_TRUE(w.ran());
    }
    ASSERT_FALSE(p.messages.empty());
    EXPECT_EQ(p.messages.back(), "Ошибка!: Запись не найдена!");
    // The stale row leaves the list together with the error, and the typed text is not stored as a
    // new record.
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:первая"}));
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM DOC_RECORDS"), (std::vector<std::string>{"1"}));

    // Gone before the editor opens: it does not open.
    exec(p.dbFile, {"DELETE FROM DOC_RECORDS WHERE ID = 1"});
    // The row can still be selected, because the delete above went past the frame and the list has
    // not been reread.
    select({1});
    p.messages.clear();
    {
        // Here the callback is a safety net: it would close an editor that opened by mistake, and
        // ran() staying false shows that none did.
        WhenModal w([&](QWidget *d) { static_cast<TfrmJRecEdit *>(d)->BtnCncl->click(); });
        frame.actEditJRec->trigger();
        EXPECT_FALSE(w.ran());
    }
    EXPECT_EQ(p.messages, (std::vector<std::string>{"Ошибка!: Запись не найдена!"}));
    EXPECT_TRUE(listed().empty());
}

TEST_F(Records, DeleteClearAndAFailingClear) {
    make({2, 2, 2}, {"а", "б", "в", "г"});
    // Record 2 is copied before it is deleted along with 3, to show that deleting also clears the
    // remembered copy.
    select({2});
    frame.actCopy->trigger();
    select({2, 3});
    p.answer = 7; // No
    frame.actDelJRec->trigger();
    EXPECT_EQ(listed().size(), 4u);
    // 6 is Yes, and the answer stays in force for later questions until it is changed.
    p.answer = 6;
    frame.actDelJRec->trigger();
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:а", "4:4:г"}));
    EXPECT_EQ(rows(p.dbFile, "SELECT ID FROM DOC_RECORDS ORDER BY ID"), (std::vector<std::string>{"1", "4"}));
    EXPECT_EQ(frame.StatusPanels[1]->text().toStdString(), "Записей: 2");
    // The copied record went with its row.
    EXPECT_EQ(frame.CopiedRecordId, 0);
    EXPECT_FALSE(frame.actPaste->isEnabled());

    // The Delete key deletes records in the record list only.
    frame.show();
    frame.activateWindow();
    // Key handling by focus needs an active window. Without one the checks below would say nothing
    // about which widget takes the Delete key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    select({1});
    p.messages.clear();
    // With No as the answer the question itself is the evidence, and record 1 survives for the
    // clearing steps.
    p.answer = 7;
    frame.ElTrFilters->setFocus();
    QTest::keyClick(frame.ElTrFilters, Qt::Key_Delete);
    EXPECT_TRUE(p.messages.empty());
    frame.WidgetFrame->VTJRecs->setFocus();
    QTest::keyClick(frame.WidgetFrame->VTJRecs, Qt::Key_Delete);
    EXPECT_EQ(p.messages, (std::vector<std::string>{"Подтвердите удаление: Удалить выделенные записи из журнала?"}));
    p.answer = 6;

    // Clearing needs setup mode; a failing delete rereads the list.
    frame.actClearJournal->trigger();
    // Setup mode is still off, so the trigger has no effect even though the answer is Yes.
    EXPECT_EQ(listed().size(), 2u);
    host.setup = true;
    // Changing the host's flag does not reach the actions until they are updated.
    frame.UpdateFrameActions();
    // Makes the database itself refuse every delete from DOC_RECORDS, which gives a real failure
    // in the middle of clearing.
    exec(p.dbFile, {"CREATE EXCEPTION TEST_NO_DELETE 'test: the delete is refused'",
                    "CREATE TRIGGER TEST_NO_DELETE FOR DOC_RECORDS BEFORE DELETE AS BEGIN EXCEPTION TEST_NO_DELETE; END"},
         true);
    // Drops the frame's connection after the schema change, so that clearing works on one opened
    // when the trigger already exists. The same is done after the trigger is dropped.
    p.dm->Disconnect();
    p.messages.clear();
    frame.actClearJournal->trigger();
    ASSERT_EQ(p.messages.size(), 2u); // the question, then the error box
    EXPECT_EQ(p.messages[1].rfind("Ошибка!: Ошибка при очистке журнала:\n", 0), 0u) << p.messages[1];
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:а", "4:4:г"}));
    exec(p.dbFile, {"DROP TRIGGER TEST_NO_DELETE"}, true);
    p.dm->Disconnect();
    frame.actClearJournal->trigger();
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM DOC_RECORDS"), (std::vector<std::string>{"0"}));
}

TEST_F(Records, RecordInformation) {
    make({2, 2, 2}, {"а"});
    exec(p.dbFile, {"UPDATE DOC_RECORDS SET USER_NAME = 'ПЕТРОВ', TIME_CREATE = '2026-12-29 08:30:00', "
                    "TIME_UPDATE = '2026-12-30 09:15:05' WHERE ID = 1"});
    select({1});
    frame.actRecordInfo->trigger();
    ASSERT_FALSE(p.messages.empty());
    // The update trigger sets TIME_UPDATE itself.
    const std::string &box = p.messages.back();
    // Compared as a prefix that stops before the time of change, since that value is set by the
    // database and cannot be known in advance. The end of the box is checked separately below.
    EXPECT_EQ(box.rfind("Информация о записи: Время создания: 29.12.2026 08:30:00\nВремя изменения: ", 0), 0u) << box;
    EXPECT_NE(box.find("\nАвтор: ПЕТРОВ\nID = 1"), std::string::npos) << box;
    exec(p.dbFile, {"DELETE FROM DOC_RECORDS"});
    // The row is still listed and selected, so the error shows that the information is read from
    // the database and not from the list.
    frame.actRecordInfo->trigger();
    EXPECT_EQ(p.messages.back(), "Информация о записи: Ошибка! Запись не найдена.");
}

TEST_F(Records, SearchAndDuplicates) {
    make({2, 2, 2}, {"A", "a", "B", "", "Bb"});
    // Runs one search through the dialog. fieldIndex is the position in the field list (0 Номер, 1
    // Текст, 2 Заметка), not a field id; kind and beg are ignored when duplicates is set.
    auto search = [&](int fieldIndex, bool duplicates, int kind, const QString &beg) {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmDocFilterCfg *>(d);
            f->CBoxFields->setCurrentIndex(fieldIndex);
            if (duplicates)
                f->DuplicateCheckBox->setChecked(true);
            else {
                // The kind is matched with the item's data, so the order of the entries does not
                // matter. A kind that is not offered leaves the current choice in place.
                for (int i = 0; i < f->CBoxTypeFilter->count(); ++i)
                    if (f->CBoxTypeFilter->itemData(i).toInt() == kind)
                        f->CBoxTypeFilter->setCurrentIndex(i);
                f->EdBeg->setText(beg);
            }
            f->BtnOk->click();
        });
        frame.actSearchFilter->trigger();
        EXPECT_TRUE(w.ran());
    };
    search(1, true, 0, {});
    // "A" and "a" are duplicates because case is ignored. "B" and "Bb" differ as whole texts, and
    // the single empty text has no partner.
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:A", "2:2:a"}));
    EXPECT_EQ(frame.PnlJName->text().toStdString(), "Журнал 'Смена' (результаты поиска дубликатов)");
    EXPECT_TRUE(frame.actResetSearch->isEnabled());
    frame.actResetSearch->trigger();
    EXPECT_EQ(listed().size(), 5u);
    EXPECT_FALSE(frame.actResetSearch->isEnabled());
    EXPECT_EQ(frame.PnlJName->text().toStdString(), "Журнал 'Смена'");

    // Номер > 2, then narrowed by text containing "b".
    search(0, false, 3, "2");
    EXPECT_EQ(listed(), (std::vector<std::string>{"3:3:B", "4:4:", "5:5:Bb"}));
    EXPECT_EQ(frame.PnlJName->text().toStdString(), "Журнал 'Смена' (результаты поиска)");
    // Applied to the rows left by the previous search: of "B", "" and "Bb" the empty one drops
    // out, and "b" finds "B" regardless of case.
    search(1, false, 1, "b");
    EXPECT_EQ(listed(), (std::vector<std::string>{"3:3:B", "5:5:Bb"}));
    // The journal remembers its last condition for the next search.
    EXPECT_EQ(frame.CurrentJournal()->Journal.SearchCondition.FieldId, 12);
    EXPECT_EQ(frame.CurrentJournal()->Journal.SearchCondition.Kind, 1);
}

TEST_F(Records, DuplicateMemosByTheirFullText) {
    make({2, 2, 2}, {"x", "y", "z"});
    // The line break is written as &#10; because an XML parser turns a literal line break in an
    // attribute into a space, which would leave a single line.
    exec(p.dbFile, {"UPDATE DOC_RECORDS SET XML_ATTRIBUTES = '<XML_ATTRIBUTES F13=\"Итог&#10;один\"/>' WHERE ID = 1",
                    "UPDATE DOC_RECORDS SET XML_ATTRIBUTES = '<XML_ATTRIBUTES F13=\"Итог&#10;два\"/>' WHERE ID = 2",
                    "UPDATE DOC_RECORDS SET XML_ATTRIBUTES = '<XML_ATTRIBUTES F13=\"итог&#10;ОДИН\"/>' WHERE ID = 3"});
    // No search has run, so the action is off and its trigger would do nothing. Enabling it by
    // hand gives a way to reread the changed records.
    frame.actResetSearch->setEnabled(true);
    frame.actResetSearch->trigger();
    // The cells show the same first line; the full texts decide.
    ASSERT_EQ(frame.WidgetFrame->Rows().size(), 3u);
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmDocFilterCfg *>(d);
        f->CBoxFields->setCurrentIndex(2);
        f->DuplicateCheckBox->setChecked(true);
        f->BtnOk->click();
    });
    frame.actSearchFilter->trigger();
    std::vector<int32_t> ids;
    for (const RecordRow *r : frame.WidgetFrame->Rows())
        ids.push_back(r->recordId);
    // 1 and 3 differ in case alone. 2 shares the first line "Итог" but has "два" in the second, so
    // it is no duplicate.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3}));
}

TEST_F(Records, SavedRecordsCheckedAgainstTheSwitchedOnFilters) {
    make({2, 2, 2}, {"а", "б", "в"});
    // Номер < 3, switched on by the user's stored activity.
    exec(p.dbFile, {"INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE, FILTER_XML) VALUES "
                    "(301, 1, 11, 'Меньше 3', 0, 5, '<FILTER_XML Beg=\"3\"/>')",
                    "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (NULL, 11, 'ИВАНОВ', 3, "
                    "'<filters><id_301><active>1</active><readonly>0</readonly></id_301></filters>')"});
    frame.actResetSearch->setEnabled(true);
    // Reopening makes the journal pick up the new filter and its stored activity; make had opened
    // it before either existed. Record 3 drops out, since 3 < 3 is false.
    frame.OpenJournal();
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:а", "2:2:б"}));
    auto edit = [&](QAction *action, const QString &number) {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            typeRow(f, "Номер", number);
            f->BtnOk->click();
        });
        action->trigger();
        EXPECT_TRUE(w.ran());
    };
    // An edit that fails the filters: No keeps everything as it was.
    select({2});
    p.answer = 7;
    p.messages.clear();
    edit(frame.actEditJRec, "5");
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].rfind("Вниминие!: Запись не будет отображена", 0), 0u) << p.messages[0];
    // The list alone would not show an unwanted save, so the stored XML is checked to still hold
    // the old number.
    EXPECT_NE(rows(p.dbFile, "SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = 2")[0].find("F11=\"2\""), std::string::npos);
    EXPECT_EQ(listed().size(), 2u);
    // Yes saves it and takes the row away.
    p.answer = 6;
    edit(frame.actEditJRec, "5");
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:а"}));
    EXPECT_NE(rows(p.dbFile, "SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = 2")[0].find("F11=\"5\""), std::string::npos);
    // A new failing record is saved and not shown; a passing one is shown.
    edit(frame.actAddJRec, "9");
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:а"}));
    // Hidden by the filter yet stored: 9 fails "less than 3", and the Yes set above lets the save
    // go through.
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM DOC_RECORDS WHERE ID = 100"), (std::vector<std::string>{"1"}));
    p.messages.clear();
    edit(frame.actAddJRec, "0");
    // 0 passes the filter, so nothing is asked and the row appears, with its text left empty.
    EXPECT_TRUE(p.messages.empty());
    EXPECT_EQ(listed(), (std::vector<std::string>{"1:1:а", "101:0:"}));
}

TEST_F(Records, AControllerRecordWithoutItsPollRowIsReported) {
    make({2, 2, 2}, {"к1"});
    // Makes journal 1 the controllers' journal. The settings are shared by the whole process and
    // outlive the fixture, so each test that changes them sets -1 again.
    journaldb::ascueSettings().IDJrnlUSPD = 1;
    p.messages.clear();
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEdit *>(d);
        typeRow(f, "Номер", "4");
        f->BtnOk->click();
    });
    frame.actAddJRec->trigger();
    // Put back before the checks, because a failing ASSERT would end the test and leave the
    // setting to the tests that follow.
    journaldb::ascueSettings().IDJrnlUSPD = -1;
    // The record is saved; the missing poll row is said, with its event.
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM DOC_RECORDS WHERE ID = 100"), (std::vector<std::string>{"1"}));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при записи строки опроса контроллера в БД:\n", 0), 0u) << p.messages[0];
    ASSERT_FALSE(p.events.empty());
    EXPECT_NE(p.events.back().find("ID = 100"), std::string::npos);
}

TEST_F(Records, ForcedPollOfControllers) {
    make({2, 2, 2}, {"к1", "к2", "к3"});
    journaldb::ascueSettings().IDJrnlUSPD = -1;
    // The menu item's visibility is decided when the popup is prepared, so the handler is called
    // again after each change of the setting.
    frame.PpMenuJRecordsPopup();
    EXPECT_FALSE(frame.MPASCUE->isVisible());
    journaldb::ascueSettings().IDJrnlUSPD = 1;
    frame.PpMenuJRecordsPopup();
    EXPECT_TRUE(frame.MPASCUE->isVisible());
    // Record 2 is left without a poll row on purpose; the selection below then mixes one record
    // that can be polled with one that cannot.
    exec(p.dbFile, {"INSERT INTO USPDS (ID_DOC_RECORD, POLL_STATE) VALUES (1, 0)",
                    "INSERT INTO USPDS (ID_DOC_RECORD, POLL_STATE) VALUES (3, 0)"});
    select({1, 2});
    frame.MPASCUE->trigger();
    // The time is tested for NULL alone because its value is not predictable. "1|1|1" is the
    // requested row; "3||0" is the unselected one, with a NULL request shown as empty text.
    EXPECT_EQ(rows(p.dbFile, "SELECT ID_DOC_RECORD, FORCED_POLL_REQ, FORCED_POLL_REQ_TIME IS NOT NULL FROM USPDS "
                             "ORDER BY ID_DOC_RECORD"),
              (std::vector<std::string>{"1|1|1", "3||0"}));
    ASSERT_FALSE(p.messages.empty());
    EXPECT_EQ(p.messages.back(), "Информация!: Для записей без строки состояния опроса запрос не записан:\nID = 2");
    // A failure is reported, with its event.
    exec(p.dbFile, {"CREATE EXCEPTION TEST_NO_POLL 'test: refused'",
                    "CREATE TRIGGER TEST_NO_POLL FOR USPDS BEFORE UPDATE AS BEGIN EXCEPTION TEST_NO_POLL; END"},
         true);
    p.dm->Disconnect();
    // Record 3 has a poll row, so the request reaches the UPDATE that the trigger refuses instead
    // of ending in the message about missing rows.
    select({3});
    frame.MPASCUE->trigger();
    EXPECT_EQ(p.messages.back().rfind("Ошибка!: Ошибка при записи запроса опроса контроллеров:\n", 0), 0u)
        << p.messages.back();
    EXPECT_EQ(p.events.back().rfind("Ошибка при записи запроса опроса контроллеров:\n", 0), 0u);
    journaldb::ascueSettings().IDJrnlUSPD = -1;
}

TEST_F(Records, Screenshot) {
    make({2, 2, 2}, {"первая", "вторая", "третья"});
    // Added after make has opened the journal, so the column and its values show up once
    // OpenJournal reads the journal again. Record 2 gets no value for it.
    addField(p.dbFile, 1, 14, "Состояние", 130, 2);
    exec(p.dbFile, {"UPDATE DOC_RECORDS SET XML_ATTRIBUTES = '<XML_ATTRIBUTES F11=\"1\" F12=\"первая\"><F14 Color=\"clRed\" "
                    "Description=\"Авария\"/></XML_ATTRIBUTES>' WHERE ID = 1",
                    "UPDATE DOC_RECORDS SET XML_ATTRIBUTES = '<XML_ATTRIBUTES F11=\"3\" F12=\"третья\"><F14 Color=\"clLime\" "
                    "Description=\"Норма\"/></XML_ATTRIBUTES>' WHERE ID = 3"});
    frame.OpenJournal();
    host.setup = true;
    frame.UpdateFrameActions();
    frame.resize(900, 500);
    frame.show();
    select({2});
    // Lets the pending layout and paint events run, so that the picture shows the resized frame
    // with its selection.
    QApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(&frame, "JournalsFrame_setup").empty());
}

} // namespace
