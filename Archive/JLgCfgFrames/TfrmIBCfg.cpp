/*
 * Edits one connection record through a grid of widgets and runs the database actions on it.
 * LoadCfg copies a record into the widgets and StoreCfg reads them back; the actions take their
 * parameters through StoreCfg, so they work on what is on screen, stored or not. User edits reach
 * the owner through changed(), which stays silent while loading_ is set. CreateFile goes through
 * the creation library, while DropFile and TestConnection go through a TDMIB made for the one
 * call.
 */
#include "TfrmIBCfg.h"

#include "TDMIB.h"

#include "CommonUnits/JLoggerDBDll.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cstring>

namespace {
constexpr int kYes = 6; // the standard box's answer
}

int32_t DBFileTypeCode(uint8_t kind) { return kind <= 2 ? 10 + kind : 13; }

TfrmIBCfg::TfrmIBCfg(QWidget *parent) : QWidget(parent) {
    setObjectName("frmIBCfg");
    auto *grid = new QGridLayout(this);
    chkFromProject = new QCheckBox("Из проекта", this);
    chkFromProject->setObjectName("chkFromProject");
    chkFromProject->setChecked(true);
    cbStations = new QComboBox(this);
    cbStations->setObjectName("cbStations");
    edServer = new QLineEdit(this);
    edServer->setObjectName("edServer");
    edFile = new QLineEdit(this);
    edFile->setObjectName("edFile");
    btnFile = new QToolButton(this);
    btnFile->setObjectName("btnFile");
    btnFile->setText("...");
    btnFile->setToolTip("Выбрать файл БД");
    edUser = new QLineEdit(this);
    edUser->setObjectName("edUser");
    edPassword = new QLineEdit(this);
    edPassword->setObjectName("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    btnTest = new QPushButton("Проверить соединение", this);
    btnTest->setObjectName("btnTest");
    btnTest->setToolTip("Проверить соединение с файлом БД");
    btnCreate = new QPushButton("Создать файл БД", this);
    btnCreate->setObjectName("btnCreate");
    btnDrop = new QPushButton("Удалить файл БД", this);
    btnDrop->setObjectName("btnDrop");

    grid->addWidget(chkFromProject, 0, 0);
    grid->addWidget(cbStations, 0, 1, 1, 2);
    // Takes the same cells as cbStations on purpose: updateControls shows exactly one of the two,
    // depending on chkFromProject.
    grid->addWidget(edServer, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Файл БД", this), 1, 0);
    grid->addWidget(edFile, 1, 1);
    grid->addWidget(btnFile, 1, 2);
    grid->addWidget(new QLabel("Имя пользователя", this), 2, 0);
    grid->addWidget(edUser, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Пароль", this), 3, 0);
    grid->addWidget(edPassword, 3, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnDrop);
    grid->addLayout(buttons, 4, 0, 1, 3);

    // clicked comes only from the user, not from setChecked, so LoadCfg has to call updateControls
    // itself.
    connect(chkFromProject, &QCheckBox::clicked, this, [this] {
        updateControls();
        changed();
    });
    connect(edServer, &QLineEdit::textEdited, this, [this] {
        updateControls();
        changed();
    });
    connect(cbStations, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    // textChanged rather than textEdited, because BrowseFile fills the field with setText, which
    // textEdited does not report. The price is that LoadCfg triggers it too, hence the loading_
    // guard.
    connect(edFile, &QLineEdit::textChanged, this, [this] { changed(); });
    connect(edUser, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(edPassword, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(btnFile, &QToolButton::clicked, this, [this] { BrowseFile(); });
    // AfterCreate runs whatever the outcome, since CreateFile returns nothing and reports its
    // errors in message boxes. A handler must not take the call as proof that the file exists.
    connect(btnCreate, &QPushButton::clicked, this, [this] {
        if (BeforeCreate)
            BeforeCreate();
        CreateFile();
        if (AfterCreate)
            AfterCreate();
    });
    connect(btnDrop, &QPushButton::clicked, this, [this] { DropFile(); });
    connect(btnTest, &QPushButton::clicked, this, [this] { TestConnection(); });
    updateControls();
}

void TfrmIBCfg::SetOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

// The single way out for change notices. Nothing is reported during a programmatic fill, nor
// before SetOnChange has supplied a handler.
void TfrmIBCfg::changed() {
    if (!loading_ && onChange_)
        onChange_();
}

// Replaces the whole list and keeps each station id as item data, which LoadCfg searches and
// StoreCfg reads. Adding to an empty box selects its first item, so call this before LoadCfg, or
// the loaded selection is lost.
void TfrmIBCfg::FillStations(const std::vector<std::pair<std::string, int32_t>> &stations) {
    loading_ = true;
    cbStations->clear();
    for (const auto &[name, id] : stations)
        cbStations->addItem(QString::fromStdString(name), id);
    loading_ = false;
}

void TfrmIBCfg::updateControls() {
    const bool fromProject = chkFromProject->isChecked();
    cbStations->setVisible(fromProject);
    edServer->setVisible(!fromProject);
    // Browsing makes sense only for a file given without a server, so any server text disables the
    // button. enabled_ is part of the condition so that typing or loading cannot re-enable it in a
    // disabled frame.
    btnFile->setEnabled(enabled_ && !fromProject && edServer->text().isEmpty());
}

void TfrmIBCfg::LoadCfg(const TDBIBCfg &cfg) {
    loading_ = true;
    chkFromProject->setChecked(cfg.ServerIsStation);
    // An id absent from the list gives index -1, which clears the selection; StoreCfg then writes
    // -1 and not the id that was loaded.
    cbStations->setCurrentIndex(cbStations->findData(cfg.ServerStationId));
    edServer->setText(QString::fromStdString(cfg.ServerName));
    edFile->setText(QString::fromStdString(cfg.FileName));
    edUser->setText(QString::fromStdString(cfg.UserName));
    edPassword->setText(QString::fromStdString(cfg.Password));
    // Needed because setText does not emit textEdited, so the visibility and the browse button
    // would otherwise keep the state of the previous record.
    updateControls();
    loading_ = false;
}

// Writes both the station and the server name, whichever of them is visible, so switching
// chkFromProject back and forth loses neither.
void TfrmIBCfg::StoreCfg(TDBIBCfg &cfg) const {
    cfg.ServerIsStation = chkFromProject->isChecked();
    cfg.ServerStationId = cbStations->currentIndex() >= 0 ? cbStations->currentData().toInt() : -1;
    cfg.ServerName = edServer->text().toStdString();
    cfg.FileName = edFile->text().toStdString();
    cfg.UserName = edUser->text().toStdString();
    cfg.Password = edPassword->text().toStdString();
}

void TfrmIBCfg::SetFrameEnabled(bool enabled) {
    enabled_ = enabled;
    for (QWidget *w : findChildren<QWidget *>())
        w->setEnabled(enabled);
    setEnabled(enabled);
    // The loop has just given btnFile the same state as the other widgets; this puts its own rule
    // back.
    updateControls();
}

void TfrmIBCfg::BrowseFile() {
    std::string initial = edFile->text().toStdString();
    if (initial.empty())
        initial = ProjectFolder + "Base/";
    std::string chosen;
    if (ChooseFile)
        chosen = ChooseFile(initial);
    else {
        QFileDialog dlg(this, "Выберите файл БД", QString::fromStdString(initial),
                        "Файлы БД (*.fdb);;Все файлы (*.*)");
        dlg.setDefaultSuffix("fdb");
        // Accepts a name that does not exist yet, so that a file still to be created can be chosen
        // here.
        dlg.setFileMode(QFileDialog::AnyFile);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            chosen = dlg.selectedFiles().front().toStdString();
    }
    // An empty choice means cancelled and leaves the field as it was.
    if (!chosen.empty())
        edFile->setText(QString::fromStdString(chosen));
}

// Creates the file with the identity of DB (GUID, name, comments) and the connection from the
// widgets. Without DB it does nothing. An empty text from the library means success, any other
// text is the error to show.
void TfrmIBCfg::CreateFile() {
    if (!DB)
        return;
    const int32_t typeCode = DBFileTypeCode(DB->Type);
    TDBIBCfg cfg;
    StoreCfg(cfg);
    TDMIB dm(ProjectFolder, LocalStation);
    const std::string connection = dm.ConnectionString(cfg);
    std::string result;
    qint64 ms = 0;
    {
        TJLoggerDB lib(TJLoggerDBVariant::Viewer);
        // Current points at a local object, so it is reset on both ways out of this block, before
        // lib is destroyed.
        TJLoggerDB::Current = &lib;
        if (!lib.Loaded()) {
            TJLoggerDB::Current = nullptr;
            ShowConfigMessage(lib.LastError, "Ошибка!", 16);
            return;
        }
        TEventGuid guid;
        // Copies the 16 bytes of the GUID as they stand, so both types must have the same layout.
        std::memcpy(&guid, &DB->GUID, sizeof guid);
        QElapsedTimer timer;
        timer.start();
        result = lib.CreateDBIB(connection, cfg.UserName, cfg.Password, guid, DB->Name, typeCode, DB->Comments, true);
        ms = timer.elapsed();
        TJLoggerDB::Current = nullptr;
    }
    if (!result.empty()) {
        ShowConfigMessage("Ошибка при создании файла " + Qualifier + "БД:\n" + result, "Ошибка!", 16);
        return;
    }
    ShowConfigMessage("Файл " + Qualifier + "БД успешно создан за " + std::to_string(ms) + " мсек.", "Информация", 64);
    if (WriteEvent)
        WriteEvent("Создан файл " + Qualifier + "БД (" + DB->Name + "): " + connection);
    // Only the main file, the one with an empty Qualifier, sets the version; creating the reserve
    // copy leaves DB alone. For example, Type 1 gives code 11, and a DB still at another version
    // becomes 11 and is marked Modified, while one already at 11 is not touched.
    if (Qualifier.empty() && DB->Version != typeCode) {
        DB->Version = static_cast<uint8_t>(typeCode);
        DB->Modified = true;
    }
}

// Asks first, and any answer other than kYes leaves the file alone. DB may be null here: the name
// in the event is then empty.
void TfrmIBCfg::DropFile() {
    if (ShowConfigMessage("Удалить файл " + Qualifier + "БД?", "Подтвердите удаление", 291) != kYes)
        return;
    TDBIBCfg cfg;
    StoreCfg(cfg);
    TDMIB dm(ProjectFolder, LocalStation);
    try {
        dm.DropDB(cfg);
    } catch (const std::exception &e) {
        ShowConfigMessage("Ошибка при удалении файла " + Qualifier + "БД:\n" + e.what(), "Ошибка!", 16);
        return;
    }
    ShowConfigMessage("Файл " + Qualifier + "БД успешно удалён!", "Информация", 64);
    if (WriteEvent)
        WriteEvent("Удалён файл " + Qualifier + "БД (" + (DB ? DB->Name : std::string()) + "): " +
                   dm.ConnectionString(cfg));
}

// Tries the values on screen without changing the record. The elapsed time is read while the
// message is being built, so the time the box stays open is not counted.
void TfrmIBCfg::TestConnection() {
    TDBIBCfg cfg;
    StoreCfg(cfg);
    TDMIB dm(ProjectFolder, LocalStation);
    QElapsedTimer timer;
    timer.start();
    try {
        dm.Connect(cfg);
    } catch (const std::exception &e) {
        ShowConfigMessage("Ошибка при подключении к файлу " + Qualifier + "БД:\n" + e.what(), "Ошибка!", 16);
        return;
    }
    ShowConfigMessage("Соединение с файлом " + Qualifier + "БД успешно установлено за " +
                          std::to_string(timer.elapsed()) + " мсек.",
                      "Информация", 64);
}
