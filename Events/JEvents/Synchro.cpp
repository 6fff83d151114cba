/*
 * Replaces the event tables of one database with those of another while a modal dialog shows
 * progress. The dialog's timer starts the copy on a worker thread at its first tick and afterwards
 * polls the shared State for label, position and end. Cancelling only raises a flag there, which
 * the copy checks between rows and steps. All rows travel in one transaction per database, so the
 * target changes completely or not at all; generator values follow after the commit.
 */
#include "Synchro.h"

#include "Evscommon.h"
#include "Tdbobject.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace jev {

namespace {

// The order matters: entry i belongs to generators[i] in CopyAllTables.
const char *const kGenerators[] = {"GEN_CATEGORIES_LIST_ID", "GEN_GROUPS_LIST_ID", "GEN_LIST_EVENTS_NUMBER"};

// A step of 0 reads the generator without advancing it. RDB$DATABASE has exactly one row, so the
// query gives one value.
long long generatorValue(fb::Transaction &tr, const char *name) {
    return fb::asInt(tr.query(std::string("SELECT GEN_ID(") + name + ", 0) FROM RDB$DATABASE").at(0)[0]);
}

// Every row of a table into the target with an insert of as many values as the source has
// columns (a target of another layout refuses it). False when cancelled.
bool copyRows(fb::Transaction &src, fb::Transaction &dst, const char *table, TSyncState &state, bool events) {
    // Values are matched by position, since neither statement names columns: both tables need the
    // same column order. Three columns give the marks "?, ?, ?".
    fb::Statement sel(src, std::string("SELECT * FROM ") + table);
    const int n = sel.columnCount();
    std::string marks;
    for (int i = 0; i < n; ++i)
        marks += i ? ", ?" : "?";
    fb::Statement ins(dst, std::string("INSERT INTO ") + table + " VALUES (" + marks + ")");
    if (ins.paramCount() != n)
        throw fb::Error(fb::ErrorKind::Statement, std::string("Таблица ") + table + " имеет другой состав полей");
    sel.execute();
    long long rows = 0;
    // The flag is tested before each fetch, so a cancel takes effect after the current row. Only
    // events move the progress bar here; the caller makes one step for each smaller table.
    while (!state.Cancelled && sel.fetch()) {
        for (int i = 0; i < n; ++i)
            ins.bind(i, sel.value(i));
        ins.execute();
        if (events) {
            state.Step();
            ++rows;
            if (state.AfterEventRow)
                state.AfterEventRow(rows);
        }
    }
    return !state.Cancelled;
}

} // namespace

bool CopyAllTables(const fb::ConnectParams &source, const fb::ConnectParams &target, TSyncState &state) {
    fb::Attachment src, dst;
    // An open transaction cannot outlive its attachment, so a silent reattach in mid-copy would
    // break the all-or-nothing result.
    src.setReattachPolicy({false});
    dst.setReattachPolicy({false});
    src.attach(source);
    dst.attach(target);
    // The zeros are never written to the target: a cancel that leaves one unread also leads to the
    // rollback and return below.
    long long generators[3] = {0, 0, 0};
    {
        fb::Transaction ts(src, fb::Access::ReadOnly);
        fb::Transaction td(dst);
        if (!state.Cancelled) {
            state.SetLabel("Запрос количества записей...");
            long long count = fb::asInt(ts.query("SELECT COUNT(*) FROM LIST_EVENTS").at(0)[0]);
            // One step each for categories and groups plus one per event: 500 events give 502.
            // Until this is set Maximum is 0 and the dialog leaves its bar alone.
            state.Maximum = 2 + count;
        }
        if (!state.Cancelled) {
            state.SetLabel("Копирование категорий...");
            // The delete belongs to the target's transaction, so a rollback brings the old rows
            // back.
            td.execute("DELETE FROM CATEGORIES_LIST");
            if (copyRows(ts, td, "CATEGORIES_LIST", state, false))
                generators[0] = generatorValue(ts, kGenerators[0]);
            state.Step();
        }
        if (!state.Cancelled) {
            state.SetLabel("Копирование групп...");
            td.execute("DELETE FROM GROUPS_LIST");
            if (copyRows(ts, td, "GROUPS_LIST", state, false))
                generators[1] = generatorValue(ts, kGenerators[1]);
            state.Step();
        }
        if (!state.Cancelled) {
            state.SetLabel("Копирование событий...");
            td.execute("DELETE FROM LIST_EVENTS");
            copyRows(ts, td, "LIST_EVENTS", state, true);
        }
        if (!state.Cancelled)
            generators[2] = generatorValue(ts, kGenerators[2]);
        // The last point at which a cancel counts; a flag raised later no longer stops the commit.
        if (state.Cancelled) {
            td.rollback();
            ts.rollback();
            return false;
        }
        ts.commit();
        td.commit();
    }
    // Generators are outside transactions: set only once the rows are committed.
    for (int i = 0; i < 3; ++i)
        dst.execImmediate(std::string("SET GENERATOR ") + kGenerators[i] + " TO " + std::to_string(generators[i]));
    return true;
}

