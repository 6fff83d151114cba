/*
 * Writes the chosen events into a newly created events database and runs the dialog around that.
 * ShowExportToDBDialog settles which rows go; OK in the dialog creates the database and starts a
 * background task, which runs WriteExportDB over an attachment of its own. Meanwhile a timer polls
 * the shared State for progress, and finish() closes the run: it reports the result and deletes
 * the new database after an error or a cancel. The rows are plain pointers into the event list, so
 * the list and the configuration must outlive the dialog.
 */
#include "Exptobd.h"

#include "Framedbcfg.h"
#include "HxDateTime.h"
#include "Jevstypes.h"
#include "Platform/Cp1251.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

namespace jev {

namespace {

// The program holds its texts in UTF-8 and this database takes them in code page 1251, so each
// text parameter below passes through here.
fb::Value text(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

// Splits a day-number time into whole days and the ticks of the day; the event rows also use the
// two halves separately, for DATE and TIME columns.
fb::Timestamp ibStamp(double dt) {
    int32_t d = 0;
    uint32_t t = 0;
    evs::DateTimeToIBDateTime(dt, d, t);
    return {d, t};
}

// Local time as days since 30.12.1899 with the time as a fraction of a day: noon on 1 January 1900
// gives 2.5.
double localNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

// The order is fixed: categories, then groups, then events, since groups refer to category numbers
// and events to group numbers. Each loop that sees Cancelled just ends, and the check at the
// bottom turns that into a rollback.
bool WriteExportDB(fb::Attachment &db, const evs::TEvsConfig &config, const std::vector<const evs::TEvsEvent *> &rows,
                   TWorkerState &state) {
    fb::Transaction tr(db);
    const evs::TListEvsCategs &categs = config.Categs;
    for (size_t i = 0; i < categs.Count() && !state.Cancelled; ++i)
        tr.execute("INSERT INTO CATEGORIES_LIST VALUES (?, ?, ?)",
                   {int64_t(i + 1), text(categs[i]->Name), int64_t(i + 1)});
    // The rows above were numbered by hand, so the generator is moved to the last number used; the
    // next value drawn from it cannot collide with them.
    tr.execute("SET GENERATOR GEN_CATEGORIES_LIST_ID TO " + std::to_string(categs.Count()));
    // Groups are found by address, not by name: an event's Group must point at the same objects as
    // the configuration passed in.
    std::map<const evs::TEvsGroup *, int64_t> numbers;
    // k runs on across categories while g + 1 restarts in each: with categories of 3 and 2 groups,
    // the second one's groups get numbers 4 and 5 but positions 1 and 2.
    int64_t k = 0;
    const fb::Timestamp created = fb::timestampOfDateTime(localNow());
    for (size_t c = 0; c < categs.Count() && !state.Cancelled; ++c) {
        const evs::TListEvsGroups &groups = categs[c]->Groups;
        for (size_t g = 0; g < groups.Count(); ++g) {
            const evs::TEvsGroup *grp = groups[g];
            numbers[grp] = ++k;
            // Stays NULL when the icon index is out of range or the icon has no data.
            fb::Value icon = fb::Null{};
            if (grp->IconIndex >= 0 && size_t(grp->IconIndex) < config.Icons.size() &&
                !config.Icons[grp->IconIndex].empty())
                icon = config.Icons[grp->IconIndex];
            tr.execute("INSERT INTO GROUPS_LIST VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {k, text(grp->Name), fb::Null{}, created, fb::Null{}, int64_t(c + 1), text(grp->Descrp),
                        int64_t(g + 1), icon, int64_t(grp->Italic), int64_t(grp->Bold), int64_t(grp->Underline),
                        int64_t(grp->Color), int64_t(grp->BkColor)});
        }
    }
    tr.execute("SET GENERATOR GEN_GROUPS_LIST_ID TO " + std::to_string(k));
    // Set only now, so the progress bar does not move while categories and groups are written.
    state.Maximum = static_cast<long long>(rows.size());
    // One prepared statement serves all rows. The order of this column list fixes the meaning of
    // p[0] to p[19] below.
    fb::Statement ins(tr, "INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_DATE_UTC, EVENT_TIME_UTC, "
                          "EVENT_DATE_LOCAL, EVENT_TIME_LOCAL, EVENT_TEXT, USER_NAME, EVENT_TYPE, ALARM_GUID, "
                          "ALARM_VALUE, ALARM_PRIORITY, ALARM_ACK, ALARM_ACK_TIME, ALARM_ACK_USER, STATIONID, "
                          "PASSPTYPE, GROUPID, PASSPID, PASSPTIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "?, ?, ?, ?, ?, ?, ?)");
    for (const evs::TEvsEvent *e : rows) {
        // Called before the checks, so that rows skipped below are stepped over in the progress
        // too.
        state.Step();
        if (state.Cancelled)
            break;
        auto n = numbers.find(e->Group);
        // An event of a group that is no longer configured has no group to point at.
        if (n == numbers.end())
            continue;
        const fb::Timestamp utc = ibStamp(e->Time), local = ibStamp(HxDateTime::UTCToLocalTime(e->Time));
        // All 20 values start as NULL for each row. A field holding its "none" mark (255, 65535, a
        // zero time, an empty GUID) is simply not filled in.
        fb::Params p(20, fb::Null{});
        p[0] = n->second;
        p[1] = text(e->ClientId);
        p[2] = fb::Date{utc.days};
        p[3] = fb::Time{utc.ticks};
        p[4] = fb::Date{local.days};
        p[5] = fb::Time{local.ticks};
        p[6] = text(e->Text);
        p[7] = text(e->UserName);
        p[8] = int64_t(e->EventType);
        if (!e->AlarmGUID.empty())
            p[9] = text(e->AlarmGUID);
        if (e->HasValue)
            p[10] = double(e->Value);
        p[11] = int64_t(e->Priority);
        // For an event that is not acknowledged, flag, time and user all stay NULL; the flag is
        // not written as 0.
        if (e->Acked) {
            p[12] = int64_t(1);
            if (e->AckTime != 0)
                p[13] = ibStamp(e->AckTime);
            p[14] = text(e->AckUser);
        }
        if (e->StationId != 255)
            p[15] = int64_t(e->StationId);
        if (e->PasspType != 255)
            p[16] = int64_t(e->PasspType);
        if (e->GroupId != 255)
            p[17] = int64_t(e->GroupId);
        if (e->PasspId != 65535)
            p[18] = int64_t(e->PasspId);
        if (e->PasspTime != 0)
            p[19] = ibStamp(e->PasspTime);
        // NULLs are bound as well, so nothing of the previous row can stay in the statement.
        for (int i = 0; i < 20; ++i)
            ins.bind(i, p[i]);
        ins.execute();
    }
    // A cancel noticed after the last row still discards everything; one that comes after this
    // check has no effect, and the export counts as done.
    if (state.Cancelled) {
        tr.rollback();
        return false;
    }
    tr.commit();
    return true;
}

TfrmExpBD::TfrmExpBD(evs::TEvsConfig &config, std::vector<const evs::TEvsEvent *> rows, QWidget *parent)
    : QDialog(parent), config_(config), rows_(std::move(rows)) {
    setObjectName("frmExpBD");
    setWindowTitle("Экспорт списка событий в отдельную БД");
    auto *layout = new QVBoxLayout(this);
    fDBCfg = new TfrmDBCfg(this);
    fDBCfg->setObjectName("fDBCfg");
    fDBCfg->HideActions();
    layout->addWidget(fDBCfg);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    auto *row = new QHBoxLayout;
    LblWait = new QLabel("Пожалуйста, подождите...", this);
    LblWait->setObjectName("LblWait");
    QFont f = LblWait->font();
    f.setItalic(true);
    LblWait->setFont(f);
    LblWait->hide();
    row->addWidget(LblWait);
    row->addStretch();
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    row->addWidget(BtnOk);
    row->addWidget(BtnCncl);
    layout->addLayout(row);
    resize(460, 240);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &TfrmExpBD::tick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmExpBD::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, &TfrmExpBD::reject);

