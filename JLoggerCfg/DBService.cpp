/*
 * Builds two modal dialogs for an archive database, one listing record counts by day and one
 * deleting records by date, plus the worker helper they share. A dialog shows its wait label,
 * disables its controls, passes a closure to RunInWorker and examines the returned error text once
 * control is back on the calling thread. The clearing dialog keeps its deletions uncommitted until
 * the reserve database has had its turn, so one decision settles both. Dates travel as doubles:
 * whole days since 30.12.1899, with the time of day as the fraction.
 */
#include "DBService.h"

#include "CommonUnits/HxDateTime.h"
#include "Platform/Firebird/Firebird.h"

#include <QButtonGroup>
#include <QDate>
#include <QDateEdit>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace jlgcfg {

namespace {
QString u(const char *s) {
    return QString::fromUtf8(s);
}
QString q(const std::string &s) {
    return QString::fromStdString(s);
}
// Day 0 is 30.12.1899, so 2.75 gives 01.01.1900; floor drops the time part.
QDate dateOf(double dt) {
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(dt)));
}
// Inverse of dateOf for midnight values: 01.01.1900 gives 2.0.
double dateTimeOf(const QDate &d) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(d));
}
// Expects a fraction of one day: 0.5 becomes 43200000 ms and prints 12:00:00. Rounding to the
// nearest millisecond keeps a slightly low double from showing the previous second. A full date
// value would not fit the int.
QString timeText(double dayFraction) {
    const int ms = static_cast<int>(std::llround(dayFraction * 86400000.0));
    return QTime(0, 0).addMSecs(ms).toString("HH:mm:ss");
}
QString shortDate(const QDate &d) {
    return QLocale::system().toString(d, QLocale::ShortFormat);
}
} // namespace

// The closure and the thread body capture the caller's variables by reference; this works because
// the function does not return until the thread has ended.
std::string RunInWorker(const std::function<void()> &work) {
    std::string error;
    QEventLoop loop;
    QThread *thread = QThread::create([&] {
        try {
            work();
        } catch (const std::exception &e) {
            // The text is copied here because the exception dies with the handler. An empty text
            // would read as success, hence the substitute.
            error = e.what();
            if (error.empty())
                error = "Непредвиденная ошибка";
        } catch (...) {
            // An exception that left the thread function would terminate the program, so other
            // types are caught as well.
            error = "Непредвиденная ошибка";
        }
    });
    // Connected before start, so the signal cannot be missed. The loop belongs to the calling
    // thread, so quit arrives there as a queued call, even if the worker ends just before exec
    // begins.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal comes slightly before the thread has really ended, and deleting a
    // running QThread aborts the program. After wait, reading error no longer races with the
    // worker.
    thread->wait();
    delete thread;
    return error;
}

// ---- statistics ----

TfrmDBDaysStat::TfrmDBDaysStat(TJDB &db, TServiceContext context, QWidget *parent)
    : QDialog(parent), DB_(db), Ctx_(std::move(context)) {
    setObjectName("frmDBDaysStat");
    setWindowTitle(u("Статистика по БД '") + q(db.Name) + "'");
    resize(460, 420);
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(u("Статистика по дням (дата и время в UTC):")));
    lvStats = new QTreeWidget;
    lvStats->setObjectName("lvStats");
    lvStats->setRootIsDecorated(false);
    lvStats->setHeaderLabels({u("Дата"), u("Первая запись"), u("Последняя запись"), u("Кол-во записей")});
    v->addWidget(lvStats);
    lblTotal = new QLabel;
    lblTotal->setObjectName("lblTotal");
    lblTotal->hide();
    v->addWidget(lblTotal);
    lblWait = new QLabel(u("Пожалуйста, подождите..."));
    lblWait->hide();
    v->addWidget(lblWait);
    pnlReserv = new QGroupBox(u(" База данных "));
    pnlReserv->setObjectName("pnlReserv");
    auto *h = new QHBoxLayout(pnlReserv);
    rbMain = new QRadioButton(u("Основная"));
    rbReserv = new QRadioButton(u("Резервная"));
    rbMain->setChecked(true);
    btnGetStats = new QPushButton(u("Получить статистику"));
    btnGetStats->setObjectName("btnGetStats");
    h->addWidget(rbMain);
    h->addWidget(rbReserv);
    h->addStretch();
    h->addWidget(btnGetStats);
    // Without a reserve database there is nothing to choose, and the dialog works on the main one.
    pnlReserv->setVisible(db.Reserving);
    v->addWidget(pnlReserv);
    btnOk = new QPushButton(u("ОК"));
    v->addWidget(btnOk, 0, Qt::AlignRight);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    for (QRadioButton *rb : {rbMain, rbReserv})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // Switching fires toggled on both buttons; reacting to the one turned on clears the
            // figures of the other database once.
            if (!on)
                return;
            lvStats->clear();
            lblTotal->hide();
        });
    connect(btnGetStats, &QPushButton::clicked, this, [this] { LoadStats(rbReserv->isChecked()); });
}

