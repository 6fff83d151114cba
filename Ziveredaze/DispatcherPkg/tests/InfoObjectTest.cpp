// The journal information object: its stored form, the information window in both modes, the text
// read from the record, and its settings dialog.
#include "RecordButtonFixture.h"

#include "DspJInfo.h"
#include "DspJInfoBtn.h"
#include "DspJInfoBtnCfg.h"
#include "PkgState.h"

#include "JournalsFrame.h"
#include "ModalWindow.h"
#include "RecordListView.h"
#include "SelJRec.h"
#include "PackageTestKit.h"
#include "Platform/Color.h"
#include "Screenshot.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace dsp_objects_test;
using testing_support::WhenModal;

namespace {

void enter(QWidget *w, QPoint at) {
    QEnterEvent e(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
}
void leave(QWidget *w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}
void moveMouse(QWidget *w, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TfrmDspJInfo *window() {
    return TfrmDspJInfo::Existing();
}
bool shown() {
    return window() && window()->isVisible();
}

TEST(DspInfoObject, StoredFormSurvivesTheRoundTrip) {
    testing_support::PackageUnderTest package(DISPATCHERPKG_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    const auto *cls = package.find("TDspJInfoBtn");
    ASSERT_NE(cls, nullptr);
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        TFont f;
        f.Name = QStringLiteral("Arial");
        f.Size = 14;
        f.Color = TColor(0x00FF00);
        f.Style = TFontStyles(fsUnderline);
        c->setProperty("PIdRec", 100);
        c->setProperty("PIdField", 7);
        c->setProperty("PInfoType", QStringLiteral("djiClick"));
        c->setProperty("PBackColor", QVariant::fromValue(TColor(0x00FFEEDD)));
        c->setProperty("PInfoFont", QVariant::fromValue(f));
    });
    EXPECT_EQ(trip.first, trip.second);
    for (const char *part : {"djiClick", "Arial", "fsUnderline", "16772829"})
        EXPECT_NE(trip.first.find(part), std::string::npos) << part << "\n" << trip.first;

    TDspJInfoBtn b(nullptr);
    TMOPropList stored, published;
    b.GetStoredMOPropList(stored);
    b.GetPublishedMOPropList(published);
    QStringList s, p;
    for (int i = 0; i < stored.Count(); ++i)
        s << stored.GetItem(i)->Name + "=" + stored.GetItem(i)->Text;
    for (int i = 0; i < published.Count(); ++i)
        p << published.GetItem(i)->Name + "=" + published.GetItem(i)->Text;
    EXPECT_EQ(s, QStringList({"PIdRec=PIdRec", "PIdField=PIdField", "PInfoType=PInfoType", "PBackColor=PBackColor",
                              "PInfoFont=PInfoFont"}));
    EXPECT_EQ(p, QStringList({"PInfoType=Выводить подсказку", "PBackColor=Цвет фона", "PInfoFont=Шрифт"}));
    // Defaults: a flat transparent zone, hint mode, the system's tool-tip colours.
    EXPECT_TRUE(b.Flat());
    EXPECT_TRUE(b.Transparent());
    EXPECT_EQ(b.PInfoType(), TDspJInfoBtn::djiHint);
    EXPECT_EQ(int32_t(b.PBackColor()), int32_t(platform::color::clInfoBk));
    EXPECT_EQ(int32_t(b.PInfoFont().Color), int32_t(platform::color::systemColor(platform::color::InfoText)));
    EXPECT_TRUE(b.ReloadMark());
    EXPECT_NE(JVMOI::Supports<IMOAdjust>(&b), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOFormTransparency>(&b), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOProperties>(&b), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOResize>(&b), nullptr);
}

// Hint mode: shown on entering, 10 pixels right of and below the pointer, following it, hidden on
// leaving; one frameless tool-tip window that takes no focus, in the object's colour and font
// (size 9 at scale 1.5 shows 13).
TEST(DspInfoObject, HintModeFollowsThePointer) {
    ObjectsFixture fx;
    TDspJInfoBtn b(fx.mimic.get());
    b.setGeometry(20, 30, 60, 40);
    b.show();
    b.SetPIdRec(100);
    b.SetPIdField(9);
    b.SetPBackColor(TColor(0x00CCFFFF));
    TFont f;
    f.Size = 9;
    f.Color = TColor(0x000080);
    b.SetPInfoFont(f);
    static_cast<IMOResize &>(b).ScaleChanged(1.5);
    fx.mimic->activateWindow();

    enter(&b, QPoint(5, 6));
    ASSERT_TRUE(shown());
    TfrmDspJInfo *w = window();
    EXPECT_EQ(w->Text(), QStringLiteral("ПС Северная"));
    EXPECT_EQ(w->pos(), b.mapToGlobal(QPoint(15, 16)));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::ToolTip));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xCC));
    TFont shownFont;
    shownFont.Size = 13;
    EXPECT_EQ(w->LblInfo->font().pixelSize(), shownFont.toQFont().pixelSize());
    EXPECT_NE(QApplication::activeWindow(), w);
    EXPECT_FALSE(b.ReloadMark());
    testing_support::grabToPng(w, "DispatcherPkg_TfrmDspJInfo");
    testing_support::grabToPng(&b, "DispatcherPkg_TDspJInfoBtn_hovered");

    moveMouse(&b, QPoint(30, 20));
    EXPECT_EQ(w->pos(), b.mapToGlobal(QPoint(40, 30)));
    leave(&b);
    EXPECT_FALSE(shown());
    // A click in hint mode shows nothing.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(shown());
    // The set-up mode hides it.
    enter(&b, QPoint(5, 6));
    EXPECT_TRUE(shown());
    static_cast<IMOAdjust &>(b).SetAdjustMode();
    EXPECT_FALSE(shown());
    EXPECT_EQ(TfrmDspJInfo::Instance(), w) << "one window for the process";
    // An object that goes while the pointer is over it takes its text away.
    {
        TDspJInfoBtn other(fx.mimic.get());
        other.show();
        other.SetPIdRec(100);
        other.SetPIdField(1);
        enter(&other, QPoint(2, 2));
        EXPECT_TRUE(shown());
    }
    EXPECT_FALSE(shown());
    // The project's end frees it; the next showing makes a new one.
    QPointer<QWidget> gone = w;
    dsppkg::deinitPackage();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(TfrmDspJInfo::Existing(), nullptr);
}

