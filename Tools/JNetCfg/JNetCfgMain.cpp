/*
 * Edits a project's network settings: the machine's own server settings and a list of stations,
 * picked in a tree and edited on one page each for local settings and stations. The constructor
 * builds the widgets, then StartUp resolves the project, binds the rights library, loads Model and
 * fills the form. Widgets hold edits until StoreShown copies them into Model for the item named by
 * ShownId_, so it has to run before code that reads, reorders or saves Model. Filling_ keeps
 * programmatic widget updates from counting as user changes, and the enabled state of actSave is
 * the modified flag.
 */
#include "JNetCfgMain.h"

#include "NetInfo.h"

#include "CommonUnits/Projectwork.h"
#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>
#include <exception>

namespace jnetcfg {

namespace {

// Both conversions go through UTF-8, so Cyrillic names survive the trip between the std::string
// fields of the model and the widgets.
QString q(const std::string &s) { return QString::fromStdString(s); }
std::string s8(const QString &s) { return s.toStdString(); }

const QString kLocalItem = QStringLiteral("Локальные настройки");
// Shown in place of a reserve or proxy address while that option is off. It is display text:
// StoreLocalSettings and StoreStation write an empty string when the checkbox is clear, so this
// word does not reach the model from there.
const QString kNone = QStringLiteral("нет");
const QString kLoopback = QStringLiteral("127.0.0.1");
// Tree items carry their station ID under this role, with 0 for the local settings item. ItemOf
// and OnCurrentItemChanged depend on it.
constexpr int kIdRole = Qt::UserRole;

// The window whose caption follows the rights library's user changes.
TfrmJNetCfgMain *gMainForm = nullptr;
// A plain function, because the rights library is given a bare function pointer and no object. The
// name arrives in code page 1251; a null pointer is treated as an empty name, and the call does
// nothing when no window is registered.
void rightsUserChanged(const char *newUser) {
    if (gMainForm)
        gMainForm->UserChanged(QString::fromStdString(platform::fromCp1251(newUser ? newUser : "")));
}

// Digit-only field of at most five characters.
QLineEdit *portEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(5);
    // The pattern also accepts an empty field, and five digits allow up to 99999, so this check
    // alone does not give a valid port. CheckPorts does the range check when saving.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    return e;
}

QSpinBox *timeOutSpin(QWidget *parent, const char *name) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    // QSpinBox clamps what it is given: a loaded time-out of 5 shows as 10, and 10 is what goes
    // back to the model when the page is stored.
    s->setRange(10, 99999);
    s->setSingleStep(100);
    return s;
}

QCheckBox *check(const QString &text, QWidget *parent, const char *name) {
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

// A maxLength of 0 leaves Qt's own default limit in place.
QLineEdit *edit(QWidget *parent, const char *name, int maxLength = 0) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// The number of a port field; -1 when the text is not a number.
int portValue(const QLineEdit *e) {
    // An empty field fails the conversion and gives -1, which is outside the valid range and which
    // CheckPorts words as "not set" instead of printing a number.
    bool ok = false;
    const int v = e->text().toInt(&ok);
    return ok ? v : -1;
}

bool validPort(int port) { return port >= 1 && port <= 65535; }

} // namespace

// A null resolver is replaced by SystemResolver(), so a caller can pass its own resolver for
// address tests. The form has to be built before StartUp, which fills its widgets. StartUp reports
// failure through Aborted, since a constructor returns nothing.
TfrmJNetCfgMain::TfrmJNetCfgMain(const QStringList &args, std::shared_ptr<TAddressResolver> resolver,
                                 QWidget *parent)
    : QMainWindow(parent), Resolver_(resolver ? std::move(resolver) : SystemResolver()) {
    setObjectName("frmJNetCfgMain");
    // Set before StartUp, because the rights library gets its user-change callback there and the
    // callback finds the window through this pointer.
    gMainForm = this;
    BuildForm();
    StartUp(args);
}

// The pointer is cleared first, so a user-change callback arriving while the library is being
// released finds no window to update. The comparison keeps a different window's registration
// intact.
TfrmJNetCfgMain::~TfrmJNetCfgMain() {
    if (gMainForm == this)
        gMainForm = nullptr;
    // Released explicitly while the window and DBLock_ still exist, since the library object was
    // handed pointers to both.
    Rights_.reset(); // de-initialised and unloaded
}

// ---- form ----

