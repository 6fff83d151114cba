/*
 * Wires a print preview widget to a tool bar, an editable scale box and a status line. Commands go
 * from the actions to the preview, and its change signals come back to UpdateActions, UpdateStatus
 * and UpdateScaleBox, so the controls are redrawn from the preview's state. Printing asks the
 * print set-up hook first, then hands the work to the engine; a failure ends in the subclass's
 * printFailed. Placement and scale are read near the end of construction and written when the
 * dialog finishes through done. The workbook and the engine are held by reference and must outlive
 * the window.
 */
#include "PreviewWindow.h"

#include "PageSetupDialog.h"
#include "PrintEngine.h"
#include "WorkbookPreview.h"

#include "Platform/Log.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace platform::report {

// Qt keeps override cursors on a stack, so these objects may nest as long as each push is matched
// by one pop.
WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Popping in the destructor restores the cursor on an early return or an exception too.
WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

// The order matters: widgets are built first, then signals connected and hooks set, and only then
// is the workbook attached and the settings restored. Signals raised by those last steps thus find
// every widget, action and connection in place.
PreviewWindow::PreviewWindow(Workbook &workbook, PrintEngine &engine, const QString &settingsKey, QWidget *parent)
    : QDialog(parent), workbook_(workbook), engine_(engine), settingsKey_(settingsKey) {
    // Set before the window is shown, because changing the flags of a visible window hides it.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    setMinimumSize(160, 220);
    resize(900, 650);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    vgrWorkbookPreview = new WorkbookPreview(this);
    vgrWorkbookPreview->setObjectName("vgrWorkbookPreview");
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    // The dialog has a size grip of its own, so the status bar's would be a second one in the same
    // corner.
    StatusBar->setSizeGripEnabled(false);
    lay->addWidget(ToolBar);
    lay->addWidget(vgrWorkbookPreview, 1);
    lay->addWidget(StatusBar);

    QStyle *st = style();
    // Takes the member pointer by reference, so that one call creates the action and stores it in
    // its field; the lists of actions further down read these fields and must come after.
    auto make = [this](QAction *&a, const char *name, const QString &caption, const QString &hint, QIcon icon,
                       QKeySequence key = {}) { a = makeAction(name, caption, hint, icon, key); };
    // The standard icon is the fallback for when the icon theme has none of that name.
    make(actPrint, "actPrint", "Печать", "Печать...", QIcon::fromTheme("document-print", st->standardIcon(QStyle::SP_DialogSaveButton)),
         QKeySequence("Ctrl+P"));
    make(actEditPageParams, "actEditPageParams", "Параметры страницы", "Параметры страницы...",
         QIcon::fromTheme("document-page-setup", st->standardIcon(QStyle::SP_FileDialogDetailedView)));
    make(actNoneTool, "actNoneTool", "Курсор", "Инструмент Курсор", QIcon::fromTheme("edit-select", st->standardIcon(QStyle::SP_ArrowUp)));
    make(actHandTool, "actHandTool", "Рука", "Инструмент Рука", QIcon::fromTheme("transform-move", st->standardIcon(QStyle::SP_DirOpenIcon)));
    make(actZoomInTool, "actZoomInTool", "Увеличить", "Инструмент Увеличть", QIcon::fromTheme("zoom-in", st->standardIcon(QStyle::SP_ArrowForward)));
    make(actZoomOutTool, "actZoomOutTool", "Уменьшить", "Инструмент Уменьшить", QIcon::fromTheme("zoom-out", st->standardIcon(QStyle::SP_ArrowBack)));
    make(actZoomPageWidth, "actZoomPageWidth", "По ширине страницы", {}, QIcon::fromTheme("zoom-fit-width", st->standardIcon(QStyle::SP_TitleBarMaxButton)));
    make(actZoomWholePage, "actZoomWholePage", "Страница целиком", {}, QIcon::fromTheme("zoom-fit-best", st->standardIcon(QStyle::SP_TitleBarNormalButton)));
    make(actZoom100Percent, "actZoom100Percent", "В натуральную величину", {}, QIcon::fromTheme("zoom-original", st->standardIcon(QStyle::SP_FileIcon)));
    make(actZoomTwoPages, "actZoomTwoPages", "Две страницы", "Две страницы", QIcon::fromTheme("view-dual", st->standardIcon(QStyle::SP_FileDialogListView)));
    make(actFirstPage, "actFirstPage", "Первая страница", {}, st->standardIcon(QStyle::SP_MediaSkipBackward));
    make(actPriorPage, "actPriorPage", "Предыдущая страница", {}, st->standardIcon(QStyle::SP_MediaSeekBackward), QKeySequence("Ctrl+Left"));
    make(actNextPage, "actNextPage", "Следующая страница", {}, st->standardIcon(QStyle::SP_MediaSeekForward), QKeySequence("Ctrl+Right"));
    make(actLastPage, "actLastPage", "Последняя страница", {}, st->standardIcon(QStyle::SP_MediaSkipForward));
    make(actExpXls, "actExpXls", "Экспорт в Excel", "Экспортировать в файл Microsoft Excel...", QIcon::fromTheme("x-office-spreadsheet", st->standardIcon(QStyle::SP_DriveFDIcon)));
    make(actExpHtml, "actExpHtml", "Экспорт в HTML", "Экспортировать в формат HTML...", QIcon::fromTheme("text-html", st->standardIcon(QStyle::SP_DriveNetIcon)));
    make(actExpTxt, "actExpTxt", "Экспорт в текстовый файл", "Экспортировать в текстовый файл...", QIcon::fromTheme("text-plain", st->standardIcon(QStyle::SP_FileLinkIcon)));
    // An action group is exclusive by default, so one mouse tool at a time is checked.
    auto *tools = new QActionGroup(this);
    for (QAction *a : {actNoneTool, actHandTool, actZoomInTool, actZoomOutTool}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    // The scale actions are checkable but not grouped: UpdateActions sets their marks from the
    // preview's scale mode, and none is marked when the mode is not one of these four.
    for (QAction *a : {actZoomPageWidth, actZoomWholePage, actZoom100Percent, actZoomTwoPages})
        a->setCheckable(true);

    vgrMultiPageButton = new MultiPageButton(this);
    vgrMultiPageButton->setObjectName("vgrMultiPageButton");
    vgrMultiPageButton->setToolTip("Несколько страниц");
    vgrMultiPageButton->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    vgrMultiPageButton->setPreview(vgrWorkbookPreview);
    CBoxScalePercent = new QComboBox(this);
    CBoxScalePercent->setObjectName("CBoxScalePercent");
    CBoxScalePercent->setEditable(true);
    // A typed percentage is applied but not added to the drop-down list.
    CBoxScalePercent->setInsertPolicy(QComboBox::NoInsert);
    CBoxScalePercent->addItems({"500", "200", "150", "100", "75", "50", "25", "10"});
    CBoxScalePercent->setMinimumContentsLength(6);
    // The filter lets eventFilter take Enter before the line edit and the combo box handle it.
    CBoxScalePercent->lineEdit()->installEventFilter(this);

    ToolBar->addAction(actPrint);
    ToolBar->addAction(actEditPageParams);
    ToolBar->addSeparator();
    for (QAction *a : {actNoneTool, actHandTool, actZoomInTool, actZoomOutTool})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a : {actZoomPageWidth, actZoomWholePage, actZoom100Percent, actZoomTwoPages})
        ToolBar->addAction(a);
    ToolBar->addWidget(vgrMultiPageButton);
    ToolBar->addWidget(CBoxScalePercent);
    ToolBar->addSeparator();
    for (QAction *a : {actFirstPage, actPriorPage, actNextPage, actLastPage})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    // No handler is connected here for the three exports, and UpdateActions leaves their enabled
    // state alone; both are up to the program that uses the window.
    for (QAction *a : {actExpXls, actExpHtml, actExpTxt})
        ToolBar->addAction(a);

    using WP = WorkbookPreview;
    // Print and page set-up are asked of the preview, and it is the preview's request signals that
    // start Print and EditPageParams. A request raised in the preview itself therefore takes the
    // same path as a tool bar click.
    connect(actPrint, &QAction::triggered, this, [this] { vgrWorkbookPreview->requestPrint(); });
    connect(actEditPageParams, &QAction::triggered, this, [this] { vgrWorkbookPreview->requestPageSetup(); });
    connect(vgrWorkbookPreview, &WP::printRequested, this, &PreviewWindow::Print);
    connect(vgrWorkbookPreview, &WP::pageSetupRequested, this, &PreviewWindow::EditPageParams);
    connect(actNoneTool, &QAction::triggered, this, [this] { vgrWorkbookPreview->setMouseTool(WP::ToolNone); });
    connect(actHandTool, &QAction::triggered, this, [this] { vgrWorkbookPreview->setMouseTool(WP::ToolHand); });
    connect(actZoomInTool, &QAction::triggered, this, [this] { vgrWorkbookPreview->setMouseTool(WP::ToolZoomIn); });
    connect(actZoomOutTool, &QAction::triggered, this, [this] { vgrWorkbookPreview->setMouseTool(WP::ToolZoomOut); });
    connect(actZoomPageWidth, &QAction::triggered, this, [this] { vgrWorkbookPreview->setScaleMode(WP::ScalePageWidth); });
    connect(actZoomWholePage, &QAction::triggered, this, [this] { vgrWorkbookPreview->setScaleMode(WP::ScaleWholePage); });
    connect(actZoom100Percent, &QAction::triggered, this, [this] {
        // The percentage is set before the mode, the same order as in ApplyScaleBox and
        // RestoreSettings.
        vgrWorkbookPreview->setScalePercent(100);
        vgrWorkbookPreview->setScaleMode(WP::ScalePercent);
    });
    connect(actZoomTwoPages, &QAction::triggered, this, [this] { vgrWorkbookPreview->setScaleMode(WP::ScaleTwoPages); });
    connect(actFirstPage, &QAction::triggered, vgrWorkbookPreview, &WP::firstPage);
    connect(actPriorPage, &QAction::triggered, vgrWorkbookPreview, &WP::priorPage);
    connect(actNextPage, &QAction::triggered, vgrWorkbookPreview, &WP::nextPage);
    connect(actLastPage, &QAction::triggered, vgrWorkbookPreview, &WP::lastPage);
    // The activated signal comes from a user's choice, not from setEditText, so UpdateScaleBox can
    // rewrite the text without starting another zoom.
    connect(CBoxScalePercent, &QComboBox::activated, this, [this](int) { ApplyScaleBox(); });
    // The signals share one list, so they must have the same signature; one that differs needs a
    // connection of its own.
    for (auto sig : {&WP::activePageChanged, &WP::activeWorksheetChanged, &WP::pageCountChanged})
        connect(vgrWorkbookPreview, sig, this, [this] {
            UpdateStatus();
            UpdateActions();
        });
    connect(vgrWorkbookPreview, &WP::scaleChanged, this, [this] {
        UpdateScaleBox();
        UpdateActions();
    });
    // Connected through a pointer to a virtual method, so a subclass's override of UpdateActions
    // is the one called once the subclass is constructed.
    connect(vgrWorkbookPreview, &WP::scaleModeChanged, this, &PreviewWindow::UpdateActions);
    connect(vgrWorkbookPreview, &WP::mouseToolChanged, this, &PreviewWindow::UpdateActions);

    // The hook counts the pages each time it runs, so the dialog's limit follows changes made to
    // the workbook or its page set-up meanwhile.
    PrintSetup = [this] { return execPrintSetup(engine_, workbookPageCount(workbook_), this); };
    PageSetup = [this] {
        // The sheet is looked up at call time; with no active sheet the hook returns false and
        // opens nothing.
        Worksheet *ws = vgrWorkbookPreview->activeSheet();
        return ws && editPageSetup(*ws, this);
    };
    OpenFile = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };

    vgrWorkbookPreview->setWorkbook(&workbook_);
    RestoreSettings();
    // Refreshed by hand, so the controls are right even if the steps above raised no signal. In a
    // constructor the virtual UpdateActions resolves to this class's version; a subclass that
    // overrides it has to call its own after this constructor.
    UpdateStatus();
    UpdateScaleBox();
    UpdateActions();
    vgrWorkbookPreview->setFocus();
}

