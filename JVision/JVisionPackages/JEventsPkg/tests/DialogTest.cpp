// The settings dialog driven as a person would: adding, applying then cancelling, the columns
// page, the databases page and its effect on the groups action, and the seven pages' screenshots.
#include "Eventslist.h"
#include "EvtFilterFrames.h"
#include "Frmevscfg.h"
#include "JEventsTestKit.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace jevtest;

namespace {
// Finds a widget at any depth by its object name and type. It returns null when there is no match,
// so the names used here must equal those set in the dialog.
template <class T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
} // namespace

TEST(EventsSettingsDialog, AddingAppliesTheDefaultsAndRenamesItself) {
    Kit kit;
    auto model = kit.model();
    TEventsList object(nullptr);
    QString before, after;
    bool applyEnabled = false;
    // The handler is installed before ShowEditWindow because that call returns only once the
    // dialog is closed. The locals are captured by reference and checked afterwards.
    testing_support::WhenModal answer([&](QWidget *d) {
        // The title has to be read before the click, since applying turns the adding dialog into a
        // properties dialog.
        before = d->windowTitle();
        auto *apply = child<QPushButton>(d, "BtnApply");
        // When adding, Apply is available without any edit, unlike the properties dialog, where it
        // starts disabled.
        applyEnabled = apply->isEnabled();
        QTest::mouseClick(apply, Qt::LeftButton);
        after = d->windowTitle();
        QTest::mouseClick(child<QPushButton>(d, "BtnCancel"), Qt::LeftButton);
    });
    EXPECT_TRUE(object.ShowEditWindow(true, 0, 0)) << "applied, then cancelled";
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(before, QStringLiteral("Добавление объекта \"Список событий\""));
    EXPECT_TRUE(applyEnabled);
    EXPECT_EQ(after, QStringLiteral("Свойства объекта \"Список событий\""));

    // Properties: OK without changes still reports applied; Cancel alone does not.
    testing_support::WhenModal ok([](QWidget *d) { QTest::mouseClick(child<QPushButton>(d, "BtnOK"), Qt::LeftButton); });
    EXPECT_TRUE(object.ShowEditWindow(false, 0, 0));
    testing_support::WhenModal cancel(
        [](QWidget *d) { QTest::mouseClick(child<QPushButton>(d, "BtnCancel"), Qt::LeftButton); });
    EXPECT_FALSE(object.ShowEditWindow(false, 0, 0));
}

TEST(EventsSettingsDialog, GeneralColumnsAndFilters) {
    Kit kit;
    auto model = kit.model();
    TFrameEvsList f(nullptr);
    TfrmEvsCfg d(&f, false);
    d.show();
    EXPECT_FALSE(d.BtnApply->isEnabled());
    EXPECT_EQ(d.PageControl->count(), 7);
    // General page.
    QTest::mouseClick(d.RdBtnLastEvs, Qt::LeftButton);
    // Picking the last-events mode marks the dialog as changed and swaps the editors: the event
    // count becomes editable and the hours are locked.
    EXPECT_TRUE(d.BtnApply->isEnabled());
    EXPECT_TRUE(d.RxSpEdCntEvs->isEnabled());
    EXPECT_FALSE(d.RxSpEdCntHours->isEnabled());
    d.RxSpEdCntEvs->setValue(250);
    EXPECT_EQ(d.RxSpEdRefreshT->maximum(), 9999);
    QTest::mouseClick(d.RdBtnSortAsc, Qt::LeftButton);
    // Columns page: the icon column has no width editor; another column's width is edited.
    d.PageControl->setCurrentIndex(1);
    // The icon column is the first row, hence Up is disabled and Down enabled.
    QTreeWidgetItem *icon = d.ElTrCols->topLevelItem(0);
    d.ElTrCols->setCurrentItem(icon);
    EXPECT_TRUE(d.RxSpEdColWidth->isHidden());
    EXPECT_FALSE(d.TlBtnUp->isEnabled());
    EXPECT_TRUE(d.TlBtnDown->isEnabled());
    // The row is looked up by its caption, so the test does not depend on where the column stands
    // in the list.
    QTreeWidgetItem *text = nullptr;
    for (int i = 0; i < d.ElTrCols->topLevelItemCount(); ++i)
        if (d.ElTrCols->topLevelItem(i)->text(0) == QStringLiteral("Текст"))
            text = d.ElTrCols->topLevelItem(i);
    ASSERT_TRUE(text);
    d.ElTrCols->setCurrentItem(text);
    EXPECT_FALSE(d.RxSpEdColWidth->isHidden());
    EXPECT_EQ(d.RxSpEdColWidth->value(), 300);
    d.RxSpEdColWidth->setValue(280);
    // Once the row is first, the button is disabled and any surplus clicks do nothing.
    for (int i = 0; i < 11; ++i)
        QTest::mouseClick(d.TlBtnUp, Qt::LeftButton);
    EXPECT_EQ(d.ElTrCols->indexOfTopLevelItem(text), 0);
    EXPECT_FALSE(d.TlBtnUp->isEnabled());
    // Space toggles the selected column's check box.
    d.ElTrCols->setFocus();
    QTest::keyClick(d.ElTrCols, Qt::Key_Space);
    // The moved row is still the current one, so Space unticks it; after Apply this shows up as
    // column 6 being hidden.
    EXPECT_EQ(text->checkState(0), Qt::Unchecked);
    // Groups, types, clients.
    d.PageControl->setCurrentIndex(3);
    QTreeWidgetItem *alarms = d.frameEvtCtgGrps->ItemOf(kit.group(model, "ALARMS"));
    ASSERT_TRUE(alarms);
    alarms->setCheckState(0, Qt::Checked);
    d.frameEvtTypes->SetSelection({3});
    // One click on Apply writes the edits of every page visited above into the frame, and the
    // button goes back to disabled because nothing is pending.
    QTest::mouseClick(d.BtnApply, Qt::LeftButton);
    EXPECT_TRUE(d.Applied);
    EXPECT_FALSE(d.BtnApply->isEnabled());
    // Mode 1 is the last-events mode, with the 250 typed above as its count; sort direction 0 puts
    // the oldest event first.
    EXPECT_EQ(f.TypeQuery, 1);
    EXPECT_EQ(f.CntEvs, 250);
    EXPECT_EQ(f.SortDir, 0);
    // A column keeps its number wherever it is moved: the text column is still 6, now at position
    // 0, and its base width went from 300 to 280.
    EXPECT_EQ(f.ColumnPosition(6), 0);
    EXPECT_FALSE(f.ColumnVisible(6));
    EXPECT_EQ(f.BaseWidths[6], 280);
    ASSERT_EQ(f.Groups.size(), 1u);
    EXPECT_EQ(f.Groups[0]->Name, "ALARMS");
    EXPECT_EQ(f.EvtTypes, std::vector<int>{3});
}

