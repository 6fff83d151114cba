/*
 * Builds and runs the main window of the database settings program: a tree of stations, databases
 * and groups, pages for the focused node and a tree of passports. The constructor only builds
 * widgets, finds the project and claims the single instance; a timer then runs StartUp, which
 * loads the libraries, the stations and the trees. Focused_, CurrentDB and CurrentGroup say which
 * record the pages show, and Loading_ keeps the filling of the pages from counting as an edit.
 * SetModified enables Save, and SaveAll checks the names, stores the pages and then saves the
 * stations.
 */
#include "JLgCfgMain.h"

#include "ArchCopy.h"
#include "ArchivePage.h"
#include "DBService.h"
#include "Schedule.h"
#include "WriteCfgPages.h"

#include "Archive/JLgCfgFrames/TDMIB.h"
#include "Archive/JLgCfgFrames/TfrmIBCfg.h"
#include "Archive/JLgCfgFrames/TfrmTypeNewDB.h"
#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Projectwork.h"
#include "CommonUnits/Stationid.h"
#include "CommonUnits/VeranAbout.h"
#include "CommonUnits/Veransplashform.h"
#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"
#include "Platform/SingleInstance.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <climits>
#include <stdexcept>

namespace jlgcfg {

namespace {

const char *kTitle = "Настройка БД ТП";
const char *kRegistryKey = "Software\\VERAN\\JLoggerCfg\\MainForm";
// StartUp draws OkValue with bounded(1, kMaxOkValue + 1). The upper limit is excluded there, so
// the range is 1 to 4194303 and 0 never comes out.
constexpr int32_t kMaxOkValue = 4194303;
// Indexed by the column number of the model, not by the place on screen, so the moved sections of
// VTParams do not mix up the saved widths. A new order of columns in the model needs the same
// order here.
const char *kColumnKeys[6] = {"VTParsColPspId_Width",   "VTParsColPspType_Width", "VTParsColPspCipher_Width",
                              "VTParsColPspName_Width", "VTParsColParId_Width",   "VTParsColZone_Width"};

QString u(const char *s) {
    return QString::fromUtf8(s);
}
QString q(const std::string &s) {
    return QString::fromStdString(s);
}

// The user-change callback is a plain function without a context argument, so it finds the window
// here. The constructor sets the pointer, and the destructor clears it only when it still points
// to the window being destroyed.
TfrmJLgCfgMain *g_form = nullptr;

// Reached through ShInit_.CB_UserChange. The name arrives in code page 1251 and is converted
// before it is kept; a null name gives an empty user, and a call after the window is gone does
// nothing.
void userChanged(const char *name) {
    if (!g_form)
        return;
    g_form->UserName = name ? platform::fromCp1251(name) : std::string();
    g_form->RefreshCaption();
}

// The project rules of this program: the first argument counts unless it holds "=" or is
// "/Automation"; a file is a project when its ProjectName is not "EmptyProject".
class TJLgProject : public TZolvarProject {
  public:
    using TZolvarProject::TZolvarProject;

