/*
 * Counts the events of a database per local day, with the first and last event time of each day,
 * and shows them in a dialog with one list for the main and one for the reserve database.
 * DBDaysStatDlg opens the dialog, whose constructor calls FillDaysStat for each database in use;
 * that in turn takes its rows from ReadDaysStat. Events are stored in UTC while days are local, so
 * times are converted on the way into the queries and on the way out. The separate dialog that
 * confirms the removal of a database also lives here.
 */
#include "Jevsdbdaysstat.h"

#include "HxDateTime.h"
#include "Jevstypes.h"
#include "Platform/Format/Format.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace jev {

namespace {

// The UTC moment at which a local day begins. Three hours ahead of UTC, local day 45000 starts at
// 21:00 UTC on day 44999.
fb::Timestamp utcStart(int localDay) {
    return fb::timestampOfDateTime(HxDateTime::LocalTimeToUTC(double(localDay)));
}

double localOf(const fb::Row &row) {
    // Expects the date in column 0 and the time in column 1, so every SELECT whose rows come here
    // must list them in that order.
    const fb::Date d = std::get<fb::Date>(row.at(0));
    const fb::Time t = std::get<fb::Time>(row.at(1));
    return HxDateTime::UTCToLocalTime(fb::dateTimeOfTimestamp({d.days, t.ticks}));
}

// The date range first, so that the date index narrows the rows.
const char *const kDayCondition = " FROM LIST_EVENTS WHERE EVENT_DATE_UTC BETWEEN ? AND ? AND "
                                  "(EVENT_DATE_UTC > ? OR (EVENT_DATE_UTC = ? AND EVENT_TIME_UTC >= ?)) AND "
                                  "(EVENT_DATE_UTC < ? OR (EVENT_DATE_UTC = ? AND EVENT_TIME_UTC < ?))";

} // namespace

void ReadDaysStat(fb::Attachment &db, std::vector<TDayStatRow> &rows, int *queries) {
    int q = 0;
    fb::Transaction tr(db, fb::Access::ReadOnly);
    // The oldest and the newest event set the range of days to walk through; an empty table gives
    // no rows at all.
    auto first = tr.query("SELECT FIRST(1) EVENT_DATE_UTC, EVENT_TIME_UTC FROM LIST_EVENTS ORDER BY EVENT_DATE_UTC, "
                          "EVENT_TIME_UTC");
    auto last = tr.query("SELECT FIRST(1) EVENT_DATE_UTC, EVENT_TIME_UTC FROM LIST_EVENTS ORDER BY EVENT_DATE_UTC "
                         "DESC, EVENT_TIME_UTC DESC");
    q += 2;
    if (!first.empty() && !last.empty()) {
        // The whole part of a local date-time is its day number: 45000.75, which is 18:00, belongs
        // to day 45000.
        const int d1 = static_cast<int>(std::floor(localOf(first[0])));
        const int d2 = static_cast<int>(std::floor(localOf(last[0])));
        const std::string count = std::string("SELECT COUNT(*)") + kDayCondition;
        const std::string asc = std::string("SELECT FIRST(1) EVENT_DATE_UTC, EVENT_TIME_UTC") + kDayCondition +
                                " ORDER BY EVENT_DATE_UTC, EVENT_TIME_UTC";
        const std::string desc = std::string("SELECT FIRST(1) EVENT_DATE_UTC, EVENT_TIME_UTC") + kDayCondition +
                                 " ORDER BY EVENT_DATE_UTC DESC, EVENT_TIME_UTC DESC";
        for (int d = d1; d <= d2; ++d) {
            // The end is the start of the next local day, not the start plus 24 hours, so a day on
            // which the clock is changed keeps its true length.
            const fb::Timestamp s = utcStart(d), e = utcStart(d + 1);
            // The values follow the question marks of kDayCondition: the date range, then the
            // start bound, then the end bound. Three hours ahead of UTC, local day 45000 takes the
            // rows of 44999 from 21:00 on and those of 45000 before 21:00; an event at exactly
            // 21:00 on 45000 counts for the next day.
            const fb::Params p = {fb::Date{s.days},  fb::Date{e.days}, fb::Date{s.days}, fb::Date{s.days},
                                  fb::Time{s.ticks}, fb::Date{e.days}, fb::Date{e.days}, fb::Time{e.ticks}};
            const long long n = fb::asInt(tr.query(count, p).at(0)[0]);
            ++q;
            // A day without events gets no row. It also must not reach the two queries below,
            // whose at(0) relies on a row being there.
            if (n == 0)
                continue;
            TDayStatRow r;
            r.Day = d;
            r.Count = n;
            r.First = localOf(tr.query(asc, p).at(0));
            r.Last = localOf(tr.query(desc, p).at(0));
            q += 2;
            rows.push_back(r);
        }
    }
    tr.commit();
    // Two statements for the range, one per day and two more per day with events: ten days, four
    // of them with events, make 2 + 10 + 8 = 20. After an exception the caller's counter is not
    // written.
    if (queries)
        *queries = q;
}

