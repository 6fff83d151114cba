// The archive-data test of a metering point against a real archive (made by the archive's creation
// path, samples written and read through TPR_access.so), opened from the point dialog.
#include "EditorsFixture.h"
#include "JournalDbFixture.h"
#include "Metering.h"
#include "MeteringForms.h"
#include "ModalWindow.h"
#include "Screenshot.h"
#include "TestDBASCUE.h"

#include "ArchiveTestProject.h"
#include "SettingsFiles.h"

#include "CommonUnits/DA_Types.h"
#include "CommonUnits/HxDateTime.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Format/Format.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using editors_test::exec;
using editors_test::execParams;
using testing_support::WhenModal;
namespace fmt = platform::format;

// TZ for the lifetime of the guard.
class ZoneGuard {
  public:
    // Sets TZ for the whole process, so local-time conversions made while the guard lives use this
    // zone, whatever the machine's own setting is.
    explicit ZoneGuard(const char *zone) {
        // The old value is copied into a string before setenv, because the pointer from getenv may
        // stop being valid once the environment changes.
        if (const char *old = std::getenv("TZ"))
            old_ = old, had_ = true;
        // The last argument lets setenv replace a TZ that is already set; with 0 the machine's own
        // zone would stay in force.
        setenv("TZ", zone, 1);
        // The C library keeps its zone data between calls; tzset makes it read the new TZ.
        tzset();
    }
    ~ZoneGuard() {
        // An unset TZ and an empty one mean different things to the C library, so a variable that
        // was absent is removed again, not set to an empty string.
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string old_;
    // Tells whether TZ existed before the guard; old_ alone could not tell an absent variable from
    // an empty one.
    bool had_ = false;
};

// A controller 1002 whose archive is the test archive, its point 2001, and point 2003 of a
// controller without archive; samples of point 2001 written through the archive library.
struct ArchiveDb {
    // First member on purpose: it is built before the project, the archive and the reader, and
    // destroyed after them, so all of them live in Berlin time.
    ZoneGuard zone{"Europe/Berlin"};
    jdb_test::JournalProject project;
    // Starts with no parameters; write() adds the ones a test needs.
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    // Declared after arch, so it is destroyed first and the reader is gone before the archive
    // project it was opened on.
    std::unique_ptr<TPRACCESS> reader;

    ArchiveDb() {
        const std::string &db = project.dbFile;
        // Field 112 points to field 101 of the controllers' journal, so a point's F112 holds the
        // record id of its controller, and the name shown for it comes from F101.
        exec(db, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (10, 'Контроллеры', 1)",
                  "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (11, 'Точки учета', 2)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (101, 10, 'Название', 1, 37)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (111, 11, 'Имя', 1, 37)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES "
                  "(112, 11, 'Контроллер', 2, 102, 101)"});
        // Both points reach an archive in two steps: F112 names the controller record and that
        // record's DB_TP holds the archive GUID. 2001 goes through 1002 to the archive built
        // above, 2002 goes through 1003.
        const std::pair<int, std::string> records[] = {
            {1002, "<XML_ATTRIBUTES F101=\"УСПД 2\" DB_TP=\"" + arch.guid +
                       "\"><ASCUE_USPD TypeUSPD=\"1\"/></XML_ATTRIBUTES>"},
            {1003, "<XML_ATTRIBUTES F101=\"УСПД 3\" DB_TP=\"{00000000-0000-0000-0000-000000000000}\">"
                   "<ASCUE_USPD TypeUSPD=\"1\"/></XML_ATTRIBUTES>"},
            {2001, "<XML_ATTRIBUTES F111=\"Ввод 1\" F112=\"1002\"><ASCUE_TU TypeTU=\"1\"/></XML_ATTRIBUTES>"},
            {2002, "<XML_ATTRIBUTES F111=\"Ввод 2\" F112=\"1003\"><ASCUE_TU TypeTU=\"1\"/></XML_ATTRIBUTES>"}};
        int n = 0;
        // The id decides the journal: below 2000 is a controller (type 10), the rest are points
        // (type 11). NUMBER runs on from 1 to 4 over both journals.
        for (const auto &[id, xml] : records)
            execParams(db, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
                       {int64_t(id), int64_t(id < 2000 ? 10 : 11), int64_t(++n), xml});
        journaldb::AscueSettings &a = journaldb::ascueSettings();
        // The settings are global; clearing them first keeps a field left by another test from
        // showing through.
        a = {};
        a.IDJrnlUSPD = 10;
        a.IDFieldUSPD = 101;
        a.IDJrnlTU = 11;
        a.IDFieldTU = 111;
        a.IDFieldRefUSPD = 112;
        reader = std::make_unique<TPRACCESS>(TPRACCESSVariant::Journals, arch.project.projectFile(), mmSilent,
                                             nullptr, testing_support::binDir());
        // Gets a raw pointer, ownership stays with the member, so the fixture has to outlive every
        // use of the archive hooks.
        journalcore::useArchiveReaderOf(reader.get());
        // A fixed "now" makes the dialog's opening dates predictable: the test expects 30 October
        // as the end and 23 October as the beginning.
        journalcore::filterClock() = [] { return fmt::encodeDateTime(2026, 10, 30, 12); };
    }
    // The body runs before the members are destroyed, so the global hooks are reset while the
    // reader still exists. The clock gets a constant again, not the real time.
    ~ArchiveDb() {
        journaldb::ascueSettings() = {};
        journalcore::meteringLibraries() = {};
        journalcore::meteringDialogs() = {};
        journalcore::filterClock() = [] { return 46000.0; };
    }

