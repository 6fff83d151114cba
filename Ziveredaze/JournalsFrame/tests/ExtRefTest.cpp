// External references of a record over a real journal database: the rules of a reference list, the
// window of the records referring to a record (listing, adding through the choice window, removing,
// creating a referencing record with its editor confirmed or cancelled), the view-only window, a
// record never stored, and the controllers journal's poll row written only after confirmation.
#include "FrameTestKit.h"

#include "BuildProfile.h"

#include "AddExtRef.h"
#include "EditorsFixture.h"
#include "EdExtRef.h"
#include "EdJRecRef.h"
#include "ExtRefs.h"
#include "JRecEdit.h"
#include "RecordEditors.h"
#include "ModalWindow.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"
#include "Screenshot.h"
#include "SettingsFiles.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <mutex>

namespace {

using namespace frame_test;
using testing_support::WhenModal;

// ---- the list rules ----

TEST(ExtRefLists, Rules) {
    // One row runs all three list functions with reference 9, so a row reads as: is 9 in the list,
    // what the list becomes after adding 9, and what it becomes after removing 9. The row "5,9,7"
    // with several allowed gives listed, "5,9,7" and "5,7".
    struct Case {
        const char *list;
        bool multiple;
        bool listed;     // IsRefInList(list, 9)
        const char *add; // AddRefInList(list, 9)
        const char *del; // DelRefFromList(list, 9)
    };
    // With several references allowed, whole elements are compared, not text: "19,91" does not
    // contain 9 and adding gives "19,91,9". With one reference the first element alone decides
    // whether 9 is listed. Adding then discards the whole old list, and removing gives an empty
    // one even when 9 was not in it, as in the row "5".
    const Case cases[] = {
        {"5", true, false, "5,9", "5"},
        {"5,9", true, true, "5,9", "5"}, // added again: unchanged
        {"5,9,7", true, true, "5,9,7", "5,7"},
        {"9,5", true, true, "9,5", "5"},
        {"9", true, true, "9", ""},
        {"", true, false, "9", ""},
        {"x,9", true, true, "x,9", "x"}, // elements that are no numbers are passed over
        {"19,91", true, false, "19,91,9", "19,91"},
        {"1,2,3", true, false, "1,2,3,9", "1,2,3"},
        {"5", false, false, "9", ""},    // one reference: replaced, emptied
        {"9", false, true, "9", ""},
        {"5,9", false, false, "9", ""},  // only the first element counts
        {"9,5", false, true, "9", ""},
        {"x,9", false, false, "9", ""},
    };
    for (const Case &c : cases) {
        // The rows share the same three expectations, so the trace names the list and the mode of
        // the row that failed.
        SCOPED_TRACE(std::string(c.list) + (c.multiple ? " several" : " one"));
        EXPECT_EQ(journalcore::IsRefInList(c.list, 9, c.multiple), c.listed);
        EXPECT_EQ(journalcore::AddRefInList(c.list, 9, c.multiple), c.add);
        EXPECT_EQ(journalcore::DelRefFromList(c.list, 9, c.multiple), c.del);
    }
    // The examples of removing from 1,2,3.
    EXPECT_EQ(journalcore::DelRefFromList("1,2,3", 2, true), "1,3");
    // Removing the first or the last element must take its comma along, or the stored list would
    // begin or end with an empty element.
    EXPECT_EQ(journalcore::DelRefFromList("1,2,3", 1, true), "2,3");
    EXPECT_EQ(journalcore::DelRefFromList("1,2,3", 3, true), "1,2");
}

// ---- the windows over a journal database ----

// Journal 1 "Объекты" (field 11 Название, 13 Работы: the external reference over field 22) with
// record 101; journal 2 "Работы" (21 Работа, 22 Объект: references to field 11, several allowed):
// 201 "101", 202 "5,101,7", 203 "7", 204 without XML, 205 "x,101", 206 without the attribute, all
// written by "ПЕТРОВ". Journal 3 "Контроллеры" is the controllers journal (31 Имя, 32 Объект -> 11,
// 33 Контроллер).
class ExtRefs : public ::testing::Test {
  protected:
    // Builds the three journals in order: types, fields, links between fields, records. The ids
    // are given by hand because the tests name records and fields by number.
    void SetUp() override {
        exec(p.dbFile, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Объекты', 0)",
                        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Работы', 1)",
                        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (3, 'Контроллеры', 2)"});
        addField(p.dbFile, 1, 11, "Название", 37, 2);
        addField(p.dbFile, 1, 13, "Работы", 103, 2);
        addField(p.dbFile, 2, 21, "Работа", 37, 2);
        addField(p.dbFile, 2, 22, "Объект", 102, 2);
        addField(p.dbFile, 3, 31, "Имя", 37, 2);
        addField(p.dbFile, 3, 32, "Объект", 102, 2);
        addField(p.dbFile, 3, 33, "Контроллер", 153, 2);
        // The links are set by UPDATE once all the fields exist, since 13 points to 22 and 22
        // points back to 11. AUTO_COMPLETE = -1 on field 22 allows several references;
        // OneReferenceReplacedAndEmptied sets it to 0 to get the single kind.
        exec(p.dbFile,
             {"UPDATE DOC_FIELDS SET ID_REF_DOC_FIELD = 22 WHERE ID = 13",
              "UPDATE DOC_FIELDS SET ID_REF_DOC_FIELD = 11, AUTO_COMPLETE = -1 WHERE ID = 22",
              "UPDATE DOC_FIELDS SET ID_REF_DOC_FIELD = 11 WHERE ID = 32",
              "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (101, 1, 1, "
              "'<XML_ATTRIBUTES F11=\"Подстанция\"/>')",
              record(201, "Осмотр", "101"), record(202, "Ремонт", "5,101,7"), record(203, "Покраска", "7"),
              "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, USER_NAME) VALUES (204, 2, 4, 'ПЕТРОВ')",
              record(205, "Замер", "x,101"),
              "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, USER_NAME, XML_ATTRIBUTES) VALUES (206, 2, 6, "
              "'ПЕТРОВ', '<XML_ATTRIBUTES F21=\"Уборка\"/>')"});
        // Records created through the windows get ids above 1000, so "ID > 1000" in the queries
        // below finds those and none of the rows inserted here.
        exec(p.dbFile, {"SET GENERATOR GEN_DOC_RECORDS_ID TO 1000"}, true);
        // The field reaches its window through a global hook that is set here and cleared in
        // TearDown.
        journalsframe::InstallExternalRefsWindow();
        // Makes journal 3 the controllers journal, whose confirmed records get a row in USPDS.
        // This is a global setting too, so TearDown puts the defaults back.
        journaldb::ascueSettings().IDJrnlUSPD = 3;
        // The field under test is field 13 of record 101, and RefFieldId names the field whose
        // lists are searched for 101. Tests that need another journal or an unstored record change
        // RefFieldId or RecordId before calling Edit.
        field.Id = 13;
        field.RefFieldId = 22;
        field.RecordId = 101;
    }
    // Both values are globals that outlive the fixture. Left set, they would carry the window hook
    // and the controllers journal over into the next test of the same process.
    void TearDown() override {
        journalcore::showExternalRefs() = nullptr;
        journaldb::ascueSettings() = {};
    }
    // Builds the INSERT for a record of journal 2. NUMBER is the id less 200, so 203 becomes
    // number 3, and the ids should stay above 200. The name and the list go into the SQL and the
    // XML unescaped, so they must hold no quotes, ampersands or angle brackets.
    static std::string record(int id, const std::string &name, const std::string &refs) {
        return "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, USER_NAME, XML_ATTRIBUTES) VALUES (" +
               std::to_string(id) + ", 2, " + std::to_string(id - 200) + ", 'ПЕТРОВ', '<XML_ATTRIBUTES F21=\"" + name +
               "\" F22=\"" + refs + "\"/>')";
    }
    // The ids are sorted so that the comparisons depend on which records a window shows and not on
    // their order in it.
    static std::vector<int32_t> listed(TfrmJournals *frame) {
        std::vector<int32_t> ids;
        for (const RecordRow *r : frame->WidgetFrame->Rows())
            ids.push_back(r->recordId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Returns the whole XML text and not just the list, so an expectation also fails if another
    // attribute is lost or changed. A record without XML gives an empty string, a missing record
    // gives "<gone>".
    std::string refsOf(int id) {
        const auto r = rows(p.dbFile, "SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = " + std::to_string(id));
        return r.empty() ? "<gone>" : r[0];
    }
    // The leading CASE column tells a NULL user name from an empty one. The columns come joined by
    // "|": "0|ПЕТРОВ" loses its first two characters and gives "ПЕТРОВ", while a row beginning
    // with "1|" gives "<null>".
    std::string userOf(int id) {
        const auto r = rows(p.dbFile, "SELECT CASE WHEN USER_NAME IS NULL THEN 1 ELSE 0 END, USER_NAME FROM DOC_RECORDS "
                                      "WHERE ID = " + std::to_string(id));
        return r.empty() ? "<gone>" : r[0].rfind("1|", 0) == 0 ? "<null>" : r[0].substr(2);
    }
    JournalProjectWithUser p;
    TDspExtRefField field;
};

TEST_F(ExtRefs, ListAddAndRemoveSeveral) {
    // The handler copies what the windows show into these variables, and they are compared after
    // Edit has returned. The flags start at the opposite of the expected value, so a handler that
    // did not run cannot pass for a good result.
    std::string caption, count, offeredCount, afterAdd, afterDel;
    std::vector<int32_t> shown, offered, withAdded, withRemoved;
    bool refEditWhileOpen = true, treesHidden = false, okAtFirst = true, createOffered = false;
    QString addButton, createButton, firstMenuItem;
    {
        // The handler must be in place before field.Edit, which does not return until the window
        // is closed. That is why it ends with a click on the close button.
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdExtRef *>(dialog);
            caption = d->windowTitle().toStdString();
            shown = listed(d->Jrnls);
            count = d->LblCntRecs->text().toStdString();
            // This flag is global: the window switches it off while it is open and has to switch
            // it on again on closing, which is checked after Edit.
            refEditWhileOpen = JRecRefEditEnabled;
            treesHidden = d->Jrnls->PnlJrnlsAndFilters->isHidden() && d->Jrnls->StatusBar->isHidden();
            createOffered = d->Jrnls->TlBtnDirs->isEnabled() && d->MPCrtRef->isEnabled();
            createButton = d->Jrnls->TlBtnDirs->text();
            addButton = d->Jrnls->TlBarJRecs->findChild<QToolButton *>("TlBtnAddJRec")->text();
            firstMenuItem = d->Jrnls->PpMenuJRecords->actions().value(0)->text();
            testing_support::grabToPng(d, "JournalsFrame_extrefs");

            // "Добавить ссылки...": the records referring already are not offered.
            {
                // The choice window is modal over the first one, so it needs a handler of its own,
                // set before the click that opens it. The inner block ends that handler before the
                // next steps.
                WhenModal add([&](QWidget *chooser) {
                    auto *a = static_cast<TfrmAddExtRef *>(chooser);
                    offered = listed(a->Jrnls);
                    offeredCount = a->LblCntRecs->text().toStdString();
                    // Read before anything is selected: with no record chosen there is nothing to
                    // confirm, so the button must be disabled.
                    okAtFirst = a->BtnOk->isEnabled();
                    TWidgetFrame *v = a->Jrnls->WidgetFrame;
                    std::vector<RecordRow *> chosen;
                    // One record with a list and one without XML are chosen together, to show that
                    // the second does not stop the first. A row that is not offered is skipped, so
                    // a wrong offer is reported by the comparison of the offered ids below and not
                    // by a null row.
                    for (int32_t id : {203, 204})
                        if (RecordRow *r = v->RowOfRecord(id))
                            chosen.push_back(r);
                    v->SelectRows(chosen);
                    testing_support::grabToPng(a, "JournalsFrame_addextrefs");
                    QTest::mouseClick(a->BtnOk, Qt::LeftButton);
                });
                QTest::mouseClick(d->Jrnls->TlBarJRecs->findChild<QToolButton *>("TlBtnAddJRec"), Qt::LeftButton);
                EXPECT_TRUE(add.ran());
            }
            withAdded = listed(d->Jrnls);
            afterAdd = d->LblCntRecs->text().toStdString();

            // "Удалить ссылки" of 202: "Нет" keeps it, "Да" removes it.
            TWidgetFrame *v = d->Jrnls->WidgetFrame;
            // The selection is made once for both attempts, so refusing the first confirmation
            // must leave 202 selected for the second.
            v->SelectRows({v->RowOfRecord(202)});
            // The answer is what the next message box returns, so it has to be set before the
            // action is triggered.
            p.answer = journaldb::IdNo;
            d->Jrnls->actDelJRec->trigger();
            EXPECT_EQ(listed(d->Jrnls).size(), 4u);
            p.answer = journaldb::IdYes;
            d->Jrnls->actDelJRec->trigger();
            withRemoved = listed(d->Jrnls);
            afterDel = d->LblCntRecs->text().toStdString();
            QTest::mouseClick(d->BtnClose, Qt::LeftButton);
        });
        // The result is 2 although references were added and removed: the changes are written to
        // the database from within the window, and closing it reports no edited value.
        EXPECT_EQ(field.Edit(false), 2);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(caption, "Записи журнала 'Работы', ссылающиеся на данную запись");
    // 205 is listed although its list is "x,101", because the element that is no number is passed
    // over. 203 refers to 7 alone, 204 has no XML and 206 has no F22.
    EXPECT_EQ(shown, (std::vector<int32_t>{201, 202, 205}));
    EXPECT_EQ(count, "Количество ссылок: 3");
    EXPECT_FALSE(refEditWhileOpen);
    EXPECT_TRUE(JRecRefEditEnabled);
    EXPECT_TRUE(treesHidden);
    EXPECT_TRUE(createOffered);
    EXPECT_EQ(createButton, "Создать ссылку");
    EXPECT_EQ(addButton, "Добавить ссылки");
    EXPECT_EQ(firstMenuItem, "Создать ссылку...");
    // The six records of journal 2 split into the three that refer to 101 and these three that do
    // not.
    EXPECT_EQ(offered, (std::vector<int32_t>{203, 204, 206}));
    EXPECT_EQ(offeredCount, "Количество записей: 3");
    EXPECT_FALSE(okAtFirst);
    // 203 gained the reference, 204 (no XML) was passed over.
    EXPECT_EQ(withAdded, (std::vector<int32_t>{201, 202, 203, 205}));
    EXPECT_EQ(afterAdd, "Количество ссылок: 4");
    EXPECT_EQ(refsOf(203), "<XML_ATTRIBUTES F21=\"Покраска\" F22=\"7,101\"/>");
    EXPECT_EQ(refsOf(204), "");
    // A record whose list is changed loses its user name, while one that was passed over or not
    // touched keeps it. The same rule is checked for 202 and 201 below.
    EXPECT_EQ(userOf(203), "<null>");
    EXPECT_EQ(userOf(204), "ПЕТРОВ");
    // The confirmation was asked twice; 202 lost the reference only.
    EXPECT_EQ(std::count(p.messages.begin(), p.messages.end(), "Подтвердите удаление: Удалить выделенные ссылки?"), 2);
    EXPECT_EQ(withRemoved, (std::vector<int32_t>{201, 203, 205}));
    EXPECT_EQ(afterDel, "Количество ссылок: 3");
    EXPECT_EQ(refsOf(202), "<XML_ATTRIBUTES F21=\"Ремонт\" F22=\"5,7\"/>");
    EXPECT_EQ(userOf(202), "<null>");
    EXPECT_EQ(userOf(201), "ПЕТРОВ"); // untouched

    // Adding again to a record that refers already changes its list in nothing.
    EXPECT_EQ(journalcore::AddExternalRefs({203, 204}, 22, 101, true), 0);
    EXPECT_EQ(refsOf(203), "<XML_ATTRIBUTES F21=\"Покраска\" F22=\"7,101\"/>");
    EXPECT_EQ(refsOf(204), "");
}

TEST_F(ExtRefs, OneReferenceReplacedAndEmptied) {
    // Turns field 22 into a single reference, so that the window, the removal and the addition
    // work by the first element of the list alone.
    exec(p.dbFile, {"UPDATE DOC_FIELDS SET AUTO_COMPLETE = 0 WHERE ID = 22"});
    std::vector<int32_t> shown, afterDel;
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdExtRef *>(dialog);
            shown = listed(d->Jrnls); // 5,101,7 and x,101 do not begin with 101
            TWidgetFrame *v = d->Jrnls->WidgetFrame;
            v->SelectRows({v->RowOfRecord(201)});
            p.answer = journaldb::IdYes;
            d->Jrnls->actDelJRec->trigger();
            afterDel = listed(d->Jrnls);
            d->BtnClose->click();
        });
        field.Edit(false);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{201}));
    EXPECT_TRUE(afterDel.empty());
    EXPECT_EQ(refsOf(201), "<XML_ATTRIBUTES F21=\"Осмотр\"/>"); // the attribute is gone
    EXPECT_EQ(userOf(201), "<null>");
    // Adding replaces the one reference.
    EXPECT_EQ(journalcore::AddExternalRefs({203, 206}, 22, 101, false), 0);
    EXPECT_EQ(refsOf(203), "<XML_ATTRIBUTES F21=\"Покраска\" F22=\"101\"/>");
    EXPECT_EQ(refsOf(206), "<XML_ATTRIBUTES F21=\"Уборка\" F22=\"101\"/>");
}