PreviewWindow::~PreviewWindow() {
    // The preview is a child widget, deleted by the base class only after this body. Detaching the
    // workbook here keeps the preview from referring to it during the rest of the teardown.
    vgrWorkbookPreview->setWorkbook(nullptr);
}

QAction *PreviewWindow::makeAction(const char *name, const QString &caption, const QString &hint, const QIcon &icon,
                                   const QKeySequence &key) {
    auto *a = new QAction(icon, caption, this);
    // The object name is also part of the settings key for the scale actions
    // ("actZoomPageWidth.Checked"), so renaming one loses its stored value.
    a->setObjectName(name);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    // Adding the action to the window itself makes its shortcut work independently of the tool
    // bar.
    addAction(a);
    return a;
}

// Derives the enabled and checked states from the preview alone, so it may be called at any time
// and any number of times. A subclass with actions of its own extends it.
void PreviewWindow::UpdateActions() {
    using A = WorkbookPreview::Action;
    using WP = WorkbookPreview;
    const WP &p = *vgrWorkbookPreview;
    actPrint->setEnabled(p.isActionAllowed(A::Print));
    actEditPageParams->setEnabled(p.isActionAllowed(A::PageSetup));
    actZoomPageWidth->setEnabled(p.isActionAllowed(A::ZoomPageWidth));
    actZoomWholePage->setEnabled(p.isActionAllowed(A::ZoomWholePage));
    actZoom100Percent->setEnabled(p.isActionAllowed(A::ZoomPercent));
    actZoomTwoPages->setEnabled(p.isActionAllowed(A::ZoomTwoPages));
    vgrMultiPageButton->setEnabled(p.isActionAllowed(A::MultiPage));
    actFirstPage->setEnabled(p.isActionAllowed(A::FirstPage));
    actPriorPage->setEnabled(p.isActionAllowed(A::PriorPage));
    actNextPage->setEnabled(p.isActionAllowed(A::NextPage));
    actLastPage->setEnabled(p.isActionAllowed(A::LastPage));
    // setChecked emits toggled but not triggered, and the handlers listen to triggered, so marking
    // an action here does not send a command back to the preview.
    actZoomPageWidth->setChecked(p.scaleMode() == WP::ScalePageWidth);
    actZoomWholePage->setChecked(p.scaleMode() == WP::ScaleWholePage);
    actZoom100Percent->setChecked(p.scaleMode() == WP::ScalePercent);
    actZoomTwoPages->setChecked(p.scaleMode() == WP::ScaleTwoPages);
    actNoneTool->setChecked(p.mouseTool() == WP::ToolNone);
    actHandTool->setChecked(p.mouseTool() == WP::ToolHand);
    actZoomInTool->setChecked(p.mouseTool() == WP::ToolZoomIn);
    actZoomOutTool->setChecked(p.mouseTool() == WP::ToolZoomOut);
}