void FillDaysStat(evs::TDBObject &connection, QTreeWidget *list) {
    // Without a connection the list stays empty, with no total row either.
    if (!connection.EnsureConnected(true))
        return;
    std::vector<TDayStatRow> rows;
    std::string error;
    try {
        ReadDaysStat(connection.Db(), rows, nullptr);
    } catch (const std::exception &e) {
        // The error is only remembered here, so that the days read before it are still listed.
        error = e.what();
    }
    namespace pf = platform::format;
    long long total = 0;
    for (const TDayStatRow &r : rows) {
        total += r.Count;
        auto *item = new QTreeWidgetItem(list);
        item->setText(0, QString::fromStdString(pf::formatDateTime("ddddd", r.Day)));
        item->setText(1, QString::fromStdString(pf::formatDateTime("hh:nn:ss.zzz", r.First)));
        item->setText(2, QString::fromStdString(pf::formatDateTime("hh:nn:ss.zzz", r.Last)));
        item->setText(3, QString::number(r.Count));
    }
    if (!error.empty()) {
        evs::EvsMessageBox("Ошибка при получении статистики по БД:\n" + error, "Ошибка!", evs::MB_ICONERROR);
        // Leaves before the total row, since a sum over part of the days would look like the full
        // figure.
        return;
    }
    auto *item = new QTreeWidgetItem(list);
    item->setText(0, "Всего");
    item->setText(3, QString::number(total));
}

namespace {
QTreeWidget *statList(QWidget *parent, const char *name) {
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({"Дата", "Первое событие", "Последнее событие", "Кол-во событий"});
    list->header()->resizeSection(0, 110);
    list->header()->resizeSection(1, 120);
    list->header()->resizeSection(2, 130);
    return list;
}
} // namespace

TfrmDBDaysStat::TfrmDBDaysStat(evs::TDBEvents &entry, QWidget *parent) : QDialog(parent) {
    setObjectName("frmDBDaysStat");
    setWindowTitle(QString::fromStdString("Статистика по БД '" + entry.Name + "'"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    LstMain = statList(PageControl, "LstMain");
    LstReserve = statList(PageControl, "LstReserve");
    PageControl->addTab(LstMain, "Основная БД");
    PageControl->addTab(LstReserve, "Резервная БД");
    layout->addWidget(PageControl);
    auto *ok = new QPushButton("ОК", this);
    ok->setObjectName("BtnOk");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(520, 360);
    const bool reserving = entry.DBPair.Reserving;
    if (!reserving) {
        PageControl->tabBar()->hide();
        // Qt's removeTab does not delete the page, so LstReserve remains a valid child widget and
        // has to be hidden separately.
        PageControl->removeTab(1);
        LstReserve->hide();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The lists are filled in the constructor, so the dialog first appears with its data in place.
    // ReserveDB is touched only when reserving is on.
    FillDaysStat(*entry.DBPair.MainDB, LstMain);
    if (reserving)
        FillDaysStat(*entry.DBPair.ReserveDB, LstReserve);
    QApplication::restoreOverrideCursor();
}

void DBDaysStatDlg(evs::TDBEvents &entry, QWidget *parent) {
    TfrmDBDaysStat dlg(entry, parent);
    dlg.exec();
}

TfrmDelDBDlg::TfrmDelDBDlg(QWidget *parent) : QDialog(parent) {
    setObjectName("frmDelDBDlg");
    setWindowTitle("Подтвердите удаление БД");
    auto *layout = new QVBoxLayout(this);
    RdBtnConfigOnly = new QRadioButton("Удалить только конфигурацию БД", this);
    RdBtnConfigOnly->setObjectName("RdBtnConfigOnly");
    RdBtnWithFiles =
        new QRadioButton("Удалить конфигурацию БД и созданные для неё файлы основной и резервной БД", this);
    RdBtnWithFiles->setObjectName("RdBtnWithFiles");
    // Keeping the files is the preselected choice, so pressing Enter on the default button removes
    // the configuration alone.
    RdBtnConfigOnly->setChecked(true);
    layout->addWidget(RdBtnConfigOnly);
    layout->addWidget(RdBtnWithFiles);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton("ОК", QDialogButtonBox::AcceptRole);
    ok->setObjectName("BtnOk");
    ok->setDefault(true);
    buttons->addButton("Отмена", QDialogButtonBox::RejectRole)->setObjectName("BtnCncl");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int DelDBDlg(bool &deleteFiles, QWidget *parent) {
    TfrmDelDBDlg dlg(parent);
    const int r = dlg.exec();
    if (r == QDialog::Accepted)
        deleteFiles = dlg.RdBtnWithFiles->isChecked();
    return r;
}

} // namespace jev
