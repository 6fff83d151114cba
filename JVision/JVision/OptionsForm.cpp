/*
 * Builds the program's options dialog, fills it from the stored settings and writes the edits
 * back. Two stores lie behind the fields: JVSettings() for the program and ProjectOptions() for
 * the open project. The constructor creates the tab pages, calls load() and only then connects the
 * change handlers, so that only later edits count. An edit goes to programChanged() or
 * projectChanged(); the latter also sets ProjectChanged, which decides whether ApplySettings()
 * goes on to the project part and the project file. OK and Применить both run ApplySettings(), and
 * ShowOptionsDialog() tells its caller whether either was used.
 */
#include "OptionsForm.h"

#include "AcqSrvClntDLL.h"
#include "AlarmColorsForm.h"
#include "DialogUtils.h"
#include "Globals.h"
#include "JVControlUnit.h"
#include "JVSettings.h"
#include "Log.h"
#include "MainForm.h"
#include "Mnemo.h"
#include "MnemoEditor.h"
#include "MnemoList.h"
#include "ProjectOptions.h"
#include "SelectPasspFrame.h"

#include "Platform/Settings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The address of the application object as an integer. It stays the same while that object lives,
// so both AcqSrvClntDLL calls in ApplySettings() get the same first argument.
intptr_t appWindow() {
    return reinterpret_cast<intptr_t>(QCoreApplication::instance());
}

// The range also guards loading: QSpinBox clamps setValue(), so a stored grid step of 40 shows as
// 32, and 32 is what ApplySettings() then stores. The step concerns the arrows only: with a
// minimum of 1 and a step of 10 they go from 1 to 11, while 7 can still be typed.
QSpinBox *spin(QWidget *parent, const char *name, int min, int max, int step = 1) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setSingleStep(step);
    // Holding an arrow down speeds up the change, which matters for wide ranges such as 1 to
    // 3600000.
    s->setAccelerated(true);
    return s;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &text) {
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// A number field with its caption before and its unit after.
void row(QGridLayout *grid, int r, const QString &caption, QWidget *field, const QString &unit = {}) {
    // The labels are created without a parent; the layout gives them to the widget it is installed
    // on, which then deletes them. The grid must therefore already belong to a page or group box.
    grid->addWidget(new QLabel(caption), r, 0);
    grid->addWidget(field, r, 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit), r, 2);
}

// The object name is more than a label: done() stores it as the last page shown and the
// constructor looks the page up by it. After a rename the stored name is no longer found and the
// dialog opens on the project's page.
QWidget *page(QTabWidget *tabs, const char *name, const QString &caption) {
    auto *w = new QWidget(tabs);
    w->setObjectName(QLatin1String(name));
    tabs->addTab(w, caption);
    return w;
}

QString registryKey() {
    return QString::fromLatin1(kJVisionRegistryKey);
}

} // namespace

