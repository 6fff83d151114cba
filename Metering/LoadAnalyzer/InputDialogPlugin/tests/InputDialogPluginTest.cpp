// The manual-input library loaded as its hosts load it, with a record over the real archive
// reader: the dialog is driven by keys and clicks, and the readings are read back.
#include "ASCUEaddonUnit.h"

#include "ArchiveTestProject.h"
#include "Screenshot.h"
#include "TempProject.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using platform::format::encodeDateTime;

namespace {

// A global, because the record takes plain function pointers that carry no context. SetUp fills it
// from the temporary project, and the last test empties it to change what guidOf reports.
std::string g_guid;
const char *guidOf(int32_t) { return g_guid.c_str(); }
// The converted name is static so that the returned pointer stays valid after the call.
const char *nameOf(int32_t) {
    static const std::string n = platform::toCp1251("Ввод 1 (ТП-7)");
    return n.c_str();
}

// The hosts' part is played by a TASCUEAddonInit record filled with functions of TPR_access.so.
// Each test opens the dialog through run() and reads the archive back through stored().
class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tpr.load(testing_support::binDir() + "/TPR_access.so")) << tpr.error();
        auto init = tpr.function<int32_t (*)(const char *, void *)>("INITIALIZE");
        // Looked up before INITIALIZE is called, because gtest runs TearDown even after a failed
        // ASSERT in SetUp. If the library did not load, deinit stays null and TearDown skips it.
        deinit = tpr.function<int32_t (*)()>("DEINITIALIZE");
        auto createGroup = tpr.function<int32_t (*)(const char *, int32_t, const char *, uint8_t)>("R_CREATEGROUP");
        ASSERT_TRUE(init && deinit && createGroup);
        ASSERT_EQ(init(proj.project.projectFile().c_str(), nullptr), 0);
        g_guid = proj.guid;
        createGroup(g_guid.c_str(), 0, platform::toCp1251("АСКУЭ").c_str(), 1);
        api.GetDBTPGUID = guidOf;
        api.GetDefaultNameTU = nameOf;
        api.GetDBParamID = tpr.function<TAscueGetDBParamIDFn>("R_GETPARAMID");
        api.TPR_AddParam = tpr.function<TAscueAddParamFn>("R_ADDPARAM");
        api.AddSamplesUTC = tpr.function<TAscueAddSamplesUTCFn>("R_ADDSAMPLESUTC");
        api.GetDBParamsDataUTC = tpr.function<TAscueGetDBParamsDataUTCFn>("GETDBPARAMSDATAUTC");
        api.LocalTimeToUTC = tpr.function<TAscueDateFn>("LOCALTIMETOUTC");
        api.UTCToLocalTime = tpr.function<TAscueDateFn>("UTCTOLOCALTIME");
        ASSERT_TRUE(plugin.load(testing_support::binDir() + "/InputDialogPlugin.so")) << plugin.error();
        execute = plugin.function<void (*)(TASCUEAddonInit *, int32_t, double *)>("Execute");
        ASSERT_TRUE(execute);
        platform::clearMessageAnswers();
    }
    void TearDown() override {
        if (deinit)
            deinit();
    }
    // Value kind -> (local time, value) of every sample of the point around a day.
    std::map<int, std::pair<double, float>> stored(int32_t point, double day) {
        // Samples come back with only their parameter id, so this map leads from the id to the
        // value kind that the result is keyed by.
        std::map<int32_t, int> kindOf;
        std::vector<int32_t> ids;
        // Relies on the begin-of-day kinds being consecutive numbers from A+ to R-.
        for (int k = tuVal_EAdirectBeginDay; k <= tuVal_ERbackBeginDay; ++k) {
            const TR_PasspAddr a{0, ASCUE_PASSP_TYPE, static_cast<int16_t>(k), point};
            const int32_t id = api.GetDBParamID(g_guid.c_str(), &a);
            // A kind with no parameter in the archive is left out, so a reading that was not
            // written simply has no entry in the result.
            if (id > 0) {
                ids.push_back(id);
                kindOf[id] = k;
            }
        }
        // The callback is a plain function pointer, so its lambda cannot capture; what it needs
        // travels through the void pointer.
        struct Ctx {
            std::map<int32_t, int> *kindOf;
            TASCUEAddonInit *api;
            std::map<int, std::pair<double, float>> out;
        } ctx{&kindOf, &api, {}};
        auto cb = [](void *u, const TParamDataRecord *r) -> uint8_t {
            auto *c = static_cast<Ctx *>(u);
            // Samples of any other quality are dropped. A second accepted sample of the same kind
            // replaces the first, so the map size counts kinds, not samples.
            if (r->TagQuality == 192)
                c->out[(*c->kindOf)[r->ParamID]] = {c->api->UTCToLocalTime(r->RecordTime), r->Value.AsFloat};
            return 1;
        };
        // With no parameters the read is skipped and the map stays empty. The window is wider than
        // the day: for 3 March it runs from 2 March to 5 March local time, so a sample stored at a
        // wrong hour is still found and fails the time check.
        if (!ids.empty())
            api.GetDBParamsDataUTC(g_guid.c_str(), static_cast<int32_t>(ids.size()), ids.data(),
                                   api.LocalTimeToUTC(day - 1), api.LocalTimeToUTC(day + 2), cb, &ctx);
        return ctx.out;
    }
    // Runs Execute with the steps done on its dialog once it is shown.
    double run(int32_t point, double date, const std::function<void(QWidget *)> &steps) {
        bool reached = false;
        // Queued before Execute, which blocks in the dialog's own event loop; the timer fires
        // inside that loop. The steps must close the dialog, or Execute does not return.
        QTimer::singleShot(0, [&] {
            QWidget *dlg = QApplication::activeModalWidget();
            // A failed ASSERT leaves only this lambda, so reached stays false and the check after
            // Execute reports it too.
            ASSERT_NE(dlg, nullptr);
            reached = true;
            steps(dlg);
        });
        execute(&api, point, &date);
        EXPECT_TRUE(reached);
        return date;
    }

    // Members are destroyed in reverse order: the plug-in, then the archive reader, then the
    // project whose files they work on.
    archivedb::ArchiveTestProject proj{std::vector<archivedb::TestParam>{}};
    platform::Module tpr, plugin;
    int32_t (*deinit)() = nullptr;
    void (*execute)(TASCUEAddonInit *, int32_t, double *) = nullptr;
    TASCUEAddonInit api{};
};