    // One sample of the point's value kind at a UTC time.
    void write(int16_t code, double utc, float value, uint8_t valueType = 1, uint8_t byte = 0,
               uint8_t tagQuality = 192, uint8_t passpQuality = 0) {
        const std::string alias = arch.guid;
        reader->R_CREATEGROUP(alias.c_str(), 1002, "USPD", 0);
        // The kind code and the point id make up the address; a new code for point 2001 therefore
        // means another parameter in the archive.
        TR_PasspAddr addr{0, 221, code, 2001};
        const int32_t id = reader->R_ADDPARAM(alias.c_str(), 1002, &addr);
        // ASSERT macros return from write() alone; the calling test goes on and fails later on the
        // missing row.
        ASSERT_GT(id, 0) << code;
        TDBParamInfoRec info{};
        // Named locals, because info stores bare pointers to their text and they must live until
        // R_SETPARAMINFO returns. Code 100 gives the cipher "P100".
        const std::string cipher = "P" + std::to_string(code), empty;
        info.ValueType = valueType;
        info.StationName = info.StationType = info.PasspTypeName = info.GroupName = info.Unit = empty.c_str();
        info.Cipher = info.FullName = cipher.c_str();
        info.UpMeasuringBorder = 100;
        reader->R_SETPARAMINFO(alias.c_str(), &addr, &info);
        TArchiveSample s{};
        // The same moment is given twice: as a file time inside the sample and as a date number in
        // the R_ADDSAMPLESUTC call.
        s.TimeStamp = platform::toInt64(HxDateTime::UTCDateTimeToFileTime(utc));
        s.TagQuality = tagQuality;
        s.PasspQuality = passpQuality;
        s.ValueType = valueType;
        // The value goes into the member that matches the type: a byte for type 2, a float
        // otherwise. The argument that does not fit the type is ignored.
        if (valueType == 2)
            s.Value.AsByte = byte;
        else
            s.Value.AsFloat = value;
        ASSERT_GE(reader->R_ADDSAMPLESUTC(alias.c_str(), utc, 1, &id, &s), 0);
    }
};

// Converts nothing: the result counts as UTC because the callers pass UTC hours.
double utcOf(int y, int m, int d, int hh, int mm) { return fmt::encodeDateTime(y, m, d, hh, mm); }

