/*
 * Runs a six-page wizard that builds a project on disk: project files, the station list, the users
 * database and its administrator, the events database and an optional dispatcher database. The
 * Next button calls the handler of the current page, which does its work at once and shows the
 * following page on success; on failure the page stays. The handlers share the wizard context
 * (project folder, station address, whether the station is local), so they depend on the page
 * order. What they make is noted in a list, and closing the window before the finish undoes it
 * from the newest item back.
 */
#include "JWzMain.h"

#include "EvsStations.h"
#include "NetResolver.h"
#include "UserListIni.h"

#include "Platform/FileTime.h"
#include "CommonUnits/SelectDirectoryExt.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/InstallSettings.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SafeFile.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>
#include <QXmlStreamWriter>
#include <stdexcept>

namespace jwizard {

namespace {
QString q(const std::string &s) { return QString::fromStdString(s); }
std::string s8(const QString &s) { return s.toStdString(); }
// These values are indexes in PageControl, so their order must match the addWidget calls in the
// constructor.
enum Pages { kProjFolder, kNetCfg, kUsersDB, kUserAdmin, kEventsDB, kDispatcherDB };
} // namespace

// The chosen folder may be emptied recursively later, so the root, the home folder and the folders
// directly below the root are turned down. The path is made absolute and cleaned first: "/tmp/"
// becomes "/tmp", whose parent is "/", and is refused, while "/tmp/demo" has the parent "/tmp" and
// passes.
bool IsRefusedProjectFolder(const QString &folder) {
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (clean == "/" || clean == QDir::cleanPath(QDir::homePath()))
        return true;
    // A folder directly below the root ("/usr", "/home", "/tmp", ...).
    return QFileInfo(clean).absolutePath() == "/";
}

TfrmJWzMain::TfrmJWzMain(const std::string &programFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ProgramFolder(programFolder) {
    if (ProgramFolder.empty())
        ProgramFolder = platform::programFolder();
    // Relative paths are appended to ProgramFolder without a separator, for example
    // "../Help/Configurator.chm" in ShowHelp, so it has to end with a slash.
    if (ProgramFolder.back() != '/')
        ProgramFolder += '/';
    setObjectName("frmJWzMain");
    // The context is shared state that outlives a window; resetting it keeps the project folder
    // and station of an earlier wizard out of this one.
    Context() = TWizardContext{};
    Users = std::make_unique<TJWzUsers>();
    Events = std::make_unique<TJWzEvents>();
    Disp = std::make_unique<TJWzDisp>();
    Resolver = jnetcfg::SystemResolver();

    setWindowTitle(QStringLiteral("ВЕРАН - Мастер создания проектов"));
    setFixedSize(496, 310);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName("PageControl");
    // The order of these calls gives the page indexes used by the Pages values. The builders also
    // fill the widget members that OnPageShown and UpdateNext read, so all the pages must exist
    // before ShowPage is called.
    PageControl->addWidget(BuildProjFolder());
    PageControl->addWidget(BuildNetCfg());
    PageControl->addWidget(BuildDBPage(RdBtnCrtDBUsr, RdBtnCnctDBUsr, nullptr, FrameDBUsers, TfrmJWzDB::Kind::Users));
    PageControl->addWidget(BuildUserAdmin());
    PageControl->addWidget(BuildDBPage(RdBtnCrtDBEvs, RdBtnCnctDBEvs, nullptr, FrameDBEvs, TfrmJWzDB::Kind::Events));
    PageControl->addWidget(
        BuildDBPage(RdBtnCrtDBDsp, RdBtnCnctDBDsp, &rbRdBtnOffDBDsp, FrameDbDsp, TfrmJWzDB::Kind::Dispatcher));
    v->addWidget(PageControl, 1);

    auto *bottom = new QHBoxLayout;
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    // The bar starts at 4 and gains 16 for each of the six steps: 4 + 6 * 16 = 100. A step that
    // jumps over the administrator page adds 32 instead, so the sum stays the same.
    ProgressBar->setValue(4);
    ProgressBar->setTextVisible(false);
    ProgressBar->setMaximumHeight(8);
    // The edits built above are connected to UpdateNext, which uses this button. Their first texts
    // are set before the connections are made, so no signal reaches UpdateNext while BtnNext does
    // not exist yet. Text set in a builder after its connect would break that.
    BtnNext = new QPushButton(QStringLiteral("&Далее >"), this);
    BtnNext->setObjectName("BtnNext");
    BtnNext->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Отмена"), this);
    BtnCancel->setObjectName("BtnCancel");
    bottom->addWidget(ProgressBar, 1);
    bottom->addWidget(BtnNext);
    bottom->addWidget(BtnCancel);
    v->addLayout(bottom);
    connect(BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });

    ClearWizardKey();
    // Comes last because showing a page moves the focus and sets the state of BtnNext, so both the
    // pages and the buttons must be ready.
    ShowPage(kProjFolder);
    if (!install::available())
        Error(q(install::missingText()));
}

// The explicit resets fix the order of destruction, which would otherwise follow from the order in
// which the members are declared.
TfrmJWzMain::~TfrmJWzMain() {
    // In the order they were made.
    Users.reset();
    Events.reset();
    Disp.reset();
}

// Puts the bold header above the body. The builders create the body without a parent; adding it to
// this layout makes it a child of page, which then owns and deletes it.
QWidget *TfrmJWzMain::Page(const QString &header, QWidget *body) {
    auto *page = new QWidget(PageControl);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto *h = new QLabel(header, page);
    h->setObjectName("Header");
    h->setWordWrap(true);
    QFont f("Arial");
    f.setBold(true);
    f.setPointSize(10);
    h->setFont(f);
    h->setStyleSheet("color: navy;");
    v->addWidget(h);
    v->addWidget(body, 1);
    return page;
}

QWidget *TfrmJWzMain::BuildProjFolder() {
    auto *body = new QWidget;
    auto *form = new QFormLayout(body);
    EdProjFolder = new QLineEdit(body);
    EdProjFolder->setObjectName("EdProjFolder");
    BtnLoadProjFolder = new QToolButton(body);
    BtnLoadProjFolder->setObjectName("BtnLoadProjFolder");
    BtnLoadProjFolder->setText("...");
    BtnLoadProjFolder->setToolTip(QStringLiteral("Выбрать папку проекта"));
    auto *row = new QHBoxLayout;
    row->addWidget(EdProjFolder, 1);
    row->addWidget(BtnLoadProjFolder);
    form->addRow(QStringLiteral("Папка проекта"), row);
    EdProjName = new QLineEdit(QStringLiteral("Новый проект"), body);
    EdProjName->setObjectName("EdProjName");
    form->addRow(QStringLiteral("Название проекта"), EdProjName);
    MemoProjDescript = new QPlainTextEdit(QStringLiteral("Новый проект SCADA-системы \"ВЕРАН\""), body);
    MemoProjDescript->setObjectName("MemoProjDescript");
    form->addRow(QStringLiteral("Описание проекта"), MemoProjDescript);
    ChBoxDefProj = new QCheckBox(QStringLiteral("Назначить проектом по умолчанию"), body);
    ChBoxDefProj->setObjectName("ChBoxDefProj");
    ChBoxDefProj->setChecked(true);
    form->addRow(QString(), ChBoxDefProj);
    // UpdateNext looks at the project name alone on this page. The folder is checked by
    // NextFromProjFolder when Next is pressed, so an empty one gives a message and not a disabled
    // button.
    connect(EdProjName, &QLineEdit::textChanged, this, [this] { UpdateNext(); });
    connect(BtnLoadProjFolder, &QToolButton::clicked, this, [this] {
        QString folder = EdProjFolder->text();
        if (SelectDirectoryExt(QStringLiteral("Выберите папку проекта"), {}, folder, sdNewFolder | sdShowEdit | sdNewUI,
                               this))
            EdProjFolder->setText(folder);
    });
    return Page(QStringLiteral("Вас приветствует мастер создания проектов SCADA-системы \"ВЕРАН\"!"), body);
}

QWidget *TfrmJWzMain::BuildNetCfg() {
    auto *body = new QWidget;
    auto *form = new QFormLayout(body);
    EdStationName = new QLineEdit(QStringLiteral("Новая станция"), body);
    EdStationName->setObjectName("EdStationName");
    form->addRow(QStringLiteral("Название станции"), EdStationName);
    EdStationComments = new QLineEdit(body);
    EdStationComments->setObjectName("EdStationComments");
    form->addRow(QStringLiteral("Комментарии"), EdStationComments);
    EdIPAddr = new QLineEdit(QStringLiteral("127.0.0.1"), body);
    EdIPAddr->setObjectName("EdIPAddr");
    EdIPAddr->setMaxLength(15);
    EdIPAddr->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SpdBtnTestIPAddr = new QToolButton(body);
    SpdBtnTestIPAddr->setObjectName("SpdBtnTestIPAddr");
    SpdBtnTestIPAddr->setText("...");
    SpdBtnTestIPAddr->setToolTip(QStringLiteral("Проверка адреса"));
    auto *row = new QHBoxLayout;
    row->addWidget(EdIPAddr, 1);
    row->addWidget(SpdBtnTestIPAddr);
    form->addRow(QStringLiteral("Aдрес"), row); // a Latin capital A, as the form has it
    connect(EdStationName, &QLineEdit::textChanged, this, [this] { UpdateNext(); });
    connect(EdIPAddr, &QLineEdit::textChanged, this, [this] { UpdateNext(); });
    connect(SpdBtnTestIPAddr, &QToolButton::clicked, this, [this] { TestAddress(); });
    return Page(QStringLiteral("Добавление рабочей станции в новый проект"), body);
}

// Builds one of the three database pages and hands the new widgets back through the reference
// parameters, which are the window's own members. skip is null for the users and events pages,
// whose steps cannot be left out; the dispatcher page passes the address of its third button.
QWidget *TfrmJWzMain::BuildDBPage(QRadioButton *&create, QRadioButton *&connect_, QRadioButton **skip,
                                  TfrmJWzDB *&frame, TfrmJWzDB::Kind kind) {
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    auto *modes = new QHBoxLayout;
    // The mode buttons have the same parent, body, so Qt keeps them mutually exclusive without a
    // button group. The third button below joins them for the same reason.
    create = new QRadioButton(QStringLiteral("Создать новую БД"), body);
    connect_ = new QRadioButton(QStringLiteral("Подключить существующую БД"), body);
    create->setChecked(true);
    modes->addWidget(create);
    modes->addWidget(connect_);
    const char *suffix = kind == TfrmJWzDB::Kind::Users ? "Usr" : kind == TfrmJWzDB::Kind::Events ? "Evs" : "Dsp";
    create->setObjectName(QString("RdBtnCrtDB") + suffix);
    connect_->setObjectName(QString("RdBtnCnctDB") + suffix);
    v->addLayout(modes);
    if (skip) {
        *skip = new QRadioButton(QStringLiteral("Пропустить"), body);
        (*skip)->setObjectName("rbRdBtnOffDBDsp");
        v->addWidget(*skip);
    }
    frame = new TfrmJWzDB(kind, body);
    v->addWidget(frame);
    QString header;
    if (kind == TfrmJWzDB::Kind::Users) {
        header = QStringLiteral("Создание/подключение базы данных пользователей");
    } else if (kind == TfrmJWzDB::Kind::Events) {
        header = QStringLiteral("Создание/подключение базы данных событий");
    } else {
        header = QStringLiteral("Создание/подключение базы данных справочников и журналов");
        ChBoxASCUE = new QCheckBox(QStringLiteral("Создать шаблонную БД для АСКУЭ"), body);
        ChBoxASCUE->setObjectName("ChBoxASCUE");
        v->addWidget(ChBoxASCUE);
        auto *note = new QLabel(
            QStringLiteral("Примечание: данный этап не является обязательным при создании проекта, его можно пропустить."),
            body);
        note->setWordWrap(true);
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        v->addWidget(note);
        // These members are already set here because create, connect_ and skip refer to them when
        // the kind is Dispatcher. A call with that kind but other variables, or with a null skip,
        // would connect the wrong or missing buttons.
        for (QRadioButton *b : {RdBtnCrtDBDsp, RdBtnCnctDBDsp, rbRdBtnOffDBDsp})
            QObject::connect(b, &QRadioButton::toggled, this,
                             [this] { ChBoxASCUE->setVisible(RdBtnCrtDBDsp->isChecked()); });
    }
    v->addStretch();
    return Page(header, body);
}

QWidget *TfrmJWzMain::BuildUserAdmin() {
    auto *body = new QWidget;
    auto *form = new QFormLayout(body);
    EdAdminName = new QLineEdit(QStringLiteral("admin"), body);
    EdAdminName->setObjectName("EdAdminName");
    EdAdminFullName = new QLineEdit(body);
    EdAdminFullName->setObjectName("EdAdminFullName");
    EdAdminPsw = new QLineEdit(body);
    EdAdminPsw->setObjectName("EdAdminPsw");
    EdAdminPsw->setEchoMode(QLineEdit::Password);
    EdAdminPswConfirm = new QLineEdit(body);
    EdAdminPswConfirm->setObjectName("EdAdminPswConfirm");
    EdAdminPswConfirm->setEchoMode(QLineEdit::Password);
    ChBoxAdminDefUsr = new QCheckBox(QStringLiteral("Назначить пользователем по умолчанию"), body);
    ChBoxAdminDefUsr->setObjectName("ChBoxAdminDefUsr");
    ChBoxAdminDefUsr->setChecked(true);
    form->addRow(QStringLiteral("Пользователь"), EdAdminName);
    form->addRow(QStringLiteral("Полное имя"), EdAdminFullName);
    form->addRow(QStringLiteral("Пароль"), EdAdminPsw);
    form->addRow(QStringLiteral("Подтверждение"), EdAdminPswConfirm);
    form->addRow(QString(), ChBoxAdminDefUsr);
    // The full name is left out since it is optional and UpdateNext does not look at it.
    for (QLineEdit *e : {EdAdminName, EdAdminPsw, EdAdminPswConfirm})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateNext(); });
    return Page(QStringLiteral("Добавление пользователя с правами администратора"), body);
}

