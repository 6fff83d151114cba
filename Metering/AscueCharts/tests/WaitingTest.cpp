// The waiting worker: errors reported once after the window closed, a cancel mid-request, the
// record's callbacks back afterwards, the ratio trampoline's answer; the background statistics
// over a real tree; the new-object dialog's rules.
#include "BckThread.h"
#include "DlgNewObject.h"
#include "FmCancelWaiting.h"
#include "TreeFixture.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include "Platform/Log.h"
#include "Platform/MainThread.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// What the host callbacks share with the test: a call counter and a hook. The hook runs inside the
// ratio callback on the main thread, while the worker waits for the answer, so a test can use the
// waiting window at a known moment of the request.
struct Host {
    int ktCalls = 0;
    std::function<void(int)> onKT;
};
Host *g_host = nullptr;

// The counter rises before the hook runs, so a hook sees 1 during the first call. No lock is
// needed, as the check requires every call to be on the main thread.
uint8_t hostKT(int32_t rec, int32_t *ktt, int32_t *ktn) {
    ++g_host->ktCalls;
    EXPECT_TRUE(platform::isMainThread());
    if (g_host->onKT)
        g_host->onKT(rec);
    // Returns without writing the ratios, so any zeros the worker sees come from the code that
    // forwards the call.
    if (rec == 2)
        return 0; // no ratios
    *ktt = 100;
    *ktn = 60;
    return 1;
}
const char *hostName(int32_t) { return "Точка"; }
const char *hostField(int32_t, int32_t) { return "поле"; }

