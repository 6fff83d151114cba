/*
 * Backs up or restores one Firebird database of an events entry from a dialog that stays open
 * while the service runs. The radio buttons pick the database, BtnOkClick asks for confirmations,
 * and startService hands the job to task_. The worker's only contact with the dialog is lines_,
 * guarded by linesLock_; widgets are touched on the GUI thread alone. There the timer calls tick,
 * which shows the queued lines and calls finish once the task has ended. While busy_ is set the
 * dialog can be neither closed nor started again.
 */
#include "Backuprestore.h"

#include "Jevstypes.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/SafeFile.h"

#include <QFile>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace jev {

TfrmBackpRestr::TfrmBackpRestr(evs::TDBEvents &entry, bool backup, QWidget *parent)
    : QDialog(parent), entry_(entry), backup_(backup) {
    setObjectName("frmBackpRestr");
    setWindowTitle(backup ? "Создание backup-копии БД событий" : "Восстановление БД событий из backup-копии");
    auto *layout = new QVBoxLayout(this);
    RdGrpDBObj = new QGroupBox(backup ? " Создать backup-копию для " : " Восстановить из backup-копии ", this);
    RdGrpDBObj->setObjectName("RdGrpDBObj");
    auto *rg = new QHBoxLayout(RdGrpDBObj);
    RdBtnMain = new QRadioButton(backup ? "основной БД" : "основную БД", RdGrpDBObj);
    RdBtnReserve = new QRadioButton(backup ? "резервной БД" : "резервную БД", RdGrpDBObj);
    RdBtnMain->setObjectName("RdBtnMain");
    RdBtnReserve->setObjectName("RdBtnReserve");
    RdBtnMain->setChecked(true);
    rg->addWidget(RdBtnMain);
    rg->addWidget(RdBtnReserve);
    layout->addWidget(RdGrpDBObj);
    LblBkFName = new QLabel(this);
    LblBkFName->setObjectName("LblBkFName");
    layout->addWidget(LblBkFName);
    auto *fileRow = new QHBoxLayout;
    EdBkFName = new QLineEdit(this);
    EdBkFName->setObjectName("EdBkFName");
    BtnLoadBkFile = new QPushButton("...", this);
    BtnLoadBkFile->setObjectName("BtnLoadBkFile");
    BtnLoadBkFile->setFixedWidth(28);
    fileRow->addWidget(EdBkFName);
    fileRow->addWidget(BtnLoadBkFile);
    layout->addLayout(fileRow);
    LblProgress = new QLabel(this);
    LblProgress->setObjectName("LblProgress");
    LblProgress->setMinimumWidth(440);
    layout->addWidget(LblProgress);
    LblWait = new QLabel("Пожалуйста, подождите...", this);
    LblWait->setObjectName("LblWait");
    QFont f = LblWait->font();
    f.setItalic(true);
    LblWait->setFont(f);
    LblWait->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LblWait);
    buttons->addStretch();
    BtnOk = new QPushButton("OK", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    layout->addLayout(buttons);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &TfrmBackpRestr::tick);

    // Without a reserve database there is nothing to choose, so the group stays disabled with the
    // main one checked.
    RdGrpDBObj->setEnabled(entry_.DBPair.Reserving);
    // The two buttons exclude each other, so the toggled signal of one reports a change in either
    // direction.
    connect(RdBtnMain, &QRadioButton::toggled, this, [this] { RdGrpDBObjClick(); });
    connect(EdBkFName, &QLineEdit::textChanged, this, [this] { BtnOk->setEnabled(!EdBkFName->text().isEmpty()); });
    connect(BtnOk, &QPushButton::clicked, this, &TfrmBackpRestr::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, &TfrmBackpRestr::reject);
    connect(BtnLoadBkFile, &QPushButton::clicked, this, [this] {
        QString start = EdBkFName->text();
        if (start.isEmpty())
            start = QFileInfo(QString::fromStdString(Chosen->FullFileName())).dir().absolutePath();
        QString chosen;
        if (ChooseFile) {
            chosen = ChooseFile(start);
        } else {
            const QString filter = "Архивные копии (*.bak);;Все файлы (*.*)";
            QFileDialog dlg(this, "Выберите файл архивной копии БД", QFileInfo(start).absolutePath(), filter);
            dlg.setDefaultSuffix("bak");
            // A backup may name a file that does not exist yet; a restore needs an existing one.
            dlg.setFileMode(backup_ ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                chosen = dlg.selectedFiles().first();
        }
        if (!chosen.isEmpty())
            EdBkFName->setText(chosen);
    });
    // Gives Chosen and LocalServer their first values. It must come after the widgets are built,
    // because it writes to LblBkFName and BtnLoadBkFile.
    RdGrpDBObjClick();
    // Proposes a name beside the main database: D:/data/events.fdb gives D:/data/events.bak. Only
    // the last suffix is replaced, so events.old.fdb gives events.old.bak.
    EdBkFName->setText(QString::fromStdString(
        QFileInfo(QString::fromStdString(entry_.DBPair.MainDB->FullFileName())).path().toStdString() + "/" +
        QFileInfo(QString::fromStdString(entry_.DBPair.MainDB->FullFileName())).completeBaseName().toStdString() +
        ".bak"));
    BtnOk->setEnabled(!EdBkFName->text().isEmpty());
}

