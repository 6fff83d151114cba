// The record button: its stored form, its caption from the record, its click and its settings
// dialog.
#include "RecordButtonFixture.h"

#include "DspJRecBtn.h"
#include "DspJRecBtnCfg.h"
#include "PkgState.h"

#include "DataModule.h"
#include "JRecEdit.h"
#include "JournalDbFixture.h"
#include "JournalsFrame.h"
#include "RecordListView.h"
#include "SelJRec.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace dsp_objects_test;
using testing_support::WhenModal;

namespace {

TEST(DspRecordButton, StoredFormSurvivesTheRoundTrip) {
    testing_support::PackageUnderTest package(DISPATCHERPKG_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    const auto *cls = package.find("TDspJRecBtn");
    ASSERT_NE(cls, nullptr);
    // Flat, Transparent, ShowHint and PTextFree are set opposite to their defaults and the base
    // font size to 11 instead of 8. A value lost while loading would therefore come back as the
    // default and make the second text differ from the first.
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        TFont f;
        f.Name = QStringLiteral("Arial");
        f.Charset = 204;
        f.Color = TColor(0x0000FF);
        f.Style = TFontStyles(fsBold | fsItalic);
        c->setProperty("Font", QVariant::fromValue(f));
        c->setProperty("PBaseFontSize", 11);
        c->setProperty("Caption", QStringLiteral("Фидер 5"));
        c->setProperty("ShowHint", true);
        c->setProperty("Hint", QStringLiteral("Запись о фидере"));
        c->setProperty("Flat", false);
        c->setProperty("Transparent", true);
        c->setProperty("PJRecId", 100);
        c->setProperty("PTextFree", false);
        c->setProperty("PIdField", 7);
    });
    EXPECT_EQ(trip.first, trip.second);
    // Equal texts would also result if a property were missing from both, so the first one is
    // searched for the values themselves. The style is looked for as a list of set members, not as
    // a number.
    for (const char *part : {"Фидер 5", "Запись о фидере", "Arial", "fsBold,fsItalic"})
        EXPECT_NE(trip.first.find(part), std::string::npos) << part << "\n" << trip.first;

    // The stored list in its order with its texts; nothing for the property editor.
    TDspJRecBtn b(nullptr);
    TMOPropList stored, published;
    b.GetStoredMOPropList(stored);
    b.GetPublishedMOPropList(published);
    QStringList names;
    // Name and text are joined into one string per property, so a single comparison checks the
    // order, the names, the texts and the count.
    for (int i = 0; i < stored.Count(); ++i)
        names << stored.GetItem(i)->Name + "=" + stored.GetItem(i)->Text;
    EXPECT_EQ(names, QStringList({"Caption=Текст", "ShowHint=Показывать подсказку", "Hint=Подсказка", "Font=Шрифт",
                                  "PBaseFontSize=Размер шрифта", "Flat=Плоская", "Transparent=Прозрачная",
                                  "PJRecId=Идентификатор журнала", "PTextFree=Произвольная надпись",
                                  "PIdField=Идентификатор поля для надписи"}));
    EXPECT_EQ(published.Count(), 0);
}

TEST(DspRecordButton, DefaultsAndScaledFont) {
    TDspJRecBtn b(nullptr);
    EXPECT_EQ(b.Caption(), QStringLiteral("Запись журнала"));
    EXPECT_EQ(b.size(), QSize(100, 25));
    EXPECT_TRUE(b.Flat());
    EXPECT_FALSE(b.Transparent());
    EXPECT_FALSE(b.ShowHint());
    EXPECT_TRUE(b.PTextFree());
    EXPECT_EQ(b.PBaseFontSize(), 8);
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    b.SetPBaseFontSize(9);
    static_cast<IMOResize &>(b).ScaleChanged(1.5);
    // The fraction is dropped: 9 * 1.5 = 13.5 gives 13. The base size stays 9, so the scaled size
    // never replaces the value that is stored with the object.
    EXPECT_EQ(b.Font().Size, 13);
    EXPECT_EQ(b.PBaseFontSize(), 9);
    EXPECT_NE(JVMOI::Supports<IMOAdjust>(&b), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOProperties>(&b), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOFormTransparency>(&b), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOResize>(&b), nullptr);
}

