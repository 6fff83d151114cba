// The start with the real rights library (a users database on the embedded engine with this
// program's action table) and the real events library (its server writes the events database).
#include "JLgCfgMain.h"
#include "JLgCfgTestSupport.h"

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/MessageBox.h"
#include "RightsProject.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace jlgcfg;

namespace {

using testing_support::processEvents;

class RightsEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::clearMessageAnswers();
        jlgcfg_test::writeProject(project);
        // A login dialog the rights library offers after a refusal has nobody to answer it.
        refuser.setInterval(50);
        QObject::connect(&refuser, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->reject();
        });
        refuser.start();
    }
    void TearDown() override {
        jlgcfg_test::stopForm(form);
        platform::clearMessageAnswers();
    }
    bool start() { return jlgcfg_test::startForm(form, project); }
    void stop() { jlgcfg_test::stopForm(form); }
    // The texts of the events of this program's group in the events database, once the events
    // server has written them (bounded wait).
    std::vector<std::string> recorded(size_t atLeast) {
        std::vector<std::string> texts;
        QElapsedTimer t;
        t.start();
        do {
            texts.clear();
            try {
                fb::Attachment db;
                db.attach(rights.eventsFile(), "SYSDBA", "");
                for (const auto &r : db.query("SELECT E.EVENT_TEXT FROM LIST_EVENTS E JOIN GROUPS_LIST G ON "
                                              "G.GROUP_ID = E.GROUP_ID WHERE G.GROUP_NAME = 'JLOGGERCFG' "
                                              "ORDER BY E.EVENT_TIMESTAMP"))
                    texts.push_back(platform::fromCp1251(fb::asText(r[0])));
                db.commit();
            } catch (const std::exception &) {
            }
            if (texts.size() >= atLeast)
                break;
            processEvents(200);
        } while (t.elapsed() < 30000);
        return texts;
    }

    testing_support::TempProject project;
    testing_support::RightsProject rights{project, "JLoggerCfg"};
    std::unique_ptr<TfrmJLgCfgMain> form;
    QTimer refuser;
};

TEST_F(RightsEvents, AGrantedUserStartsAndTheStartIsRecorded) {
    for (const char *user : {"ADMIN", "Operator"}) {
        SCOPED_TRACE(user);
        rights.loginAs(user);
        ASSERT_TRUE(start());
        EXPECT_EQ(form->windowTitle().toStdString(), std::string("Настройка БД ТП - Test project [") + user + "]");
        stop();
    }
    const std::string run = "Запуск модуля настройки баз данных технологических параметров";
    const std::string close = "Закрытие модуля настройки баз данных технологических параметров";
    EXPECT_EQ(recorded(4), (std::vector<std::string>{run, close, run, close}));
}

TEST_F(RightsEvents, AUserWithoutTheRightToRunIsRefusedAndNothingIsRecorded) {
    rights.loginAs("Guest");
    EXPECT_FALSE(start());
    EXPECT_TRUE(form->Aborted);
    EXPECT_FALSE(form->isVisible());
    stop();
    rights.loginAs("ADMIN");
    ASSERT_TRUE(start());
    stop();
    // Only the granted run reached the database.
    EXPECT_EQ(recorded(2), (std::vector<std::string>{"Запуск модуля настройки баз данных технологических параметров",
                                                     "Закрытие модуля настройки баз данных технологических параметров"}));
}

} // namespace