bool TfrmDBDaysStat::LoadStats(bool reserve) {
    TListIBDayStats list;
    // The configuration is copied, so the worker does not read DB_ while the event loop is
    // running.
    const TDBIBCfg cfg = reserve ? DB_.IBReservCfg : DB_.IBMainCfg;
    const std::string folder = Ctx_.ProjectFolder;
    const int32_t local = Ctx_.LocalStation;
    lblWait->show();
    btnGetStats->setEnabled(false);
    btnOk->setEnabled(false);
    // The connection object is created, used and destroyed inside the worker. The list is filled
    // by reference and read after RunInWorker has returned.
    const std::string error = RunInWorker([&] {
        TDMIB dm(folder, local);
        dm.Connect(cfg);
        dm.GetDaysStats(list);
    });
    lblWait->hide();
    btnGetStats->setEnabled(true);
    btnOk->setEnabled(true);
    if (!error.empty()) {
        ShowConfigMessage("Ошибка при получении статистики:\n" + error, "Ошибка!", 16);
        return false;
    }
    FillStats(list);
    return true;
}

void TfrmDBDaysStat::FillStats(const TListIBDayStats &list) {
    lvStats->clear();
    for (const TIBDayStat &s : list) {
        // The row flagged Total carries the sum for the whole database and goes to the label, not
        // the table.
        if (s.Total) {
            lblTotal->setText(u("Всего записей в БД: ") + QString::number(s.Count));
            lblTotal->show();
            continue;
        }
        auto *item = new QTreeWidgetItem(lvStats);
        item->setText(0, shortDate(dateOf(s.Day)));
        item->setText(1, timeText(s.First));
        item->setText(2, timeText(s.Last));
        item->setText(3, QString::number(s.Count));
    }
}

// Loads the main database before the window appears. If that fails, the window still opens when a
// reserve exists, so its statistics can be requested instead.
void ShowDBDaysStat(TJDB &db, const TServiceContext &context, QWidget *parent) {
    TfrmDBDaysStat form(db, context, parent);
    if (form.LoadStats(false) || db.Reserving)
        form.exec();
}

// ---- clearing ----