  protected:
    bool IsProjectArgument(const std::string &arg) const override {
        return !arg.empty() && arg.find('=') == std::string::npos && arg != "/Automation";
    }
};

} // namespace

// ---- construction ----

QString TfrmJLgCfgMain::InstanceName(const std::string &projectFile) {
    // The canonical path resolves links and dots, so two spellings of one project give the same
    // name. It is empty for a file that does not exist, and then the absolute path is used.
    QFileInfo info(q(projectFile));
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = info.absoluteFilePath();
    // Keeps the end of a long path, where the file name is: of 300 characters the first 50 go.
    // With the 5-letter prefix the name stays within 255.
    if (path.size() > 250)
        path = path.right(250);
    return "JLgCf" + path;
}

// After construction the creator must look at Aborted: with no project, or with the project open
// in another copy, the timer is not started, so StartUp does not run and StartAbandoned is not
// emitted. A null libraries argument makes the form create its own TJLgCfgLibraries; otherwise the
// form takes over the object passed in.
TfrmJLgCfgMain::TfrmJLgCfgMain(const QStringList &args, TfrmVeranSplash *splash,
                               std::unique_ptr<TJLgCfgLibraries> libraries)
    : QMainWindow(nullptr), Libs_(libraries ? std::move(libraries) : std::make_unique<TJLgCfgLibraries>()),
      Splash_(splash) {
    setObjectName("frmJLgCfgMain");
    g_form = this;
    // Message puts the program title in front of the caption itself, so a caption that already
    // begins with the title is cut first; otherwise the title would stand there twice.
    SetConfigMessageHandler([this](const std::string &text, const std::string &caption, int flags) {
        const std::string prefix = std::string(kTitle) + " - ";
        return Message(text, caption.rfind(prefix, 0) == 0 ? caption.substr(prefix.size()) : caption, flags);
    });
    BuildActions();
    BuildLayout();

    platform::format::FormatSettings fs = platform::format::formatSettings();
    fs.decimalSeparator = '.';
    platform::format::setFormatSettings(fs);

    QStringList all = args;
    all.prepend(QCoreApplication::applicationFilePath());
    TJLgProject project(all);
    project.Caption = "Открытие проекта";
    ProjectFile = project.GetProjectFile();
    if (ProjectFile.empty()) {
        AbortStart();
        return;
    }
    ProjectFolder = ProjectFolderOf(ProjectFile);
    ProjectName = project.GetProjectName();
    QApplication::setApplicationDisplayName(QString());
    RefreshCaption();

    // The instance name is made from the project file, so the project must be known first.
    // Different projects get different names and can be open side by side.
    Single_ = std::make_unique<platform::SingleInstance>(InstanceName(ProjectFile));
    if (!Single_->acquire()) {
        // A copy running under the same account is asked to show itself, which its messageReceived
        // handler does whatever the text of the message; for another account only a log line is
        // written.
        if (Single_->otherAccount().isEmpty())
            Single_->sendToRunning("show");
        else
            platform::log::info("JLoggerCfg: the project is open under the account " +
                                Single_->otherAccount().toStdString());
        AbortStart();
        return;
    }
    connect(Single_.get(), &platform::SingleInstance::messageReceived, this, [this] {
        if (isMinimized())
            showNormal();
        show();
        raise();
        activateWindow();
    });

    PageControl->setCurrentWidget(tsParams);
    RestorePlacement();
    // StartUp runs from the event loop, after the constructor has returned, so the creator has the
    // chance to connect StartAbandoned before it can be emitted.
    StartTimer_ = new QTimer(this);
    StartTimer_->setSingleShot(true);
    StartTimer_->setInterval(1);
    connect(StartTimer_, &QTimer::timeout, this, [this] { StartUp(); });
    StartTimer_->start();
}

// Takes things down in order of dependence. The message handler captures this, so it goes early.
// The list, the trees and the current pointers refer to records owned by Stations, and the archive
// code was given the address of Stations, so all of them are cleared before Stations.clear(). The
// libraries go last, each only when its flag says that StartUp got that far.
TfrmJLgCfgMain::~TfrmJLgCfgMain() {
    if (StartTimer_)
        StartTimer_->stop();
    SetConfigMessageHandler({});
    Single_.reset();
    ParamList->SetList(nullptr);
    DBTree->Clear();
    PasspModel->Clear();
    CurrentDB = nullptr;
    CurrentGroup = nullptr;
    SetArchiveStations(nullptr);
    Stations.clear();
    FreePassportTree();
    if (PickerMade_)
        FreeParamPicker();
    if (EventsLoaded_)
        Libs_->FreeEvents();
    if (RightsLoaded_)
        Libs_->FreeRights();
    if (g_form == this)
        g_form = nullptr;
}

// Only sets the flag. The caller must still leave its own sequence by return or break; StartUp
// emits StartAbandoned at its end when it finds the flag set.
void TfrmJLgCfgMain::AbortStart() {
    Aborted = true;
}

void TfrmJLgCfgMain::BuildActions() {
    // The hint holds the tooltip before the bar and the status text after it; without a bar both
    // get the whole hint, as with "Выход". Every action starts disabled, and only exit, help and
    // about are enabled at once, since they need no project data.
    auto make = [this](QAction *&a, const char *name, const char *caption, const char *hint) {
        a = new QAction(u(caption), this);
        a->setObjectName(name);
        const QString h = u(hint);
        a->setToolTip(h.section('|', 0, 0));
        a->setStatusTip(h.section('|', -1));
        a->setEnabled(false);
    };
    make(actSave, "actSave", "Сохранить", "Сохранить|Сохранить настройки");
    actSave->setShortcut(QKeySequence("Ctrl+S"));
    actSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    make(actAddDB, "actAddDB", "Добавить БД", "Добавить БД|Создать новую базу данных");
    actAddDB->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    make(actDelDB, "actDelDB", "Удалить БД", "Удалить БД|Удалить базу данных");
    make(actAddParamGroup, "actAddParamGroup", "Добавить группу", "Добавить группу|Создать новую группу параметров");
    actAddParamGroup->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    make(actDelParamGroup, "actDelParamGroup", "Удалить группу",
         "Удалить группу|Удалить выделенную группу параметров");
    actDelParamGroup->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    make(actDelParam, "actDelParam", "Удалить параметры", "Удалить параметры|Удалить выделенные параметры");
    actDelParam->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    make(actDBParamInfo, "actDBParamInfo", "Информация о параметре",
         "Информация о параметре|Информация о выделенном параметре");
    make(actPasspInfo, "actPasspInfo", "Информация о паспорте",
         "Информация о паспорте|Информация о выделенном паспорте");
    make(actGotoDBParam, "actGotoDBParam", "Перейти к параметру БД",
         "Перейти к параметру БД|Перейти к параметру БД, который создан для выделенного паспорта");
    make(actClearDB, "actClearDB", "Очистка БД...", "Удаление данных из БД");
    make(actDBDaysStat, "actDBDaysStat", "Статистика по БД...", "Вывод статистики по БД");
    make(actMakeArchDB, "actMakeArchDB", "Создание архивной БД...", "Создание архивной БД|Создание архивной копии БД");
    make(actImpFromOldDBs, "actImpFromOldDBs", "Импорт БД...", "Импорт БД из старых настроек");
    make(actExit, "actExit", "Вы&ход", "Выход");
    actExit->setShortcut(QKeySequence("Alt+X"));
    actExit->setEnabled(true);
    make(actHelp, "actHelp", "Помощь", "Помощь");
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
    actHelp->setEnabled(true);
    make(actAbout, "actAbout", "О программе", "О программе");
    actAbout->setEnabled(true);

    connect(actSave, &QAction::triggered, this, [this] { SaveAll(); });
    connect(actAddDB, &QAction::triggered, this, [this] { AddDB(); });
    connect(actDelDB, &QAction::triggered, this, [this] { DelDB(); });
    connect(actAddParamGroup, &QAction::triggered, this, [this] { AddParamGroup(); });
    connect(actDelParamGroup, &QAction::triggered, this, [this] { DelParamGroup(); });
    connect(actDelParam, &QAction::triggered, this, [this] { DelParams(); });
    connect(actGotoDBParam, &QAction::triggered, this, [this] { GotoDBParam(); });
    connect(actPasspInfo, &QAction::triggered, this, [this] { PasspInfo(); });
    connect(actDBParamInfo, &QAction::triggered, this, [this] { DBParamInfo(); });
    connect(actClearDB, &QAction::triggered, this, [this] {
        if (!CurrentDB)
            return;
        StoreConnections();
        ShowClearDB(*CurrentDB, ServiceContext(), this);
    });
    connect(actMakeArchDB, &QAction::triggered, this, [this] {
        if (!CurrentDB)
            return;
        // The copy dialog works on CurrentDB, so the main connection and the archive page are
        // stored into it first. The stations are handed over as a separate list of names, IDs and
        // addresses.
        FrameMain->StoreCfg(CurrentDB->IBMainCfg);
        StoreArchivePage();
        std::vector<TArchStation> stations;
        for (const auto &st : Stations)
            stations.push_back({st->Name, st->ID, st->Address});
        ShowMakeArchCopy(*CurrentDB, stations, ServiceContext(), this);
    });
    connect(actDBDaysStat, &QAction::triggered, this, [this] {
        if (!CurrentDB)
            return;
        StoreConnections();
        ShowDBDaysStat(*CurrentDB, ServiceContext(), this);
    });
    connect(actImpFromOldDBs, &QAction::triggered, this, [this] { ImpFromOldDBs(); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(actAbout, &QAction::triggered, this, [this] { ShowAboutWindow(this, 255, false); });
    connect(actHelp, &QAction::triggered, this, [] {
        const QString file = QDir::cleanPath(q(platform::programFolder()) + "../Help/JLoggerCfg.chm");
        if (QFileInfo::exists(file))
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        else
            platform::log::info("JLoggerCfg: нет файла справки " + file.toStdString());
    });
    // Command states are refreshed 5 times a second, so between ticks they can be up to 200 ms
    // old. The double-click handlers in BuildLayout call UpdateIdleActions themselves for that
    // reason, before they test whether the action is enabled.
    auto *idle = new QTimer(this);
    idle->setInterval(200);
    connect(idle, &QTimer::timeout, this, [this] { UpdateIdleActions(); });
    idle->start();
}

// Only the name is written to the record at each key. The other fields just mark the database as
// modified and stay on the page until they are stored, as SaveAll does through StoreDBPage.
QWidget *TfrmJLgCfgMain::BuildDBPage() {
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setSpacing(4);
    lblDBType = new QLabel;
    lblDBType->setObjectName("lblDBType");
    QFont bold = lblDBType->font();
    bold.setBold(true);
    bold.setUnderline(true);
    lblDBType->setFont(bold);
    auto *form = new QFormLayout;
    edDBName = new QLineEdit;
    edDBName->setObjectName("EdDBName");
    form->addRow(u("Имя БД"), edDBName);
    edComments = new QPlainTextEdit;
    edComments->setObjectName("EdDBComments");
    edComments->setMaximumHeight(60);
    form->addRow(u("Комментарии"), edComments);
    v->addLayout(form);
    v->addWidget(lblDBType);
    BoxMainCfg = new QWidget;
    BoxMainCfg->setObjectName("BoxMainCfg");
    auto *bv = new QVBoxLayout(BoxMainCfg);
    bv->setContentsMargins(0, 0, 0, 0);
    FrameMain = new TfrmIBCfg;
    FrameMain->setObjectName("frameIBMainCfg");
    bv->addWidget(FrameMain);
    v->addWidget(BoxMainCfg);
    PnlConnectionStr = new QWidget;
    PnlConnectionStr->setObjectName("PnlConnectionStr");
    auto *ch = new QHBoxLayout(PnlConnectionStr);
    ch->setContentsMargins(0, 0, 0, 0);
    ch->addWidget(new QLabel(u("Строка подключения")));
    EdConnectionStr = new QLineEdit;
    EdConnectionStr->setObjectName("EdConnectionStr");
    ch->addWidget(EdConnectionStr, 1);
    BtnConnectionStr = new QPushButton("...");
    BtnConnectionStr->setObjectName("BtnConnectionStr");
    BtnConnectionStr->setToolTip(u("Сформировать строку подключения"));
    BtnConnectionStr->setFixedWidth(28);
    ch->addWidget(BtnConnectionStr);
    v->addWidget(PnlConnectionStr);
    ChBoxAutoCreateFileDB = new QCheckBox(u("Автосоздание файла БД"));
    ChBoxAutoCreateFileDB->setObjectName("ChBoxAutoCreateFileDB");
    v->addWidget(ChBoxAutoCreateFileDB);
    PnlLimStorage = new QWidget;
    auto *h = new QHBoxLayout(PnlLimStorage);
    h->setContentsMargins(0, 0, 0, 0);
    chkLimitStorage = new QCheckBox(u("Ограничение срока хранения данных"));
    chkLimitStorage->setObjectName("ChBoxLimStorage");
    seStorageDays = new QSpinBox;
    seStorageDays->setObjectName("RxSpEdStorageDays");
    seStorageDays->setLocale(QLocale::c());
    seStorageDays->setRange(1, 36500);
    seStorageDays->setSingleStep(10);
    auto *days = new QLabel(u("дней"));
    days->setObjectName("LblStorageDays");
    h->addWidget(chkLimitStorage);
    h->addWidget(seStorageDays);
    h->addWidget(days);
    h->addStretch();
    v->addWidget(PnlLimStorage);
    chkCompressed = new QCheckBox(u("Использовать сжатие данных в БД"));
    chkCompressed->setObjectName("ChBoxCompressed");
    v->addWidget(chkCompressed);
    ChBoxNoBreakpoints = new QCheckBox(u("Не добавлять точки разрыва при выгрузке сервера"));
    ChBoxNoBreakpoints->setObjectName("ChBoxNoBreakpoints");
    v->addWidget(ChBoxNoBreakpoints);
    v->addStretch(1);
    LblDBGuid = new QLabel;
    LblDBGuid->setObjectName("LblDBGuid");
    QFont small = LblDBGuid->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    LblDBGuid->setFont(small);
    LblDBGuid->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(LblDBGuid);
    // Filling the page from a record raises the same signals as an edit by the user. Loading_
    // keeps that from marking the database as modified and enabling Save.
    auto changed = [this] {
        if (!Loading_)
            SetModified();
    };
    // textEdited comes only from typing, not from setText. With a group focused, FocusedNode() is
    // the node of the group and the database name must not change, so the record and the tree are
    // updated only without a current group.
    connect(edDBName, &QLineEdit::textEdited, this, [this, changed] {
        changed();
        if (CurrentDB && !CurrentGroup) {
            CurrentDB->Name = edDBName->text().toStdString();
            DBTree->NodeChanged(FocusedNode());
            VTDBs->resizeColumnToContents(0);
        }
    });
    connect(edComments, &QPlainTextEdit::textChanged, this, changed);
    connect(EdConnectionStr, &QLineEdit::textChanged, this, changed);
    connect(BtnConnectionStr, &QPushButton::clicked, this, [this] {
        QString text = EdConnectionStr->text();
        if (EditConnectionString(text, this))
            EdConnectionStr->setText(text);
    });
    // The day fields follow the box while a record is being loaded too; only the modified mark
    // inside changed() depends on Loading_.
    connect(chkLimitStorage, &QCheckBox::toggled, this, [this, days, changed] {
        seStorageDays->setEnabled(chkLimitStorage->isChecked());
        days->setEnabled(chkLimitStorage->isChecked());
        changed();
    });
    connect(seStorageDays, &QSpinBox::valueChanged, this, changed);
    for (QCheckBox *c : {chkCompressed, ChBoxAutoCreateFileDB, ChBoxNoBreakpoints})
        connect(c, &QCheckBox::toggled, this, changed);
    return page;
}

// Gives true only after OK, and then text holds one line: "a;", a break and "b" become "a;b" with
// no space between. On Cancel text keeps its old value, so the caller has nothing to undo.
bool TfrmJLgCfgMain::EditConnectionString(QString &text, QWidget *parent) {
    QDialog d(parent);
    d.setObjectName("dlgConnectionStr");
    d.setWindowTitle(u("Строка подключения"));
    d.resize(460, 150);
    auto *v = new QVBoxLayout(&d);
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName("EdText");
    v->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(u("Отмена"));
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return false;
    // One line: breaks typed into the text become nothing.
    text = edit->toPlainText().remove('\r').remove('\n');
    return true;
}

// The write settings are built by a separate pages object. The form keeps direct pointers to its
// widgets for its own load and store methods and receives the user's actions through callbacks.
void TfrmJLgCfgMain::BuildWriteCfgPages() {
    WriteCfg = new TWriteCfgPages(this);
    tsWriteCfg = WriteCfg->tsWriteCfg;
    tsConditions = WriteCfg->tsConditions;
    edGroupName = WriteCfg->EdGroupName;
    chkOwnCfg = WriteCfg->ChBoxOwnDBGroupCfg;
    chkNotWrite = WriteCfg->ChBoxNotWrite;
    chkWrOnPeriod = WriteCfg->ChBoxWrOnPeriod;
    chkWrOnSchedule = WriteCfg->ChBoxWrOnSchedule;
    sePeriod = WriteCfg->RxSpEdPeriod;
    FrameShedule = WriteCfg->FrameShedule;
    WriteCfg->OnChange = [this] {
        if (!Loading_)
            SetModified();
    };
    // The group name goes to the record at each edit, so the tree shows it at once and the name
    // checks of SaveAll see it before any page is stored.
    WriteCfg->OnGroupNameEdited = [this] {
        if (!CurrentGroup || Loading_)
            return;
        CurrentGroup->Name = edGroupName->text().toStdString();
        DBTree->NodeChanged(FocusedNode());
        SetModified();
    };
    WriteCfg->OnOwnCfgClicked = [this](bool on) { OwnCfgClicked(on); };
    WriteCfg->OnNotWriteClicked = [this](bool on) { NotWriteClicked(on); };
}

// The order matters: the pages are stored while OwnCfg still has its old value, then the flag
// changes, then the pages are loaded for the new value. Storing after the switch would file the
// shown fields under the new setting. CurrentDB is used unchecked, because a current group implies
// a current database.
void TfrmJLgCfgMain::OwnCfgClicked(bool on) {
    if (Loading_ || !CurrentGroup)
        return;
    // Edits made under own settings stay in the group's own record.
    if (CurrentGroup->OwnCfg && CurrentDB->Modified)
        StoreWriteCfgPages();
    CurrentGroup->OwnCfg = on;
    refreshGreyed();
    LoadWriteCfgPages();
    SetModified();
}

void TfrmJLgCfgMain::NotWriteClicked(bool on) {
    if (Loading_ || !CurrentDB)
        return;
    // With a group focused the flag goes to the group, otherwise to the database. It is written
    // before refreshGreyed, so the greying can go by the new value.
    TDBGroupCfg &cfg = CurrentGroup ? CurrentGroup->Cfg : CurrentDB->Cfg;
    cfg.NotWrite = on;
    SetModified();
    refreshGreyed();
}

// The tab "Условия" is grey while a group without own settings is current.
void TfrmJLgCfgMain::RefreshConditionsTab() {
    const int i = PageControl->indexOf(tsConditions);
    const bool grey = CurrentGroup && !CurrentGroup->OwnCfg;
    PageControl->tabBar()->setTabTextColor(i, grey ? palette().color(QPalette::Disabled, QPalette::WindowText)
                                                   : palette().color(QPalette::Active, QPalette::WindowText));
}

QWidget *TfrmJLgCfgMain::BuildArchivePage() {
    ArchivePage = new TArchivePage;
    ArchivePage->OnChange = [this] {
        if (!Loading_)
            SetModified();
    };
    ArchivePage->Report = [this](const std::string &t, const std::string &w, int f) { Message(t, w, f); };
    connect(ArchivePage->BitBtnMakeArchCopy, &QPushButton::clicked, actMakeArchDB, &QAction::trigger);
    return ArchivePage;
}

// Creates the widgets and connects them; no project data is needed yet. The parameter list accepts
// a drag only from the source named "VTPassports", so that name cannot be changed in one place
// alone. The window is left disabled with its pages hidden until the end of StartUp.
void TfrmJLgCfgMain::BuildLayout() {
    setWindowTitle(" " + u(kTitle));
    setMinimumSize(716, 622);
    resize(750, 622);

    QMenu *file = menuBar()->addMenu(u("Ф&айл"));
    file->addAction(actSave);
    file->addAction(actExit);
    QMenu *edit = menuBar()->addMenu(u("&Правка"));
    edit->addAction(actAddDB);
    edit->addAction(actDelDB);
    edit->addSeparator();
    edit->addAction(actAddParamGroup);
    edit->addAction(actDelParamGroup);
    edit->addSeparator();
    edit->addAction(actDelParam);
    QMenu *service = menuBar()->addMenu(u("&Сервис"));
    service->addAction(actClearDB);
    service->addAction(actDBDaysStat);
    service->addSeparator();
    service->addAction(actMakeArchDB);
    service->addSeparator();
    service->addAction(actImpFromOldDBs);
    QMenu *help = menuBar()->addMenu(u("&Помощь"));
    help->addAction(actHelp);
    help->addAction(actAbout);

    QToolBar *bar = addToolBar(u("Панель инструментов"));
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QAction *a : {actSave, actAddDB, actAddParamGroup, actDelParamGroup, actDelParam})
        bar->addAction(a);

    Splitter = new QSplitter(Qt::Horizontal);
    Splitter->setObjectName("Splitter");
    Splitter->setChildrenCollapsible(false);

    VTDBs = new TJLgTree;
    VTDBs->setObjectName("VTDBs");
    VTDBs->setHeaderHidden(true);
    VTDBs->setMinimumWidth(50);
    VTDBs->setSelectionMode(QAbstractItemView::SingleSelection);
    DBTree = new TNodeModel("VTDBs", this);
    // The model asks the view for the state of a node through this hook, so the two handlers below
    // report a node as changed when its answer has changed.
    DBTree->IsExpanded = [this](const TNode *n) { return VTDBs->isExpanded(DBTree->IndexOf(n)); };
    VTDBs->setModel(DBTree);
    connect(VTDBs, &QTreeView::expanded, this, [this](const QModelIndex &i) { DBTree->NodeChanged(DBTree->NodeOf(i)); });
    connect(VTDBs, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        TNode *n = DBTree->NodeOf(i);
        DBTree->NodeChanged(n);
        // Climbs from the focused node. If the collapsed node is one of its ancestors, the focus
        // moves up to it, so the pages do not stay on a hidden row: with a group focused,
        // collapsing its station focuses the station.
        for (TNode *f = Focused_; f; f = f->Parent)
            if (f->Parent == n) {
                FocusNode(VTDBs, n);
                break;
            }
    });

    PnlPgControl = new QWidget;
    PnlPgControl->setObjectName("PnlPgControl");
    PnlPgControl->setMinimumWidth(417);
    auto *pv = new QVBoxLayout(PnlPgControl);
    pv->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget;
    PageControl->setObjectName("PageControl");
    pv->addWidget(PageControl);
    tsDBProps = BuildDBPage();
    tsDBProps->setObjectName("tsDBProps");
    tsParams = new QWidget;
    tsParams->setObjectName("tsParams");
    auto *plv = new QVBoxLayout(tsParams);
    plv->setContentsMargins(0, 0, 0, 0);
    VTParams = new TJLgTree;
    VTParams->setObjectName("VTParams");
    ParamList = new TParamListModel(this);
    VTParams->setModel(ParamList);
    VTParams->SetUpAsSortedList();
    VTParams->setSortingEnabled(true);
    // Shown order: ParID, number, type, zone, cipher, name.
    VTParams->header()->moveSection(4, 0);
    // The arguments are places on screen, not column numbers. From 0 1 2 3 4 5 the first move
    // gives 4 0 1 2 3 5; the second takes place 5 to place 3 and gives 4 0 1 5 2 3. Swapping the
    // two calls would give another order.
    VTParams->header()->moveSection(5, 3);
    // These go by column number, so the 0 belongs to column 4, the ParID: it stands first on
    // screen but takes no room unless a saved width says otherwise.
    const int widths[6] = {55, 85, 100, 124, 0, 45};
    for (int i = 0; i < 6; ++i)
        VTParams->setColumnWidth(i, widths[i]);
    VTParams->header()->setMinimumSectionSize(0);
    VTParams->setColumnWidth(4, 0);
    plv->addWidget(VTParams);
    BuildWriteCfgPages();
    tsWriteCfg->setObjectName("tsWriteCfg");
    tsConditions->setObjectName("tsConditions");
    tsReserv = new QWidget;
    tsReserv->setObjectName("tsReserv");
    auto *rv = new QVBoxLayout(tsReserv);
    chkReserving = new QCheckBox(u("Резервирование"));
    chkReserving->setObjectName("chkReserving");
    rv->addWidget(chkReserving);
    FrameReserv = new TfrmIBCfg;
    FrameReserv->setObjectName("FrameReserv");
    FrameReserv->Qualifier = "резервной ";
    FrameReserv->btnTest->setToolTip(u("Проверить соединение с файлом резервной БД"));
    FrameReserv->btnCreate->setToolTip(u("Создать файл резервной БД"));
    FrameReserv->btnDrop->setToolTip(u("Удалить файл резервной БД"));
    rv->addWidget(FrameReserv);
    rv->addStretch();
    // The frame follows the box while a record is being loaded as well; the record, its tree node
    // and the modified mark change only outside loading.
    connect(chkReserving, &QCheckBox::toggled, this, [this](bool on) {
        FrameReserv->SetFrameEnabled(on);
        if (Loading_ || !CurrentDB)
            return;
        CurrentDB->Reserving = on;
        DBTree->NodeChanged(DBTree->Find(CurrentDB));
        SetModified();
    });
    tsArchive = BuildArchivePage();
    tsArchive->setObjectName("tsArchive");
    PageControl->addTab(tsDBProps, u("Свойства БД"));
    PageControl->addTab(tsParams, u("Параметры"));
    PageControl->addTab(tsWriteCfg, u("Настройки"));
    PageControl->addTab(tsConditions, u("Условия"));
    PageControl->addTab(tsReserv, u("Резервирование"));
    PageControl->addTab(tsArchive, u("Архивные копии"));
    // Page changes made by the program during an update run under UpdatingPages_ and are not
    // remembered, so ChosenPage_ keeps the page chosen before the update.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (UpdatingPages_)
            return;
        ChosenPage_ = PageControl->currentWidget();
        UpdatePagesAndActions();
    });
    for (TfrmIBCfg *f : {FrameMain, FrameReserv}) {
        f->SetOnChange([this] {
            if (!Loading_)
                SetModified();
        });
        f->WriteEvent = [this](const std::string &t) { WriteEvent(t); };
        // A new file is created with the name and comments being edited.
        f->BeforeCreate = [this] {
            if (!CurrentDB)
                return;
            CurrentDB->Name = edDBName->text().toStdString();
            CurrentDB->Comments = edComments->toPlainText().toStdString();
        };
        f->AfterCreate = [this] {
            if (CurrentDB && CurrentDB->Modified)
                actSave->setEnabled(true);
        };
    }

    VTPassports = new TJLgTree;
    VTPassports->setObjectName("VTPassports");
    VTPassports->setHeaderHidden(true);
    VTPassports->setMinimumWidth(50);
    VTPassports->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VTPassports->setUniformRowHeights(true);
    VTPassports->setAcceptDrops(false);
    PasspModel = new TNodeModel("VTPassports", this);
    VTPassports->setModel(PasspModel);

    Splitter->addWidget(VTDBs);
    Splitter->addWidget(PnlPgControl);
    Splitter->addWidget(VTPassports);
    for (int i = 1; i <= 2; ++i)
        Splitter->handle(i)->setMinimumWidth(3);
    Splitter->setSizes({160, 430, 160});
    setCentralWidget(Splitter);

    StatusPanel0 = new QLabel;
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel1 = new QLabel;
    StatusPanel1->setObjectName("StatusPanel1");
    StatusPanel1->setFixedWidth(230);
    statusBar()->addWidget(StatusPanel0, 1);
    statusBar()->addPermanentWidget(StatusPanel1);

    // Pop-up menus (items hidden where they do not apply).
    DBsPopup = new QMenu(this);
    // The pop-up gets items of its own that carry the real action in their data. Hiding a real
    // action would take it out of the menu bar and the toolbar too; hiding these items touches
    // only the pop-up.
    for (QAction *a : {actAddDB, actDelDB, actAddParamGroup, actDelParamGroup, actClearDB, actDBDaysStat, actMakeArchDB})
        DBsPopup->addAction(a->text())->setData(QVariant::fromValue(static_cast<QObject *>(a)));
    VTDBs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VTDBs, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        TNode *n = FocusedNode();
        if (!n)
            return;
        // db is null for a station, so the tests below that read db->Type first check db or the
        // node kind. The item numbers follow the list the pop-up was filled from: 0 adds a
        // database, 3 deletes a group, 4 to 6 are the service commands.
        const TJDB *db = n->Kind == nkDB ? n->DB() : n->Kind == nkGroup ? n->Group()->DB : nullptr;
        const QList<QAction *> items = DBsPopup->actions();
        items[0]->setVisible(n->Kind == nkStation || n->Kind == nkDB);
        items[1]->setVisible(n->Kind == nkDB);
        items[2]->setVisible(db && db->Type != dbkMetering && (n->Kind == nkDB || n->Kind == nkGroup));
        items[3]->setVisible(n->Kind == nkGroup);
        for (int i = 4; i < 7; ++i)
            items[i]->setVisible(n->Kind == nkDB && db->Type != dbkDerived);
        // exec waits for the choice and gives null when the menu is closed without one. A disabled
        // action ignores trigger(), so a visible item cannot run a command that is disabled at the
        // moment.
        if (QAction *chosen = DBsPopup->exec(VTDBs->viewport()->mapToGlobal(pos)))
            if (auto *a = qobject_cast<QAction *>(chosen->data().value<QObject *>()))
                a->trigger();
    });
    ParamsPopup = new QMenu(this);
    ParamsPopup->addAction(actDelParam);
    ParamsPopup->addAction(actDBParamInfo);
    VTParams->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VTParams, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ParamsPopup->popup(VTParams->viewport()->mapToGlobal(pos)); });
    PasspPopup = new QMenu(this);
    PasspPopup->addAction(actPasspInfo);
    PasspPopup->addAction(actGotoDBParam);
    PasspPopup->addSeparator();
    QMenu *view = PasspPopup->addMenu(u("Отображать"));
    auto *filters = new QActionGroup(this);
    const char *texts[3] = {"Все паспорта", "Только архивируемые", "Только неархивируемые"};
    const char *hints[3] = {"Отображать все паспорта",
                            "Отображать только паспорта, для которых уже созданы параметры в БД",
                            "Отображать только паспорта, для которых еще не созданы параметры в БД"};
    // The index is the filter number: 0 shows all passports, 1 those with parameters in a
    // database, 2 those without. The group keeps one item checked, and setChecked below does not
    // raise triggered, so no filter is applied while the window is being built.
    for (int i = 0; i < 3; ++i) {
        actFilter[i] = view->addAction(u(texts[i]));
        actFilter[i]->setStatusTip(u(hints[i]));
        actFilter[i]->setCheckable(true);
        filters->addAction(actFilter[i]);
        connect(actFilter[i], &QAction::triggered, this, [this, i] { SetPasspFilter(i); });
    }
    actFilter[0]->setChecked(true);
    VTPassports->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VTPassports, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PasspPopup->popup(VTPassports->viewport()->mapToGlobal(pos)); });

    // Keys, drags and drops.
    VTDBs->KeyDown = [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Delete)
            return false;
        TNode *n = FocusedNode();
        if (n && n->Kind == nkDB)
            DelDB();
        else if (n && n->Kind == nkGroup)
            DelParamGroup();
        return true;
    };
    VTParams->KeyDown = [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Delete)
            return false;
        if (actDelParam->isEnabled())
            DelParams();
        return true;
    };
    VTDBs->DragOver = [this](const QString &s, const QModelIndex &t, TDropMode m) {
        return DBTreeDragOver(s, DBTree->NodeOf(t), m);
    };
    VTDBs->Drop = [this](const QString &s, const QModelIndex &t, TDropMode m) { DBTreeDrop(s, DBTree->NodeOf(t), m); };
    VTParams->DragOver = [this](const QString &s, const QModelIndex &, TDropMode) {
        return s == "VTPassports" && CurrentDB && PassportsDropAccepted(CurrentDB);
    };
    VTParams->Drop = [this](const QString &, const QModelIndex &, TDropMode) {
        DropPassports(CurrentDB, CurrentGroup);
    };
    connect(VTDBs->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &) {
                TNode *old = Focused_;
                TNode *n = DBTree->NodeOf(now);
                if (old != n)
                    FocusChanged(old, n);
            });
    // A focus change in the parameter list: the pages and commands, then (once the selection has
    // settled) the passport of the single selected row.
    auto *rowFocus = new QTimer(this);
    // Starting a waiting single-shot timer begins it anew, so a click that raises both
    // selectionChanged and currentChanged looks up the passport once, after both have been
    // handled.
    rowFocus->setSingleShot(true);
    rowFocus->setInterval(0);
    connect(rowFocus, &QTimer::timeout, this, [this] { SelectPassportOfRow(); });
    connect(VTParams->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, rowFocus] {
        UpdatePagesAndActions();
        rowFocus->start();
    });
    connect(VTParams->selectionModel(), &QItemSelectionModel::currentChanged, this, [rowFocus] { rowFocus->start(); });
    connect(VTParams, &QAbstractItemView::doubleClicked, this, [this] {
        UpdateIdleActions();
        if (actDBParamInfo->isEnabled())
            actDBParamInfo->trigger();
    });
    connect(VTPassports, &QAbstractItemView::doubleClicked, this, [this] {
        UpdateIdleActions();
        if (actPasspInfo->isEnabled())
            actPasspInfo->trigger();
    });

    setEnabled(false);
    PageControl->hide();
}