TEST_F(Input, ReadingsOfTheChosenDayAreWrittenAtItsStart) {
    // The offered date carries a time of day, 14:20, while the expected result is a midnight, so
    // the test also shows that the time is dropped.
    const double offered = encodeDateTime(2026, 3, 5, 14, 20);
    const double chosen = encodeDateTime(2026, 3, 3);
    const double got = run(101, offered, [&](QWidget *dlg) {
        auto *date = dlg->findChild<QDateEdit *>("EdDate");
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "Ввод показаний счетчиков");
        EXPECT_EQ(date->date(), QDate(2026, 3, 5));
        date->setFocus();
        // With the day section selected, the typed "03" replaces the day alone and 5 March becomes
        // 3 March.
        date->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(date, "03");
        // One reading uses a decimal comma and another a point; both have to be read as fractions.
        QTest::keyClicks(dlg->findChild<QLineEdit *>("EdAdirect"), "1234,5");
        QTest::keyClicks(dlg->findChild<QLineEdit *>("EdAback"), "12");
        QTest::keyClicks(dlg->findChild<QLineEdit *>("EdRdirect"), "700.25");
        testing_support::grabToPng(dlg, "InputDialogPlugin");
        QTest::mouseClick(dlg->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
    });
    EXPECT_DOUBLE_EQ(got, chosen);
    const auto s = stored(101, chosen);
    ASSERT_EQ(s.size(), 3u); // R- left empty is not written
    // Times are in days, so 1e-6 allows about 0.09 s of rounding in the conversion to UTC and
    // back.
    EXPECT_NEAR(s.at(tuVal_EAdirectBeginDay).first, chosen, 1e-6);
    EXPECT_FLOAT_EQ(s.at(tuVal_EAdirectBeginDay).second, 1234.5f);
    EXPECT_FLOAT_EQ(s.at(tuVal_EAbackBeginDay).second, 12);
    EXPECT_FLOAT_EQ(s.at(tuVal_ERdirectBeginDay).second, 700.25f);
}

TEST_F(Input, BadInputKeepsTheDialogAndCancelKeepsTheDate) {
    const double offered = encodeDateTime(2026, 3, 5);
    bool stillOpen = false;
    const double got = run(102, offered, [&](QWidget *dlg) {
        QTest::keyClicks(dlg->findChild<QLineEdit *>("EdAdirect"), "12x");
        QTest::mouseClick(dlg->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
        // Noted inside the steps, because the dialog no longer exists once Execute has returned.
        stillOpen = dlg->isVisible();
        // The counts are cumulative: the malformed number asks once, and the empty form brings the
        // total to two.
        EXPECT_EQ(platform::messageBoxesAsked(), 1);
        dlg->findChild<QLineEdit *>("EdAdirect")->clear();
        QTest::mouseClick(dlg->findChild<QPushButton *>("BtnOk"), Qt::LeftButton); // nothing entered
        EXPECT_EQ(platform::messageBoxesAsked(), 2);
        QTest::mouseClick(dlg->findChild<QPushButton *>("BtnCancel"), Qt::LeftButton);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_DOUBLE_EQ(got, offered);
    EXPECT_TRUE(stored(102, offered).empty());
}

TEST_F(Input, APointWithoutArchiveIsRefused) {
    // Done after SetUp has created the group, so only the lookup of the point's archive changes
    // while the libraries stay initialised.
    g_guid.clear();
    const double offered = encodeDateTime(2026, 3, 5);
    bool stillOpen = false;
    run(103, offered, [&](QWidget *dlg) {
        QTest::keyClicks(dlg->findChild<QLineEdit *>("EdAdirect"), "5");
        QTest::mouseClick(dlg->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
        stillOpen = dlg->isVisible();
        QTest::mouseClick(dlg->findChild<QPushButton *>("BtnCancel"), Qt::LeftButton);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(platform::messageBoxesAsked(), 1);
}

} // namespace