void TfrmJNetCfgMain::BuildForm() {
    resize(720, 560);
    auto *fileMenu = menuBar()->addMenu(QStringLiteral("&Файл"));
    auto *editMenu = menuBar()->addMenu(QStringLiteral("&Правка"));
    auto *helpMenu = menuBar()->addMenu(QStringLiteral("П&омощь"));

    // The window is the parent of each action and so owns it; the menus, the toolbar and the
    // tree's context menu share the same objects, so disabling an action greys it out in all these
    // places.
    auto action = [this](const QString &text, const char *name) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        return a;
    };
    actAdd = action(QStringLiteral("Добавить станцию"), "actAdd");
    actAdd->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    actDelete = action(QStringLiteral("Удалить станцию"), "actDelete");
    actDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    actSave = action(QStringLiteral("Сохранить"), "actSave");
    actSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    actInfo = action(QStringLiteral("Информация"), "actInfo");
    actInfo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    actInfo->setToolTip(QStringLiteral("Показать характеристики сетевого интерфейса"));
    actExit = action(QStringLiteral("Вы&ход"), "actExit");
    actExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    actDebug = action(QStringLiteral("Режим отладки"), "actDebug");
    actDebug->setCheckable(true);
    actHelp = action(QStringLiteral("Помощь"), "actHelp");
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));

    fileMenu->addAction(actSave);
    fileMenu->addAction(actInfo);
    fileMenu->addSeparator();
    fileMenu->addAction(actExit);
    editMenu->addAction(actAdd);
    editMenu->addAction(actDelete);
    editMenu->addSeparator();
    editMenu->addAction(actDebug);
    helpMenu->addAction(actHelp);

    auto *tb = addToolBar(QStringLiteral("Панель"));
    tb->setObjectName("ToolBar");
    tb->setMovable(false);
    tb->addAction(actAdd);
    tb->addAction(actDelete);
    tb->addAction(actSave);
    tb->addSeparator();
    tb->addWidget(new QLabel(QStringLiteral(" Текущая станция "), tb));
    cbCurrentStation = new QComboBox(tb);
    cbCurrentStation->setObjectName("cbCurrentStation");
    cbCurrentStation->setMinimumWidth(200);
    tb->addWidget(cbCurrentStation);
    chkAutoDetect = new QCheckBox(QStringLiteral("Автоопределение"), tb);
    chkAutoDetect->setObjectName("chkAutoDetect");
    chkAutoDetect->setToolTip(QStringLiteral("Автоопределение текущей станции"));
    tb->addWidget(chkAutoDetect);

    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(2, 2, 2, 2);
    pnlDebug = new QLabel(QStringLiteral("Включен режим отладки!"), central);
    pnlDebug->setObjectName("pnlDebug");
    pnlDebug->setAlignment(Qt::AlignCenter);
    pnlDebug->setStyleSheet("QLabel { background: #d00000; color: white; font-weight: bold; padding: 3px; }");
    pnlDebug->hide();
    v->addWidget(pnlDebug);
    auto *split = new QSplitter(central);
    tvStations = new QTreeWidget(split);
    tvStations->setObjectName("tvStations");
    tvStations->setHeaderHidden(true);
    tvStations->setRootIsDecorated(false);
    // With this policy Qt builds the context menu from the actions added to the tree itself, so no
    // menu handler is needed.
    tvStations->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvStations->addAction(actAdd);
    tvStations->addAction(actDelete);
    tvStations->addAction(actSave);
    // Has to exist before the two Build...Page calls below, which use it as the parent of the
    // pages they create.
    pcPages = new QStackedWidget(split);
    pcPages->setObjectName("pcPages");
    tsEmpty = new QWidget(pcPages);
    tsLocal = BuildLocalPage();
    tsStation = BuildStationPage();
    pcPages->addWidget(tsEmpty);
    pcPages->addWidget(tsLocal);
    pcPages->addWidget(tsStation);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 520});
    v->addWidget(split);
    setCentralWidget(central);

    connect(actAdd, &QAction::triggered, this, [this] { AddStation(); });
    connect(actDelete, &QAction::triggered, this, [this] { DeleteStation(); });
    connect(actSave, &QAction::triggered, this, [this] { SaveStationList(); });
    connect(actInfo, &QAction::triggered, this, [this] { ShowNetInfo(); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    // triggered fires when the user activates the action but not on setChecked, so Prepare and
    // SetDebugMode can set the check mark without coming back here.
    connect(actDebug, &QAction::triggered, this, [this](bool on) { SetDebugMode(on); });
    connect(actHelp, &QAction::triggered, this, [this] { ShowHelp(); });
    connect(tvStations, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { OnCurrentItemChanged(current); });
    // activated fires for a choice made by the user and not for setCurrentIndex, so rebuilding the
    // list in FillCurrentStationList does not run this.
    connect(cbCurrentStation, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        Model.LocalStationID = cbCurrentStation->itemData(index).toInt();
        MarkChanged();
    });
    // Unlike clicked, toggled also fires when Prepare sets the box from the model. The chooser is
    // enabled or disabled in both cases, but the model and the modified flag change just for the
    // user's own toggle, hence the Filling_ test in between.
    connect(chkAutoDetect, &QCheckBox::toggled, this, [this](bool on) {
        cbCurrentStation->setEnabled(!on);
        if (Filling_)
            return;
        Model.AutoDetect = on;
        MarkChanged();
    });
}

// The handler keeps the pointer to the field and reads its text at the moment of the click, so it
// tests what is typed now, not what the model holds. Button and field share a parent and are
// destroyed together.
QToolButton *TfrmJNetCfgMain::TestButton(QLineEdit *e, const char *name) {
    auto *b = new QToolButton(e->parentWidget());
    b->setObjectName(name);
    b->setText("...");
    b->setToolTip(QStringLiteral("Проверка адреса"));
    connect(b, &QToolButton::clicked, this, [this, e] { TestAddress(e->text()); });
    return b;
}

QToolButton *TfrmJNetCfgMain::SwapButton(QLineEdit *a, QLineEdit *b, const char *name, const QString &hint) {
    auto *btn = new QToolButton(a->parentWidget());
    btn->setObjectName(name);
    btn->setText(QStringLiteral("Поменять"));
    btn->setToolTip(hint);
    // setText does not emit textEdited, so the handlers from WatchEdits stay silent and the change
    // has to be marked here. The model gets the swapped addresses later, through StoreShown.
    connect(btn, &QToolButton::clicked, this, [this, a, b] {
        const QString t = a->text();
        a->setText(b->text());
        b->setText(t);
        MarkChanged();
    });
    return btn;
}

// Finds children that exist at the time of the call, so it has to run after the page is complete;
// a field added later would not enable saving. Line edits, check boxes and combo boxes are watched
// through signals that only user input raises. valueChanged of a spin box also fires on setValue,
// which is why loading a page must happen with Filling_ set.
void TfrmJNetCfgMain::WatchEdits(QWidget *page) {
    for (auto *e : page->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    for (auto *c : page->findChildren<QCheckBox *>())
        connect(c, &QCheckBox::clicked, this, [this] { MarkChanged(); });
    for (auto *s : page->findChildren<QSpinBox *>())
        connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this] { MarkChanged(); });
    for (auto *c : page->findChildren<QComboBox *>())
        connect(c, qOverload<int>(&QComboBox::activated), this, [this] { MarkChanged(); });
}

