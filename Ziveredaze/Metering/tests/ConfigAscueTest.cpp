// The metering settings: ASCUE.ini read back by another reader, the poll module's entry in MODS.ini,
// and the dialog with and without the database and outside setup mode.
#include "ConfigASCUE.h"
#include "JournalDbFixture.h"
#include "Screenshot.h"

#include "CommonUnits/StationServerFiles.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSpinBox>
#include <QTabWidget>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the writers and readers of the metering settings, and the dialog on top of them, against
// real files in a project of each test's own. A test lays out ini files or database rows, acts by
// direct calls or simulated clicks, then reads the files again. ASCUE.ini is also read by Python,
// so a mistake shared by the writer and its own reader still shows. The loaded settings are one
// global object, which Project clears before and after each test. An unreadable file gives an
// empty string here, the same as an empty file.
std::string readFile(const std::string &path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// The bytes go out without text translation, so the \r\n of the callers stays as written.
// ASSERT_TRUE leaves only this helper: the calling test runs on after a failed open.
void writeFile(const std::string &path, const std::string &bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The file as Python's configparser reads it: "section.key=value" lines in file order.
std::string configparser(const std::string &path) {
    QProcess p;
    // optionxform=str keeps the case of the keys, which configparser would otherwise lower. If
    // Python cannot be started the result is empty, which fails the caller's comparison instead of
    // skipping it.
    p.start("/usr/bin/python3",
            {"-c", "import configparser,sys\n"
                   "c=configparser.ConfigParser(strict=False)\nc.optionxform=str\n"
                   "c.read(sys.argv[1],encoding='cp1251')\n"
                   "for s in c.sections():\n  for k,v in c[s].items(): print(s+'.'+k+'='+v)\n",
             QString::fromStdString(path)});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().toStdString();
}

// Members are initialised in the order they are declared, so both paths are asked for only once
// the journal project exists. The constructor makes the folder of MODS.ini because opening a file
// for writing does not create it.
struct Project {
    jdb_test::JournalProject journals;
    std::string ascue = ascuecfg::ascueIniPath();
    std::string mods = ascuecfg::modsIniPath();
    Project() {
        journaldb::ascueSettings() = {};
        QDir().mkpath(QFileInfo(QString::fromStdString(mods)).absolutePath());
    }
    ~Project() { journaldb::ascueSettings() = {}; }
};

TEST(AscueIni, WrittenInOrderAndReadBack) {
    Project p;
    // A key the dialog never writes stays.
    writeFile(p.ascue, "[MOD]\r\nMaxPollTimeMin=45\r\n");
    journaldb::AscueSettings s;
    s.IDJrnlUSPD = 10;
    s.IDFieldPotrINN = 77;
    s.MaskTypSignal = 0x80000000u;
    // Bit n is the half-hour that starts n * 30 minutes after midnight. The file holds the mask in
    // two parts: bit 31 stays in AMScheduleMask, bit 47 becomes bit 47 - 32 = 15 of
    // PMScheduleMask, that is 32768.
    s.ScheduleMask = uint64_t(1) << 31 | uint64_t(1) << 47; // 15:30 and 23:30
    s.HistoryDepth = 5;
    s.COMPort = 3;
    s.QuanTarif = 2;
    s.Mode = 1;
    std::string error;
    ASSERT_TRUE(ascuecfg::writeAscueIni(p.ascue, s, &error)) << error;
    const std::string lines = configparser(p.ascue);
    // Masks are written as signed 32-bit numbers, so 0x80000000 appears as -2147483648. Ids that
    // were not set are written as -1, and the key that was there before keeps its place at the
    // head of [MOD].
    EXPECT_EQ(lines, "MOD.MaxPollTimeMin=45\nMOD.MaskTypSignal=-2147483648\nMOD.AMScheduleMask=-2147483648\n"
                     "MOD.PMScheduleMask=32768\nMOD.HistoryDepth=5\nMOD.Mode=1\n"
                     "Main.IDJrnlUSPD=10\nMain.IDFieldUSPD=-1\nMain.IDJrnlTU=-1\nMain.IDFieldTU=-1\n"
                     "Main.IDFieldRefUSPD=-1\nMain.IDFieldRefPotr=-1\nMain.IDFieldKTT=-1\nMain.IDFieldKTN=-1\n"
                     "Main.IDFieldWNumber=-1\nMain.IDJrnlPotr=-1\nMain.IDFieldPotrName=-1\n"
                     "Main.IDFieldPotrDogovor=-1\nMain.IDFieldPotrINN=77\nMain.EMULATE_GET_DATA=0\n"
                     "Main.COMPort=3\nMain.QuanTarif=2\n");
    const journaldb::AscueSettings back = journaldb::readAscueSettings(p.ascue);
    EXPECT_EQ(back.MaskTypSignal, 0x80000000u);
    // The negative AM half must be widened without its sign: a sign-extended one would also set
    // bits 32 to 63 and spoil the PM half.
    EXPECT_EQ(back.ScheduleMask, s.ScheduleMask);
    EXPECT_EQ(back.MaxPollTimeMin, 45);
    EXPECT_EQ(back.MinPollRetryMin, 180); // absent: the default
    EXPECT_EQ(back.IDFieldPotrINN, 77);
}

TEST(ModsIni, SectionsPerMode) {
    Project p;
    const std::string other = "[Archive]\r\nFileName=JLogger.dll\r\n; keep me\r\nDescription=Архив\r\n";
    struct Case {
        int sections; // DutyAscue.dll sections before
        int mode;
        int after;    // sections naming it after
        const char *description;
    };
    // Modes 0 and 1 leave exactly one section naming the poll module, mode 2 leaves none. With two
    // sections and mode 1, Ascue1 stays with the new description and Ascue2 goes. Its file name in
    // another letter case must still be recognised.
    for (const Case &c : {Case{0, 0, 1, "Диспетчер-АСКУЭ (авто)"}, Case{1, 0, 1, "Диспетчер-АСКУЭ (авто)"},
                          Case{2, 1, 1, "Диспетчер-АСКУЭ (по запросу)"}, Case{0, 2, 0, ""}, Case{1, 2, 0, ""},
                          Case{2, 2, 0, ""}, Case{0, 1, 1, "Диспетчер-АСКУЭ (по запросу)"}}) {
        SCOPED_TRACE(std::to_string(c.sections) + " sections, mode " + std::to_string(c.mode));
        std::string text = other;
        if (c.sections >= 1)
            text += "[Ascue1]\r\nFileName=dutyascue.DLL\r\nDescription=old\r\n";
        if (c.sections >= 2)
            text += "[Ascue2]\r\nFileName=DutyAscue.dll\r\n";
        writeFile(p.mods, platform::toCp1251(text));
        std::string error;
        ASSERT_TRUE(ascuecfg::writeModsIni(p.mods, c.mode, &error)) << error;
        const std::string bytes = readFile(p.mods);
        // The foreign section stands first, so comparing the prefix byte by byte shows that its
        // comment, line ends and cp1251 text are untouched.
        EXPECT_EQ(bytes.substr(0, platform::toCp1251(other).size()), platform::toCp1251(other));
        const auto modules = TStationServerFiles(journaldb::projectFile(), 0).loadModules();
        int named = 0;
        for (const ServerModuleEntry &m : modules)
            if (platform::IniFile::equalNoCase(m.fileName, "DutyAscue.dll")) {
                ++named;
                EXPECT_EQ(m.description, c.description);
                // An existing section keeps its name.
                EXPECT_EQ(m.subfolder, c.sections ? "Ascue1" : "DutyAscue");
            }
        EXPECT_EQ(named, c.after);
        EXPECT_EQ(ascuecfg::readPollMode(p.mods, p.ascue) == ascuecfg::PollOff, c.mode == 2);
    }
}

TEST(ConfigDialog, DatabaseAwayKeepsEverything) {
    Project p;
    writeFile(p.mods, "[DutyAscue]\r\nFileName=DutyAscue.dll\r\nDescription=x\r\n");
    writeFile(p.ascue, "[MOD]\r\nMode=1\r\n[Main]\r\nIDJrnlUSPD=10\r\nIDFieldTU=111\r\n");
    journaldb::ascueSettings() = journaldb::readAscueSettings(p.ascue);
    // The database file is gone.
    DM->Disconnect();
    QFile::remove(QString::fromStdString(p.journals.dbFile));
    TFormConfigASCUE dlg(true);
    dlg.FormShow();
    dlg.show();
    EXPECT_EQ(dlg.DutyAscueComboBox->currentIndex(), 1); // read without the database
    // With no database there is nothing to choose from, yet OK must keep the loaded ids 10 and 111
    // and not take the empty lists for "nothing chosen".
    EXPECT_EQ(dlg.cbJrnlUSPD->count(), 0);
    QTest::mouseClick(dlg.ButtonOk, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
    const journaldb::AscueSettings back = journaldb::readAscueSettings(p.ascue);
    EXPECT_EQ(back.IDJrnlUSPD, 10);
    EXPECT_EQ(back.IDFieldTU, 111);
    EXPECT_EQ(back.Mode, 1);
    // The entry started with the description "x", so this text shows that OK rewrote MODS.ini too.
    EXPECT_NE(readFile(p.mods).find(platform::toCp1251("(по запросу)")), std::string::npos);
}

TEST(ConfigDialog, ChoicesStoredAndWorkingModeReadOnly) {
    Project p;
    {
        // The attachment lives only in this block, so the rows are committed and it is gone before
        // a dialog opens. The SQL is converted to cp1251 to match the WIN1251 connection.
        fb::Attachment db;
        db.attach(p.journals.dbFile, "SYSDBA", {}, "WIN1251");
        fb::Transaction tr(db);
        for (const char *sql : {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (10, 'Контроллеры', 1)",
                                "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (11, 'Точки учета', 2)",
                                "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (101, 10, "
                                "'Название', 1, 37)",
                                "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (111, 11, "
                                "'Имя', 1, 37)"})
            tr.execute(platform::toCp1251(sql));
        tr.commit();
    }
    journaldb::AscueSettings &s = journaldb::ascueSettings();
    s.IDJrnlUSPD = 10;
    s.IDFieldUSPD = 101;
    s.IDJrnlTU = 99; // no longer exists
    s.IDFieldTU = 111;
    s.MaskTypSignal = 0;
    {
        TFormConfigASCUE dlg(false);
        dlg.FormShow();
        dlg.show();
        EXPECT_FALSE(dlg.ButtonOk->isVisible());
        EXPECT_FALSE(dlg.cbJrnlUSPD->isEnabled());
        // The button is hidden, so its handler is called directly: outside setup mode it refuses
        // and writes no file.
        EXPECT_FALSE(dlg.ButtonOkClick());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(p.ascue)));
    }
    TFormConfigASCUE dlg(true);
    dlg.FormShow();
    dlg.show();
    EXPECT_EQ(dlg.cbJrnlUSPD->currentText(), "Контроллеры");
    EXPECT_EQ(dlg.cbFieldUSPD->currentText(), "Название");
    EXPECT_EQ(dlg.cbJrnlTU->currentIndex(), -1);
    EXPECT_EQ(dlg.DutyAscueComboBox->currentText(), "Сбор данных отключен");
    // A mask of 0: every box unchecked, the three fixed ones disabled; no half-hour box: no depth.
    for (const auto &[box, bit] : dlg.MaskBoxes)
        EXPECT_FALSE(box->isChecked()) << bit;
    EXPECT_FALSE(dlg.findChild<QCheckBox *>("E_TOTAL_DIRECTCheckBox")->isEnabled());
    EXPECT_FALSE(dlg.DepthRxSpinEdit->isEnabled());
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "Metering_TFormConfigASCUE_fields").empty());
    dlg.PageControl1->setCurrentIndex(1);
    QTest::mouseClick(dlg.findChild<QCheckBox *>("A_DIRECTCheckBox"), Qt::LeftButton);
    EXPECT_TRUE(dlg.DepthRxSpinEdit->isEnabled());
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "Metering_TFormConfigASCUE_collection").empty());
    dlg.DutyAscueComboBox->setFocus();
    // Home picks the first entry, mode 0, so the collection shown as off until now is turned on.
    QTest::keyClick(dlg.DutyAscueComboBox, Qt::Key_Home);
    QTest::mouseClick(dlg.ButtonOk, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
    const journaldb::AscueSettings back = journaldb::readAscueSettings(p.ascue);
    EXPECT_EQ(back.IDJrnlUSPD, 10);
    EXPECT_EQ(back.IDFieldUSPD, 101);
    // Field 111 does exist, but its chosen journal 99 does not, so OK stores -1 for the journal
    // and for the field as well.
    EXPECT_EQ(back.IDJrnlTU, -1);
    EXPECT_EQ(back.IDFieldTU, -1);
    // Bits 31 and 5: the mask was 0 and one box was clicked, but two bits are stored.
    EXPECT_EQ(back.MaskTypSignal, 0x80000020u);
    EXPECT_EQ(back.Mode, 0);
    EXPECT_NE(readFile(p.mods).find("[DutyAscue]"), std::string::npos);
}

} // namespace
