// The binding of the metering add-on against a test AscueCharts.so placed in a program folder of
// each case's own: the load error and the retry, a missing entry point, the start result, a fresh
// record on each start and the events only while bound.
#include "AscueAddon.h"
#include "AscueAddonDouble.h"

#include "CommonUnits/ASCUEaddonUnit.h"
#include "ModalWindow.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"

#include "Platform/MessageBox.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testing_support::LogCapture;

const std::string kLoadFailed = "Не удалось загрузить библиотеку АСКУЭ\n!";
const std::string kInitFailed = "Ошибка при инициализации библиотеки АСКУЭ !";
const std::string kStartFailed = "Ошибка при запуске библиотеки АСКУЭ !";

using Double = ascue_test::AddonDouble;

class AscueAddon : public ::testing::Test {
  protected:
    void SetUp() override { platform::clearMessageAnswers(); }
    void TearDown() override { platform::clearMessageAnswers(); }

    // The variant of the double as the folder's AscueCharts.so.
    void install(const char *variant) {
        QFile::remove(QString::fromStdString(addonPath()));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(variant), QString::fromStdString(addonPath())));
    }
    // A loaded library is found again by its path: every file gets a folder of its own.
    void newFolder() { folder = std::make_unique<testing_support::TempFolder>(); }
    std::string addonPath() const { return folder->file("AscueCharts.so"); }
    // One request; a box it shows is answered and becomes a log line.
    static bool open(TAscueChartsAddon &addon, const TAscueChartsAddon::Filler &fill = {}) {
        platform::queueMessageAnswer(platform::MessageAnswer::Ok);
        return addon.OpenAscueChartsAddon(fill);
    }

    std::unique_ptr<testing_support::TempFolder> folder = std::make_unique<testing_support::TempFolder>();
};

TEST_F(AscueAddon, TheFileIsTakenFromTheProgramFolderByItsAbsolutePath) {
    EXPECT_EQ(TAscueChartsAddon("/opt/x").Path(), "/opt/x/AscueCharts.so");
    EXPECT_EQ(TAscueChartsAddon("/opt/x/").Path(), "/opt/x/AscueCharts.so");
    EXPECT_EQ(TAscueChartsAddon("plugins").Path(), platform::programFolder() + "plugins/AscueCharts.so");
    EXPECT_EQ(ProgramAscueChartsAddon().Path(), platform::programFolder() + "AscueCharts.so");
}

