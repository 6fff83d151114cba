// The property dialog of the alarm list object: zone ticks, columns, pictures, apply and cancel.
#include "AlpTestKit.h"
#include "Alp_config.h"
#include "Alp_list_frm.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace alptest;

namespace {

// The dialog is declared last, so it is destroyed first, while the mimic, the environment and the
// temporary project it was built on still exist. Keep this order when adding members. The object
// is made as a button before the dialog sees it, because a new TAlp has the type otNone.
struct DialogFixture {
    testing_support::TempProject project;
    Env env;
    QWidget mimic;
    TAlp *object;
    std::unique_ptr<TfrmAlrmCfg> dialog;
    explicit DialogFixture(bool adding = false) {
        env.projectFolder = QString::fromStdString(project.folder());
        object = new TAlp(&mimic);
        object->objtype = TAlp::otBtn;
        dialog = std::make_unique<TfrmAlrmCfg>(object, adding);
        // Message answers are queued through free functions and not in the fixture, so one left
        // over from an earlier test would answer the first question of this one.
        platform::clearMessageAnswers();
    }
    // Follows child indexes down from a top-level item: {1, 0, 1} is "Контроллеры", its "Станция
    // 0", then "ПЛК 6". The path needs at least one index, and every index must exist, because the
    // result of child() is used for the next step without a check.
    QTreeWidgetItem *item(const std::vector<int> &path) {
        QTreeWidgetItem *i = dialog->ElTrZones->topLevelItem(path[0]);
        for (size_t k = 1; k < path.size(); ++k)
            i = i->child(path[k]);
        return i;
    }
    // The stored state is 0 for clear, 1 for ticked by the user and 2 for grey, that is covered by
    // a ticked item above.
    int tick(const std::vector<int> &path) { return dialog->StoredCheck(item(path)); }
    void click(const std::vector<int> &path) { dialog->ZoneClicked(item(path)); }
};

// One solid colour per file lets a single pixel show later which file lies under a name. A failed
// ASSERT_TRUE leaves only this helper, and the calling test runs on.
void saveBmp(const std::string &path, QColor colour) {
    QImage i(16, 16, QImage::Format_RGB32);
    i.fill(colour);
    ASSERT_TRUE(i.save(QString::fromStdString(path), "BMP"));
}

} // namespace