// The context is returned by value, but its WriteEvent captures the form, so nothing that keeps
// the context may outlive the form.
TServiceContext TfrmJLgCfgMain::ServiceContext() {
    TServiceContext c;
    c.ProjectFolder = ProjectFolder;
    c.LocalStation = LocalStationId;
    c.WriteEvent = [this](const std::string &t) { WriteEvent(t); };
    return c;
}

// ---- start-up ----

void TfrmJLgCfgMain::ShowProgress(const QString &text) {
    if (Splash_) {
        Splash_->SetProgress(text);
        return;
    }
    StatusPanel0->setText(text);
    // StartUp does not return to the event loop between its steps, so the label is repainted at
    // once; otherwise the text of a step could appear only after the step is over.
    StatusPanel0->repaint();
}

// Runs the start in a fixed order: rights, events, stations, passports, databases, trees. The
// do-while(false) is a single pass that break leaves on a failure, so failed steps and caught
// exceptions reach the same tail, which closes the splash, restores the cursor and sets Started.
// An aborted start does not show the window and ends with StartAbandoned.
void TfrmJLgCfgMain::StartUp() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        do {
            ShowProgress(u("Инициализация подсистемы аутентификации..."));
            if (!Libs_->LoadRights()) {
                Message("Не удалось загрузить библиотеку администрирования", "Ошибка!", mbError);
                AbortStart();
                break;
            }
            RightsLoaded_ = true;
            // A granted value of this run only.
            OkValue = static_cast<int32_t>(QRandomGenerator::system()->bounded(1, kMaxOkValue + 1));
            // ShInit_ holds bare pointers into these two strings. They are members, not locals,
            // and must stay unchanged for as long as the rights library may read the structure.
            ProjFileLib_ = ProjectFile;
            LibFileLib_ = DLL_FileName.empty() ? platform::platformFileName("Zuzudaz.dll") : DLL_FileName;
            ShInit_ = TSh_Init{};
            ShInit_.hApplication = reinterpret_cast<intptr_t>(QCoreApplication::instance());
            ShInit_.ProjFile = ProjFileLib_.c_str();
            ShInit_.LibFile = LibFileLib_.c_str();
            ShInit_.MessageEnable = 1;
            ShInit_.Appl_ID = "JLoggerCfg";
            ShInit_.CB_UserChange = &userChanged;
            ShInit_.OkValue = OkValue;
            if (!Libs_->InitRights(&ShInit_) || !Libs_->CheckAction("RunApplication", 0, 1)) {
                AbortStart();
                break;
            }
            UserName = Libs_->UserName();
            RefreshCaption();
            repaint();

            ShowProgress(u("Инициализация подсистемы регистрации событий..."));
            // Set before the attempt, unlike RightsLoaded_, so the destructor calls FreeEvents
            // after a failed load or initialization too. PickerMade_ below works the same way: it
            // is set before Loaded() is tested.
            EventsLoaded_ = true;
            if (!Libs_->LoadEvents() || !Libs_->InitEvents(ProjectFile)) {
                Message("Ошибка при инициализации событий", "Ошибка!", mbError);
                AbortStart();
                break;
            }
            EventsGroup_ = Libs_->OpenEventsGroup("JLOGGERCFG", "", kTitle);

            ShowProgress(u("Инициализация списка станций..."));
            if (!ReadStations()) {
                AbortStart();
                break;
            }

            ShowProgress(u("Инициализация паспортов..."));
            TParamPicker &picker = ParamPickerInstance();
            PickerMade_ = true;
            if (!picker.Loaded()) {
                Message(picker.LastError, "Ошибка!", mbError);
                AbortStart();
                break;
            }
            const std::string project = ProjectFile;
            if (!picker.SPINITIALIZE(reinterpret_cast<intptr_t>(this),
                                     reinterpret_cast<intptr_t>(QCoreApplication::instance()), project.c_str())) {
                Message("Ошибка при инициализации паспортов!", "Ошибка!", mbError);
                AbortStart();
                break;
            }
            // The picker may have no GETIMAGELIST entry, and then both models get null. Otherwise
            // both are given the same pointer to the picker's list, which is of use only until
            // FreeParamPicker.
            const auto *images =
                static_cast<const QList<QIcon> *>(picker.GETIMAGELIST ? picker.GETIMAGELIST() : nullptr);
            PasspModel->PickerImages = images;
            ParamList->PickerImages = images;
            WriteEvent("Запуск модуля настройки баз данных технологических параметров");

            ShowProgress(u("Инициализация дерева паспортов..."));
            BuildPassportTree(picker);
            RefreshPassportTree();

            ShowProgress(u("Инициализация БД ТП..."));
            LoadDBLists();

            ShowProgress(u("Инициализация дерева БД..."));
            std::vector<std::pair<std::string, int32_t>> names;
            // The nodes are given raw pointers to stations and databases owned by Stations, so a
            // record must lose its node before it is destroyed.
            for (auto &st : Stations) {
                TNode *sn = DBTree->AddNode(DBTree->Root(), nkStation, st.get());
                for (auto &db : st->DBs)
                    FillTree(*DBTree, DBTree->AddNode(sn, nkDB, db.get()), *db);
                VTDBs->expand(DBTree->IndexOf(sn));
                names.emplace_back(st->Name, st->ID);
            }
            std::vector<TArchivePage::Station> archiveStations;
            for (auto &st : Stations)
                archiveStations.push_back({st->Name, st->ID, st->Address});
            ArchivePage->FillStations(archiveStations);
            for (TfrmIBCfg *f : {FrameMain, FrameReserv}) {
                f->ProjectFolder = ProjectFolder;
                f->LocalStation = LocalStationId;
                f->FillStations(names);
            }
            // Comes after the station lists of the pages are filled, because the new focus reaches
            // FocusChanged through the selection model.
            if (!DBTree->Root()->Children.empty())
                FocusNode(VTDBs, DBTree->Root()->Children.front().get());
        } while (false);
    } catch (const std::exception &e) {
        Message(e.what(), "Ошибка!", mbError);
        AbortStart();
    }
    ShowProgress(QString());
    if (!Aborted)
        show();
    if (Splash_) {
        Splash_->SetMainForm(nullptr);
        Splash_->close();
        Splash_->deleteLater();
        Splash_ = nullptr;
    }
    raise();
    activateWindow();
    setEnabled(true);
    PageControl->show();
    if (!Aborted)
        VTDBs->setFocus();
    QApplication::restoreOverrideCursor();
    Started = true;
    if (Aborted) {
        emit StartAbandoned();
        return;
    }
    platform::log::info("JLoggerCfg: started on the project " + ProjectFile);
    // The import starts by itself only while no station has a database, so a project already set
    // up is not asked about old settings at each start.
    const bool none = std::all_of(Stations.begin(), Stations.end(), [](const auto &s) { return s->DBs.empty(); });
    if (none && Libs_->OldDatabases(ProjectFile) > 0 && actImpFromOldDBs->isEnabled())
        actImpFromOldDBs->trigger();
}