// Keeps the list's own order, so a test can check sorting, and leaves out column 0, which the
// dialog hides.
std::vector<std::string> rowsOf(QTreeWidget *list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = list->topLevelItem(i);
        out.push_back((it->text(1) + "|" + it->text(2) + "|" + it->text(3) + "|" + it->text(4)).toStdString());
    }
    return out;
}

// Depends on the TZ set by ZoneGuard, so it is to be called while an ArchiveDb exists. Format "c"
// drops the time at exactly midnight.
std::string local(double utc) { return fmt::formatDateTime("c", HxDateTime::UTCToLocalTime(utc)); }

// A click on the box's indicator, as a person ticks it.
void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

void setDate(QDateEdit *e, int y, int m, int d) {
    e->setFocus();
    e->setDate(QDate(y, m, d));
}

TEST(MeteringArchive, KindsRangeAndOrder) {
    ArchiveDb db;
    ASSERT_TRUE(db.reader->Connected);
    // 25 October 2026: summer time ends in Berlin, the local day lasts 25 hours (22:00 UTC of the
    // 24th to 23:00 UTC of the 25th).
    db.write(100, utcOf(2026, 10, 24, 21, 59), 1.0f);  // 23:59 of the day before: outside
    // Berlin is still two hours ahead of UTC, so this is the first moment of the day and checks
    // that the lower bound is included.
    db.write(100, utcOf(2026, 10, 24, 22, 0), 10.5f);  // 00:00 local
    // After the change the offset is one hour: 10:00 UTC is listed as 11:00.
    db.write(200, utcOf(2026, 10, 25, 10, 0), 4.25f);  // tariff 1
    db.write(300, utcOf(2026, 10, 25, 10, 0), 6.25f);  // tariff 2, the same time as tariff 1
    db.write(101, utcOf(2026, 10, 25, 22, 30), 7.0f, 1, 0, 0, 43); // 23:30 local, bad quality
    db.write(100, utcOf(2026, 10, 25, 23, 30), 2.0f);  // 00:30 of the next day: outside
    db.write(90, utcOf(2026, 10, 25, 12, 0), 3.5f);    // A+, not checked at first
    db.write(74, utcOf(2026, 10, 25, 13, 0), 0, 2, 5); // a discrete sample of byte 5

    std::vector<std::string> seen, labels;
    // Must be set up before the click that opens the dialog: that click returns after the dialog
    // is closed, so the checks have to run from inside it.
    WhenModal answer([&](QWidget *w) {
        auto *f = qobject_cast<TFormTestDBASCUE *>(w);
        ASSERT_TRUE(f);
        // Texts are copied out here, since the dialog is closed by the time they are compared.
        labels = {f->LabelUSPD->text().toStdString(), f->LabelTU->text().toStdString(),
                  f->LabelDB->text().toStdString()};
        EXPECT_TRUE(f->ListView1->isColumnHidden(0));
        EXPECT_EQ(f->DateEnd->date(), QDate(2026, 10, 30));
        EXPECT_EQ(f->DateBegin->date(), QDate(2026, 10, 23));
        // Checked at first: the energies since reset, at the start of the day and of the month.
        std::vector<std::string> checked;
        for (const auto &k : f->Kinds)
            if (k.box->isChecked())
                checked.push_back(k.box->objectName().toStdString());
        EXPECT_EQ(checked, (std::vector<std::string>{"E_TOTAL_DIRECTCheckBox", "E_BEGIN_DAY_DIRECTCheckBox",
                                                     "E_BEGIN_MONTH_DIRECTCheckBox"}));
        setDate(f->DateBegin, 2026, 10, 25);
        setDate(f->DateEnd, 2026, 10, 25);
        QTest::mouseClick(f->GetDataButton, Qt::LeftButton);
        seen = rowsOf(f->ListView1);
        EXPECT_FALSE(testing_support::grabToPng(f, "Metering_TFormTestDBASCUE").empty());
        // A+ and the frequency added.
        tick(f->kindBox("A_DIRECTCheckBox"));
        tick(f->kindBox("FREQCheckBox"));
        QTest::mouseClick(f->GetDataButton, Qt::LeftButton);
        const auto more = rowsOf(f->ListView1);
        // Exactly the two newly ticked kinds may join the rows already listed.
        EXPECT_EQ(more.size(), seen.size() + 2) << ::testing::PrintToString(more);
        EXPECT_NE(std::find(more.begin(), more.end(), "A+|" + local(utcOf(2026, 10, 25, 12, 0)) + "|3.5|0 (192)"),
                  more.end());
        // The sample was written with byte 5 and is listed as 1, so the raw byte is not what the
        // column shows.
        EXPECT_NE(std::find(more.begin(), more.end(), "F|" + local(utcOf(2026, 10, 25, 13, 0)) + "|1|0 (192)"),
                  more.end());
        // Every box cleared: the list is only cleared.
        for (const auto &k : f->Kinds)
            if (k.box->isChecked())
                tick(k.box);
        QTest::mouseClick(f->GetDataButton, Qt::LeftButton);
        for (const auto &k : f->Kinds)
            EXPECT_FALSE(k.box->isChecked()) << k.box->objectName().toStdString();
        EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
        // Ends the modal dialog and lets the click on TestDBASCUEButton return.
        QTest::mouseClick(f->CloseButton, Qt::LeftButton);
    });
    TFormTU dlg;
    // Set before the click, as the archive test is opened for this record.
    dlg.RecordId = 2001;
    dlg.show();
    QTest::mouseClick(dlg.TestDBASCUEButton, Qt::LeftButton);
    ASSERT_TRUE(answer.ran());
    EXPECT_TRUE(db.project.messages.empty());
    EXPECT_EQ(labels, (std::vector<std::string>{"УСПД: 'УСПД 2'", "ТУ: 'Ввод 1'", "БД АСКУЭ: 'Архив'"}));
    // Newest first; the tariffs labelled with their digit; both samples of one time listed.
    ASSERT_EQ(seen.size(), 4u);
    // A sample of bad quality is still listed; the last column gives the passport quality first
    // and the tag quality in brackets, 43 (0).
    EXPECT_EQ(seen[0], "R0+ со сброса|" + local(utcOf(2026, 10, 25, 22, 30)) + "|7|43 (0)");
    EXPECT_EQ(local(utcOf(2026, 10, 25, 22, 30)), "25.10.2026 23:30:00");
    // Two rows share one time and their order is not fixed, so they are sorted before comparing.
    std::vector<std::string> middle{seen[1], seen[2]};
    std::sort(middle.begin(), middle.end());
    EXPECT_EQ(middle, (std::vector<std::string>{"A1+ со сброса|25.10.2026 11:00:00|4.25|0 (192)",
                                                "A2+ со сброса|25.10.2026 11:00:00|6.25|0 (192)"}));
    // Local midnight, hence the date without a time.
    EXPECT_EQ(seen[3], "A0+ со сброса|25.10.2026|10.5|0 (192)");
}

// Point 2002 leads to a GUID other than the test archive's. The dialog must still open, show that
// GUID where a name would stand, and give an empty list without any message.
TEST(MeteringArchive, UnknownArchive) {
    ArchiveDb db;
    WhenModal answer([&](QWidget *w) {
        auto *f = qobject_cast<TFormTestDBASCUE *>(w);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->LabelDB->text(), "GUID БД АСКУЭ: '{00000000-0000-0000-0000-000000000000}'");
        QTest::mouseClick(f->GetDataButton, Qt::LeftButton);
        EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
        QTest::mouseClick(f->CloseButton, Qt::LeftButton);
    });
    TFormTU dlg;
    dlg.RecordId = 2002;
    dlg.show();
    QTest::mouseClick(dlg.TestDBASCUEButton, Qt::LeftButton);
    ASSERT_TRUE(answer.ran());
    EXPECT_TRUE(db.project.messages.empty());
}

} // namespace
