// The record selection dialog and the references to several records over a real journal
// database: what the dialog shows of the embedded frame, the preselected record through filter
// switches, a hidden display field, an unknown field, a journal the user may not see, several
// records, and the several-references frame with its dialog.
#include "FrameTestKit.h"

#include "EdJRecRef.h"
#include "EdJRecRefs.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

using namespace frame_test;
using testing_support::WhenModal;

// Journal 2 is the one records are chosen from, journal 1 the one stored as the user's last. The
// dialog must open journal 2 without changing that stored choice.
class Selection : public ::testing::Test {
  protected:
    void SetUp() override {
        exec(p.dbFile, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Смена', 0)",
                        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Подстанции', 1)"});
        // The last two arguments are the data type and the user's access level. Level 2 on all
        // fields makes both journals visible to the user; single tests lower or delete it later.
        addField(p.dbFile, 1, 11, "Подстанция", 37, 2);
        addField(p.dbFile, 2, 21, "Название", 37, 2);
        addField(p.dbFile, 2, 22, "Код", 8, 2);
        // The codes are 1, 2 and 3, so the filter "less than 3" keeps 201 and 202 and drops 203.
        // It has no stored mode for the user here, hence it starts switched off.
        exec(p.dbFile,
             {"INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (201, 2, 1, "
              "'<XML_ATTRIBUTES F21=\"ПС Северная\" F22=\"1\"/>')",
              "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (202, 2, 2, "
              "'<XML_ATTRIBUTES F21=\"ПС Южная\" F22=\"2\"/>')",
              "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (203, 2, 3, "
              "'<XML_ATTRIBUTES F21=\"ПС Западная\" F22=\"3\"/>')",
              // Код < 3, switchable and off.
              "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE, FILTER_XML) VALUES "
              "(301, 2, 22, 'Меньше 3', 0, 5, '<FILTER_XML Beg=\"3\"/>')",
              "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, NULL, 'ИВАНОВ', 6, "
              "'<jrnl><default>1</default></jrnl>')"});
    }
    // Copies the ids out of the row objects, so a test can compare them after the dialog has
    // closed.
    static std::vector<int32_t> selectedIds(TfrmEdJRecRef *d) {
        std::vector<int32_t> ids;
        for (const RecordRow *r : d->Jrnls->WidgetFrame->SelectedRows())
            ids.push_back(r->recordId);
        return ids;
    }
    JournalProjectWithUser p;
};

TEST_F(Selection, OneRecordConfirmed) {
    // Record 202 is neither the first nor the last of the list, so finding it selected shows that
    // the id was used and not a default row.
    int32_t id = 202;
    std::string text = "прежний";
    std::string caption;
    bool treeHidden = false, statusHidden = false, dirsHidden = false, okEnabled = false;
    std::vector<int32_t> preselected;
    {
        // The watcher must exist before SelectJournalRecord is called, because that call returns
        // only when the modal dialog closes. The callback runs inside it, copies what it sees into
        // the locals above, and the checks follow afterwards.
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdJRecRef *>(dialog);
            caption = d->windowTitle().toStdString();
            treeHidden = d->Jrnls->PnlJrnls->isHidden();
            statusHidden = d->Jrnls->StatusBar->isHidden();
            dirsHidden = !d->Jrnls->actDirs->isVisible() && !d->Jrnls->actDirs->isEnabled();
            okEnabled = d->BtnOk->isEnabled();
            preselected = selectedIds(d);
            d->resize(700, 420);
            testing_support::grabToPng(d, "JournalsFrame_selection");
            // A double click on another record confirms it.
            d->Jrnls->WidgetFrame->SelectRecord(203);
            // The signal carries no record, so the dialog takes the selected row. That is why
            // SelectRecord(203) has to come first.
            emit d->Jrnls->WidgetFrame->rowDoubleClicked();
        });
        // The id and text are both input and output: 202 goes in as the preselection and 203 comes
        // out. The result is 1 for a confirmed choice and 2 for a cancelled one.
        EXPECT_EQ(SelectJournalRecord(21, id, text), 1);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(caption, "Выберите запись из журнала 'Подстанции'");
    EXPECT_TRUE(treeHidden);
    EXPECT_TRUE(statusHidden);
    EXPECT_TRUE(dirsHidden);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(preselected, (std::vector<int32_t>{202}));
    EXPECT_EQ(id, 203);
    EXPECT_EQ(text, "ПС Западная");
    // The user's last journal stays as stored.
    EXPECT_EQ(rows(p.dbFile, "SELECT DOC_ID FROM USER_SETTINGS WHERE DATA_TYPE = 6"), (std::vector<std::string>{"1"}));