int TfrmJWzMain::PageIndex() const { return PageControl->currentIndex(); }

// The index is changed first because UpdateNext takes its rule from the current page. The calls in
// this file go forward through the pages; there is no way back.
void TfrmJWzMain::ShowPage(int index) {
    PageControl->setCurrentIndex(index);
    OnPageShown(index);
    UpdateNext();
}

void TfrmJWzMain::OnPageShown(int index) {
    const QString station = EdStationName->text();
    // StationIsLocal is set by NextFromNetCfg, just before it shows the users page. On the two
    // pages before that it still has its initial value and is not used.
    const bool local = Context().StationIsLocal;
    // The keyboard goes to the page's first field.
    QWidget *first = index == kProjFolder ? static_cast<QWidget *>(EdProjFolder)
                     : index == kNetCfg   ? static_cast<QWidget *>(EdStationName)
                     : index == kUserAdmin ? static_cast<QWidget *>(EdAdminPsw)
                                           : static_cast<QWidget *>(BtnNext);
    first->setFocus();
    if (index == kUsersDB) {
        // The three default database names lie in Base, so the folder is made on the first
        // database page. Going through MakeFolder puts it on the list for Rollback.
        MakeFolder(Context().ProjectFolder + "Base");
        FrameDBUsers->Prepare(station, "Base\\Users.fdb", local);
    } else if (index == kEventsDB) {
        FrameDBEvs->Prepare(station, "Base\\Events.fdb", local);
    } else if (index == kDispatcherDB) {
        FrameDbDsp->Prepare(station, "Base\\Ziveredaze.fdb", local);
        // No later page follows, so the caption does not have to be changed back.
        BtnNext->setText(QStringLiteral("Завершить"));
        // The toggled signal comes just on a change, and the create button was checked before the
        // handlers were connected, so the first state is set here.
        ChBoxASCUE->setVisible(RdBtnCrtDBDsp->isChecked());
    }
}