QWidget *TfrmJNetCfgMain::BuildLocalPage() {
    auto *page = new QWidget(pcPages);
    page->setObjectName("tsLocal");
    auto *v = new QVBoxLayout(page);

    auto *gbServer = new QGroupBox(QStringLiteral(" Сервер Доступа к Данным "), page);
    auto *g = new QGridLayout(gbServer);
    edMyName = edit(gbServer, "edMyName", 50);
    edMyPort = portEdit(gbServer, "edMyPort");
    chkMyLocal = check(QStringLiteral("Локальный"), gbServer, "chkMyLocal");
    edMyAddress = edit(gbServer, "edMyAddress");
    btnMyTest1 = TestButton(edMyAddress, "btnMyTest1");
    chkMyReserv = check(QStringLiteral("Резервирование"), gbServer, "chkMyReserv");
    edMyAddress2 = edit(gbServer, "edMyAddress2");
    btnMyTest2 = TestButton(edMyAddress2, "btnMyTest2");
    btnMySwap = SwapButton(edMyAddress, edMyAddress2, "btnMySwap", QStringLiteral("Поменять местами адреса"));
    chkMyIsMain = check(QStringLiteral("При резервировании эта станция основная"), gbServer, "chkMyIsMain");
    seMyTimeOut = timeOutSpin(gbServer, "seMyTimeOut");
    // Running grid row: the label that opens a new row increments it, and the other cells of that
    // row reuse the value.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Имя сервера"), gbServer), r, 0);
    g->addWidget(edMyName, r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Порт"), gbServer), ++r, 0);
    g->addWidget(edMyPort, r, 1);
    g->addWidget(chkMyLocal, r, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Основной адрес"), gbServer), ++r, 0);
    g->addWidget(edMyAddress, r, 1, 1, 2);
    g->addWidget(btnMyTest1, r, 3);
    g->addWidget(chkMyReserv, ++r, 1);
    g->addWidget(btnMySwap, r, 2);
    g->addWidget(new QLabel(QStringLiteral("Резервный адрес"), gbServer), ++r, 0);
    g->addWidget(edMyAddress2, r, 1, 1, 2);
    g->addWidget(btnMyTest2, r, 3);
    g->addWidget(chkMyIsMain, ++r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Тайм-аут, мсек"), gbServer), ++r, 0);
    g->addWidget(seMyTimeOut, r, 1);
    v->addWidget(gbServer);

    auto *gbProxy = new QGroupBox(QStringLiteral(" Связь через посредника "), page);
    auto *gp = new QGridLayout(gbProxy);
    chkMyUseProxy = check(QStringLiteral("Использовать связь через посредника"), gbProxy, "chkMyUseProxy");
    edMyProxy = edit(gbProxy, "edMyProxy");
    btnMyTestProxy = TestButton(edMyProxy, "btnMyTestProxy");
    cbProxyLocal = new QComboBox(gbProxy);
    cbProxyLocal->setObjectName("cbProxyLocal");
    gp->addWidget(chkMyUseProxy, 0, 0, 1, 3);
    gp->addWidget(new QLabel(QStringLiteral("Адрес"), gbProxy), 1, 0);
    gp->addWidget(edMyProxy, 1, 1);
    gp->addWidget(btnMyTestProxy, 1, 2);
    gp->addWidget(new QLabel(QStringLiteral("Следующую станцию посредник\nбудет считать локальной"), gbProxy), 2, 0);
    gp->addWidget(cbProxyLocal, 2, 1, 1, 2);
    v->addWidget(gbProxy);

    auto *gbAccess = new QGroupBox(QStringLiteral(" Ограничение доступа "), page);
    auto *ga = new QVBoxLayout(gbAccess);
    ga->addWidget(new QLabel(QStringLiteral("С незарегистрированных рабочих станций"), gbAccess));
    chkMyFreeRead = check(QStringLiteral("Разрешить чтение значений параметров"), gbAccess, "chkMyFreeRead");
    chkMyFreeWrite = check(QStringLiteral("Разрешить запись значений параметров"), gbAccess, "chkMyFreeWrite");
    ga->addWidget(chkMyFreeRead);
    ga->addWidget(chkMyFreeWrite);
    v->addWidget(gbAccess);
    v->addStretch();

    // Marking changes is generic for the page; the clicked handlers below add what depends on a
    // particular box. They use clicked, so setChecked in ShowLocalSettings does not trigger them.
    WatchEdits(page);
    connect(chkMyLocal, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            edMyAddress->setText(StoredMyAddress_);
        else
            StoredMyAddress_ = edMyAddress->text();
        UpdateLocalPageState();
    });
    // A reserved server cannot be loopback-only, so switching reservation on also clears the
    // "local" box. setChecked raises no clicked signal, so the handler above does not run and the
    // saved main address has to be restored here.
    connect(chkMyReserv, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            edMyAddress2->setText(StoredMyAddress2_);
            if (chkMyLocal->isChecked()) {
                chkMyLocal->setChecked(false);
                edMyAddress->setText(StoredMyAddress_);
            }
        } else {
            // Has to be read before UpdateLocalPageState replaces the text with kNone; otherwise
            // switching reservation back on would bring up that word as an address.
            StoredMyAddress2_ = edMyAddress2->text();
            chkMyIsMain->setChecked(false);
        }
        UpdateLocalPageState();
    });
    connect(chkMyUseProxy, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            edMyProxy->setText(StoredMyProxy_);
        else {
            StoredMyProxy_ = edMyProxy->text();
            // Index 0 is the kNone entry with ID -1, which FillProxyChooser adds first.
            cbProxyLocal->setCurrentIndex(0);
        }
        UpdateLocalPageState();
    });
    return page;
}

