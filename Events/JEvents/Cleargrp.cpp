/*
 * Deletes events by local day from the checked databases of the configuration. The dialog turns
 * its radio buttons into a TClearChoice and passes it with the two dates to ClearEvents. That
 * function walks the entries, has ClearStatement build the SQL and its parameters for each, and
 * runs them on all databases of the entry in one round of transactions. Events are stored in UTC
 * with date and time in separate columns, so each local day limit is first converted by boundary.
 */
#include "Cleargrp.h"

#include "HxDateTime.h"
#include "Jevstypes.h"
#include "Platform/Format/Format.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace jev {

namespace {

double dayValue(const QDate &d) {
    return platform::format::encodeDateTime(d.year(), d.month(), d.day());
}

// The UTC start of a local day, split into date and whole-second time.
void boundary(const QDate &localDay, fb::Date &date, fb::Time &time) {
    const double utc = HxDateTime::LocalTimeToUTC(dayValue(localDay));
    fb::Timestamp ts = fb::timestampOfDateTime(utc);
    // Ticks are ten-thousandths of a second. The floating-point day value can miss the full second
    // slightly, so it is rounded: 755999999 becomes 756000000, which is 21:00:00.
    ts.ticks = static_cast<uint32_t>(std::llround(ts.ticks / 10000.0) * 10000);
    // Rounding up just before midnight can reach a full day of ticks, which is no valid time. It
    // becomes 0 on the next day.
    if (ts.ticks >= fb::kTicksPerDay) {
        ts.ticks -= fb::kTicksPerDay;
        ++ts.days;
    }
    date = fb::Date{ts.days};
    time = fb::Time{ts.ticks};
}

// Date and time are compared as a pair: a later date suffices, and on the same date the time
// decides. Testing each column on its own would lose early hours of later days.
const char *const kAtOrAfter = "(EVENT_DATE_UTC > ? OR (EVENT_DATE_UTC = ? AND EVENT_TIME_UTC >= ?))";
const char *const kBefore = "(EVENT_DATE_UTC < ? OR (EVENT_DATE_UTC = ? AND EVENT_TIME_UTC < ?))";

// The order date, date, time matches the three placeholders of kAtOrAfter and kBefore alike.
void addBound(std::vector<fb::Value> &params, const fb::Date &d, const fb::Time &t) {
    params.insert(params.end(), {d, d, t});
}

} // namespace

// Condition and parameters grow together, because the placeholders are filled by position. An
// interval within group 3 gives GROUP_ID = ? followed by two ranges, with 1 + 3 + 3 = 7
// parameters. The choice All with a negative groupId yields no WHERE at all and so empties the
// table.
std::string ClearStatement(TClearChoice choice, const QDate &first, const QDate &second, int groupId,
                           std::vector<fb::Value> &params) {
    params.clear();
    std::string condition;
    fb::Date sd, ed;
    fb::Time st, et;
    switch (choice) {
    case TClearChoice::All:
        break;
    case TClearChoice::Before:
        boundary(first, sd, st);
        condition = kBefore;
        addBound(params, sd, st);
        break;
    case TClearChoice::After:
        // The chosen day itself is kept. For 5 May the limit is the start of 6 May, which at UTC+3
        // is 5 May 21:00 in UTC.
        boundary(first.addDays(1), sd, st);
        condition = kAtOrAfter;
        addBound(params, sd, st);
        break;
    case TClearChoice::Interval:
        boundary(first, sd, st);
        // The day after second is the open end, so second is deleted in full and equal dates cover
        // one day. If second lies before first, the ranges do not meet and no row matches.
        boundary(second.addDays(1), ed, et);
        condition = std::string(kAtOrAfter) + " AND " + kBefore;
        addBound(params, sd, st);
        addBound(params, ed, et);
        break;
    }
    if (groupId >= 0) {
        condition = condition.empty() ? "GROUP_ID = ?" : "GROUP_ID = ? AND " + condition;
        // The group's placeholder comes first in the text, so its value must go before the bounds
        // already added. An id of 0 counts as a real group.
        params.insert(params.begin(), int64_t(groupId));
    }
    return "DELETE FROM LIST_EVENTS" + (condition.empty() ? std::string() : " WHERE " + condition);
}

