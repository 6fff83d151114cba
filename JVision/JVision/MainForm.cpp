/*
 * Runs the main window: it builds the actions, menus, tool bars, mimic area and bottom dock, and
 * carries out the commands for modes, zoom, navigation, playback and layout. The constructor puts
 * the parts together and starts a one-shot timer whose handler opens the project and then shows
 * the window. jv::Program() and ProjectOptions() hold the shared modes and view flags; while the
 * program is Busy, mode changes, zooming and steps to a neighbouring mimic are turned away. Hooks
 * given to other modules capture the window, so the destructor empties them. Closing passes
 * CloseQuery, saves the placement, closes the project and ends the program. The last functions log
 * stray exceptions and request a reboot of the system.
 */
#include "MainForm.h"
#include "MnemoEditor.h"

#include "AutoLoadedBpl.h"
#include "CommandLine.h"
#include "GlobVars.h"
#include "Globals.h"
#include "InitDeinit.h"
#include "JVControlUnit.h"
#include "JVSettings.h"
#include "Log.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "MnemoPlayback.h"
#include "PopUpMnemo.h"
#include "ProjectOptions.h"
#include "ProjectTree.h"
#include "Splash.h"

#include "AlarmUnit.h"
#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/VeranAbout.h"
#include "CommonUnits/ZolvarProjectFile.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"
#include "XmlFiles.h"
#include <QComboBox>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>
#include <utility>

namespace {
// Set by the constructor and cleared by the destructor, so it is null before and after the
// window's life and users have to test it.
TMainForm *mainForm = nullptr;

QString placementKey() {
    return QString::fromLatin1(kJVisionRegistryKey) + QStringLiteral("\\MainWindow");
}

QString userName() {
    return QString::fromStdString(Sh_GetUserName());
}

// Records a mode change in the event journal under the adjustment group, with the current user as
// its author.
void adjustEvent(const QString &text) {
    EventsDLL::AddEvent(jv::Program().AdjustGroup, text.toStdString(), userName().toStdString(), 0);
}

// A moment that cannot be decoded becomes the current time, so the result can go straight into the
// date and time editors.
QDateTime dateTimeOf(double dt) {
    platform::format::DateTimeParts p{};
    if (!platform::format::decodeDateTime(dt, p))
        return QDateTime::currentDateTime();
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond));
}

double toDateTime(const QDateTime &t) {
    return platform::format::encodeDateTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                            t.time().minute(), t.time().second(), t.time().msec());
}

// A small tool-bar picture drawn from a symbol.
QIcon symbolIcon(const QString &symbol) {
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    // Up to two characters are drawn at 15 pixels; longer symbols such as "1:1" need 9 to fit into
    // the 22-pixel square.
    f.setPixelSize(symbol.size() > 2 ? 9 : 15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(40, 70, 120));
    p.drawText(pm.rect(), Qt::AlignCenter, symbol);
    return QIcon(pm);
}

} // namespace

TMainForm *MainForm() {
    return mainForm;
}

void RaiseRunningCopy() {
    WriteLog(QStringLiteral("Запуск второй копии: окно программы выведено на передний план"));
    if (!mainForm)
        return;
    // Raising and activating do not restore a minimised window, so that has to happen first.
    if (mainForm->isMinimized())
        mainForm->showNormal();
    mainForm->raise();
    mainForm->activateWindow();
}

// One set shared by the whole program. The callers in this file test each hook before calling it,
// so an unset one is simply passed over.
TMainForm::Hooks &TMainForm::hooks() {
    static Hooks h;
    return h;
}

// ---------------------------------------------------------------------------------------------
// Construction

QAction *TMainForm::makeAction(const char *name, const QString &caption, const QString &keys, const QString &hint) {
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    QList<QKeySequence> seqs;
    // The keys come as one comma-separated text: "Ctrl+X, Shift+Del" gives the action two
    // shortcuts, and an empty text gives none.
    for (const QString &k : keys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = k.trimmed();
        // The "Num" spellings are this function's own notation and are built by hand. The keypad
        // modifier makes them mean the numeric pad's keys and not the same signs on the main
        // keyboard.
        if (key == QStringLiteral("Num +"))
            seqs << QKeySequence(Qt::KeypadModifier | Qt::Key_Plus);
        else if (key == QStringLiteral("Num -"))
            seqs << QKeySequence(Qt::KeypadModifier | Qt::Key_Minus);
        else if (key == QStringLiteral("Num /"))
            seqs << QKeySequence(Qt::KeypadModifier | Qt::Key_Slash);
        else if (key == QStringLiteral("Num *"))
            seqs << QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk);
        else
            seqs << QKeySequence(key);
    }
    a->setShortcuts(seqs);
    // The shortcut works whichever window of the program is active, for example while the project
    // tree floats on its own.
    a->setShortcutContext(Qt::ApplicationShortcut);
    const QString h = hint.isEmpty() ? caption : hint;
    // A hint may have two parts, "short|long": the first becomes the tool tip and the last the
    // status text. Without a bar both are the whole hint, which is the caption when no hint is
    // given.
    a->setToolTip(h.section(QLatin1Char('|'), 0, 0));
    a->setStatusTip(h.section(QLatin1Char('|'), -1));
    // Added to the window itself, so the shortcut does not depend on the action sitting in a
    // visible menu or tool bar.
    addAction(a);
    return a;
}