    DB = std::make_unique<evs::TDBObject>();
    DB->SetProjectFile(config_.ProjectFile, config_.LocalStationId);
    fDBCfg->ProjectFile = config_.ProjectFile;
    fDBCfg->LocalStation = config_.LocalStationId;
    // Suggests the default database's server, user and folder, but not its password. A main file
    // /db/events.fdb gives /db/ExpEvents.fdb; without a file name only ExpEvents.fdb is offered.
    if (evs::TDBEvents *def = config_.DBs.DefaultDB) {
        const evs::TDBObject &m = *def->DBPair.MainDB;
        DB->ServerIsStation = m.ServerIsStation;
        DB->ServerStationId = m.ServerStationId;
        DB->ServerName = m.ServerName;
        const QString full = QString::fromStdString(m.FullFileName());
        DB->FileName =
            full.isEmpty() ? std::string("ExpEvents.fdb") : QFileInfo(full).path().toStdString() + "/ExpEvents.fdb";
        DB->UserName = m.UserName;
    }
    DB->Password.clear();
    fDBCfg->SetStations(config_.Stations);
    fDBCfg->LoadFromDBObject(*DB);
}

// The task uses State, rows_ and config_ through this object, so it is told to stop and waited for
// before the members go.
TfrmExpBD::~TfrmExpBD() {
    State.Cancelled = true;
    task_.Wait();
}

void TfrmExpBD::reject() {
    // While the export runs, Cancel stops it; the new file is then deleted and the dialog closes.
    if (busy_)
        State.Cancelled = true;
    else
        QDialog::reject();
}

void TfrmExpBD::BtnOkClick() {
    if (busy_)
        return;
    // This cursor is taken back exactly once: in the failure branch below or in finish().
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fDBCfg->SetCfgEnabled(false);
    BtnOk->setEnabled(false);
    LblWait->show();
    fDBCfg->StoreToDBObject(*DB);
    // The same DB object serves repeated tries, so a connection of an earlier one is dropped
    // before creating.
    DB->Disconnect();
    // On failure the controls are unlocked again, so the settings can be changed and OK pressed
    // once more.
    if (!DB->CreateDB()) {
        fDBCfg->SetCfgEnabled(true);
        BtnOk->setEnabled(true);
        LblWait->hide();
        QApplication::restoreOverrideCursor();
        return;
    }
    State.Position = 0;
    // Copied here and captured by value: the task attaches with these parameters and does not
    // share the dialog's connection.
    const fb::ConnectParams params = DB->Db().params();
    // From here on Cancel asks the task to stop instead of closing the dialog.
    busy_ = true;
    task_.Start([this, params] {
        fb::Attachment db;
        db.attach(params);
        // Written by the task and read in finish() only after Wait(), so it needs no lock.
        done_ = WriteExportDB(db, config_, rows_, State);
        db.detach();
    });
    timer_->start();
}

void TfrmExpBD::tick() {
    if (State.Maximum > 0) {
        ProgressBar->setMaximum(static_cast<int>(State.Maximum.load()));
        ProgressBar->setValue(static_cast<int>(std::min(State.Position.load(), State.Maximum.load())));
    }
    if (task_.Finished())
        finish();
}

// Stops the timer first, so that no further tick can call this again while a message box is open.
void TfrmExpBD::finish() {
    timer_->stop();
    task_.Wait();
    busy_ = false;
    fDBCfg->SetCfgEnabled(true);
    BtnOk->setEnabled(true);
    LblWait->hide();
    ProgressBar->setValue(0);
    QApplication::restoreOverrideCursor();
    // A failed deletion is swallowed: it must not replace the export's own result or stop the
    // dialog from closing.
    auto dropNew = [this] {
        try {
            DB->DeleteDBFile();
        } catch (const std::exception &) {
        }
    };
    // After an error the dialog stays open for another try; after a cancel, below, it closes.
    if (task_.Failed()) {
        evs::EvsMessageBox("Ошибка при экспорте списка событий в БД:\n" + task_.Error(), "Ошибка!", evs::MB_ICONERROR);
        dropNew();
        return;
    }
    if (!done_) {
        dropNew();
        QDialog::reject();
        return;
    }
    evs::EvsMessageBox("Успешный экспорт событий в БД:\n" + DB->ConnectionString(), "Внимание!",
                       evs::MB_ICONINFORMATION);
    DB->Disconnect();
    accept();
}

int ShowExportToDBDialog(evs::TEvsConfig &config, const std::vector<const evs::TEvsEvent *> &rows,
                         const std::vector<char> &selected, QWidget *parent,
                         const std::function<void(TfrmExpBD &)> &prepare) {
    size_t count = 0;
    for (char s : selected)
        count += s != 0;
    bool onlySelected = false;
    // Asks only for a partial selection: 3 of 10 rows asks, 0 or 10 of 10 does not and exports
    // all.
    if (count > 0 && count < rows.size()) {
        const int r = evs::EvsMessageBox("Экспортировать в новую БД только выделенные события?", "Внимание!",
                                         evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION);
        if (r == evs::IDCANCEL)
            return QDialog::Rejected;
        onlySelected = r == evs::IDYES;
    }
    // "No" keeps onlySelected false, so all rows go. A row beyond the end of the mask counts as
    // not selected.
    std::vector<const evs::TEvsEvent *> chosen;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!onlySelected || (i < selected.size() && selected[i]))
            chosen.push_back(rows[i]);
    TfrmExpBD dlg(config, std::move(chosen), parent);
    if (prepare)
        prepare(dlg);
    return dlg.exec();
}

} // namespace jev