TfrmClearDB::TfrmClearDB(TJDB &db, TServiceContext context, QWidget *parent)
    : QDialog(parent), DB_(db), Ctx_(std::move(context)) {
    setObjectName("frmClearDB");
    setWindowTitle(u("Удаление данных из БД '") + q(db.Name) + "'");
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(u(" Удалить из БД "));
    auto *bv = new QVBoxLayout(box);
    rbAll = new QRadioButton(u("Все записи"));
    rbBefore = new QRadioButton(u("Записи ранее"));
    rbAfter = new QRadioButton(u("Записи после"));
    rbRange = new QRadioButton(u("Записи в диапазоне"));
    rbAll->setChecked(true);
    for (QRadioButton *rb : {rbAll, rbBefore, rbAfter, rbRange}) {
        bv->addWidget(rb);
        connect(rb, &QRadioButton::toggled, this, [this] { updateControls(); });
    }
    auto *h = new QHBoxLayout;
    dtpFirst = new QDateEdit(QDate::currentDate());
    dtpFirst->setObjectName("dtpFirst");
    dtpFirst->setCalendarPopup(true);
    lblDash = new QLabel("-");
    dtpSecond = new QDateEdit(QDate::currentDate());
    dtpSecond->setObjectName("dtpSecond");
    dtpSecond->setCalendarPopup(true);
    h->addWidget(dtpFirst);
    h->addWidget(lblDash);
    h->addWidget(dtpSecond);
    h->addStretch();
    bv->addLayout(h);
    v->addWidget(box);
    lblWait = new QLabel(u("Пожалуйста, подождите..."));
    lblWait->hide();
    v->addWidget(lblWait);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(u("ОК"));
    btnCancel = new QPushButton(u("Отмена"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { Execute(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // rbAll was checked before its signal was connected, so the pickers need this first update by
    // hand.
    updateControls();
}

void TfrmClearDB::updateControls() {
    dtpFirst->setVisible(rbBefore->isChecked() || rbRange->isChecked());
    dtpSecond->setVisible(rbAfter->isChecked() || rbRange->isChecked());
    lblDash->setVisible(rbRange->isChecked());
}

void TfrmClearDB::setBusy(bool busy) {
    lblWait->setVisible(busy);
    for (QWidget *w : std::initializer_list<QWidget *>{rbAll, rbBefore, rbAfter, rbRange, dtpFirst, dtpSecond, btnOk,
                                                        btnCancel})
        w->setEnabled(!busy);
}

void TfrmClearDB::Bounds(double &begin, double &end) const {
    begin = end = 0;
    if (rbBefore->isChecked() || rbRange->isChecked())
        begin = dateTimeOf(dtpFirst->date());
    if (rbAfter->isChecked() || rbRange->isChecked())
        end = dateTimeOf(dtpSecond->date().addDays(1));
}

bool TfrmClearDB::Execute() {
    double begin = 0, end = 0;
    Bounds(begin, end);
    // Databases above version 5 get their bounds in UTC, older ones in local time. A zero bound
    // means "none" and must stay zero, since converting it could make it a real date.
    if (DB_.Version > 5) {
        if (begin != 0)
            begin = HxDateTime::LocalTimeToUTC(begin);
        if (end != 0)
            end = HxDateTime::LocalTimeToUTC(end);
    }
    const TJDB &db = DB_;
    // Both objects live outside the closures because their transactions have to outlast the
    // deletion, up to the commit or rollback below.
    TDMIB main(Ctx_.ProjectFolder, Ctx_.LocalStation);
    TDMIB reserve(Ctx_.ProjectFolder, Ctx_.LocalStation);
    setBusy(true);
    std::string error = RunInWorker([&] { main.ClearData(db.IBMainCfg, db.Version, begin, end, db.Compressed); });
    std::string reserveError;
    // The reserve is touched when the main deletion succeeded and reserving is on.
    if (error.empty() && db.Reserving)
        reserveError =
            RunInWorker([&] { reserve.ClearData(db.IBReservCfg, db.Version, begin, end, db.Compressed); });
    setBusy(false);
    if (!error.empty()) {
        ShowConfigMessage("Ошибка при удалении данных из БД:\n" + error, "Ошибка!", 16);
        return false;
    }
    if (!reserveError.empty()) {
        const int answer = ShowConfigMessage("Ошибка при удалении данных из резервной БД:\n" + reserveError +
                                                 "\n\nЗавершить удаление данных из основной БД, несмотря на ошибку?",
                                             "Ошибка!", 275);
        // Any answer but 6 undoes the main deletion and leaves the dialog open; 6 goes on with the
        // main database alone.
        if (answer != 6) {
            main.Rollback();
            return false;
        }
    }
    // Both files commit together, or neither does.
    setBusy(true);
    // After an accepted reserve error, or without a reserve, the main transaction is committed by
    // itself.
    error = RunInWorker([&] {
        if (db.Reserving && reserveError.empty())
            fb::commitTogether({main.Transaction(), reserve.Transaction()});
        else
            main.Commit();
    });
    setBusy(false);
    if (!error.empty()) {
        ShowConfigMessage("Ошибка при удалении данных из БД:\n" + error, "Ошибка!", 16);
        return false;
    }
    ShowConfigMessage("Данные из БД успешно удалены!", "Информация", 64);
    std::string text = "Из БД '" + DB_.Name + "' (станция '" + (DB_.Station ? DB_.Station->Name : "") +
                       "') удалены все записи";
    // The event text quotes the dates as picked, not the shifted and converted bounds.
    const std::string first = shortDate(dtpFirst->date()).toStdString();
    const std::string second = shortDate(dtpSecond->date()).toStdString();
    if (rbBefore->isChecked())
        text += " ранее " + first;
    else if (rbAfter->isChecked())
        text += " после " + second;
    else if (rbRange->isChecked())
        text += " в диапазоне " + first + "-" + second;
    if (Ctx_.WriteEvent)
        Ctx_.WriteEvent(text);
    accept();
    return true;
}

int ShowClearDB(TJDB &db, const TServiceContext &context, QWidget *parent) {
    TfrmClearDB form(db, context, parent);
    return form.exec();
}

} // namespace jlgcfg