// Click mode: nothing on entering; a click shows the text at the pointer; moving does not move it;
// the next click shows it again at the new point.
TEST(DspInfoObject, ClickModeShowsAtTheClick) {
    ObjectsFixture fx;
    TDspJInfoBtn b(fx.mimic.get());
    b.setGeometry(20, 30, 60, 40);
    b.show();
    b.SetPIdRec(100);
    b.SetPIdField(1);
    b.SetPInfoType(TDspJInfoBtn::djiClick);
    enter(&b, QPoint(5, 5));
    EXPECT_FALSE(shown());
    moveMouse(&b, QPoint(8, 9));
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(8, 9));
    ASSERT_TRUE(shown());
    EXPECT_EQ(window()->Text(), QStringLiteral("7"));
    const QPoint first = b.mapToGlobal(QPoint(18, 19));
    EXPECT_EQ(window()->pos(), first);
    moveMouse(&b, QPoint(40, 30));
    EXPECT_EQ(window()->pos(), first) << "not moved by the mouse";
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(window()->pos(), b.mapToGlobal(QPoint(50, 40)));
    leave(&b);
    EXPECT_FALSE(shown());
}

struct TextCase {
    const char *name;
    int record, field;
    const char *text; // empty: the window stays hidden
    bool reload;      // read again at the next showing
};

