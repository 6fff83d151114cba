// The settings dialog and the point dialog of the diagram, driven as a person would: the change
// report of each way of closing, the type switch, the period edits, deleting points and the
// questions, new points' colours, the point dialog of both diagram types, screenshots of the pages.
#include "PelkoTestSupport.h"

#include "BDPoptions_form.h"
#include "BDoptions_form.h"
#include "Diagram.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <mutex>

using namespace pelkotest;
using testing_support::WhenModal;
namespace color = platform::color;

namespace {

// The message boxes' texts as their log lines.
class Messages {
  public:
    // Collects from construction on, so the object must exist before the action whose message is
    // looked for. The lock is there because a log line may come from another thread than the one
    // that searches.
    Messages() {
        id_ = platform::log::addSink([this](platform::log::Level, const std::string &line) {
            std::lock_guard<std::mutex> g(lock_);
            lines_.push_back(QString::fromStdString(line));
        });
    }
    // The sink holds this object's address, so it has to be removed before the lines and the lock
    // are gone.
    ~Messages() { platform::log::removeSink(id_); }
    // Looks for a part of a line, since a log line can hold more than the message. Lines are not
    // used up: a text found once is found again by later calls.
    bool has(const QString &text) const {
        std::lock_guard<std::mutex> g(lock_);
        for (const QString &l : lines_)
            if (l.contains(text))
                return true;
        return false;
    }

  private:
    int id_;
    mutable std::mutex lock_;
    std::vector<QString> lines_;
};

// A host with made-up answers and a shown parent window with one diagram in it. Tests steer the
// passport choice through the picked list; the other answers are fixed.
class Dialogs : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Hands out pointers into the fixture's own list, rebuilt at each call. The list and its
        // elements stay with the fixture, so they must not be changed while a caller still uses
        // the pointers. An empty list stands for a cancelled choice.
        host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
            "SelectPassp", [this](int32_t, const TPasspHead *, uint8_t, uint8_t) {
                pickedPtrs.clear();
                for (TPasspHead &h : picked)
                    pickedPtrs.push_back(&h);
                return &pickedPtrs;
            });
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *info) {
            // Only station 1 is known. The names are built from the passport number, so 44 gives
            // the cipher "T44", which tests use to tell where a name came from.
            if (!h || !info || h->StationID != 1)
                return false;
            info->PasspTypeName = QStringLiteral("Аналоговый");
            info->Cipher = QStringLiteral("T%1").arg(h->PasspID);
            info->GroupName = QStringLiteral("Котельная");
            info->ParamName = QStringLiteral("Температура %1").arg(h->PasspID);
            return true;
        });
        host.answer<uint8_t>("GetPasspValueType", 1);
        host.handle<int32_t(const QString &, int32_t, TDBParamInfoRec &)>(
            "GetDBParamInfo", [](const QString &alias, int32_t id, TDBParamInfoRec &r) {
                // One archive parameter exists, number 4 in base A; anything else gets a negative
                // result. It refers to passport 44 but has the cipher "F4", so it can be told from
                // the "T44" of the passport answer.
                if (alias != QLatin1String("A") || id != 4)
                    return -10;
                // Static, so the texts are still there when the record is read after this handler
                // has returned. They are single-byte texts as the archive gives them; the unit
                // must appear as "м3" in the point.
                static const char cipher[] = "F4", type[] = "\xc0\xed\xe0\xeb\xee\xe3", unit[] = "\xec\x33";
                r = TDBParamInfoRec{};
                r.ParamID = 4;
                r.StationID = 1;
                r.PasspType = 1;
                r.PasspID = 44;
                r.ValueType = 1;
                r.Cipher = cipher;
                r.PasspTypeName = type;
                r.Unit = unit;
                return 0;
            });
        mimic.resize(500, 400);
        mimic.show();
        // The parent window owns the diagram, so the fixture keeps a plain pointer and does not
        // delete it. The parent is a member and lives as long as the test.
        d = new TDiagram(&mimic);
        d->move(10, 10);
        d->show();
    }
    void addPoints(int n) {
        for (int i = 0; i < n; ++i) {
            TParDiagramOptions p;
            p.SeriesName = QStringLiteral("P%1").arg(i);
            p.Passp.Head = {1, 1, 0, static_cast<uint16_t>(10 + i)};
            // Chosen before the point is added, against the points already there, so a small set
            // of points gets different colours.
            p.SeriesColor = GetFreeSeriesColor(d->Points);
            d->Points.push_back(p);
        }
        // Done once after the loop: the series is built from the complete list, as bars.
        d->ChangeDiagramType(dvBar);
    }
    std::vector<TPasspHead> picked;
    TPasspHeadPtrList pickedPtrs;
    QWidget mimic;
    TDiagram *d = nullptr;
};