// Gives each test its own callback record and collects the log, through which the tests see
// messages to the user.
class Waiting : public ::testing::Test {
  protected:
    void SetUp() override {
        g_host = &host;
        api.GetKT = hostKT;
        api.GetDefaultNameTU = hostName;
        api.GetRecFieldValue = hostField;
        sink = platform::log::addSink([this](platform::log::Level, const std::string &t) {
            lines.push_back(t);
            // Noted at the moment of the message, because asking later would not show whether the
            // window was still open when it came.
            windowVisibleAtMessage.push_back(FrmCancelWaiting()->isVisible());
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be removed before the fixture goes
        // away.
        platform::log::removeSink(sink);
        g_host = nullptr;
    }
    // The caller owns the result until StartMakingAlg takes the pointer by reference. After a
    // failure or a cancel it comes back null; otherwise the test deletes it.
    static TProfilsAlg *newAlg() {
        TInterval iv;
        return new TProfilsAlg(nullptr, iv, ap30MIN, false);
    }
    // During a request the three callbacks in the record are replaced by ones that pass the call
    // to the main thread. Every way out has to put the originals back.
    void expectCallbacksBack() {
        EXPECT_EQ(api.GetKT, &hostKT);
        EXPECT_EQ(api.GetDefaultNameTU, &hostName);
        EXPECT_EQ(api.GetRecFieldValue, &hostField);
    }
    int countLines(const std::string &part) const {
        int n = 0;
        for (const auto &l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
    Host host;
    TASCUEAddonInit api{};
    std::vector<std::string> lines;
    std::vector<bool> windowVisibleAtMessage;
    int sink = 0;
};

TEST_F(Waiting, RatiosNamesAndFieldsRunOnTheMainThreadAndPassTheirAnswers) {
    TProfilsAlg *alg = newAlg();
    std::vector<int> answers;
    std::vector<std::pair<int32_t, int32_t>> ratios;
    std::string name, field;
    bool workerThread = false;
    // The lambda is the work of the request and runs on the worker. It reads the callbacks from
    // api at each call and so gets the replaced ones.
    StartMakingAlg(
        [&](TProfilsAlg *&pa, const TArcPrd &, TEnergyKind, const TNodeList &, const std::string &, long double) {
            workerThread = !platform::isMainThread();
            for (int32_t rec : {1, 2}) {
                // Starts from -1 to tell a ratio set to 0 from one never written.
                int32_t a = -1, b = -1;
                answers.push_back(api.GetKT(rec, &a, &b));
                ratios.push_back({a, b});
            }
            name = api.GetDefaultNameTU(1);
            field = api.GetRecFieldValue(1, 5);
            pa->AddToSet1(new TProfil(1, 2, "x", pkPwrHhr, 1, "{A}", 1));
        },
        api, alg, ap30MIN, ekActive, {}, {}, 1.0L);
    // Fatal on failure, since the next line uses the pointer.
    ASSERT_NE(alg, nullptr);
    EXPECT_EQ(alg->Set1Count(), 1u);
    // Follows each StartMakingAlg in these tests, successful or not; a message kept back by the
    // request comes out here.
    FinishMakingAlg();
    delete alg;
    EXPECT_TRUE(workerThread);
    // The callback's answer passes through: a record without ratios answers 0 with both ratios 0.
    EXPECT_EQ(answers, (std::vector<int>{1, 0}));
    EXPECT_EQ(ratios, (std::vector<std::pair<int32_t, int32_t>>{{100, 60}, {0, 0}}));
    EXPECT_EQ(name, "Точка");
    EXPECT_EQ(field, "поле");
    expectCallbacksBack();
    EXPECT_EQ(CancelThread, nullptr);
}

TEST_F(Waiting, ConnectionErrorShownOnceAfterTheWindowClosed) {
    TProfilsAlg *alg = newAlg();
    StartMakingAlg(
        [](TProfilsAlg *&, const TArcPrd &, TEnergyKind, const TNodeList &, const std::string &, long double) {
            throw EDBConnection("Ошибка функции GetDBAlias:\n\rсервер недоступен");
        },
        api, alg, ap30MIN, ekActive, {}, {}, 1.0L);
    // The algorithm was discarded with the failed request and the pointer cleared, so there is
    // nothing to delete.
    EXPECT_EQ(alg, nullptr);
    expectCallbacksBack();
    EXPECT_EQ(countLines("сервер недоступен"), 0); // not before FinishMakingAlg
    FinishMakingAlg();
    EXPECT_EQ(countLines("сервер недоступен"), 1);
    // Fatal on failure, because back() must not be called on an empty vector.
    ASSERT_FALSE(windowVisibleAtMessage.empty());
    EXPECT_FALSE(windowVisibleAtMessage.back());
    // Any other failure: no algorithm, no message.
    lines.clear();
    alg = newAlg();
    // The parameter list of the lambda selects the other form of StartMakingAlg, the one taking
    // value codes, so both forms are covered.
    StartMakingAlg(
        [](TProfilsAlg *&, const TValueCodes &, const TNodeList &, const std::string &, bool, bool, long double, uint8_t,
           uint8_t) { throw std::runtime_error("что-то"); },
        api, alg, {}, {}, {}, false, false, 1.0L, 0);
    FinishMakingAlg();
    EXPECT_EQ(alg, nullptr);
    EXPECT_EQ(countLines("что-то"), 0);
    expectCallbacksBack();
}

TEST_F(Waiting, CancelDuringASlowLookupEndsAfterTheCurrentNode) {
    TProfilsAlg *alg = newAlg();
    QString textAfterClick;
    bool enabledAfterClick = true;
    std::string shot;
    host.onKT = [&](int) {
        // The hook acts in the first call only; later calls would pass straight through.
        if (host.ktCalls != 1)
            return;
        TFrmCancelWaiting *w = FrmCancelWaiting();
        EXPECT_TRUE(w->isVisible());
        shot = testing_support::grabToPng(w, "AscueCharts_waiting_window");
        // The click only asks for the end: the text changes and the button goes grey, but the
        // window stays because the worker is still inside this look-up.
        QTest::mouseClick(w->Btn, Qt::LeftButton);
        textAfterClick = w->Lbl->text();
        enabledAfterClick = w->Btn->isEnabled();
        // A person closing the window: it stays until the worker ends.
        w->close();
        EXPECT_TRUE(w->isVisible());
        QTest::qWait(100); // the slow look-up of this node
    };
    int nodesDone = 0;
    StartMakingAlg(
        [&](TProfilsAlg *&pa, const TArcPrd &, TEnergyKind, const TNodeList &, const std::string &, long double) {
            for (int node = 0; node < 5; ++node) {
                // The point where a cancel takes effect. Node 0 passes, and the cancel comes
                // during its look-up, yet its profile is still added and nodesDone becomes 1. Node
                // 1 does not get past this check, so the look-up is called once in all.
                CheckMakingAlgCancelled();
                int32_t a, b;
                api.GetKT(1, &a, &b);
                pa->AddToSet1(new TProfil(1, 2, "x", pkPwrHhr, 1, "{A}", 1));
                ++nodesDone;
            }
        },
        api, alg, ap30MIN, ekActive, {}, {}, 1.0L);
    FinishMakingAlg();
    EXPECT_EQ(textAfterClick, "Завершение запроса к базе данных");
    EXPECT_FALSE(enabledAfterClick);
    EXPECT_EQ(host.ktCalls, 1);
    EXPECT_EQ(nodesDone, 1);
    // The profile already built for node 0 is dropped too: a cancelled request gives no partial
    // result.
    EXPECT_EQ(alg, nullptr); // no chart
    EXPECT_FALSE(FrmCancelWaiting()->isVisible());
    EXPECT_FALSE(shot.empty());
    expectCallbacksBack();
    // The next request starts with the window reset.
    alg = newAlg();
    // Checks that the text and the button state left by the cancelled request do not carry over to
    // this one.
    host.onKT = [&](int) {
        EXPECT_EQ(FrmCancelWaiting()->Lbl->text(), "Формирование запроса к базе данных");
        EXPECT_TRUE(FrmCancelWaiting()->Btn->isEnabled());
    };
    StartMakingAlg(
        [&](TProfilsAlg *&, const TArcPrd &, TEnergyKind, const TNodeList &, const std::string &, long double) {
            int32_t a, b;
            api.GetKT(1, &a, &b);
        },
        api, alg, ap30MIN, ekActive, {}, {}, 1.0L);
    FinishMakingAlg();
    // Nothing was added to this algorithm, and it still comes back: an empty result is not a
    // failure.
    EXPECT_NE(alg, nullptr);
    delete alg;
}

TEST_F(Waiting, EscapeCancelsAndTheTimerBlinks) {
    TProfilsAlg *alg = newAlg();
    bool blinked = false;
    host.onKT = [&](int) {
        TFrmCancelWaiting *w = FrmCancelWaiting();
        const bool before = w->LblEclipse->isVisible();
        // qWait keeps the event loop running so the timer can fire. The comparison needs an odd
        // number of flips within these 600 ms, so a change of the timer interval can break it.
        QTest::qWait(600);
        blinked = w->LblEclipse->isVisible() != before && w->Image2->isVisible() == !w->LblEclipse->isVisible();
        QTest::keyClick(w, Qt::Key_Escape);
    };
    // This work never checks for a cancel and finishes normally. The cancel is noticed after it
    // returns, and the complete result is still thrown away.
    StartMakingAlg(
        [&](TProfilsAlg *&pa, const TArcPrd &, TEnergyKind, const TNodeList &, const std::string &, long double) {
            int32_t a, b;
            api.GetKT(1, &a, &b);
            pa->AddToSet1(new TProfil(1, 2, "x", pkPwrHhr, 1, "{A}", 1)); // built, then freed as cancelled
        },
        api, alg, ap30MIN, ekActive, {}, {}, 1.0L);
    FinishMakingAlg();
    EXPECT_TRUE(blinked);
    EXPECT_EQ(alg, nullptr);
}

TEST_F(Waiting, ABusyBackgroundQueryEndsTheRequestSilently) {
    // The event stays reset (a background query runs) and the background worker is suspended:
    // after the 20 s wait the request gives up without a message.
    BackEvent().Reset();
    TProfilsAlg *alg = newAlg();
    bool called = false;
    StartMakingAlg(
        [&](TProfilsAlg *&, const TArcPrd &, TEnergyKind, const TNodeList &, const std::string &, long double) {
            called = true;
        },
        api, alg, ap30MIN, ekActive, {}, {}, 1.0L);
    FinishMakingAlg();
    // The event is shared by the whole process; left reset, it would make every later request wait
    // and give up in the same way.
    BackEvent().Set();
    // The wait comes before the work, so the lambda is never entered.
    EXPECT_FALSE(called);
    EXPECT_EQ(alg, nullptr);
    EXPECT_EQ(countLines("Повторите запрос"), 0);
    expectCallbacksBack();
}

// ---------------------------------------------------------------------------------------------

class Background : public tree_test::Tree {
  protected:
    void SetUp() override {
        tree_test::Tree::SetUp();
        sub = insert(0, "ПС", 0, 0, 0, true);
        const int32_t grp = insert(sub, "Группа");
        insert(grp, "Т1", 1, 101, 2);
        insert(grp, "Т2", 1, 102, 2);
        insert(sub, "Т3", 1, 103, 2);
        insert(sub, "Пусто");
        // Called after the rows are inserted; the dialog test calls it again once it has added its
        // own.
        tree->SetRootValue(0);
    }
    int32_t sub = 0;
};

TEST_F(Background, APassReportsEachPointThenZeroAndStoresShares) {
    TBackThread t;
    t.SetActive(true);
    // Activation without a tree is ignored, and no error is raised.
    EXPECT_FALSE(t.Active()); // no tree yet
    t.SetVTAscue(tree.get());
    TAscueNode *start = find("ПС");
    ASSERT_NE(start, nullptr);
    std::vector<uint32_t> steps;
    // Runs one whole pass in which every point answers with the same fraction. Node and handlers
    // are set anew each time, because a finished pass drops its query handler, as the last check
    // here shows.
    auto pass = [&](TFraction perPoint) {
        steps.clear();
        t.SetNode(start);
        t.OnBackQuery = [perPoint](TAscueNode *) { return perPoint; };
        t.OnNextStep = [&](uint32_t s, const std::string &) { steps.push_back(s); };
        t.SetActive(true);
        EXPECT_TRUE(t.Active());
        // A step of 0 marks the end of a pass. The wait keeps the event loop running, with a limit
        // of 20 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !steps.empty() && steps.back() == 0; }, 20000));
        EXPECT_FALSE(t.Active()); // a pass ends with the timer off
        EXPECT_FALSE(static_cast<bool>(t.OnBackQuery));
    };
    // The counter goes on from whatever ran earlier in the process, so the steps are compared with
    // its value at the start.
    const uint32_t c0 = BackCycle();
    pass({1, 2});
    EXPECT_EQ(steps, (std::vector<uint32_t>{c0 + 1, c0 + 2, c0 + 3, 0}));
    // Both points of the group answer 1 of 2, which makes 50 percent; the third point keeps the
    // top node at the same share.
    EXPECT_EQ(find("Группа")->Data.ObjData, 50);
    EXPECT_EQ(find("Пусто")->Data.ObjData, 0); // no points: an infinite fraction counts as 0
    EXPECT_EQ(start->Data.ObjData, 50);
    const int repaints = t.Repaints();
    EXPECT_EQ(repaints, 2); // the two structural nodes changed from -1
    // The same shares again: nothing written or repainted.
    pass({1, 2});
    EXPECT_EQ(t.Repaints(), repaints);
    // Chart requests wait for this event, so a finished pass has to leave it set.
    EXPECT_TRUE(BackEvent().IsSet());
    // Another share: the group changes.
    pass({1, 1});
    EXPECT_EQ(find("Группа")->Data.ObjData, 100);
    EXPECT_EQ(t.Repaints(), repaints + 1);
}

TEST_F(Background, DestroyedBetweenTwoPointsJoinsCleanly) {
    // Held by pointer so that the test picks the moment of destruction.
    auto t = std::make_unique<TBackThread>();
    t->SetVTAscue(tree.get());
    t->SetNode(find("ПС"));
    int steps = 0;
    t->OnNextStep = [&](uint32_t, const std::string &) { ++steps; };
    t->SetActive(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return steps >= 1; }, 20000));
    // The destructor has to wake the suspended worker and join it, or the test would hang here. It
    // also ends the callbacks while the counter they use still exists.
    t.reset(); // suspended between two points
    EXPECT_TRUE(BackEvent().IsSet());
}

// One row of the rules: the focused node and the two permissions, then the buttons expected to be
// enabled, the one checked at opening and the answer it leads to.
struct ObjCase {
    const char *node;
    bool allowUSPD, allowTU;
    bool uspd, tu, clone; // enabled
    // The object name of the radio button, by which findChild looks it up.
    const char *checked;
    TNewObjectsKinds answer;
};

TEST_F(Background, NewObjectDialogRules) {
    const int32_t uspd = insert(sub, "УСПД 7", 2, 7, 2);
    insert(uspd, "Т7", 1, 107, 2);
    tree->SetRootValue(0);
    // The permissions are only part of the rule. With both given, a controller node offers a new
    // point, a point node offers a clone but no controller, and the group offers a controller but
    // no point. With neither, only the unlinked object is left.
    const std::vector<ObjCase> cases = {
        {"УСПД 7", true, true, true, true, false, "RBtnTU", nokTU},
        {"УСПД 7", true, false, true, false, false, "RBtnUSPD", nokUSPD},
        {"УСПД 7", false, false, false, false, false, "RBtnUnlinked", nokUnlinked},
        {"Т3", true, true, false, true, true, "RBtnTUclone", nokTUclone},
        {"Т3", true, false, false, false, false, "RBtnUnlinked", nokUnlinked},
        {"Группа", true, true, true, false, false, "RBtnUnlinked", nokUnlinked},
    };
    for (const ObjCase &c : cases) {
        TAscueNode *n = find(c.node);
        ASSERT_NE(n, nullptr) << c.node;
        tree->FocuseNode(n);
        bool shot = false;
        // Must be set up before AddNewObj, which does not return until the dialog is closed.
        testing_support::WhenModal answer([&](QWidget *d) {
            auto *dlg = qobject_cast<TDlgNewObj *>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(DlgNewObj, dlg);
            EXPECT_EQ(dlg->size(), QSize(302, 172));
            EXPECT_TRUE(dlg->windowTitle().startsWith("Новый объект "));
            EXPECT_TRUE(dlg->RBtnUnlinked->isEnabled());
            EXPECT_EQ(dlg->RBtnUSPD->isEnabled(), c.uspd) << c.node;
            EXPECT_EQ(dlg->RBtnTU->isEnabled(), c.tu) << c.node;
            EXPECT_EQ(dlg->RBtnTUclone->isEnabled(), c.clone) << c.node;
            EXPECT_TRUE(dlg->findChild<QRadioButton *>(c.checked)->isChecked()) << c.node;
            if (!shot && c.answer == nokTU) {
                testing_support::grabToPng(dlg, "AscueCharts_new_object");
                shot = true;
            }
            // Accepts the dialog as it opened, so the answer must match the button checked by
            // default.
            QTest::mouseClick(dlg->BitBtn4, Qt::LeftButton);
        });
        EXPECT_EQ(AddNewObj(tree.get(), c.allowUSPD, c.allowTU), c.answer) << c.node;
        // Shows that the dialog did open; otherwise the checks inside the lambda would be skipped
        // unnoticed.
        EXPECT_TRUE(answer.ran());
        EXPECT_EQ(DlgNewObj, nullptr);
    }
    // Cancelling: nothing, and the selection is the focused node alone.
    TAscueNode *t3 = find("Т3");
    // Adds a second row to the selection, so that the last check can show it being dropped.
    tree->selectionModel()->select(tree->Model()->indexOf(find("Группа")), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree->FocuseNode(t3);
    testing_support::WhenModal cancel([](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(AddNewObj(tree.get(), true, true), nokNothing);
    EXPECT_EQ(tree->SelectedNodes(), (std::vector<TAscueNode *>{t3}));
}

} // namespace