void TMainForm::buildActions() {
    SaveAction = makeAction("SaveAction", QStringLiteral("Сохранить"), QStringLiteral("Ctrl+S"));
    PrinterSetupAction = makeAction("PrinterSetupAction", QStringLiteral("Настройка принтера"), {});
    PrintAction = makeAction("PrintAction", QStringLiteral("Печать"), QStringLiteral("Ctrl+P"));
    ProjectInfoAction =
        makeAction("ProjectInfoAction", QStringLiteral("Информация о проекте"), QStringLiteral("Ctrl+I"));
    ExitAction = makeAction("ExitAction", QStringLiteral("Выход"), QStringLiteral("Alt+X"));
    UndoAction = makeAction("UndoAction", QStringLiteral("Отменить"), QStringLiteral("Ctrl+Z"));
    AlignAction = makeAction("AlignAction", QStringLiteral("Выравнивание"), QStringLiteral("Ctrl+R"));
    CutAction = makeAction("CutAction", QStringLiteral("Вырезать"), QStringLiteral("Ctrl+X, Shift+Del"));
    CopyAction = makeAction("CopyAction", QStringLiteral("Копировать"), QStringLiteral("Ctrl+C, Ctrl+Ins"));
    PasteAction = makeAction("PasteAction", QStringLiteral("Вставить"), QStringLiteral("Ctrl+V, Shift+Ins"));
    DeleteAction = makeAction("DeleteAction", QStringLiteral("Удалить"), QStringLiteral("Del"));
    GroupAction = makeAction("GroupAction", QStringLiteral("Сгруппировать"), QStringLiteral("Ctrl+G"));
    UngroupAction = makeAction("UngroupAction", QStringLiteral("Разгруппировать"), QStringLiteral("Ctrl+U"));
    SelectAllAction = makeAction("SelectAllAction", QStringLiteral("Выделить всё"), QStringLiteral("Ctrl+A"));
    MnemoPropAction = makeAction("MnemoPropAction", QStringLiteral("Свойства мнемосхемы"), QStringLiteral("Ctrl+E"));
    BringToFrontAction = makeAction("BringToFrontAction", QStringLiteral("Поверх всех"), QStringLiteral("Ctrl+PgUp"));
    SendToBackAction = makeAction("SendToBackAction", QStringLiteral("Ниже всех"), QStringLiteral("Ctrl+PgDown"));
    ObjectPropAction = makeAction("ObjectPropAction", QStringLiteral("Свойства объекта"), QStringLiteral("Ctrl+Space"));
    PropEditorAction = makeAction("PropEditorAction", QStringLiteral("Редактор свойств"), QStringLiteral("Ctrl+Q"));
    ChangeMainPasspAction =
        makeAction("ChangeMainPasspAction", QStringLiteral("Изменить паспорт"), QStringLiteral("Ctrl+Alt+W"));
    ShiftMainPasspAction = makeAction("ShiftMainPasspAction", QStringLiteral("Сместить идентификатор паспорта"),
                                      QStringLiteral("Ctrl+Alt+T"));
    // Here and in the next action the object name differs from the member's name; a search by
    // object name has to use the longer one.
    ChangeStationIDAction = makeAction("ChangeMainPasspStationIDAction",
                                       QStringLiteral("Изменить идентификатор станции"), QStringLiteral("Ctrl+Alt+S"));
    ChangeGroupIDAction =
        makeAction("ChangeMainPasspGroupIDAction", QStringLiteral("Изменить идентификатор группы"), {});
    PasspSetupAction = makeAction("PasspSetupAction", QStringLiteral("Настройка паспортов"), QStringLiteral("F4"));
    AdjustModeAction = makeAction("AdjustModeAction", QStringLiteral("Режим настройки"), QStringLiteral("F6"),
                                  QStringLiteral("Режим настройки|Перейти в режим настройки проекта"));
    UserAction = makeAction("UserAction", QStringLiteral("Пользователь"), {});
    AlarmColorsAction = makeAction("AlarmColorsAction", QStringLiteral("Настройка сигнализирующих цветов"), {});
    PaletteSetupAction = makeAction("PaletteSetupAction", QStringLiteral("Настройка палитры объектов"), {});
    OptionsAction = makeAction("OptionsAction", QStringLiteral("Параметры"), QStringLiteral("F12"));
    PlaybackModeAction = makeAction("PlaybackModeAction", QStringLiteral("Режим просмотра истории"), {},
                                    QStringLiteral("Перейти в режим просмотра истории"));
    PlaybackModeAction->setCheckable(true);
    ChangeScreenModeAction =
        makeAction("ChangeScreenModeAction", QStringLiteral("На весь экран"), QStringLiteral("F11, Alt+Return"),
                   QStringLiteral("На весь экран|Перейти в полноэкранный режим"));
    MainToolBarAction = makeAction("MainToolBarAction", QStringLiteral("Панель управления"), QStringLiteral("F9"));
    MainMenuToolBarAction = makeAction("MainMenuToolBarAction", QStringLiteral("Основное меню"), QStringLiteral("F8"));
    AdjustToolBarAction = makeAction("AdjustToolBarAction", QStringLiteral("Панель настройки"), QStringLiteral("F5"));
    MagnifierToolBarAction =
        makeAction("MagnifierToolBarAction", QStringLiteral("Панель масштабирования"), QStringLiteral("F10"));
    PlaybackToolBarAction =
        makeAction("PlaybackToolBarAction", QStringLiteral("Панель просмотра истории"), QStringLiteral("F2"));
    StatusBarAction = makeAction("StatusBarAction", QStringLiteral("Строка состояния"), QStringLiteral("F7"));
    ProjectTreeAction = makeAction("ProjectTreeAction", QStringLiteral("Дерево проекта"), QStringLiteral("F3"));
    for (QAction *a : {MainToolBarAction, MainMenuToolBarAction, AdjustToolBarAction, MagnifierToolBarAction,
                       PlaybackToolBarAction, StatusBarAction, ProjectTreeAction})
        a->setCheckable(true);
    ZoomInAction = makeAction("ZoomInAction", QStringLiteral("Увеличить"), QStringLiteral("Num +"));
    ZoomOutAction = makeAction("ZoomOutAction", QStringLiteral("Уменьшить"), QStringLiteral("Num -"));
    Zoom100Action = makeAction("Zoom100Action", QStringLiteral("100%"), QStringLiteral("Num /"));
    ZoomFitAction = makeAction("ZoomFitAction", QStringLiteral("По размеру окна"), QStringLiteral("Num *"));
    RepaintAction = makeAction("RepaintAction", QStringLiteral("Перерисовать окно"), QStringLiteral("Ctrl+F5"));
    PrevMnemoAction = makeAction("PrevMnemoAction", QStringLiteral("Предыдущая мнемосхема"), QStringLiteral("PgUp"));
    NextMnemoAction = makeAction("NextMnemoAction", QStringLiteral("Следующая мнемосхема"), QStringLiteral("PgDown"));
    BackAction = makeAction("BackAction", QStringLiteral("Назад"), QStringLiteral("Backspace, Alt+Left"));
    ForwardAction = makeAction("ForwardAction", QStringLiteral("Вперёд"), QStringLiteral("Alt+Right"));
    HelpAction = makeAction("HelpAction", QStringLiteral("Помощь"), QStringLiteral("F1"));
    AboutAction = makeAction("AboutAction", QStringLiteral("О программе"), {});
    OpenProjectAction = makeAction("OpenProjectAction", QStringLiteral("Открыть проект"), {});
    NewProjectAction = makeAction("NewProjectAction", QStringLiteral("Создать новый проект"), {});
    DefaultProjectAction = makeAction("DefaultProjectAction", QStringLiteral("Назначить проект по умолчанию"), {});
    RecentProjectsAction = makeAction("RecentProjectsAction", QStringLiteral("Предыдущие проекты"), {});
    PlaybackBackAction = makeAction("PlaybackBackAction", QStringLiteral("Назад"), {});
    PlaybackForwardAction = makeAction("PlaybackForwardAction", QStringLiteral("Вперёд"), {});

    // The editor's commands, the passport commands and the dialogs of the editor stay disabled
    // until the editor is there; the hidden project commands and the about box do nothing.
    for (QAction *a : {SaveAction,           UndoAction,
                       AlignAction,          CutAction,
                       CopyAction,           PasteAction,
                       DeleteAction,         GroupAction,
                       UngroupAction,        SelectAllAction,
                       MnemoPropAction,      BringToFrontAction,
                       SendToBackAction,     ObjectPropAction,
                       PropEditorAction,     ChangeMainPasspAction,
                       ShiftMainPasspAction, ChangeStationIDAction,
                       ChangeGroupIDAction,  AlarmColorsAction,
                       PaletteSetupAction,   OptionsAction,
                       ProjectInfoAction,    PrintAction})
        a->setEnabled(false);
    for (QAction *a : {PasspSetupAction, OpenProjectAction, NewProjectAction, DefaultProjectAction,
                       RecentProjectsAction, AlarmColorsAction})
        a->setVisible(false);
    // Navigation and playback steps start disabled. UpdateNavigation enables the first pair
    // according to the history, PlaybackModeActionExecute the second pair on entering playback.
    BackAction->setEnabled(false);
    ForwardAction->setEnabled(false);
    PlaybackBackAction->setEnabled(false);
    PlaybackForwardAction->setEnabled(false);

    connect(ExitAction, &QAction::triggered, this, [this] { close(); });
    connect(PrinterSetupAction, &QAction::triggered, this, [this] {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, this);
        dialog.exec();
    });
    connect(AdjustModeAction, &QAction::triggered, this, [this] { AdjustModeActionExecute(); });
    connect(UserAction, &QAction::triggered, this, [] { Sh_Setup(); });
    connect(PlaybackModeAction, &QAction::triggered, this, [this] { PlaybackModeActionExecute(); });
    connect(ChangeScreenModeAction, &QAction::triggered, this, [this] { ChangeScreenModeActionExecute(); });
    // The bar is passed by the address of its pointer because buildToolBars has not run yet: the
    // pointer is still null now and is read when the action is triggered.
    auto toggle = [this](QAction *a, QToolBar **bar, bool TProjectOptions::*flag, const QString &name) {
        connect(a, &QAction::triggered, this, [this, a, bar, flag, name] {
            // The stored option is flipped, not the widget's own visibility, so the flag in the
            // options stays the one that decides and ApplyViewOptions can repeat it later.
            const bool shown = !(ProjectOptions().*flag);
            ProjectOptions().*flag = shown;
            (*bar)->setVisible(shown);
            // Both hints are made from the name: "Панель управления" gives "Панель
            // управления|Скрыть панель управления" while the bar is shown.
            setToggleHint(a, shown, name + QStringLiteral("|Показать ") + name.toLower(),
                          name + QStringLiteral("|Скрыть ") + name.toLower());
        });
    };
    toggle(MainToolBarAction, &MainToolBar, &TProjectOptions::MainToolBarVisible, QStringLiteral("Панель управления"));
    toggle(MainMenuToolBarAction, &MainMenuToolBar, &TProjectOptions::MainMenuToolBarVisible,
           QStringLiteral("Основное меню"));
    toggle(MagnifierToolBarAction, &MagnifierToolBar, &TProjectOptions::MagnifierToolBarVisible,
           QStringLiteral("Панель масштабирования"));
    connect(AdjustToolBarAction, &QAction::triggered, this, [this] {
        // The set-up bar does not go through the common helper, because outside set-up mode its
        // action must change neither the option nor the bar.
        if (!jv::Program().AdjustMode)
            return;
        ProjectOptions().AdjustToolBarVisible = !ProjectOptions().AdjustToolBarVisible;
        AdjustToolBar->setVisible(ProjectOptions().AdjustToolBarVisible);
        setToggleHint(AdjustToolBarAction, ProjectOptions().AdjustToolBarVisible,
                      QStringLiteral("Панель настройки|Показать панель настройки"),
                      QStringLiteral("Панель настройки|Скрыть панель настройки"));
    });
    connect(PlaybackToolBarAction, &QAction::triggered, this, [this] {
        // With playback disabled by the options the bar stays away and the stored flag is left
        // alone.
        if (ProjectOptions().DisablePlayback)
            return;
        ProjectOptions().PlaybackToolBarVisible = !ProjectOptions().PlaybackToolBarVisible;
        PlaybackToolBar->setVisible(ProjectOptions().PlaybackToolBarVisible);
        setToggleHint(PlaybackToolBarAction, ProjectOptions().PlaybackToolBarVisible,
                      QStringLiteral("Панель просмотра истории|Показать панель просмотра истории"),
                      QStringLiteral("Панель просмотра истории|Скрыть панель просмотра истории"));
    });
    connect(StatusBarAction, &QAction::triggered, this, [this] {
        ProjectOptions().StatusBarVisible = !ProjectOptions().StatusBarVisible;
        statusBar()->setVisible(ProjectOptions().StatusBarVisible);
        setToggleHint(StatusBarAction, ProjectOptions().StatusBarVisible,
                      QStringLiteral("Cтрока состояния|Показать строку состояния"),
                      QStringLiteral("Cтрока состояния|Скрыть строку состояния"));
    });
    connect(ProjectTreeAction, &QAction::triggered, this, [this] {
        // The wanted state is kept in a property of the tree. It is used instead of isVisible(),
        // which would also be false while a parent window is hidden.
        ToggleProjectTree(!(ProjectTreeForm() && ProjectTreeForm()->property("ProjectTreeVisible").toBool()));
    });
    connect(ZoomInAction, &QAction::triggered, this, [this] { Zoom(0); });
    connect(ZoomOutAction, &QAction::triggered, this, [this] { Zoom(1); });
    connect(Zoom100Action, &QAction::triggered, this, [this] { Zoom(2); });
    connect(ZoomFitAction, &QAction::triggered, this, [this] { Zoom(3); });
    connect(RepaintAction, &QAction::triggered, this, [] {
        if (TMnemo *m = CurrentMnemo())
            m->ReloadBackground();
    });
    connect(PrevMnemoAction, &QAction::triggered, this, [this] { NextMnemo(false); });
    connect(NextMnemoAction, &QAction::triggered, this, [this] { NextMnemo(true); });
    connect(BackAction, &QAction::triggered, this, [this] {
        TProjectTreeForm *tree = ProjectTreeForm();
        // Index 0 is the oldest entry, so there is nothing before it; -1 ends here too.
        if (!tree || tree->HistoryIndex <= 0)
            return;
        tree->FiltrBox->setEditText(QString());
        tree->ApplyFilter();
        --tree->HistoryIndex;
        const auto id = jv::parseGuid(MnemoHistory().value(tree->HistoryIndex));
        // Raised just around the call to mark it as a step within the history. It has to be
        // lowered again at once, or the next ordinary choice of a mimic would carry the mark as
        // well.
        tree->NavigatingByHistory = true;
        if (id)
            tree->TryShowMnemo(*id);
        tree->NavigatingByHistory = false;
        UpdateNavigation();
    });
    connect(ForwardAction, &QAction::triggered, this, [this] {
        TProjectTreeForm *tree = ProjectTreeForm();
        // With four entries the last index is 3 and the command stops there. For an empty history
        // the limit is -1, so it stops as well.
        if (!tree || tree->HistoryIndex >= MnemoHistory().size() - 1)
            return;
        ++tree->HistoryIndex;
        const auto id = jv::parseGuid(MnemoHistory().value(tree->HistoryIndex));
        tree->NavigatingByHistory = true;
        if (id)
            tree->TryShowMnemo(*id);
        tree->NavigatingByHistory = false;
        UpdateNavigation();
    });
    connect(HelpAction, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(jv::HelpFile())); });
    connect(AboutAction, &QAction::triggered, this,
            [this] { ShowAboutWindow(this, JVSettings().AlphaBlendValue, JVSettings().AlphaBlend); });
    // Ctrl+Tab moves the focus between the main window and the visible project tree.
    auto *focusSwitch = new QAction(this);
    focusSwitch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    focusSwitch->setShortcutContext(Qt::ApplicationShortcut);
    addAction(focusSwitch);
    connect(focusSwitch, &QAction::triggered, this, [this] {
        TProjectTreeForm *tree = ProjectTreeForm();
        if (!tree || !tree->isVisible())
            return;
        // With the focus in no widget of the program the test is false, and the focus goes to the
        // tree.
        if (tree->isAncestorOf(QApplication::focusWidget())) {
            activateWindow();
            ScrollBox->setFocus();
        } else {
            tree->activateWindow();
            tree->TreeView->setFocus();
        }
    });
    connect(PlaybackBackAction, &QAction::triggered, this, [this] { PlaybackStep(false); });
    connect(PlaybackForwardAction, &QAction::triggered, this, [this] { PlaybackStep(true); });
}