TEST(EventsSettingsDialog, DatabasesPage) {
    Kit kit;
    auto model = kit.model();
    TFrameEvsList f(nullptr);
    TfrmEvsCfg d(&f, false);
    d.show();
    d.PageControl->setCurrentIndex(2);
    // "По умолчанию" set: the database boxes cannot be changed.
    EXPECT_TRUE(d.ChBoxDefaultSelDB->isChecked());
    EXPECT_FALSE(d.frameEvtDBs->isEnabled());
    ASSERT_EQ(d.ElTrStations->topLevelItemCount(), 2);
    EXPECT_EQ(d.ElTrStations->currentItem()->text(0), QStringLiteral("Центральная"));
    // The action's enabled state is worked out in this handler, so the test calls it before each
    // look at the action.
    d.actUpdateGrpsUpdate();
    EXPECT_TRUE(d.actUpdateGrps->isEnabled());
    // Cleared, every database of the local station unticked: "Обновить" is disabled, and applying
    // leaves the local station without a database.
    d.ChBoxDefaultSelDB->click();
    EXPECT_TRUE(d.frameEvtDBs->isEnabled());
    d.frameEvtDBs->SetSelection({});
    d.actUpdateGrpsUpdate();
    EXPECT_FALSE(d.actUpdateGrps->isEnabled());
    QTest::mouseClick(d.BtnApply, Qt::LeftButton);
    EXPECT_FALSE(f.DefSelDB);
    // The station's entry still exists but is empty. That differs from having no entry:
    // LocalStationDBs returns nothing and does not fall back to the default database.
    EXPECT_TRUE(f.StMatchDBs.FindStation(0)->DBs.empty());
    EXPECT_TRUE(f.LocalStationDBs().empty());
    // The local station reads Б: "Обновить" reloads the group tree from Б.
    d.frameEvtDBs->SetSelection({model->Config.DBs.FindByGUID(kit.guidB)});
    d.actUpdateGrpsUpdate();
    EXPECT_TRUE(d.actUpdateGrps->isEnabled());
    // The group is added after the model was loaded, so it can be found below only if the action
    // really read Б again.
    kit.b->addGroup(8, "ONLY_IN_B", "Только в Б", std::nullopt, 2);
    d.actUpdateGrps->trigger();
    EXPECT_TRUE(model->Config.Categs.FindGroupByName("ONLY_IN_B"));
    EXPECT_TRUE(d.frameEvtCtgGrps->ItemOf(model->Config.Categs.FindGroupByName("ONLY_IN_B")));
    // Set again: applying resets every station to its configured database.
    d.ChBoxDefaultSelDB->click();
    QTest::mouseClick(d.BtnApply, Qt::LeftButton);
    EXPECT_TRUE(f.DefSelDB);
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(f.StMatchDBs.FindStation(0)->DBs.size(), 1u);
    EXPECT_EQ(f.StMatchDBs.FindStation(0)->DBs[0], model->Config.DBs.DefaultDB);
}

TEST(EventsSettingsDialog, KeptOnScreenNearItsEdge) {
    Kit kit;
    auto model = kit.model();
    TFrameEvsList f(nullptr);
    QRect placed;
    testing_support::WhenModal answer([&](QWidget *d) {
        // The geometry has to be taken in the handler, while the dialog is open.
        placed = d->frameGeometry();
        QTest::mouseClick(child<QPushButton>(d, "BtnCancel"), Qt::LeftButton);
    });
    ShowEvsCfg(&f, QStringLiteral("Настройка просмотра событий"), false, 5000, 5000);
    // A handler that never ran would leave a null rectangle, whose top-left corner is 0,0 and
    // could pass the screen check, so the test stops here instead.
    ASSERT_TRUE(answer.ran());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(placed.topLeft())) << placed.x() << "," << placed.y();
}

TEST(EventsSettingsDialog, SevenPagesScreenshots) {
    Kit kit;
    auto model = kit.model();
    TFrameEvsList f(nullptr);
    f.Groups = {kit.group(model, "ALARMS")};
    TfrmEvsCfg d(&f, false);
    d.show();
    // The names follow the tab order, because each one labels the screenshot of the page with the
    // same index.
    const char *names[7] = {"general", "columns", "databases", "groups", "zones", "types", "clients"};
    for (int i = 0; i < 7; ++i) {
        d.PageControl->setCurrentIndex(i);
        // Runs the event loop briefly so that the newly chosen page is laid out and painted before
        // it is grabbed.
        QTest::qWait(20);
        EXPECT_FALSE(testing_support::grabToPng(&d, std::string("jeventspkg-settings-") + names[i]).empty());
    }
}
