// The summary of the automatic collection over the poll-state rows.
#include "DutyAscueInfo.h"
#include "DspField.h"
#include "JournalDbFixture.h"
#include "Screenshot.h"

#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Checks the four summary counts twice on one open form: over an empty table, then after rows are
// added and the refresh button is pressed. The clock is fixed at 29 December 2026, 15:00, so that
// "today" matches the dates in the rows. Each list line is flattened to "caption|value", which
// lets a whole list be compared at once, order included.
std::vector<std::string> shown(QTreeWidget *list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.push_back(list->topLevelItem(i)->text(0).toStdString() + "|" + list->topLevelItem(i)->text(1).toStdString());
    return out;
}

TEST(DutyAscueInfo, Counts) {
    jdb_test::JournalProject project;
    journalcore::filterClock() = [] { return platform::format::encodeDateTime(2026, 12, 29, 15); };
    TFormDutyAscueInfo f;
    f.show();
    // The list may fill only after show() has returned, so its four lines are waited for, up to 5
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(f.ListView1->topLevelItemCount() == 4, 5000);
    EXPECT_EQ(shown(f.ListView1), (std::vector<std::string>{"УСПД в списке опроса|0", "Опрошено сегодня|0",
                                                            "  из них удачно|0", "Сейчас опрашивается|0"}));
    {
        fb::Attachment db;
        db.attach(project.dbFile, "SYSDBA", {}, "WIN1251");
        fb::Transaction tr(db);
        tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'J', 1)");
        for (int id : {1, 2, 3, 4})
            tr.execute("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER) VALUES (?, 1, ?)", {int64_t(id), int64_t(id)});
        // Good yesterday, bad today; good today, bad later today; being polled; never polled.
        tr.execute("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE, LAST_GOOD_POLL_TIME, "
                   "LAST_BAD_POLL_TIME) VALUES (1, 0, 0, '2026-12-28 10:00:00', '2026-12-29 09:00:00')");
        tr.execute("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE, LAST_GOOD_POLL_TIME, "
                   "LAST_BAD_POLL_TIME) VALUES (2, 1, 0, '2026-12-29 08:00:00', '2026-12-29 12:00:00')");
        tr.execute("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (3, 0, 1)");
        // Out of the poll list.
        tr.execute("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE, LAST_GOOD_POLL_TIME) VALUES "
                   "(4, -2, 1, '2026-12-29 08:00:00')");
        tr.commit();
    }
    QTest::mouseClick(f.ButtonRefresh, Qt::LeftButton);
    // Record 4, with priority -2, counts nowhere, although it has a good poll today and state 1.
    // Records 1 to 3 make up the list; 1 and 2 were polled today. Only 2 had a good poll today,
    // and the later bad one does not cancel it. Record 3 is the one being polled.
    EXPECT_EQ(shown(f.ListView1), (std::vector<std::string>{"УСПД в списке опроса|3", "Опрошено сегодня|2",
                                                            "  из них удачно|1", "Сейчас опрашивается|1"}));
    EXPECT_FALSE(testing_support::grabToPng(&f, "Metering_TFormDutyAscueInfo").empty());
    // The clock is global and outlives this test, so it is left at another fixed time.
    journalcore::filterClock() = [] { return 46000.0; };
}

} // namespace