TfrmSynchro::TfrmSynchro(evs::TDBObject &source, evs::TDBObject &target, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), source_(source), target_(target) {
    setObjectName("frmSynchro");
    setWindowTitle("Синхронизация резервной БД с основной БД событий");
    auto *layout = new QVBoxLayout(this);
    LblProgress = new QLabel("Синхронизация...", this);
    LblProgress->setObjectName("LblProgress");
    QFont f = LblProgress->font();
    f.setItalic(true);
    LblProgress->setFont(f);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    // A range of 0 to 1 shows an empty bar until the count is known; 0 to 0 would show Qt's busy
    // animation.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    BtnCncl->setDefault(true);
    layout->addWidget(LblProgress);
    layout->addWidget(ProgressBar);
    layout->addWidget(BtnCncl, 0, Qt::AlignHCenter);
    resize(380, 110);
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, &TfrmSynchro::tick);
    connect(BtnCncl, &QPushButton::clicked, this, &TfrmSynchro::reject);
}

// The worker writes to State and Done through this, so it must end before the members go. The flag
// is raised first, otherwise the wait would last for the whole copy.
TfrmSynchro::~TfrmSynchro() {
    State.Cancelled = true;
    task_.Wait();
}

void TfrmSynchro::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!started_)
        Timer->start();
}

void TfrmSynchro::reject() {
    State.Cancelled = true;
    // A running copy rolls back first; the dialog closes when it ends.
    if (!task_.Running())
        QDialog::reject();
}

// The first call connects and starts the worker, and later calls only watch it. A cancel or a
// failed connection closes the dialog before any copying.
void TfrmSynchro::tick() {
    if (!started_) {
        started_ = true;
        if (State.Cancelled || !source_.EnsureConnected(true) || !target_.EnsureConnected(true)) {
            Timer->stop();
            QDialog::reject();
            return;
        }
        // The parameters are copied here, on the dialog's thread, so the worker uses its own
        // attachments and not the two database objects.
        const fb::ConnectParams src = source_.Db().params(), dst = target_.Db().params();
        task_.Start([this, src, dst] { Done = CopyAllTables(src, dst, State); });
        return;
    }
    const std::string label = State.Label();
    if (!label.empty() && LblProgress->text().toStdString() != label)
        LblProgress->setText(QString::fromStdString(label));
    const long long max = State.Maximum;
    if (max > 0) {
        // The counters are 64-bit but the bar takes int, so both values are capped at INT32_MAX.
        ProgressBar->setMaximum(static_cast<int>(std::min<long long>(max, INT32_MAX)));
        ProgressBar->setValue(static_cast<int>(std::min<long long>(State.Position, INT32_MAX)));
    }
    if (!task_.Finished())
        return;
    Timer->stop();
    // Joining the thread before Done is read makes the worker's write to it visible here.
    task_.Wait();
    if (task_.Failed()) {
        Done = false;
        evs::EvsMessageBox("Ошибка при синхронизации баз данных:\n" + task_.Error(), "Ошибка!", evs::MB_ICONERROR);
    }
    if (Done)
        accept();
    else
        QDialog::reject();
}

bool SynchronizeEventsDB(evs::TDBObject &source, evs::TDBObject &target, bool toReserve, QWidget *parent,
                         const std::function<void(TfrmSynchro &)> &prepare) {
    TfrmSynchro dlg(source, target, parent);
    if (!toReserve)
        dlg.setWindowTitle("Синхронизация основной БД с резервной БД событий");
    if (prepare)
        prepare(dlg);
    dlg.exec();
    return dlg.Done;
}

} // namespace jev
