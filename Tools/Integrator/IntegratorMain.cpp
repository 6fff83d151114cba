/*
 * Drives the frameless launcher window: it keeps a current project, a recent list and a default
 * project, and starts other programs with the project's path. The first activation, the
 * drop-downs, the file dialog and dropped files all go through OpenProject, which updates
 * CurrentFile, CurrentTitle and Recent; FillLists and UpdateCaption then show them.
 * EnterNoProjectState is its counterpart and shuts the pages whose tiles need a project. Both
 * combo boxes must keep the same rows as Recent, because a row number is used as an index into it.
 * Recent is read in the constructor and written on close.
 */
#include "IntegratorMain.h"

#include "ProjectFileType.h"

#include "AcqSrvLibs/AcqSrvCtl/ControlProtocol.h"
#include "CommonUnits/AcqServerInstance.h"
#include "CommonUnits/VeranAbout.h"
#include "CommonUnits/ZolvarProjectFile.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SafeFile.h"
#include "Platform/Settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpSocket>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace integrator {

namespace {
const QString kNoProject = QStringLiteral("Проект не задан");
const QString kUntitled = QStringLiteral("Проект без названия");
const QString kMissingModule =
    QStringLiteral("Извините, но этот модуль не включен в состав установленной у вас версии системы ВЕРАН.");
} // namespace

// Background of the description while it is not being edited; eventFilter swaps it for the normal
// one on focus.
const QColor TMainForm::kMemoColor(255, 255, 204);

