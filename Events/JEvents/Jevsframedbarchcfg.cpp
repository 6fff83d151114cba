/*
 * Edits the archiving settings of an events database. LoadFromArchiveCfg puts a TDBArchiveCfg into
 * the controls and StoreToArchiveCfg reads them back; in between, user edits reach the owner
 * through changed(), while normalize() keeps the next start date on the first day of a period.
 * SetStations should come before loading, because a station can be selected only once the list is
 * filled. loading_ holds back notices during a load, and enabled_ is combined with the controls'
 * own conditions in updateControls().
 */
#include "Jevsframedbarchcfg.h"

#include "EvsStations.h"
#include "Jevstypes.h"
#include "Platform/Firebird/Firebird.h"
#include "SelectDirectoryExt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

namespace jev {

// Day 0 is 30 December 1899, so day 2 is 1 January 1900 and day 45292 is 1 January 2024.
// DayNumberOfDate is the inverse and must keep the same base.
QDate DateOfDayNumber(int day) {
    return QDate(1899, 12, 30).addDays(day);
}

int DayNumberOfDate(const QDate &date) {
    return static_cast<int>(QDate(1899, 12, 30).daysTo(date));
}

// Moves a date back to the first day of the period it lies in, never forward. cyclicity is the
// index in the frame's combo box, from 0 for daily to 5 for yearly; 0 and unknown values return
// the date unchanged.
QDate NormalizeArchiveStart(const QDate &d, int cyclicity) {
    switch (cyclicity) {
    case 1:
        // Qt counts Monday as 1, so a Wednesday (3) goes back two days and a Monday stays.
        return d.addDays(1 - d.dayOfWeek());
    case 2:
        return QDate(d.year(), d.month(), 1);
    case 3:
        // Integer division finds the quarter: November gives (11 - 1) / 3 * 3 + 1 = 10, May gives
        // 4.
        return QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
    case 4:
        return QDate(d.year(), d.month() <= 6 ? 1 : 7, 1);
    case 5:
        return QDate(d.year(), 1, 1);
    default:
        return d;
    }
}

// From the first day of a period this gives the first day of the next one. Other dates can lose
// their day, since Qt shortens it to fit the month: 31 January plus one month is the last day of
// February. Unknown values count as daily.
QDate AddArchivePeriod(const QDate &d, int cyclicity) {
    switch (cyclicity) {
    case 1:
        return d.addDays(7);
    case 2:
        return d.addMonths(1);
    case 3:
        return d.addMonths(3);
    case 4:
        return d.addMonths(6);
    case 5:
        return d.addYears(1);
    default:
        return d.addDays(1);
    }
}

TframeDBArchCfg::TframeDBArchCfg(QWidget *parent) : QWidget(parent) {
    setObjectName("frameDBArchCfg");
    auto *grid = new QGridLayout(this);
    ChBoxServerIsStation = new QCheckBox("Из проекта", this);
    ChBoxServerIsStation->setObjectName("ChBoxServerIsStation");
    ChBoxServerIsStation->setChecked(true);
    CmbBoxServerStationId = new QComboBox(this);
    CmbBoxServerStationId->setObjectName("CmbBoxServerStationId");
    EdNameS = new QLineEdit(this);
    EdNameS->setObjectName("EdNameS");
    EdNameS->hide();
    EdFolder = new QLineEdit(this);
    EdFolder->setObjectName("EdFolder");
    BtnSelectFolder = new QPushButton("...", this);
    BtnSelectFolder->setObjectName("BtnSelectFolder");
    BtnSelectFolder->setFixedWidth(28);
    EdNameU = new QLineEdit(this);
    EdNameU->setObjectName("EdNameU");
    EdPsw = new QLineEdit(this);
    EdPsw->setObjectName("EdPsw");
    EdPsw->setEchoMode(QLineEdit::Password);
    ChBoxReadOnlyDBArch = new QCheckBox("Создавать архивные БД с доступом только по чтению", this);
    ChBoxReadOnlyDBArch->setObjectName("ChBoxReadOnlyDBArch");
    CmbBoxCyclicityDBArch = new QComboBox(this);
    CmbBoxCyclicityDBArch->setObjectName("CmbBoxCyclicityDBArch");
    CmbBoxCyclicityDBArch->addItems(
        {"Ежедневно", "Еженедельно", "Ежемесячно", "Ежеквартально", "Каждое полугодие", "Ежегодно"});
    RxSpEdDelayDBArch = new QSpinBox(this);
    RxSpEdDelayDBArch->setObjectName("RxSpEdDelayDBArch");
    RxSpEdDelayDBArch->setRange(1, 100000);
    RxSpEdDelayDBArch->setToolTip(
        "Через сколько часов после наступления даты создания очередного архива реально его создавать");
    DPickNextStartDateDBArch = new QDateEdit(this);
    DPickNextStartDateDBArch->setObjectName("DPickNextStartDateDBArch");
    DPickNextStartDateDBArch->setCalendarPopup(true);
    DPickNextStartDateDBArch->setDisplayFormat("dd.MM.yyyy");
    DPickNextStartDateDBArch->setToolTip("Начальная дата следующей архивной БД");
    ChBoxLimitStorageDBArch = new QCheckBox("Ограничение срока хранения архивов", this);
    ChBoxLimitStorageDBArch->setObjectName("ChBoxLimitStorageDBArch");
    RxSpEdStorageMonthDBArch = new QSpinBox(this);
    RxSpEdStorageMonthDBArch->setObjectName("RxSpEdStorageMonthDBArch");
    RxSpEdStorageMonthDBArch->setRange(1, 10000);
    LblMonths = new QLabel("мес", this);
    BitBtnTestConnect = new QPushButton("Проверить соединение", this);
    BitBtnTestConnect->setObjectName("BitBtnTestConnect");
    BitBtnMakeArchCopy = new QPushButton("Создать архив", this);
    BitBtnMakeArchCopy->setObjectName("BitBtnMakeArchCopy");

    // r is the current grid row; the last widget of each row advances it.
    int r = 0;
    grid->addWidget(new QLabel("Сервер", this), r, 0);
    grid->addWidget(ChBoxServerIsStation, r, 1);
    auto *server = new QHBoxLayout;
    server->addWidget(CmbBoxServerStationId, 1);
    // The station list and the name field share one cell, and updateControls shows one of them at
    // a time.
    server->addWidget(EdNameS, 1);
    grid->addLayout(server, r++, 2, 1, 2);
    grid->addWidget(new QLabel("Папка архивных БД", this), r, 0);
    grid->addWidget(EdFolder, r, 1, 1, 2);
    grid->addWidget(BtnSelectFolder, r++, 3);
    grid->addWidget(new QLabel("Имя пользователя", this), r, 0);
    grid->addWidget(EdNameU, r++, 1, 1, 3);
    grid->addWidget(new QLabel("Пароль", this), r, 0);
    grid->addWidget(EdPsw, r++, 1, 1, 3);
    grid->addWidget(ChBoxReadOnlyDBArch, r++, 0, 1, 4);
    grid->addWidget(new QLabel("Периодичность архивирования", this), r, 0);
    grid->addWidget(CmbBoxCyclicityDBArch, r++, 1, 1, 3);
    grid->addWidget(new QLabel("Задержка создания, ч", this), r, 0);
    grid->addWidget(RxSpEdDelayDBArch, r++, 1);
    grid->addWidget(new QLabel("Начальная дата следующей БД", this), r, 0);
    grid->addWidget(DPickNextStartDateDBArch, r++, 1);
    grid->addWidget(ChBoxLimitStorageDBArch, r, 0, 1, 2);
    grid->addWidget(RxSpEdStorageMonthDBArch, r, 2);
    grid->addWidget(LblMonths, r++, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnTestConnect);
    buttons->addWidget(BitBtnMakeArchCopy);
    buttons->addStretch();
    grid->addLayout(buttons, r++, 0, 1, 4);
    // r now points past the last used row, so this empty row takes up the spare height.
    grid->setRowStretch(r, 1);
    grid->setColumnStretch(2, 1);

    connect(ChBoxServerIsStation, &QCheckBox::toggled, this, [this] {
        updateControls();
        changed();
    });
    // The name also decides whether the folder button is enabled, hence the update before the
    // notice.
    connect(EdNameS, &QLineEdit::textChanged, this, [this] {
        updateControls();
        changed();
    });
    for (QLineEdit *e : {EdFolder, EdNameU, EdPsw})
        connect(e, &QLineEdit::textChanged, this, &TframeDBArchCfg::changed);
    connect(ChBoxReadOnlyDBArch, &QCheckBox::toggled, this, &TframeDBArchCfg::changed);
    connect(ChBoxLimitStorageDBArch, &QCheckBox::toggled, this, [this] {
        updateControls();
        changed();
    });
    connect(CmbBoxServerStationId, &QComboBox::currentIndexChanged, this, &TframeDBArchCfg::changed);
    // Both the period and the date can leave the date off a period start, so they go through
    // normalize(), which calls changed() itself.
    connect(CmbBoxCyclicityDBArch, &QComboBox::currentIndexChanged, this, &TframeDBArchCfg::normalize);
    connect(DPickNextStartDateDBArch, &QDateEdit::dateChanged, this, &TframeDBArchCfg::normalize);
    connect(RxSpEdDelayDBArch, &QSpinBox::valueChanged, this, &TframeDBArchCfg::changed);
    connect(RxSpEdStorageMonthDBArch, &QSpinBox::valueChanged, this, &TframeDBArchCfg::changed);
    connect(BtnSelectFolder, &QPushButton::clicked, this, [this] {
        QString folder = EdFolder->text();
        // folder goes in as the present text and comes back as the choice. Setting the text raises
        // textChanged, so no separate notice is needed.
        if (SelectDirectoryExt("Выберите папку архивных БД", QString(), folder, {}, this))
            EdFolder->setText(folder);
    });
    connect(BitBtnTestConnect, &QPushButton::clicked, this, &TframeDBArchCfg::BitBtnTestConnectClick);
    updateControls();
}

void TframeDBArchCfg::changed() {
    // Loading sets many controls one after another; without this test the owner would be told of
    // edits nobody made.
    if (!loading_ && onChange_)
        onChange_();
}

void TframeDBArchCfg::normalize() {
    const QDate d = DPickNextStartDateDBArch->date();
    const QDate n = NormalizeArchiveStart(d, CmbBoxCyclicityDBArch->currentIndex());
    if (n != d) {
        // Without the blocker, setDate would enter normalize() again and the owner would be
        // notified twice for one edit. With monthly archiving, 17 May becomes 1 May here.
        QSignalBlocker block(DPickNextStartDateDBArch);
        DPickNextStartDateDBArch->setDate(n);
    }
    changed();
}

void TframeDBArchCfg::updateControls() {
    const bool station = ChBoxServerIsStation->isChecked();
    CmbBoxServerStationId->setVisible(station);
    EdNameS->setVisible(!station);
    // Browsing is offered only for a server typed by name and left empty, the case in which
    // ServerName() answers "LocalHost".
    BtnSelectFolder->setEnabled(enabled_ && !station && EdNameS->text().isEmpty());
    RxSpEdStorageMonthDBArch->setEnabled(enabled_ && ChBoxLimitStorageDBArch->isChecked());
    LblMonths->setEnabled(enabled_ && ChBoxLimitStorageDBArch->isChecked());
}

void TframeDBArchCfg::SetStations(const evs::TListJStations &stations) {
    // Only the address of the list is kept, and ServerName() reads it later, so the caller's list
    // must outlive its use by this frame.
    Stations = &stations;
    // Refilling can move the current index and so reach changed(), as loading_ is not set here.
    CmbBoxServerStationId->clear();
    for (const evs::TJStation &s : stations.Items)
        CmbBoxServerStationId->addItem(QString::fromStdString(s.Name), s.ID);
}

void TframeDBArchCfg::LoadFromArchiveCfg(const evs::TDBArchiveCfg &cfg) {
    loading_ = true;
    // With no stations to choose from, the frame falls back to the server name even if the
    // settings ask for a station.
    bool station = cfg.ServerIsStation && CmbBoxServerStationId->count() > 0;
    ChBoxServerIsStation->setChecked(station);
    // An ID that is not in the list gives -1, which leaves no station selected.
    if (station)
        CmbBoxServerStationId->setCurrentIndex(CmbBoxServerStationId->findData(cfg.ServerStationId));
    else
        EdNameS->setText(QString::fromStdString(cfg.Server));
    EdFolder->setText(QString::fromStdString(cfg.Folder));
    EdNameU->setText(QString::fromStdString(cfg.User));
    EdPsw->setText(QString::fromStdString(cfg.Password));
    ChBoxReadOnlyDBArch->setChecked(cfg.ReadOnly);
    // Values outside 1 to 5 are shown as daily, index 0. Changing the index runs normalize() on
    // the date still displayed, so the stored date has to be set after this line.
    CmbBoxCyclicityDBArch->setCurrentIndex(cfg.Cyclicity >= 1 && cfg.Cyclicity <= 5 ? cfg.Cyclicity : 0);
    RxSpEdDelayDBArch->setValue(cfg.DelayHours);
    {
        // Blocking the signal keeps normalize() away, so the stored date is shown as it is, even
        // when it is not the start of a period.
        QSignalBlocker block(DPickNextStartDateDBArch);
        DPickNextStartDateDBArch->setDate(DateOfDayNumber(cfg.NextStartDate));
    }
    ChBoxLimitStorageDBArch->setChecked(cfg.LimitStorage);
    RxSpEdStorageMonthDBArch->setValue(cfg.StorageMonths);
    loading_ = false;
    // Needed even though the toggles call it, because a check box that already had the right state
    // sends no signal.
    updateControls();
}

void TframeDBArchCfg::StoreToArchiveCfg(evs::TDBArchiveCfg &cfg) const {
    cfg.ServerIsStation = ChBoxServerIsStation->isChecked();
    const int i = CmbBoxServerStationId->currentIndex();
    // -1 stands for no station selected. The ID is stored in both modes.
    cfg.ServerStationId = i < 0 ? -1 : CmbBoxServerStationId->itemData(i).toInt();
    // In station mode the server name already in cfg is left as it was.
    if (!cfg.ServerIsStation)
        cfg.Server = EdNameS->text().toStdString();
    cfg.Folder = EdFolder->text().toStdString();
    cfg.User = EdNameU->text().toStdString();
    cfg.Password = EdPsw->text().toStdString();
    cfg.ReadOnly = ChBoxReadOnlyDBArch->isChecked();
    const int c = CmbBoxCyclicityDBArch->currentIndex();
    cfg.Cyclicity = c >= 0 && c <= 4 ? c : 5;
    cfg.DelayHours = RxSpEdDelayDBArch->value();
    cfg.NextStartDate = DayNumberOfDate(DPickNextStartDateDBArch->date());
    cfg.LimitStorage = ChBoxLimitStorageDBArch->isChecked();
    cfg.StorageMonths = RxSpEdStorageMonthDBArch->value();
}

void TframeDBArchCfg::SetCfgEnabled(bool enabled) {
    // Set first, because updateControls() below reads it.
    enabled_ = enabled;
    for (QWidget *w : findChildren<QWidget *>())
        w->setEnabled(enabled);
    // The loop gives every child the same state; this call then switches off again those whose own
    // condition fails, such as the months field without a storage limit.
    updateControls();
}

// The address to connect to: the selected station's IPText, or the typed name with "LocalHost" for
// an empty one. In station mode the result is empty when nothing is selected or the ID is not in
// the list.
std::string TframeDBArchCfg::ServerName() const {
    if (ChBoxServerIsStation->isChecked()) {
        const int i = CmbBoxServerStationId->currentIndex();
        if (i < 0 || !Stations)
            return {};
        for (const evs::TJStation &s : Stations->Items)
            if (s.ID == CmbBoxServerStationId->itemData(i).toInt())
                return s.IPText;
        return {};
    }
    const std::string name = EdNameS->text().toStdString();
    return name.empty() ? std::string("LocalHost") : name;
}

void TframeDBArchCfg::BitBtnTestConnectClick() {
    // This computer's own server is the embedded engine's service manager.
    std::string server = ServerName();
    if (evs::isLocalServerName(server))
        server.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const long long ms =
            fb::serviceAttachMilliseconds(server, EdNameU->text().toStdString(), EdPsw->text().toStdString());
        // Restored separately on both paths and before each box, so neither message is shown under
        // the wait cursor.
        QApplication::restoreOverrideCursor();
        evs::EvsMessageBox("Соединение с сервером архивных БД успешно установлено за " + std::to_string(ms) + " мсек.",
                           "Информация", evs::MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        evs::EvsMessageBox(std::string("Ошибка при подключении к серверу архивных БД:\n") + e.what(), "Ошибка!",
                           evs::MB_ICONERROR);
    }
}

} // namespace jev
