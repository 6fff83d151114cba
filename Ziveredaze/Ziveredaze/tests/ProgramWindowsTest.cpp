// The reference books and the journal's print templates opened from the main window in setup
// mode, on the real rights and events libraries.
#include "ProgramFixture.h"

#include "Directories.h"
#include "DspMain.h"
#include "JournalsFrame.h"
#include "PrintData.h"
#include "PrintTempls.h"

#include "Platform/Report/Template.h"

#include "ModalWindow.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testing_support::WhenModal;

namespace {
// SQL with texts in the database's code page.
void exec1251(const ziv_test::ProgramProject &p, const std::string &sql) {
    fb::Attachment db;
    db.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    // The converted bytes have to match the WIN1251 character set named in the attach above.
    tr.execute(platform::toCp1251(sql));
    tr.commit();
}
} // namespace

// Rows go in before the window starts, so that start-up finds them. The test then goes from
// template editor to stored template to reference books, and ends with the event the work left
// behind.
TEST(ProgramWindows, JournalTemplatesAndReferenceBooksFromTheMainWindow) {
    ziv_test::ProgramProject p;
    exec1251(p, "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Журнал смены', 0)");
    int n = 0;
    // The fields get NUMBER 0 and 1 in list order, which is why the editor is expected to show
    // 'Событие' at index 1.
    for (const auto &[id, name] : std::vector<std::pair<int, const char *>>{{11, "Дата"}, {12, "Событие"}}) {
        exec1251(p, "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (" + std::to_string(id) +
                        ", 1, '" + name + "', " + std::to_string(n++) + ", 37)");
        // The settings row is for ADMIN, the user ProjectOptions names by default.
        exec1251(p, "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, " +
                        std::to_string(id) + ", 'ADMIN', 2, '<field><width>100</width><access>2</access></field>')");
    }
    exec1251(p, "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (10, 0, 'Персонал')");
    auto form = ziv_test::startMainWindow(p);
    ASSERT_TRUE(form && form->Started);
    ASSERT_TRUE(form->SwitchMode());
    TfrmJournals *frame = form->Jrnls;
    ASSERT_NE(frame->FindJournalItem(1), nullptr);
    // The template action works on the current journal, so one is selected before the action is
    // tested.
    frame->ElTrJrnls->setCurrentItem(frame->FindJournalItem(1));
    ASSERT_EQ(frame->CurrentJournalId(), 1);
    ASSERT_TRUE(frame->actPrintTempls->isEnabled());
    // Set up before the trigger further down: a modal window holds up the triggering call until it
    // closes, so the callback must already be waiting. An assertion that fails inside leaves just
    // the callback, and ran() shows whether it was entered.
    WhenModal editor([&](QWidget *d) {
        auto *ed = dynamic_cast<TfrmPrintTempls *>(d);
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Печатные формы для журнала 'Журнал смены'");
        ASSERT_EQ(ed->ElTrFields->topLevelItemCount(), 2);
        EXPECT_EQ(ed->ElTrFields->topLevelItem(1)->text(0), "Событие");
        // The same pattern one level deeper, for the properties dialog that adding a template
        // opens from within the editor.
        WhenModal props([](QWidget *cfg) {
            auto *c = dynamic_cast<TfrmPrintTmplCfg *>(cfg);
            c->ChBoxAutoCreate->click();
            QTest::mouseClick(c->BtnOk, Qt::LeftButton);
        });
        ed->actAddTmpl->trigger();
        EXPECT_TRUE(props.ran());
        // Saved before closing, because the template is read back from storage below.
        ed->actSave->trigger();
        QTest::mouseClick(ed->BtnClose, Qt::LeftButton);
    });
    frame->actPrintTempls->trigger();
    ASSERT_TRUE(editor.ran());
    ASSERT_EQ(frame->CBoxPrintTmpls->count(), 1);
    EXPECT_EQ(frame->CBoxPrintTmpls->currentText(), "Печатная форма");
    platform::report::Template stored;
    // The combo box keeps the template's id as item data; a result of 0 means it was loaded.
    ASSERT_EQ(journalsframe::LoadPrintTemplate(1, frame->CBoxPrintTmpls->currentData().toInt(), stored), 0);
    // The template made with the auto-create box clicked is expected to hold a field's name as a
    // placeholder in this cell.
    EXPECT_EQ(stored.worksheet(0).rangeAt(1, 1)->value.toStringRef(), "[{Событие}]");
    // The reference books open editable in setup mode.
    WhenModal books([](QWidget *d) {
        auto *w = dynamic_cast<TfrmDirectories *>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->Editable());
        ASSERT_EQ(w->ElTrDirFolders->topLevelItemCount(), 1);
        EXPECT_EQ(w->ElTrDirFolders->topLevelItem(0)->text(0), "Персонал");
        QTest::mouseClick(w->BtnClose, Qt::LeftButton);
    });
    frame->actDirs->trigger();
    ASSERT_TRUE(books.ran());
    std::vector<std::string> adjust;
    // Events may reach their database after the action has returned, so it is polled up to 50
    // times until three are there. The check below then looks for one text at any position, so the
    // order of events does not matter.
    for (int i = 0; i < 50 && adjust.size() < 3; ++i) {
        adjust = p.events("DISPATCHER_ADJUST");
        if (adjust.size() < 3)
            testing_support::processEvents(100);
    }
    EXPECT_NE(std::find(adjust.begin(), adjust.end(),
                        // The events library stores single quotes as double ones.
                        "Добавлена печатная форма \"Печатная форма\" для журнала \"Журнал смены\" [ADMIN]"),
              adjust.end())
        << ::testing::PrintToString(adjust);
    form->close();
}