void TfrmJWzMain::UpdateNext() {
    // The state set here also governs the Enter key, since keyPressEvent tests whether BtnNext is
    // enabled. A new required field needs both a rule here and a textChanged connection in its
    // builder.
    switch (PageIndex()) {
    case kProjFolder:
        BtnNext->setEnabled(!EdProjName->text().isEmpty());
        break;
    case kNetCfg:
        BtnNext->setEnabled(!EdStationName->text().isEmpty() && !EdIPAddr->text().isEmpty());
        break;
    case kUserAdmin:
        // An empty password is refused as well.
        BtnNext->setEnabled(!EdAdminName->text().isEmpty() && !EdAdminName->text().contains('\'') &&
                            !EdAdminPsw->text().isEmpty() && EdAdminPsw->text() == EdAdminPswConfirm->text());
        break;
    default:
        // The database pages have no rule of their own here; wrong settings show up as an error
        // when the step creates or connects the database.
        BtnNext->setEnabled(true);
    }
}

// ---- messages ----

void TfrmJWzMain::Error(const QString &text) {
    platform::askMessageBox(QStringLiteral("JWizard - Ошибка!"), text, platform::MessageIcon::Error,
                            platform::MessageButtons::Ok, this);
}

void TfrmJWzMain::Warning(const QString &text) {
    platform::askMessageBox(QStringLiteral("JWizard - Внимание!"), text, platform::MessageIcon::Warning,
                            platform::MessageButtons::Ok, this);
}

