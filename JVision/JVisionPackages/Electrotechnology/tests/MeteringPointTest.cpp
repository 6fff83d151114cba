// The metering point: passports found by name under the point through the picker's scripted
// answers, the table's layout and masks, the cell texts, the line voltage, fonts at scales, the
// settings window and the round trip.
#include "EtMain.h"
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"
#include "TUForm.h"
#include "TUValsForm.h"
#include "TempProject.h"
#include "etTU.h"
#include "JVViewCells.h"

#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

using testing_support::FakeHost;

namespace {

// The full path of the one point that the fake host knows. A passport's path is this, a backslash
// and the passport's name.
const QString kPoint = QStringLiteral("Контроллеры\\Центральная\\УСПД подстанции\\Ввод 1");

// Gives each test a fake host with one metering point: station 0, controller 5, point 1. The usual
// course is make() for a restored object, work() to give its slots handles, then deliver() for
// each set of values.
class TUFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registering with this host is what sends the objects' lookups to the handlers below.
        ASSERT_TRUE(et::RegisterAllMnemoClasses(
            [](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
                return true;
            },
            &host));
        host.handle<void(int32_t, uint8_t, uint16_t, uint8_t, QString &)>(
            "GetJLogicTUName", [](int32_t s, uint8_t c, uint16_t p, uint8_t, QString &name) {
                name = s == 0 && c == 5 && p == 1 ? kPoint : QString();
            });
        // Answers 1 with the head filled in, or 0 for a path outside the point, an unknown name or
        // one listed in missing. The passport number is 100 plus the slot, so slot 24 becomes
        // passport 124.
        host.handle<int32_t(const QString &, TPasspHead *)>("GetPasspByFullPath", [this](const QString &path, TPasspHead *h) {
            if (!path.startsWith(kPoint + QLatin1Char('\\')))
                return 0;
            // The 1 skips the backslash after the point's path.
            const QString name = path.mid(kPoint.size() + 1);
            // missing is read at each lookup, so a test may change it before its next make().
            if (missing.contains(name))
                return 0;
            for (int s = 0; s < 32; ++s)
                if (TTUTableFrame::SlotName(s) == name) {
                    *h = TPasspHead{0, 223, 5, uint16_t(100 + s)};
                    return 1;
                }
            return 0;
        });
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *i) {
            // Numbers under 100 belong to no slot of this point, and taking 100 off them would
            // give a negative slot.
            if (!h || h->PasspID < 100)
                return false;
            const int s = h->PasspID - 100;
            // The first 24 slots are six groups of four with one unit each: slot 5 gives 5 / 4 =
            // 1, volts. The slots from 24 on are energies.
            const char *units[] = {"А", "В", "", "кВт", "квар", "кВА"};
            i->Units = s < 24 ? QString::fromUtf8(units[s / 4]) : QStringLiteral("кВт*ч");
            i->Cipher = TTUTableFrame::SlotName(s);
            i->ParamName = i->Cipher;
            i->PasspTypeName = QStringLiteral("Точка учета");
            return true;
        });
        mimic.resize(400, 300);
        mimic.show();
    }
    // The package holds pointers to the host, which is a member here, so they are released before
    // the fixture is destroyed.
    void TearDown() override { et::ReleaseHost(); }
    // Follows the order of a stored object being loaded: the properties first, then
    // AfterRestoreProperties, which finds the passports by them.
    std::unique_ptr<TetTU> make(uint8_t rows = 255, uint8_t cols = 254) {
        auto t = std::make_unique<TetTU>(&mimic);
        t->PStationID = 0;
        t->PJLogicAddr = 5;
        t->PTUAddr = 1;
        t->SetPCheckRows(rows);
        t->SetPCheckCols(cols);
        t->AfterRestoreProperties(false);
        t->resize(356, 170);
        t->show();
        return t;
    }
    void work(TetTU *t) {
        // The handle is the address of a map entry. std::map does not move its entries, so the
        // handles stay valid when a later object adds more. Two objects with the same passport
        // share one record.
        t->AddAllPasspsToGroups([this](const TPasspHead &h, TPasGroup) {
            TPassp &r = records[h.PasspID];
            r.Head = h;
            return reinterpret_cast<TPasspHandle>(&r);
        });
        t->SetWorkMode();
    }
    // Sets all records and then reports a change. A slot not named in values comes with state 0
    // and its own number as the value, so slot 12 reads 12.0; a value that is to stay must
    // therefore be given again in each call.
    void deliver(TetTU *t, std::map<int, std::pair<uint8_t, float>> values) {
        for (auto &[n, r] : records) {
            const int s = n - 100;
            const auto it = values.find(s);
            r.State = it == values.end() ? 0 : it->second.first;
            r.ValueType = 1;
            r.Value.AsFloat = it == values.end() ? float(s) : it->second.second;
            r.Time = 133500000000000000LL;
        }
        t->PasspsChanged(
            pgNormal,
            [](TPasspHandle h, TPassp &s) {
                // Turns the handle back into the record whose address work() gave out.
                s = *reinterpret_cast<const TPassp *>(h);
                return true;
            },
            [](TPasspHandle) { return QStringLiteral("Нет связи"); });
    }
    FakeHost host;
    QWidget mimic;
    std::map<uint16_t, TPassp> records;
    // By default the point has no line voltage passport, so the table works it out from the
    // phases.
    QStringList missing{QStringLiteral("U")};
};