// Tree of the fixture: 0 "Паспорта" {0 "Станция 0" {Котельная 1, Насосная 2}, 1 "Станция 1" {1}},
// 1 "Контроллеры" {0 "Станция 0" {ПЛК 5, ПЛК 6}, 1 "Станция 2" {ПЛК 1}}.
TEST(AlpDialog, TickRulesAndTheZonesTheyGive) {
    DialogFixture f;
    // A new object starts with 3 here. With 0 no root is ticked at the start, so the first click
    // on a root ticks it instead of clearing it.
    f.object->AllGrAlarms = 0;
    f.dialog->FormShow();
    ASSERT_EQ(f.dialog->ElTrZones->topLevelItemCount(), 2);
    // A root: ticked with grey stations, which no click changes; one bit and no zone.
    f.click({1});
    EXPECT_EQ(f.tick({1}), 1);
    EXPECT_EQ(f.tick({1, 0}), 2);
    EXPECT_EQ(f.tick({1, 0, 1}), 2);
    f.click({1, 0});
    EXPECT_EQ(f.tick({1, 0}), 2) << "undone under a ticked root";
    // Two groups of a station: one zone with both numbers; a ticked station: AllZones.
    f.click({0, 0, 0});
    f.click({0, 0, 1});
    f.click({0, 1});
    EXPECT_EQ(f.tick({0, 1, 0}), 2);
    f.click({0, 1, 0});
    EXPECT_EQ(f.tick({0, 1, 0}), 2) << "undone under a ticked station";
    // Turns the ticks into object settings. The ticked controller root becomes bit 0 of
    // AllGrAlarms, hence 1, and adds no zone; the two groups of station 0 share one zone and the
    // whole station 1 gives the other, hence two zones.
    f.dialog->CollectZones();
    EXPECT_EQ(f.object->AllGrAlarms, 1);
    ASSERT_EQ(f.object->Zones.size(), 2u);
    EXPECT_EQ(f.object->Zones[0]->StationID, 0);
    EXPECT_FALSE(f.object->Zones[0]->AllZones);
    EXPECT_EQ(f.object->Zones[0]->GroupIDs, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(f.object->Zones[1]->StationID, 1);
    EXPECT_TRUE(f.object->Zones[1]->AllZones);
    EXPECT_TRUE(f.object->Zones[1]->GroupIDs.empty());
    // Unticking clears the item and what is below.
    f.click({1});
    // The grey state 2 of the group below goes back to 0 together with its root, so no covered
    // tick survives as a tick of its own.
    EXPECT_EQ(f.tick({1}), 0);
    EXPECT_EQ(f.tick({1, 0, 0}), 0);
    // The path index 1 selects "ПЛК 6", and the zone must hold the group number 6, not the index.
    f.click({1, 0, 1});
    f.dialog->CollectZones();
    EXPECT_EQ(f.object->AllGrAlarms, 0);
    // The two passport zones are still ticked and the controller zone joins them. The second
    // collection gives 3 and not 2 + 3 = 5, so it replaces the earlier list instead of adding to
    // it.
    ASSERT_EQ(f.object->Zones.size(), 3u);
    EXPECT_TRUE(f.object->Zones[2]->IsJLogic);
    EXPECT_EQ(f.object->Zones[2]->GroupIDs, (std::vector<int32_t>{6}));

    // Reopened, the dialog shows the ticks of the object again (controllers below a station).
    TfrmAlrmCfg again(f.object, false);
    // This second dialog shares nothing with the first but the object, so its ticks can come only
    // from AllGrAlarms and Zones.
    again.FormShow();
    EXPECT_EQ(again.StoredCheck(again.ElTrZones->topLevelItem(0)->child(1)), 1);
    EXPECT_EQ(again.StoredCheck(again.ElTrZones->topLevelItem(1)->child(0)->child(1)), 1);
    // "ПЛК 5" stays clear beside the ticked "ПЛК 6": a station zone with group numbers ticks those
    // groups alone.
    EXPECT_EQ(again.StoredCheck(again.ElTrZones->topLevelItem(1)->child(0)->child(0)), 0);
}

TEST(AlpDialog, ColumnListHeaderQuestionAndMoves) {
    DialogFixture f;
    f.dialog->FormShow();
    // The header click asks its question at once, so the answer has to be in the queue before the
    // call.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    f.dialog->ColumnHeaderClick();
    for (const TAlpColumn &c : f.dialog->Columns)
        EXPECT_TRUE(c.Visible);
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    f.dialog->ColumnHeaderClick();
    for (const TAlpColumn &c : f.dialog->Columns)
        EXPECT_FALSE(c.Visible) << "the second OK hides all";
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    f.dialog->ColumnHeaderClick();
    for (const TAlpColumn &c : f.dialog->Columns)
        EXPECT_FALSE(c.Visible) << "Cancel changes nothing";
    // All columns are hidden at this point, so column 3 becomes the one visible entry and can be
    // followed through the move.
    f.dialog->ToggleColumn(3);
    EXPECT_TRUE(f.dialog->Columns[3].Visible);
    // The move works on the current row, so the row is selected first.
    f.dialog->VT->setCurrentItem(f.dialog->VT->topLevelItem(3));
    f.dialog->MoveColumn(-1);
    // The entry moves as a whole: content 3 goes from position 3 to 2 and, as the last check
    // shows, takes its visibility along. The selection follows it, so a repeated move would act on
    // the same column.
    EXPECT_EQ(f.dialog->Columns[2].Content, 3);
    EXPECT_EQ(f.dialog->VT->indexOfTopLevelItem(f.dialog->VT->currentItem()), 2);
    EXPECT_TRUE(f.dialog->ApplyButton->isEnabled());
    // The dialog edits its own Columns; the object is compared only after this call has handed
    // them over.
    f.dialog->ApplyToObject();
    EXPECT_EQ(f.object->Columns[2].Content, 3);
    EXPECT_TRUE(f.object->Columns[2].Visible);
}

TEST(AlpDialog, PicturesAreCopiedIntoTheProjectAsked) {
    DialogFixture f;
    // QImage::save does not create folders, so the picture folder must exist before the files are
    // written.
    f.project.makeFolder("JVision/Images");
    testing_support::TempFolder elsewhere;
    // Two files share the name red.bmp but differ in colour: red outside the project, blue inside.
    // The pixel checks below rely on that difference.
    saveBmp(elsewhere.file("red.bmp"), Qt::red);
    saveBmp(f.project.path("JVision/Images/red.bmp"), Qt::blue);
    saveBmp(f.project.path("JVision/Images/inside.bmp"), Qt::green);
    f.dialog->FormShow();
    // Already in the folder: taken as it is.
    EXPECT_TRUE(f.dialog->ChoosePicture(0, QString::fromStdString(f.project.path("JVision/Images/inside.bmp"))));
    EXPECT_EQ(f.dialog->PictureNames[0], "inside.bmp");
    // Elsewhere with a name that exists there: No keeps the existing file and takes its name.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    // The result is true for the answer No as well, because a picture was still chosen: the one
    // already in the project.
    EXPECT_TRUE(f.dialog->ChoosePicture(1, QString::fromStdString(elsewhere.file("red.bmp"))));
    EXPECT_EQ(f.dialog->PictureNames[1], "red.bmp");
    EXPECT_EQ(QImage(QString::fromStdString(f.project.path("JVision/Images/red.bmp"))).pixelColor(1, 1), QColor(Qt::blue));
    // Yes copies it over, readable and writable by its owner.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    EXPECT_TRUE(f.dialog->ChoosePicture(1, QString::fromStdString(elsewhere.file("red.bmp"))));
    const QString copied = QString::fromStdString(f.project.path("JVision/Images/red.bmp"));
    EXPECT_EQ(QImage(copied).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(QFile::permissions(copied) & QFileDevice::WriteOwner);
    f.dialog->ApplyToObject();
    EXPECT_EQ(f.object->Images[0].FileName, "inside.bmp");
    EXPECT_EQ(f.object->Images[1].FileName, "red.bmp");
    f.dialog->Pages->setCurrentWidget(f.dialog->tsBtnView);
    f.dialog->show();
    testing_support::grabToPng(f.dialog.get(), "alp_dialog_button_view");
    // The page index is part of each file name, so the pictures do not overwrite one another.
    for (QWidget *page : {f.dialog->tsView, f.dialog->tsZones, f.dialog->tsTblView, f.dialog->tsAlarmAct, f.dialog->TSBtnAct}) {
        f.dialog->Pages->setCurrentWidget(page);
        testing_support::grabToPng(f.dialog.get(), "alp_dialog_page_" + std::to_string(f.dialog->Pages->indexOf(page)));
    }
}

// A lost file must not cost the user the setting: the picture is empty and the name is reported,
// yet the name passes through the dialog and back into the object unchanged.
TEST(AlpDialog, AMissingPictureOpensTheDialogWithAWarningAndKeepsTheName) {
    DialogFixture f;
    f.object->Images[0].FileName = QStringLiteral("deleted.bmp");
    f.dialog->FormShow();
    EXPECT_EQ(f.dialog->PictureWarnings, QStringList{"deleted.bmp"});
    EXPECT_TRUE(f.dialog->Pictures[0].isNull());
    EXPECT_EQ(f.dialog->PictureNames[0], "deleted.bmp");
    f.dialog->Something();
    f.dialog->ApplyToObject();
    EXPECT_EQ(f.object->Images[0].FileName, "deleted.bmp") << "kept until the user changes or removes it";
}

TEST(AlpDialog, ApplyThenCancelAndANewObjectsBaseSize) {
    // Each row is a view button id with the expected base width and height: 0 is the button with
    // 60 x 30, 2 the table with 250 x 200. The ids agree with the order of TObjType.
    for (auto [view, w, h] : {std::tuple{0, 60, 30}, {2, 250, 200}}) {
        // A fresh fixture for each row is needed, since applying gives the new object its base
        // size and ends the adding state, as the changed title shows.
        DialogFixture f(true);
        f.dialog->FormShow();
        EXPECT_TRUE(f.dialog->ApplyButton->isEnabled()) << "a new object";
        EXPECT_EQ(f.dialog->windowTitle(), QStringLiteral(" Добавление объекта \"Список алармов\""));
        f.dialog->RGView->button(view)->click();
        f.dialog->ApplyToObject();
        EXPECT_EQ(f.object->BaseWidth, w);
        EXPECT_EQ(f.object->BaseHeight, h);
        EXPECT_EQ(f.dialog->windowTitle(), QStringLiteral("Свойства объекта \"Список алармов\""));
    }
    // Through the modal dialog as a person: "Применить", then "Отмена".
    DialogFixture f;
    f.object->text = QStringLiteral("Старый");
    // Edit() blocks in the modal loop, so the clicks are scheduled beforehand and run once the
    // dialog is active.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TfrmAlrmCfg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->EditTexts[0]->setText(QStringLiteral("Новый"));
        // QAbstractButton::click() does nothing on a disabled button, so the change is announced
        // before "Применить" is clicked.
        d->Something();
        d->ApplyButton->click();
        d->CancelButton->click();
    });
    // False means the dialog was left by "Отмена", not that the object is unchanged: the text was
    // already applied.
    EXPECT_FALSE(TfrmAlrmCfg::Edit(f.object, false, 10, 10));
    EXPECT_EQ(f.object->text, QStringLiteral("Новый")) << "applied settings stay";
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TfrmAlrmCfg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->CBActiveAlrmOnly->click();
        d->OkButton->click();
    });
    // OK applies the pending change by itself, without "Применить" before it.
    EXPECT_TRUE(TfrmAlrmCfg::Edit(f.object, false, 10, 10));
    EXPECT_TRUE(f.object->active_alrm_only);
}