QWidget *TfrmJNetCfgMain::BuildStationPage() {
    auto *page = new QWidget(pcPages);
    page->setObjectName("tsStation");
    auto *v = new QVBoxLayout(page);

    auto *gbCommon = new QGroupBox(QStringLiteral(" Общие "), page);
    auto *g = new QGridLayout(gbCommon);
    edID = edit(gbCommon, "edID");
    // The ID is the key by which the tree, the chooser and StoreShown find a station, so the user
    // can see it but not edit it.
    edID->setReadOnly(true);
    edName = edit(gbCommon, "edName");
    edComments = edit(gbCommon, "edComments");
    chkAllowWrite = check(QStringLiteral("Разрешить управление с этой рабочей станции"), gbCommon, "chkAllowWrite");
    seTimeOut = timeOutSpin(gbCommon, "seTimeOut");
    edPort = portEdit(gbCommon, "edPort");
    g->addWidget(new QLabel(QStringLiteral("Идентификатор"), gbCommon), 0, 0);
    g->addWidget(edID, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Название"), gbCommon), 1, 0);
    g->addWidget(edName, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Комментарии"), gbCommon), 2, 0);
    g->addWidget(edComments, 2, 1, 1, 3);
    g->addWidget(chkAllowWrite, 3, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Тайм-аут, мсек"), gbCommon), 4, 0);
    g->addWidget(seTimeOut, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Порт"), gbCommon), 4, 2);
    g->addWidget(edPort, 4, 3);
    v->addWidget(gbCommon);

    auto *gbServer = new QGroupBox(QStringLiteral(" Свойства TCP/IP для сервера "), page);
    auto *gs = new QGridLayout(gbServer);
    chkUseReserv = check(QStringLiteral("Резервирование"), gbServer, "chkUseReserv");
    lblAddr1 = new QLabel(QStringLiteral("Адрес 1"), gbServer);
    lblAddr2 = new QLabel(QStringLiteral("Адрес 2"), gbServer);
    edAddr1 = edit(gbServer, "edAddr1");
    edAddr2 = edit(gbServer, "edAddr2");
    btnTestAddr1 = TestButton(edAddr1, "btnTestAddr1");
    btnTestAddr2 = TestButton(edAddr2, "btnTestAddr2");
    btnSwapAddr = SwapButton(edAddr1, edAddr2, "btnSwapAddr", QStringLiteral("Поменять местами адреса для сервера"));
    gs->addWidget(chkUseReserv, 0, 1);
    gs->addWidget(btnSwapAddr, 0, 2, 1, 2, Qt::AlignRight);
    gs->addWidget(lblAddr1, 1, 0);
    gs->addWidget(edAddr1, 1, 1, 1, 2);
    gs->addWidget(btnTestAddr1, 1, 3);
    gs->addWidget(lblAddr2, 2, 0);
    gs->addWidget(edAddr2, 2, 1, 1, 2);
    gs->addWidget(btnTestAddr2, 2, 3);
    v->addWidget(gbServer);

    auto *gbClient = new QGroupBox(QStringLiteral(" Свойства TCP/IP для клиента "), page);
    auto *gc = new QGridLayout(gbClient);
    edClnt1 = edit(gbClient, "edClnt1");
    edClnt2 = edit(gbClient, "edClnt2");
    btnTestClnt1 = TestButton(edClnt1, "btnTestClnt1");
    btnTestClnt2 = TestButton(edClnt2, "btnTestClnt2");
    btnSwapClnt = SwapButton(edClnt1, edClnt2, "btnSwapClnt", QStringLiteral("Поменять местами адреса для клиента"));
    chkUseProxy = check(QStringLiteral("Связь через посредника"), gbClient, "chkUseProxy");
    edProxy = edit(gbClient, "edProxy");
    btnTestProxy = TestButton(edProxy, "btnTestProxy");
    gc->addWidget(btnSwapClnt, 0, 2, 1, 2, Qt::AlignRight);
    gc->addWidget(new QLabel(QStringLiteral("Адрес 1"), gbClient), 1, 0);
    gc->addWidget(edClnt1, 1, 1, 1, 2);
    gc->addWidget(btnTestClnt1, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("Адрес 2"), gbClient), 2, 0);
    gc->addWidget(edClnt2, 2, 1, 1, 2);
    gc->addWidget(btnTestClnt2, 2, 3);
    gc->addWidget(chkUseProxy, 3, 1);
    gc->addWidget(new QLabel(QStringLiteral("Адрес"), gbClient), 4, 0);
    gc->addWidget(edProxy, 4, 1, 1, 2);
    gc->addWidget(btnTestProxy, 4, 3);
    v->addWidget(gbClient);

    auto *gbAccess = new QGroupBox(QStringLiteral(" Ограничение доступа "), page);
    auto *ga = new QVBoxLayout(gbAccess);
    ga->addWidget(new QLabel(QStringLiteral("С незарегистрированных рабочих станций"), gbAccess));
    chkFreeRead = check(QStringLiteral("Разрешить чтение значений параметров"), gbAccess, "chkFreeRead");
    chkFreeWrite = check(QStringLiteral("Разрешить запись значений параметров"), gbAccess, "chkFreeWrite");
    ga->addWidget(chkFreeRead);
    ga->addWidget(chkFreeWrite);
    v->addWidget(gbAccess);
    v->addStretch();

    WatchEdits(page);
    // The name is the one field copied to the model as it is typed, since the tree and the
    // current-station chooser show it too and have to keep up. Both are looked up by ID, because
    // names may be equal for a while during typing.
    connect(edName, &QLineEdit::textEdited, this, [this](const QString &text) {
        TZolvarStation *s = Model.Stations.FindByID(ShownId_);
        if (!s)
            return;
        s->Name = s8(text);
        if (QTreeWidgetItem *item = ItemOf(s->ID))
            item->setText(0, ItemText(*s));
        const int i = cbCurrentStation->findData(s->ID);
        if (i >= 0 && ShownId_ > 0)
            cbCurrentStation->setItemText(i, text);
    });
    // Reservation changes just the captions of the two server addresses here; both stay editable
    // and stored either way, so nothing has to be saved aside.
    connect(chkUseReserv, &QCheckBox::clicked, this, [this] { UpdateStationPageState(); });
    // Same scheme as on the local page: the typed address is kept in StoredProxy_ before
    // UpdateStationPageState puts kNone in the field, and comes back when the box is ticked again.
    connect(chkUseProxy, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            edProxy->setText(StoredProxy_);
        else
            StoredProxy_ = edProxy->text();
        UpdateStationPageState();
    });
    return page;
}

// Derives read-only states, button visibility and placeholder texts from the three option boxes,
// so it can be called again at any time with the same result. It overwrites the address fields of
// options that are off, so callers have to save those texts first.
void TfrmJNetCfgMain::UpdateLocalPageState() {
    const bool reserv = chkMyReserv->isChecked();
    // Reservation takes precedence: with both boxes ticked the address stays editable.
    // StoreLocalSettings applies the same rule.
    const bool local = chkMyLocal->isChecked() && !reserv;
    if (local)
        edMyAddress->setText(kLoopback);
    edMyAddress->setReadOnly(local);
    btnMyTest1->setVisible(!local);
    chkMyLocal->setEnabled(!reserv);
    edMyAddress2->setReadOnly(!reserv);
    if (!reserv)
        edMyAddress2->setText(kNone);
    btnMySwap->setVisible(reserv);
    btnMyTest2->setVisible(reserv);
    chkMyIsMain->setEnabled(reserv);
    const bool proxy = chkMyUseProxy->isChecked();
    edMyProxy->setReadOnly(!proxy);
    if (!proxy)
        edMyProxy->setText(kNone);
    btnMyTestProxy->setVisible(proxy);
    cbProxyLocal->setEnabled(proxy);
}

// The local page's counterpart for stations. It overwrites the proxy field when the proxy is off,
// so the text has to be in StoredProxy_ before the call.
void TfrmJNetCfgMain::UpdateStationPageState() {
    const bool reserv = chkUseReserv->isChecked();
    lblAddr1->setText(reserv ? QStringLiteral("Основной") : QStringLiteral("Адрес 1"));
    lblAddr2->setText(reserv ? QStringLiteral("Резервный") : QStringLiteral("Адрес 2"));
    const bool proxy = chkUseProxy->isChecked();
    edProxy->setReadOnly(!proxy);
    if (!proxy)
        edProxy->setText(kNone);
    btnTestProxy->setVisible(proxy);
}

// ---- start ----

void TfrmJNetCfgMain::StartUp(const QStringList &args) {
    // Each step needs the one before: the project file gives the folder and the rights binding,
    // the rights binding gives the user name, and the loaded station list is what the reservation
    // settings are read into. Without a project or without rights, Aborted is set and the form
    // stays unfilled; read errors are reported and startup goes on.
    std::vector<std::string> argv;
    for (const QString &a : args)
        argv.push_back(s8(a));
    // The project object gets at least one element, with the application name standing in the
    // program-name position.
    if (argv.empty())
        argv.emplace_back(kAppName);
    TZolvarProject project(argv);
    project.Owner = this;
    project.Caption = kAppTitle;
    ProjectFile = project.GetProjectFile();
    if (ProjectFile.empty()) {
        Aborted = true;
        return;
    }
    // Made absolute first, so the folder below is absolute too. A file /work/demo/net.ini gives
    // the folder /work/demo/, with the trailing slash added by hand because absolutePath() returns
    // none.
    ProjectFile = s8(QFileInfo(q(ProjectFile)).absoluteFilePath());
    ProjectFolder = s8(QFileInfo(q(ProjectFile)).absolutePath()) + "/";
    ProjectTitle = q(project.GetProjectName());
    QApplication::setApplicationDisplayName(QStringLiteral("Настройка сетевого взаимодействия - ") + ProjectTitle);

    if (!BindRights()) {
        Aborted = true;
        return;
    }
    UserName = q(Rights_->GetUserName(reinterpret_cast<intptr_t>(this)));
    UpdateCaption();

    // Shows the error and carries on with whatever the model holds, so the window still opens when
    // the station list cannot be read.
    try {
        Model.Load(ProjectFolder);
    } catch (const std::exception &e) {
        Box(QStringLiteral("Ошибка при чтении списка станций из ini-файла:\n") + q(e.what()), QStringLiteral("Ошибка!"),
            platform::MessageIcon::Error);
    }
    // Reservation settings are read from the project file, separately from the station list, and
    // are filled into stations that Load has already created.
    try {
        for (size_t i = 0; i < Model.Stations.Count(); ++i)
            ReadStationReserv(ProjectFile, Model.Stations[i]);
    } catch (const std::exception &e) {
        Box(QStringLiteral("Ошибка при чтении настроек резервирования:\n") + q(e.what()), QStringLiteral("Ошибка!"),
            platform::MessageIcon::Error);
    }
    NetInfo().Probe();
    RestorePlacement();
    Prepare();
}

// Returns true when the library is connected, initialised and grants the right to run this
// application. StartUp treats false as a reason to give up. ProjectFile has to be set already.
bool TfrmJNetCfgMain::BindRights() {
    Rights_ = std::make_unique<TZuzudaz>(ProjectFile, TZuzudazVariant::ReportBuilder);
    Rights_->Window = this;
    Rights_->AppName = kAppName;
    Rights_->AppTitle = kAppTitle;
    Rights_->MessageMode = mmMessageBox;
    Rights_->ShInit.MessageEnable = 1;
    // The library receives the address of a member, so DBLock_ has to outlive the connection; the
    // destructor resets Rights_ for that reason before members are destroyed.
    Rights_->ShInit.pcsIB = &DBLock_;
    Rights_->ShInit.CB_UserChange = &rightsUserChanged;
    Rights_->ShInit.OkValue = 1;
    if (!Rights_->Connect() || !Rights_->Initialised)
        return false;
    return Rights_->CheckAction(reinterpret_cast<intptr_t>(this), "RunApplication", true);
}

// Brings the widgets in line with a freshly loaded model and ends with the form unmodified. The
// tree is filled before the current station is looked up in it, and the chooser is filled after
// LocalStationID is settled, because it selects by that ID.
void TfrmJNetCfgMain::Prepare() {
    Filling_ = true;
    actDebug->setChecked(Model.DebugReg);
    actDebug->setEnabled(Model.Stations.Count() > 0);
    pnlDebug->setVisible(Model.DebugReg);
    FillTree();
    // Automatic detection replaces the ID loaded from the settings before anything is selected by
    // it.
    if (Model.AutoDetect)
        Model.LocalStationID = Model.FindLocalStationId();
    // ItemOf gives null for an ID that is not in the tree; the first item is then used, and with
    // an empty tree item stays null and nothing is selected.
    QTreeWidgetItem *item = ItemOf(Model.LocalStationID);
    if (!item)
        item = tvStations->topLevelItem(0);
    chkAutoDetect->setChecked(Model.AutoDetect);
    cbCurrentStation->setEnabled(!Model.AutoDetect);
    Filling_ = false;
    FillCurrentStationList();
    if (item) {
        // Raises currentItemChanged, so OnCurrentItemChanged loads the page and sets ShownId_.
        tvStations->setCurrentItem(item);
        tvStations->scrollToItem(item);
    }
    tvStations->setFocus();
    // When a station is shown first, the hidden local page is filled from the model as well.
    // ShownId_ still names the station, so StoreShown does not write these widgets back until the
    // local item is selected.
    if (!Model.IgnoreLocalSettings && ShownId_ != 0) {
        Filling_ = true;
        ShowLocalSettings();
        Filling_ = false;
    }
    // Has to come last: FillCurrentStationList may have marked a change when it fell back to
    // another current station, and startup is not meant to count as an edit.
    SetModified(false);
}

void TfrmJNetCfgMain::UpdateCaption() {
    const QString caption =
        QStringLiteral("Настройка сетевого взаимодействия - ") + ProjectTitle + " [" + UserName + "]";
    // The desktop shows a window title that does not end with the application title followed by
    // it: the application title takes the caption.
    QApplication::setApplicationDisplayName(caption);
    setWindowTitle(caption);
}

// Reached from rightsUserChanged when another user logs in through the rights library; the caption
// is rebuilt from the stored project title and the new name.
void TfrmJNetCfgMain::UserChanged(const QString &name) {
    UserName = name;
    UpdateCaption();
}

// ---- tree and chooser ----

QString TfrmJNetCfgMain::ItemText(const TZolvarStation &s) {
    // Pads the ID to two digits: 7 gives "07 - name" and 120 gives "120 - name". The name is
    // substituted last, so a percent sequence inside it is not taken for a placeholder.
    return QStringLiteral("%1 - %2").arg(s.ID, 2, 10, QLatin1Char('0')).arg(q(s.Name));
}

// Rebuilds the tree from the model and leaves no page shown. Unsaved widget contents are dropped,
// so edits have to be stored beforehand.
void TfrmJNetCfgMain::FillTree() {
    const bool was = Filling_;
    Filling_ = true;
    // -2 means that the widgets belong to no item. Set before clear(), so a currentItemChanged
    // raised by it makes StoreShown do nothing.
    ShownId_ = -2;
    tvStations->clear();
    if (!Model.IgnoreLocalSettings) {
        auto *item = new QTreeWidgetItem(tvStations, {kLocalItem});
        item->setData(0, kIdRole, 0);
        item->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
    }
    Model.Stations.Sort();
    for (size_t i = 0; i < Model.Stations.Count(); ++i) {
        auto *item = new QTreeWidgetItem(tvStations, {ItemText(Model.Stations[i])});
        item->setData(0, kIdRole, Model.Stations[i].ID);
        item->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
    }
    pcPages->setCurrentWidget(tsEmpty);
    // Restores the earlier value instead of writing false, so the method can be called from code
    // that is itself filling the form, as Prepare does.
    Filling_ = was;
}

// Linear search over the top level, where all items are. Gives null when no item has the ID.
QTreeWidgetItem *TfrmJNetCfgMain::ItemOf(int id) const {
    for (int i = 0; i < tvStations->topLevelItemCount(); ++i)
        if (tvStations->topLevelItem(i)->data(0, kIdRole).toInt() == id)
            return tvStations->topLevelItem(i);
    return nullptr;
}

// Rebuilds the chooser and repairs LocalStationID if its entry has gone. The shown page is stored
// first, so the list displays the names as edited. AddStation and DeleteStation call this after
// changing the list.
void TfrmJNetCfgMain::FillCurrentStationList() {
    StoreShown();
    cbCurrentStation->clear();
    int selected = -1;
    if (!Model.IgnoreLocalSettings) {
        cbCurrentStation->addItem(kLocalItem, 0);
        if (Model.LocalStationID == 0)
            selected = 0;
    }
    for (size_t i = 0; i < Model.Stations.Count(); ++i) {
        cbCurrentStation->addItem(q(Model.Stations[i].Name), Model.Stations[i].ID);
        if (Model.Stations[i].ID == Model.LocalStationID)
            selected = cbCurrentStation->count() - 1;
    }
    // With no entries the ID becomes -1. If the remembered ID is missing, the first entry takes
    // over and this counts as a change: with 5 deleted and entries 0, 1 and 2 left, LocalStationID
    // becomes 0.
    if (cbCurrentStation->count() == 0) {
        Model.LocalStationID = -1;
    } else if (selected < 0) {
        selected = 0;
        Model.LocalStationID = cbCurrentStation->itemData(0).toInt();
        MarkChanged();
    }
    cbCurrentStation->setCurrentIndex(selected);
    FillProxyChooser();
}

// Rebuilds the list while keeping the selection by ID, since positions shift when stations come
// and go. A filled chooser supplies the ID itself, which preserves a choice not yet stored; an
// empty one takes it from the model. If that station was deleted, the selection falls back to the
// kNone entry.
void TfrmJNetCfgMain::FillProxyChooser() {
    const int id = cbProxyLocal->count() ? cbProxyLocal->currentData().toInt() : Model.Local.ProxyLocalID;
    cbProxyLocal->clear();
    cbProxyLocal->addItem(kNone, -1);
    for (size_t i = 0; i < Model.Stations.Count(); ++i)
        cbProxyLocal->addItem(ItemText(Model.Stations[i]), Model.Stations[i].ID);
    const int at = cbProxyLocal->findData(id);
    cbProxyLocal->setCurrentIndex(at < 0 ? 0 : at);
}

// The same widgets serve all stations, so the order matters: first the old contents are stored
// under the old ShownId_, then the new item is loaded, and then ShownId_ names it. Loading first
// would write the new station's values over the old one.
void TfrmJNetCfgMain::OnCurrentItemChanged(QTreeWidgetItem *current) {
    StoreShown();
    // While the widgets are being refilled they belong to no item, so a StoreShown call in between
    // would change nothing.
    ShownId_ = -2;
    const bool was = Filling_;
    Filling_ = true;
    if (!current) {
        pcPages->setCurrentWidget(tsEmpty);
    } else {
        const int id = current->data(0, kIdRole).toInt();
        if (id == 0) {
            ShowLocalSettings();
            pcPages->setCurrentWidget(tsLocal);
        } else if (TZolvarStation *s = Model.Stations.FindByID(id)) {
            ShowStation(*s);
            pcPages->setCurrentWidget(tsStation);
        }
        ShownId_ = id;
    }
    Filling_ = was;
    actDelete->setEnabled(current != nullptr);
}

// Copies the visible page into the model: ID 0 goes to the local settings, a positive ID to its
// station. Negative values and IDs no longer in the list are ignored, as are local settings that
// have been removed.
void TfrmJNetCfgMain::StoreShown() {
    if (ShownId_ == 0 && !Model.IgnoreLocalSettings)
        StoreLocalSettings();
    else if (TZolvarStation *s = ShownId_ > 0 ? Model.Stations.FindByID(ShownId_) : nullptr)
        StoreStation(*s);
}

// ---- pages ----

void TfrmJNetCfgMain::ShowLocalSettings() {
    // The caller sets Filling_, because setting the time-out raises valueChanged. The clicked
    // handlers do not run for setChecked, so the saved texts are filled here and
    // UpdateLocalPageState is called at the end to settle the dependent widgets.
    const TMyStation &l = Model.Local;
    edMyName->setText(q(l.Name));
    edMyPort->setText(QString::number(l.UDPPort));
    StoredMyAddress_ = q(l.Address);
    StoredMyAddress2_ = q(l.Address2);
    StoredMyProxy_ = q(l.Proxy);
    // The model has no separate flag for reservation or proxy on this page: an empty second
    // address or proxy means the option is off.
    chkMyReserv->setChecked(!l.Address2.empty());
    chkMyLocal->setChecked(l.Address2.empty() && l.Address == "127.0.0.1");
    edMyAddress->setText(q(l.Address));
    edMyAddress2->setText(q(l.Address2));
    chkMyIsMain->setChecked(!l.Address2.empty() && l.IsMain);
    seMyTimeOut->setValue(l.TimeOut);
    chkMyUseProxy->setChecked(!l.Proxy.empty());
    edMyProxy->setText(q(l.Proxy));
    // Emptied on purpose: FillProxyChooser then takes the ID from the model and not the selection
    // left from earlier.
    cbProxyLocal->clear();
    FillProxyChooser();
    const int at = cbProxyLocal->findData(l.Proxy.empty() ? -1 : l.ProxyLocalID);
    cbProxyLocal->setCurrentIndex(at < 0 ? 0 : at);
    chkMyFreeRead->setChecked(l.FreeRead);
    chkMyFreeWrite->setChecked(l.FreeWrite);
    UpdateLocalPageState();
}

// Reverse of ShowLocalSettings. Options that are off are written as an empty string or -1, not as
// the placeholder text in their fields. Values are taken as they are; checking is left to
// SaveStationList.
void TfrmJNetCfgMain::StoreLocalSettings() {
    TMyStation &l = Model.Local;
    l.Name = s8(edMyName->text());
    l.UDPPort = portValue(edMyPort);
    const bool reserv = chkMyReserv->isChecked();
    l.Address = chkMyLocal->isChecked() && !reserv ? "127.0.0.1" : s8(edMyAddress->text());
    l.Address2 = reserv ? s8(edMyAddress2->text()) : std::string();
    l.IsMain = reserv && chkMyIsMain->isChecked();
    l.TimeOut = seMyTimeOut->value();
    const bool proxy = chkMyUseProxy->isChecked();
    l.Proxy = proxy ? s8(edMyProxy->text()) : std::string();
    l.ProxyLocalID = proxy ? cbProxyLocal->currentData().toInt() : -1;
    l.FreeRead = chkMyFreeRead->isChecked();
    l.FreeWrite = chkMyFreeWrite->isChecked();
}

// Expects Filling_ to be set by the caller, as setting the time-out raises valueChanged.
// StoredProxy_ is refreshed for each station, so ticking the proxy box does not bring up an
// address typed for another one.
void TfrmJNetCfgMain::ShowStation(const TZolvarStation &s) {
    edID->setText(QString::number(s.ID));
    edName->setText(q(s.Name));
    edComments->setText(q(s.Comments));
    chkAllowWrite->setChecked(s.AllowWrite);
    seTimeOut->setValue(s.TimeOut);
    edPort->setText(QString::number(s.UDPPort));
    chkUseReserv->setChecked(s.UseReserv);
    edAddr1->setText(q(s.Address1));
    edAddr2->setText(q(s.Address2));
    edClnt1->setText(q(s.ClientAddress1));
    edClnt2->setText(q(s.ClientAddress2));
    StoredProxy_ = q(s.Proxy);
    chkUseProxy->setChecked(!s.Proxy.empty());
    edProxy->setText(q(s.Proxy));
    chkFreeRead->setChecked(s.FreeRead);
    chkFreeWrite->setChecked(s.FreeWrite);
    UpdateStationPageState();
}

// Leaves ID and SubDir alone, as neither is editable. The port may be -1 here if the field is
// empty; CheckPorts refuses it when saving.
void TfrmJNetCfgMain::StoreStation(TZolvarStation &s) {
    s.Name = s8(edName->text());
    s.Comments = s8(edComments->text());
    s.AllowWrite = chkAllowWrite->isChecked();
    s.TimeOut = seTimeOut->value();
    s.UDPPort = portValue(edPort);
    s.UseReserv = chkUseReserv->isChecked();
    s.Address1 = s8(edAddr1->text());
    s.Address2 = s8(edAddr2->text());
    s.ClientAddress1 = s8(edClnt1->text());
    s.ClientAddress2 = s8(edClnt2->text());
    s.Proxy = chkUseProxy->isChecked() ? s8(edProxy->text()) : std::string();
    s.FreeRead = chkFreeRead->isChecked();
    s.FreeWrite = chkFreeWrite->isChecked();
}

// ---- commands ----

void TfrmJNetCfgMain::AddStation() {
    // Takes the lowest free ID, so gaps left by deletions are reused: with 1, 2 and 4 taken the
    // new station gets 3. The limit is therefore exceeded only when each ID from 1 to kMaxStations
    // is in use.
    int id = 1;
    while (Model.Stations.IndexOfID(id) >= 0)
        ++id;
    if (id > kMaxStations) {
        Box(QStringLiteral("В проекте не может быть более 255 станций!"), QStringLiteral("Ошибка!"),
            platform::MessageIcon::Error);
        return;
    }
    // Stores the page that is still open before the selection moves to the new station.
    StoreShown();
    int k = 1;
    auto nameUsed = [this](const std::string &name) {
        for (size_t i = 0; i < Model.Stations.Count(); ++i)
            if (Model.Stations[i].Name == name)
                return true;
        return false;
    };
    // Finds the first unused number for the default name, because SaveStationList refuses equal
    // names. If numbers 1 and 2 are taken, the new name ends in 3.
    while (nameUsed("Новая станция " + std::to_string(k)))
        ++k;
    TZolvarStation s;
    s.ID = id;
    s.Name = "Новая станция " + std::to_string(k);
    s.Address1 = "192.168.0.1";
    s.ClientAddress1 = "192.168.0.1";
    // Gives the station a subdirectory name of its own: the GUID in upper case without braces.
    const QUuid guid = QUuid::createUuid();
    if (!guid.isNull())
        s.SubDir = s8(guid.toString(QUuid::WithoutBraces).toUpper());
    // Has to precede the selection of the new tree item below, since OnCurrentItemChanged looks
    // the station up in the model by ID.
    Model.Stations.Add(s);
    Model.Stations.Sort();

    // The tree keeps the local item first and the stations in ascending ID order.
    const bool was = Filling_;
    Filling_ = true;
    ShownId_ = -2;
    auto *item = new QTreeWidgetItem({ItemText(s)});
    item->setData(0, kIdRole, id);
    item->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
    // Counts the items with a smaller ID. With items 0, 1, 2 and 4 and the new ID 3, it stops at
    // position 3, just before station 4; the local item has ID 0 and so stays first.
    int at = 0;
    while (at < tvStations->topLevelItemCount() && tvStations->topLevelItem(at)->data(0, kIdRole).toInt() < id)
        ++at;
    tvStations->insertTopLevelItem(at, item);
    Filling_ = was;
    // Filling_ is back to its earlier value by now; OnCurrentItemChanged sets it for itself while
    // it loads the new station's page.
    tvStations->setCurrentItem(item);
    tvStations->scrollToItem(item);
    actDebug->setEnabled(true);
    FillCurrentStationList();
    MarkChanged();
}

void TfrmJNetCfgMain::DeleteStation() {
    QTreeWidgetItem *item = tvStations->currentItem();
    if (!item)
        return;
    // Anything but Yes, so No, Cancel or closing the box with either of them, leaves the list as
    // it was.
    if (Box(QStringLiteral("Удалить '") + item->text(0) + "'?", QStringLiteral("Подтвердите удаление"),
            platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel) != platform::MessageAnswer::Yes)
        return;
    const int id = item->data(0, kIdRole).toInt();
    StoreShown();
    ShownId_ = -2; // the page of the removed item is not stored again
    if (id == 0) {
        // Local settings are not an entry of the station list, so removing them just sets a flag.
        // From then on the tree, the chooser, StoreShown and CheckPorts leave them out.
        Model.IgnoreLocalSettings = true;
    } else {
        const long index = Model.Stations.IndexOfID(id);
        if (index >= 0)
            Model.Stations.Delete(static_cast<size_t>(index));
    }
    // Destroying a QTreeWidgetItem also takes it out of the tree, which may move the selection to
    // a neighbour. The model is already updated at this point, so that neighbour's page loads from
    // the final list.
    delete item;
    actDebug->setEnabled(Model.Stations.Count() > 0);
    FillCurrentStationList();
    // Called directly so that the page matches the remaining selection even if no signal came;
    // with no item left it shows the empty page and disables deletion.
    OnCurrentItemChanged(tvStations->currentItem());
    MarkChanged();
}

// Checks the model and not the fields, so StoreShown has to run first. Stops at the first bad port
// and names its station; removed local settings are not checked.
bool TfrmJNetCfgMain::CheckPorts() {
    // Returns false so that each caller can report and leave in one statement. A negative port
    // comes from an empty field and is worded as not set.
    auto refuse = [this](const QString &station, int port) {
        Box(QStringLiteral("Неверный порт станции \"") + station + "\": " +
                (port < 0 ? QStringLiteral("не задан") : QString::number(port)) +
                QStringLiteral(". Допустимы значения от 1 до 65535."),
            QStringLiteral("Ошибка!"), platform::MessageIcon::Error);
        return false;
    };
    if (!Model.IgnoreLocalSettings && !validPort(Model.Local.UDPPort))
        return refuse(q(Model.Local.Name), Model.Local.UDPPort);
    for (size_t i = 0; i < Model.Stations.Count(); ++i)
        if (!validPort(Model.Stations[i].UDPPort))
            return refuse(q(Model.Stations[i].Name), Model.Stations[i].UDPPort);
    return true;
}

// Stores the open page, then checks names and ports before anything is written. Returns false
// after showing the reason, which closeEvent uses to keep the window open. The modified flag is
// cleared only once both writes have gone through.
bool TfrmJNetCfgMain::SaveStationList() {
    StoreShown();
    for (size_t i = 0; i < Model.Stations.Count(); ++i)
        if (Model.Stations[i].Name.empty()) {
            Box(QStringLiteral("Не для всех станций задано название!"), QStringLiteral("Ошибка!"),
                platform::MessageIcon::Error);
            return false;
        }
    // Compares each pair once. The match is exact, so names that differ in letter case or in a
    // space count as different.
    for (size_t i = 0; i < Model.Stations.Count(); ++i)
        for (size_t j = i + 1; j < Model.Stations.Count(); ++j)
            if (Model.Stations[i].Name == Model.Stations[j].Name) {
                Box(QStringLiteral("В списке присутствуют станции с одинаковыми именами!"), QStringLiteral("Ошибка!"),
                    platform::MessageIcon::Error);
                return false;
            }
    if (!CheckPorts())
        return false;
    try {
        Model.Save(ProjectFolder);
    } catch (const std::exception &e) {
        Box(QStringLiteral("Ошибка при сохранении списка станций:\n") + q(e.what()), QStringLiteral("Ошибка!"),
            platform::MessageIcon::Error);
        return false;
    }
    // Goes to the project file, after the station list has been saved. If it fails, the list is
    // already on disk but the form stays modified, so the next save writes both again.
    try {
        for (size_t i = 0; i < Model.Stations.Count(); ++i)
            WriteStationReserv(ProjectFile, Model.Stations[i]);
    } catch (const std::exception &e) {
        Box(QStringLiteral("Ошибка при сохранении настроек резервирования:\n") + q(e.what()),
            QStringLiteral("Ошибка!"), platform::MessageIcon::Error);
        return false;
    }
    SetModified(false);
    return true;
}

void TfrmJNetCfgMain::ShowNetInfo() {
    TfrmNetInfo dialog(NetInfo(), this);
    dialog.exec();
}

void TfrmJNetCfgMain::ShowHelp() {
    // cleanPath resolves the ".." part, giving the Help folder beside the program's own. If the
    // help file is absent, the command does nothing.
    const QString file = QDir::cleanPath(q(platform::programFolder()) + "../Help/Veran.chm");
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// Changes the model and the red banner at once; the setting reaches the disk with the next save.
// setChecked keeps the action in step when the call does not come from a click.
void TfrmJNetCfgMain::SetDebugMode(bool on) {
    Model.DebugReg = on;
    actDebug->setChecked(on);
    pnlDebug->setVisible(on);
    MarkChanged();
}

// Picks the direction from the text: a dotted address is looked up for its host name, anything
// else is taken as a name and looked up for its address. Spaces around the text are ignored. The
// report is shown and also returned, so a caller can use the result.
QString TfrmJNetCfgMain::TestAddress(const QString &text) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string t = s8(text.trimmed());
    QString report;
    if (IsDottedAddress(t)) {
        const auto name = Resolver_->HostNameOf(t);
        report = QStringLiteral("Windows-имя станции: ") +
                 (name ? q(*name).toUpper() : QStringLiteral("Не удалось получить!"));
    } else {
        const auto address = Resolver_->AddressOf(t);
        report = QStringLiteral("IP-адрес станции: ") + (address ? q(*address) : QStringLiteral("Не удалось получить!"));
    }
    // Qt keeps override cursors on a stack, so each set needs its restore. Done before the box
    // opens, so that the user does not answer it under a wait cursor.
    QApplication::restoreOverrideCursor();
    Box(report, QStringLiteral("Результат проверки"), platform::MessageIcon::Information);
    return report;
}

// ---- state ----

bool TfrmJNetCfgMain::Modified() const { return actSave->isEnabled(); }

// There is no separate flag: Modified() reads this enabled state back. Clearing it also turns off
// the menu item, the toolbar button and the Ctrl+S shortcut.
void TfrmJNetCfgMain::SetModified(bool on) { actSave->setEnabled(on); }

// Common target of the change handlers. It ignores calls while Filling_ is set, when the widgets
// are being loaded from the model.
void TfrmJNetCfgMain::MarkChanged() {
    if (!Filling_)
        SetModified(true);
}

// Puts the program name before each title. The last argument has to be an answer the box offers:
// Ok for a plain Ok box, Yes for those with a choice.
platform::MessageAnswer TfrmJNetCfgMain::Box(const QString &text, const QString &title, platform::MessageIcon icon,
                                             platform::MessageButtons buttons) {
    return platform::askMessageBox(QStringLiteral("JNetCfg - ") + title, text, icon, buttons, this,
                                   buttons == platform::MessageButtons::Ok ? platform::MessageAnswer::Ok
                                                                           : platform::MessageAnswer::Yes);
}

void TfrmJNetCfgMain::RestorePlacement() {
    platform::RegistryKey key(QStringLiteral("Software\\VERAN\\JNetCfg\\MainForm"));
    // Moves the window only if both coordinates are stored; otherwise the window system places it.
    // Size is not kept and comes from BuildForm.
    if (key.contains("Left") && key.contains("Top"))
        move(int(key.readInteger("Left")), int(key.readInteger("Top")));
}

void TfrmJNetCfgMain::SavePlacement() {
    platform::RegistryKey key(QStringLiteral("Software\\VERAN\\JNetCfg\\MainForm"));
    // x() and y() include the window frame, as does move() in RestorePlacement, so the window does
    // not drift by the frame's width from one run to the next.
    key.writeInteger("Left", x());
    key.writeInteger("Top", y());
    key.sync();
}

// Closing is refused on Cancel, and also on Yes if the save fails, so edits are not lost to an
// invalid port or a write error. No closes and drops the changes.
void TfrmJNetCfgMain::closeEvent(QCloseEvent *event) {
    if (Modified()) {
        const auto answer = Box(QStringLiteral("Сохранить изменения?"), QStringLiteral("Подтвердите сохранение"),
                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel);
        if (answer == platform::MessageAnswer::Cancel || (answer == platform::MessageAnswer::Yes && !SaveStationList())) {
            event->ignore();
            return;
        }
    }
    // A window whose startup was aborted never restored its position, so it must not overwrite the
    // stored one.
    if (!Aborted)
        SavePlacement();
    event->accept();
}

} // namespace jnetcfg