// One row of the caption table: the settings given to a button, its caption before the refresh and
// the caption expected after it. Equal texts in before and after mean that the refresh must leave
// the caption alone.
struct CaptionCase {
    const char *name;
    bool textFree;
    int field, record;
    const char *before, *after;
};

// The caption from the record after a mimic load: a table over the field kinds and the failures
// (which all leave the restored caption, without a message).
TEST(DspRecordButton, CaptionRefreshTable) {
    ObjectsFixture fx;
    // The rows with record 101 show what happens without a values document: for the reference
    // field 9 the caption "202" itself is taken as a record id and becomes the name of that
    // record, while for the number field 1 the caption is kept. An existing record with an empty
    // field is a different case and clears the caption. Field 16 has the value "x" in record 100,
    // yet its type has no field class, so nothing is shown.
    const CaptionCase cases[] = {
        {"free text untouched", true, 1, 100, "Надпись", "Надпись"},
        {"a number field's value", false, 1, 100, "Надпись", "7"},
        {"a memo's whole text", false, 7, 100, "Надпись", "Смена принята\nбез замечаний"},
        {"a one-line memo's value", false, 7, 103, "Надпись", "Одна строка"},
        {"a reference shown by its record", false, 9, 100, "Надпись", "ПС Северная"},
        {"an external reference unchanged", false, 15, 100, "Надпись", "Надпись"},
        {"a type without a class unchanged", false, 16, 100, "Надпись", "Надпись"},
        {"an empty value", false, 17, 100, "Надпись", ""},
        {"no values: the caption resolved", false, 9, 101, "202", "ПС Южная"},
        {"no values: a number kept", false, 1, 101, "Надпись", "Надпись"},
        {"a missing field", false, 999, 100, "Надпись", "Надпись"},
        {"a missing record", false, 1, 555, "Надпись", "Надпись"},
        {"a damaged values document", false, 1, 102, "Надпись", "Надпись"},
    };
    for (const CaptionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each row, so no caption or setting carries over from the row before.
        TDspJRecBtn b(fx.mimic.get());
        b.SetCaption(QString::fromUtf8(c.before));
        b.SetPTextFree(c.textFree);
        b.SetPIdField(c.field);
        b.SetPJRecId(c.record);
        // Stands for the end of a mimic load. It comes after the setters, because the refresh
        // needs the record, the field and the old caption in place.
        static_cast<IMOProperties &>(b).AfterRestoreProperties(false);
        EXPECT_EQ(b.Caption().toStdString(), c.after);
        // Asked from another thread because the lock is recursive: the thread that holds it could
        // take it again, and a lock left behind would go unnoticed here. The failing rows are
        // checked as well, so an early exit has to release it too.
        EXPECT_TRUE(freeForOtherThread(fx.lock())) << "the lock is released";
    }
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(fx.messages.empty()) << fx.messages.front();

    // A free text never reaches the database: a module that is not connected stays so.
    DM->Disconnect();
    {
        TDspJRecBtn b(fx.mimic.get());
        // PTextFree is left at its default, true. The field and the record are valid, so the free
        // text is the only reason for the refresh not to connect.
        b.SetPIdField(1);
        b.SetPJRecId(100);
        b.RefreshCaption();
        EXPECT_FALSE(DM->IBDb.attached());
    }
    // No database: silent, the caption stays.
    QFile::rename(QString::fromStdString(fx.pkg.dbFile), QString::fromStdString(fx.pkg.dbFile + ".away"));
    {
        TDspJRecBtn b(fx.mimic.get());
        b.SetCaption("Надпись");
        // Now the caption does depend on the record, but the module is disconnected and the
        // database file has been renamed. The refresh has to fail quietly, keep the old caption
        // and release the lock.
        b.SetPTextFree(false);
        b.SetPIdField(1);
        b.SetPJRecId(100);
        b.RefreshCaption();
        EXPECT_EQ(b.Caption(), QStringLiteral("Надпись"));
        EXPECT_TRUE(freeForOtherThread(fx.lock()));
    }
    EXPECT_TRUE(fx.messages.empty()) << fx.messages.front();
}