// What the window shows: the field's text, nothing for an empty value or a field the record lacks,
// the error text (read again next time) for a record that cannot be read.
TEST(DspInfoObject, TextTable) {
    ObjectsFixture fx;
    const TextCase cases[] = {
        {"a memo's whole text", 100, 7, "Смена принята\nбез замечаний", false},
        {"a reference's display text", 100, 9, "ПС Северная", false},
        {"an empty value hides", 100, 17, "", false},
        {"no values document", 101, 1, "", false},
        {"a field not in the record hides", 100, 999, "", false},
        {"an external reference is not listed", 100, 15, "", false},
        {"record 0: the error text", 0, 1, "Ошибка при получении данных\nиз журнала диспетчера!", true},
        {"a damaged record: the error text", 102, 1, "Ошибка при получении данных\nиз журнала диспетчера!", true},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        TDspJInfoBtn b(fx.mimic.get());
        b.show();
        b.SetPIdRec(c.record);
        b.SetPIdField(c.field);
        enter(&b, QPoint(2, 2));
        EXPECT_EQ(shown(), *c.text != 0);
        EXPECT_EQ(b.InfoText().toStdString(), c.text);
        if (*c.text) {
            EXPECT_EQ(window()->Text().toStdString(), c.text);
        }
        EXPECT_EQ(b.ReloadMark(), c.reload);
        EXPECT_TRUE(freeForOtherThread(fx.lock()));
        leave(&b);
    }
    EXPECT_TRUE(fx.messages.empty()) << fx.messages.front();

    // Read once; read again only after the settings were applied.
    TDspJInfoBtn b(fx.mimic.get());
    b.show();
    b.SetPIdRec(100);
    b.SetPIdField(1);
    enter(&b, QPoint(2, 2));
    leave(&b);
    fx.exec({"UPDATE DOC_RECORDS SET XML_ATTRIBUTES = '<XML_ATTRIBUTES F1=\"42\"/>' WHERE ID = 100"});
    enter(&b, QPoint(2, 2));
    EXPECT_EQ(window()->Text(), QStringLiteral("7"));
    leave(&b);
    b.SetReloadMark();
    enter(&b, QPoint(2, 2));
    EXPECT_EQ(window()->Text(), QStringLiteral("42"));
    leave(&b);
}

// The dialog: the record's fields with the chosen one selected, the mode, the colour through the
// host's dialog, the font; "Применить" then "Отмена" still reports the change; the lock is free
// while it waits.
TEST(DspInfoObject, SettingsDialog) {
    ObjectsFixture fx;
    TDspJInfoBtn b(fx.mimic.get());
    b.SetPIdRec(100);
    b.SetPIdField(1);
    b.show();
    enter(&b, QPoint(2, 2));
    leave(&b);
    EXPECT_FALSE(b.ReloadMark());
    fx.host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        EXPECT_EQ(int32_t(c), int32_t(platform::color::clInfoBk));
        c = TColor(0x00E0FFE0);
        return true;
    });
    fx.host.handle<bool(TFont &)>("SelectFont", [](TFont &f) {
        f.Size = 12;
        return true;
    });
    {
        WhenModal answer([&](QWidget *w) {
            auto *d = static_cast<TfrmDspJInfoBtnCfg *>(w);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Свойства объекта \"Информация из журнала\""));
            ASSERT_NE(d->ElTrRec->currentItem(), nullptr);
            EXPECT_EQ(d->ElTrRec->currentItem()->text(0), QStringLiteral("Номер"));
            EXPECT_EQ(d->ElTrRec->currentItem()->text(1), QStringLiteral("7"));
            EXPECT_TRUE(d->RBtnHint->isChecked());
            EXPECT_TRUE(d->BtnOk->isEnabled());
            EXPECT_FALSE(d->BtnApply->isEnabled()) << "only for an object being added";
            EXPECT_TRUE(freeForOtherThread(fx.lock()));
            d->ElTrRec->setCurrentItem(d->ElTrRec->topLevelItem(2));
            d->RBtnClick->click();
            EXPECT_TRUE(d->BtnApply->isEnabled());
            d->BtnColor->click();
            EXPECT_EQ(d->SampleColor(), TColor(0x00E0FFE0));
            EXPECT_EQ(d->PnlColor->palette().color(QPalette::Window), QColor(0xE0, 0xFF, 0xE0));
            d->BtnFont->click();
            testing_support::grabToPng(d, "DispatcherPkg_TfrmDspJInfoBtnCfg");
            d->BtnApply->click();
            EXPECT_FALSE(d->BtnApply->isEnabled());
            EXPECT_EQ(b.PIdField(), 9) << "applied at once";
            d->BtnCancel->click();
        });
        EXPECT_TRUE(b.ShowEditWindow(false, 30, 40));
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(b.PIdField(), 9);
    EXPECT_EQ(b.PInfoType(), TDspJInfoBtn::djiClick);
    EXPECT_EQ(b.PBackColor(), TColor(0x00E0FFE0));
    EXPECT_EQ(b.PInfoFont().Size, 12);
    EXPECT_TRUE(b.ReloadMark());

    // "Отмена" alone reports nothing; a cancelled colour dialog keeps the colour.
    fx.host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        c = TColor(0);
        return false;
    });
    {
        WhenModal answer([&](QWidget *w) {
            auto *d = static_cast<TfrmDspJInfoBtnCfg *>(w);
            QTest::mouseClick(d->PnlColor, Qt::LeftButton);
            EXPECT_EQ(d->SampleColor(), TColor(0x00E0FFE0));
            d->BtnCancel->click();
        });
        EXPECT_FALSE(b.ShowEditWindow(false, 30, 40));
        EXPECT_EQ(fx.host.callsOf("SelectColor").size(), 2u);
    }
}