// Builds Stations from the station list of the project. The program cannot work without a station,
// so an empty list gives false just like an exception. The reason is shown here, and StartUp only
// has to abort.
bool TfrmJLgCfgMain::ReadStations() {
    try {
        const std::string path = StationsIniPath(ProjectFolder);
        if (!QFileInfo::exists(q(path)))
            throw std::runtime_error("Не найден файл '" + path + "'");
        LocalStationId = GetLocalStationID(ProjectFile);
        TStationList list;
        FillStationsList(ProjectFile, list);
        if (list.empty()) {
            Message("Дальнейшая работа приложения невозможна, т.к. в проекте\nне обнаружено ни одной станции!"
                    "\n\nДобавьте станции с помощью модуля настройки сетевого взаимодействия.",
                    "Внимание!", mbWarning);
            return false;
        }
        Stations.clear();
        for (const TStationListItem &item : list) {
            auto st = std::make_unique<TJStation>();
            st->Init(ProjectFolder, item.ID, item.Name);
            st->ProjectName = ProjectName;
            int32_t ip = 0;
            if (item.ID == LocalStationId)
                ip = GetLocalStationIP(ProjectFile, item.ID);
            if (ip == 0 || ip == -1)
                ip = GetStationIP(ProjectFolder, item.ID, false);
            st->Address = ip == 0 || ip == -1 ? std::string() : IPToStr(ip);
            Stations.push_back(std::move(st));
        }
        SetArchiveStations(&Stations);
        return true;
    } catch (const std::exception &e) {
        Message(std::string("Ошибка при чтении списка станций:\n") + e.what(), "Ошибка!", mbError);
        return false;
    }
}