// Each entry is committed by itself, so entries already processed stay cleared when a later one
// fails.
void ClearEvents(evs::TEvsConfig &config, const evs::TEvsGroup *group, TClearChoice choice, const QDate &first,
                 const QDate &second) {
    for (size_t i = 0; i < config.DBs.Count(); ++i) {
        evs::TDBEvents *entry = config.DBs[i];
        if (!entry->Checked)
            continue;
        int groupId = -1;
        if (group) {
            // Ids are looked up by name in each entry, since the same group may have another id
            // there. An entry without the group has to be skipped: the initial -1 would mean all
            // groups to ClearStatement.
            const evs::TEvsGroup *own = entry->Categs.FindGroupByName(group->Name);
            if (!own)
                continue;
            groupId = own->Id;
        }
        if (!entry->DBPair.ConnectAll())
            return;
        std::vector<fb::Value> params;
        const std::string sql = ClearStatement(choice, first, second, groupId, params);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            entry->DBPair.StartTransactions();
            entry->DBPair.ExecSQLOnAll(sql, params);
            entry->DBPair.CommitAll();
            QApplication::restoreOverrideCursor();
        } catch (const std::exception &e) {
            // Reached from a failure in any of the three steps above. The wait cursor is taken
            // back before the message box appears.
            entry->DBPair.RollbackAll();
            QApplication::restoreOverrideCursor();
            evs::EvsMessageBox("Ошибка при удалении событий из БД\n'" + entry->Name + "':\n" + e.what(), "Ошибка!",
                               evs::MB_ICONERROR);
            return;
        }
    }
}

TfrmClearGrp::TfrmClearGrp(evs::TEvsConfig &config, const evs::TEvsGroup *group, const QDate &today, QWidget *parent)
    : QDialog(parent), config_(config), group_(group) {
    setObjectName("frmClearGrp");
    setWindowTitle(group ? QString::fromStdString("Очистка группы '" + group->Descrp + "'") : "Очистка всех групп");
    auto *layout = new QVBoxLayout(this);
    GrpBox = new QGroupBox(group ? " Удалить из группы " : " Удалить из групп ", this);
    GrpBox->setObjectName("GrpBox");
    auto *g = new QVBoxLayout(GrpBox);
    RdBtnAll = new QRadioButton("все события", GrpBox);
    RdBtnBefore = new QRadioButton("события ранее", GrpBox);
    RdBtnAfter = new QRadioButton("события после", GrpBox);
    RdBtnInterval = new QRadioButton("события в диапазоне", GrpBox);
    RdBtnAll->setObjectName("RdBtnAll");
    RdBtnBefore->setObjectName("RdBtnBefore");
    RdBtnAfter->setObjectName("RdBtnAfter");
    RdBtnInterval->setObjectName("RdBtnInterval");
    // Checked before any signal is connected, so UpdateControls cannot run while the date pickers
    // and LblDash do not exist yet.
    RdBtnAll->setChecked(true);
    for (QRadioButton *b : {RdBtnAll, RdBtnBefore, RdBtnAfter, RdBtnInterval}) {
        g->addWidget(b);
        connect(b, &QRadioButton::toggled, this, &TfrmClearGrp::UpdateControls);
    }
    auto *dates = new QHBoxLayout;
    const QString longDate = "d MMMM yyyy";
    DTPicker1 = new QDateEdit(today, GrpBox);
    DTPicker1->setObjectName("DTPicker1");
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(longDate);
    LblDash = new QLabel(" - ", GrpBox);
    LblDash->setObjectName("LblDash");
    DTPicker2 = new QDateEdit(today, GrpBox);
    DTPicker2->setObjectName("DTPicker2");
    DTPicker2->setCalendarPopup(true);
    DTPicker2->setDisplayFormat(longDate);
    dates->addWidget(DTPicker1);
    dates->addWidget(LblDash);
    dates->addWidget(DTPicker2);
    g->addLayout(dates);
    layout->addWidget(GrpBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmClearGrp::ok);
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    UpdateControls();
}

// All is the fallback when none of the other three buttons is checked.
TClearChoice TfrmClearGrp::Choice() const {
    if (RdBtnBefore->isChecked())
        return TClearChoice::Before;
    if (RdBtnAfter->isChecked())
        return TClearChoice::After;
    if (RdBtnInterval->isChecked())
        return TClearChoice::Interval;
    return TClearChoice::All;
}

// DTPicker1 serves as the single day for Before and After and as the first day of the interval.
// DTPicker2 counts only for the interval; its date is still passed otherwise, but ClearStatement
// ignores it.
void TfrmClearGrp::UpdateControls() {
    DTPicker1->setEnabled(!RdBtnAll->isChecked());
    LblDash->setVisible(RdBtnInterval->isChecked());
    DTPicker2->setVisible(RdBtnInterval->isChecked());
}

// ClearEvents shows its own errors and returns nothing, so Accepted tells that OK was pressed, not
// that events were deleted.
void TfrmClearGrp::ok() {
    ClearEvents(config_, group_, Choice(), DTPicker1->date(), DTPicker2->date());
    accept();
}

int ShowClearEventsDialog(evs::TEvsConfig &config, const evs::TEvsGroup *group, const QDate &today, QWidget *parent) {
    TfrmClearGrp dlg(config, group, today, parent);
    return dlg.exec();
}

} // namespace jev