// Any answer but OK counts as a refusal, so a caller can treat false as "do nothing".
bool TfrmJWzMain::Ask(const QString &text) {
    return platform::askMessageBox(QStringLiteral("JWizard - Внимание!"), text, platform::MessageIcon::Question,
                                   platform::MessageButtons::OkCancel, this,
                                   platform::MessageAnswer::Ok) == platform::MessageAnswer::Ok;
}

// Rollback goes through this list backwards, so a folder has to be noted before what is put in it.
// Folders are noted with a trailing slash and files without one.
void TfrmJWzMain::Note(const std::string &path) { Made.push_back(path); }

// Makes a folder with its missing parents and notes just those that were not there, so Rollback
// does not touch a folder that existed before. Throws when the path cannot be made.
void TfrmJWzMain::MakeFolder(const std::string &path) {
    if (QFileInfo::exists(q(path)))
        return;
    // Each missing folder on the way is noted.
    std::vector<std::string> missing;
    // Cleaning drops a trailing slash. With it the first absolutePath would give the same folder
    // again and it would be listed twice.
    QString p = QDir::cleanPath(q(path));
    // Has to run before mkpath, after which nothing would be missing. For "/w/p/JVision/Mnemos/"
    // with "/w/p" present it collects "/w/p/JVision/Mnemos" and then "/w/p/JVision".
    while (!p.isEmpty() && p != "/" && !QFileInfo::exists(p)) {
        missing.push_back(s8(p));
        p = QFileInfo(p).absolutePath();
    }
    if (!QDir().mkpath(q(path)))
        throw std::runtime_error("Невозможно создать папку\n" + path);
    // The list was built from the deepest folder up, so it is read in reverse: the parent is noted
    // first, and Rollback then removes the child before the parent.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        Note(*it + "/");
}

// ---- steps ----

void TfrmJWzMain::BtnNextClick() {
    // The handlers' results are not needed here: on false the handler, or the method it called,
    // has already told the user, or the user has declined a question, and the page stays open for
    // another try.
    switch (PageIndex()) {
    case kProjFolder:
        NextFromProjFolder();
        break;
    case kNetCfg:
        NextFromNetCfg();
        break;
    case kUsersDB:
        NextFromUsersDB();
        break;
    case kUserAdmin:
        NextFromUserAdmin();
        break;
    case kEventsDB:
        NextFromEventsDB();
        break;
    case kDispatcherDB:
        NextFromDispatcherDB();
        break;
    }
}