// Checks that the slots are found by name and that the restored table has its units in the
// captions.
TEST_F(TUFixture, PassportsByNameUnderThePoint) {
    auto t = make();
    int defined = 0;
    for (const TETPassp &s : t->OwnSlots())
        defined += s.Defined();
    EXPECT_EQ(defined, 31) << "all but \"U\"";
    EXPECT_EQ(t->OwnSlots()[24].Head->PasspHead.PasspID, 124);
    EXPECT_EQ(t->ElTree1->headerItem()->text(2), QStringLiteral("I,А"));
    EXPECT_EQ(t->Cell(0, 3), QStringLiteral("U,В"));
    EXPECT_TRUE(t->ElTree1->isColumnHidden(0)) << "254: no check-box column in work layout";
    EXPECT_EQ(t->ElTree1->y(), -21) << "the header above the visible area";
    testing_support::grabToPng(t.get(), "Electrotechnology_tu_setup");
}

TEST_F(TUFixture, CellTextsAndTheLineVoltage) {
    auto t = make();
    // work() hands out handles but brings no values, so the cells still show the waiting mark.
    work(t.get());
    EXPECT_EQ(t->Cell(1, 2), QStringLiteral("#")) << "waiting";
    EXPECT_TRUE(t->Cell(4, 2).isEmpty()) << "the sum current is always empty";
    // Before any good value: status marks.
    deliver(t.get(), {{0, {254, 1}}, {1, {43, 1}}, {2, {77, 1}}, {4, {254, 0}}, {5, {254, 0}}, {6, {254, 0}}, {8, {254, 0}},
                      {9, {254, 0}}, {10, {254, 0}}, {11, {254, 0}}, {12, {254, 0}}, {13, {254, 0}}, {14, {254, 0}},
                      {15, {254, 0}}, {16, {254, 0}}, {17, {254, 0}}, {18, {254, 0}}, {19, {254, 0}}, {20, {254, 0}},
                      {21, {254, 0}}, {22, {254, 0}}, {23, {254, 0}}});
    // Before the first good value the status alone decides the text: 254 shows as an error with
    // its number, 43 as a dash and 77 as a question mark.
    EXPECT_EQ(t->Cell(1, 2), QStringLiteral("Ош254"));
    EXPECT_EQ(t->Cell(2, 2), QStringLiteral("-"));
    EXPECT_EQ(t->Cell(3, 2), QStringLiteral("?"));
    // Good values: numbers; the line voltage from the phases; a bad phase B shows as bad.
    deliver(t.get(), {{4, {0, 230}}, {5, {0, 231}}, {6, {0, 229}}, {0, {0, 5.5f}}});
    EXPECT_EQ(t->Cell(1, 2), QStringLiteral("5.50"));
    // The phases add up to 230 + 231 + 229 = 690, and 690 divided by the root of 3 is 398.37.
    EXPECT_EQ(t->Cell(4, 3), QString::number(690.0 / std::sqrt(3.0), 'f', 2));
    deliver(t.get(), {{4, {0, 230}}, {5, {77, 231}}, {6, {0, 229}}, {0, {0, 5.5f}}});
    // After good values have come, a bad state is told by a star at the end of the cell.
    EXPECT_TRUE(t->Cell(2, 3).endsWith(QLatin1Char('*')));
    EXPECT_TRUE(t->Cell(4, 3).endsWith(QLatin1Char('*'))) << "the line voltage takes the bad phase's status";
    EXPECT_EQ(t->HintText(), QStringLiteral("Нет связи"));
    testing_support::grabToPng(t.get(), "Electrotechnology_tu_work");
    // Never "#" again.
    deliver(t.get(), {{0, {0, 6}}});
    EXPECT_NE(t->Cell(1, 2), QStringLiteral("#"));
}