void TMainForm::buildMenus() {
    // The menu bar is an ordinary child widget that buildToolBars places into a tool bar of its
    // own. Hiding that tool bar therefore hides the menu.
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    FileMenu = MainMenu->addMenu(QStringLiteral("&Файл"));
    FileMenu->addActions({OpenProjectAction, NewProjectAction, DefaultProjectAction, RecentProjectsAction});
    FileMenu->addActions({SaveAction, PrinterSetupAction, PrintAction, ProjectInfoAction});
    FileMenu->addSeparator();
    FileMenu->addAction(ExitAction);
    EditMenu = MainMenu->addMenu(QStringLiteral("&Правка"));
    EditMenu->addActions({UndoAction, AlignAction, CutAction, CopyAction, PasteAction, DeleteAction, GroupAction,
                          UngroupAction, SelectAllAction, MnemoPropAction, BringToFrontAction, SendToBackAction,
                          ObjectPropAction, PropEditorAction, ChangeMainPasspAction, ShiftMainPasspAction,
                          ChangeStationIDAction, ChangeGroupIDAction});
    // The edit menu belongs to set-up mode; AdjustModeActionExecute shows and hides it.
    EditMenu->menuAction()->setVisible(false);
    ViewMenu = MainMenu->addMenu(QStringLiteral("&Вид"));
    ViewMenu->addActions({ProjectTreeAction, MainMenuToolBarAction, MainToolBarAction, AdjustToolBarAction,
                          MagnifierToolBarAction, PlaybackToolBarAction, StatusBarAction});
    ViewMenu->addSeparator();
    ViewMenu->addActions({ZoomInAction, ZoomOutAction, Zoom100Action, ZoomFitAction, RepaintAction});
    ViewMenu->addSeparator();
    ViewMenu->addActions({PrevMnemoAction, NextMnemoAction, BackAction, ForwardAction, ChangeScreenModeAction});
    ServiceMenu = MainMenu->addMenu(QStringLiteral("&Сервис"));
    ServiceMenu->addActions({AdjustModeAction, PlaybackModeAction, UserAction, PasspSetupAction, AlarmColorsAction,
                             PaletteSetupAction, OptionsAction});
    PlugInsMenu = MainMenu->addMenu(QStringLiteral("&Расширения"));
    AdjustPlugInsMenu = PlugInsMenu->addMenu(QStringLiteral("Настройка"));
    PlugInsMenu->menuAction()->setVisible(false);
    HelpMenu = MainMenu->addMenu(QStringLiteral("П&омощь"));
    HelpMenu->addActions({HelpAction, AboutAction});
}

void TMainForm::buildToolBars() {
    auto bar = [this](const char *name, const QString &title) {
        auto *t = new QToolBar(title, this);
        t->setObjectName(QLatin1String(name));
        addToolBar(Qt::TopToolBarArea, t);
        return t;
    };
    MainMenuToolBar = bar("MainMenuToolBar", QStringLiteral("Основное меню"));
    MainMenuToolBar->addWidget(MainMenu);
    MainToolBar = bar("MainToolBar", QStringLiteral("Панель управления"));
    MainToolBar->addActions({PrintAction, ProjectTreeAction, PrevMnemoAction, NextMnemoAction, BackAction,
                             ForwardAction, AdjustModeAction, ChangeScreenModeAction});
    AdjustToolBar = bar("AdjustToolBar", QStringLiteral("Панель настройки"));
    AdjustToolBar->addActions({SaveAction, UndoAction, CutAction, CopyAction, PasteAction, DeleteAction, GroupAction,
                               UngroupAction, BringToFrontAction, SendToBackAction, ObjectPropAction});
    MagnifierToolBar = bar("MagnifierToolBar", QStringLiteral("Масштабирование"));
    MagnifierToolBar->addActions({ZoomInAction, ZoomOutAction, Zoom100Action, ZoomFitAction});
    CurrentScaleLabel = new QLabel(QStringLiteral("100%"), MagnifierToolBar);
    CurrentScaleLabel->setObjectName(QStringLiteral("CurrentScaleLabel"));
    CurrentScaleLabel->setToolTip(QStringLiteral("Текущий масштаб"));
    MagnifierToolBar->addWidget(CurrentScaleLabel);
    PlaybackToolBar = bar("PlaybackToolBar", QStringLiteral("Панель просмотра истории"));
    PlaybackToolBar->addAction(PlaybackModeAction);
    PlaybackToolBar->addAction(PlaybackBackAction);
    PlaybackToolBar->addAction(PlaybackForwardAction);
    PlaybackDate = new QDateEdit(QDate::currentDate(), PlaybackToolBar);
    PlaybackDate->setObjectName(QStringLiteral("PlaybackDate"));
    PlaybackDate->setCalendarPopup(true);
    PlaybackDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    PlaybackTime = new QTimeEdit(QTime::currentTime(), PlaybackToolBar);
    PlaybackTime->setObjectName(QStringLiteral("PlaybackTime"));
    PlaybackTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The editors become usable in playback alone, and there just when the options allow any
    // moment; otherwise they merely display it.
    PlaybackDate->setEnabled(false);
    PlaybackTime->setEnabled(false);
    PlaybackToolBar->addWidget(PlaybackDate);
    PlaybackToolBar->addWidget(PlaybackTime);
    PlaybackAnimation = new QLabel(QStringLiteral("..."), PlaybackToolBar);
    PlaybackAnimation->setObjectName(QStringLiteral("PlaybackAnimation"));
    PlaybackAnimation->hide();
    PlaybackToolBar->addWidget(PlaybackAnimation);
    // Both editors share this handler because the moment is made of the two together. Outside
    // playback an edit has no effect, and tick soon puts the current time back.
    auto apply = [this] {
        if (!jv::Program().PlaybackMode)
            return;
        SetPlaybackMoment(toDateTime(QDateTime(PlaybackDate->date(), PlaybackTime->time())));
    };
    connect(PlaybackDate, &QDateEdit::editingFinished, this, apply);
    connect(PlaybackTime, &QTimeEdit::editingFinished, this, apply);
    // The animation shows while reading is reported and playback is still on, so a late report
    // after leaving the mode does not bring it back.
    PlaybackAnimationHook() = [this](bool on) { PlaybackAnimation->setVisible(on && jv::Program().PlaybackMode); };
    // Floating tool bars stay translucent like the rest and cannot be closed.
    for (QToolBar *t : {MainMenuToolBar, MainToolBar, AdjustToolBar, MagnifierToolBar, PlaybackToolBar})
        connect(t, &QToolBar::topLevelChanged, this, [t](bool floating) {
            if (floating) {
                // Changing a window flag makes Qt hide the widget, which is why show() follows.
                // The opacity is the stored 0 to 255 value as a fraction: 51 gives 0.2.
                t->setWindowFlag(Qt::WindowCloseButtonHint, false);
                t->setWindowOpacity(JVSettings().AlphaBlend ? JVSettings().AlphaBlendValue / 255.0 : 1.0);
                t->show();
            }
        });
    const std::pair<QAction *, QString> pictures[] = {{PrintAction, QStringLiteral("▤")},
                                                      {ProjectTreeAction, QStringLiteral("☰")},
                                                      {PrevMnemoAction, QStringLiteral("▲")},
                                                      {NextMnemoAction, QStringLiteral("▼")},
                                                      {BackAction, QStringLiteral("◀")},
                                                      {ForwardAction, QStringLiteral("▶")},
                                                      {AdjustModeAction, QStringLiteral("✎")},
                                                      {ChangeScreenModeAction, QStringLiteral("□")},
                                                      {ZoomInAction, QStringLiteral("+")},
                                                      {ZoomOutAction, QStringLiteral("−")},
                                                      {Zoom100Action, QStringLiteral("1:1")},
                                                      {ZoomFitAction, QStringLiteral("⤢")},
                                                      {PlaybackModeAction, QStringLiteral("◷")},
                                                      {PlaybackBackAction, QStringLiteral("«")},
                                                      {PlaybackForwardAction, QStringLiteral("»")},
                                                      {UndoAction, QStringLiteral("↶")},
                                                      {CutAction, QStringLiteral("✂")},
                                                      {CopyAction, QStringLiteral("❐")},
                                                      {PasteAction, QStringLiteral("❑")},
                                                      {DeleteAction, QStringLiteral("✖")},
                                                      {GroupAction, QStringLiteral("▣")},
                                                      {UngroupAction, QStringLiteral("▢")},
                                                      {BringToFrontAction, QStringLiteral("⬆")},
                                                      {SendToBackAction, QStringLiteral("⬇")},
                                                      {ObjectPropAction, QStringLiteral("ℹ")}};
    for (const auto &[a, symbol] : pictures)
        a->setIcon(symbolIcon(symbol));
    // Symbols only where the installed fonts have them; the save picture is the style's own.
    SaveAction->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton));
    for (QToolBar *t : {MainToolBar, AdjustToolBar, MagnifierToolBar, PlaybackToolBar})
        t->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Both depend on the mode and the options and stay hidden until those are applied.
    AdjustToolBar->hide();
    PlaybackToolBar->hide();
}