// The same in the package as the HMI loads it: started with the host, the object made by the
// package reads its caption after the restore.
TEST(DspRecordButton, CaptionInTheLoadedPackage) {
    // Declared before the package, so the host, the database and the mimic outlive it.
    ObjectsFixture fx;
    testing_support::PackageUnderTest package(DISPATCHERPKG_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registerWithHost(&fx.host));
    {
        // The inner scope deletes the control before the package is ended. The control also has
        // the mimic as its parent; deleting it here takes it out of the parent's children, so it
        // is not deleted twice.
        std::unique_ptr<TControl> c(package.create("TDspJRecBtn", fx.mimic.get()));
        ASSERT_NE(c, nullptr);
        c->setProperty("PTextFree", false);
        c->setProperty("PIdField", 9);
        c->setProperty("PJRecId", 100);
        auto *props = JVMOI::Supports<IMOProperties>(c.get());
        ASSERT_NE(props, nullptr);
        // The values were set by property name, as a loader would do it, and this call through the
        // interface is what makes the control read its caption: field 9 of record 100 refers to
        // record 201.
        props->AfterRestoreProperties(false);
        EXPECT_EQ(c->property("Caption").toString(), QStringLiteral("ПС Северная"));
    }
    package.deinit();
    EXPECT_TRUE(freeForOtherThread(fx.lock()));
}

// A click opens the record for viewing without the package's right (asked without a login), for
// editing with it; the lock is free while the form waits.
TEST(DspRecordButton, ClickOpensTheRecordByTheRight) {
    ObjectsFixture fx;
    TDspJRecBtn b(fx.mimic.get());
    b.SetPJRecId(100);
    b.SetCaption("Запись 100");
    b.show();
    // The refused pass must come first. The granted pass writes the record, and after that the
    // user name would no longer be empty as the refused pass expects.
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "granted" : "not granted");
        fx.grantEditRight(granted);
        // Drops the calls of the previous pass, so that the first recorded check below belongs to
        // this click.
        fx.host.clearCalls();
        std::string title;
        bool okShown = true, lockFree = false;
        // Set up before the click, because the click returns only when the modal form has been
        // closed. The values are collected in the callback and compared afterwards, when the form
        // is gone.
        WhenModal answer([&](QWidget *w) {
            title = w->windowTitle().toStdString();
            auto *form = qobject_cast<TfrmJRecEdit *>(w);
            okShown = form && form->BtnOk->isVisible();
            lockFree = freeForOtherThread(fx.lock());
            if (granted) {
                QApplication::processEvents();
                testing_support::grabToPng(w, "DispatcherPkg_RecordButton_record");
            }
            // "ОК" after a change: stored only when the record may be edited.
            if (form) {
                // Row 0 is the number field, changed from 7 to 8. The handler is called directly
                // because the button is hidden without the right; even then nothing may be stored.
                form->SetRowText(0, QStringLiteral("8"));
                form->BtnOkClick();
            }
            // A form that stayed open is closed here, otherwise the mouse click above would never
            // return.
            if (w->isVisible())
                static_cast<QDialog *>(w)->reject();
        });
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(answer.ran());
        EXPECT_EQ(title, granted ? "Редактирование записи журнала 'Журнал смены'"
                                 : "Просмотр записи журнала 'Журнал смены'");
        EXPECT_EQ(okShown, granted);
        EXPECT_TRUE(lockFree);
        const auto checks = fx.host.callsOf("ZuzudazCheckAction");
        ASSERT_FALSE(checks.empty());
        // The host records arguments as text, with strings in quotes and flags as 0 or 1. Both
        // flags are 0 for a click on the button.
        EXPECT_EQ(checks.front().args, QStringList({"\"EditDispJRecFromJV\"", "0", "0"}));
        EXPECT_EQ(b.Caption(), QStringLiteral("Запись 100")) << "the caption is not refreshed";
        // Read from the database file and not from the form, so it shows what was really stored.
        // The fixture inserts the record without a user name; a name appears only when the form
        // writes the record.
        const auto stored = jdb_test::rows(fx.pkg.dbFile, "SELECT USER_NAME FROM DOC_RECORDS WHERE ID = 100");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored.front(), granted ? "Иванов" : "") << "written only with the right";
    }
}