// Cells copied from the pictures kept of them look as cells drawn each time, with numbers, marks
// and the row colours, after the values changed, on both image formats.
TEST_F(TUFixture, CellsFromTheirPicturesLookAsDrawnOnes) {
    auto t = make();
    work(t.get());
    // Renders the table with the kept pictures switched off, then twice with them on, and asks for
    // equal images.
    auto check = [&](const char *what) {
        SCOPED_TRACE(what);
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            auto shot = [&](bool kept) {
                JVMOI::SetViewCellsKept(kept);
                QImage img(t->size(), format);
                // A new QImage has undefined contents; the fill makes pixels that the table leaves
                // alone compare equal.
                img.fill(Qt::magenta);
                t->render(&img);
                return img;
            };
            const QImage drawn = shot(false);
            EXPECT_EQ(shot(true), drawn); // the pictures made
            EXPECT_EQ(shot(true), drawn); // and copied
        }
        // The switch is global, so it goes back on for whatever runs next.
        JVMOI::SetViewCellsKept(true);
    };
    check("waiting");
    deliver(t.get(), {{4, {0, 230}}, {5, {77, 231}}, {6, {0, 229}}, {0, {0, 5.5f}}, {1, {254, 0}}});
    check("numbers and marks");
    deliver(t.get(), {{4, {0, 231}}, {5, {0, 232}}, {6, {0, 228}}, {0, {0, 6.25f}}});
    check("new values");
    // New values repaint their cells on the screen, once for all of them.
    struct Paints : QObject {
        // Gathers the painted areas of all paint events, while count tells how many events there
        // were.
        QRegion region;
        int count = 0;
        // Answers false, so the viewport still gets each event and really paints.
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint) {
                region += static_cast<QPaintEvent *>(e)->region();
                ++count;
            }
            return false;
        }
    } paints;
    // Lets paints that are already queued happen first, so the filter sees just those of the next
    // delivery.
    QCoreApplication::processEvents();
    t->ElTree1->viewport()->installEventFilter(&paints);
    deliver(t.get(), {{4, {0, 233}}, {5, {0, 232}}, {6, {0, 228}}, {0, {0, 7.5f}}});
    // Qt joins the pending updates of a widget and paints them when events are processed, so many
    // changed cells can still make one paint.
    QCoreApplication::processEvents();
    EXPECT_EQ(t->Cell(1, 2), QStringLiteral("7.50"));
    EXPECT_EQ(paints.count, 1);
    // For a rectangle QRegion::contains is true on overlap, so each data cell must have been
    // touched by the paint.
    for (int row = 1; row <= 4; ++row)
        for (int column = 2; column < 8; ++column)
            EXPECT_TRUE(paints.region.contains(
                t->ElTree1->visualRect(t->ElTree1->model()->index(row, column))))
                << row << " " << column;
}

TEST_F(TUFixture, OwnVoltagePassportAndUndefinedPhase) {
    // With nothing missing slot 7 has a passport of its own, and its 399 must win over the 398.37
    // that three phases of 230 would give.
    missing = {};
    auto withU = make();
    work(withU.get());
    deliver(withU.get(), {{4, {0, 230}}, {5, {0, 230}}, {6, {0, 230}}, {7, {0, 399}}});
    EXPECT_EQ(withU->Cell(4, 3), QStringLiteral("399.00"));
    // The names are looked up in make(), so this concerns the second object; withU keeps the
    // passports it has found.
    missing = {QStringLiteral("U"), QStringLiteral("Ub")};
    auto noB = make();
    work(noB.get());
    // Before the data time the undefined phase gives "-" in the sum cell.
    deliver(noB.get(), {{0, {254, 0}}, {1, {254, 0}}, {2, {254, 0}}, {4, {254, 0}}, {6, {254, 0}}, {8, {254, 0}},
                        {9, {254, 0}}, {10, {254, 0}}, {11, {254, 0}}, {12, {254, 0}}, {13, {254, 0}}, {14, {254, 0}},
                        {15, {254, 0}}, {16, {254, 0}}, {17, {254, 0}}, {18, {254, 0}}, {19, {254, 0}}, {20, {254, 0}},
                        {21, {254, 0}}, {22, {254, 0}}, {23, {254, 0}}});
    EXPECT_EQ(noB->Cell(4, 3), QStringLiteral("-"));
}

