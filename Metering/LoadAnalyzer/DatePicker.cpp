/*
 * Keeps day intervals in step with each other and stores them in the settings. A changed bound
 * first pushes the interval's other bound if they would cross, then is copied one step to the
 * linked intervals. The link matrix serves display and storage, while the pointer lists in the
 * intervals do the copying, so both are changed together in SetLink. Intervals ending today are
 * stored relative to today and move along with the calendar.
 */
#include "DatePicker.h"

#include "DatePickerEdit.h"
#include "Interval.h"
#include "RegIni.h"

#include <algorithm>
#include <cmath>

// Duplicates are refused, so the single erase in RemLink is enough to end a link.
void TDateInterval::AddLink(TDateInterval *slot) {
    if (std::find(FLinks.begin(), FLinks.end(), slot) == FLinks.end())
        FLinks.push_back(slot);
}

void TDateInterval::RemLink(TDateInterval *slot) {
    auto it = std::find(FLinks.begin(), FLinks.end(), slot);
    if (it != FLinks.end())
        FLinks.erase(it);
}

void TDateInterval::SetDate1(double x) {
    // An unchanged bound stops here and is not copied, so a newly linked interval gets this bound
    // only at its next change.
    if (x == FDate1)
        return;
    FDate1 = x;
    // With 10 to 20, setting the start to 25 moves the end to 25 as well, and SetDate2 copies that
    // end to the links before the new start follows.
    if (x > FDate2)
        SetDate2(x);
    // Copied into the linked intervals as it is: they neither reorder nor pass it on.
    for (TDateInterval *l : FLinks)
        l->FDate1 = x;
}

void TDateInterval::SetDate2(double x) {
    if (x == FDate2)
        return;
    FDate2 = x;
    if (x < FDate1)
        SetDate1(x);
    for (TDateInterval *l : FLinks)
        l->FDate2 = x;
}

TDateIntervals::TDateIntervals(int N)
    : FDateIntervals(static_cast<size_t>(N)), FLinkArr(static_cast<size_t>(N), std::vector<bool>(static_cast<size_t>(N), false)) {}

void TDateIntervals::SetLink(int i, int j, bool on) {
    FLinkArr.at(static_cast<size_t>(i)).at(static_cast<size_t>(j)) = on;
    if (on)
        DateInterval(i).AddLink(&DateInterval(j));
    else
        DateInterval(i).RemLink(&DateInterval(j));
}

void TDateIntervals::SaveIni(TRegIniFile &ini, const QString &Section) const {
    const double today = std::floor(IntervalToday());
    for (int i = 0; i < Count(); ++i) {
        const double d1 = std::floor(GetDate1(i)), d2 = std::floor(GetDate2(i));
        const QString n = QString::number(i);
        // With today at 46000, the interval 45993 to 46000 is stored as Date2 "0" and Date1 "-7";
        // loaded ten days later it becomes 46003 to 46010. Other intervals are stored as absolute
        // day numbers.
        if (d2 == today) {
            ini.WriteString(Section, QStringLiteral("Date2_") + n, QStringLiteral("0"));
            ini.WriteString(Section, QStringLiteral("Date1_") + n, QString::number(static_cast<int64_t>(d1 - d2)));
        } else {
            ini.WriteString(Section, QStringLiteral("Date2_") + n, QString::number(static_cast<int64_t>(d2)));
            ini.WriteString(Section, QStringLiteral("Date1_") + n, QString::number(static_cast<int64_t>(d1)));
        }
        for (int j = 0; j < Count(); ++j)
            ini.WriteString(Section, QStringLiteral("Link_%1_%2").arg(i).arg(j), GetLink(i, j) ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void TDateIntervals::LoadIni(TRegIniFile &ini, const QString &Section) {
    const double today = std::floor(IntervalToday());
    auto readInt = [&](const QString &name) -> long long {
        bool ok = false;
        const long long v = ini.ReadString(Section, name, QStringLiteral("0")).toLongLong(&ok);
        // A missing or unreadable entry counts as 0, which means today for a bound and no link for
        // a matrix cell.
        return ok ? v : 0;
    };
    for (int i = 0; i < Count(); ++i) {
        const QString n = QString::number(i);
        const long long e = readInt(QStringLiteral("Date2_") + n);
        const long long b = readInt(QStringLiteral("Date1_") + n);
        const double end = e == 0 ? today : static_cast<double>(e);
        const double beg = b <= 0 ? today + static_cast<double>(b) : static_cast<double>(b);
        SetDate2(i, end);
        SetDate1(i, beg);
        // Links of a row are set after its dates, so loading into a fresh object copies no date
        // over another row.
        for (int j = 0; j < Count(); ++j)
            SetLink(i, j, readInt(QStringLiteral("Link_%1_%2").arg(i).arg(j)) == 1);
    }
}

TDatePickers::TDatePickers(QObject *owner) : QObject(owner) {}

void TDatePickers::Edit(QWidget *parent) {
    TFmDatePickersEdit dlg(this, parent);
    FmDatePickersEdit = &dlg;
    // Clears the global pointer even if exec() throws, since dlg lives on this stack frame.
    struct Forget {
        ~Forget() { FmDatePickersEdit = nullptr; }
    } forget;
    dlg.exec();
}