// The worker's callback uses linesLock_ and lines_, which are declared after task_ and so are
// destroyed before it. Waiting here keeps both alive until the worker has ended.
TfrmBackpRestr::~TfrmBackpRestr() {
    task_.Wait();
}

// Chosen is set first because everything below is read from it. The reserve is taken only if the
// entry really has one. The result of the connection attempt is ignored: it only precedes the
// choice of the address for the label, and BtnOkClick insists on a connection later.
void TfrmBackpRestr::RdGrpDBObjClick() {
    Chosen = RdBtnReserve->isChecked() && entry_.DBPair.Reserving ? entry_.DBPair.ReserveDB.get()
                                                                  : entry_.DBPair.MainDB.get();
    LocalServer = Chosen->IsLocalServer();
    BtnLoadBkFile->setEnabled(LocalServer && !busy_);
    Chosen->EnsureConnected(false);
    std::string host = Chosen->OnFirstAddr ? Chosen->ServerAddr : Chosen->ServerAddr2;
    if (host.empty())
        host = "localhost";
    LblBkFName->setText(QString::fromStdString("Файл backup-копии БД на сервере '" + host + "'"));
}

// Leaving the busy state does not simply enable everything: each control returns to its own
// condition, namely a reserve database for the group, a file name for OK and a local server for
// the browse button.
void TfrmBackpRestr::SetBusy(bool busy) {
    busy_ = busy;
    RdGrpDBObj->setEnabled(!busy && entry_.DBPair.Reserving);
    EdBkFName->setEnabled(!busy);
    BtnOk->setEnabled(!busy && !EdBkFName->text().isEmpty());
    BtnCncl->setEnabled(!busy);
    BtnLoadBkFile->setEnabled(!busy && LocalServer);
    LblWait->setVisible(busy);
}

// Esc and the window's close button also arrive here in Qt, so ignoring the call while busy keeps
// the dialog alive until finish has run.
void TfrmBackpRestr::reject() {
    if (!busy_)
        QDialog::reject();
}

// Each early return leaves the dialog open with nothing started, so the user can change the input
// and press OK again.
void TfrmBackpRestr::BtnOkClick() {
    if (busy_ || !Chosen->EnsureConnected(true))
        return;
    const std::string file = EdBkFName->text().toStdString();
    const QString qfile = EdBkFName->text();
    if (backup_) {
        // QFileInfo sees the file system of this computer only, so the question about replacing is
        // put just for a local server. The same holds for the check for a missing file below.
        if (LocalServer && QFileInfo::exists(qfile) &&
            evs::EvsMessageBox("Файл '" + file + "' уже существует.\nХотите заменить его?", "Заменить файл?",
                               evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION | evs::MB_DEFBUTTON2) != evs::IDYES)
            return;
    } else {
        // A restore changes one database of the pair, so the two differ afterwards. An entry
        // without a reserve needs no such warning.
        if (entry_.DBPair.Reserving &&
            evs::EvsMessageBox("Восстановление из backup-копии приведёт\nк расхождению основной и резервной БД "
                               "событий.\nНеобходимо будет синхронизировать основную и резервную базы!\n\n"
                               "Продолжить восстановление?",
                               "Подтвердите восстановление", evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION) != evs::IDYES)
            return;
        if (LocalServer && !QFileInfo::exists(qfile)) {
            evs::EvsMessageBox("Файл '" + file + "' не найден!", "Ошибка!", evs::MB_ICONERROR);
            return;
        }
        // The program's own connection is closed before the service replaces the database; finish
        // connects again after a successful restore.
        Chosen->Disconnect();
    }
    startService(backup_, file);
}