    // Cancel changes nothing.
    {
        WhenModal w([&](QWidget *dialog) { static_cast<TfrmEdJRecRef *>(dialog)->BtnCancel->click(); });
        EXPECT_EQ(SelectJournalRecord(21, id, text), 2);
    }
    EXPECT_EQ(id, 203);
    EXPECT_EQ(text, "ПС Западная");
}

TEST_F(Selection, TheCallersEdgeCases) {
    // An unknown display field: reported, nothing opens, nothing changes.
    int32_t id = 5;
    std::string text = "x";
    {
        // No dialog is expected here. If one opened after all, this callback would close it, so
        // the test would fail at ran() instead of hanging in a modal loop.
        WhenModal w([&](QWidget *dialog) { dialog->close(); });
        EXPECT_EQ(SelectJournalRecord(999, id, text), 2);
        EXPECT_FALSE(w.ran());
    }
    EXPECT_EQ(id, 5);
    ASSERT_FALSE(p.messages.empty());
    // The message has to name the field id that was asked for.
    EXPECT_NE(p.messages.back().find("'999'"), std::string::npos) << p.messages.back();

    // The display field hidden from the user: the record id with an empty text.
    exec(p.dbFile, {"UPDATE USER_SETTINGS SET DATA_XML = '<field><width>80</width><access>0</access></field>' "
                    "WHERE FIELD_ID = 21"});
    {
        // Access 0 on field 21 hides the text but not the record, so the choice still succeeds
        // with id 201. The text changes from "x" to empty, which shows that it was written and not
        // merely left alone.
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdJRecRef *>(dialog);
            d->Jrnls->WidgetFrame->SelectRecord(201);
            d->BtnOk->click();
        });
        EXPECT_EQ(SelectJournalRecord(21, id, text), 1);
    }
    EXPECT_EQ(id, 201);
    EXPECT_EQ(text, "");

    // A journal the user may not see: empty list, OK disabled.
    exec(p.dbFile, {"DELETE FROM USER_SETTINGS WHERE DOC_ID = 2"});
    // Both start with values that the checks below reject, so a callback that never ran cannot
    // pass for a correct result.
    bool ok = true;
    int listed = -1;
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdJRecRef *>(dialog);
            ok = d->BtnOk->isEnabled();
            listed = d->Jrnls->WidgetFrame->RowCount();
            d->close();
        });
        // The dialog is closed as a window and not by its Cancel button, so the test asks only
        // that the result is no confirmation. The id must stay 201 from the previous step.
        EXPECT_NE(SelectJournalRecord(21, id, text), 1);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(id, 201);
}

TEST_F(Selection, PreselectionThroughFilterSwitches) {
    int32_t id = 202;
    std::string text;
    std::vector<int32_t> afterSwitch, outside;
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdJRecRef *>(dialog);
            // value(0) gives a null pointer for an empty list where an index would be out of
            // range, so the next line can report a missing filter.
            FilterItem *filter = d->Jrnls->FilterItems().value(0);
            ASSERT_NE(filter, nullptr);
            filter->setCheckState(0, Qt::Checked); // Код < 3: 201 and 202 stay
            // Switching the filter reads the rows again, and the selection has to be found anew by
            // record id. Record 202 has code 2, passes "less than 3" and must still be the
            // selected one.
            afterSwitch = selectedIds(d);
            EXPECT_EQ(d->Jrnls->WidgetFrame->RowCount(), 2);
            d->BtnCancel->click();
        });
        SelectJournalRecord(21, id, text);
    }
    EXPECT_EQ(afterSwitch, (std::vector<int32_t>{202}));
    // Switching here stores no activity.
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM USER_SETTINGS WHERE DATA_TYPE = 3"), (std::vector<std::string>{"0"}));

    // A record the filters keep out leaves no row selected.
    exec(p.dbFile, {"INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (NULL, 22, "
                    "'ИВАНОВ', 3, '<filters><id_301><active>1</active><readonly>3</readonly></id_301></filters>')"});
    // Record 203 has code 3, which is not less than 3. With the filter now stored as switched on,
    // it is filtered out from the moment the dialog opens.
    id = 203;
    bool ok = true;
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdJRecRef *>(dialog);
            outside = selectedIds(d);
            // OK depends on a selected row. With nothing preselected it must be disabled, even
            // though 201 and 202 are listed.
            ok = d->BtnOk->isEnabled();
            d->BtnCancel->click();
        });
        SelectJournalRecord(21, id, text);
    }
    EXPECT_TRUE(outside.empty());
    EXPECT_FALSE(ok);
}