// The values window shows the owner's own line-voltage passport as the owner does, and leaves the
// owner's slot as it was: the next poll without news changes nothing.
TEST_F(TUFixture, ValuesWindowKeepsTheOwnVoltagePassport) {
    // The line voltage passport has to exist here, since the test is about its slot 7.
    missing = {};
    auto t = make();
    work(t.get());
    deliver(t.get(), {{4, {0, 230}}, {5, {0, 230}}, {6, {0, 230}}, {7, {0, 399}}});
    et::ShowTUValsFor(t.get(), QPoint(100, 100));
    et::TTUValsForm *w = et::TUValsForm(false);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TUTableFrame1->Cell(4, 3), QStringLiteral("399.00"));
    // The window's record and the owner's slot must both hold the delivered number, not one worked
    // out from the phases.
    EXPECT_EQ(w->Records[7].Value, 399.0f);
    EXPECT_EQ(t->OwnSlots()[7].Value, 399.0f);
    EXPECT_EQ(t->OwnSlots()[7].Status, 0);
    // A poll that brings nothing new leaves everything, the window's cell included.
    TPassp copy{};
    // Repeats the comparison of PasspsChanged by hand. The records are the same as before, so a
    // slot that differs now must have been altered by the window.
    int changed = 0;
    for (TETPassp &s : t->OwnSlots())
        if (s.TakeCopy(
                [](TPasspHandle h, TPassp &c) {
                    c = *reinterpret_cast<const TPassp *>(h);
                    return true;
                },
                copy))
            changed += s.IsChanged(copy);
    EXPECT_EQ(changed, 0);
    // The passport's bad state shows in both tables alike.
    deliver(t.get(), {{4, {0, 230}}, {5, {0, 230}}, {6, {0, 230}}, {7, {77, 399}}});
    // PasspsChanged refreshes the window too, as it is visible and belongs to this object, so no
    // call on the window is needed.
    EXPECT_EQ(t->Cell(4, 3), w->TUTableFrame1->Cell(4, 3));
    EXPECT_TRUE(w->TUTableFrame1->Cell(4, 3).endsWith(QLatin1Char('*')));
    w->hide();
}

TEST_F(TUFixture, MasksUnitsFontsAndEverythingMaskedOff) {
    // Without bit 0 the caption row goes and the values carry their units.
    auto t = make(254);
    work(t.get());
    deliver(t.get(), {{0, {0, 5}}});
    EXPECT_EQ(t->Cell(1, 2), QStringLiteral("5.00 А"));
    EXPECT_TRUE(t->ElTree1->topLevelItem(0)->isHidden());
    // Fonts at scales, truncated.
    TFont f;
    f.Size = 10;
    // The setter just stores the font; the ScaleChanged calls below bring it to the table.
    t->SetPFont(f);
    t->ScaleChanged(1.5);
    TFont fifteen = f;
    fifteen.Size = 15;
    EXPECT_EQ(t->ElTree1->font().pixelSize(), fifteen.toQFont().pixelSize());
    // The scale works on the stored size 10 and not on the 15 now in use: 12.5 is cut to 12.
    t->ScaleChanged(1.25);
    TFont twelve = f;
    twelve.Size = 12;
    EXPECT_EQ(t->ElTree1->font().pixelSize(), twelve.toQFont().pixelSize());
    // All rows and all data columns masked off: nothing fails, widths stay.
    const QSize line = t->ElTree1->topLevelItem(1)->sizeHint(0);
    std::vector<int> widths;
    for (int c = 2; c < 8; ++c)
        widths.push_back(t->ElTree1->columnWidth(c));
    t->SetPCheckRows(0);
    t->SetPCheckCols(0);
    t->Relayout();
    EXPECT_EQ(t->ElTree1->topLevelItem(1)->sizeHint(0), line) << "the line height stays";
    // Runs with no visible column to measure; the old widths must come back once the masks are
    // lifted.
    t->FitColumns();
    t->SetPCheckRows(255);
    t->SetPCheckCols(254);
    for (int c = 2; c < 8; ++c)
        EXPECT_EQ(t->ElTree1->columnWidth(c), widths[size_t(c - 2)]) << "the data columns kept their widths " << c;
    t->Relayout();
    EXPECT_GT(t->ElTree1->columnWidth(2), 0);
    // A never configured object polls nothing and shows an empty table.
    TetTU fresh(&mimic);
    int added = 0;
    // This object never went through AfterRestoreProperties, so its slots have no passports and
    // the callback must not be reached.
    fresh.AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup) {
        ++added;
        return TPasspHandle(nullptr);
    });
    EXPECT_EQ(added, 0);
    fresh.SetWorkMode();
    EXPECT_EQ(fresh.ElTree1->topLevelItemCount(), 0);
}