TEST_F(ExtRefs, CreatedRecordCancelledAndConfirmed) {
    // The window now works on journal 3, which has no records, so whatever it lists later was
    // created by this test.
    field.RefFieldId = 32; // the controllers journal refers to 101
    std::vector<std::string> whileEditing, pollRowsWhileEditing;
    std::vector<int32_t> afterCancel, afterOk;
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdExtRef *>(dialog);
            // "Создать ссылку" and "Отмена" in the editor.
            {
                WhenModal edit([&](QWidget *editor) {
                    // The record is stored before its editor opens, so it can be read from the
                    // database while the editor waits. Cancelling therefore has to delete the
                    // record and not merely drop it.
                    whileEditing = rows(p.dbFile, "SELECT ID_DOC_TYPE, USER_NAME, XML_ATTRIBUTES FROM DOC_RECORDS "
                                                  "WHERE ID > 1000");
                    // The poll row is held back until "ОК", because a row written now would have
                    // to be taken out again after a cancel.
                    pollRowsWhileEditing = rows(p.dbFile, "SELECT ID_DOC_RECORD FROM USPDS");
                    testing_support::grabToPng(editor, "JournalsFrame_extrefs_create");
                    QTest::mouseClick(static_cast<TfrmJRecEdit *>(editor)->BtnCncl, Qt::LeftButton);
                });
                QTest::mouseClick(d->Jrnls->TlBtnDirs, Qt::LeftButton);
                EXPECT_TRUE(edit.ran());
            }
            // Read before the second record is created, so an id left by the cancelled editor
            // would show here.
            afterCancel = listed(d->Jrnls);
            // The popup item and "ОК".
            {
                WhenModal edit([&](QWidget *editor) {
                    QTest::mouseClick(static_cast<TfrmJRecEdit *>(editor)->BtnOk, Qt::LeftButton);
                });
                // The second creation goes through the menu item where the first went through the
                // toolbar button, so both ways into the same action are covered.
                d->MPCrtRef->trigger();
                EXPECT_TRUE(edit.ran());
            }
            afterOk = listed(d->Jrnls);
            d->BtnClose->click();
        });
        field.Edit(false);
        EXPECT_TRUE(w.ran());
    }
    // While the editor was open the record stood with the user's name and the reference, but no
    // poll row.
    EXPECT_EQ(whileEditing, (std::vector<std::string>{"3|Иванов|<XML_ATTRIBUTES F32=\"101\"/>"}));
    EXPECT_TRUE(pollRowsWhileEditing.empty());
    EXPECT_TRUE(afterCancel.empty());
    // "ОК": one record of the controllers journal referring to 101, listed, with its poll row.
    const auto created = rows(p.dbFile, "SELECT ID FROM DOC_RECORDS WHERE ID_DOC_TYPE = 3");
    // The test stops here unless exactly one record exists, because its id is read from the first
    // row just below.
    ASSERT_EQ(created.size(), 1u);
    const int32_t id = std::stoi(created[0]);
    EXPECT_EQ(afterOk, (std::vector<int32_t>{id}));
    EXPECT_EQ(userOf(id), "Иванов");
    // The XML is searched and not compared whole, since confirming also adds the ASCUE_USPD
    // element beside the reference.
    EXPECT_NE(refsOf(id).find("F32=\"101\""), std::string::npos) << refsOf(id);
    EXPECT_NE(refsOf(id).find("<ASCUE_USPD"), std::string::npos) << refsOf(id);
    EXPECT_EQ(rows(p.dbFile, "SELECT ID_DOC_RECORD FROM USPDS"), (std::vector<std::string>{created[0]}));
    // Nothing of the cancelled one is left.
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM DOC_RECORDS WHERE ID > 1000"), (std::vector<std::string>{"1"}));
}