// The order matters: pages and buttons first, then load(), then the handlers, then the choice of
// page, and last the reset of the Применить button and of ProjectChanged.
TOptionsForm::TOptionsForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Параметры"));
    auto *outer = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(PageControl);

    // "Общие"
    {
        QWidget *p = page(PageControl, "GeneralTabSheet", QStringLiteral("Общие"));
        auto *g = new QGridLayout(p);
        MagnifierStepEdit = spin(p, "MagnifierStepEdit", 1, 100, 10);
        MaxScaleEdit = spin(p, "MaxScaleEdit", 100, 999, 50);
        MaxLoadedEdit = spin(p, "MaxLoadedEdit", 2, 100);
        GridXEdit = spin(p, "GridXEdit", 2, 32, 2);
        GridYEdit = spin(p, "GridYEdit", 2, 32, 2);
        UndoDepthEdit = spin(p, "UndoDepthEdit", 5, 10000, 100);
        StoreScaleCheckBox = check(p, "StoreScaleCheckBox", QStringLiteral("Запоминать масштаб каждой мнемосхемы"));
        DisplayGridCheckBox = check(p, "DisplayGridCheckBox", QStringLiteral("Показывать сетку в режиме настройки"));
        SnapToGridCheckBox = check(p, "SnapToGridCheckBox", QStringLiteral("Привязка к сетке"));
        row(g, 0, QStringLiteral("Шаг изменения масштаба"), MagnifierStepEdit, QStringLiteral("%"));
        row(g, 1, QStringLiteral("Максимальный масштаб"), MaxScaleEdit, QStringLiteral("%"));
        g->addWidget(StoreScaleCheckBox, 2, 0, 1, 3);
        row(g, 3, QStringLiteral("Хранить в памяти не более"), MaxLoadedEdit, QStringLiteral("мнемосхем"));
        g->addWidget(DisplayGridCheckBox, 4, 0, 1, 3);
        g->addWidget(SnapToGridCheckBox, 5, 0, 1, 3);
        row(g, 6, QStringLiteral("Шаг сетки по X"), GridXEdit);
        row(g, 7, QStringLiteral("Шаг сетки по Y"), GridYEdit);
        row(g, 8, QStringLiteral("Список отмены при настройке на"), UndoDepthEdit, QStringLiteral("шагов"));
        // The empty row below the last field takes all the spare height, so the fields stay
        // together at the top of the page.
        g->setRowStretch(9, 1);
    }
    // "Настройки проекта"
    {
        QWidget *p = page(PageControl, "ProjectTabSheet", QStringLiteral("Настройки проекта"));
        auto *g = new QGridLayout(p);
        PollingPeriodEdit = spin(p, "PollingPeriodEdit", 1, 3600000, 100);
        // A time-out of 0 makes every control write fail: the least is one second.
        ControlTimeOutEdit = spin(p, "ControlTimeOutEdit", 1, 999);
        BestFitCheckBox = check(p, "BestFitCheckBox", QStringLiteral("Автовыбор масштаба при загрузке мнемосхемы"));
        LockBottomDockCheckBox =
            check(p, "LockBottomDockCheckBox", QStringLiteral("Запретить 'отлипание' окон расширения"));
        FixedHeightsCheckBox =
            check(p, "FixedHeightsCheckBox", QStringLiteral("Фиксированные размеры панели расширений"));
        // The two heights may be entered in either order, since ApplySettings() sorts them. The
        // smaller one can't exceed 500, the limit of this field, so it fits here again at the next
        // load.
        Height1Edit = spin(p, "Height1Edit", 62, 500);
        Height2Edit = spin(p, "Height2Edit", 62, 1000);
        PlugInsMenuCheckBox =
            check(p, "PlugInsMenuCheckBox", QStringLiteral("Меню расширений только в режиме настройки"));
        ShowMainMenuCheckBox =
            check(p, "ShowMainMenuCheckBox", QStringLiteral("Меню при переходе в нормальный видеорежим"));
        DisableHotKeysCheckBox =
            check(p, "DisableHotKeysCheckBox", QStringLiteral("Запретить F3, F7, F8, F9, F10 в рабочем режиме"));
        BkColorToPrintCheckBox =
            check(p, "BkColorToPrintCheckBox", QStringLiteral("При печати игнорировать цвет фона мнемосхемы"));
        AlarmColorsButton = new QPushButton(QStringLiteral("Настройка сигнализирующих цветов"), p);
        AlarmColorsButton->setObjectName(QStringLiteral("AlarmColorsButton"));
        row(g, 0, QStringLiteral("Период опроса параметров"), PollingPeriodEdit, QStringLiteral("мсек"));
        row(g, 1, QStringLiteral("Тайм-аут при управлении"), ControlTimeOutEdit, QStringLiteral("сек"));
        g->addWidget(BestFitCheckBox, 2, 0, 1, 3);
        g->addWidget(LockBottomDockCheckBox, 3, 0, 1, 3);
        g->addWidget(FixedHeightsCheckBox, 4, 0, 1, 3);
        row(g, 5, QStringLiteral("Высота 1"), Height1Edit);
        row(g, 6, QStringLiteral("Высота 2"), Height2Edit);
        g->addWidget(PlugInsMenuCheckBox, 7, 0, 1, 3);
        g->addWidget(ShowMainMenuCheckBox, 8, 0, 1, 3);
        g->addWidget(DisableHotKeysCheckBox, 9, 0, 1, 3);
        g->addWidget(BkColorToPrintCheckBox, 10, 0, 1, 3);
        g->addWidget(AlarmColorsButton, 11, 0, 1, 3);
        g->setRowStretch(12, 1);
    }
    // "Подтверждения"
    {
        QWidget *p = page(PageControl, "ConfirmTabSheet", QStringLiteral("Подтверждения"));
        auto *l = new QVBoxLayout(p);
        CloseConfirmCheckBox = check(p, "CloseConfirmCheckBox", QStringLiteral("Подтверждение выхода"));
        MnemoDeleteConfirmCheckBox =
            check(p, "MnemoDeleteConfirmCheckBox", QStringLiteral("Подтверждение удаления мнемосхем"));
        MODeleteConfirmCheckBox =
            check(p, "MODeleteConfirmCheckBox", QStringLiteral("Подтверждение удаления объектов"));
        l->addWidget(CloseConfirmCheckBox);
        l->addWidget(MnemoDeleteConfirmCheckBox);
        l->addWidget(MODeleteConfirmCheckBox);
        l->addStretch();
    }
    // "Дополнительно"
    {
        QWidget *p = page(PageControl, "AdvancedTabSheet", QStringLiteral("Дополнительно"));
        auto *g = new QGridLayout(p);
        OneCopyCheckBox = check(p, "OneCopyCheckBox", QStringLiteral("Запрещать запуск второй копии приложения"));
        SplashCheckBox = check(p, "SplashCheckBox", QStringLiteral("Заставка при запуске"));
        SoundCheckBox = check(p, "SoundCheckBox", QStringLiteral("Звуки при запуске и завершении"));
        AlphaBlendCheckBox = check(p, "AlphaBlendCheckBox", QStringLiteral("Все окна полупрозрачные"));
        AlphaValueEdit = spin(p, "AlphaValueEdit", 125, 250);
        RemCheckBox = check(p, "RemCheckBox", QStringLiteral("(кроме данного)"));
        AutoChangeCheckBox = check(p, "AutoChangeCheckBox", QStringLiteral("Автолистание мнемосхем через"));
        AutoChangeEdit = spin(p, "AutoChangeEdit", 1, 1000);
        TaskbarCheckBox = check(p, "TaskbarCheckBox", QStringLiteral("Отображать плавающие окна в панели задач"));
        HidePasspInfoCheckBox =
            check(p, "HidePasspInfoCheckBox", QStringLiteral("Не выводить окно с информацией о паспорте"));
        DockTreeCheckBox = check(p, "DockTreeCheckBox", QStringLiteral("Пристыковать дерево проекта"));
        DockWidthEdit = spin(p, "DockWidthEdit", 205, 1024);
        LogCheckBox = check(p, "LogCheckBox", QStringLiteral("Локальный лог работы"));
        LogLimitEdit = spin(p, "LogLimitEdit", 1, 1048576);
        // Counts the grid rows. A widget placed with r shares its row with the next one; r++ on
        // the last widget of a row moves on to the next row.
        int r = 0;
        g->addWidget(OneCopyCheckBox, r++, 0, 1, 3);
        g->addWidget(SplashCheckBox, r++, 0, 1, 3);
        g->addWidget(SoundCheckBox, r++, 0, 1, 3);
        g->addWidget(AlphaBlendCheckBox, r, 0);
        g->addWidget(RemCheckBox, r++, 1, 1, 2);
        row(g, r++, QStringLiteral("Коэффициент прозрачности"), AlphaValueEdit);
        g->addWidget(AutoChangeCheckBox, r, 0);
        g->addWidget(AutoChangeEdit, r, 1);
        g->addWidget(new QLabel(QStringLiteral("сек")), r++, 2);
        g->addWidget(TaskbarCheckBox, r++, 0, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("(Требуется перезагрузка программы)")), r++, 0, 1, 3);
        g->addWidget(HidePasspInfoCheckBox, r++, 0, 1, 3);
        g->addWidget(DockTreeCheckBox, r, 0);
        g->addWidget(new QLabel(QStringLiteral("(требуется перезагрузка)")), r++, 1, 1, 2);
        row(g, r++, QStringLiteral("Ширина"), DockWidthEdit);
        g->addWidget(LogCheckBox, r++, 0, 1, 3);
        row(g, r++, QStringLiteral("Максимальный размер лог-файла"), LogLimitEdit, QStringLiteral("Кб"));
        g->setRowStretch(r, 1);
    }
    // "Playback"
    {
        QWidget *p = page(PageControl, "PlaybackTabSheet", QStringLiteral("Playback"));
        auto *l = new QVBoxLayout(p);
        DisablePlaybackCheckBox =
            check(p, "DisablePlaybackCheckBox", QStringLiteral("Запретить режим просмотра истории"));
        l->addWidget(DisablePlaybackCheckBox);
        // Both radio buttons have this box as parent, which is what makes Qt treat them as
        // exclusive. Disabling the box disables everything in it at once.
        NavigationGroup = new QGroupBox(QStringLiteral(" Тип навигации по истории "), p);
        NavigationGroup->setObjectName(QStringLiteral("NavigationGroup"));
        auto *ng = new QGridLayout(NavigationGroup);
        AnyRadioButton = new QRadioButton(QStringLiteral("Произвольный"), NavigationGroup);
        AnyRadioButton->setObjectName(QStringLiteral("AnyRadioButton"));
        ByParamRadioButton = new QRadioButton(QStringLiteral("По параметру"), NavigationGroup);
        ByParamRadioButton->setObjectName(QStringLiteral("ByParamRadioButton"));
        DeltaSecEdit = spin(NavigationGroup, "DeltaSecEdit", 1, 3000000);
        PasspFrame = new TSelectPassp_Frame(NavigationGroup);
        ng->addWidget(AnyRadioButton, 0, 0);
        ng->addWidget(new QLabel(QStringLiteral("Шаг по времени")), 1, 0);
        ng->addWidget(DeltaSecEdit, 1, 1);
        ng->addWidget(new QLabel(QStringLiteral("сек")), 1, 2);
        ng->addWidget(ByParamRadioButton, 2, 0);
        ng->addWidget(PasspFrame, 3, 0, 1, 3);
        l->addWidget(NavigationGroup);
        l->addWidget(new QLabel(QStringLiteral("Изменения вступят в силу после перезагрузки приложения")));
        l->addStretch();
    }

    // Supplies the three button pointers that the connections below use, so it has to come before
    // them.
    jv::addDialogButtons(outer, this, OkButton, CancelButton, &ApplyButton);

    // The dialog's own translucency.
    const TJVSettings &s = JVSettings();
    if (s.RemCheckBoxChecked)
        jv::applyTranslucency(this, false, 255);
    else
        jv::applyTranslucency(this);
    jv::makeDraggable(this);

    // Must run before the handlers are connected: setValue() and setChecked() emit the same
    // signals as the user's edits, and filling in the fields would otherwise pass for changes.
    load();

    // Change handlers: program settings enable Применить, project settings mark the project too.
    for (QSpinBox *e : {MagnifierStepEdit, MaxScaleEdit, MaxLoadedEdit, GridXEdit, GridYEdit, UndoDepthEdit,
                        AlphaValueEdit, AutoChangeEdit, LogLimitEdit})
        connect(e, &QSpinBox::valueChanged, this, [this] { programChanged(); });
    for (QCheckBox *c :
         {StoreScaleCheckBox, DisplayGridCheckBox, SnapToGridCheckBox, CloseConfirmCheckBox, MnemoDeleteConfirmCheckBox,
          MODeleteConfirmCheckBox, OneCopyCheckBox, SplashCheckBox, SoundCheckBox, AlphaBlendCheckBox, RemCheckBox,
          AutoChangeCheckBox, TaskbarCheckBox, HidePasspInfoCheckBox, DockTreeCheckBox, LogCheckBox})
        connect(c, &QCheckBox::toggled, this, [this] { programChanged(); });
    for (QSpinBox *e : {PollingPeriodEdit, ControlTimeOutEdit, Height1Edit, Height2Edit, DeltaSecEdit, DockWidthEdit})
        connect(e, &QSpinBox::valueChanged, this, [this] { projectChanged(); });
    for (QCheckBox *c : {BestFitCheckBox, LockBottomDockCheckBox, FixedHeightsCheckBox, PlugInsMenuCheckBox,
                         ShowMainMenuCheckBox, DisableHotKeysCheckBox, BkColorToPrintCheckBox, DisablePlaybackCheckBox})
        connect(c, &QCheckBox::toggled, this, [this] { projectChanged(); });
    for (QRadioButton *r : {AnyRadioButton, ByParamRadioButton})
        connect(r, &QRadioButton::toggled, this, [this] { projectChanged(); });
    // The frame reports through a plain callback instead of a signal. It is set after load() for
    // the same reason as the connections.
    PasspFrame->OnChange = [this] { projectChanged(); };
    // A second handler on this field, beside projectChanged(). It records that the user gave a
    // time-out, which ApplySettings() needs to tell a shown 1 from a stored 0.
    connect(ControlTimeOutEdit, &QSpinBox::valueChanged, this, [this] { timeOutTouched_ = true; });
    // The project is marked only when the colours dialog returns true; otherwise the state of
    // Применить stays as it was.
    connect(AlarmColorsButton, &QPushButton::clicked, this, [this] {
        if (AdjustAlarmColors(this))
            projectChanged();
    });
    // The settings are applied before accept(), so they are in force by the time exec() returns to
    // the caller.
    connect(OkButton, &QPushButton::clicked, this, [this] {
        ApplySettings();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog stays open. ApplyTag remembers that settings were applied, so that leaving with
    // Cancel afterwards still counts as a change in ShowOptionsDialog().
    connect(ApplyButton, &QPushButton::clicked, this, [this] {
        ApplySettings();
        ApplyButton->setEnabled(false);
        ApplyTag = 666;
    });

    // The page last shown, when it is there, else the project's page.
    const QString tab = platform::RegistryKey(registryKey()).readString(QStringLiteral("OptionsTab"));
    // An empty name is ruled out first, because findChild() with an empty name would match any
    // child widget. An unknown name gives a null pointer, for which indexOf() returns -1, and the
    // fallback below takes over.
    int index = tab.isEmpty() ? -1 : PageControl->indexOf(PageControl->findChild<QWidget *>(tab));
    if (index < 0 || !PageControl->isTabVisible(index))
        index = PageControl->indexOf(PageControl->findChild<QWidget *>(QStringLiteral("ProjectTabSheet")));
    PageControl->setCurrentIndex(index);

    ApplyButton->setEnabled(false);
    ProjectChanged = false;
}

TOptionsForm::~TOptionsForm() = default;

// Copies both stores into the fields and ends with applyEnabling(), since no handler is connected
// yet to do that. Values outside a field's range are shown as its nearest bound.
void TOptionsForm::load() {
    const TJVSettings &s = JVSettings();
    const TProjectOptions &o = ProjectOptions();
    MagnifierStepEdit->setValue(s.MagnifierStep);
    // The scale is stored as a factor and shown in percent. Rounding is needed because a factor
    // such as 1.15 times 100 can come out just below 115, and truncation would then show 114.
    MaxScaleEdit->setValue(int(std::lround(s.MaxMnemoScale * 100)));
    StoreScaleCheckBox->setChecked(s.StoreMnemoScalePos);
    MaxLoadedEdit->setValue(s.MaxLoadedMnemoQuan);
    DisplayGridCheckBox->setChecked(s.DisplayGrid);
    SnapToGridCheckBox->setChecked(s.SnapToGrid);
    GridXEdit->setValue(s.GridSizeX);
    GridYEdit->setValue(s.GridSizeY);
    UndoDepthEdit->setValue(s.UndoDepth);

    PollingPeriodEdit->setValue(o.PollingPeriod);
    // A stored 0 shows as 1, the least this field allows. The stored value itself is left alone
    // here.
    ControlTimeOutEdit->setValue(o.ControlTimeOut);
    BestFitCheckBox->setChecked(o.Default_BestFit);
    LockBottomDockCheckBox->setChecked(o.LockBottomDock);
    FixedHeightsCheckBox->setChecked(o.FixedBottomDockSiteHeight);
    Height1Edit->setValue(o.MinBottomDockSiteHeight);
    Height2Edit->setValue(o.MaxBottomDockSiteHeight);
    PlugInsMenuCheckBox->setChecked(o.PlugInsMenuInAdjustOnly);
    ShowMainMenuCheckBox->setChecked(o.ShowMainMenuInNormalMode);
    DisableHotKeysCheckBox->setChecked(o.DisableSomeHotKeysInWorkMode);
    BkColorToPrintCheckBox->setChecked(o.ChangeBkColorToPrint);

    CloseConfirmCheckBox->setChecked(s.CloseConfirm);
    MnemoDeleteConfirmCheckBox->setChecked(s.MnemoDeleteConfirm);
    MODeleteConfirmCheckBox->setChecked(s.MODeleteConfirm);

    OneCopyCheckBox->setChecked(s.OneCopy);
    SplashCheckBox->setChecked(s.Splash);
    SoundCheckBox->setChecked(s.Sound);
    // Without layered windows both boxes are cleared and the first is locked. applyEnabling()
    // never touches the enabled state of AlphaBlendCheckBox, so it stays locked, and with it
    // unchecked the value field and RemCheckBox are disabled too. ApplySettings() then stores both
    // as off.
    if (jv::layeredWindowsOffered()) {
        AlphaBlendCheckBox->setChecked(s.AlphaBlend);
        RemCheckBox->setChecked(s.RemCheckBoxChecked);
    } else {
        AlphaBlendCheckBox->setChecked(false);
        RemCheckBox->setChecked(false);
        AlphaBlendCheckBox->setEnabled(false);
    }
    AlphaValueEdit->setValue(s.AlphaBlendValue);
    AutoChangeCheckBox->setChecked(s.AutoMnemoChange);
    AutoChangeEdit->setValue(s.AutoMnemoChangeIntervalSec);
    TaskbarCheckBox->setChecked(s.PopUpFormHasTaskbarButton);
    HidePasspInfoCheckBox->setChecked(s.HidePasspInfoForm);
    DockTreeCheckBox->setChecked(s.DockProjectTree);
    DockWidthEdit->setValue(s.DockProjectTreeWidth);
    LogCheckBox->setChecked(LogSetting);
    // The limit is kept in bytes and shown in whole Кб. A limit of 5000 bytes shows as 4, and one
    // of 500 bytes divides to 0 and is raised to 1. Applying writes the shown number times 1024,
    // so 5000 becomes 4096.
    LogLimitEdit->setValue(int(std::clamp<int64_t>(LogLimitSetting / 1024, 1, 1048576)));

    DisablePlaybackCheckBox->setChecked(o.DisablePlayback);
    // Exactly one of the pair is set to true. The false call has no effect on a button that is
    // still unchecked, so the order of these two lines doesn't matter.
    AnyRadioButton->setChecked(o.PlaybackAny);
    ByParamRadioButton->setChecked(!o.PlaybackAny);
    DeltaSecEdit->setValue(o.PlaybackDeltaSec);
    PasspFrame->Kind = 0;
    PasspFrame->Show(o.PlaybackPasspHead);
    applyEnabling();
}

// Derives the enabled state of dependent fields from the check boxes alone, so it can be called at
// any time and in any number. A disabled field keeps its value, and ApplySettings() still stores
// it.
void TOptionsForm::applyEnabling() {
    StoreScaleCheckBox->setEnabled(!BestFitCheckBox->isChecked());
    // The grid steps serve both drawing the grid and snapping to it, so either box is enough to
    // enable them.
    const bool grid = DisplayGridCheckBox->isChecked() || SnapToGridCheckBox->isChecked();
    GridXEdit->setEnabled(grid);
    GridYEdit->setEnabled(grid);
    Height1Edit->setEnabled(FixedHeightsCheckBox->isChecked());
    Height2Edit->setEnabled(FixedHeightsCheckBox->isChecked());
    const bool alpha = AlphaBlendCheckBox->isChecked();
    AlphaValueEdit->setEnabled(alpha);
    RemCheckBox->setEnabled(alpha);
    AutoChangeEdit->setEnabled(AutoChangeCheckBox->isChecked());
    DockWidthEdit->setEnabled(DockTreeCheckBox->isChecked());
    LogLimitEdit->setEnabled(LogCheckBox->isChecked());
    // While the box is disabled, Qt keeps its children disabled whatever the next two lines ask
    // for; their own states take effect once playback is allowed again.
    NavigationGroup->setEnabled(!DisablePlaybackCheckBox->isChecked());
    DeltaSecEdit->setEnabled(AnyRadioButton->isChecked());
    PasspFrame->setEnabled(ByParamRadioButton->isChecked());
}

void TOptionsForm::programChanged() {
    applyEnabling();
    ApplyButton->setEnabled(true);
}

// Sets the flag that lets ApplySettings() pass its early return, then does what a program setting
// does. A new project field must be connected here, or an edit of it alone won't reach the project
// file.
void TOptionsForm::projectChanged() {
    ProjectChanged = true;
    programChanged();
}

// Stores the fields and brings running parts of the program into line. Program settings are taken
// over on each call; the project part runs only when ProjectChanged is set. The main window may be
// absent, hence the checks of main.
void TOptionsForm::ApplySettings() {
    TJVSettings &s = JVSettings();
    TProjectOptions &o = ProjectOptions();
    TMainForm *main = MainForm();

    // 1. Translucency of every window, this one opaque when asked.
    const bool alpha = AlphaBlendCheckBox->isChecked();
    const int alphaValue = AlphaValueEdit->value();
    // Compared before storing, so the other windows are touched only on a real change. The new
    // values are stored before the loop because applyTranslucency() is handed only the window.
    // Hidden windows are skipped, and this dialog is dealt with separately below.
    if (alpha != s.AlphaBlend || alphaValue != s.AlphaBlendValue) {
        s.AlphaBlend = alpha;
        // The field's range of 125 to 250 keeps the value within a byte.
        s.AlphaBlendValue = uint8_t(alphaValue);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible())
                jv::applyTranslucency(w);
    }
    s.RemCheckBoxChecked = RemCheckBox->isChecked();
    if (s.RemCheckBoxChecked)
        jv::applyTranslucency(this, false, 255);
    else
        jv::applyTranslucency(this);

    // 2.
    s.Sound = SoundCheckBox->isChecked();
    s.Splash = SplashCheckBox->isChecked();
    s.OneCopy = OneCopyCheckBox->isChecked();
    // Written to the registry at once. A failure is swallowed so that the remaining settings are
    // still applied; the value in memory stands either way.
    try {
        platform::RegistryKey(registryKey()).writeBool(QStringLiteral("OneCopy"), s.OneCopy);
    } catch (...) {
    }
    // 3.
    LogSetting = LogCheckBox->isChecked();
    LogLimitSetting = int64_t(LogLimitEdit->value()) * 1024;
    s.CloseConfirm = CloseConfirmCheckBox->isChecked();
    // The grid and snap values have to be stored before Sync() below, which is given no arguments.
    // The steps, 2 to 32, fit into a byte.
    s.DisplayGrid = DisplayGridCheckBox->isChecked();
    s.SnapToGrid = SnapToGridCheckBox->isChecked();
    s.GridSizeX = uint8_t(GridXEdit->value());
    s.GridSizeY = uint8_t(GridYEdit->value());
    // The designer of the current mimic takes the snap switch and the grid steps at once.
    if (CurrentMnemo() && MnemoEditor())
        MnemoEditor()->Sync();
    // 4.
    s.MagnifierStep = MagnifierStepEdit->value();
    s.MaxMnemoScale = MaxScaleEdit->value() / 100.0;
    s.MnemoDeleteConfirm = MnemoDeleteConfirmCheckBox->isChecked();
    s.MODeleteConfirm = MODeleteConfirmCheckBox->isChecked();
    o.ChangeBkColorToPrint = BkColorToPrintCheckBox->isChecked();
    o.Default_BestFit = BestFitCheckBox->isChecked();
    s.MaxLoadedMnemoQuan = MaxLoadedEdit->value();
    // 5. Automatic change, the grid of the mimic in set-up mode.
    s.AutoMnemoChange = AutoChangeCheckBox->isChecked();
    s.AutoMnemoChangeIntervalSec = AutoChangeEdit->value();
    if (main) {
        // The timer counts in milliseconds: 30 in the field gives 30000. In set-up mode only the
        // interval changes, and the timer is neither started nor stopped here.
        main->AutoMnemoChangeTimer.setInterval(s.AutoMnemoChangeIntervalSec * 1000);
        if (!jv::Program().AdjustMode) {
            if (s.AutoMnemoChange)
                main->AutoMnemoChangeTimer.start();
            else
                main->AutoMnemoChangeTimer.stop();
        }
    }
    if (jv::Program().AdjustMode)
        if (TMnemo *m = CurrentMnemo()) {
            m->RedrawBackground();
            m->update();
        }
    // 6.
    s.StoreMnemoScalePos = StoreScaleCheckBox->isChecked();
    s.PopUpFormHasTaskbarButton = TaskbarCheckBox->isChecked();
    s.HidePasspInfoForm = HidePasspInfoCheckBox->isChecked();
    s.UndoDepth = UndoDepthEdit->value();
    s.DockProjectTree = DockTreeCheckBox->isChecked();
    s.DockProjectTreeWidth = DockWidthEdit->value();
    if (main && main->RightPanel && main->RightPanel->isVisible())
        main->RightPanel->setFixedWidth(s.DockProjectTreeWidth);

    // 7. The project's settings, written to the project file.
    if (!ProjectChanged)
        return;
    // From here on only with ProjectChanged set. Default_BestFit and ChangeBkColorToPrint were
    // stored above already, but they too reach the file only through this part, and their boxes
    // set the flag.
    const int period = PollingPeriodEdit->value();
    // An unchanged period leaves the running polling groups alone. On a change, each mimic in the
    // list with a group number of 0 or more gets the new period and then a start request; negative
    // numbers and null entries are skipped.
    if (period != o.PollingPeriod) {
        o.PollingPeriod = period;
        if (AcqSrvClntDLL::Bound()) {
            for (int i = 0; i < MnemoList().Count(); ++i) {
                TMnemo *m = MnemoList().Item(i);
                if (m && m->NormalGroup >= 0) {
                    AcqSrvClntDLL::SETPERIODOPROS(appWindow(), m->NormalGroup, o.PollingPeriod);
                    AcqSrvClntDLL::NEEDSTART(appWindow(), m->NormalGroup);
                }
            }
        }
        // Called after the new period is stored, since the call itself carries no value.
        if (T_JVControl *host = JVControl())
            host->PollPeriodChanged();
    }
    // A 0 read from the project file stays unless the field was changed (it cannot show 0).
    if (timeOutTouched_ || o.ControlTimeOut != 0)
        o.ControlTimeOut = ControlTimeOutEdit->value();
    o.LockBottomDock = LockBottomDockCheckBox->isChecked();
    o.FixedBottomDockSiteHeight = FixedHeightsCheckBox->isChecked();
    // Puts the pair in order, so that the stored minimum never exceeds the maximum: 300 and 200
    // are stored as 200 and 300.
    int h1 = Height1Edit->value(), h2 = Height2Edit->value();
    if (h2 < h1)
        std::swap(h1, h2);
    o.MinBottomDockSiteHeight = h1;
    o.MaxBottomDockSiteHeight = h2;
    o.PlugInsMenuInAdjustOnly = PlugInsMenuCheckBox->isChecked();
    o.ShowMainMenuInNormalMode = ShowMainMenuCheckBox->isChecked();
    o.DisableSomeHotKeysInWorkMode = DisableHotKeysCheckBox->isChecked();
    // With fixed heights the dock may stay at the larger one; at any other height it is set to the
    // smaller. For 100 and 300, a dock at 300 is kept and one at 180 goes to 100. The calls that
    // follow come after the options above are stored.
    if (main) {
        if (o.FixedBottomDockSiteHeight && main->BottomDockSite &&
            main->BottomDockSite->height() != o.MaxBottomDockSiteHeight)
            main->SetBottomDockHeight(o.MinBottomDockSiteHeight);
        main->LayoutBottomDock();
        if (main->PlugInsMenu && !jv::Program().AdjustMode)
            main->PlugInsMenu->menuAction()->setVisible(!main->PlugInsMenu->isEmpty() && !o.PlugInsMenuInAdjustOnly);
        main->SetWorkShortCuts(jv::Program().AdjustMode);
        main->ApplyViewOptions();
    }
    o.DisablePlayback = DisablePlaybackCheckBox->isChecked();
    o.PlaybackDeltaSec = DeltaSecEdit->value();
    o.PlaybackAny = AnyRadioButton->isChecked();
    o.PlaybackPasspHead = PasspFrame->Head();
    // Without a project file the options hold in memory only.
    if (!jv::Program().ProjectFile.isEmpty())
        WriteProjectOptions(false);
    // Cleared so that OK after Применить doesn't run the project part again unless another project
    // field was edited in between.
    ProjectChanged = false;
}

// QDialog sends both accept() and reject() through here, so the page is remembered after Cancel as
// well. A failed registry write is ignored, because the dialog must still close.
void TOptionsForm::done(int result) {
    if (QWidget *w = PageControl->currentWidget()) {
        try {
            platform::RegistryKey(registryKey()).writeString(QStringLiteral("OptionsTab"), w->objectName());
        } catch (...) {
        }
    }
    QDialog::done(result);
}

// Runs the dialog modally over the active window. The result is true after OK, and also when
// Применить was used before a Cancel, because those settings are already in force. An exception
// that arrives here gives false.
bool ShowOptionsDialog() {
    try {
        TOptionsForm form(QApplication::activeWindow());
        const int r = form.exec();
        return r == QDialog::Accepted || form.ApplyTag == 666;
    } catch (...) {
        return false;
    }
}