void PreviewWindow::UpdateStatus() {
    // The preview counts pages from 0 and the user from 1: active page 0 of 5 shows as "Страница 1
    // из 5".
    StatusBar->showMessage(QStringLiteral("Страница %1 из %2")
                               .arg(vgrWorkbookPreview->activePage() + 1)
                               .arg(vgrWorkbookPreview->pageCount()));
}

void PreviewWindow::UpdateScaleBox() {
    // Shown without decimals, so a scale of 66.67 appears as "67%" while the preview keeps the
    // exact value.
    CBoxScalePercent->setEditText(QString::number(vgrWorkbookPreview->scalePercent(), 'f', 0) + "%");
}

// Runs for a choice from the list and for Enter in the box. Choosing "75" gives 75 with ok set,
// and the preview goes to 75 in percent mode.
void PreviewWindow::ApplyScaleBox() {
    bool ok = false;
    const double percent = CBoxScalePercent->currentText().trimmed().toDouble(&ok);
    if (ok) {
        vgrWorkbookPreview->setScalePercent(percent);
        vgrWorkbookPreview->setScaleMode(WorkbookPreview::ScalePercent);
    }
    // The text is rewritten from the preview in either case: input that is not a number is
    // replaced by the current scale, and a number by the scale the preview really took.
    UpdateScaleBox();
    // Focus leaves the box, so the next keys go to the preview and not into the text.
    vgrWorkbookPreview->setFocus();
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == CBoxScalePercent->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ApplyScaleBox();
            // Returning true stops the key here, so it causes neither a second activation by the
            // combo box nor a key press in the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::keyPressEvent(QKeyEvent *event) {
    // Enter belongs to the scale box; it never closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // Other keys keep the dialog's behaviour; Escape, for one, rejects the dialog and so passes
    // through done, which saves the settings.
    QDialog::keyPressEvent(event);
}