TEST_F(ExtRefs, ViewOnlyRecordChangesNothing) {
    // All the flags start as true and must become false, so they also fail when the handler did
    // not get as far as reading them.
    bool addEnabled = true, delEnabled = true, createEnabled = true, menuEnabled = true;
    std::string editorTitle;
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdExtRef *>(dialog);
            TWidgetFrame *v = d->Jrnls->WidgetFrame;
            // With a record selected, a disabled remove action cannot be put down to an empty
            // selection.
            v->SelectRows({v->RowOfRecord(202)});
            d->Jrnls->UpdateFrameActions();
            addEnabled = d->Jrnls->TlBarJRecs->findChild<QToolButton *>("TlBtnAddJRec")->isEnabled() ||
                         d->Jrnls->actAddJRec->isEnabled();
            delEnabled = d->Jrnls->actDelJRec->isEnabled();
            createEnabled = d->Jrnls->TlBtnDirs->isEnabled();
            menuEnabled = d->MPCrtRef->isEnabled();
            testing_support::grabToPng(d, "JournalsFrame_extrefs_view");
            // Nothing happens through the handlers either.
            p.answer = journaldb::IdYes;
            d->JrnlsactDelJRecExecute();
            d->MPCrtRefClick();
            // A record opened from here opens for viewing.
            {
                WhenModal edit([&](QWidget *editor) {
                    editorTitle = editor->windowTitle().toStdString();
                    static_cast<TfrmJRecEdit *>(editor)->BtnCncl->click();
                });
                // The cell is found through the position of the row in the model, and its centre
                // is in viewport coordinates, which is why the clicks go to the viewport and not
                // to the view itself.
                const QModelIndex cell = v->Model->index(v->Model->positionOf(v->RowOfRecord(202)), 1);
                const QPoint at = v->VTJRecs->visualRect(cell).center();
                QTest::mouseClick(v->VTJRecs->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(v->VTJRecs->viewport(), Qt::LeftButton, {}, at);
                EXPECT_TRUE(edit.ran());
            }
            d->BtnClose->click();
        });
        // The argument true opens the window for viewing; the other tests pass false.
        field.Edit(true);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_FALSE(addEnabled);
    EXPECT_FALSE(delEnabled);
    EXPECT_FALSE(createEnabled);
    EXPECT_FALSE(menuEnabled);
    EXPECT_EQ(editorTitle, "Просмотр записи журнала 'Работы'");
    EXPECT_EQ(refsOf(202), "<XML_ATTRIBUTES F21=\"Ремонт\" F22=\"5,101,7\"/>");
    EXPECT_EQ(userOf(202), "ПЕТРОВ");
    // Seven are the records of SetUp, 101 and 201 to 206, so none was created or deleted.
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM DOC_RECORDS"), (std::vector<std::string>{"7"}));
    // No confirmation was asked at all, so the removal stopped before its question and was not
    // merely answered with no.
    EXPECT_TRUE(std::none_of(p.messages.begin(), p.messages.end(),
                             [](const std::string &m) { return m.rfind("Подтвердите", 0) == 0; }));
}

