// The page "Архивные копии": the date kept at the start of its period, the stored values and the
// connection test of the archive server.
#include "ArchivePage.h"

#include "Platform/InstallSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace jlgcfg;

namespace {

double tdate(int y, int m, int d) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

TEST(JLoggerCfgArchivePage, DateFollowsTheCyclicity) {
    TArchivePage page;
    int changes = 0;
    page.OnChange = [&] { ++changes; };
    TJDB db(nullptr);
    db.CreateArchives = true;
    db.ArchiveCfg.Cyclicity = 2;
    db.ArchiveCfg.NextStartDate = tdate(2026, 1, 1);
    page.Load(db);
    EXPECT_EQ(changes, 0);
    page.DPickNextStartDateDBArch->setDate(QDate(2026, 3, 17));
    EXPECT_EQ(page.DPickNextStartDateDBArch->date(), QDate(2026, 3, 1));
    page.CmbBoxCyclicityDBArch->setCurrentIndex(5);
    EXPECT_EQ(page.DPickNextStartDateDBArch->date(), QDate(2026, 1, 1));
    EXPECT_GT(changes, 0);
    page.Store(db);
    EXPECT_EQ(db.ArchiveCfg.Cyclicity, 5);
    EXPECT_EQ(db.ArchiveCfg.NextStartDate, tdate(2026, 1, 1));

    // A cyclicity beyond the list shows none and is stored as 5.
    db.ArchiveCfg.Cyclicity = 9;
    page.Load(db);
    EXPECT_EQ(page.CmbBoxCyclicityDBArch->currentIndex(), -1);
    page.Store(db);
    EXPECT_EQ(db.ArchiveCfg.Cyclicity, 5);
}

TEST(JLoggerCfgArchivePage, EnablingAndConnectionTest) {
    TArchivePage page;
    page.FillStations({{"Центральная", 0, "127.0.0.1"}});
    TJDB db(nullptr);
    db.CreateArchives = false;
    db.ArchiveCfg.ServerIsStation = true;
    db.ArchiveCfg.ServerStationId = 7; // no such station
    db.ArchiveCfg.User = install::adminUser();
    db.ArchiveCfg.Password = install::adminPassword();
    page.Load(db);
    EXPECT_FALSE(page.EdFolderDBArch->isEnabled());
    page.ChBoxCreateArchives->setChecked(true);
    EXPECT_TRUE(page.EdFolderDBArch->isEnabled());
    EXPECT_FALSE(page.BtnLoadFolderDBArch->isEnabled());
    EXPECT_EQ(page.EdPasswDBArch->echoMode(), QLineEdit::Password);

    // From the project with no station selected: an empty server, an error.
    std::string text;
    EXPECT_FALSE(page.TestConnection(text));
    EXPECT_EQ(text.rfind("Ошибка при подключении к серверу архивных БД:\n", 0), 0u) << text;

    // Not from the project, no server name: "LocalHost", this computer's services manager.
    page.ChBoxSrvDBArchIsStation->setChecked(false);
    EXPECT_TRUE(page.BtnLoadFolderDBArch->isEnabled());
    EXPECT_EQ(page.ServerName(), "LocalHost");
    EXPECT_TRUE(page.TestConnection(text)) << text;
    EXPECT_EQ(text.rfind("Соединение с сервером архивных БД успешно установлено за ", 0), 0u) << text;
    page.EdServerDBArch->setText("archive-host");
    EXPECT_FALSE(page.BtnLoadFolderDBArch->isEnabled());
    page.Store(db);
    EXPECT_EQ(db.ArchiveCfg.Server, "archive-host");
    EXPECT_FALSE(db.ArchiveCfg.ServerIsStation);
    EXPECT_EQ(db.ArchiveCfg.ServerStationId, -1);
}

} // namespace