bool TfrmJWzMain::NextFromProjFolder() {
    QString folder = EdProjFolder->text().trimmed();
    if (folder.isEmpty()) {
        Error(QStringLiteral("Не задана папка проекта!"));
        return false;
    }
    // An absolute path keeps the project folder independent of the current directory, and the
    // refusal check below sees the same cleaned text that is used later.
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (IsRefusedProjectFolder(folder)) {
        Error(QStringLiteral("Папка \"") + folder + QStringLiteral("\" не может быть папкой проекта!"));
        return false;
    }
    // The slash is part of the stored value; the other steps append names such as "Configurator/"
    // straight to it.
    const std::string projectFolder = s8(folder) + "/";
    // Entries whose names begin with "." do not count.
    bool clear = false;
    const QFileInfo info(folder);
    if (info.isDir()) {
        // The question is asked once, at the first entry that counts. A folder holding nothing but
        // ".git" is taken as empty and left as it is, but once the user agrees to the clearing,
        // removeRecursively takes the dot entries too.
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!name.startsWith('.')) {
                if (!Ask(QStringLiteral("Выбранная папка \"") + q(projectFolder) +
                         QStringLiteral("\" не пустая!\nУдалить её содержимое?")))
                    return false;
                clear = true;
                break;
            }
    }
    if (clear) {
        // Links are removed, never followed.
        if (info.isSymLink() || !QDir(folder).removeRecursively()) {
            Error(QStringLiteral("Не удалось очистить папку\n") + q(projectFolder));
            return false;
        }
    }
    // Asked after the clearing, because removeRecursively deletes the folder itself as well. A
    // cleared folder is therefore made again below and noted as the wizard's own.
    const bool existed = QFileInfo::exists(folder);
    if (!QDir().mkpath(folder)) {
        Error(QStringLiteral("Не удалось создать папку\n") + q(projectFolder));
        return false;
    }
    Context().ProjectFolder = projectFolder;
    if (!existed)
        Note(projectFolder);
    // From here on closing the window rolls back. It is set before the first file is written, so a
    // failure in the writes below is cleaned up too.
    FolderCreated = true;

    const std::string projectFile = projectFolder + "veran.vpr";
    // The text is assembled as UTF-8 with CRLF line ends and converted to code page 1251 at the
    // writing.
    const std::string text = "VERAN project file\r\n[Info]\r\nProjectName=" + s8(EdProjName->text()) +
                             "\r\n[Options]\r\nUseEvents=1\r\nUseLogging=1\r\n";
    std::string error;
    if (!platform::replaceFile(projectFile, platform::toCp1251(text), {}, &error)) {
        Error(QStringLiteral("Ошибка при создании файла проекта\n") + q(projectFile));
        return false;
    }
    Note(projectFile);
    QString description = MemoProjDescript->toPlainText();
    // The editor separates lines with a single "\n". With the ending added below, "a\nb" is stored
    // as "a\r\nb\r\n".
    description.replace('\n', "\r\n");
    const std::string descriptFile = projectFolder + "Descript.prj";
    if (!platform::replaceFile(descriptFile, platform::toCp1251(s8(description) + "\r\n"), {}, &error)) {
        Error(QStringLiteral("Ошибка при создании файла описания проекта\n") + q(descriptFile));
        return false;
    }
    Note(descriptFile);
    ProgressBar->setValue(ProgressBar->value() + 16);
    ShowPage(kNetCfg);
    return true;
}

bool TfrmJWzMain::NextFromNetCfg() {
    // The trimmed address is kept in the context because it is written to two keys below and then
    // decides whether the station is local.
    Context().StationAddress = s8(EdIPAddr->text().trimmed());
    const std::string folder = Context().ProjectFolder + "Configurator/";
    try {
        MakeFolder(folder);
    } catch (const std::exception &) {
        Error(QStringLiteral("Невозможно создать папку\n") + q(folder));
        return false;
    }
    const std::string path = folder + "Stations.ini";
    platform::IniFile ini(path);
    // The contents of a file already there are loaded first, and the values below are written on
    // top of them.
    if (QFileInfo::exists(q(path)))
        ini.load();
    const char *main = "Main";
    ini.writeString(main, "FileDescription", "SCADA list stations");
    ini.writeInteger(main, "FileVersion", 1);
    ini.writeInteger(main, "IgnoreLocalSettings", 1);
    ini.writeInteger(main, "LocalStationID", kStationId);
    ini.writeInteger(main, "QuanStations", 1);
    const char *st = "Station_1";
    ini.writeInteger(st, "OS", 1);
    ini.writeString(st, "OS_str", "WIN");
    ini.writeInteger(st, "ID", kStationId);
    ini.writeString(st, "Name", s8(EdStationName->text()));
    ini.writeString(st, "Comments", s8(EdStationComments->text()));
    ini.writeString(st, "AllowWrite", "allow");
    ini.writeString(st, "UDP_addr", Context().StationAddress);
    ini.writeString(st, "UDP_addr2", "");
    ini.writeString(st, "UDP_proxy", "");
    ini.writeString(st, "ClntIPAdr1", Context().StationAddress);
    ini.writeString(st, "ClntIPAdr2", "");
    const QUuid sub = QUuid::createUuid();
    if (!sub.isNull())
        ini.writeString(st, "SubDir", s8(sub.toString(QUuid::WithoutBraces).toUpper()));
    ini.writeInteger(st, "TimeOut", 500);
    ini.writeInteger(st, "FreeRead", 1);
    ini.writeInteger(st, "FreeWrite", 0);
    // This GUID was made with the Events object and must stay the same for the whole run:
    // WriteJEventsXml later gives it to the database entry, which is how the station finds its
    // events database.
    ini.writeString(st, "DBEvents", Events->GuidText());
    std::string error;
    if (!ini.save(&error)) {
        Error(QStringLiteral("Ошибка при записи в файл\n") + q(path) + ":\n" + q(error));
        return false;
    }
    Note(path);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Must be settled before ShowPage, since OnPageShown passes the result to the frame of the
    // users database.
    Context().StationIsLocal = evs::isLocalServerName(Context().StationAddress);
    QApplication::restoreOverrideCursor();
    ProgressBar->setValue(ProgressBar->value() + 16);
    ShowPage(kUsersDB);
    return true;
}