TEST_F(ExtRefs, RecordNeverStoredAndJournalNotSeen) {
    // A record without an id: the warning, no window.
    field.RecordId = 0;
    {
        // The handler should not run. It is there to close a window that opens against
        // expectation, which would otherwise keep Edit from returning.
        WhenModal w([&](QWidget *dialog) { dialog->close(); });
        EXPECT_EQ(field.Edit(false), 2);
        EXPECT_FALSE(w.ran());
    }
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0], "Внимание!: Невозможно добавить связи для еще не созданной записи!");

    // The record editors give the field the id of the record they load.
    journalcore::recordBeingLoaded() = 101;
    // An empty node is enough, since the id comes from the global set one line above and not from
    // the XML. The call also gives the field back the id 101 that the rest of this test needs.
    field.LoadFromNode(pugi::xml_node());
    journalcore::recordBeingLoaded() = 0;
    EXPECT_EQ(field.RecordId, 101);

    // The referencing journal hidden from the user: an empty window offering nothing.
    exec(p.dbFile, {"DELETE FROM USER_SETTINGS WHERE DOC_ID = 2"});
    std::string caption;
    // Starts at -1 so that the expected 0 can only come from the window's own count.
    int rowsShown = -1;
    bool createEnabled = true;
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdExtRef *>(dialog);
            caption = d->windowTitle().toStdString();
            rowsShown = d->Jrnls->WidgetFrame->RowCount();
            createEnabled = d->Jrnls->TlBtnDirs->isEnabled() || d->MPCrtRef->isEnabled();
            d->JrnlsactAddJRecExecute(); // no journal: nothing opens
            d->BtnClose->click();
        });
        field.Edit(false);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(caption, "Записи, ссылающиеся на данную запись");
    EXPECT_EQ(rowsShown, 0);
    EXPECT_FALSE(createEnabled);
}