TMainForm::TMainForm() {
    // Published before the parts are built, so that code called from this constructor can already
    // reach the window through MainForm().
    mainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Визуализация"));
    setMinimumSize(600, 200);
    jv::Program().ProjectFile.clear();
    // The order matters: menus and tool bars take the finished actions, and the first tool bar
    // takes the finished menu bar.
    buildActions();
    buildMenus();
    buildToolBars();
    wireDialogCommands();

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    ScrollBox = new QScrollArea(central);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFont(QFont(QStringLiteral("Arial")));
    // The host keeps its own size inside the scroll area. If it were fitted to the viewport, there
    // would be nothing to scroll.
    ScrollBox->setWidgetResizable(false);
    MnemoHost = new QWidget;
    MnemoHost->setObjectName(QStringLiteral("MnemoHost"));
    MnemoHost->resize(1, 1);
    ScrollBox->setWidget(MnemoHost);
    SetMainScrollBox(ScrollBox);
    // The zoom menu of the mimic area in work mode: zooms around the point where it was opened.
    ScalePopupMenu = new QMenu(this);
    ScalePopupMenu->setObjectName(QStringLiteral("ScalePopupMenu"));
    ScrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ScrollBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        TMnemo *m = CurrentMnemo();
        // The menu is for work mode and for mimics that may be scaled; otherwise the request is
        // dropped.
        if (jv::Program().AdjustMode || !m || !m->Scaleable)
            return;
        UpdateZoomActions();
        ScalePopupMenu->clear();
        int which = 0;
        // The menu gets copies of the zoom actions, because the originals zoom without a point.
        // The counter gives each copy its code for Zoom, so the order here has to stay in, out,
        // 100%, fit, that is 0 to 3.
        for (QAction *source : {ZoomInAction, ZoomOutAction, Zoom100Action, ZoomFitAction}) {
            QAction *a = ScalePopupMenu->addAction(source->icon(), source->text());
            a->setEnabled(source->isEnabled());
            connect(a, &QAction::triggered, this, [this, which, pos] { Zoom(which, pos); });
            ++which;
        }
        // Scroll areas report this position in viewport coordinates, so it is mapped through the
        // viewport and not through the scroll box.
        ScalePopupMenu->popup(ScrollBox->viewport()->mapToGlobal(pos));
    });
    row->addWidget(ScrollBox, 1);
    RightPanel = new QWidget(central);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    RightPanel->hide();
    row->addWidget(RightPanel);
    auto *upper = new QWidget;
    auto *upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    upperColumn->setSpacing(0);
    upperColumn->addLayout(row, 1);
    MnemoTabControl = new QTabBar(upper);
    MnemoTabControl->setObjectName(QStringLiteral("MnemoTabControl"));
    MnemoTabControl->hide();
    upperColumn->addWidget(MnemoTabControl);
    // A tab holds its mimic's GUID text as data.
    connect(MnemoTabControl, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click beside the tabs comes with index -1, which carries no data, so no identifier is
        // parsed and nothing is opened.
        const auto id = jv::parseGuid(MnemoTabControl->tabData(index).toString());
        if (index >= 0 && id && JVControl())
            JVControl()->GoToMnemo(*id);
    });
    BottomSplitter = new QSplitter(Qt::Vertical, central);
    BottomSplitter->setObjectName(QStringLiteral("BottomSplitter"));
    // Keeps a drag of the handle from squeezing either part away entirely.
    BottomSplitter->setChildrenCollapsible(false);
    BottomSplitter->addWidget(upper);
    BottomDockSitePanel = new QWidget;
    BottomDockSitePanel->setObjectName(QStringLiteral("BottomDockSitePanel"));
    auto *dockRow = new QHBoxLayout(BottomDockSitePanel);
    dockRow->setContentsMargins(0, 0, 0, 0);
    dockRow->setSpacing(0);
    auto *site = new TBottomDockSite(BottomDockSitePanel);
    BottomDockSite = site;
    BottomDockSite->setObjectName(QStringLiteral("BottomDockSite"));
    BottomDockSite->setTabPosition(QTabWidget::South);
    // Given as a function so that the site asks for the current option each time; a copied value
    // would miss a later change.
    site->Locked = [] { return ProjectOptions().LockBottomDock; };
    // With no page the site is closed: a window is dropped on the bottom edge of the mimic area.
    site->EmptyDropArea = [this] {
        const QRect r(BottomSplitter->mapToGlobal(QPoint(0, 0)), BottomSplitter->size());
        // A strip 31 pixels high along the bottom edge. QRect::bottom() is the last row inside:
        // for top 100 and height 400 it is 499, and the strip covers rows 469 to 499.
        return QRect(r.left(), r.bottom() - 30, r.width(), 31);
    };
    dockRow->addWidget(BottomDockSite, 1);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(1, 1, 1, 1);
    buttons->setSpacing(1);
    BottomMaxMinButton = new QToolButton(BottomDockSitePanel);
    BottomMaxMinButton->setObjectName(QStringLiteral("BottomMaxMinButton"));
    BottomMaxMinButton->setText(QStringLiteral("□"));
    BottomMaxMinButton->setAutoRaise(true);
    BottomMinButton = new QToolButton(BottomDockSitePanel);
    BottomMinButton->setObjectName(QStringLiteral("BottomMinButton"));
    BottomMinButton->setText(QStringLiteral("_"));
    BottomMinButton->setAutoRaise(true);
    buttons->addWidget(BottomMaxMinButton);
    buttons->addWidget(BottomMinButton);
    buttons->addStretch(1);
    dockRow->addLayout(buttons);
    BottomSplitter->addWidget(BottomDockSitePanel);
    // Additional height of the window goes to the mimic area while the dock keeps its own.
    BottomSplitter->setStretchFactor(0, 1);
    BottomSplitter->setStretchFactor(1, 0);
    BottomDockSitePanel->hide();
    column->addWidget(BottomSplitter, 1);
    connect(site, &TBottomDockSite::pagesChanged, this, [this] { LayoutBottomDock(); });
    connect(BottomSplitter, &QSplitter::splitterMoved, this, [this] {
        // The dragged height becomes the stored one. A height still pending from start-up is
        // dropped, or LayoutBottomDock would later override the user's choice.
        JVSettings().BottomDockSiteHeight = BottomDockSitePanel->height();
        pendingBottomHeight_ = -1;
    });
    connect(BottomMaxMinButton, &QToolButton::clicked, this, [this] {
        pendingBottomHeight_ = -1;
        const TProjectOptions &o = ProjectOptions();
        // Anything below the maximum grows to it, and at the maximum the site shrinks to the
        // minimum. With limits 60 and 300, a height of 180 goes to 300 and the next click gives
        // 60.
        SetBottomDockHeight(BottomDockSitePanel->height() < o.MaxBottomDockSiteHeight ? o.MaxBottomDockSiteHeight
                                                                                      : o.MinBottomDockSiteHeight);
    });
    connect(BottomMinButton, &QToolButton::clicked, this, [this] {
        pendingBottomHeight_ = -1;
        SetBottomDockHeight(ProjectOptions().MinBottomDockSiteHeight);
    });
    DateTimePanel = new QLabel(central);
    DateTimePanel->setObjectName(QStringLiteral("DateTimePanel"));
    DateTimePanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DateTimePanel->hide();
    column->addWidget(DateTimePanel);
    setCentralWidget(central);

    GlyphPanel = new QLabel(this);
    GlyphPanel->setObjectName(QStringLiteral("GlyphPanel"));
    GlyphPanel->setFixedWidth(19);
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    InfoPanel = new QLabel(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setFixedWidth(55);
    ProgressBar = new QProgressBar(InfoPanel);
    // An empty range makes Qt show a busy bar that moves without a percentage.
    ProgressBar->setRange(0, 0);
    ProgressBar->setGeometry(0, 0, 55, 16);
    ProgressBar->hide();
    ClockPanel = new QLabel(this);
    ClockPanel->setObjectName(QStringLiteral("ClockPanel"));
    ClockPanel->setAlignment(Qt::AlignCenter);
    // Fixed from a sample time plus a margin, so the neighbouring panels do not shift each second
    // as the digits change.
    ClockPanel->setFixedWidth(ClockPanel->fontMetrics().horizontalAdvance(QStringLiteral("23:59:59")) + 15);
    statusBar()->addWidget(GlyphPanel);
    statusBar()->addWidget(StatusPanel, 1);
    statusBar()->addPermanentWidget(InfoPanel);
    statusBar()->addPermanentWidget(ClockPanel);
    // This handler and the two hooks after it capture the window; the destructor has to take them
    // back.
    jv::setStatusHandler([this](const QString &text) { StatusPanel->setText(text); });
    jv::MainWindowHooks().statusGlyph = [this](int i) { SetStatusGlyph(i); };
    jv::MainWindowHooks().scaleText = [this](const QString &t) {
        CurrentScaleLabel->setText(t);
        UpdateZoomActions();
    };
    // Looks the mimic up at each call, so the mapping follows a change of the current mimic;
    // without one the point is returned unchanged.
    SetMnemoClientToScreen([](QPoint p) {
        TMnemo *m = CurrentMnemo();
        return m ? m->mapToGlobal(p) : p;
    });
    // The window filters its own events, so that eventFilter sees a shortcut before an action is
    // triggered by it.
    installEventFilter(this);

    restorePlacement();
    CreateProjectTreeForm();

    SecondTimer.setInterval(1000);
    connect(&SecondTimer, &QTimer::timeout, this, [this] { tick(); });
    // One call by hand fills the clock at once; the timer's first tick comes a second later.
    tick();
    SecondTimer.start();
    AlarmTimer.setInterval(60000);
    connect(&AlarmTimer, &QTimer::timeout, this, [] { RequestAllAlarms(); });
    // The alarm extension's change callback: the alarm timer paused around it, the visible mimics
    // told.
    AlarmHooks().enableAlarmTimer = [this](bool on) {
        if (!on) {
            // Remembers whether the timer was running. Before start-up is complete it is not, and
            // switching it on again must then not start it early.
            alarmTimerPaused_ = AlarmTimer.isActive();
            AlarmTimer.stop();
        } else if (alarmTimerPaused_) {
            alarmTimerPaused_ = false;
            AlarmTimer.start();
        }
    };
    AlarmHooks().notifyVisibleMnemos = [](int32_t) {
        // Hidden mimics are not told.
        for (int i = 0; i < MnemoList().Count(); ++i)
            if (TMnemo *m = MnemoList().Item(i); m && m->isVisible())
                m->NotifyAlarms();
    };
    connect(&AutoMnemoChangeTimer, &QTimer::timeout, this, [this] { AutoMnemoChange(); });

    // Opening the project is put off to the event loop, so it runs after this constructor has
    // returned and on a fully built window.
    StartTimer.setInterval(1);
    StartTimer.setSingleShot(true);
    connect(&StartTimer, &QTimer::timeout, this, [this] { StartTimerTimer(); });
    StartTimer.start();
    // The object editor of set-up mode with the bodies of the editing commands.
    new TMnemoEditor(this);
}