void TfrmJLgCfgMain::LoadDBLists() {
    try {
        for (auto &st : Stations)
            st->Load();
    } catch (const std::exception &e) {
        Message(std::string("Ошибка при инициализации баз данных:\n") + e.what(), "Ошибка!", mbError);
    }
}

// ---- frame ----

int TfrmJLgCfgMain::Message(const std::string &text, const std::string &word, int flags, int defaultAnswer) {
    using platform::MessageAnswer;
    using platform::MessageButtons;
    using platform::MessageIcon;
    // flags is read by bits: 0xF0 picks the icon, 0x0F the buttons and 0x100 the default answer.
    // For example, 0x124 gives the question icon, the buttons Yes and No, and No as the default.
    // An icon value not listed here stays Error, and a button value not listed stays a single OK.
    MessageIcon icon = MessageIcon::Error;
    switch (flags & 0xF0) {
    case 32:
        icon = MessageIcon::Question;
        break;
    case 48:
        icon = MessageIcon::Warning;
        break;
    case 64:
        icon = MessageIcon::Information;
        break;
    }
    MessageButtons buttons = MessageButtons::Ok;
    switch (flags & 0x0F) {
    case 1:
        buttons = MessageButtons::OkCancel;
        break;
    case 3:
        buttons = MessageButtons::YesNoCancel;
        break;
    case 4:
        buttons = MessageButtons::YesNo;
        break;
    }
    MessageAnswer def = MessageAnswer::Ok;
    // The No branch is tested first, so 0x100 outweighs a defaultAnswer of idYes. It has no effect
    // on a box with OK alone. Without either hint, boxes with a Yes button default to Yes.
    if (defaultAnswer == idNo || ((flags & 0x100) && buttons != MessageButtons::Ok))
        def = MessageAnswer::No;
    else if (defaultAnswer == idYes || buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel)
        def = MessageAnswer::Yes;
    const MessageAnswer a = platform::askMessageBox(u(kTitle) + " - " + q(word), q(text), icon, buttons,
                                                    isVisible() ? this : nullptr, def);
    switch (a) {
    case MessageAnswer::Yes:
        return idYes;
    case MessageAnswer::No:
        return idNo;
    case MessageAnswer::Cancel:
        return idCancel;
    default:
        return idOk;
    }
}