bool TfrmJWzMain::NextFromUsersDB() {
    const bool create = RdBtnCrtDBUsr->isChecked();
    // Fill comes before CreateDB and Connect, which take no connection settings as arguments and
    // work from the object.
    FrameDBUsers->Fill(Users->DB);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try {
        if (create) {
            Users->DB.CreateDB(1024);
            // Noted right after the creation, before the metadata, so that the file is already on
            // the rollback list if CreateMetadata throws.
            Note(Users->DB.GetFilePath());
            Users->CreateMetadata(ProgramFolder);
        } else {
            Users->DB.Connect();
        }
    } catch (const std::exception &e) {
        // The busy cursor is taken off before the message box opens; override cursors are stacked,
        // so each set needs its own restore on both ways out.
        QApplication::restoreOverrideCursor();
        Error(QStringLiteral("Ошибка при настройке БД пользователей:\n") + q(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    try {
        Users->WriteUserListIni();
        Note(zuzudaz::userListPath(TJWzUsers::ProjectFile()));
    } catch (const std::exception &e) {
        Error(QStringLiteral("Ошибка при сохранении конфигурации БД пользователей:\n") + q(e.what()));
        // Just a database made by this step is dropped. One that was connected belonged to the
        // user before and stays.
        if (create)
            Users->DB.DropDB();
        return false;
    }
    // Programs whose rights could not be registered are listed in one warning, and the step still
    // counts as done.
    if (create && !Users->FailedPrograms.empty()) {
        QString list;
        for (const std::string &p : Users->FailedPrograms)
            list += "\n" + q(p);
        Warning(QStringLiteral("Не удалось зарегистрировать права программ:") + list);
    }
    if (create) {
        ProgressBar->setValue(ProgressBar->value() + 16);
        ShowPage(kUserAdmin);
    } else {
        // An existing users database gets no new administrator, so that page is passed over and
        // its 16 points are added here: 16 + 16 = 32.
        ProgressBar->setValue(ProgressBar->value() + 32);
        ShowPage(kEventsDB);
    }
    return true;
}

bool TfrmJWzMain::NextFromUserAdmin() {
    // The name is kept in Users and not just passed on, because CreateFirstMnemo writes it later
    // as the last editor.
    Users->AdminName = s8(EdAdminName->text());
    Users->AdminPassword = s8(EdAdminPsw->text());
    try {
        Users->AddAdministrator(Users->AdminName, s8(EdAdminFullName->text()), Users->AdminPassword);
    } catch (const std::exception &e) {
        Error(QStringLiteral("Ошибка при добавлении пользователя с правами администратора:\n") + q(e.what()));
        return false;
    }
    // SetDefaultUser runs only when the box is checked. Its failure is shown, but the
    // administrator already exists, so the wizard goes on.
    if (ChBoxAdminDefUsr->isChecked() && !Users->SetDefaultUser(false))
        Error(QStringLiteral("Ошибка при назначении администратора пользователем по умолчанию!"));
    Users->WriteCacheList();
    ProgressBar->setValue(ProgressBar->value() + 16);
    ShowPage(kEventsDB);
    return true;
}

bool TfrmJWzMain::NextFromEventsDB() {
    const bool create = RdBtnCrtDBEvs->isChecked();
    FrameDBEvs->Fill(Events->DB);
    try {
        if (create) {
            // False means that the library could not be bound and the message was already shown,
            // so no second one follows. Other failures of the creation arrive as exceptions and
            // are shown by the outer catch.
            if (!Events->CreateEventsDB(ProgramFolder))
                return false;
            Note(Events->DB.GetFilePath());
        }
        QApplication::setOverrideCursor(Qt::BusyCursor);
        try {
            // Runs in both modes, so a database that was just created also has to accept a
            // connection with the same settings before the configuration is written.
            Events->DB.Connect();
        } catch (...) {
            // The inner catch exists for the cursor alone: it is restored before the outer catch
            // opens the error box, and the exception goes on unchanged.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        Error(QStringLiteral("Ошибка при настройке БД событий:\n") + q(e.what()));
        return false;
    }
    try {
        // WriteJEventsXml could make this folder itself, but it would not be noted then, and
        // Rollback would leave it behind.
        MakeFolder(Context().ProjectFolder + "JEvents");
        Events->WriteJEventsXml();
        Note(TJWzEvents::ConfigPath());
    } catch (const std::exception &e) {
        Error(QStringLiteral("Ошибка при сохранении конфигурации БД событий:\n") + q(e.what()));
        if (create)
            Events->DB.DropDB();
        return false;
    }
    ProgressBar->setValue(ProgressBar->value() + 16);
    ShowPage(kDispatcherDB);
    return true;
}

bool TfrmJWzMain::NextFromDispatcherDB() {
    // With the skip button checked nothing is created or written in this step, and the wizard goes
    // straight to the finish.
    if (!rbRdBtnOffDBDsp->isChecked()) {
        const bool create = RdBtnCrtDBDsp->isChecked();
        // The box can stay checked while it is hidden, so its value counts just together with the
        // create mode.
        const bool ascue = create && ChBoxASCUE->isChecked();
        FrameDbDsp->Fill(Disp->DB);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        try {
            if (create) {
                Disp->CreateDatabase(ascue);
                // CreateDatabase removes a half-made database itself before it throws, so the file
                // is noted only after it has returned.
                Note(Disp->DB.GetFilePath());
            } else {
                Disp->DB.Connect();
            }
        } catch (const std::exception &e) {
            QApplication::restoreOverrideCursor();
            Error(QStringLiteral("Ошибка при настройке БД диспетчера:\n") + q(e.what()));
            return false;
        }
        QApplication::restoreOverrideCursor();
        // A refusal of forced writes does not fail the step; the database is kept and the user
        // gets a warning with the reason.
        if (create && !Disp->ForcedWritesError.empty())
            Warning(QStringLiteral("Не удалось включить принудительную запись для БД ") + q(Disp->DB.GetFilePath()) +
                    ":\n" + q(Disp->ForcedWritesError));
        try {
            MakeFolder(Context().ProjectFolder + "Ziveredaze");
            // The dispatcher's settings are required: if they cannot be written, a database
            // created above is dropped and the page stays. The metering settings further down are
            // optional.
            Disp->WriteDispatcherIni();
            Note(TJWzDisp::DispatcherIniPath());
        } catch (const std::exception &e) {
            Error(QStringLiteral("Ошибка при сохранении конфигурации БД диспетчера:\n") + q(e.what()));
            if (create)
                Disp->DB.DropDB();
            return false;
        }
        if (ascue) {
            try {
                Disp->WriteAscueIni();
                Note(TJWzDisp::AscueIniPath());
            } catch (const std::exception &) {
                // The wizard finishes without the metering settings.
            }
        }
    }
    ProgressBar->setValue(ProgressBar->value() + 16);
    return FinishWizard();
}

bool TfrmJWzMain::WriteSetting(const QString &key, const QString &name, const QString &value, QString *error) {
    platform::RegistryKey reg(key);
    reg.writeString(name, value);
    // The sync has to come before the file is read, because the check below looks in the file and
    // not at the value held in memory.
    reg.sync();
    // The store is a file: the value counts as written only when the file holds it.
    QFile file(platform::RegistryKey::settingsFile());
    if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains((name + "=").toUtf8())) {
        // error may be null when the caller does not want the reason.
        if (error)
            *error = QStringLiteral("не удалось записать ") + platform::RegistryKey::settingsFile();
        return false;
    }
    return true;
}

// Empties the wizard's key at the start, so that a NewProject value found there afterwards comes
// from a run that reached FinishWizard and not from an earlier one.
void TfrmJWzMain::ClearWizardKey() {
    platform::RegistryKey key(QStringLiteral("Software\\VERAN\\JWizard"));
    for (const QString &name : key.valueNames())
        key.remove(name);
    key.sync();
}

bool TfrmJWzMain::FinishWizard() {
    ProgressBar->setValue(100);
    const QString projectFile = q(TJWzUsers::ProjectFile());
    QString error;
    // This is the last point at which the finish can fail. Finished is still false here, so
    // closing the window after the error rolls the project back.
    if (ChBoxDefProj->isChecked() && !WriteSetting("Software\\VERAN", "DefaultProject", projectFile, &error)) {
        Error(QStringLiteral("Ошибка при назначении нового проекта проектом по умолчанию:\n") + error);
        return false;
    }
    // From here on the project stays. The steps below report their failures or pass over them, but
    // none of them undoes anything, and the close at the end finds Rollback switched off.
    Finished = true;
    if (!WriteSetting("Software\\VERAN\\JWizard", "NewProject", projectFile, &error))
        Error(QStringLiteral("Ошибка при записи ключа JWizard в реестр:\n") + error);
    // The reader user on the servers of the users and journal databases (the events database's
    // creation made it there).
    for (TDMJWzDB *db : {static_cast<TDMJWzDB *>(&Users->DB), &Disp->DB}) {
        // When the dispatcher step was skipped, its DB object was never filled from the page, so
        // there is no server to add the user to.
        if (db == &Disp->DB && rbRdBtnOffDBDsp->isChecked())
            continue;
        std::string why;
        if (!db->AddServerUser(&why))
            Warning(QStringLiteral("Не удалось создать пользователя ") + q(install::readerUser()) +
                    QStringLiteral(" для БД ") + q(db->GetConnectionString()) + ":\n" + q(why));
    }
    CreateFirstMnemo();
    close();
    return true;
}

// Writes a first, empty mnemo into the finished project. It runs after Finished is set, so its
// result has no influence on whether the project is kept.
void TfrmJWzMain::CreateFirstMnemo() {
    try {
        const std::string folder = Context().ProjectFolder + "JVision/Mnemos/";
        MakeFolder(folder);
        const QUuid guid = QUuid::createUuid();
        if (guid.isNull())
            return;
        // One GUID serves twice: with braces as the ID attribute and without them as the file
        // name. Both are upper-case, so they differ in nothing but the braces.
        const QString id = guid.toString(QUuid::WithBraces).toUpper();
        const std::string path = folder + s8(guid.toString(QUuid::WithoutBraces).toUpper()) + ".xml";
        // The document is built in memory and handed to replaceFile as a whole, so an error during
        // the building leaves no partial file.
        QByteArray data;
        QXmlStreamWriter w(&data);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeStartElement("Mnemo");
        w.writeAttribute("ID", id);
        // The day number in local time; always with "." as the decimal separator.
        const double now = platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
        const std::pair<const char *, QString> children[] = {
            {"Name", QStringLiteral("Новая мнемосхема 1")},
            {"Comments", {}},
            {"BkColor", "12632256"},
            {"BkFileName", {}},
            {"Engineering", "False"},
            {"Width", "800"},
            {"Height", "600"},
            {"StretchBk", "False"},
            {"Scaleable", "True"},
            {"LastEditTime", QString::number(now, 'f', 10)},
            {"LastEditUser", q(Users->AdminName)},
            {"NeverStop", "False"},
            {"NeverUnload", "False"},
            {"PopUp", "False"},
            {"ScreenCenter", "False"},
            {"PopUpMax", "False"},
            {"TileBk", "False"},
            {"ParamList", {}},
        };
        // The elements come out in the order of the array. An empty text still gives its element,
        // so each name is present in the file.
        for (const auto &[name, text] : children)
            w.writeTextElement(name, text);
        w.writeEndElement();
        w.writeEndDocument();
        // The size is passed along with the pointer, and data outlives the call. MnemoFile is set
        // only after a successful write.
        if (platform::replaceFile(path, std::string_view(data.constData(), size_t(data.size()))))
            MnemoFile = path;
    } catch (...) {
        // The first mimic is a convenience: nothing is reported.
    }
}

void TfrmJWzMain::Rollback() {
    // Before the folder step there is nothing to undo, and after the finish the project has to
    // stay, so in both cases closing the window changes nothing.
    if (Finished || !FolderCreated)
        return;
    // The databases go first, while their files and folders are still in place: Base can be
    // removed below just when nothing is left in it. A page set to connect an existing database is
    // passed over, so that database survives.
    if (RdBtnCrtDBUsr->isChecked())
        Users->DB.DropDB();
    if (RdBtnCrtDBEvs->isChecked())
        Events->DB.DropDB();
    if (RdBtnCrtDBDsp->isChecked())
        Disp->DB.DropDB();
    Users->SetDefaultUser(true);
    // What the wizard made, newest first; folders only when empty; links are removed, not followed.
    for (auto it = Made.rbegin(); it != Made.rend(); ++it) {
        const QString path = q(*it);
        // The slash is cut off because a path with one refers to the target of a link, and the
        // link itself would not be recognized.
        const QFileInfo info(path.endsWith('/') ? path.chopped(1) : path);
        // The link test must come before isDir, which is also true for a link to a folder. rmdir
        // refuses a folder that is not empty, so files the wizard did not note keep their folders
        // alive.
        if (info.isSymLink() || info.isFile())
            QFile::remove(info.filePath());
        else if (info.isDir())
            QDir().rmdir(info.filePath());
    }
    // A project folder that existed before is not on the list, so it is tried separately. It goes
    // when it is completely empty; here hidden entries count, so a folder with ".git" in it stays.
    const QString folder = q(Context().ProjectFolder);
    if (!folder.isEmpty() && QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir().rmdir(folder);
    // With the list empty, a second close has no paths left to remove.
    Made.clear();
}

QString TfrmJWzMain::TestAddress() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string text = s8(EdIPAddr->text().trimmed());
    QString report;
    if (!jnetcfg::IsDottedAddress(text)) {
        const auto a = Resolver->AddressOf(text);
        report = QStringLiteral("IP-адрес станции: ") + (a ? q(*a) : QStringLiteral("Не удалось получить!"));
    } else {
        const auto n = Resolver->HostNameOf(text);
        report = QStringLiteral("Windows-имя станции: ") + (n ? q(*n).toUpper() : QStringLiteral("Не удалось получить!"));
    }
    QApplication::restoreOverrideCursor();
    platform::askMessageBox(QStringLiteral("JWizard - Результат проверки"), report, platform::MessageIcon::Information,
                            platform::MessageButtons::Ok, this);
    return report;
}

void TfrmJWzMain::ShowHelp() {
    // cleanPath resolves the "..": with the program in "/opt/veran/bin/" the file is
    // "/opt/veran/Help/Configurator.chm". When it does not exist, F1 does nothing.
    const QString file = QDir::cleanPath(q(ProgramFolder) + "../Help/Configurator.chm");
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// Receives the keys that the focused widget did not use itself. Enter in the project description
// therefore starts a new line there and does not press Next.
void TfrmJWzMain::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelp();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape is the same as Cancel: the window closes without a question, and what was made so
        // far is rolled back.
        close();
        return;
    }
    // Enter presses the default button, as in a dialog (an edit passes it on).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && BtnNext->isEnabled()) {
        BtnNext->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmJWzMain::closeEvent(QCloseEvent *event) {
    // Cancel, Escape, the window's close button and the end of FinishWizard all pass through here,
    // which makes this the one place for the undo. Rollback itself decides whether there is
    // anything to take back.
    Rollback();
    event->accept();
}

} // namespace jwizard
