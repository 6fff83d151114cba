/*
 * Moves connection values between the panel's fields and a database object owned by the caller.
 * Loading fills the fields, storing reads them back, and an edit in between calls the handler
 * given to SetOnCfgChange. The handler also fires while code fills the fields, so a caller has to
 * hold it off during a load. The server is either a station from the list or a typed name, and one
 * check box picks which is shown and stored. Create, delete and test each build a temporary
 * database object from the present field contents, so they use values not yet saved.
 */
#include "Framedbcfg.h"

#include "Jevstypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "EvsStations.h"

namespace jev {

TfrmDBCfg::TfrmDBCfg(QWidget *parent) : QWidget(parent) {
    setObjectName("frmDBCfg");
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel = new QFrame(this);
    Panel->setObjectName("Panel");
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    outer->addWidget(Panel);
    auto *grid = new QGridLayout(Panel);
    LblSrv = new QLabel("Сервер", Panel);
    ChBoxServerIsStation = new QCheckBox("Из проекта", Panel);
    ChBoxServerIsStation->setObjectName("ChBoxServerIsStation");
    // Checked before the signals are connected below, so the toggled handler does not run. That is
    // why EdNameS is hidden by hand a few lines further on: the combo box and the line edit must
    // start out matching the check box.
    ChBoxServerIsStation->setChecked(true);
    CmbBoxServerStationId = new QComboBox(Panel);
    CmbBoxServerStationId->setObjectName("CmbBoxServerStationId");
    EdNameS = new QLineEdit(Panel);
    EdNameS->setObjectName("EdNameS");
    EdNameS->hide();
    LblFileBD = new QLabel("Файл БД на сервере", Panel);
    EdFileBD = new QLineEdit(Panel);
    EdFileBD->setObjectName("EdFileBD");
    BtnLoadFile = new QPushButton("...", Panel);
    BtnLoadFile->setObjectName("BtnLoadFile");
    BtnLoadFile->setToolTip("Выбрать файл БД");
    BtnLoadFile->setFixedWidth(28);
    LblNameU = new QLabel("Имя пользователя", Panel);
    EdNameU = new QLineEdit(Panel);
    EdNameU->setObjectName("EdNameU");
    LblPsw = new QLabel("Пароль", Panel);
    EdPsw = new QLineEdit(Panel);
    EdPsw->setObjectName("EdPsw");
    EdPsw->setEchoMode(QLineEdit::Password);
    BitBtnCreateDB = new QPushButton("Создать файл БД", Panel);
    BitBtnCreateDB->setObjectName("BitBtnCreateDB");
    BitBtnDropDB = new QPushButton("Удалить файл БД", Panel);
    BitBtnDropDB->setObjectName("BitBtnDropDB");
    BitBtnTestDBConnect = new QPushButton("Проверить соединение", Panel);
    BitBtnTestDBConnect->setObjectName("BitBtnTestDBConnect");
    BitBtnTestDBConnect->setToolTip("Проверить соединение с файлом БД");

    grid->addWidget(LblSrv, 0, 0);
    grid->addWidget(ChBoxServerIsStation, 0, 1);
    auto *server = new QHBoxLayout;
    // Both server inputs sit in the same layout and the toggled handler shows one at a time, so
    // they take turns in the same place.
    server->addWidget(CmbBoxServerStationId, 1);
    server->addWidget(EdNameS, 1);
    grid->addLayout(server, 0, 2, 1, 2);
    grid->addWidget(LblFileBD, 1, 0);
    grid->addWidget(EdFileBD, 1, 1, 1, 2);
    grid->addWidget(BtnLoadFile, 1, 3);
    grid->addWidget(LblNameU, 2, 0);
    grid->addWidget(EdNameU, 2, 1, 1, 3);
    grid->addWidget(LblPsw, 3, 0);
    grid->addWidget(EdPsw, 3, 1, 1, 3);
    auto *actions = new QHBoxLayout;
    actions->addWidget(BitBtnCreateDB);
    actions->addWidget(BitBtnDropDB);
    actions->addWidget(BitBtnTestDBConnect);
    actions->addStretch();
    grid->addLayout(actions, 4, 0, 1, 4);
    grid->setColumnStretch(2, 1);

    connect(ChBoxServerIsStation, &QCheckBox::toggled, this, [this](bool on) {
        CmbBoxServerStationId->setVisible(on);
        EdNameS->setVisible(!on);
        updateFileButton();
        changed();
    });
    connect(EdNameS, &QLineEdit::textChanged, this, [this] {
        updateFileButton();
        changed();
    });
    for (QLineEdit *e : {EdFileBD, EdNameU, EdPsw})
        connect(e, &QLineEdit::textChanged, this, &TfrmDBCfg::changed);
    connect(CmbBoxServerStationId, &QComboBox::currentIndexChanged, this, &TfrmDBCfg::changed);
    connect(BtnLoadFile, &QPushButton::clicked, this, &TfrmDBCfg::BtnLoadFileClick);
    connect(BitBtnCreateDB, &QPushButton::clicked, this, &TfrmDBCfg::BitBtnCreateDBClick);
    connect(BitBtnDropDB, &QPushButton::clicked, this, &TfrmDBCfg::BitBtnDropDBClick);
    connect(BitBtnTestDBConnect, &QPushButton::clicked, this, &TfrmDBCfg::BitBtnTestDBConnectClick);
    updateFileButton();
}

void TfrmDBCfg::changed() {
    if (onChange_)
        onChange_();
}

void TfrmDBCfg::updateFileButton() {
    // A file can be picked when the panel is enabled, no station is used and the server name is
    // empty. With "srv1" typed as the name the button goes grey, and clearing the name brings it
    // back.
    BtnLoadFile->setEnabled(isEnabled() && !ChBoxServerIsStation->isChecked() && EdNameS->text().isEmpty());
}

void TfrmDBCfg::SetStations(const evs::TListJStations &stations) {
    // Clearing and refilling the list can change the current index, which ends in changed(). Fill
    // the list before a change handler is set, or have the handler ignore it.
    CmbBoxServerStationId->clear();
    for (const evs::TJStation &s : stations.Items)
        CmbBoxServerStationId->addItem(QString::fromStdString(s.Name), s.ID);
    if (CmbBoxServerStationId->count() == 0) {
        ChBoxServerIsStation->setChecked(false);
        ChBoxServerIsStation->setEnabled(false);
    }
}

void TfrmDBCfg::LoadFromDBObject(const evs::TDBObject &db) {
    // A stored station reference counts only when there are stations to choose from. Otherwise the
    // panel falls back to the typed name, even if the object says ServerIsStation.
    const bool station = db.ServerIsStation && CmbBoxServerStationId->count() > 0;
    ChBoxServerIsStation->setChecked(station);
    // findData gives -1 for a station number that is not in the list, which leaves the combo box
    // without a selection. StoreToDBObject then writes -1 as the station number.
    if (station)
        CmbBoxServerStationId->setCurrentIndex(CmbBoxServerStationId->findData(db.ServerStationId));
    else
        EdNameS->setText(QString::fromStdString(db.ServerName));
    EdFileBD->setText(QString::fromStdString(db.FileName));
    EdNameU->setText(QString::fromStdString(db.UserName));
    EdPsw->setText(QString::fromStdString(db.Password));
}

void TfrmDBCfg::StoreToDBObject(evs::TDBObject &db) const {
    db.ServerIsStation = ChBoxServerIsStation->isChecked();
    // Just the active kind of server is written. The object keeps its former ServerName in station
    // mode and its former ServerStationId in name mode.
    if (db.ServerIsStation) {
        const int i = CmbBoxServerStationId->currentIndex();
        db.ServerStationId = i < 0 ? -1 : CmbBoxServerStationId->itemData(i).toInt();
    } else {
        db.ServerName = EdNameS->text().toStdString();
    }
    db.FileName = EdFileBD->text().toStdString();
    db.UserName = EdNameU->text().toStdString();
    db.Password = EdPsw->text().toStdString();
}

void TfrmDBCfg::SetCfgEnabled(bool on) {
    setEnabled(on);
    // Enabling the panel must not wake the check box when the station list is empty, as there
    // would be nothing to select.
    ChBoxServerIsStation->setEnabled(on && CmbBoxServerStationId->count() > 0);
    BtnLoadFile->setEnabled(on && !ChBoxServerIsStation->isChecked() && EdNameS->text().isEmpty());
}

void TfrmDBCfg::HideActions() {
    for (QPushButton *b : {BitBtnCreateDB, BitBtnDropDB, BitBtnTestDBConnect}) {
        b->hide();
        b->setEnabled(false);
    }
}

void TfrmDBCfg::BtnLoadFileClick() {
    // The dialog opens in the project folder for an empty field, otherwise in the folder of the
    // present file: "D:/db/ev.fdb" gives "D:/db".
    QString start = EdFileBD->text().isEmpty() ? QString::fromStdString(evs::projectFolder(ProjectFile))
                                               : QFileInfo(EdFileBD->text()).path();
    QString chosen;
    if (ChooseFile) {
        chosen = ChooseFile(start);
    } else {
        QFileDialog dlg(this, "Выберите БД событий", start, "Базы данных (*.fdb *.gdb)");
        // A name typed without an extension gets one, so "events" becomes "events.fdb". AnyFile
        // lets the user name a file that does not exist yet, which BitBtnCreateDB needs.
        dlg.setDefaultSuffix("fdb");
        dlg.setFileMode(QFileDialog::AnyFile);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            chosen = dlg.selectedFiles().first();
    }
    if (!chosen.isEmpty())
        EdFileBD->setText(QFileInfo(chosen).absoluteFilePath());
}

void TfrmDBCfg::BitBtnCreateDBClick() {
    // Reset first, so that after a failed attempt a later slot on the same button does not see the
    // success of an earlier one.
    Created = false;
    evs::TDBObject db;
    db.SetProjectFile(ProjectFile, LocalStation);
    StoreToDBObject(db);
    QElapsedTimer t;
    t.start();
    // On failure the method ends without a message of its own and Created stays false.
    if (!db.CreateDB())
        return;
    evs::EvsMessageBox("Файл БД успешно создан за " + std::to_string(t.elapsed()) + " мсек.", "Информация",
                       evs::MB_ICONINFORMATION);
    Created = true;
}

void TfrmDBCfg::BitBtnDropDBClick() {
    // The second button is the default, so pressing Enter does not delete. No, Cancel and closing
    // the box all end here.
    if (evs::EvsMessageBox("Удалить файл БД?", "Подтвердите удаление",
                           evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION | evs::MB_DEFBUTTON2) != evs::IDYES)
        return;
    evs::TDBObject db;
    db.SetProjectFile(ProjectFile, LocalStation);
    StoreToDBObject(db);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        db.DeleteDBFile();
        // The wait cursor is taken off on both paths before a message box opens. Override cursors
        // are stacked, so a missed restore would leave the whole application with the wait cursor.
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        evs::EvsMessageBox(std::string("Ошибка при удалении файла БД:\n") + e.what(), "Ошибка!", evs::MB_ICONERROR);
        return;
    }
    evs::EvsMessageBox("Файл БД успешно удалён!", "Информация", evs::MB_ICONINFORMATION);
}

void TfrmDBCfg::BitBtnTestDBConnectClick() {
    evs::TDBObject db;
    db.SetProjectFile(ProjectFile, LocalStation);
    StoreToDBObject(db);
    QElapsedTimer t;
    t.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = db.Connect(true);
    QApplication::restoreOverrideCursor();
    // A failed connection shows nothing from here; the message below is for success.
    if (ok)
        evs::EvsMessageBox("Соединение с файлом БД успешно установлено за " + std::to_string(t.elapsed()) + " мсек.",
                           "Информация", evs::MB_ICONINFORMATION);
}

} // namespace jev