// Does nothing until StartUp has reached the event library, so frames and dialogs may call it
// without a test of their own. The entry carries the user who is current at the time of the event.
void TfrmJLgCfgMain::WriteEvent(const std::string &text) {
    if (EventsLoaded_)
        Libs_->AddEvent(EventsGroup_, text, UserName);
}

// Qt adds a display name that has been set to the window titles by itself, so it is emptied to
// keep this title as built here. Before the rights library has given a user, the title ends in
// "[]".
void TfrmJLgCfgMain::RefreshCaption() {
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle(u(kTitle) + " - " + q(ProjectName) + " [" + q(UserName) + "]");
}

// The enabled state of actSave doubles as the mark of unsaved changes: closeEvent asks about
// saving only while it is on, and SaveAll turns it off after success. With no current database
// only this mark is set.
void TfrmJLgCfgMain::SetModified() {
    if (CurrentDB)
        CurrentDB->Modified = true;
    actSave->setEnabled(true);
}

// Checks all stations before the first one is written, so a bad name in the last station does not
// leave the others saved without it. The names can be checked before the pages are stored, because
// name edits reach the records while they are typed.
bool TfrmJLgCfgMain::SaveAll() {
    for (const auto &st : Stations) {
        const std::string head = "В конфигурации станции \"" + st->Name + "\"\n";
        if (st->HasUnnamed()) {
            Message(head + "присутствует БД или группа с пустым именем!", "Ошибка!", mbError);
            return false;
        }
        if (st->HasDuplicateNames()) {
            Message(head + "присутствуют БД с одинаковыми именами!", "Ошибка!", mbError);
            return false;
        }
    }
    // With a group focused, the database page and the archive page do not describe the focused
    // node, so only the write settings are stored then.
    if (CurrentDB && CurrentDB->Modified) {
        if (!CurrentGroup) {
            StoreDBPage();
            StoreArchivePage();
        }
        StoreWriteCfgPages();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (auto &st : Stations)
            st->Save();
    } catch (const std::exception &e) {
        // The wait cursor is taken off before the message is shown. Save stays enabled for another
        // try; stations ahead of the failing one have already been through their Save.
        QApplication::restoreOverrideCursor();
        Message(std::string("Ошибка при сохранении настроек:\n") + e.what(), "Ошибка!", mbError);
        return false;
    }
    QApplication::restoreOverrideCursor();
    actSave->setEnabled(false);
    WriteEvent("Сохранены настройки БД ТП");
    return true;
}