// An object being added: its own caption until the first "Применить"; "ОК" and "Применить" need a
// record and a field.
TEST(DspInfoObject, AddingAnObject) {
    ObjectsFixture fx;
    TDspJInfoBtn b(fx.mimic.get());
    WhenModal answer([&](QWidget *w) {
        auto *d = static_cast<TfrmDspJInfoBtnCfg *>(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Добавление объекта \"Информация из журнала\""));
        EXPECT_FALSE(d->BtnOk->isEnabled());
        EXPECT_FALSE(d->BtnApply->isEnabled());
        EXPECT_EQ(d->ElTrRec->topLevelItemCount(), 0);
        d->RBtnClick->click();
        EXPECT_FALSE(d->BtnOk->isEnabled()) << "no record chosen";
        // A record chosen: its fields listed, none selected yet; a field makes "ОК" possible.
        WhenModal chooser([&](QWidget *c) {
            auto *sel = qobject_cast<TfrmSelJRec *>(c);
            ASSERT_NE(sel, nullptr);
            EXPECT_EQ(sel->SelectedRecordId(), 0);
            sel->Jrnls->SelectJournal(sel->Jrnls->FindJournalItem(1));
            EXPECT_TRUE(sel->Jrnls->WidgetFrame->SelectRecord(103));
            sel->BtnOk->click();
        });
        d->BtnSelRec->click();
        EXPECT_TRUE(chooser.ran());
        EXPECT_EQ(d->ChosenRecord(), 103);
        EXPECT_EQ(d->ElTrRec->topLevelItemCount(), 4);
        EXPECT_FALSE(d->BtnOk->isEnabled());
        d->ElTrRec->setCurrentItem(d->ElTrRec->topLevelItem(1));
        EXPECT_TRUE(d->BtnOk->isEnabled());
        EXPECT_EQ(d->ChosenField(), 7);
        d->BtnCancel->click();
    });
    EXPECT_FALSE(b.ShowEditWindow(true, 30, 40));
    EXPECT_TRUE(answer.ran());

    b.SetPIdRec(103);
    b.SetPIdField(7);
    WhenModal second([&](QWidget *w) {
        auto *d = static_cast<TfrmDspJInfoBtnCfg *>(w);
        EXPECT_TRUE(d->BtnApply->isEnabled());
        d->BtnApply->click();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Свойства объекта \"Информация из журнала\""));
        d->BtnOk->click();
    });
    EXPECT_TRUE(b.ShowEditWindow(true, 30, 40));
    EXPECT_TRUE(second.ran());
}

} // namespace