// The dialog as a person uses it: shown from the object, the field chosen from the record's list,
// the look; "ОК" applies and reports whether anything changed.
TEST(DspRecordButton, SettingsDialog) {
    // The blocks below share one button, and each starts from what the block before it applied.
    // For example, the font block leaves base size 12 and the field block leaves Flat off, which
    // later blocks rely on. Adding or moving a block means checking the ones after it.
    ObjectsFixture fx;
    TDspJRecBtn b(fx.mimic.get());
    b.SetPJRecId(100);
    b.SetPTextFree(false);
    b.SetPIdField(9);
    b.SetCaption("ПС Северная");
    b.SetPBaseFontSize(10);
    b.SetFlat(true);
    b.SetTransparent(true);

    // Shown: the record's fields, the chosen one selected; "ОК" without a difference: false.
    {
        WhenModal answer([&](QWidget *w) {
            auto *d = static_cast<TfrmDspJRecBtnCfg *>(w);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Кнопка доступа к записи оперативного журнала диспетчера"));
            EXPECT_EQ(d->LblId->text(), QStringLiteral("Идентификатор записи журнала: 100"));
            QStringList rows;
            for (int i = 0; i < d->ElTrRecord->topLevelItemCount(); ++i)
                rows << d->ElTrRecord->topLevelItem(i)->text(0) + "=" + d->ElTrRecord->topLevelItem(i)->text(1);
            // Fields 15 and 16 do not appear: the external reference and the type without a field
            // class are left out of the list. Field 17 has no value in the record but is still
            // listed, with an empty text. The reference is shown by the name of its record, not by
            // the stored id 201.
            EXPECT_EQ(rows, QStringList({"Номер=7", "Заметка=Смена принята\nбез замечаний", "Подстанция=ПС Северная",
                                         "Пусто="}))
                << rows.join("|").toStdString();
            ASSERT_NE(d->ElTrRecord->currentItem(), nullptr);
            EXPECT_EQ(d->ElTrRecord->currentItem()->text(0), QStringLiteral("Подстанция"));
            EXPECT_TRUE(d->RBtnField->isChecked());
            EXPECT_FALSE(d->EdText->isEnabled());
            EXPECT_TRUE(d->ElTrRecord->isEnabled());
            EXPECT_TRUE(d->ChBoxTransparent->isVisible());
            EXPECT_EQ(d->WorkingFont().Size, 10);
            EXPECT_TRUE(d->BtnOk->isEnabled());
            EXPECT_TRUE(freeForOtherThread(fx.lock())) << "the lock is free while the dialog waits";
            testing_support::grabToPng(d, "DispatcherPkg_TfrmDspJRecBtnCfg");
            d->BtnOk->click();
        });
        // The dialog was accepted, but every setting equals that of the button, so the answer is
        // false just as after a cancel.
        EXPECT_FALSE(b.ShowEditWindow(false, 50, 60));
        EXPECT_TRUE(answer.ran());
    }
    // "Выбрать запись": the chooser with the record preselected; another record chosen, the label
    // and the list follow it; "Отмена" leaves the object.
    {
        bool chooserRan = false;
        WhenModal answer([&](QWidget *w) {
            auto *d = static_cast<TfrmDspJRecBtnCfg *>(w);
            // A second callback is set up inside the first, because the button opens the chooser
            // on top of the dialog and its click returns only after the chooser has closed.
            WhenModal chooser([&](QWidget *c) {
                auto *sel = qobject_cast<TfrmSelJRec *>(c);
                ASSERT_NE(sel, nullptr);
                chooserRan = true;
                EXPECT_EQ(sel->SelectedRecordId(), 100) << "preselected";
                EXPECT_TRUE(freeForOtherThread(fx.lock()));
                sel->Jrnls->WidgetFrame->ClearSelection();
                EXPECT_TRUE(sel->Jrnls->WidgetFrame->SelectRecord(103));
                sel->BtnOk->click();
            });
            d->BtnSelRec->click();
            EXPECT_EQ(d->ChosenRecord(), 103);
            EXPECT_EQ(d->LblId->text(), QStringLiteral("Идентификатор записи журнала: 103"));
            ASSERT_GE(d->ElTrRecord->topLevelItemCount(), 2);
            // Row 1 is field 7. Record 103 has a single line there, which tells it apart from the
            // two lines of record 100 and proves that the list was read again.
            EXPECT_EQ(d->ElTrRecord->topLevelItem(1)->text(1), QStringLiteral("Одна строка"));
            d->BtnCancel->click();
        });
        EXPECT_FALSE(b.ShowEditWindow(false, 50, 60));
        EXPECT_TRUE(chooserRan);
        // The chosen record lives in the dialog until it is accepted, so the button still has 100
        // after the cancel.
        EXPECT_EQ(b.PJRecId(), 100);
    }
    // The font alone is a change.
    fx.host.handle<bool(TFont &)>("SelectFont", [](TFont &f) {
        // The button is scaled by 1.5 before the dialog opens, so its shown font is larger than
        // its base size. Getting 10 here and not 15 proves that the dialog works on the unscaled
        // font; otherwise each visit to the dialog would enlarge the base size.
        EXPECT_EQ(f.Size, 10) << "the dialog's font has the base size";
        f.Size = 12;
        f.Name = QStringLiteral("Arial");
        return true;
    });
    {
        WhenModal answer([&](QWidget *w) {
            auto *d = static_cast<TfrmDspJRecBtnCfg *>(w);
            d->BtnFont->click();
            d->BtnOk->click();
        });
        static_cast<IMOResize &>(b).ScaleChanged(1.5);
        EXPECT_TRUE(b.ShowEditWindow(false, 50, 60));
        EXPECT_EQ(b.PBaseFontSize(), 12);
        // The new base size is scaled again when it is applied: 12 * 1.5 = 18.
        EXPECT_EQ(b.Font().Size, 18);
        EXPECT_EQ(b.Font().Name, QStringLiteral("Arial"));
    }
    // A cancelled font dialog and "Отмена" change nothing.
    fx.host.answer("SelectFont", false);
    fx.host.handle<bool(TFont &)>("SelectFont", [](TFont &) { return false; });
    {
        WhenModal answer([&](QWidget *w) {
            auto *d = static_cast<TfrmDspJRecBtnCfg *>(w);
            d->BtnFont->click();
            // Changed in the dialog only. The cancel that follows must drop it, so the button is
            // still flat below.
            d->ChBoxFlat->click();
            d->BtnCancel->click();
        });
        EXPECT_FALSE(b.ShowEditWindow(false, 50, 60));
        EXPECT_TRUE(b.Flat());
    }
    // Another field as the caption source; "Плоская" off hides "Прозрачная", whose state is still
    // applied; the caption is the field's value.
    {
        WhenModal answer([&](QWidget *w) {
            auto *d = static_cast<TfrmDspJRecBtnCfg *>(w);
            QTreeWidgetItem *number = d->ElTrRecord->topLevelItem(0);
            d->ElTrRecord->setCurrentItem(number);
            // Choosing a row puts the field's value into the edit, although the edit itself is
            // disabled while a field is the source.
            EXPECT_EQ(d->EdText->text(), QStringLiteral("7"));
            d->ChBoxFlat->click();
            EXPECT_FALSE(d->ChBoxTransparent->isVisible());
            // Hiding the box does not clear it. Its state is read on accept, which is why
            // Transparent is still true below while Flat is false.
            EXPECT_TRUE(d->ChBoxTransparent->isChecked());
            d->BtnOk->click();
        });
        EXPECT_TRUE(b.ShowEditWindow(false, 50, 60));
        // Row 0 is field 1, so both the stored field id and the caption change from the substation
        // to the number.
        EXPECT_EQ(b.PIdField(), 1);
        EXPECT_EQ(b.Caption(), QStringLiteral("7"));
        EXPECT_FALSE(b.Flat());
        EXPECT_TRUE(b.Transparent());
        EXPECT_FALSE(b.PTextFree());
    }
    // Free text: the list disabled, the edit typed into; the field id becomes 0.
    {
        WhenModal answer([&](QWidget *w) {
            auto *d = static_cast<TfrmDspJRecBtnCfg *>(w);
            d->RBtnFree->click();
            EXPECT_TRUE(d->EdText->isEnabled());
            EXPECT_FALSE(d->ElTrRecord->isEnabled());
            // The edit still holds the "7" from the block before; selecting it lets the typed text
            // replace it.
            d->EdText->selectAll();
            typeText(d->EdText, QStringLiteral("Фидер"));
            d->ChBoxHint->click();
            EXPECT_TRUE(d->EdHint->isEnabled());
            typeText(d->EdHint, QStringLiteral("Открыть запись"));
            testing_support::grabToPng(d, "DispatcherPkg_TfrmDspJRecBtnCfg_free");
            d->BtnOk->click();
        });
        EXPECT_TRUE(b.ShowEditWindow(false, 50, 60));
        EXPECT_TRUE(b.PTextFree());
        EXPECT_EQ(b.PIdField(), 0);
        EXPECT_EQ(b.Caption(), QStringLiteral("Фидер"));
        EXPECT_TRUE(b.ShowHint());
        EXPECT_EQ(b.Hint(), QStringLiteral("Открыть запись"));
        // The hint has to arrive at the widget's own tool tip as well, not just in the stored
        // property.
        EXPECT_EQ(b.toolTip(), QStringLiteral("Открыть запись"));
    }
    // Toggling the flag alone is applied, so it is reported.
    {
        WhenModal answer([&](QWidget *w) {
            auto *d = static_cast<TfrmDspJRecBtnCfg *>(w);
            // Flat was switched off in the field block, so one click turns it on again.
            d->ChBoxFlat->click();
            d->BtnOk->click();
        });
        EXPECT_TRUE(b.ShowEditWindow(false, 50, 60));
        EXPECT_TRUE(b.Flat());
    }
    b.resize(120, 30);
    testing_support::grabToPng(&b, "DispatcherPkg_TDspJRecBtn");
    b.SetFlat(false);
    testing_support::grabToPng(&b, "DispatcherPkg_TDspJRecBtn_raised");
}

// "ОК" needs a record, also for a free text; a record that cannot be read leaves the list.
TEST(DspRecordButton, OkNeedsARecord) {
    ObjectsFixture fx;
    TDspJRecBtn b(fx.mimic.get());
    // The button has no record id set, and a new button uses a free text. This shows that the free
    // text alone does not enable the accept button.
    WhenModal answer([&](QWidget *w) {
        auto *d = static_cast<TfrmDspJRecBtnCfg *>(w);
        EXPECT_TRUE(d->RBtnFree->isChecked());
        EXPECT_FALSE(d->BtnOk->isEnabled());
        d->RBtnField->click();
        EXPECT_FALSE(d->BtnOk->isEnabled());
        // Switching to a field as the source does not help either: without a record there are no
        // rows to choose from.
        EXPECT_EQ(d->ElTrRecord->topLevelItemCount(), 0);
        d->BtnCancel->click();
    });
    EXPECT_FALSE(b.ShowEditWindow(true, 10, 10));
    EXPECT_TRUE(answer.ran());
}

} // namespace
