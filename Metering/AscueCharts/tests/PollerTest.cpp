// The poll task window against the meter poller's own queue: the window's requests are claimed
// and finished by the poller's queue on the same journal database, in another connection.
#include "FrmTask.h"

#include "DataModule.h"
#include "DutyClock.h"
#include "PollQueue.h"
#include "SettingsFiles.h"
#include "TreeFixture.h"

#include "Platform/FirebirdEnv.h"

#include <QAction>
#include <QLabel>
#include <QPointer>

namespace {

std::map<int32_t, int32_t> g_uspdOf{{5, 3}, {8, 12}};
int32_t uspdOf(int32_t tu) { return g_uspdOf.count(tu) ? g_uspdOf[tu] : 0; }

// The poller's clock runs a few seconds after the window's: its claims and outcomes come after
// the requests, as they do when a poll takes its time.
class LaterClock : public dutyascue::DutyClock {
  public:
    double Now() const override { return dutyascue::DutyClock::Now() + 5.0 / 86400.0; }
};
LaterClock g_later;

class Poller : public tree_test::Tree {
  protected:
    void SetUp() override {
        tree_test::Tree::SetUp();
        api.GetIdUSPDbyIdTU = uspdOf;
        DispAPI = api;
        db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'U', 1)");
        for (int id : {3, 12}) {
            db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (?, 1)", {int64_t{id}});
            db.exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE, FORCED_POLL_REQ) VALUES (?, 0, 0, 0)",
                    {int64_t{id}});
        }
        dutyascue::setDutyClock(&g_later);
        platform::ensureFirebirdEnvironment();
        dm = std::make_unique<TDM>();
        dm->SetLocation(journaldb::locateDatabase(file, "/"));
        dm->UserName = "SYSDBA";
        dm->Connect(false);
    }
    void TearDown() override {
        delete w.data();
        dm.reset();
        dutyascue::setDutyClock(nullptr);
        DispAPI = TASCUEAddonInit{};
        tree_test::Tree::TearDown();
    }
    QString statusOf(int point) {
        for (size_t i = 0; i < w->Nodes().size(); ++i)
            if (w->Nodes()[i]->PointId == point)
                return w->Tree->topLevelItem(static_cast<int>(i))->text(2);
        return {};
    }
    std::unique_ptr<TDM> dm;
    QPointer<TFmTask> w;
};

TEST_F(Poller, RequestsArePolledByTheQueue) {
    w = FrmTask::Execute("5,8");
    ASSERT_TRUE(w);
    w->ActPollAll->trigger();
    w->TimerTimer();
    EXPECT_EQ(statusOf(5), QStringLiteral("в очереди"));
    EXPECT_EQ(statusOf(8), QStringLiteral("в очереди"));
    EXPECT_TRUE(w->IfTaskActive());

    // A poller that serves requests only claims both, one succeeds and one finds no connection.
    dutyascue::TPollQueue queue(*dm, dutyascue::QueueSettings{3, 60, 180, 1});
    const int32_t first = queue.SelectNextController(-1);
    const int32_t second = queue.SelectNextController(-1);
    ASSERT_EQ(std::set<int32_t>({first, second}), std::set<int32_t>({3, 12})) << queue.LastError();
    double begin = 0, end = 0;
    EXPECT_TRUE(queue.ReadForcedPollWindow(3, begin, end));
    w->TimerTimer();
    EXPECT_EQ(statusOf(5), QStringLiteral("опрашивается"));
    EXPECT_EQ(statusOf(8), QStringLiteral("опрашивается"));
    ASSERT_TRUE(queue.FinishPoll(3, 1)) << queue.LastError();
    ASSERT_TRUE(queue.FinishPoll(12, -1)) << queue.LastError();
    w->TimerTimer();
    EXPECT_EQ(statusOf(5), QStringLiteral("опрошен"));
    EXPECT_EQ(statusOf(8), QStringLiteral("нет связи"));
    EXPECT_FALSE(w->IfTaskActive());
    EXPECT_FALSE(w->Tree->topLevelItem(0)->text(3).isEmpty());
    EXPECT_EQ(w->Panels[2]->text(), QStringLiteral("опрошено: 1"));
    EXPECT_EQ(w->Panels[3]->text(), QStringLiteral("нет связи: 1"));
}

} // namespace