// A file that does not load: its error after the message, nothing bound, and the next request
// loads again.
TEST_F(AscueAddon, ALoadErrorIsShownAndTheNextRequestLoadsAgain) {
    struct Case {
        const char *name;
        const char *contents; // null: no file
        const char *error;    // part of the loader's error text
    };
    const Case cases[] = {
        {"missing", nullptr, "No such file"},
        {"not a library", "AscueCharts: not a shared object, only text that fills more than an ELF header would take.\n", "invalid ELF header"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        newFolder();
        if (c.contents) {
            QFile f(QString::fromStdString(addonPath()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contents);
        }
        TAscueChartsAddon addon(folder->path());
        LogCapture log;
        for (int attempt = 0; attempt < 2; ++attempt) {
            log.clear();
            EXPECT_FALSE(open(addon));
            ASSERT_EQ(log.count(kLoadFailed), 1) << log.all();
            // The message names the file as loaded, then the loader's reason.
            const std::string all = log.all();
            EXPECT_NE(all.find(kLoadFailed + addonPath()), std::string::npos) << all;
            EXPECT_NE(all.find(c.error), std::string::npos) << all;
            EXPECT_FALSE(addon.Loaded());
            EXPECT_FALSE(addon.Bound());
        }
        // Not bound: the events go nowhere.
        addon.EventAscueChartsAddon(2, 1);
        install(ASCUE_DOUBLE);
        log.clear();
        EXPECT_TRUE(open(addon));
        EXPECT_TRUE(log.empty()) << log.all();
        EXPECT_TRUE(addon.Bound());
        Double d(addonPath());
        ASSERT_TRUE(d.loaded());
        EXPECT_EQ(d.runs(), 1);
        EXPECT_TRUE(d.events().empty());
        d.closeWindow();
    }
}

// A package without one of the two entry points is never started and never told an event; the
// message comes on every request, even once a complete file replaced it (bound once, after loading).
TEST_F(AscueAddon, AMissingEntryPointRefusesEveryRequest) {
    const std::pair<const char *, const char *> variants[] = {{"no EventAscueChartsAddon", ASCUE_DOUBLE_NO_EVENT},
                                                              {"no RunAscueChartsAddon", ASCUE_DOUBLE_NO_RUN}};
    for (const auto &[name, variant] : variants) {
        SCOPED_TRACE(name);
        newFolder();
        const std::string path = addonPath();
        install(variant);
        TAscueChartsAddon addon(folder->path());
        LogCapture log;
        int fills = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            log.clear();
            EXPECT_FALSE(open(addon, [&](TASCUEAddonInit &) { ++fills; }));
            EXPECT_EQ(log.count(kInitFailed), 1) << log.all();
            EXPECT_EQ(log.count(kLoadFailed), 0) << log.all();
            EXPECT_TRUE(addon.Loaded());
            EXPECT_FALSE(addon.Bound());
            addon.EventAscueChartsAddon(1, 7);
            addon.EventAscueChartsAddon(2, 1);
            if (attempt == 0) {
                QFile::remove(QString::fromStdString(path));
                ASSERT_TRUE(QFile::copy(QString::fromUtf8(ASCUE_DOUBLE), QString::fromStdString(path)));
            }
        }
        EXPECT_EQ(fills, 0);
        Double d(addon.Path());
        ASSERT_TRUE(d.loaded());
        EXPECT_EQ(d.runs(), 0);
        EXPECT_TRUE(d.events().empty());
    }
}

// Each start fills a fresh record; a start answered other than 0 shows its message and the
// add-on stays bound.
TEST_F(AscueAddon, EachStartFillsAFreshRecordAndReportsAFailedStart) {
    install(ASCUE_DOUBLE);
    TAscueChartsAddon addon(folder->path());
    LogCapture log;
    int fills = 0;
    uint8_t setupMode = 1;
    const auto fill = [&](TASCUEAddonInit &r) {
        // Fresh: nothing of an earlier start is left in it.
        EXPECT_EQ(r.EditMode, 0);
        EXPECT_EQ(r.IDJrnlUSPD, 0);
        EXPECT_EQ(r.ShowDocRecord, nullptr);
        ++fills;
        r.EditMode = setupMode;
        r.IDJrnlUSPD = 100 + fills;
    };
    ASSERT_TRUE(open(addon, fill));
    Double d(addonPath());
    ASSERT_TRUE(d.loaded());
    EXPECT_EQ(d.record().EditMode, 1);
    EXPECT_EQ(d.record().IDJrnlUSPD, 101);

    d.setRunResult(3);
    setupMode = 0;
    EXPECT_FALSE(open(addon, fill));
    EXPECT_EQ(log.count(kStartFailed), 1) << log.all();
    EXPECT_EQ(d.runs(), 2);
    EXPECT_EQ(d.record().EditMode, 0);
    EXPECT_EQ(d.record().IDJrnlUSPD, 102);
    EXPECT_TRUE(addon.Bound());

    d.setRunResult(-1);
    EXPECT_FALSE(open(addon, fill));
    EXPECT_EQ(log.count(kStartFailed), 2) << log.all();

    d.setRunResult(0);
    log.clear();
    EXPECT_TRUE(open(addon, fill));
    EXPECT_TRUE(log.empty()) << log.all();
    EXPECT_EQ(d.runs(), 4);
    EXPECT_EQ(fills, 4);
    d.closeWindow();
}

TEST_F(AscueAddon, EventsReachTheAddonOnlyWhileBound) {
    install(ASCUE_DOUBLE);
    TAscueChartsAddon addon(folder->path());
    // Before the first request nothing is loaded: the events are dropped, not a reason to load.
    addon.EventAscueChartsAddon(1, 5);
    addon.EventAscueChartsAddon(2, 1);
    EXPECT_FALSE(addon.Loaded());
    LogCapture log;
    ASSERT_TRUE(open(addon));
    Double d(addonPath());
    ASSERT_TRUE(d.loaded());
    EXPECT_TRUE(d.events().empty());
    addon.EventAscueChartsAddon(1, 42);
    addon.EventAscueChartsAddon(2, 1);
    addon.EventAscueChartsAddon(2, 0);
    EXPECT_EQ(d.events(), (std::vector<std::string>{"1,42,null", "2,1,null", "2,0,null"}));
    d.closeWindow();
}

// What a person sees: the load error box over the missing file.
TEST_F(AscueAddon, TheLoadErrorBoxAsShown) {
    qunsetenv("VERAN_NO_MESSAGE_BOXES");
    TAscueChartsAddon addon(folder->path());
    QString text;
    testing_support::WhenModal answer([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            text = box->text();
            EXPECT_FALSE(testing_support::grabToPng(box, "Metering_AscueAddon_LoadError").empty());
            box->accept();
        } else {
            w->close();
        }
    });
    EXPECT_FALSE(addon.OpenAscueChartsAddon({}));
    qputenv("VERAN_NO_MESSAGE_BOXES", "1");
    EXPECT_TRUE(answer.ran());
    EXPECT_TRUE(text.startsWith(QString::fromStdString(kLoadFailed + addonPath()))) << text.toStdString();
}

} // namespace