TMainForm::~TMainForm() {
    // The hooks that captured this window go first, so that the rest of the tear-down cannot call
    // back into it.
    AlarmHooks() = TAlarmHooks{};
    jv::setStatusHandler({});
    jv::MainWindowHooks() = {};
    PlaybackAnimationHook() = {};
    SetMnemoClientToScreen({});
    // Freed explicitly while the window's own widgets still exist.
    FreeProjectTreeForm();
    SetMainScrollBox(nullptr);
    // Cleared just when it still points here, so a window created later keeps its entry.
    if (mainForm == this)
        mainForm = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Status, caption, keys

void TMainForm::tick() {
    // The layout is checked each second as well, which lets changed dock options and a height
    // waiting for room take effect without a signal of their own.
    LayoutBottomDock();
    ClockPanel->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    // In place of the hidden status bar: user, date and time.
    const bool panel = !statusBar()->isVisible() && jv::Program().ProjectOpen;
    if (panel) {
        const QString text = QStringLiteral(" Пользователь: ") + jv::Program().DisplayedUserName + QStringLiteral(" ") +
                             QStringLiteral(" Дата: ") + QDate::currentDate().toString(QStringLiteral("d.MM.yyyy")) +
                             QStringLiteral(" ") + QStringLiteral(" Время: ") +
                             QTime::currentTime().toString(QStringLiteral("h:mm:ss")) + QStringLiteral(" ");
        // The text is assigned just when it differs, which spares the label a needless update.
        if (DateTimePanel->text() != text)
            DateTimePanel->setText(text);
        DateTimePanel->setToolTip(
            QLocale(QLocale::Russian).toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy года (dddd)")));
    }
    DateTimePanel->setVisible(panel);
    ClockPanel->setToolTip(
        QLocale(QLocale::Russian).toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy года (dddd)")));
    // Outside playback the editors follow the clock, so they show the present when the user enters
    // the mode. During playback they belong to the chosen moment and are not touched.
    if (PlaybackToolBar->isVisible() && !jv::Program().PlaybackMode) {
        PlaybackDate->setDate(QDate::currentDate());
        PlaybackTime->setTime(QTime::currentTime());
    }
}

void TMainForm::ShowProgress(const QString &text) {
    StatusPanel->setText(QStringLiteral(" ") + text);
    // Painted at once, because long work such as opening a project keeps the event loop from doing
    // it. The splash window, while there is one, shows the same text.
    StatusPanel->repaint();
    if (SplashForm)
        SplashForm->ShowProgress(text);
}

void TMainForm::ShowStatusInfo(const QString &text) {
    InfoPanel->setText(QStringLiteral(" ") + text);
}

void TMainForm::SetStatusGlyph(int index) {
    glyph_ = index;
    static const QStringList icons = {
        {}, {}, QStringLiteral("⌛"), QStringLiteral("●"), {}, QStringLiteral("✖"), QStringLiteral("✎")};
    // value() returns an empty text for an index outside the list, so an unknown glyph just clears
    // the panel. The mode switch uses 3 for work and 6 for set-up.
    GlyphPanel->setText(icons.value(index));
    // The tip reads AdjustMode at this moment, so a mode change has to set the flag before it
    // calls this method.
    GlyphPanel->setToolTip(
        (jv::Program().AdjustMode ? QStringLiteral("Режим настройки") : QStringLiteral("Рабочий режим")) +
        QStringLiteral(" [Пользователь - ") + jv::Program().DisplayedUserName + QStringLiteral("]"));
}

// Builds the title from the parts that apply, for example "Визуализация - P\M (Режим настройки)
// [U]" for project P, mimic M and user U. The dialog commands are refreshed here too, so a caller
// that changes the mimic or mode updates both at once.
void TMainForm::UpdateCaption() {
    QString c = jv::Program().ProjectOpen ? QStringLiteral("Визуализация - ") + jv::Program().ProjectName
                                          : QStringLiteral("Визуализация");
    if (TMnemo *m = CurrentMnemo())
        c += QStringLiteral("\\") + m->Name;
    if (jv::Program().AdjustMode)
        c += QStringLiteral(" (Режим настройки)");
    c += QStringLiteral(" [") + jv::Program().DisplayedUserName + QStringLiteral("]");
    setWindowTitle(c);
    UpdateDialogCommands();
}

void TMainForm::SetWorkShortCuts(bool setUp) {
    // The keys go away just in work mode and when the option asks for it. An empty sequence
    // removes the shortcut while the command stays in its menu; F2 and F5 are not affected.
    const bool off = !setUp && ProjectOptions().DisableSomeHotKeysInWorkMode;
    ProjectTreeAction->setShortcut(off ? QKeySequence() : QKeySequence(QStringLiteral("F3")));
    StatusBarAction->setShortcut(off ? QKeySequence() : QKeySequence(QStringLiteral("F7")));
    MainMenuToolBarAction->setShortcut(off ? QKeySequence() : QKeySequence(QStringLiteral("F8")));
    MainToolBarAction->setShortcut(off ? QKeySequence() : QKeySequence(QStringLiteral("F9")));
    MagnifierToolBarAction->setShortcut(off ? QKeySequence() : QKeySequence(QStringLiteral("F10")));
}

void TMainForm::UpdateNavigation() {
    TProjectTreeForm *tree = ProjectTreeForm();
    // Without a tree the index is -1, which disables both directions in the tests below.
    const int index = tree ? tree->HistoryIndex : -1;
    const QStringList &h = MnemoHistory();
    BackAction->setEnabled(index > 0);
    ForwardAction->setEnabled(index >= 0 && index < h.size() - 1);
    // A history entry whose mimic no longer exists gives an empty name, so the tip then shows
    // empty quotes.
    auto nameOf = [](const QString &g) {
        const auto id = jv::parseGuid(g);
        TMnemo *m = id ? MnemoList().Find(*id) : nullptr;
        return m ? m->Name : QString();
    };
    if (index > 0)
        BackAction->setToolTip(QStringLiteral("Назад на '") + nameOf(h.value(index - 1)) + QStringLiteral("'"));
    if (index >= 0 && index < h.size() - 1)
        ForwardAction->setToolTip(QStringLiteral("Вперёд на '") + nameOf(h.value(index + 1)) + QStringLiteral("'"));
    // These two depend on the order in the tree and not on the history; without a neighbour on
    // that side the command is disabled.
    PrevMnemoAction->setEnabled(tree && tree->NeighbourMnemoItem(false));
    NextMnemoAction->setEnabled(tree && tree->NeighbourMnemoItem(true));
    UpdateZoomActions();
}

// The texts offer the opposite of the present state: while the part is shown the tip proposes
// hiding it, and the check mark shows the state itself.
void TMainForm::setToggleHint(QAction *a, bool shown, const QString &showText, const QString &hideText) {
    a->setChecked(shown);
    const QString &h = shown ? hideText : showText;
    a->setToolTip(h.section(QLatin1Char('|'), 0, 0));
    a->setStatusTip(h.section(QLatin1Char('|'), 1));
}

// Carries the stored options over to the bars, check marks and hints in one go. It overwrites what
// the widgets show, so a flag must be changed in the options and not just on the widget.
void TMainForm::ApplyViewOptions() {
    const TProjectOptions &o = ProjectOptions();
    MainToolBar->setVisible(o.MainToolBarVisible);
    setToggleHint(MainToolBarAction, o.MainToolBarVisible,
                  QStringLiteral("Панель управления|Показать панель управления"),
                  QStringLiteral("Панель управления|Скрыть панель управления"));
    MainMenuToolBar->setVisible(o.MainMenuToolBarVisible);
    setToggleHint(MainMenuToolBarAction, o.MainMenuToolBarVisible,
                  QStringLiteral("Основное меню|Показать основное меню"),
                  QStringLiteral("Основное меню|Скрыть основное меню"));
    MagnifierToolBar->setVisible(o.MagnifierToolBarVisible);
    setToggleHint(MagnifierToolBarAction, o.MagnifierToolBarVisible,
                  QStringLiteral("Панель масштабирования|Показать панель масштабирования"),
                  QStringLiteral("Панель масштабирования|Скрыть панель масштабирования"));
    setToggleHint(AdjustToolBarAction, o.AdjustToolBarVisible,
                  QStringLiteral("Панель настройки|Показать панель настройки"),
                  QStringLiteral("Панель настройки|Скрыть панель настройки"));
    // Hidden whatever its option says; AdjustModeActionExecute shows the bar on entering set-up
    // mode.
    AdjustToolBar->hide();
    PlaybackToolBarAction->setEnabled(!o.DisablePlayback);
    PlaybackToolBarAction->setVisible(!o.DisablePlayback);
    PlaybackModeAction->setEnabled(!o.DisablePlayback);
    // Needs both conditions: the user's wish to see the bar and a project that does not disable
    // playback.
    PlaybackToolBar->setVisible(o.PlaybackToolBarVisible && !o.DisablePlayback);
    statusBar()->setVisible(o.StatusBarVisible);
    setToggleHint(StatusBarAction, o.StatusBarVisible, QStringLiteral("Cтрока состояния|Показать строку состояния"),
                  QStringLiteral("Cтрока состояния|Скрыть строку состояния"));
}

bool TMainForm::swallowed() const {
    return jv::Program().Busy;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
    // Swallows keyboard shortcuts during busy work. The swallowed() tests inside the commands
    // cover the same commands when they are clicked.
    if (event->type() == QEvent::Shortcut && jv::Program().Busy)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::wheelEvent(QWheelEvent *event) {
    TMnemo *m = CurrentMnemo();
    // Without a mimic, or while an object is being dragged, the wheel gets the default treatment,
    // so the view does not slide away under the drag.
    if (!m || m->IsDragging()) {
        QMainWindow::wheelEvent(event);
        return;
    }
    // Qt counts the wheel in eighths of a degree, 120 for a usual notch. That makes 15 pixels at
    // scale 1 and 30 at scale 2; the minus sign lets a turn away from the user scroll up. With
    // Ctrl the horizontal bar moves.
    const int d = static_cast<int>(-event->angleDelta().y() / 8 * m->EffectiveScale());
    QScrollBar *bar =
        (event->modifiers() & Qt::ControlModifier) ? ScrollBox->horizontalScrollBar() : ScrollBox->verticalScrollBar();
    if (bar->isVisible())
        bar->setValue(bar->value() + d);
}

// ---------------------------------------------------------------------------------------------
// Placement

void TMainForm::restorePlacement() {
    platform::RegistryKey key(placementKey());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // No stored width means there is no saved placement. The window gets three quarters of the
    // screen, 1440 by 810 on an available 1920 by 1080, and is then maximised, so it has a
    // sensible size to return to.
    if (!key.contains(QStringLiteral("Width"))) {
        resize(std::max(600, screen.width() * 3 / 4), std::max(200, screen.height() * 3 / 4));
        move(screen.center() - rect().center());
        setWindowState(Qt::WindowMaximized);
        return;
    }
    const int left = static_cast<int>(key.readInteger(QStringLiteral("Left"), 0));
    const int top = static_cast<int>(key.readInteger(QStringLiteral("Top"), 0));
    const int width = static_cast<int>(key.readInteger(QStringLiteral("Width"), 800));
    const int height = static_cast<int>(key.readInteger(QStringLiteral("Height"), 600));
    // A stored size below the window's minimum of 600 by 200 is raised to it.
    setGeometry(left, top, std::max(width, 600), std::max(height, 200));
    if (key.readInteger(QStringLiteral("ShowState"), 1) == 3)
        setWindowState(Qt::WindowMaximized);
}

void TMainForm::savePlacement() {
    platform::RegistryKey key(placementKey());
    // For a maximised window the normal geometry is stored, so that leaving the maximised state
    // after the next start gives the earlier size. If there is none yet, the present geometry
    // serves.
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    key.writeInteger(QStringLiteral("Left"), g.left());
    key.writeInteger(QStringLiteral("Top"), g.top());
    key.writeInteger(QStringLiteral("Width"), g.width());
    key.writeInteger(QStringLiteral("Height"), g.height());
    // A minimised window is written as normal: the program never starts minimised.
    key.writeInteger(QStringLiteral("ShowState"), isMaximized() ? 3 : 1);
    key.sync();
}

void TMainForm::saveToolBars() {
    for (QToolBar *t : {MainToolBar, AdjustToolBar, PlaybackToolBar, MainMenuToolBar, MagnifierToolBar}) {
        platform::RegistryKey key(QString::fromLatin1(kJVisionRegistryKey) + QStringLiteral("\\") + t->objectName());
        const QRect r = t->isFloating() ? t->window()->geometry() : t->geometry();
        QByteArray raw(16, 0);
        // QRect::right() and bottom() are the last pixels inside, so 1 is added to store edges
        // that lie just outside: left 10 and width 200 give 210 for the right edge.
        const int32_t v[4] = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        // Each number is stored with its lowest byte first, whatever the machine's own order: 258
        // becomes the bytes 2, 1, 0, 0. restoreToolBars reads them in the same order.
        for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b)
                raw[i * 4 + b] = char((uint32_t(v[i]) >> (8 * b)) & 0xFF);
        key.writeBool(QStringLiteral("Floating"), t->isFloating());
        key.write(QStringLiteral("BoundsRect"), raw);
        key.sync();
    }
}

void TMainForm::restoreToolBars() {
    // Set before anything else so that showEvent does this once. Later the window is hidden and
    // shown again, for instance on a full-screen switch, and the bars must not jump back then.
    toolBarsRestored_ = true;
    for (QToolBar *t : {MainToolBar, AdjustToolBar, PlaybackToolBar, MainMenuToolBar, MagnifierToolBar}) {
        platform::RegistryKey key(QString::fromLatin1(kJVisionRegistryKey) + QStringLiteral("\\") + t->objectName());
        const QByteArray raw = key.read(QStringLiteral("BoundsRect")).toByteArray();
        // A missing or damaged record leaves the bar where buildToolBars put it.
        if (raw.size() != 16)
            continue;
        int32_t v[4];
        for (int i = 0; i < 4; ++i) {
            uint32_t x = 0;
            // The byte goes through an unsigned type first; a negative char would otherwise spread
            // its sign over the higher bytes.
            for (int b = 0; b < 4; ++b)
                x |= uint32_t(uint8_t(raw[i * 4 + b])) << (8 * b);
            v[i] = int32_t(x);
        }
        if (key.readBool(QStringLiteral("Floating"), false)) {
            // These flags turn the bar into a window of its own. Just the left and top edges are
            // used, raised to 0 when negative; the size stays the bar's own.
            t->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
            t->move(std::max(0, v[0]), std::max(0, v[1]));
            t->hide();
        }
    }
    AdjustToolBar->hide();
    PlaybackToolBar->hide();
    // Their visibility follows the mode and the options.
    if (jv::Program().ProjectOpen && !jv::Program().AdjustMode)
        PlaybackToolBar->setVisible(ProjectOptions().PlaybackToolBarVisible && !ProjectOptions().DisablePlayback);
    if (jv::Program().AdjustMode)
        AdjustToolBar->setVisible(ProjectOptions().AdjustToolBarVisible);
}

void TMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!toolBarsRestored_)
        restoreToolBars();
}

// ---------------------------------------------------------------------------------------------
// Start and close

void TMainForm::StartTimerTimer() {
    StartTimer.stop();
    // The tree is docked before the project is opened and the window shown.
    if (JVSettings().DockProjectTree && ProjectTreeForm())
        ProjectTreeForm()->Dock(true);
    if (hooks().dockProjectTree)
        hooks().dockProjectTree();

    // The project: a valid one of the command line, else the default one.
    const QString argument = jv::commandLine().projectArgument();
    QString file;
    // A result of 0 means a usable project file. A wrong argument falls back to the default
    // project, and it is mentioned in the log just when there is no default either.
    if (!argument.isEmpty() && CheckProjectFile(argument.toStdString()) == 0) {
        file = argument;
    } else {
        const QString def = QString::fromStdString(GetDefaultProjectFile());
        if (def.isEmpty()) {
            LogError(
                !argument.isEmpty()
                    ? QStringLiteral("Не задан проект по умолчанию и в командной строке передан неверный файл проекта")
                    : QStringLiteral("Не задан проект по умолчанию"));
            jv::EndProgram(jv::ecNoProject);
            return;
        }
        if (CheckProjectFile(def.toStdString()) != 0) {
            LogError(QStringLiteral("Неверный файл проекта по умолчанию - '") + def + QStringLiteral("'"));
            jv::EndProgram(jv::ecNoProject);
            return;
        }
        file = def;
    }
    // The window has not been shown up to here, so a failure ends the program without an empty
    // window appearing.
    if (!OpenProject(file)) {
        jv::EndProgram(jv::ecProjectOpen);
        return;
    }
    show();
    if (SplashForm)
        SplashForm->raise();
    WriteLog(QStringLiteral("Приложение запущено (проект '") + jv::Program().ProjectName + QStringLiteral("' (") +
             jv::Program().ProjectFile + QStringLiteral("))"));
    // The last shown mimic again.
    if (TProjectTreeForm *tree = ProjectTreeForm()) {
        // Opening the project may have brought up a mimic already; the last one of the previous
        // session is loaded just when it has not.
        if (!CurrentMnemo())
            tree->TryShowMnemo(JVSettings().LastLoadedMnemoID);
        // The wanted state kept with the tree is applied again, now that the panel, the check mark
        // and the hints can follow it.
        const bool visible = tree->property("ProjectTreeVisible").toBool();
        ToggleProjectTree(visible);
    }
    if (hooks().afterProjectOpened)
        hooks().afterProjectOpened();
    // At least one second: an interval of 0 would fire on each turn of the event loop and change
    // mimics without a pause.
    AutoMnemoChangeTimer.setInterval(std::max(1, JVSettings().AutoMnemoChangeIntervalSec) * 1000);
    if (JVSettings().AutoMnemoChange)
        AutoMnemoChangeTimer.start();
    AlarmTimer.start();
    FreeSplashForm();
    raise();
    activateWindow();
    // Comes last, because CloseQuery refuses to close the window as long as this is false.
    jv::Program().StartupComplete = true;
}

// Asks everything that may stop the closing and changes no mode on the way, so a refusal at any
// point leaves the program running. The order runs from a write in progress over unsaved work and
// the user's right to the plain confirmation.
bool TMainForm::CloseQuery() {
    using platform::MessageAnswer;
    // While a value is being written the default answer is No, so a careless Enter does not break
    // off the write.
    if (jv::Program().WriteInProgress.load() &&
        platform::askMessageBox(
            QStringLiteral(" Предупреждение"),
            QStringLiteral("Идёт процесс записи значения в паспорт.\n\rЗавершитиь работу приложения?"),
            platform::MessageIcon::Warning, platform::MessageButtons::YesNo, this,
            MessageAnswer::No) != MessageAnswer::Yes)
        return false;
    if (!jv::Program().StartupComplete)
        return false;
    if (hooks().confirmUnsavedMnemo && !hooks().confirmUnsavedMnemo())
        return false;
    if (TMnemo *m = CurrentMnemo(); m && m->Modified && jv::Program().AdjustMode) {
        const auto answer = platform::askMessageBox(
            QStringLiteral("Мнемосхема изменена"),
            QStringLiteral("Мнемосхема \"") + m->Name + QStringLiteral("\" была изменена\n\rСохранить изменения ?"),
            platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this);
        if (answer == MessageAnswer::Cancel)
            return false;
        // A failed save counts as a refusal, so the changes stay in the open window. The answer No
        // goes on without saving.
        if (answer == MessageAnswer::Yes && !(MnemoEditor() ? MnemoEditor()->SaveCurrentMnemo() : m->SaveToXML()))
            return false;
    }
    if (!Sh_CheckAction("CloseApplication", 0, 1))
        return false;
    if (JVSettings().CloseConfirm &&
        platform::askMessageBox(QStringLiteral("Подтвердите выход"),
                                QStringLiteral("Вы действительно желаете выйти из програмы 'JVision'?"),
                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this,
                                MessageAnswer::Yes) != MessageAnswer::Yes)
        return false;
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event) {
    if (!CloseQuery()) {
        // A reboot that was asked for together with this closing is forgotten; otherwise the flag
        // would still stand at a later, ordinary exit.
        RebootRequested = false;
        event->ignore();
        return;
    }
    WriteLog(QStringLiteral("Завершение работы..."));
    // The timers stop before the project is closed, so none of them reaches for mimics while they
    // are being taken down.
    AutoMnemoChangeTimer.stop();
    SecondTimer.stop();
    AlarmTimer.stop();
    // The positions are read while the window and its bars still stand as the user left them.
    savePlacement();
    saveToolBars();
    CloseProject();
    event->accept();
    jv::EndProgram(0);
}

// ---------------------------------------------------------------------------------------------
// Modes

void TMainForm::AdjustModeActionExecute() {
    if (swallowed())
        return;
    // One command serves both directions; the target is the opposite of the present mode.
    const bool toSetUp = !jv::Program().AdjustMode;
    // The right is needed for entering set-up mode and not for leaving it, so a user cannot get
    // stuck there.
    if (toSetUp && !Sh_CheckAction("EditAdvancedMode", 0, 1))
        return;
    TMnemo *current = CurrentMnemo();
    // Leaving with unsaved changes asks first. Cancel or a failed save keeps set-up mode, and
    // since this comes before the first change of state there is nothing to undo.
    if (!toSetUp && current && current->Modified) {
        const auto answer = platform::askMessageBox(
            QStringLiteral("Мнемосхема изменена"),
            QStringLiteral("Мнемосхема \"") + current->Name + QStringLiteral("\" была изменена") +
                QStringLiteral("\n\r") + QStringLiteral("Сохранить изменения ?"),
            platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this);
        if (answer == platform::MessageAnswer::Cancel)
            return;
        if (answer == platform::MessageAnswer::Yes &&
            !(MnemoEditor() ? MnemoEditor()->SaveCurrentMnemo() : current->SaveToXML()))
            return;
    }
    // No return may stand between here and the end: the cursor, the updates and the mimic timer
    // are put back there.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AutoMnemoChangeTimer.stop();
    ShowProgress(QStringLiteral("Изменение режима работы. Ждите ..."));
    setUpdatesEnabled(false);
    // The two modes exclude each other. The call toggles playback, so it is made just while
    // playback is on.
    if (toSetUp && jv::Program().PlaybackMode)
        PlaybackModeActionExecute();
    // Changed before the mimics, the tree and the extensions are told, since code called from here
    // on, such as SetStatusGlyph, reads the flag.
    jv::Program().AdjustMode = toSetUp;
    // Rebuilding the mimics for the other mode may move the view; the position is put back after
    // the switch.
    const QPoint scroll(ScrollBox->horizontalScrollBar()->value(), ScrollBox->verticalScrollBar()->value());
    if (toSetUp)
        CloseAllPopUpMnemos();
    for (int i = 0; i < MnemoList().Count(); ++i)
        MnemoList().Item(i)->SetMode(toSetUp);
    if (ProjectTreeForm())
        ProjectTreeForm()->SetTreeMode(toSetUp);
    if (JVControl())
        JVControl()->ModeChanged();
    NotifyAutoLoadedBpls(toSetUp ? nbAdjustMode : nbWorkMode);
    if (toSetUp) {
        AdjustToolBar->setVisible(ProjectOptions().AdjustToolBarVisible);
        PlaybackToolBar->hide();
        AdjustModeAction->setText(QStringLiteral("Рабочий режим"));
        AdjustModeAction->setToolTip(QStringLiteral("Рабочий режим"));
        AdjustModeAction->setStatusTip(QStringLiteral("Перейти в режим работы с проектом"));
        SetStatusGlyph(6);
        adjustEvent(QStringLiteral("Программа переведена в режим настройки"));
    } else {
        AdjustToolBar->hide();
        PlaybackToolBar->setVisible(ProjectOptions().PlaybackToolBarVisible && !ProjectOptions().DisablePlayback);
        // Work mode should not start on an empty area: without a current mimic the last loaded one
        // is tried.
        if (!CurrentMnemo() && ProjectTreeForm())
            ProjectTreeForm()->TryShowMnemo(JVSettings().LastLoadedMnemoID);
        AdjustModeAction->setText(QStringLiteral("Режим настройки"));
        AdjustModeAction->setToolTip(QStringLiteral("Режим настройки"));
        AdjustModeAction->setStatusTip(QStringLiteral("Перейти в режим настройки проекта"));
        SetStatusGlyph(3);
        adjustEvent(QStringLiteral("Программа возвращена в рабочий режим"));
    }
    SetWorkShortCuts(toSetUp);
    UpdateCaption();
    if (MnemoEditor())
        MnemoEditor()->Sync();
    // The commands of the other mode are disabled and hidden as well, and playback returns just
    // when the options do not forbid it.
    AdjustToolBarAction->setEnabled(toSetUp);
    AdjustToolBarAction->setVisible(toSetUp);
    PlaybackToolBarAction->setEnabled(!toSetUp && !ProjectOptions().DisablePlayback);
    PlaybackToolBarAction->setVisible(!toSetUp && !ProjectOptions().DisablePlayback);
    PlaybackModeAction->setEnabled(!toSetUp && !ProjectOptions().DisablePlayback);
    EditMenu->menuAction()->setVisible(toSetUp);
    ScrollBox->horizontalScrollBar()->setValue(scroll.x());
    ScrollBox->verticalScrollBar()->setValue(scroll.y());
    // Automatic changing goes on in work mode alone; it was stopped at the start of the switch.
    if (!toSetUp && JVSettings().AutoMnemoChange)
        AutoMnemoChangeTimer.start();
    setUpdatesEnabled(true);
    ShowProgress(QString());
    QApplication::restoreOverrideCursor();
    UpdateNavigation();
}

void TMainForm::SetPlaybackMoment(double moment) {
    if (!jv::Program().PlaybackMode)
        return;
    // Where any moment may be chosen, one in the future is pulled back to now and the editors are
    // corrected to match. In the other case the moment comes from an existing sample.
    if (ProjectOptions().PlaybackAny && moment > jv::NowDateTime()) {
        moment = jv::NowDateTime();
        PlaybackDate->setDate(QDate::currentDate());
        PlaybackTime->setTime(QTime::currentTime());
    }
    jv::Program().PlaybackMoment = moment;
    for (int i = 0; i < MnemoList().Count(); ++i)
        if (TMnemo *m = MnemoList().Item(i); m->isVisible())
            m->SetPlaybackMoment(moment);
}

namespace {
// The reference passport's sample time next to a moment (local): back = at or before, else after.
bool referenceSample(double moment, bool after, double &found) {
    T_JVControl *host = JVControl();
    if (!host)
        return false;
    TDBParamRef ref{nullptr, 0};
    const TPasspHead head = ProjectOptions().PlaybackPasspHead;
    // Without a database parameter behind the reference passport there is nothing to search, and
    // the callers keep their present state.
    if (host->GetDBParamByPasspEx(&head, ref) != 0 || !ref.DBName)
        return false;
    // The callback is a plain function without captures, so the search direction goes in and the
    // result comes out through this structure, whose address travels as the user value.
    struct Ctx {
        bool found = false;
        double time = 0;
        bool after;
    } ctx{false, 0, after};
    const int32_t id = ref.ParamID;
    // The moment goes out in UTC and the found time comes back to local. 2 asks for the sample
    // after the moment and 1 for the one before; the same bits in ResultCode tell whether it was
    // found.
    host->GetDBParamsOneSampleExUTC(
        QString::fromUtf8(ref.DBName), 1, &id, host->LocalTimeToUTC(moment), after ? 2 : 1, false, 0,
        [](intptr_t user, const TSampleRecord *s) -> bool {
            auto *c = reinterpret_cast<Ctx *>(user);
            const TParamDataRecord &r = c->after ? s->Right : s->Left;
            if ((s->ResultCode & (c->after ? 2 : 1)) != 0) {
                c->found = true;
                c->time = r.RecordTime;
            }
            return true;
        },
        reinterpret_cast<intptr_t>(&ctx));
    if (!ctx.found)
        return false;
    found = host->UTCToLocalTime(ctx.time);
    return true;
}
} // namespace

void TMainForm::PlaybackModeActionExecute() {
    if (swallowed())
        return;
    const bool on = !jv::Program().PlaybackMode;
    if (on) {
        if (ProjectOptions().DisablePlayback || jv::Program().AdjustMode) {
            // The click has already flipped the checkable action, so a refusal has to take the
            // mark back; the same holds when no sample is found.
            PlaybackModeAction->setChecked(false);
            return;
        }
        double moment = jv::NowDateTime();
        // Where just recorded samples may be viewed, playback starts at the latest sample of the
        // reference passport and not at the present.
        if (!ProjectOptions().PlaybackAny) {
            double sample = 0;
            if (!referenceSample(moment, false, sample)) {
                PlaybackModeAction->setChecked(false);
                return;
            }
            // Moments count in days, so 1.0 / 86400 is one second. Standing a second after the
            // sample puts the moment surely behind it; PlaybackStep relies on this distance.
            moment = sample + 1.0 / 86400;
        }
        const QDateTime t = dateTimeOf(moment);
        PlaybackDate->setDate(t.date());
        PlaybackTime->setTime(t.time());
        // The moment is stored before the mode goes on, so code that sees the mode also finds a
        // valid moment.
        jv::Program().PlaybackMoment = moment;
        jv::Program().PlaybackMode = true;
        // Has to change together with PlaybackMode here and in the other branch, or its readers
        // would see a different mode.
        jv::Program().PlaybackModeMirror.store(true);
        PlaybackModeAction->setToolTip(QStringLiteral("Вернуться в нормальный режим"));
        PlaybackModeAction->setStatusTip(QStringLiteral("Перейти в нормальный режим"));
        NotifyAutoLoadedBpls(nbPlaybackOn);
    } else {
        jv::Program().PlaybackMode = false;
        jv::Program().PlaybackModeMirror.store(false);
        // Called after the flag is off, because tick leaves the editors alone during playback;
        // this sets them back to the present at once.
        tick();
        PlaybackModeAction->setToolTip(QStringLiteral("Перейти в режим просмотра истории"));
        PlaybackModeAction->setStatusTip(QStringLiteral("Перейти в режим просмотра истории"));
        NotifyAutoLoadedBpls(nbPlaybackOff);
    }
    PlaybackModeAction->setChecked(on);
    PlaybackAnimation->setVisible(on && PlaybackReadingCount() > 0);
    PlaybackBackAction->setEnabled(on);
    PlaybackForwardAction->setEnabled(on);
    // With samples alone the user moves by the step commands, so the editors stay locked and show
    // the moment reached.
    PlaybackDate->setEnabled(on && ProjectOptions().PlaybackAny);
    PlaybackTime->setEnabled(on && ProjectOptions().PlaybackAny);
    // Mimics that are hidden or not loaded are passed over.
    for (int i = 0; i < MnemoList().Count(); ++i)
        if (TMnemo *m = MnemoList().Item(i); m->isVisible() && m->IsLoaded())
            m->SetPlayback(on);
}

void TMainForm::PlaybackStep(bool forward) {
    if (!jv::Program().PlaybackMode)
        return;
    double moment = jv::Program().PlaybackMoment;
    if (ProjectOptions().PlaybackAny) {
        // The step is given in seconds and turned into days: 60 seconds forward add 60 / 86400.
        moment += (forward ? 1 : -1) * ProjectOptions().PlaybackDeltaSec / 86400.0;
    } else {
        double sample = 0;
        // The moment stands one second after its sample. For a sample at 12:00:00 it is 12:00:01,
        // and going back searches at or before 11:59:59, so the same sample is not found again.
        // Going forward searches after 12:00:01. If nothing is found, the moment stays.
        if (!referenceSample(forward ? moment : moment - 2.0 / 86400, forward, sample))
            return;
        moment = sample + 1.0 / 86400;
    }
    const QDateTime t = dateTimeOf(moment);
    PlaybackDate->setDate(t.date());
    PlaybackTime->setTime(t.time());
    // The editors are set first and the moment last, since this call passes it on to the visible
    // mimics.
    SetPlaybackMoment(moment);
}

void TMainForm::ChangeScreenModeActionExecute() {
    if (swallowed() || !Sh_CheckAction("ScrMode", 0, 1))
        return;
    const bool full = !ProjectOptions().FullScreen;
    ProjectOptions().FullScreen = full;
    if (full) {
        // Taken before the frame is removed and the window maximised; the way back uses it.
        normalPlacement_ = geometry();
        // Changing this flag hides the window in Qt. showMaximized here and showNormal in the
        // other branch bring it back, so neither may be left out.
        setWindowFlag(Qt::FramelessWindowHint, true);
        showMaximized();
        ChangeScreenModeAction->setText(QStringLiteral("Нормальный режим"));
        ChangeScreenModeAction->setToolTip(QStringLiteral("Нормальный режим"));
        ChangeScreenModeAction->setStatusTip(QStringLiteral("Перейти в нормальный режим"));
    } else {
        setWindowFlag(Qt::FramelessWindowHint, false);
        showNormal();
        if (normalPlacement_.isValid())
            setGeometry(normalPlacement_);
        ChangeScreenModeAction->setText(QStringLiteral("На весь экран"));
        ChangeScreenModeAction->setToolTip(QStringLiteral("На весь экран"));
        ChangeScreenModeAction->setStatusTip(QStringLiteral("Перейти в полноэкранный режим"));
        // A user who hid the menu in full-screen mode gets it back in the normal window when the
        // option asks for it; the stored flag is changed too, so that it agrees with the bar.
        if (!MainMenuToolBar->isVisible() && ProjectOptions().ShowMainMenuInNormalMode) {
            ProjectOptions().MainMenuToolBarVisible = true;
            MainMenuToolBar->show();
        }
    }
    // Brings the clock, the date panel and the dock layout up to date now and not at the next
    // second.
    tick();
}

void TMainForm::ToggleProjectTree(bool show) {
    TProjectTreeForm *tree = ProjectTreeForm();
    if (!tree)
        return;
    // The wish is recorded on the tree itself, where the toggle command and the start-up read it.
    tree->setProperty("ProjectTreeVisible", show);
    if (tree->Docked()) {
        // A docked tree lies in the right panel, so the panel must open and close with it;
        // otherwise an empty strip would remain. A floating tree leaves the panel alone.
        RightPanel->setFixedWidth(show ? JVSettings().DockProjectTreeWidth : 0);
        RightPanel->setVisible(show);
    }
    tree->setVisible(show);
    setToggleHint(ProjectTreeAction, show, QStringLiteral("Дерево проекта|Показать дерево проекта"),
                  QStringLiteral("Дерево проекта|Скрыть дерево проекта"));
}

void TMainForm::UpdateZoomActions() {
    TMnemo *m = CurrentMnemo();
    // Each zoom command needs a loaded mimic that may be scaled; the further conditions depend on
    // its scale and on the room in the window.
    const bool can = m && m->Scaleable && m->IsLoaded();
    const double s = m ? m->EffectiveScale() : 1;
    const bool bars = ScrollBox->horizontalScrollBar()->isVisible() || ScrollBox->verticalScrollBar()->isVisible();
    const QSize area = ScrollBox->viewport()->size();
    ZoomInAction->setEnabled(can && s < JVSettings().MaxMnemoScale);
    // Shrinking makes sense while something sticks out or the scale is above 1. At 0.5 with no
    // scroll bars the whole mimic is already visible, and the command is disabled.
    ZoomOutAction->setEnabled(can && s > 0.015 && (bars || s > 1));
    Zoom100Action->setEnabled(can && s != 1);
    // Fitting is offered when the mimic is too large, which the scroll bars show, or smaller than
    // the area in both directions. When it already fills one direction, nothing is gained.
    ZoomFitAction->setEnabled(can && (bars || (m->width() < area.width() && m->height() < area.height())));
}

void TMainForm::Zoom(int which, QPoint at) {
    TMnemo *m = CurrentMnemo();
    if (swallowed() || !m || !m->Scaleable)
        return;
    UpdateZoomActions();
    // The step is stored in percent: 25 leads from scale 1 to 1.25.
    const double s = m->EffectiveScale(), step = JVSettings().MagnifierStep / 100.0;
    // A point with a negative coordinate means that no place was given; the scale then changes
    // without an anchor. The zoom menu passes the place where it was opened.
    auto scale = [&](double value) {
        if (at.x() >= 0 && at.y() >= 0)
            m->SetScaleAt(at.x(), at.y(), false, value);
        else
            m->SetScale(value);
    };
    switch (which) {
    case 0:
        // The states were refreshed just above, so the limits hold for calls that do not come from
        // the action itself, such as those of the zoom menu.
        if (ZoomInAction->isEnabled())
            scale(s + step);
        break;
    case 1:
        if (ZoomOutAction->isEnabled() && s > 0.01)
            scale(s - step);
        break;
    case 2:
        if (s != 1)
            scale(1);
        break;
    default:
        if (ZoomFitAction->isEnabled())
            scale(0);
        break;
    }
    UpdateZoomActions();
}

void TMainForm::SetBottomDockHeight(int height) {
    // A closed site without pages has no height to set.
    if (!BottomDockSitePanel->isVisible() && BottomDockSite->count() == 0)
        return;
    if (ProjectOptions().FixedBottomDockSiteHeight)
        height = ProjectOptions().MinBottomDockSiteHeight;
    // Never higher than the client area.
    const int total = BottomSplitter->height();
    // The upper limit leaves room for the handle: with 500 in total and a handle of 5, a wish for
    // 600 becomes 495. The panel's own minimum wins if the two limits collide.
    height = std::max(std::min(height, total - BottomSplitter->handleWidth()), BottomDockSitePanel->minimumHeight());
    BottomSplitter->setSizes({std::max(total - height, 0), height});
}

void TMainForm::LayoutBottomDock() {
    const bool pages = BottomDockSite->count() > 0;
    const bool fixed = ProjectOptions().FixedBottomDockSiteHeight;
    QSplitterHandle *handle = BottomSplitter->handle(1);
    // Asks whether the panel would be visible inside this window, not whether it is on the screen.
    // During start-up the window itself is still hidden, and isVisible() would make each call open
    // the site anew.
    if (pages && !BottomDockSitePanel->isVisibleTo(this)) {
        // The first page opens the site at its stored height.
        if (fixed)
            BottomDockSitePanel->setFixedHeight(ProjectOptions().MinBottomDockSiteHeight);
        else {
            // Undoes an earlier fixed height, so that the user can drag the splitter again.
            BottomDockSitePanel->setMinimumHeight(62);
            BottomDockSitePanel->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        BottomDockSitePanel->show();
        SetBottomDockHeight(JVSettings().BottomDockSiteHeight);
        // Opened before the window has its size (the project open): the stored height follows
        // once there is room for it.
        pendingBottomHeight_ = BottomSplitter->sizes().value(1) < JVSettings().BottomDockSiteHeight
                                   ? JVSettings().BottomDockSiteHeight
                                   : -1;
    } else if (!pages && BottomDockSitePanel->isVisibleTo(this)) {
        // The site closes with its last page, and a height still waiting for room is given up with
        // it.
        BottomDockSitePanel->setMinimumHeight(0);
        BottomDockSitePanel->hide();
        pendingBottomHeight_ = -1;
    } else if (pages && pendingBottomHeight_ > 0 &&
               BottomSplitter->height() - BottomSplitter->handleWidth() > pendingBottomHeight_ + 62) {
        // Reached once the window leaves more than 62 pixels above the dock: for a pending 200 and
        // a handle of 5 the height must exceed 267. The pending value is cleared as it is read, so
        // it is applied once.
        SetBottomDockHeight(std::exchange(pendingBottomHeight_, -1));
    } else if (pages && BottomDockSitePanel->height() > BottomSplitter->height() - BottomSplitter->handleWidth())
        SetBottomDockHeight(BottomDockSitePanel->height());
    // No splitter without pages or with a fixed height (-1 is the style's width).
    BottomSplitter->setHandleWidth(pages && !fixed ? -1 : 0);
    if (handle) {
        handle->setVisible(pages && !fixed);
        handle->setEnabled(pages && !fixed);
    }
    BottomMaxMinButton->setVisible(!fixed);
    BottomMinButton->setVisible(!fixed);
    // The date-time panel sits at the right end of the site: in the corner of its tab strip while
    // it has pages, else at the right of the bottom edge where the closed site lies.
    if (DateTimePanel && pages && BottomDockSite->cornerWidget(Qt::BottomRightCorner) != DateTimePanel) {
        // Setting the corner widget moves the panel out of the column layout and into the tab
        // strip. The test above keeps this from being repeated each second.
        BottomDockSite->setCornerWidget(DateTimePanel, Qt::BottomRightCorner);
    } else if (DateTimePanel && !pages && DateTimePanel->parentWidget() != centralWidget()) {
        // The corner is released first; the panel then returns to the end of the column, below the
        // splitter.
        BottomDockSite->setCornerWidget(nullptr, Qt::BottomRightCorner);
        if (auto *column = qobject_cast<QVBoxLayout *>(centralWidget()->layout()))
            column->addWidget(DateTimePanel);
    }
    // Tool bars of extensions may not float off the top area while the site is locked.
    const bool locked = ProjectOptions().LockBottomDock;
    // Looks at direct children alone and passes over the window's own five bars. The comparison
    // with locked picks just the bars whose setting is wrong, so the others are not touched each
    // second.
    for (QToolBar *bar : findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        if (bar != MainMenuToolBar && bar != MainToolBar && bar != AdjustToolBar && bar != MagnifierToolBar &&
            bar != PlaybackToolBar && bar->isFloatable() == locked)
            bar->setFloatable(!locked);
}

bool TMainForm::event(QEvent *e) {
    // The application's current hint, after one blank.
    if (e->type() == QEvent::StatusTip) {
        // During busy work the hint is dropped, so that passing over a button does not overwrite
        // the progress text.
        const QString tip = static_cast<QStatusTipEvent *>(e)->tip();
        if (!jv::Program().Busy)
            StatusPanel->setText(QStringLiteral(" ") + tip);
        // The event ends here. The default handling would show the tip as a temporary message of
        // the status bar and cover the panels in it.
        return true;
    }
    return QMainWindow::event(e);
}

void TMainForm::NextMnemo(bool next) {
    TProjectTreeForm *tree = ProjectTreeForm();
    if (swallowed() || !tree)
        return;
    if (QTreeWidgetItem *item = tree->NeighbourMnemoItem(next)) {
        // The step goes through the tree's selection, so the tree and the shown mimic stay
        // together. At either end there is no neighbour and the mimic remains.
        tree->TreeView->setCurrentItem(item);
        tree->ShowSelectedMnemo();
    }
    UpdateNavigation();
}

void TMainForm::AutoMnemoChange() {
    TProjectTreeForm *tree = ProjectTreeForm();
    if (!tree || jv::Program().AdjustMode)
        return;
    // Stopped while the next mimic is loaded, so a slow one cannot be overtaken by another tick;
    // the restart at the end gives it the full interval.
    AutoMnemoChangeTimer.stop();
    if (QTreeWidgetItem *item = tree->NeighbourMnemoItem(true)) {
        tree->TreeView->setCurrentItem(item);
        tree->ShowSelectedMnemo();
    } else {
        // After the last mimic the round begins again at the first one in tree order. If that is
        // the current one, the only mimic for instance, it is not loaded again.
        for (QTreeWidgetItem *i : TreeItemsInOrder(tree->TreeView))
            if (TMnemo *m = MnemoOfItem(i)) {
                if (m != CurrentMnemo()) {
                    tree->TreeView->setCurrentItem(i);
                    tree->ShowSelectedMnemo();
                }
                break;
            }
    }
    AutoMnemoChangeTimer.start();
}

// ---------------------------------------------------------------------------------------------
// The application's exception handler

void HandleApplicationException(const QString &text) {
    // This one message is ignored altogether: it reaches neither the event journal nor the log.
    if (text == QStringLiteral("Cannot open clipboard"))
        return;
    EventsDLL::AddEvent(jv::Program().DebugGroup, text.toStdString(), Sh_GetUserName(), 0);
    LogError(text);
}

bool TJVApplication::notify(QObject *receiver, QEvent *event) {
    // Qt does not expect exceptions to pass through its event loop. Catching them for each event
    // keeps the program running; the failed event is reported as not handled.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleApplicationException(QString::fromUtf8(e.what()));
    } catch (...) {
        HandleApplicationException(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reboot

std::function<bool()> &RebootCall() {
    // Returned by reference, so the call can be replaced by another function. The default one asks
    // the system's login manager over D-Bus.
    static std::function<bool()> call = [] {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Reboot"));
        m << true; // interactive: polkit may ask
        m.setInteractiveAuthorizationAllowed(true);
        // Blocks for up to 30 seconds, which leaves time for an authorisation question. A refusal
        // or a timeout comes back as an error message and is logged.
        const QDBusMessage reply = QDBusConnection::systemBus().call(m, QDBus::Block, 30000);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            platform::log::warning("JVision: the reboot was refused: " + reply.errorMessage().toStdString());
            WriteLog(QStringLiteral("Перезагрузка отклонена: ") + reply.errorMessage());
            return false;
        }
        return true;
    };
    return call;
}

bool RebootSystem() {
    try {
        // An emptied call counts as a failure, and so does an exception, so the caller has just
        // one result to test.
        return RebootCall() && RebootCall()();
    } catch (...) {
        return false;
    }
}