// Goes through the settings window twice: first opened directly for marks, Apply and Cancel, then
// through ShowEditWindow for the choice of another point.
TEST_F(TUFixture, SettingsWindow) {
    missing = {QStringLiteral("U"), QStringLiteral("Qb")};
    auto t = make();
    uint8_t pickedPoint = 1;
    // The picker returns its choice through three addresses: station and controller as one byte
    // each, the point as two bytes. pickedPoint is captured by reference, so the second half of
    // the test can change the answer.
    host.handle<int32_t(intptr_t, intptr_t, intptr_t)>("SelectTU", [&](intptr_t s, intptr_t c, intptr_t p) {
        *reinterpret_cast<uint8_t *>(s) = 0;
        *reinterpret_cast<uint8_t *>(c) = 5;
        *reinterpret_cast<uint16_t *>(p) = pickedPoint;
        return 1;
    });
    {
        // The block ends the form before the object is checked, so the checks see what Apply left
        // in the object.
        et::TTUForm form(t.get());
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral(" Свойства объекта \"Точка учета\""));
        EXPECT_FALSE(form.BtnApply->isEnabled());
        EXPECT_EQ(form.EdPasspGroupName->text(), kPoint);
        ASSERT_EQ(form.ElTree1->topLevelItemCount(), 22 + 8);
        QTreeWidgetItem *qb = nullptr;
        // The row is looked for by its name, so the test does not depend on its place in the list.
        for (int r = 0; r < form.ElTree1->topLevelItemCount(); ++r)
            if (form.ElTree1->topLevelItem(r)->text(0) == QStringLiteral("Qb"))
                qb = form.ElTree1->topLevelItem(r);
        ASSERT_TRUE(qb);
        EXPECT_EQ(qb->text(1), QStringLiteral("?")) << "unresolved passports show \"?\"";
        EXPECT_FALSE(form.TUTableFrame1->ElTree1->isColumnHidden(0)) << "every column in the set-up layout";
        testing_support::grabToPng(&form, "Electrotechnology_tu_cfg");
        // The phase column's mark off stays off when the columns are fitted in the set-up layout.
        form.TUTableFrame1->ElTree1->header()->sectionClicked(1);
        form.TUTableFrame1->FitColumns();
        EXPECT_EQ(form.TUTableFrame1->ColumnMark(1), TTUTableFrame::kMarkOff);
        // The second click puts the mark back on, so of the two columns just number 4 is switched
        // off when Apply is pressed.
        form.TUTableFrame1->ElTree1->header()->sectionClicked(1);
        // A column mark flipped, then Apply, then Cancel: the applied settings stay.
        form.TUTableFrame1->ElTree1->header()->sectionClicked(4);
        // Apply was grey when the window opened; a click on a column head is enough to enable it.
        EXPECT_TRUE(form.BtnApply->isEnabled());
        form.RxSpEdDecimal->setValue(3);
        QTest::mouseClick(form.BtnApply, Qt::LeftButton);
        EXPECT_FALSE(form.BtnApply->isEnabled());
        QTest::mouseClick(form.BtnCncl, Qt::LeftButton);
    }
    EXPECT_EQ(t->PDecimal, 3);
    // Bit 4, worth 16, belongs to column 4.
    EXPECT_EQ(t->PCheckCols() & (1 << 4), 0) << "COS switched off";
    EXPECT_TRUE(t->ElTree1->isColumnHidden(4));
    // The ... button takes another point through the picker.
    testing_support::WhenModal answer([](QWidget *w) {
        // Runs while ShowEditWindow below waits in its modal window, which is why it is set up
        // before that call.
        auto *f = qobject_cast<et::TTUForm *>(w);
        ASSERT_TRUE(f);
        QTest::mouseClick(f->BtnPasspGroupName, Qt::LeftButton);
        EXPECT_TRUE(f->EdPasspGroupName->text().isEmpty()) << "point 2 has no name here";
        QTest::mouseClick(f->BtnOk, Qt::LeftButton);
    });
    // Now the picker answers point 2, for which the fake host has no name.
    pickedPoint = 2;
    EXPECT_TRUE(t->ShowEditWindow(false, 10, 10));
    EXPECT_EQ(t->PTUAddr, 2);
}