// Gives one spelling per file, with links and ".." resolved, so that paths can be compared as
// strings. canonicalFilePath is empty for a file that does not exist; the cleaned absolute path
// then stands in, so a vanished project can still be found in the list.
QString TMainForm::CanonicalPath(const QString &file) {
    const QFileInfo fi(file);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

TMainForm::TMainForm(const QStringList &args, const QString &launcherFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ControlPort(acqctl::kDefaultPort) {
    setObjectName("MainForm");
    LauncherFolder = launcherFolder.isEmpty() ? QString::fromStdString(platform::programFolder()) : launcherFolder;
    // File names are appended to LauncherFolder directly, so it must end with a slash.
    if (!LauncherFolder.endsWith('/'))
        LauncherFolder += '/';
    // args[0] is the program itself. The project is only remembered here and opened by
    // FirstActivate.
    if (args.size() > 1)
        ArgumentProject = args[1];
    // Held as a callable, so the way documents are opened can be exchanged without touching
    // LaunchModule.
    OpenDocument = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    BuildForm();

    // The pages stay disabled until FirstActivate has settled which project is open.
    pcMain->setEnabled(false);
    RegisterAtStart();
    pcMain->setCurrentIndex(0);
    LoadRecent();
    DefaultFile = QString::fromStdString(GetDefaultProjectFile());
    setAcceptDrops(true);

    // A second way to the first activation, beside the WindowActivate event: a tick of this object
    // starts it if the window has not been activated yet. FirstActivation makes sure that
    // whichever comes first does the work once.
    Rotation = new TRotation(this);
    Rotation->SetInterval(35);
    connect(Rotation, &TRotation::OnTimer, this, [this] {
        if (FirstActivation)
            FirstActivate();
    });
    UpdateCaption();
}

TMainForm::~TMainForm() = default;

// ---- form ----

void TMainForm::BuildForm() {
    resize(640, 480);
    setStyleSheet("#MainForm { background: #f2f4f8; }");
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);

    auto *top = new QHBoxLayout;
    btnAbout = new QToolButton(this);
    btnAbout->setObjectName("btnAbout");
    btnAbout->setToolTip(QStringLiteral("О программе"));
    btnAbout->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    btnAbout->setIconSize(QSize(32, 32));
    btnAbout->setAutoRaise(true);
    connect(btnAbout, &QToolButton::clicked, this, [this] { ShowAboutWindow(this, 255, false); });
    lblTitle = new QLabel(this);
    lblTitle->setObjectName("lblTitle");
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    lblTitle->setFont(f);
    lblTitle->setCursor(Qt::SizeAllCursor);
    // The window has no frame, so eventFilter turns a press on this label into a window move.
    lblTitle->installEventFilter(this);
    btnMinimize = new TOsSpeedButton(this);
    btnMinimize->setObjectName("btnMinimize");
    btnMinimize->setText(QStringLiteral("Свернуть"));
    btnMinimize->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    connect(btnMinimize, &QToolButton::clicked, this, [this] { showMinimized(); });
    btnClose = new TOsSpeedButton(this);
    btnClose->setObjectName("btnClose");
    btnClose->setText(QStringLiteral("Закрыть"));
    btnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });
    top->addWidget(btnAbout);
    top->addWidget(lblTitle, 1);
    top->addWidget(btnMinimize);
    top->addWidget(btnClose);
    v->addLayout(top);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName("pcMain");
    pcMain->setTabPosition(QTabWidget::West);
    // The tab under the mouse is highlighted unless it is the active one.
    pcMain->setStyleSheet("QTabBar::tab { padding: 8px 4px; min-height: 60px; }"
                          "QTabBar::tab:hover:!selected { background: #cfe0ff; color: #0000c0; }");
    pcMain->tabBar()->setAttribute(Qt::WA_Hover);
    v->addWidget(pcMain, 1);

    // Project page.
    auto *project = new QWidget(pcMain);
    project->setObjectName("tsProject");
    auto *g = new QGridLayout(project);
    const QColor projectHot(214, 230, 255), projectPressed(160, 196, 255);
    g->addWidget(MakeTile(project, QStringLiteral("Открыть проект"), QStyle::SP_DialogOpenButton, projectHot,
                          projectPressed, 10, 45, [this] { OpenFromDialog(); }),
                 0, 0);
    g->addWidget(MakeTile(project, QStringLiteral("Новый проект"), QStyle::SP_FileDialogNewFolder, projectHot,
                          projectPressed, 10, 45, [this] { LaunchModule("JWizard.exe", {}); }),
                 0, 1);
    auto *fields = new QGridLayout;
    cbTitle = new QComboBox(project);
    cbTitle->setObjectName("cbTitle");
    cbTitle->setEditable(true);
    // Typed text must not become a row of its own, or the rows would no longer match Recent.
    cbTitle->setInsertPolicy(QComboBox::NoInsert);
    cbTitle->setToolTip(QStringLiteral("Проект из списка"));
    cbFile = new QComboBox(project);
    cbFile->setObjectName("cbFile");
    cbFile->setEditable(true);
    cbFile->setInsertPolicy(QComboBox::NoInsert);
    // Editable but read-only: the box keeps a line edit for setEditText and the event filter,
    // while the user cannot type a path.
    cbFile->lineEdit()->setReadOnly(true);
    cbFile->setToolTip(QStringLiteral("Проект из списка"));
    for (QComboBox *c : {cbTitle, cbFile}) {
        c->lineEdit()->installEventFilter(this);
        c->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        c->view()->installEventFilter(this);
        c->setMaxVisibleItems(10);
        // activated comes from a choice made by the user and not from setCurrentIndex, so
        // FillLists can select a row without opening the project again.
        connect(c, qOverload<int>(&QComboBox::activated), this, [this](int index) {
            if (index >= 0 && index < Recent.size())
                OpenProject(Recent[index].File);
        });
        connect(c->view(), &QWidget::customContextMenuRequested, this, [this, c](const QPoint &at) {
            // A point below the last entry gives row -1, for which no menu is shown.
            const int index = c->view()->indexAt(at).row();
            if (index >= 0)
                ShowProjectMenu(index, c->view()->viewport()->mapToGlobal(at));
        });
    }
    // Comes on Enter and on loss of focus alike, so TitleEdited has to sort out calls where
    // nothing was changed.
    connect(cbTitle->lineEdit(), &QLineEdit::editingFinished, this, [this] { TitleEdited(); });
    memDescription = new QPlainTextEdit(project);
    memDescription->setObjectName("memDescription");
    memDescription->installEventFilter(this);
    QPalette mp = memDescription->palette();
    mp.setColor(QPalette::Base, kMemoColor);
    memDescription->setPalette(mp);
    connect(memDescription, &QPlainTextEdit::textChanged, this, [this] {
        // Text set by the program while the focus is elsewhere is not an edit and must not lead to
        // a question about saving.
        if (memDescription->hasFocus())
            DescriptionChanged_ = true;
    });
    chkDefault = new QCheckBox(QStringLiteral("проект по умолчанию"), project);
    chkDefault->setObjectName("chkDefault");
    connect(chkDefault, &QCheckBox::clicked, this, [this] { OnDefaultClicked(); });
    fields->addWidget(new QLabel(QStringLiteral("Название"), project), 0, 0);
    fields->addWidget(cbTitle, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Файл"), project), 1, 0);
    fields->addWidget(cbFile, 1, 1);
    fields->addWidget(chkDefault, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Описание"), project), 3, 0, Qt::AlignTop);
    fields->addWidget(memDescription, 3, 1);
    g->addLayout(fields, 1, 0, 1, 2);
    g->setRowStretch(1, 1);
    pcMain->addTab(project, QStringLiteral("Проект"));

    auto server = [this] { LaunchServer(); };
    // Makes the action of a tile. CurrentFile is read when the tile is clicked, not when the page
    // is built, so the project open at that time is passed. Only the pointer to the name is
    // captured, which holds because the names are string literals.
    auto program = [this](const char *name) { return [this, name] { LaunchModule(name, {CurrentFile}); }; };
    // The order of the tabs matters: OpenProject and EnterNoProjectState switch this page and the
    // next one by their indexes 1 and 2, the project page being 0 and the help page 3.
    pcMain->addTab(BuildTilePage(QStringLiteral("Настройки"), QColor(220, 245, 220), QColor(160, 220, 160), 15, 30,
                                 {{QStringLiteral("Права пользователей"), program("ZuzudazSetup.exe")},
                                  {QStringLiteral("Регистрация событий"),
                                   [this] { LaunchModule("JEvents.exe", {CurrentFile, "-config"}); }},
                                  {QStringLiteral("Рабочие станции"), program("JNetCfg.exe")},
                                  {QStringLiteral("Контроллеры"), program("VrLogic.exe")},
                                  {QStringLiteral("Базы данных истории"), program("JLoggerCfg.exe")},
                                  {QStringLiteral("Алармы и сообщения"), program("AlarmSetup.exe")}},
                                 3),
                   QStringLiteral("Настройки"));
    pcMain->addTab(BuildTilePage(QStringLiteral("Модули"), QColor(255, 240, 210), QColor(250, 205, 140), 15, 30,
                                 {{QStringLiteral("Сервер сбора данных"), server},
                                  {QStringLiteral("Визуализация"), program("JVision.exe")},
                                  {QStringLiteral("Отчеты"), program("JReports.exe")},
                                  {QStringLiteral("Справочники и журналы"), program("Ziveredaze.exe")},
                                  {QStringLiteral("LoadAnalyzer"), program("LoadAnalyzer.exe")},
                                  {QStringLiteral("Просмотр событий"), program("JEvents.exe")}},
                                 3),
                   QStringLiteral("Модули"));
    pcMain->addTab(BuildTilePage(QStringLiteral("Помощь"), QColor(235, 225, 250), QColor(200, 180, 240), 15, 30,
                                 {{QStringLiteral("Справочная система"),
                                   [this] { LaunchModule("..\\Help\\Veran.chm", {}); }},
                                  {QStringLiteral("Руководство пользователя"),
                                   [this] { LaunchModule("..\\Doc\\Veran.pdf", {}); }}},
                                 2),
                   QStringLiteral("Помощь"));
}

// Builds one clickable tile with a picture above its label and ties the action to its OnClick. The
// tile is also entered in Tiles, which numbers the object names from tile0 on and lets Tile find
// it by label.
TOsGroupBox *TMainForm::MakeTile(QWidget *parent, const QString &label, QStyle::StandardPixmap icon,
                                 const QColor &hot, const QColor &pressed, int blur, int round,
                                 std::function<void()> action) {
    auto *tile = new TOsGroupBox(parent);
    tile->setObjectName(QStringLiteral("tile") + QString::number(Tiles.size()));
    // Keeps the label readable from outside, since the text itself sits in a child label; Tile
    // searches by this property.
    tile->setProperty("TileLabel", label);
    tile->SetColorHot(hot);
    tile->SetColorClicked(pressed);
    tile->SetEdgeBlur(static_cast<qint16>(blur));
    tile->SetEdgeRound(static_cast<qint16>(round));
    tile->setCursor(Qt::PointingHandCursor);
    tile->DrawEdges = false;
    tile->setAutoFillBackground(true);
    tile->setMinimumSize(150, 100);
    auto *lay = new QVBoxLayout(tile);
    auto *image = new QLabel(tile);
    image->setPixmap(style()->standardIcon(icon).pixmap(64, 64).scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(label, tile);
    text->setObjectName("label");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    tile->AdoptChild(image);
    tile->AdoptChild(text);
    lay->addStretch();
    lay->addWidget(image);
    lay->addWidget(text);
    lay->addStretch();
    // Over the tile its label is underlined and blue, elsewhere black.
    connect(tile, &TOsGroupBox::OnMouseEnter, text, [text] {
        text->setStyleSheet("QLabel { color: #0000ff; text-decoration: underline; }");
    });
    connect(tile, &TOsGroupBox::OnMouseLeave, text, [text] { text->setStyleSheet("QLabel { color: black; }"); });
    connect(tile, &TOsGroupBox::OnClick, this, std::move(action));
    Tiles.push_back(tile);
    return tile;
}

// Lays the tiles out row by row. With 3 columns, tile 4 goes to row 4 / 3 = 1 and column 4 % 3 =
// 1. columns must not be 0, since it is used as a divisor.
QWidget *TMainForm::BuildTilePage(const QString &caption, const QColor &hot, const QColor &pressed, int blur,
                                  int round, const QVector<QPair<QString, std::function<void()>>> &tiles,
                                  int columns) {
    auto *page = new QWidget(pcMain);
    page->setObjectName(QStringLiteral("ts") + caption);
    auto *g = new QGridLayout(page);
    const QStyle::StandardPixmap icons[] = {QStyle::SP_ComputerIcon,      QStyle::SP_FileDialogDetailedView,
                                            QStyle::SP_DriveNetIcon,      QStyle::SP_DriveHDIcon,
                                            QStyle::SP_FileDialogContentsView, QStyle::SP_MessageBoxWarning};
    // The icons follow the position of a tile, not its meaning, and start again after the sixth.
    for (int i = 0; i < tiles.size(); ++i)
        g->addWidget(MakeTile(page, tiles[i].first, icons[i % 6], hot, pressed, blur, round, tiles[i].second),
                     i / columns, i % columns);
    // The first row below the tiles takes the stretch: 6 tiles in 3 columns give (6 + 3 - 1) / 3 =
    // 2, and rows 0 and 1 are the filled ones.
    g->setRowStretch(int(tiles.size() + columns - 1) / columns, 1);
    return page;
}

// Looks a page up by the text on its tab, and gives null when no tab has it.
QWidget *TMainForm::Page(const QString &caption) const {
    for (int i = 0; i < pcMain->count(); ++i)
        if (pcMain->tabText(i) == caption)
            return pcMain->widget(i);
    return nullptr;
}

// Looks through the tiles of all pages in the order they were made; an unknown label gives null,
// so callers have to check.
TOsGroupBox *TMainForm::Tile(const QString &label) const {
    for (TOsGroupBox *t : Tiles)
        if (t->property("TileLabel").toString() == label)
            return t;
    return nullptr;
}

// ---- start ----

void TMainForm::RegisterAtStart() {
    RegisterProjectFileType(LauncherFolder + "Integrator");
    const QString events = LauncherFolder + QString::fromStdString(platform::platformFileName("JEventsCom.exe"));
    if (QFileInfo(events).isFile())
        QProcess::startDetached(events, {"/regserver"}, LauncherFolder);
}

void TMainForm::FirstActivate() {
    if (!FirstActivation)
        return;
    // Cleared before anything is opened: OpenProject may show a message box, and closing that
    // activates the window again, which would otherwise start a second round.
    FirstActivation = false;
    // One candidate is tried, in the order argument, default, latest project. If it cannot be
    // opened, OpenProject deals with the failure and the next candidate is not tried.
    if (!ArgumentProject.isEmpty())
        OpenProject(ArgumentProject);
    else if (!DefaultFile.isEmpty())
        OpenProject(DefaultFile);
    else if (!Recent.isEmpty())
        OpenProject(Recent.first().File);
    else
        EnterNoProjectState();
    pcMain->setEnabled(true);
}

bool TMainForm::event(QEvent *e) {
    // Queued, so that Qt finishes handling the activation before a project is opened and a modal
    // box possibly shown. Several calls may be queued; FirstActivate ignores all but the first.
    if (e->type() == QEvent::WindowActivate && FirstActivation)
        QMetaObject::invokeMethod(this, [this] { FirstActivate(); }, Qt::QueuedConnection);
    return QWidget::event(e);
}

// ---- recent list ----

void TMainForm::LoadRecent() {
    Recent.clear();
    platform::RegistryKey key(kRecentKey);
    const QStringList list = key.read(kRecentValue).toStringList();
    for (int i = 0; i + 1 < list.size(); i += 2)
        if (!list[i].trimmed().isEmpty() && IndexOf(list[i]) < 0)
            Recent.push_back({list[i], list[i + 1]});
}

// Rewrites the whole list in the pairs that LoadRecent reads, in the order of Recent, so the
// latest project comes first again next time.
void TMainForm::SaveRecent() const {
    platform::RegistryKey key(kRecentKey);
    key.remove(kRecentValue);
    QStringList list;
    for (const TRecentProject &r : Recent)
        if (!r.File.trimmed().isEmpty())
            list << r.File << r.Title;
    key.write(kRecentValue, list);
    key.sync();
}

// Compares canonical paths, so a project reached through a link or a relative path matches its
// entry. Gives -1 when the file is not listed.
int TMainForm::IndexOf(const QString &file) const {
    const QString c = CanonicalPath(file);
    for (int i = 0; i < Recent.size(); ++i)
        if (CanonicalPath(Recent[i].File) == c)
            return i;
    return -1;
}

// Prefers the title in the list, then the one stored in the project file, and last the text for an
// unnamed project, so the result is usable for a file that is not listed too.
QString TMainForm::RecentTitle(const QString &file) const {
    const int i = IndexOf(file);
    if (i >= 0)
        return Recent[i].Title;
    const QString t = QString::fromStdString(GetProjectName(file.toStdString()));
    return t.isEmpty() ? kUntitled : t;
}

// Rebuilds both drop-downs from Recent, row for row, and shows the current project in them. It has
// to be called after each change of Recent, DefaultFile or the current title, because the rows are
// copies. The signals are blocked so that the refilling is not taken for input.
void TMainForm::FillLists() {
    const QSignalBlocker b1(cbTitle), b2(cbFile);
    cbTitle->clear();
    cbFile->clear();
    const QString def = DefaultFile.isEmpty() ? QString() : CanonicalPath(DefaultFile);
    for (const TRecentProject &r : Recent) {
        cbTitle->addItem(r.Title);
        cbFile->addItem(r.File);
        QFont font = cbTitle->font();
        font.setBold(true);
        // The default project is the underlined one; with no default the comparison is skipped and
        // no row is underlined.
        font.setUnderline(!def.isEmpty() && CanonicalPath(r.File) == def);
        cbTitle->setItemData(cbTitle->count() - 1, font, Qt::FontRole);
        cbFile->setItemData(cbFile->count() - 1, font, Qt::FontRole);
    }
    // A drop-down grows with its entries up to 200 pixels.
    const int row = cbTitle->view()->sizeHintForRow(0) > 0 ? cbTitle->view()->sizeHintForRow(0) + 1 : 20;
    // With rows of 19 pixels, row is 20 and 200 / 20 gives 10 visible entries. std::max keeps one
    // entry visible if a row is higher than 200.
    cbTitle->setMaxVisibleItems(std::max(1, 200 / row));
    cbFile->setMaxVisibleItems(std::max(1, 200 / row));
    // Without a current project, or with one that is not listed, no row is selected.
    const int at = CurrentFile.isEmpty() ? -1 : IndexOf(CurrentFile);
    cbTitle->setCurrentIndex(at);
    cbFile->setCurrentIndex(at);
    // Set after the index, since choosing a row replaces the edit text. This way the current title
    // and path are shown even if no row was selected.
    cbTitle->setEditText(CurrentTitle);
    cbFile->setEditText(CurrentFile);
}

// ---- opening ----

bool TMainForm::OpenProject(const QString &fileIn) {
    // Paired with restoreOverrideCursor at the end. The cursors form a stack, so a return in
    // between would leave the waiting cursor on, and the pages disabled as well.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pcMain->setEnabled(false);
    lblTitle->setText(QStringLiteral("проект открывается..."));
    bool ok = false;
    const QString file = CanonicalPath(fileIn);
    try {
        if (QFileInfo(file).isFile()) {
            // CurrentFile gets its canonical form here, which lets other methods compare it with
            // the result of CanonicalPath directly.
            CurrentFile = file;
            const QString title = QString::fromStdString(GetProjectName(file.toStdString()));
            CurrentTitle = title.isEmpty() ? kUntitled : title;
            // An entry already listed is taken out and put in front: opening C from A, B, C gives
            // C, A, B. It also picks up the title now stored in the project file.
            const int i = IndexOf(file);
            if (i >= 0)
                Recent.removeAt(i);
            Recent.prepend({CurrentFile, CurrentTitle});
            FillLists();
            pcMain->setTabEnabled(1, true);
            pcMain->setTabEnabled(2, true);
            cbTitle->lineEdit()->setReadOnly(false);
            LoadDescription();
            chkDefault->show();
            UpdateDefaultBox();
            ok = true;
        }
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        // The default project is not offered for removal from the list; its failure is only
        // reported.
        const bool isDefault = !DefaultFile.isEmpty() && CanonicalPath(DefaultFile) == file;
        if (!isDefault) {
            if (Ask(QStringLiteral("Ошибка доступа к файлу проекта '") + fileIn + "'.\n\r" +
                    QStringLiteral("Удалить проект из списка?"))) {
                const int i = IndexOf(file);
                if (i >= 0)
                    Recent.removeAt(i);
            }
            if (!CurrentFile.isEmpty() && IndexOf(CurrentFile) >= 0) {
                if (Recent.size() < 2)
                    EnterNoProjectState();
                else
                    FillLists();
            } else {
                // Emptied before the list is filled, so that FillLists selects no row.
                CurrentFile.clear();
                FillLists();
                EnterNoProjectState();
            }
        } else {
            Error(QStringLiteral("Ошибка доступа к файлу '") + fileIn +
                  QStringLiteral("' проекта, назначенного по умолчанию."));
            FillLists();
            EnterNoProjectState();
        }
    }
    // Also replaces the "opening" text put into the title above, on success and on failure.
    UpdateCaption();
    pcMain->setEnabled(true);
    QApplication::restoreOverrideCursor();
    return ok;
}

// Clears the current project and shuts what depends on one. The rows of both drop-downs stay, so a
// project can still be chosen from them. Recent is not touched; a caller that changed it has to
// call FillLists first, because that method writes the edit texts which are cleared here.
void TMainForm::EnterNoProjectState() {
    CurrentFile.clear();
    CurrentTitle.clear();
    {
        const QSignalBlocker b1(cbTitle), b2(cbFile);
        cbTitle->setCurrentIndex(-1);
        cbFile->setCurrentIndex(-1);
        cbTitle->setEditText({});
        cbFile->setEditText({});
    }
    // The settings and modules pages, whose tiles pass CurrentFile on. The project and help pages
    // stay usable.
    pcMain->setTabEnabled(1, false);
    pcMain->setTabEnabled(2, false);
    cbTitle->lineEdit()->setReadOnly(true);
    {
        // The placeholder must not count as an edit of the description.
        const QSignalBlocker b(memDescription);
        memDescription->setPlainText(QStringLiteral("проект не задан"));
    }
    DescriptionChanged_ = false;
    memDescription->setEnabled(false);
    chkDefault->hide();
    UpdateCaption();
}

// Has to follow each change of CurrentFile or CurrentTitle. The label repeats the title because
// the frameless window has no title bar of its own.
void TMainForm::UpdateCaption() {
    const QString text = QStringLiteral("ВЕРАН Интегратор - ") + (CurrentFile.isEmpty() ? kNoProject : CurrentTitle);
    // The application title first: the desktop shows a window title that does not end with it
    // followed by it.
    QApplication::setApplicationDisplayName(text);
    setWindowTitle(text);
    lblTitle->setText(text);
}

// ---- description ----

namespace {
// Finds the description beside the project file whatever the case of its name, so DESCRIPT.PRJ is
// taken too on a file system that tells cases apart. If there is none, the result is the name
// under which saving will create it.
QString descriptionFile(const QString &projectFile) {
    const QDir dir = QFileInfo(projectFile).absoluteDir();
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.compare("Descript.prj", Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return dir.filePath("Descript.prj");
}
} // namespace

void TMainForm::LoadDescription() {
    const QString path = descriptionFile(CurrentFile);
    QFile f(path);
    const QSignalBlocker b(memDescription);
    memDescription->setEnabled(true);
    if (f.open(QIODevice::ReadOnly)) {
        QString text = QString::fromStdString(platform::fromCp1251(f.readAll().toStdString()));
        text.replace("\r\n", "\n");
        // Drops the one line end that saving adds, so loading and saving do not lengthen the text:
        // "a", line end, "b" is stored with a line end after each and comes back as it was.
        if (text.endsWith('\n'))
            text.chop(1);
        memDescription->setPlainText(text);
    } else {
        // The message stands in the edit field itself; with DescriptionChanged_ false it is not
        // offered for saving.
        memDescription->setPlainText(QStringLiteral("Не найден файл описания проекта:\n") +
                                     QDir::toNativeSeparators(path));
    }
    DescriptionChanged_ = false;
}

// Asks about a changed description and either writes it or loads the stored one again. It must run
// while CurrentFile is still the project the text belongs to, since the path is taken from there.
bool TMainForm::AskSaveDescription() {
    if (!DescriptionChanged_ || CurrentFile.isEmpty())
        return true;
    // Cleared before the question: the box takes the focus, and a nested call must find nothing
    // left to ask.
    DescriptionChanged_ = false;
    const auto answer = platform::askMessageBox(QStringLiteral("Кoнфигуратор ВЕРАН"),
                                                QStringLiteral("Сохранить описание проекта?"),
                                                platform::MessageIcon::Question, platform::MessageButtons::YesNo, this,
                                                platform::MessageAnswer::Yes);
    if (answer == platform::MessageAnswer::Yes) {
        QString text = memDescription->toPlainText();
        // toPlainText separates lines by a plain '\n'; the file is kept with "\r\n" in code page
        // 1251, the form LoadDescription expects.
        text.replace('\n', "\r\n");
        std::string error;
        if (!platform::replaceFile(descriptionFile(CurrentFile).toStdString(),
                                   platform::toCp1251(text.toStdString() + "\r\n"), {}, &error))
            Error(QStringLiteral("Не удалось сохранить описание проекта: ") + QString::fromStdString(error));
    } else {
        // Refusing throws the edit away, so the field shows what the file holds.
        LoadDescription();
    }
    return true;
}

// ---- renaming, list, default ----

void TMainForm::TitleEdited() {
    // The question in RenameProject takes the focus from the title field, which can finish the
    // editing a second time; Renaming_ stops that call.
    if (Renaming_ || CurrentFile.isEmpty())
        return;
    const QString text = cbTitle->currentText();
    if (text == CurrentTitle)
        return;
    RenameProject(text);
}

// Changes the title in the project file first and takes it over into CurrentTitle, Recent and the
// form only when that worked. An empty title, a refusal or a failed write puts the old title back
// into the field. Each way out must reset Renaming_, or TitleEdited would ignore later edits.
void TMainForm::RenameProject(const QString &newTitle) {
    Renaming_ = true;
    if (newTitle.isEmpty()) {
        cbTitle->setEditText(CurrentTitle);
        Renaming_ = false;
        return;
    }
    if (!Ask(QStringLiteral("Изменить название проекта \"") + CurrentTitle + "\"\n\r" + QStringLiteral("на \"") +
             newTitle + "\"?")) {
        cbTitle->setEditText(CurrentTitle);
        Renaming_ = false;
        return;
    }
    if (!QFileInfo(CurrentFile).isFile() || !SetProjectName(CurrentFile.toStdString(), newTitle.toStdString())) {
        Error(QStringLiteral("Не удалось внести изменения в файл проекта \"") + CurrentFile + "\".");
        cbTitle->setEditText(CurrentTitle);
        Renaming_ = false;
        return;
    }
    CurrentTitle = newTitle;
    const int i = IndexOf(CurrentFile);
    if (i >= 0)
        Recent[i].Title = newTitle;
    FillLists();
    UpdateCaption();
    Renaming_ = false;
}

// Takes the entry out of the list and closes the project; the project file itself is not deleted.
void TMainForm::RemoveCurrentFromList() {
    if (CurrentFile.isEmpty())
        return;
    if (!Ask(QStringLiteral("Удалить проект '") + CurrentTitle + "' (" + CurrentFile + QStringLiteral(") из списка?")))
        return;
    const int i = IndexOf(CurrentFile);
    if (i >= 0)
        Recent.removeAt(i);
    // Must come before EnterNoProjectState: it still writes the old title and path into the edit
    // fields, which that call then clears.
    FillLists();
    EnterNoProjectState();
}

// An empty file means that the default is to be cancelled. The question names the new default, the
// old one, or both, depending on which exist.
void TMainForm::SetDefaultProject(const QString &file) {
    QString text;
    if (!file.isEmpty()) {
        text = QStringLiteral("Назначить '") + RecentTitle(file) + "' (" + file + QStringLiteral(") проектом по умолчанию");
        if (!DefaultFile.isEmpty())
            text += QStringLiteral(" вместо '") + RecentTitle(DefaultFile) + "' (" + DefaultFile + ") ?";
        else
            text += " ?";
    } else if (!DefaultFile.isEmpty()) {
        text = QStringLiteral("Отменить назначение '") + RecentTitle(DefaultFile) + "' (" + DefaultFile +
               QStringLiteral(") проектом по умолчанию ?") + "\n\r" +
               QStringLiteral("(ВЕРАН останется без проекта по умолчанию.)");
    } else {
        text = QStringLiteral("ВЕРАН останется без проекта по умолчанию ?");
    }
    if (Ask(text)) {
        // DefaultFile follows only a stored setting, so the form does not show a default that was
        // not saved.
        if (SetDefaultProjectFile(file.toStdString()))
            DefaultFile = file;
    }
    // Done after a refusal too: the click has already changed the check box, and UpdateDefaultBox
    // sets it back to the real state.
    FillLists();
    UpdateDefaultBox();
}

void TMainForm::UpdateDefaultBox() {
    const bool on = !CurrentFile.isEmpty() && !DefaultFile.isEmpty() && CanonicalPath(DefaultFile) == CurrentFile;
    // setChecked does not emit clicked, so OnDefaultClicked is not called from here.
    chkDefault->setChecked(on);
    QFont f = chkDefault->font();
    f.setBold(on);
    chkDefault->setFont(f);
}

// The box has already toggled when this runs, so its state is the wish and isDefault the fact. If
// both agree there is nothing to ask and only the look is refreshed.
void TMainForm::OnDefaultClicked() {
    const bool isDefault = !DefaultFile.isEmpty() && CanonicalPath(DefaultFile) == CurrentFile;
    if (chkDefault->isChecked() && !isDefault)
        SetDefaultProject(CurrentFile);
    else if (!chkDefault->isChecked() && isDefault)
        SetDefaultProject({});
    else
        UpdateDefaultBox();
}

// Works on any row of the list, not just on the current project. index may come from a view
// without a current row, so -1 is refused here.
void TMainForm::ShowProjectMenu(int index, const QPoint &globalPos) {
    if (index < 0 || index >= Recent.size())
        return;
    const QString file = Recent[index].File;
    const bool isCurrent = CanonicalPath(file) == CurrentFile;
    const bool isDefault = !DefaultFile.isEmpty() && CanonicalPath(DefaultFile) == CanonicalPath(file);
    QMenu menu(this);
    menu.setObjectName("pmProject");
    QAction *open = menu.addAction(QStringLiteral("Открыть"));
    open->setEnabled(!isCurrent);
    QAction *def = menu.addAction(isDefault ? QStringLiteral("Отменить назначение проектом по умолчанию")
                                            : QStringLiteral("Назначить проектом по умолчанию"));
    QAction *remove = menu.addAction(QStringLiteral("Удалить из списка"));
    // Neither the current nor the default project can be removed here, so a removal has to refresh
    // nothing but the lists.
    remove->setEnabled(!isCurrent && !isDefault);
    QAction *chosen = menu.exec(globalPos);
    // The menu was opened from a drop-down, which would otherwise stay open over the form. If the
    // menu is dismissed, chosen is null and matches no action.
    cbTitle->hidePopup();
    cbFile->hidePopup();
    if (chosen == open)
        OpenProject(file);
    else if (chosen == def)
        SetDefaultProject(isDefault ? QString() : file);
    else if (chosen == remove) {
        Recent.removeAt(index);
        FillLists();
    }
}

// ---- launching ----

bool TMainForm::LaunchModule(const QString &relativeName, const QStringList &arguments) {
    // cleanPath folds any ".." parts left in the joined path.
    const QString path =
        QDir::cleanPath(LauncherFolder + QString::fromStdString(platform::platformPath(relativeName.toStdString())));
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        Error(kMissingModule);
        return false;
    }
    // Documents cannot be started as a process and go to OpenDocument; lower case makes "PDF"
    // count as well.
    const QString suffix = fi.suffix().toLower();
    if (suffix == "chm" || suffix == "pdf")
        return OpenDocument(QUrl::fromLocalFile(path));
    // Only a program of the launcher's own folder, by its absolute path, with an argument list.
    return QProcess::startDetached(path, arguments, LauncherFolder);
}

// Asks first for a server of this very project. The second check knows nothing of the project:
// whatever accepts a connection on the control port counts as running.
bool TMainForm::ServerRunning() const {
    if (!CurrentFile.isEmpty() && AcqServerRunsFor(CurrentFile.toStdString()))
        return true;
    // A server running as the service under its own account answers on the local control port.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, ControlPort);
    // Blocks the form for up to half a second when nothing answers.
    const bool answered = socket.waitForConnected(500);
    socket.abort();
    return answered;
}

// A refusal leaves the running server alone and gives false. After a yes nothing is stopped from
// here; the server program is just started again with the project.
bool TMainForm::LaunchServer() {
    if (ServerRunning() &&
        !Ask(QStringLiteral("Сервер доступа к данным уже загружен !\n\rПерезапустить сервер ?")))
        return false;
    return LaunchModule("AcqServer.exe", {CurrentFile});
}

void TMainForm::OpenFromDialog() {
    QFileDialog dialog(this, QStringLiteral("Укажите файл проекта ВЕРАН"));
    dialog.setNameFilter(QStringLiteral("Проекты ВЕРАН (*.vpr)"));
    dialog.setDefaultSuffix("vpr");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile("Veran.vpr");
    // Starts in the folder of the current project, if there is one.
    if (!CurrentFile.isEmpty())
        dialog.setDirectory(QFileInfo(CurrentFile).absolutePath());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        OpenProject(dialog.selectedFiles().first());
}

// A file is opened whatever its extension. Of a folder the first project by name is taken, so one
// with b.vpr and a.vpr opens a.vpr; a folder without any is ignored.
void TMainForm::DropPath(const QString &path) {
    const QFileInfo fi(path);
    if (fi.isFile()) {
        OpenProject(fi.absoluteFilePath());
    } else if (fi.isDir()) {
        const QStringList vpr = QDir(path).entryList({"*.vpr"}, QDir::Files, QDir::Name);
        if (!vpr.isEmpty())
            OpenProject(QDir(path).filePath(vpr.first()));
    }
}

// ---- events ----

bool TMainForm::eventFilter(QObject *watched, QEvent *e) {
    if (watched == lblTitle && e->type() == QEvent::MouseButtonPress) {
        // windowHandle is null as long as the native window has not been created.
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
        return true;
    }
    if (watched == memDescription) {
        if (e->type() == QEvent::FocusIn) {
            QPalette p = memDescription->palette();
            p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
            memDescription->setPalette(p);
        } else if (e->type() == QEvent::FocusOut) {
            // Leaving the field is the moment to save, before another control is used.
            AskSaveDescription();
            QPalette p = memDescription->palette();
            p.setColor(QPalette::Base, kMemoColor);
            memDescription->setPalette(p);
        }
        // The editor still needs its focus events, for the cursor among other things, so they are
        // not swallowed.
        return false;
    }
    if ((watched == cbTitle->lineEdit() || watched == cbFile->lineEdit()) && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        QComboBox *combo = watched == cbTitle->lineEdit() ? cbTitle : cbFile;
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        // Taken before the switch, so with Ctrl these keys remove the project from the list
        // instead of deleting text.
        if (ctrl && (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace)) {
            RemoveCurrentFromList();
            return true;
        }
        switch (k->key()) {
        // Left to the combo box, keys such as Up and Down would step to another row and activate
        // it, and so open a project at each press. They open the list instead, where the user can
        // look first.
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
            combo->showPopup();
            return true;
        case Qt::Key_Space:
            // A plain space has to reach the field, as titles may contain it.
            if (ctrl) {
                combo->showPopup();
                return true;
            }
            break;
        default:
            break;
        }
    }
    if ((watched == cbTitle->view() || watched == cbFile->view()) && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Menu) {
            auto *view = static_cast<QAbstractItemView *>(watched);
            const QRect r = view->visualRect(view->currentIndex());
            // The keyboard gives no mouse position, so the menu opens at the middle of the
            // selected entry.
            ShowProjectMenu(view->currentIndex().row(), view->viewport()->mapToGlobal(r.center()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TMainForm::closeEvent(QCloseEvent *e) {
    // The description may still have the focus when the window closes, so its question is asked
    // here and not left to the loss of focus.
    if (memDescription->hasFocus())
        AskSaveDescription();
    // Opening, renaming and removing change Recent in memory only; this stores the result.
    SaveRecent();
    setAcceptDrops(false);
    e->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent *e) {
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    // dragEnterEvent lets through any links, web addresses included, so the check for a local file
    // is made here. Only the first of several dropped items is used.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    e->acceptProposedAction();
    DropPath(urls.first().toLocalFile());
}

// Any answer but Yes counts as a refusal, so callers can leave things as they are on false.
bool TMainForm::Ask(const QString &text) {
    return platform::askMessageBox(kCaption, text, platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                                   this, platform::MessageAnswer::Yes) == platform::MessageAnswer::Yes;
}

void TMainForm::Error(const QString &text) {
    platform::askMessageBox(kCaption, text, platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
}

} // namespace integrator