// An aborted start closes without a question. Yes closes the window only if SaveAll succeeds, No
// drops the changes, and any other answer keeps the window open.
void TfrmJLgCfgMain::closeEvent(QCloseEvent *event) {
    if (!Aborted && actSave->isEnabled()) {
        switch (Message("Сохранить настройки БД ТП?", "Подтвердите сохранение", mbQuestion)) {
        case idYes:
            if (!SaveAll()) {
                event->ignore();
                return;
            }
            break;
        case idNo:
            break;
        default:
            event->ignore();
            return;
        }
    }
    if (!Aborted && Started) {
        SavePlacement();
        WriteEvent("Закрытие модуля настройки баз данных технологических параметров");
    }
    event->accept();
}

// Brings a window that sticks out of the work area back in, 5 pixels from the edge. With the area
// ending at 1919, a frame 800 wide at 1500 ends at 2299, so left becomes 1919 - 800 - 5 = 1114. A
// frame 2000 wide would get -86, and the check for negative values makes that 5, so the left end
// of the title bar stays in reach.
void TfrmJLgCfgMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (isMaximized())
        return;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    const QRect g = frameGeometry();
    int left = g.left(), top = g.top();
    if (g.right() > work.right())
        left = work.right() - g.width() - 5;
    if (g.bottom() > work.bottom())
        top = work.bottom() - g.height() - 5;
    left = left < 0 ? 5 : left;
    top = top < 0 ? 5 : top;
    if (left != g.left() || top != g.top())
        move(left, top);
}