// Takes one window through its whole life with an owner: opened, refreshed, printed, left without
// its owner and bound to another object.
TEST_F(TUFixture, ValuesWindowFollowsItsOwnerAndOutlivesIt) {
    auto t = make();
    work(t.get());
    deliver(t.get(), {{4, {0, 230}}, {5, {0, 231}}, {6, {0, 229}}, {24, {0, 1500.25f}}});
    et::ShowTUValsFor(t.get(), QPoint(100, 100));
    et::TTUValsForm *w = et::TUValsForm(false);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Owner(), t.get());
    EXPECT_EQ(w->TUEdit->text(), kPoint);
    EXPECT_EQ(w->TUTableFrame1->Cell(1, 3), QStringLiteral("230.00"));
    EXPECT_EQ(w->EnergyCell(0, 1), QStringLiteral("1500.25"));
    // Slot 12 was not named in the delivery, so it carries its own number.
    EXPECT_EQ(w->Records[12].Value, 12.0f) << "the records feed the vectors";
    EXPECT_TRUE(t->TimeKnown);
    EXPECT_EQ(platform::toInt64(t->DataTime), 133500000000000000LL);
    // Just the year is looked for, since the day and the hour depend on the time zone of the
    // machine.
    EXPECT_TRUE(w->LabelDT->text().contains(QStringLiteral(".2024 "))) << w->LabelDT->text().toStdString();
    const QLabel *label1 = w->findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_TRUE(label1);
    EXPECT_GE(label1->width(), label1->sizeHint().width()) << "the caption of the time whole";
    EXPECT_LT(label1->geometry().right(), w->LabelDT->x()) << "the time beside it";
    testing_support::grabToPng(w, "Electrotechnology_tu_values");
    // A change of the owner refreshes it.
    deliver(t.get(), {{4, {0, 240}}, {5, {0, 231}}, {6, {0, 229}}, {24, {0, 1500.25f}}});
    EXPECT_EQ(w->TUTableFrame1->Cell(1, 3), QStringLiteral("240.00"));

    // Printing three copies: three pages, the buttons back and the window as it was.
    testing_support::TempFolder folder;
    const QString pdf = QString::fromStdString(folder.file("values.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setCopyCount(3);
    // The function returns the address of a local printer, so it is cleared again right after
    // Print().
    et::TTUValsForm::PrinterForTests = [&] { return &printer; };
    const QSize before = w->size();
    w->Print();
    et::TTUValsForm::PrinterForTests = nullptr;
    EXPECT_EQ(w->size(), before);
    EXPECT_TRUE(w->PrintButton->isVisibleTo(w));
    EXPECT_TRUE(w->OkButton->isVisibleTo(w));
    // pdfinfo and pdfimages are separate programs that must be installed where the test runs. When
    // one cannot start, waitForFinished answers false and the test stops there.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
    // Each page holds the window's picture: 30 pixels lower, the name's field and the window white.
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(list.waitForFinished(20000));
    const QStringList rows =
        QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int pictures = 0;
    // The first two lines of the list are its heading. In the rows after it, fields 3 and 4,
    // counted from 0, are the width and the height of the picture.
    for (const QString &row : rows.mid(2)) {
        const QStringList f = row.simplified().split(QLatin1Char(' '));
        ASSERT_GE(f.size(), 5) << row.toStdString();
        EXPECT_EQ(f[3].toInt(), before.width()) << row.toStdString();
        EXPECT_EQ(f[4].toInt(), before.height() - 30) << row.toStdString();
        ++pictures;
    }
    EXPECT_EQ(pictures, 3);
    // Takes the pictures of page 1 alone and names them after the given prefix, so the first one
    // is page-000.png.
    QProcess extract;
    extract.start(QStringLiteral("pdfimages"),
                  {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), pdf, QString::fromStdString(folder.file("page"))});
    ASSERT_TRUE(extract.waitForFinished(20000));
    const QImage page(QString::fromStdString(folder.file("page-000.png")));
    ASSERT_FALSE(page.isNull());
    // TUEdit covers x 3 to 392 and y 4 to 24. The point (2, 27) is therefore bare window, and
    // (388, 14) lies inside the field near its right end, past a short name.
    EXPECT_EQ(page.pixelColor(2, 27), QColor(Qt::white)) << "the window";
    EXPECT_EQ(page.pixelColor(388, 14), QColor(Qt::white)) << "the name's field";
    // The same point in the live window must not be white, which shows that the field's palette
    // was put back.
    EXPECT_NE(w->grab().toImage().pixelColor(388, 14), QColor(Qt::white)) << "on the screen in the button face";
    // A printer that cannot print: the message, and the window as it was.
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    // The folder named here is never made, so the printer cannot open its file and painting fails
    // to begin.
    broken.setOutputFileName(QString::fromStdString(folder.file("missing/values.pdf")));
    platform::clearMessageAnswers();
    // The answer waits ready, so the message box does not hold up the test.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    et::TTUValsForm::PrinterForTests = [&] { return &broken; };
    w->Print();
    et::TTUValsForm::PrinterForTests = nullptr;
    EXPECT_EQ(platform::messageBoxesAsked(), 1) << "the failure is told";
    platform::clearMessageAnswers();
    EXPECT_EQ(w->size(), before);
    EXPECT_TRUE(w->PrintButton->isVisibleTo(w));
    EXPECT_TRUE(w->OkButton->isVisibleTo(w));
    EXPECT_NE(w->grab().toImage().pixelColor(388, 14), QColor(Qt::white));

    // The owner destroyed: the window keeps its texts and touches nothing.
    t.reset();
    EXPECT_EQ(w->Owner(), nullptr);
    // The slots died with the object, so the table must no longer point to them.
    EXPECT_EQ(w->TUTableFrame1->Slots(), nullptr);
    EXPECT_EQ(w->TUTableFrame1->Cell(1, 3), QStringLiteral("240.00"));
    // Without an owner this returns at once, and the last texts stay.
    w->RefreshFromObject();
    EXPECT_EQ(w->EnergyCell(0, 1), QStringLiteral("1500.25"));
    // Another object's click binds it anew.
    auto other = make();
    work(other.get());
    deliver(other.get(), {{4, {0, 220}}});
    et::ShowTUValsFor(other.get(), QPoint(50, 50));
    // w is still the same window: a click binds the shared one and does not make a second.
    EXPECT_EQ(w->Owner(), other.get());
    EXPECT_EQ(w->TUTableFrame1->Cell(1, 3), QStringLiteral("220.00"));
    // Adjust mode closes the values window whichever object owns it.
    other->SetAdjustMode();
    EXPECT_FALSE(w->isVisible());
}