// An empty hook means printing without asking; a hook that returns false cancels with nothing
// printed and no message.
void PreviewWindow::Print() {
    if (PrintSetup && !PrintSetup())
        return;
    PrintEngine &engine = engine_;
    QString error;
    bool ok = false;
    {
        // The inner block ends the wait cursor before printFailed runs, so a message shown there
        // has the normal cursor.
        WaitCursor cursor;
        // The engine does not know which page is on screen, so the current page is passed from
        // here. The other ranges go to printWorkbook, which applies a page range itself.
        if (engine.properties().range == PrintRange::CurrentPage)
            ok = engine.printPage(workbook_, vgrWorkbookPreview->activeWorksheet(),
                                  vgrWorkbookPreview->activePage(), &error);
        else
            ok = engine.printWorkbook(workbook_, &error);
    }
    if (!ok)
        printFailed(error);
}

void PreviewWindow::EditPageParams() {
    if (vgrWorkbookPreview->activeSheet() && PageSetup)
        PageSetup();
}

// Each value is optional and applied only when present. If reading throws, a warning is logged,
// the values already applied stay, and the window opens with defaults for the rest.
void PreviewWindow::RestoreSettings() {
    try {
        RegistryKey key(settingsKey_);
        if (key.contains("Placement"))
            restoreGeometry(key.read("Placement").toByteArray());
        if (key.contains("ScalePercent")) {
            bool ok = false;
            const double percent = key.readString("ScalePercent").toDouble(&ok);
            if (ok)
                vgrWorkbookPreview->setScalePercent(percent);
        }
        if (key.contains("ScaleMode")) {
            const qint64 mode = key.readInteger("ScaleMode", 0);
            // Guards the cast against stored numbers outside the enum; it relies on ScalePercent
            // being the lowest of these modes and ScaleTwoPages the highest.
            if (mode >= WorkbookPreview::ScalePercent && mode <= WorkbookPreview::ScaleTwoPages)
                vgrWorkbookPreview->setScaleMode(static_cast<WorkbookPreview::ScaleMode>(mode));
        }
        for (QAction *a : {actZoomPageWidth, actZoomWholePage, actZoom100Percent, actZoomTwoPages}) {
            const QString name = a->objectName() + ".Checked";
            if (key.contains(name))
                a->setChecked(key.readBool(name));
        }
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Предварительный просмотр: настройки не прочитаны: ") + e.what());
    }
}

void PreviewWindow::SaveSettings() {
    try {
        RegistryKey key(settingsKey_);
        key.write("Placement", saveGeometry());
        for (QAction *a : {actZoomPageWidth, actZoomWholePage, actZoom100Percent, actZoomTwoPages})
            key.writeBool(a->objectName() + ".Checked", a->isChecked());
        key.writeInteger("ScaleMode", vgrWorkbookPreview->scaleMode());
        key.writeString("ScalePercent", QString::number(vgrWorkbookPreview->scalePercent()));
        key.sync();
    } catch (const std::exception &e) {
        // A failure to save is only logged, so it cannot keep the window from closing.
        platform::log::warning(std::string("Предварительный просмотр: настройки не сохранены: ") + e.what());
    }
}

// Accepting, rejecting and closing a shown dialog all arrive here. Saving comes first, while the
// window still has the placement the user left; a window destroyed without passing here saves
// nothing.
void PreviewWindow::done(int result) {
    SaveSettings();
    QDialog::done(result);
}

} // namespace platform::report
