/*
 * Shows a modal form for a journal database and either attaches the data module DM to that
 * database or creates it. The constructor fills the fields from the location and user name DM
 * already holds, while the password field starts empty. The OK button runs Apply and closes the
 * dialog only when that returns true, so after a failure the user can correct the fields and try
 * again. DM is given the new location, user and password only once the attach or create call has
 * succeeded.
 */
#include "DspCrtBD.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "Schema.h"
#include "SettingsFiles.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace journaldialogs {

using journaldb::showError;

TfrmDspCrtBD::TfrmDspCrtBD(QWidget *parent, int mode) : QDialog(parent) {
    setObjectName("frmDspCrtBD");
    setWindowTitle("Подключение/создание БД оперативного журнала диспетчера");
    auto *top = new QVBoxLayout(this);

    auto *grp = new QGroupBox;
    grp->setObjectName("RdGrp");
    auto *gl = new QVBoxLayout(grp);
    RdConnect = new QRadioButton("Подключить БД");
    RdCreate = new QRadioButton("Создать новую БД");
    RdConnect->setObjectName("RdConnect");
    RdCreate->setObjectName("RdCreate");
    gl->addWidget(RdConnect);
    gl->addWidget(RdCreate);
    top->addWidget(grp);
    // A QButtonGroup is exclusive by default, and each pair of radio buttons has its own, so
    // choosing the action does not disturb the choice of server.
    auto *actions = new QButtonGroup(this);
    actions->addButton(RdConnect);
    actions->addButton(RdCreate);

    auto *server = new QGroupBox("Сервер");
    auto *sl = new QHBoxLayout(server);
    RdBtnLoc = new QRadioButton("Локальный");
    RdBtnNet = new QRadioButton("Удалённый");
    RdBtnLoc->setObjectName("RdBtnLoc");
    RdBtnNet->setObjectName("RdBtnNet");
    sl->addWidget(RdBtnLoc);
    sl->addWidget(RdBtnNet);
    sl->addStretch();
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(RdBtnLoc);
    kinds->addButton(RdBtnNet);
    top->addWidget(server);

    auto *form = new QFormLayout;
    EdNameS = new QLineEdit;
    EdNameS->setObjectName("EdNameS");
    LblNameS = new QLabel("Имя сервера");
    form->addRow(LblNameS, EdNameS);
    auto *fileRow = new QHBoxLayout;
    EdFileBD = new QLineEdit;
    EdFileBD->setObjectName("EdFileBD");
    EdFileBD->setMinimumWidth(320);
    BtnLoadFile = new QPushButton("...");
    BtnLoadFile->setObjectName("BtnLoadFile");
    BtnLoadFile->setToolTip("Выбрать файл БД");
    BtnLoadFile->setFixedWidth(28);
    fileRow->addWidget(EdFileBD, 1);
    fileRow->addWidget(BtnLoadFile);
    auto *fileLabel = new QLabel("Ф&айл БД на сервере:");
    fileLabel->setBuddy(EdFileBD);
    form->addRow(fileLabel, fileRow);
    EdNameU = new QLineEdit;
    EdNameU->setObjectName("EdNameU");
    form->addRow("Пользователь", EdNameU);
    EdPsw = new QLineEdit;
    EdPsw->setObjectName("EdPsw");
    EdPsw->setEchoMode(QLineEdit::Password);
    form->addRow("Пароль", EdPsw);
    top->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = new QPushButton("ОК");
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton("Отмена");
    BtnCancel->setObjectName("BtnCancel");
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    top->addLayout(buttons);

    (mode == CreateDb ? RdCreate : RdConnect)->setChecked(true);
    // Without a data module the form opens as local with empty fields, and Apply then returns
    // false, so only Cancel or closing the window ends it.
    if (DM && !DM->Local) {
        RdBtnNet->setChecked(true);
        EdNameS->setText(QString::fromStdString(DM->ServerName));
    } else {
        RdBtnLoc->setChecked(true);
    }
    if (DM) {
        EdFileBD->setText(QString::fromStdString(DM->DBPath));
        if (!DM->UserName.empty())
            EdNameU->setText(QString::fromStdString(DM->UserName));
    }
    // The starting choice was made before toggled is connected, so the visibility of the server
    // fields has to be set by hand once.
    serverKindChanged();
    // Watching RdBtnLoc alone is enough: the two buttons exclude each other, so its toggled signal
    // fires on a change in either direction.
    connect(RdBtnLoc, &QRadioButton::toggled, this, [this] { serverKindChanged(); });
    connect(BtnLoadFile, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDspCrtBD::serverKindChanged() {
    const bool local = RdBtnLoc->isChecked();
    LblNameS->setVisible(!local);
    EdNameS->setVisible(!local);
    // The file dialog browses the disks this machine sees, which says nothing about paths on a
    // remote server, so there the path has to be typed.
    BtnLoadFile->setEnabled(local);
}

void TfrmDspCrtBD::chooseFile() {
    QString start = EdFileBD->text().trimmed();
    // The dialog opens in the folder of the path already typed: "D:/db/journal.fdb" starts it in
    // "D:/db". An empty field starts it in the project folder.
    start = start.isEmpty() ? QString::fromStdString(journaldb::projectFolder()) : QFileInfo(start).absolutePath();
    const QString filter = "Базы данных (*.fdb *.gdb)";
    // Connecting needs a file that exists, which the open dialog enforces. Creating needs a name
    // that may not exist yet, hence the save dialog, here without its overwrite question.
    QString file = RdConnect->isChecked()
                       ? QFileDialog::getOpenFileName(this, "Выберите БД оперативного журнала", start, filter)
                       : QFileDialog::getSaveFileName(this, "Выберите БД оперативного журнала", start, filter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty())
        return;
    // Only a name with no suffix is completed: "journal" becomes "journal.fdb", while
    // "journal.gdb" and "journal.old" stay as they are.
    if (QFileInfo(file).suffix().isEmpty())
        file += ".fdb";
    EdFileBD->setText(file);
}

// The old connection is dropped before the input is looked at, so each later return of false
// leaves DM disconnected, though still with its former location and user name.
bool TfrmDspCrtBD::Apply() {
    if (!DM)
        return false;
    DM->Disconnect();
    const bool local = RdBtnLoc->isChecked();
    // For a local database the server is passed as empty, even if a name is still sitting in the
    // hidden field.
    const std::string server = local ? std::string() : EdNameS->text().trimmed().toStdString();
    const journaldb::DatabaseLocation where =
        journaldb::typedLocation(server, EdFileBD->text().trimmed().toStdString(), journaldb::projectFolder());
    fb::ConnectParams params;
    params.database = where.connectionString();
    // User and password are taken exactly as typed, unlike the server and file, because a space
    // can be a real part of a password.
    params.user = EdNameU->text().toStdString();
    params.password = EdPsw->text().toStdString();
    params.charset = "WIN1251";
    if (!where.refused.empty()) {
        showError("Ошибка при подключении к БД:\n" + where.refused);
        return false;
    }
    const bool create = RdCreate->isChecked();
    if (create) {
        journaldb::BusyCursor busy;
        try {
            journaldb::DatabaseLock lock;
            journaldb::schema::createDatabase(DM->IBDb, params);
        } catch (const journaldb::schema::CreationError &e) {
            // The DatabaseLock belongs to the try block, so it is already destroyed when this
            // handler runs. Disconnect then clears whatever a half-finished creation left open,
            // for instance when the file was made but its metadata failed.
            DM->Disconnect();
            showError((e.stage == journaldb::schema::CreationError::Create ? "Ошибка при создании БД:\n"
                                                                           : "Ошибка при создании метаданных:\n") +
                      std::string(e.what()));
            return false;
        } catch (const std::exception &e) {
            DM->Disconnect();
            showError("Ошибка при создании БД:\n" + std::string(e.what()));
            return false;
        }
    } else {
        try {
            journaldb::DatabaseLock lock;
            DM->IBDb.attach(params);
        } catch (const std::exception &e) {
            DM->Disconnect();
            showError("Ошибка при подключении к БД:\n" + std::string(e.what()));
            return false;
        }
    }
    DM->SetLocation(where);
    DM->UserName = params.user;
    DM->Password = params.password;
    // A database created a moment ago already has the full schema, so just an existing one goes
    // through the upgrade.
    if (!create)
        DM->UpgradeDB();
    return true;
}

int ShowDspCrtBD(int mode, QWidget *parent) {
    TfrmDspCrtBD dlg(parent, mode);
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}

} // namespace journaldialogs