TEST_F(ExtRefs, DatabaseLockFreeWhileWindowsWait) {
    // The HMI package's build: every database step under the host's lock, none held while a
    // window waits for the user.
    std::recursive_mutex lock;
    journaldb::buildProfile().databaseLock = &lock;
    field.RefFieldId = 32;
    bool inList = false, inChooser = false, inEditor = false;
    std::vector<int32_t> shown;
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdExtRef *>(dialog);
            // Tried from inside the handler, at the moment when the window waits for the user. The
            // chooser and the record editor below are tried in the same way.
            inList = editors_test::freeForAnotherThread(lock);
            {
                WhenModal add([&](QWidget *chooser) {
                    inChooser = editors_test::freeForAnotherThread(lock);
                    static_cast<TfrmAddExtRef *>(chooser)->BtnCancl->click();
                });
                d->Jrnls->actAddJRec->trigger();
            }
            {
                WhenModal edit([&](QWidget *editor) {
                    inEditor = editors_test::freeForAnotherThread(lock);
                    static_cast<TfrmJRecEdit *>(editor)->BtnOk->click();
                });
                d->actCrtRef->trigger();
            }
            shown = listed(d->Jrnls);
            d->BtnClose->click();
        });
        field.Edit(false);
        EXPECT_TRUE(w.ran());
    }
    // The profile holds a pointer to a local mutex, so it must be cleared before the test ends, or
    // later database steps would lock a destroyed object.
    journaldb::buildProfile().databaseLock = nullptr;
    EXPECT_TRUE(inList);
    EXPECT_TRUE(inChooser);
    EXPECT_TRUE(inEditor);
    EXPECT_EQ(shown.size(), 1u); // the created record, listed after the steps under the lock
    // A last try after all windows are closed: a step that locked without unlocking would leave
    // the mutex held here.
    EXPECT_TRUE(editors_test::freeForAnotherThread(lock));
}