TEST_F(Selection, SeveralRecords) {
    // Each pair is display text and record id. The old entry must neither be preselected nor
    // survive the call.
    std::vector<std::pair<std::string, int32_t>> list = {{"старое", 1}};
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TfrmEdJRecRef *>(dialog);
            EXPECT_TRUE(selectedIds(d).empty()); // nothing preselected
            TWidgetFrame *v = d->Jrnls->WidgetFrame;
            // SelectRows takes row positions, so the ids are translated first. 203 is named before
            // 201 on purpose: the result comes back in the order of the list, 201 and then 203.
            v->SelectRows({v->RowOfRecord(203), v->RowOfRecord(201)});
            d->BtnOk->click();
        });
        EXPECT_EQ(SelectJournalRecords(21, list), 1);
    }
    EXPECT_EQ(list, (std::vector<std::pair<std::string, int32_t>>{{"ПС Северная", 201}, {"ПС Западная", 203}}));
    {
        WhenModal w([&](QWidget *dialog) { static_cast<TfrmEdJRecRef *>(dialog)->BtnCancel->click(); });
        EXPECT_EQ(SelectJournalRecords(21, list), 2);
    }
    // A cancelled call leaves the list empty, unlike SelectJournalRecord, which keeps the caller's
    // id and text. A caller that needs the old references after a cancel must work on a copy.
    EXPECT_TRUE(list.empty());
}