// The exports where the window cannot be embedded: another thread than the application's answers
// -1, a platform other than X11 shows the window on its own; both say why in the log.
TEST(EtExports, WithoutTheApplicationsThreadOrAnX11Display) {
    // A line can be logged from the other thread below, so both the sink and the search take this
    // lock.
    std::mutex lock;
    std::vector<std::string> lines;
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &line) {
        const std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
    });
    // Looks for a single log line that holds both CREATETU and the given word.
    auto logged = [&](const char *word) {
        const std::lock_guard<std::mutex> hold(lock);
        for (const std::string &l : lines)
            if (l.find("CREATETU") != std::string::npos && l.find(word) != std::string::npos)
                return true;
        return false;
    };
    et::FreeTU(); // a window of an earlier test in this process forgotten
    EXPECT_EQ(et::UpdateTU(0), 0);
    EXPECT_EQ(et::TUValsForm(false), nullptr) << "UPDATETU before CREATETU makes no window";

    // Starts as null, so the refused call can be seen to leave it alone.
    TTUValueRec *records = nullptr;
    int32_t result = 0;
    std::thread other([&] { result = et::CreateTU(0x400001, 2, "x", &records); });
    other.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(et::TUValsForm(false), nullptr);
    // The refusal names its reason, the missing QApplication on that thread.
    EXPECT_TRUE(logged("QApplication"));

    const char name[] = "\xC2\xE2\xEE\xE4 1"; // windows-1251
    ASSERT_EQ(et::CreateTU(0x400001, 0x103, name, &records), 0);
    et::TTUValsForm *w = et::TUValsForm(false);
    ASSERT_TRUE(w);
    EXPECT_EQ(records, w->Records);
    // 35 records of 6 bytes each, a float and two single bytes without padding. Outside callers
    // write by this layout, so it must not change.
    EXPECT_EQ(sizeof(w->Records), 210u);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    // The type is a field of several bits among the flags, so it is cut out with the mask and
    // compared whole.
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(w->PrintButton->isVisible());
    EXPECT_FALSE(w->OkButton->isVisible());
    EXPECT_EQ(w->height(), 446);
    EXPECT_EQ(w->TUEdit->text(), QStringLiteral("Ввод 1"));
    EXPECT_TRUE(logged("offscreen"));
    // Writes through the address received, as an outside caller does, and gives each record a
    // value that tells its number.
    for (int i = 0; i < 35; ++i)
        records[i] = TTUValueRec{float(i) + 0.5f, 0, 0};
    const int64_t time = 133500000000000000LL;
    EXPECT_EQ(et::UpdateTU(uint64_t(time)), 0);
    EXPECT_EQ(w->TUTableFrame1->Cell(1, 2), QStringLiteral("0.500")) << "the low byte of the decimals";
    // Row 3 at the start of the month is record 28 + 3 = 31, which holds 31.5.
    EXPECT_EQ(w->EnergyCell(3, 2), QStringLiteral("31.500"));
    // The expected text comes from the same conversion, so it holds in any time zone.
    EXPECT_EQ(w->LabelDT->text(), QString::fromStdString(platform::format::formatDateTime(
                                      "dd.mm.yyyy hh:nn:ss", JVMOI::FileTimeToDateTime(platform::toFileTime(time)))));

    EXPECT_EQ(et::FreeTU(), 0);
    EXPECT_EQ(et::TUValsForm(false), nullptr);
    EXPECT_FALSE(w->isVisible());
    records[1].Value = 99; // still the window's records
    EXPECT_EQ(et::UpdateTU(uint64_t(time)), 0);
    EXPECT_EQ(w->TUTableFrame1->Cell(2, 2), QStringLiteral("1.500")) << "UPDATETU after FREETU does nothing";
    // A second release finds no window and still answers 0.
    EXPECT_EQ(et::FreeTU(), 0);
    // The sink refers to locals of this test, so it has to go before they do.
    platform::log::removeSink(sink);
}