TEST_F(ExtRefs, PrintingOnlyWhereAProgramHostPrints) {
    // The template belongs to journal 2, the referencing one, because its records are those the
    // window lists and would print.
    exec(p.dbFile, {"INSERT INTO DOC_PRINT_TEMPLATES (ID, ID_DOC_TYPE, NAME, NUMBER) VALUES (1, 2, 'Акт', 0)"});
    // Opens the window afresh on each call, so the host is looked up again every time. The
    // starting pair of -1 and true equals neither expected result. Visibility is read while the
    // window is open, as a widget in a closed window is not visible.
    auto templates = [&] {
        int count = -1;
        bool shown = true;
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdExtRef *>(dialog);
            count = d->Jrnls->CBoxPrintTmpls->count();
            shown = d->Jrnls->CBoxPrintTmpls->isVisible();
            d->BtnClose->click();
        });
        field.Edit(false);
        return std::make_pair(count, shown);
    };
    // Opened where no printing window is open (a record button of the HMI, the analysis program).
    EXPECT_EQ(templates(), std::make_pair(0, false));
    // Opened under the journals program's main window.
    struct PrintingHost : JournalsHost {
        platform::report::Template templ;
        platform::report::Workbook book;
        platform::report::Template *ReportTemplate() override { return &templ; }
        platform::report::Workbook *ReportWorkbook() override { return &book; }
    } host;
    journalsframe::programHost() = &host;
    // The result is kept first and compared after the pointer to the local host has been cleared.
    const auto hosted = templates();
    journalsframe::programHost() = nullptr;
    EXPECT_EQ(hosted, std::make_pair(1, true));
}