void TfrmBackpRestr::startService(bool backup, const std::string &file) {
    file_ = file;
    // On this computer the copy is made beside the chosen file and put in its place once complete,
    // so that a failed backup leaves an older one as it was (the service does not write over a file).
    written_ = backup && LocalServer ? file + ".new~" : file;
    // A leftover from an interrupted run would stop the service. For D:/b/events.bak the name
    // removed is D:/b/events.bak.new~.
    if (written_ != file)
        QFile::remove(QString::fromStdString(written_));
    const std::string server =
        LocalServer ? std::string() : (Chosen->OnFirstAddr ? Chosen->ServerAddr : Chosen->ServerAddr2);
    // The values are copied here and captured by value, so the worker never reads Chosen or a
    // widget from its own thread.
    const std::string user = Chosen->UserName, password = Chosen->Password, database = Chosen->FullFileName();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetBusy(true);
    task_.Start([this, backup, server, user, password, database, file = written_] {
        fb::Service service;
        service.attach(server, user, password);
        // Runs on the worker's thread, therefore it only queues the line; drainLines shows it
        // later.
        auto onLine = [this](const std::string &line) {
            std::lock_guard<std::mutex> lock(linesLock_);
            lines_.push_back(line);
        };
        if (backup)
            service.backup(database, file, onLine);
        else
            service.restore(file, database, onLine);
    });
    timer_->start();
}

// The queue is swapped out under the lock and shown after its release, so the worker never waits
// for widget updates. With several lines in one batch the label ends on the last, while ShownLines
// keeps them all.
void TfrmBackpRestr::drainLines() {
    std::deque<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(linesLock_);
        lines.swap(lines_);
    }
    for (const std::string &l : lines) {
        ShownLines << QString::fromStdString(l);
        LblProgress->setText(QString::fromStdString(l));
    }
}

void TfrmBackpRestr::tick() {
    drainLines();
    if (task_.Finished())
        finish();
}

// The timer is stopped first because the message boxes below run their own event loop, in which
// another tick would enter finish again. Waiting before the last drainLines ensures that no line
// can arrive after it.
void TfrmBackpRestr::finish() {
    timer_->stop();
    task_.Wait();
    drainLines();
    LblProgress->clear();
    SetBusy(false);
    QApplication::restoreOverrideCursor();
    const std::string conn = Chosen->ConnectionString();
    if (backup_) {
        std::string error = task_.Error();
        // The move happens only after a backup without errors. When the service wrote straight to
        // file_, as on a remote server, there is nothing to move.
        const bool ok = !task_.Failed() && (written_ == file_ || platform::moveOver(written_, file_, &error));
        if (!ok) {
            // The incomplete copy is removed and an older backup under file_ stays. The dialog
            // remains open for another try.
            if (written_ != file_)
                QFile::remove(QString::fromStdString(written_));
            evs::EvsMessageBox("Ошибка при создании backup-копии БД:\n" + error, "Ошибка!", evs::MB_ICONERROR);
            return;
        }
        evs::EvsMessageBox("Успешное создание backup-копии в файл:\n" + file_, "Внимание!", evs::MB_ICONINFORMATION);
    } else {
        if (task_.Failed()) {
            evs::EvsMessageBox("Ошибка при восстановлении БД\n" + conn + "\nиз backup-копии:\n" + task_.Error(),
                               "Ошибка!", evs::MB_ICONERROR);
            return;
        }
        evs::EvsMessageBox("Успешное восстановление БД\n" + conn + "\nиз файла:\n" + file_, "Внимание!",
                           evs::MB_ICONINFORMATION);
        Chosen->EnsureConnected(true);
    }
    accept();
}

// prepare gets the fully built dialog before it is shown. The result is Accepted only after a
// successful run, since finish is the one place that calls accept.
int ShowBackupRestoreDialog(evs::TDBEvents &entry, bool backup, QWidget *parent,
                            const std::function<void(TfrmBackpRestr &)> &prepare) {
    TfrmBackpRestr dlg(entry, backup, parent);
    if (prepare)
        prepare(dlg);
    return dlg.exec();
}

} // namespace jev