// Runs an embedding program as a process of its own on a virtual X server: CreateTU embeds on xcb
// alone, and this process has already chosen its Qt platform.
TEST(EtExports, EmbeddedInAnOutsideX11Window) {
    testing_support::TempFolder folder;
    const QString shot = QString::fromStdString(folder.file("embedded.png"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    // Error output joins the normal output, so the failure messages below show both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 800x600x24"),
                                         QStringLiteral(TU_EMBED_HOST), QStringLiteral(ELECTROTECHNOLOGY_FILE), shot});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForFinished(120000)) << "the embedding program hangs";
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    // The program was given this path as its last argument; a missing or unreadable picture there
    // gives a null image.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << out.toStdString();
    // The label just carries the picture to grabToPng, which takes a widget.
    QLabel view;
    view.setPixmap(QPixmap::fromImage(image));
    view.resize(image.size());
    testing_support::grabToPng(&view, "Electrotechnology_tu_embedded");
}

// Saves an object, loads it and saves it again; the two texts must be equal.
TEST(EtRoundTrip, MeteringPoint) {
    testing_support::PackageUnderTest package(ELECTROTECHNOLOGY_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    FakeHost host;
    ASSERT_TRUE(package.registerWithHost(&host));
    const auto *cls = package.find(QStringLiteral("TetTU"));
    ASSERT_TRUE(cls);
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        // The numbers all differ from the defaults 0, 0, 0, 2, 255 and 254, so a stored default
        // could not pass for a saved value.
        c->setProperty("PStationID", 1);
        c->setProperty("PJLogicAddr", 5);
        c->setProperty("PTUAddr", 2);
        c->setProperty("PDecimal", 3);
        c->setProperty("PCheckRows", 30);
        c->setProperty("PCheckCols", 190);
        c->setProperty("PUseBkColor", true);
    });
    EXPECT_FALSE(trip.first.empty());
    EXPECT_EQ(trip.first, trip.second);
    // Equal texts alone would not show that the mask was stored at all, so the value 190 is looked
    // for by its tag.
    EXPECT_NE(trip.first.find("<PCheckCols>190</PCheckCols>"), std::string::npos) << trip.first;
}

} // namespace
