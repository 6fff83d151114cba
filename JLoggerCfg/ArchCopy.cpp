#include "ArchCopy.h"

#include "CommonUnits/Stationid.h"
#include "CommonUnits/Tprarchiverexp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

namespace jlgcfg {

namespace {
QString u(const char *s) {
    return QString::fromUtf8(s);
}
QString q(const std::string &s) {
    return QString::fromStdString(s);
}
const QDate kZero(1899, 12, 30);
QDateTime dateTimeOf(double dt) {
    const double days = std::floor(dt);
    const qint64 ms = std::llround((dt - days) * 86400000.0);
    return QDateTime(kZero.addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(ms);
}
double valueOf(const QDateTime &t) {
    return static_cast<double>(kZero.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}
} // namespace

double ArchivePeriodEnd(double begin, int cyclicity) {
    const QDate b = kZero.addDays(static_cast<qint64>(std::floor(begin)));
    QDate e;
    switch (cyclicity) {
    case 1:
        e = b.addDays(7);
        break;
    case 2:
        e = b.addMonths(1);
        break;
    case 3:
        e = b.addMonths(3);
        break;
    case 4:
        e = b.addMonths(6);
        break;
    case 5:
        e = b.addYears(1);
        break;
    default:
        e = b.addDays(1);
    }
    return static_cast<double>(kZero.daysTo(e));
}

TfrmMakeArchCopy::TfrmMakeArchCopy(TJDB &db, TTprArchiver &library, std::vector<TArchStation> stations,
                                   TServiceContext context, QWidget *parent)
    : QDialog(parent), DB_(db), Lib_(library), Stations_(std::move(stations)), Ctx_(std::move(context)) {
    setObjectName("frmMakeArchCopy");
    setWindowTitle(u("Создание архивной копии БД '") + q(db.Name) + "'");
    const TDBArchiveCfg &a = db.ArchiveCfg;
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(u(" Архивная БД "));
    auto *form = new QFormLayout(box);
    auto *server = new QHBoxLayout;
    chkFromProject = new QCheckBox(u("Из проекта"));
    chkFromProject->setObjectName("chkFromProject");
    cbStations = new QComboBox;
    cbStations->setObjectName("cbStations");
    for (const TArchStation &s : Stations_)
        cbStations->addItem(q(s.Name), s.ID);
    edServer = new QLineEdit(q(a.Server));
    edServer->setObjectName("edServer");
    server->addWidget(chkFromProject);
    server->addWidget(cbStations, 1);
    server->addWidget(edServer, 1);
    form->addRow(u("Имя сервера"), server);
    auto *file = new QHBoxLayout;
    std::string folder = a.Folder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    edFile = new QLineEdit(q(folder + "Archive.fdb"));
    edFile->setObjectName("edFile");
    btnFile = new QToolButton;
    btnFile->setText("...");
    btnFile->setToolTip(u("Выбрать файл архивной БД"));
    file->addWidget(edFile, 1);
    file->addWidget(btnFile);
    form->addRow(u("Файл архивной БД"), file);
    edUser = new QLineEdit(q(a.User));
    edUser->setObjectName("edUser");
    form->addRow(u("Имя пользователя"), edUser);
    edPassword = new QLineEdit(q(a.Password));
    edPassword->setObjectName("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(u("Пароль"), edPassword);
    chkReadOnly = new QCheckBox(u("Только для чтения"));
    chkReadOnly->setObjectName("chkReadOnly");
    chkReadOnly->setToolTip(u("Создать архивную БД с доступом только по чтению"));
    chkReadOnly->setChecked(a.ReadOnly);
    form->addRow(chkReadOnly);
    v->addWidget(box);
    auto *range = new QGroupBox(u(" Диапазон "));
    auto *rh = new QHBoxLayout(range);
    dtBegin = new QDateTimeEdit(dateTimeOf(std::floor(a.NextStartDate)));
    dtBegin->setObjectName("dtBegin");
    dtEnd = new QDateTimeEdit(dateTimeOf(ArchivePeriodEnd(a.NextStartDate, a.Cyclicity)));
    dtEnd->setObjectName("dtEnd");
    for (QDateTimeEdit *e : {dtBegin, dtEnd}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat) + " HH:mm:ss");
    }
    rh->addWidget(new QLabel(u("с")));
    rh->addWidget(dtBegin);
    rh->addWidget(new QLabel(u("по")));
    rh->addWidget(dtEnd);
    v->addWidget(range);
    lblWait = new QLabel(u("Пожалуйста, подождите..."));
    lblWait->setObjectName("lblWait");
    lblWait->hide();
    v->addWidget(lblWait);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(u("ОК"));
    btnCancel = new QPushButton(u("Отмена"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);

    chkFromProject->setChecked(a.ServerIsStation);
    if (cbStations->count() > 0)
        cbStations->setCurrentIndex(0);
    const int at = cbStations->findData(a.ServerStationId);
    if (at >= 0)
        cbStations->setCurrentIndex(at);
    connect(chkFromProject, &QCheckBox::toggled, this, [this] { updateControls(); });
    connect(edServer, &QLineEdit::textChanged, this, [this] { updateControls(); });
    connect(btnFile, &QToolButton::clicked, this, [this] {
        QFileDialog dlg(this, u("Выберите файл архивной БД"), edFile->text(), u("Файлы БД (*.fdb);;Все файлы (*)"));
        dlg.setDefaultSuffix("fdb");
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            edFile->setText(dlg.selectedFiles().front());
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { Execute(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    updateControls();
}

void TfrmMakeArchCopy::updateControls() {
    const bool fromProject = chkFromProject->isChecked();
    cbStations->setVisible(fromProject);
    edServer->setVisible(!fromProject);
    btnFile->setEnabled(!Busy && !fromProject && edServer->text().isEmpty());
}

void TfrmMakeArchCopy::SetBusy(bool enabled) {
    Busy = !enabled;
    lblWait->setVisible(!enabled);
    for (QWidget *w : std::initializer_list<QWidget *>{chkFromProject, cbStations, edServer, edFile, edUser,
                                                        edPassword, chkReadOnly, dtBegin, dtEnd, btnOk})
        w->setEnabled(enabled);
    updateControls();
}

void TfrmMakeArchCopy::reject() {
    // While the copy runs "Отмена" only asks it to stop.
    if (Busy) {
        Cancel = true;
        return;
    }
    QDialog::reject();
}

std::string TfrmMakeArchCopy::Target(std::string &error, bool &local) const {
    std::string server;
    if (chkFromProject->isChecked()) {
        const int id = cbStations->currentData().toInt();
        for (const TArchStation &s : Stations_)
            if (s.ID == id)
                server = s.Address;
    } else {
        server = edServer->text().trimmed().toStdString();
        if (server.empty())
            server = "localhost";
    }
    QString file = edFile->text().trimmed();
    file.replace('\\', '/');
    if (file.split('/').contains("..")) {
        error = "Недопустимое имя файла архивной БД: " + file.toStdString();
        return {};
    }
    // A name without a folder of its own lies in the project folder.
    if (!file.isEmpty() && !file.startsWith('/'))
        file = q(Ctx_.ProjectFolder) + file;
    TArrayOfLongint ips;
    GetCurentIPs(ips);
    const int32_t addr = GetIPAddr(server);
    local = QString::fromStdString(server).compare("localhost", Qt::CaseInsensitive) == 0 ||
            server == "127.0.0.1" || (addr != 0 && addr != -1 && ArrayContainsIP(ips, addr));
    return server + ":" + file.toStdString();
}

std::string TfrmMakeArchCopy::ParametersXml() const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("DB");
    root.append_child("Name").text().set(DB_.Name.c_str());
    SaveParamsToXML(DB_.Params, root);
    SaveGroupsToXML(DB_.Groups, root);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
    return out.str();
}

bool TfrmMakeArchCopy::Execute() {
    Cancel = false;
    std::string error;
    bool local = false;
    const std::string target = Target(error, local);
    if (target.empty()) {
        ShowConfigMessage("Ошибка при создании архивной копии:\n" + error, "Ошибка!", 16);
        return false;
    }
    if (local) {
        const std::string file = target.substr(target.find(':') + 1);
        QDir().mkpath(QFileInfo(q(file)).absolutePath());
    }
    const std::string source = DB_.IBMainCfg.ConnectionString(Ctx_.ProjectFolder);
    const double begin = valueOf(dtBegin->dateTime()), end = valueOf(dtEnd->dateTime());
    const std::string params = ParametersXml();
    const std::string user = edUser->text().toStdString(), password = edPassword->text().toStdString();
    const bool readOnly = chkReadOnly->isChecked();
    SetBusy(false);
    std::string result;
    const std::string failure = RunInWorker(
        [&] { result = Lib_.MakeJDBCopy(source, target, user, password, begin, end, readOnly, params, Cancel); });
    SetBusy(true);
    if (!failure.empty())
        result = failure;
    // A stop asked for is reported as such, whatever the library answered.
    if (Cancel) {
        ShowConfigMessage("Создание архивной копии прервано", "Внимание!", 48);
        return false;
    }
    if (!result.empty()) {
        ShowConfigMessage("Ошибка при создании архивной копии:\n" + result, "Ошибка!", 16);
        return false;
    }
    ShowConfigMessage("Успешное создание архивной копии БД '" + DB_.Name + "'.\nФайл архивной копии:\n" + target,
                      "Информация", 64);
    if (Ctx_.WriteEvent)
        Ctx_.WriteEvent("Для БД '" + DB_.Name + "' создан файл архивной копии: " + target);
    accept();
    return true;
}

void ShowMakeArchCopy(TJDB &db, const std::vector<TArchStation> &stations, const TServiceContext &context,
                      QWidget *parent, const std::string &libraryFolder) {
    TTprArchiver lib(libraryFolder);
    if (!lib.Loaded) {
        ShowConfigMessage(lib.ErrorText, "Ошибка!", 16);
        return;
    }
    TfrmMakeArchCopy form(db, lib, stations, context, parent);
    form.exec();
}

} // namespace jlgcfg