// normalGeometry is the placement outside the maximized state, so a maximized window does not
// store the size of the screen as its own. The current geometry serves only when that one is not
// valid.
void TfrmJLgCfgMain::SavePlacement() {
    platform::RegistryKey key(kRegistryKey);
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    key.writeInteger("Left", g.left());
    key.writeInteger("Top", g.top());
    key.writeInteger("Width", g.width());
    key.writeInteger("Height", g.height());
    const QList<int> sizes = Splitter->sizes();
    key.writeInteger("VTDBs.Width", sizes.value(0));
    key.writeInteger("PnlPgControl.Width", sizes.value(1));
    key.writeInteger("VTPassports.Width", sizes.value(2));
    for (int i = 0; i < 6; ++i)
        key.writeInteger(kColumnKeys[i], VTParams->columnWidth(i));
    key.sync();
}

// Must run after BuildLayout, since it needs Splitter and VTParams. A value that is not stored
// falls back to the current one, and the window is moved and resized only when a Width is stored,
// so a first run keeps the sizes set by BuildLayout.
void TfrmJLgCfgMain::RestorePlacement() {
    platform::RegistryKey key(kRegistryKey);
    if (key.contains("Width")) {
        move(int(key.readInteger("Left", x())), int(key.readInteger("Top", y())));
        resize(int(key.readInteger("Width", width())), int(key.readInteger("Height", height())));
    }
    if (key.contains("VTDBs.Width")) {
        const QList<int> s = Splitter->sizes();
        Splitter->setSizes({int(key.readInteger("VTDBs.Width", s.value(0))),
                            int(key.readInteger("PnlPgControl.Width", s.value(1))),
                            int(key.readInteger("VTPassports.Width", s.value(2)))});
    }
    for (int i = 0; i < 6; ++i)
        VTParams->setColumnWidth(i, int(key.readInteger(kColumnKeys[i], VTParams->columnWidth(i))));
}

} // namespace jlgcfg
