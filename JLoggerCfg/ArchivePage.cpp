#include "ArchivePage.h"

#include "CommonUnits/SelectDirectoryExt.h"
#include "CommonUnits/Stationid.h"
#include "Platform/Firebird/Firebird.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace jlgcfg {

namespace {
QString u(const char *s) {
    return QString::fromUtf8(s);
}
QString q(const std::string &s) {
    return QString::fromStdString(s);
}
const QDate kZero(1899, 12, 30);
} // namespace

TArchivePage::TArchivePage(QWidget *parent) : QWidget(parent) {
    auto *v = new QVBoxLayout(this);
    ChBoxCreateArchives = new QCheckBox(u("Архивные БД"));
    ChBoxCreateArchives->setObjectName("ChBoxCreateArchives");
    v->addWidget(ChBoxCreateArchives);
    auto *srv = new QGroupBox(u("Сервер архивных БД"));
    auto *form = new QFormLayout(srv);
    auto *sh = new QHBoxLayout;
    ChBoxSrvDBArchIsStation = new QCheckBox(u("Из проекта"));
    ChBoxSrvDBArchIsStation->setObjectName("ChBoxSrvDBArchIsStation");
    CmbBoxServerDBArch = new QComboBox;
    CmbBoxServerDBArch->setObjectName("CmbBoxServerDBArch");
    EdServerDBArch = new QLineEdit;
    EdServerDBArch->setObjectName("EdServerDBArch");
    sh->addWidget(ChBoxSrvDBArchIsStation);
    sh->addWidget(CmbBoxServerDBArch, 1);
    sh->addWidget(EdServerDBArch, 1);
    form->addRow(u("Имя сервера"), sh);
    auto *fh = new QHBoxLayout;
    EdFolderDBArch = new QLineEdit;
    EdFolderDBArch->setObjectName("EdFolderDBArch");
    BtnLoadFolderDBArch = new QToolButton;
    BtnLoadFolderDBArch->setText("...");
    BtnLoadFolderDBArch->setToolTip(u("Выбрать папку архивных БД"));
    fh->addWidget(EdFolderDBArch, 1);
    fh->addWidget(BtnLoadFolderDBArch);
    form->addRow(u("Папка архивных БД"), fh);
    EdUserDBArch = new QLineEdit;
    EdUserDBArch->setObjectName("EdUserDBArch");
    form->addRow(u("Имя пользователя"), EdUserDBArch);
    EdPasswDBArch = new QLineEdit;
    EdPasswDBArch->setObjectName("EdPasswDBArch");
    EdPasswDBArch->setEchoMode(QLineEdit::Password);
    form->addRow(u("Пароль"), EdPasswDBArch);
    ChBoxReadOnlyDBArch = new QCheckBox(u("Только для чтения"));
    ChBoxReadOnlyDBArch->setToolTip(u("Создавать архивные БД с доступом только по чтению"));
    form->addRow(ChBoxReadOnlyDBArch);
    auto *bh = new QHBoxLayout;
    BitBtnTestDBArchConnect = new QPushButton(u("Проверить соединение"));
    BitBtnTestDBArchConnect->setObjectName("BitBtnTestDBArchConnect");
    BitBtnTestDBArchConnect->setToolTip(u("Проверить соединение с сервером архивных БД"));
    BitBtnMakeArchCopy = new QPushButton(u("Создать архив"));
    BitBtnMakeArchCopy->setObjectName("BitBtnMakeArchCopy");
    BitBtnMakeArchCopy->setToolTip(u("Создать архивную БД"));
    bh->addWidget(BitBtnTestDBArchConnect);
    bh->addWidget(BitBtnMakeArchCopy);
    bh->addStretch();
    form->addRow(bh);
    v->addWidget(srv);
    auto *pf = new QFormLayout;
    CmbBoxCyclicityDBArch = new QComboBox;
    CmbBoxCyclicityDBArch->setObjectName("CmbBoxCyclicityDBArch");
    for (const char *t : {"Ежедневно", "Еженедельно", "Ежемесячно", "Ежеквартально", "Каждое полугодие", "Ежегодно"})
        CmbBoxCyclicityDBArch->addItem(u(t));
    pf->addRow(u("Периодичность архивирования"), CmbBoxCyclicityDBArch);
    RxSpEdDelayDBArch = new QSpinBox;
    RxSpEdDelayDBArch->setRange(1, 9999);
    RxSpEdDelayDBArch->setSuffix(u(" час"));
    RxSpEdDelayDBArch->setToolTip(
        u("Через сколько часов после наступления даты создания очередного архива реально его создавать"));
    pf->addRow(u("Задержка создания архивной БД"), RxSpEdDelayDBArch);
    DPickNextStartDateDBArch = new QDateEdit;
    DPickNextStartDateDBArch->setObjectName("DPickNextStartDateDBArch");
    DPickNextStartDateDBArch->setCalendarPopup(true);
    DPickNextStartDateDBArch->setDisplayFormat(QLocale::system().dateFormat(QLocale::LongFormat));
    pf->addRow(u("Начальная дата следующей архивной БД"), DPickNextStartDateDBArch);
    auto *lh = new QHBoxLayout;
    ChBoxLimitStorageDBArch = new QCheckBox(u("Ограничение срока хранения архивов"));
    RxSpEdStorageMonthDBArch = new QSpinBox;
    RxSpEdStorageMonthDBArch->setRange(1, 9999);
    RxSpEdStorageMonthDBArch->setSuffix(u(" мес"));
    lh->addWidget(ChBoxLimitStorageDBArch);
    lh->addWidget(RxSpEdStorageMonthDBArch);
    lh->addStretch();
    pf->addRow(lh);
    v->addLayout(pf);
    v->addStretch();

    for (QCheckBox *c : {ChBoxCreateArchives, ChBoxSrvDBArchIsStation, ChBoxLimitStorageDBArch})
        connect(c, &QCheckBox::toggled, this, [this] {
            updateEnabling();
            changed();
        });
    connect(EdServerDBArch, &QLineEdit::textChanged, this, [this] {
        updateEnabling();
        changed();
    });
    for (QLineEdit *e : {EdFolderDBArch, EdUserDBArch, EdPasswDBArch})
        connect(e, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(ChBoxReadOnlyDBArch, &QCheckBox::toggled, this, [this] { changed(); });
    connect(CmbBoxServerDBArch, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(RxSpEdDelayDBArch, &QSpinBox::valueChanged, this, [this] { changed(); });
    connect(RxSpEdStorageMonthDBArch, &QSpinBox::valueChanged, this, [this] { changed(); });
    connect(CmbBoxCyclicityDBArch, &QComboBox::currentIndexChanged, this, [this] {
        if (Loading_)
            return;
        snapDate();
        changed();
    });
    connect(DPickNextStartDateDBArch, &QDateEdit::dateChanged, this, [this] {
        if (Loading_)
            return;
        snapDate();
        const double day = static_cast<double>(kZero.daysTo(DPickNextStartDateDBArch->date()));
        if (day != Stored_) {
            Stored_ = day;
            changed();
        }
    });
    connect(BtnLoadFolderDBArch, &QToolButton::clicked, this, [this] {
        QString folder = EdFolderDBArch->text();
        if (SelectDirectoryExt(u("Выберите папку архивных БД"), QString(), folder, sdNewFolder | sdShowEdit | sdNewUI,
                               this)) {
            EdFolderDBArch->setText(folder);
            changed();
        }
    });
    connect(BitBtnTestDBArchConnect, &QPushButton::clicked, this, [this] {
        std::string text;
        const bool ok = TestConnection(text);
        if (Report)
            Report(text, ok ? "Информация" : "Ошибка!", ok ? 64 : 16);
    });
    updateEnabling();
}

void TArchivePage::changed() {
    if (!Loading_ && OnChange)
        OnChange();
}

void TArchivePage::snapDate() {
    TDBArchiveCfg cfg;
    const int c = CmbBoxCyclicityDBArch->currentIndex();
    cfg.Cyclicity = static_cast<uint8_t>(c < 0 || c > 4 ? 5 : c);
    const double day = static_cast<double>(kZero.daysTo(DPickNextStartDateDBArch->date()));
    const QDate start = kZero.addDays(static_cast<qint64>(cfg.PeriodStart(day)));
    if (start != DPickNextStartDateDBArch->date()) {
        const bool was = Loading_;
        Loading_ = true;
        DPickNextStartDateDBArch->setDate(start);
        Loading_ = was;
    }
}

void TArchivePage::updateEnabling() {
    const bool on = ChBoxCreateArchives->isChecked();
    for (QWidget *w : findChildren<QWidget *>())
        if (w != ChBoxCreateArchives && !qobject_cast<QGroupBox *>(w))
            w->setEnabled(on);
    const bool fromProject = ChBoxSrvDBArchIsStation->isChecked();
    if (on) {
        BtnLoadFolderDBArch->setEnabled(!fromProject && EdServerDBArch->text().isEmpty());
        RxSpEdStorageMonthDBArch->setEnabled(ChBoxLimitStorageDBArch->isChecked());
    }
    CmbBoxServerDBArch->setVisible(fromProject);
    EdServerDBArch->setVisible(!fromProject);
}

void TArchivePage::FillStations(std::vector<Station> stations) {
    Stations_ = std::move(stations);
    Loading_ = true;
    CmbBoxServerDBArch->clear();
    for (const Station &s : Stations_)
        CmbBoxServerDBArch->addItem(q(s.Name), s.ID);
    Loading_ = false;
}

void TArchivePage::Load(const TJDB &db) {
    if (db.Type == dbkDerived)
        return;
    Loading_ = true;
    const TDBArchiveCfg &a = db.ArchiveCfg;
    ChBoxCreateArchives->setChecked(db.CreateArchives);
    ChBoxSrvDBArchIsStation->setChecked(a.ServerIsStation);
    CmbBoxServerDBArch->setCurrentIndex(CmbBoxServerDBArch->findData(a.ServerStationId));
    EdServerDBArch->setText(q(a.Server));
    EdFolderDBArch->setText(q(a.Folder));
    EdUserDBArch->setText(q(a.User));
    EdPasswDBArch->setText(q(a.Password));
    ChBoxReadOnlyDBArch->setChecked(a.ReadOnly);
    CmbBoxCyclicityDBArch->setCurrentIndex(a.Cyclicity <= 5 ? a.Cyclicity : -1);
    RxSpEdDelayDBArch->setValue(a.DelayHours);
    Stored_ = std::floor(a.NextStartDate);
    DPickNextStartDateDBArch->setDate(kZero.addDays(static_cast<qint64>(Stored_)));
    ChBoxLimitStorageDBArch->setChecked(a.LimitStorage);
    RxSpEdStorageMonthDBArch->setValue(a.StorageMonths);
    updateEnabling();
    Loading_ = false;
}

void TArchivePage::Store(TJDB &db) const {
    if (db.Type == dbkDerived)
        return;
    TDBArchiveCfg &a = db.ArchiveCfg;
    db.CreateArchives = ChBoxCreateArchives->isChecked();
    a.ServerIsStation = ChBoxSrvDBArchIsStation->isChecked();
    a.ServerStationId = CmbBoxServerDBArch->currentIndex() >= 0 ? CmbBoxServerDBArch->currentData().toInt() : -1;
    a.Server = EdServerDBArch->text().toStdString();
    a.Folder = EdFolderDBArch->text().toStdString();
    a.User = EdUserDBArch->text().toStdString();
    a.Password = EdPasswDBArch->text().toStdString();
    a.ReadOnly = ChBoxReadOnlyDBArch->isChecked();
    const int c = CmbBoxCyclicityDBArch->currentIndex();
    a.Cyclicity = static_cast<uint8_t>(c < 0 || c > 4 ? 5 : c);
    a.DelayHours = RxSpEdDelayDBArch->value();
    a.NextStartDate = static_cast<double>(kZero.daysTo(DPickNextStartDateDBArch->date()));
    a.LimitStorage = ChBoxLimitStorageDBArch->isChecked();
    a.StorageMonths = RxSpEdStorageMonthDBArch->value();
}

std::string TArchivePage::ServerName() const {
    if (ChBoxSrvDBArchIsStation->isChecked()) {
        if (CmbBoxServerDBArch->currentIndex() < 0)
            return {};
        const int id = CmbBoxServerDBArch->currentData().toInt();
        for (const Station &s : Stations_)
            if (s.ID == id)
                return s.Address;
        return {};
    }
    const std::string s = EdServerDBArch->text().trimmed().toStdString();
    return s.empty() ? "LocalHost" : s;
}

bool TArchivePage::TestConnection(std::string &text) const {
    const std::string server = ServerName();
    // This computer's server is the embedded engine's services manager.
    TArrayOfLongint ips;
    GetCurentIPs(ips);
    const int32_t addr = GetIPAddr(server);
    const bool local = QString::fromStdString(server).compare("localhost", Qt::CaseInsensitive) == 0 ||
                       server == "127.0.0.1" || (addr != 0 && addr != -1 && ArrayContainsIP(ips, addr));
    try {
        if (server.empty())
            throw std::runtime_error("Не задано имя сервера");
        QElapsedTimer t;
        t.start();
        fb::Service service;
        service.attach(local ? std::string() : server, EdUserDBArch->text().toStdString(),
                       EdPasswDBArch->text().toStdString());
        const qint64 ms = t.elapsed();
        service.detach();
        text = "Соединение с сервером архивных БД успешно установлено за " + std::to_string(ms) + " мсек.";
        return true;
    } catch (const std::exception &e) {
        text = std::string("Ошибка при подключении к серверу архивных БД:\n") + e.what();
        return false;
    }
}

} // namespace jlgcfg