// EXPECT is used because ASSERT cannot stand in a function that returns a value. A window of
// another class is reported and comes back as null.
TDOptionsForm *form(QWidget *w) {
    auto *f = qobject_cast<TDOptionsForm *>(w);
    EXPECT_NE(f, nullptr);
    return f;
}

// The number counts tree items from 0 in the iterator's order, children included, not pages of the
// stack. The item is made current and also clicked, as a person would. A number beyond the last
// item does nothing.
void showPage(TDOptionsForm *f, int node) {
    int n = 0;
    QTreeWidgetItemIterator it(f->Tree);
    for (; *it; ++it, ++n)
        if (n == node) {
            f->Tree->setCurrentItem(*it);
            QTest::mouseClick(f->Tree->viewport(), Qt::LeftButton, {}, f->Tree->visualItemRect(*it).center());
            return;
        }
}

} // namespace

TEST_F(Dialogs, ClosingReportsAChangeOnlyWhenThereWasOne) {
    struct Case {
        const char *what;
        bool isNew;
        std::function<void(TDOptionsForm *)> act;
        bool changed;
    };
    // Closing by the button or Escape reports a change if something was edited. The title bar
    // reports one even without an edit, and a new diagram counts as changed although nothing was
    // touched. The legend case comes last because its edit stays in the shared diagram and is
    // checked after the loop.
    const Case cases[] = {
        {"Закрыть without a change", false, [](TDOptionsForm *f) { QTest::mouseClick(f->CloseBtn, Qt::LeftButton); },
         false},
        {"Escape without a change", false, [](TDOptionsForm *f) { QTest::keyClick(f, Qt::Key_Escape); }, false},
        {"the title bar", false, [](TDOptionsForm *f) { f->close(); }, true},
        {"a new diagram", true, [](TDOptionsForm *f) { QTest::mouseClick(f->CloseBtn, Qt::LeftButton); }, true},
        {"a changed legend place", false,
         [](TDOptionsForm *f) {
             f->LegendAlign->setCurrentIndex(3);
             QTest::mouseClick(f->CloseBtn, Qt::LeftButton);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Must be set up before the window opens, since the call below does not return until the
        // dialog is closed from here.
        WhenModal answer([&](QWidget *w) {
            auto *f = form(w);
            EXPECT_EQ(f->windowTitle(), c.isNew ? QStringLiteral("Новая диаграмма") : QStringLiteral("Свойства диаграммы"));
            c.act(f);
        });
        EXPECT_EQ(d->ShowEditWindow(c.isNew, 100, 100), c.changed);
        // Without this a dialog that never opened would skip the checks inside the callback
        // unnoticed.
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(d->Chart()->legend()->alignment(), platform::chart::LegendAlignment::Bottom);
}

TEST_F(Dialogs, SwitchingTheTypeRemovesEveryPointTheSameTypeNone) {
    addPoints(3);
    TDOptionsForm f(d, false);
    f.show();
    // The diagram is operative already, so this click chooses the type it has and must keep the
    // points. The next click really changes the type and empties both the diagram and the list.
    QTest::mouseClick(f.TypeOperative, Qt::LeftButton);
    EXPECT_EQ(d->Points.size(), 3u);
    EXPECT_EQ(f.List->topLevelItemCount(), 3);
    EXPECT_FALSE(f.StatGroup->isEnabled());
    QTest::mouseClick(f.TypeHistory, Qt::LeftButton);
    EXPECT_EQ(d->DiagramType, dtHistory);
    EXPECT_TRUE(d->Points.empty());
    EXPECT_EQ(f.List->topLevelItemCount(), 0);
    EXPECT_TRUE(f.StatGroup->isEnabled());
    // A fresh historical diagram counts its period back in minutes, so that field is open and the
    // fixed start time is closed.
    EXPECT_TRUE(f.Minutes->isEnabled());
    EXPECT_FALSE(f.StartTime->isEnabled());
    EXPECT_EQ(d->Series()->count(), 4); // the sample values of an empty diagram
}

TEST_F(Dialogs, TheMinutesAreKeptWithinADay) {
    // Set before the form is built, so that it opens with the period fields of a historical
    // diagram.
    d->DiagramType = dtHistory;
    TDOptionsForm f(d, false);
    f.show();
    const struct {
        const char *typed;
        int minutes;
    } cases[] = {{"0", 1}, {"2000", 1439}, {"90", 90}, {"1440", 1439}};
    // The range is 1 to 1439, one minute less than a day: 0 goes up to 1, while 1440 and 2000 go
    // down to 1439. The diagram holds the same value in days, so 90 minutes are 0.0625; the
    // tolerance covers rounding of that fraction.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *edit = f.Minutes->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        // Selects the old number so that the typed digits replace it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(f.Minutes->value(), c.minutes);
        EXPECT_NEAR(d->HistGap * 1440, c.minutes, 1e-9);
    }
    QTest::mouseClick(f.FromBtn, Qt::LeftButton, {}, QPoint(7, f.FromBtn->height() / 2)); // on its circle
    EXPECT_TRUE(f.FromBtn->isChecked());
    EXPECT_EQ(d->HistDiagQueryGapType, hdqgtStaticStart);
    EXPECT_TRUE(f.StartTime->isEnabled());
    EXPECT_FALSE(f.Minutes->isEnabled());
    // Both kinds of period share one stored value. The last case left 1439 minutes, and read as a
    // time of day that is 23 hours and 59 minutes.
    EXPECT_EQ(f.StartTime->time(), QTime(23, 59));
    f.Refresh->setValue(15);
    EXPECT_EQ(d->HistRefreshTime, 15);
    EXPECT_EQ(d->HistoryTimerInterval(), 15 * 60000);
}

TEST_F(Dialogs, DeletingRowsAsksAndKeepsTheOthersInPlace) {
    addPoints(4);
    // Values of the two rows that will survive, copied now because the row at index 2 will be at
    // index 1 after the deletion.
    const std::vector<double> before = {d->Series()->data().y(0), d->Series()->data().y(2)};
    TDOptionsForm f(d, false);
    f.show();
    Messages messages;
    // One row, answered No: nothing goes.
    f.List->clearSelection();
    f.List->topLevelItem(1)->setSelected(true);
    // Queued before the click, since the question is asked and answered while the click is being
    // handled.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    QTest::mouseClick(f.DeleteBtn, Qt::LeftButton);
    EXPECT_TRUE(messages.has(QStringLiteral("Удаление: Удалить график \"P1\"?")));
    EXPECT_EQ(d->Points.size(), 4u);
    // Rows 1 and 3, answered Yes.
    f.List->topLevelItem(3)->setSelected(true);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    QTest::mouseClick(f.DeleteBtn, Qt::LeftButton);
    EXPECT_TRUE(messages.has(QStringLiteral("Удаление: Удалить графики (2)?")));
    ASSERT_EQ(d->Points.size(), 2u);
    EXPECT_EQ(d->Points[0].SeriesName, QStringLiteral("P0"));
    EXPECT_EQ(d->Points[1].SeriesName, QStringLiteral("P2"));
    EXPECT_EQ(d->Series()->data().y(0), before[0]);
    EXPECT_EQ(d->Series()->data().y(1), before[1]);
    EXPECT_EQ(f.List->topLevelItemCount(), 2);
    EXPECT_EQ(f.List->selectedItems().size(), 1);
    // The last ones: the diagram turns back into the pie.
    f.List->selectAll();
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    QTest::mouseClick(f.DeleteBtn, Qt::LeftButton);
    EXPECT_TRUE(d->Points.empty());
    // addPoints had made it a bar diagram; losing the last point sets the view back by itself.
    EXPECT_EQ(d->diagram_view, dvPie);
    // Drops any answer that was not used, so it cannot answer a question in a later test.
    platform::clearMessageAnswers();
}

TEST_F(Dialogs, NewPointsTakeColoursNoPointHas) {
    picked = {{1, 1, 0, 10}, {1, 1, 0, 11}, {1, 1, 0, 12}};
    EXPECT_EQ(MultiAddPassports(d->Points, false), 3);
    ASSERT_EQ(d->Points.size(), 3u);
    // The search starts at maroon even with no points, and each new point sees the ones added
    // before it in the same call, so three picks get three colours in this order.
    const TColor expected[3] = {color::clMaroon, color::clGreen, color::clOlive};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(d->Points[i].SeriesColor, expected[i]) << i;
        EXPECT_EQ(d->Points[i].SeriesName, QStringLiteral("T%1").arg(10 + i));
        EXPECT_TRUE(d->Points[i].UseParameterIDAsSeriesName);
        EXPECT_EQ(d->Points[i].Passp.ValueType, 1);
        EXPECT_TRUE(d->Points[i].MeasureUnits.isEmpty());
    }
    // Light and dark gray are silver and gray again: with the fifteen others in use nothing is free.
    TArrayParDiagramOptions full;
    auto use = [&](TColor c) {
        TParDiagramOptions p;
        p.SeriesColor = c;
        full.push_back(p);
    };
    // Fourteen colours, with aqua left out, so aqua is the one that must be found. Once it is used
    // too, the search falls back to blue although a point already has it: running out gives a
    // repeated colour, not an error.
    for (TColor c : {color::clBlack, color::clMaroon, color::clGreen, color::clOlive, color::clNavy, color::clPurple,
                     color::clTeal, color::clGray, color::clSilver, color::clRed, color::clLime, color::clYellow,
                     color::clBlue, color::clFuchsia})
        use(c);
    EXPECT_EQ(GetFreeSeriesColor(full), TColor(color::clAqua));
    use(color::clAqua);
    EXPECT_EQ(GetFreeSeriesColor(full), TColor(color::clBlue));
    // A cancelled choice adds nothing.
    picked.clear();
    EXPECT_EQ(MultiAddPassports(d->Points, false), 0);
    EXPECT_EQ(d->Points.size(), 3u);
}

TEST_F(Dialogs, APointIndexThatDoesNotExistIsReported) {
    addPoints(5);
    Messages messages;
    // Five points have the indexes 0 to 4, so 7 is outside. Nothing is prepared here to close a
    // dialog, so the call has to report and return without opening one.
    EXPECT_FALSE(ChangeProperties(d->Points, 7, false, false));
    EXPECT_TRUE(messages.has(QStringLiteral("Ошибка: График с индексом 7 не существует!")));
}

TEST_F(Dialogs, ThePointDialogOfEachDiagramType) {
    struct Case {
        const char *what;
        bool history;
        const char *button;
        bool archiveLabels;
        const char *shot;
    };
    const Case cases[] = {{"historical", true, "Выбрать параметр", true, "pelko_point_dialog_history"},
                          {"operative", false, "Выбрать паспорт", false, "pelko_point_dialog_operative"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The same point is opened both ways. Its passport and its archive parameter lead to
        // passport 44, so the two dialogs must show the same cipher, while the button text and
        // archive labels follow the history flag.
        TArrayParDiagramOptions points(1);
        points[0].SeriesName = QStringLiteral("Расход");
        points[0].Passp.Head = {1, 1, 0, 44};
        points[0].DBAlias = QStringLiteral("A");
        points[0].DBParamID = 4;
        points[0].SeriesColor = color::clTeal;
        WhenModal answer([&](QWidget *w) {
            auto *p = qobject_cast<TBDPOptions *>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->ChangeInParamBtn->text(), QString::fromUtf8(c.button));
            EXPECT_EQ(p->BaseCaption->isVisible(), c.archiveLabels);
            EXPECT_EQ(p->NumberCaption->isVisible(), c.archiveLabels);
            EXPECT_EQ(p->BaseCaption->text(), QStringLiteral("База:"));
            EXPECT_EQ(p->NumberCaption->text(), QStringLiteral("Номер:"));
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Просмотр графика \"Расход\""));
            // "T44" comes from the passport answer. The archive's own cipher "F4" must not appear
            // here, not even for a historical point.
            EXPECT_EQ(p->CipherLabel->text(), QStringLiteral("T44"));
            if (c.history)
                EXPECT_EQ(p->NumberLabel->text(), QStringLiteral("4"));
            testing_support::grabToPng(p, c.shot);
            // Ticking this takes the name out of the user's hands: the field becomes read-only and
            // "Расход" gives way to the cipher. The point itself is checked after OK.
            QTest::mouseClick(p->UseCipher, Qt::LeftButton);
            EXPECT_TRUE(p->ESeriesName->isReadOnly());
            EXPECT_EQ(p->ESeriesName->text(), QStringLiteral("T44"));
            QTest::mouseClick(p->OkBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(ChangeProperties(points, 0, false, c.history));
        EXPECT_TRUE(answer.ran());
        EXPECT_EQ(points[0].SeriesName, QStringLiteral("T44"));
        EXPECT_TRUE(points[0].UseParameterIDAsSeriesName);
        // Confirmed, a historical point takes the archive's units.
        EXPECT_EQ(points[0].MeasureUnits, c.history ? QStringLiteral("м3") : QString());
    }
    // Cancel changes nothing.
    TArrayParDiagramOptions points(1);
    points[0].SeriesName = QStringLiteral("Старое");
    // Cancel must return false and leave the caller's point with its old name.
    WhenModal cancel([](QWidget *w) { QTest::mouseClick(qobject_cast<TBDPOptions *>(w)->CancelBtn, Qt::LeftButton); });
    EXPECT_FALSE(ChangeProperties(points, 0, false, false));
    EXPECT_EQ(points[0].SeriesName, QStringLiteral("Старое"));
}

TEST_F(Dialogs, AddingOnePointOpensItsDialogAndEveryPageIsShown) {
    // With a single passport picked, adding goes straight on to the point dialog, so its answer is
    // prepared before the click. Picking two later adds them without a dialog.
    picked = {{1, 1, 0, 10}};
    TDOptionsForm f(d, false);
    f.show();
    WhenModal answer([](QWidget *w) {
        auto *p = qobject_cast<TBDPOptions *>(w);
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(p->OkBtn, Qt::LeftButton);
    });
    QTest::mouseClick(f.AddBtn, Qt::LeftButton);
    EXPECT_TRUE(answer.ran());
    ASSERT_EQ(d->Points.size(), 1u);
    ASSERT_EQ(f.List->topLevelItemCount(), 1);
    EXPECT_EQ(f.List->topLevelItem(0)->text(0), QStringLiteral("T10"));
    // The second column shows the type name from the host's passport answer, not anything typed in
    // the dialog.
    EXPECT_EQ(f.List->topLevelItem(0)->text(1), QStringLiteral("Аналоговый"));
    EXPECT_EQ(d->Series()->count(), 1);
    picked = {{1, 1, 0, 11}, {1, 1, 0, 12}};
    QTest::mouseClick(f.AddBtn, Qt::LeftButton); // two: no point dialog
    EXPECT_EQ(f.List->topLevelItemCount(), 3);
    showPage(&f, 1);
    // The view decides what the third tree item leads to. Choosing bars first makes it open the
    // bar page in the loop below; after choosing the pie, the same item must open the pie page.
    QTest::mouseClick(f.BarBtn, Qt::LeftButton);
    EXPECT_EQ(d->diagram_view, dvBar);
    const char *shots[] = {"pelko_options_type", "pelko_options_view", "pelko_options_bars", "pelko_options_points",
                           "pelko_options_title", "pelko_options_3d"};
    // Runs parallel to the screenshot names, one entry for each tree item from 0 to 5. Tree
    // position and page number are separate things, which is why the expected pages are listed.
    const int pages[] = {TDOptionsForm::pgType, TDOptionsForm::pgView, TDOptionsForm::pgBar, TDOptionsForm::pgPoints,
                         TDOptionsForm::pgTitle, TDOptionsForm::pg3D};
    for (int node = 0; node < 6; ++node) {
        SCOPED_TRACE(node);
        showPage(&f, node);
        QApplication::processEvents();
        EXPECT_EQ(f.Pages->currentIndex(), pages[node]);
        testing_support::grabToPng(&f, shots[node]);
    }
    showPage(&f, 1);
    QTest::mouseClick(f.PieBtn, Qt::LeftButton);
    showPage(&f, 2);
    EXPECT_EQ(f.Pages->currentIndex(), TDOptionsForm::pgPie);
    testing_support::grabToPng(&f, "pelko_options_pie");
}