// Adds a reference field to the database of the base fixture: field 11 of journal 1, which refers
// to records of journal 2 through display field 21.
class SeveralReferences : public Selection {
  protected:
    void SetUp() override {
        Selection::SetUp();
        // Registers the choosers in process-wide hooks, through which the field's editing reaches
        // the dialogs. TearDown empties the hooks again so that later tests do not inherit them.
        journalsframe::InstallRecordChoosers();
        // The factory returns ownership through a base class pointer. release() hands it over to
        // the new unique_ptr, and the cast holds only because data type 102 gives this class.
        field = std::unique_ptr<TDspJRecRefField>(static_cast<TDspJRecRefField *>(TDspFieldFactory(102).release()));
        field->Id = 11;
        field->RefFieldId = 21;
        field->MultiRef = true;
    }
    void TearDown() override {
        journalcore::recordChoosers() = {};
        journalcore::recordRefsFrameFactory() = nullptr;
    }
    static std::vector<std::string> captions(const TfrmEdJRecRefs &f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.LV->topLevelItemCount(); ++i)
            out.push_back(f.LV->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    std::unique_ptr<TDspJRecRefField> field;
};

TEST_F(SeveralReferences, LoadAndStore) {
    TfrmEdJRecRefs f;
    // The ids are not in record order, so the checks show that loading and storing keep the order
    // of the references.
    field->Refs.Ids = {203, 201, 202};
    field->Value = "как было";
    f.LoadRefs(*field);
    EXPECT_EQ(captions(f), (std::vector<std::string>{"ПС Западная", "ПС Северная", "ПС Южная"}));
    EXPECT_EQ(f.LV->currentItem(), f.LV->topLevelItem(0));
    EXPECT_EQ(field->Value, "как было"); // loading does not touch the shown value
    f.StoreRefs(*field);
    // The shown value is the text of the first reference, with " (...)" added when there are more.
    EXPECT_EQ(field->Value, "ПС Западная (...)");
    EXPECT_EQ(field->Refs.Ids, (std::vector<int32_t>{203, 201, 202}));
    // Remove down to one, then none: the attribute goes when the record is saved.
    f.LV->setCurrentItem(f.LV->topLevelItem(1));
    f.LV->topLevelItem(1)->setSelected(true);
    // The first removal takes 201 and leaves 203 and 202. The second needs no new selection,
    // because the frame has moved to a neighbouring row; it takes 203, so "ПС Южная" of record 202
    // remains.
    f.actDel->trigger();
    f.actDel->trigger();
    f.StoreRefs(*field);
    EXPECT_EQ(field->Value, "ПС Южная");
    f.actDel->trigger();
    f.StoreRefs(*field);
    EXPECT_EQ(field->Value, "");
    EXPECT_TRUE(field->Refs.Ids.empty());
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML_ATTRIBUTES");
    // The node already holds references from an earlier save. An empty list must remove that
    // attribute, not leave the old ids or write an empty text.
    root.append_attribute("F11").set_value("201,202");
    field->SaveToNode(root);
    EXPECT_FALSE(root.attribute("F11"));

    // Read-only: every action off.
    f.LoadRefs(*field);
    // The list needs a row before the frame becomes read-only. With an empty list, remove and view
    // might be off for lack of a row, and the checks would prove nothing.
    field->Refs.Ids = {201};
    f.LoadRefs(*field);
    f.SetReadOnly(true);
    EXPECT_FALSE(f.actAdd->isEnabled());
    EXPECT_FALSE(f.actDel->isEnabled());
    EXPECT_FALSE(f.actView->isEnabled());
}

TEST_F(SeveralReferences, DialogAddsWithoutDuplicatesAndCancelKeepsTheField) {
    field->Refs.Ids = {202};
    field->Value = "ПС Южная";
    std::vector<std::string> seen;
    std::string selected;
    {
        // Edit opens the references dialog, and its Add action opens the record chooser on top of
        // it. Each modal loop needs its own watcher, so the inner one is created inside the outer
        // callback, just before the action that blocks.
        WhenModal outer([&](QWidget *dialog) {
            auto *d = static_cast<TFormEdJRecRefs *>(dialog);
            EXPECT_EQ(d->windowTitle().toStdString(), " Ссылки");
            {
                WhenModal inner([&](QWidget *chooser) {
                    auto *c = static_cast<TfrmEdJRecRef *>(chooser);
                    TWidgetFrame *v = c->Jrnls->WidgetFrame;
                    // Record 202 is already in the list, so only 201 may be added. It goes to the
                    // end, which gives 202, 201, and the current row stays on 202.
                    v->SelectRows({v->RowOfRecord(201), v->RowOfRecord(202)});
                    c->BtnOk->click();
                });
                d->Frame->actAdd->trigger();
                EXPECT_TRUE(inner.ran());
            }
            seen = captions(*d->Frame);
            selected = d->Frame->LV->currentItem()->text(0).toStdString();
            d->BtnOk->click();
        });
        EXPECT_EQ(field->Edit(false), 1);
        EXPECT_TRUE(outer.ran());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ПС Южная", "ПС Северная"}));
    EXPECT_EQ(selected, "ПС Южная");
    EXPECT_EQ(field->Refs.Ids, (std::vector<int32_t>{202, 201}));
    EXPECT_EQ(field->Value, "ПС Южная (...)");

    // Cancel after the rows were loaded and changed: the field stays exactly as it was.
    {
        WhenModal w([&](QWidget *dialog) {
            auto *d = static_cast<TFormEdJRecRefs *>(dialog);
            // The removal changes only the rows of the frame. The field is written on OK alone, so
            // after Cancel both its ids and its shown value must be the old ones.
            d->Frame->actDel->trigger();
            d->BtnCancel->click();
        });
        EXPECT_EQ(field->Edit(false), 2);
    }
    EXPECT_EQ(field->Refs.Ids, (std::vector<int32_t>{202, 201}));
    EXPECT_EQ(field->Value, "ПС Южная (...)");

    // A referenced field that is gone: no dialog, cancel.
    field->RefFieldId = 999;
    {
        // With RefFieldId 999 there is no field to take texts from, so Edit must return 2 before
        // any window opens. The callback only keeps an unexpected dialog from blocking the test.
        WhenModal w([&](QWidget *dialog) { dialog->close(); });
        EXPECT_EQ(field->Edit(false), 2);
        EXPECT_FALSE(w.ran());
    }
}

} // namespace