TEST_F(ExtRefs, OpenedFromTheRecordEditor) {
    // The user's path: record 101 in its editor, "..." of the external reference.
    std::vector<int32_t> shown;
    bool createOffered = true;
    {
        WhenModal w([&](QWidget *dialog) {
            auto *editor = static_cast<TfrmJRecEdit *>(dialog);
            // The row is looked up by the caption of field 13, so the test does not depend on the
            // order of the editor's rows.
            const int row = editors_test::rowOf(editor, "Работы");
            ASSERT_GE(row, 0);
            {
                WhenModal refs([&](QWidget *window) {
                    auto *d = static_cast<TfrmEdExtRef *>(window);
                    shown = listed(d->Jrnls);
                    createOffered = d->actCrtRef->isEnabled();
                    d->BtnClose->click();
                });
                editor->ValLstEditorEditButtonClick(row);
                EXPECT_TRUE(refs.ran());
            }
            editor->BtnCncl->click();
        });
        QByteArray out;
        // Journal 1 and record 101 are the last two arguments. The editor is left by "Отмена" and
        // gives 2.
        EXPECT_EQ(ShowJournalRecordEditor(false, false, false, &out, 1, 101), 2);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{201, 202, 205}));
    EXPECT_TRUE(createOffered);

    // The same record opened for viewing opens the window for viewing.
    {
        WhenModal w([&](QWidget *dialog) {
            auto *editor = static_cast<TfrmJRecEdit *>(dialog);
            {
                WhenModal refs([&](QWidget *window) {
                    auto *d = static_cast<TfrmEdExtRef *>(window);
                    // The variable is true from the first half, so a false result can only have
                    // been read here.
                    createOffered = d->actCrtRef->isEnabled();
                    d->BtnClose->click();
                });
                editor->ValLstEditorEditButtonClick(editors_test::rowOf(editor, "Работы"));
                EXPECT_TRUE(refs.ran());
            }
            editor->BtnCncl->click();
        });
        ShowJournalRecordEditor(true, false, false, nullptr, 1, 101);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_FALSE(createOffered);
}

TEST_F(ExtRefs, FailedAdditionChangesNoRecord) {
    // The second chosen record does not parse: the whole addition is rolled back and reported.
    exec(p.dbFile, {"UPDATE DOC_RECORDS SET XML_ATTRIBUTES = '<XML_ATTRIBUTES F22=' WHERE ID = 206"});
    EXPECT_EQ(journalcore::AddExternalRefs({203, 206}, 22, 101, true), -1);
    EXPECT_EQ(refsOf(203), "<XML_ATTRIBUTES F21=\"Покраска\" F22=\"7\"/>");
    EXPECT_EQ(userOf(203), "ПЕТРОВ");
    ASSERT_EQ(p.messages.size(), 1u);
    // Only the beginning is compared, up to the id of the failing record, because the parser's own
    // text follows.
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при добавлении ссылок:\nID = 206: ", 0), 0u) << p.messages[0];
    // Removing passes over such a record and changes the others.
    EXPECT_EQ(journalcore::DelExternalRefs({206, 202}, 22, 101, true), 0);
    EXPECT_EQ(refsOf(202), "<XML_ATTRIBUTES F21=\"Ремонт\" F22=\"5,7\"/>");
}

} // namespace
