/*
 * Shows a panel of buttons that open mnemos, switch to other panels, run programs or close the
 * main window. The settings S own the panels, CurrentPanel points into that list, and a button
 * widget finds its data there through the index in its Tag. The constructor reads S, builds the
 * first view and docks the window; the destructor writes S back. Clicks, mnemo changes and the
 * options dialog all end in SetUpPanel, which either refreshes the pressed marks or retires the
 * old buttons and lays out new ones. Visibility and size are kept in S and applied again whenever
 * docking changes.
 */
#include "HxNavPanelUnit.h"

#include "HxNavPanelOptions.h"

#include "JVDocking.h"
#include "MessageBox.h"
#include "ModuleLoader.h"
#include "Platform/Color.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QToolBar>
#include <QUrl>

using namespace hxnav;

namespace {
template <class I> bool take(TJVControl *host, I *&slot) {
    slot = host->GetInterface<I>();
    return slot != nullptr;
}
const QString kCaption = QStringLiteral("Панель навигации");
} // namespace

// Fetches the interfaces one after another and stops at the first one the host lacks, so after a
// false result the later slots have not been filled by this call.
bool THxNavHost::Take(TJVControl *host) {
    return host && take(host, MnemoDialog) && take(host, ColorDialog) && take(host, FontDialog) &&
           take(host, OpenDialog) && take(host, DockSites) && take(host, Transparency) &&
           take(host, ExtensionsSettings) && take(host, Alarms) && take(host, ProjectInfo);
}

// Gives one rectangle per button, in the order of panel.Buttons, so callers can index the result
// by button number. It also stores the computed width in the button's LaidOutWidth, although the
// panel is passed as const.
QList<QRect> LayOutNavButtons(const TNavPan &panel, const TNavPanelSettings &s) {
    // A row count below 1 lays the panel out as one row; rows of no height get height 1.
    const int rows = std::max(1, s.RowCount);
    // Integer division drops the remainder: a height of 50 in 3 rows gives rows of 16 and leaves 2
    // pixels unused at the bottom.
    const int rowHeight = std::max(1, s.Height / rows);
    const platform::gdi::Font font = GdiFontOf(s.Font);
    QList<QRect> out;
    int row = 0, rowStart = 0;
    std::vector<int> widths;
    for (int i = 0; i < panel.Buttons.Count(); ++i) {
        TNavBut *b = panel.Buttons[i];
        int w = b->Width;
        if (b->AutoWidth) {
            // A caption 40 pixels wide gives 54. With a 16 pixel glyph beside it and a spacing of
            // 4 that becomes 74; with the glyph above or below, the wider of 54 and 20 wins.
            w = platform::gdi::TextExtentOf(font, b->Caption).width() + 14;
            if (!b->Glyph.isNull()) {
                if (s.Layout == THxRxSpeedButton::blGlyphLeft || s.Layout == THxRxSpeedButton::blGlyphRight)
                    w += b->Glyph.width() + s.Spacing;
                else if (s.Layout == THxRxSpeedButton::blGlyphTop || s.Layout == THxRxSpeedButton::blGlyphBottom)
                    w = std::max(w, b->Glyph.width() + 4);
            }
        }
        b->LaidOutWidth = w;
        widths.push_back(w);
        // The left edge is the sum of the widths since the row began: after buttons of 50 and 60
        // the third starts at 110.
        int left = 0;
        for (int j = rowStart; j < i; ++j)
            left += widths[size_t(j)];
        out << QRect(left, rowHeight * row, w, rowHeight);
        // CR ends the row after this button, so the next one starts at the left edge one row
        // lower. The row number is not limited by RowCount; extra breaks place buttons below the
        // panel's height.
        if (b->CR) {
            ++row;
            rowStart = i + 1;
        }
    }
    return out;
}

// Returns a reference to one shared string, filled on the first call, so an assignment through it
// changes the folder for all later lookups.
QString &THxNavPanelForm::ProgramFolder() {
    static QString folder = QString::fromStdString(platform::programFolder());
    return folder;
}

// The shared dialog hook can be replaced through the returned reference; an empty function makes
// AdjMIClick return without changes.
std::function<bool(THxNavPanelForm *)> &THxNavPanelForm::OptionsDialog() {
    static std::function<bool(THxNavPanelForm *)> dialog = [](THxNavPanelForm *w) {
        return THxNavPanelOptionsForm::Run(w);
    };
    return dialog;
}

// Names that start with a slash, or contain a drive colon with a backslash or a double backslash,
// are returned unchanged. Others are taken relative to the program folder: "bin/view" under
// "/opt/app" becomes "/opt/app/bin/view".
QString THxNavPanelForm::GetRealFN(const QString &name) {
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1String(":\\")) ||
        name.contains(QLatin1String("\\\\")))
        return name;
    // A copy, so that the added slash does not end up in the shared folder string.
    QString folder = ProgramFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

THxNavPanelForm::THxNavPanelForm(const THxNavHost &host, bool *firstShow)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), host_(host), firstShow_(firstShow) {
    setWindowTitle(kCaption);
    Image = new THxProImage(this);
    Image->SetTiled(true);
    Image->lower();
    ViewItem = new QAction(kCaption, this);
    ViewItem->setCheckable(true);
    connect(ViewItem, &QAction::triggered, this, [this] { MIClick(); });
    SettingsItem = new QAction(kCaption, this);
    connect(SettingsItem, &QAction::triggered, this, [this] { AdjMIClick(); });
    AdjPopupMenu = new QMenu(this);
    PropItem = AdjPopupMenu->addAction(QStringLiteral("Настройка"));
    connect(PropItem, &QAction::triggered, this, [this] { AdjMIClick(); });

    pugi::xml_node node;
    if (host_.ExtensionsSettings)
        host_.ExtensionsSettings->GetSettingsXMLNodeIntf(QStringLiteral("HxNavPanel"), node);
    ReadNavPanelSettings(node, S);
    const TGUID last = ReadLastLoadedNavPanelID();
    applyLooks();
    resize(S.Width, S.Height);
    ViewItem->setChecked(S.Visible);

    if (S.Panels.Count() == 0) {
        SetUpPanel(true, NullGUID);
    } else {
        // The first panel is the fallback: it stays when the remembered panel has since been
        // deleted, otherwise the next call replaces it.
        SetUpPanel(true, S.Panels[0]->ID);
        if (PanelExists(last))
            SetUpPanel(true, last);
    }
    QWidget *bottom = host_.DockSites ? host_.DockSites->GetBottomDockSite() : nullptr;
    QWidget *top = host_.DockSites ? host_.DockSites->GetTopDockSite() : nullptr;
    JVMOI::EnableDragDocking(this, bottom, top);
    if (S.DockType == dtBottom && bottom) {
        JVMOI::DockWindow(this, bottom, kCaption);
    } else if (S.DockType == dtTop && top) {
        JVMOI::DockWindow(this, top, kCaption);
        FormEndDock();
    }
    if (JVMOI::IsDocked(this)) {
        // A docked window is shown with its site; its tool bar carries the visibility at the top.
        setVisible(S.Visible);
        if (QWidget *bar = topBar())
            bar->setVisible(S.Visible);
    } else {
        setVisible(S.Visible);
    }
}

THxNavPanelForm::~THxNavPanelForm() {
    pugi::xml_node node;
    if (host_.ExtensionsSettings)
        host_.ExtensionsSettings->GetSettingsXMLNodeIntf(QStringLiteral("HxNavPanel"), node);
    // A docked panel's pos() is relative to its parent, so its corner is mapped to the screen to
    // keep both cases in the same coordinates.
    const QPoint at = isWindow() ? pos() : mapToGlobal(QPoint(0, 0));
    S.PanelLeft = at.x();
    S.PanelTop = at.y();
    // CurrentDockType looks at the live dock site, so this has to run before the window is
    // undocked below.
    WriteNavPanelSettings(node, S, CurrentDockType());
    if (CurrentPanel)
        WriteLastLoadedNavPanelID(CurrentPanel->ID);
    // Out of the dock site before the site would delete it.
    if (JVMOI::IsDocked(this))
        JVMOI::UndockWindow(this);
}

QToolBar *THxNavPanelForm::topBar() const {
    if (!host_.DockSites || JVMOI::DockSiteOf(this) != host_.DockSites->GetTopDockSite())
        return nullptr;
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *bar = qobject_cast<QToolBar *>(p))
            return bar;
    return nullptr;
}

// Derived from where the window sits now, not from S.DockType, which may be out of date after
// dragging.
int THxNavPanelForm::CurrentDockType() const {
    QWidget *site = JVMOI::DockSiteOf(this);
    if (!site || !host_.DockSites)
        return dtNone;
    if (site == host_.DockSites->GetBottomDockSite())
        return dtBottom;
    if (site == host_.DockSites->GetTopDockSite())
        return dtTop;
    return dtNone;
}

void THxNavPanelForm::applyLooks() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::color::toQColor(S.Color, QWidget::palette()));
    setPalette(pal);
    setAutoFillBackground(true);
    Image->SetPicture(S.Image);
    Image->SetTiled(S.ImageType == ptTiled);
    Image->SetStretch(S.ImageType == ptStretch);
    Image->SetCenter(S.ImageType == ptCenter);
    Image->setGeometry(rect());
}

// Includes the hidden buttons that ClearNavPanel has not destroyed yet, so callers have to skip
// those themselves.
QList<THxRxSpeedButton *> THxNavPanelForm::NavButtons() const {
    return findChildren<THxRxSpeedButton *>(Qt::FindDirectChildrenOnly);
}

bool THxNavPanelForm::PanelExists(const TGUID &id) const { return S.IndexOfPanel(id) >= 0; }

void THxNavPanelForm::SetUpPanel(bool force, const TGUID &id) {
    if (force)
        CurrentPanel = nullptr;
    TGUID current = NullGUID;
    if (host_.MnemoDialog)
        host_.MnemoDialog->GetCurrentMnemoID(current);
    TNavPan *target = nullptr;
    if (id == NullGUID)
        target = CurrentPanel;
    else if (int i = S.IndexOfPanel(id); i >= 0)
        target = S.Panels[i];
    if (!force && target == CurrentPanel && target) {
        // isVisibleTo also accepts buttons whose panel is itself hidden, so their marks stay right
        // for the next show; retired buttons fail both tests.
        for (THxRxSpeedButton *b : NavButtons())
            if (b->isVisible() || b->isVisibleTo(this)) {
                if (b->Tag >= 0 && b->Tag < target->Buttons.Count()) {
                    const TGUID dest = target->Buttons[b->Tag]->DestMnemoID;
                    b->SetDown(current != NullGUID && current == dest);
                }
            }
        return;
    }
    ClearNavPanel();
    CurrentPanel = target;
    if (!target)
        return;
    layOutButtons();
    SetAlarms(false);
}

void THxNavPanelForm::layOutButtons() {
    TNavPan *pan = CurrentPanel;
    TGUID current = NullGUID;
    if (host_.MnemoDialog)
        host_.MnemoDialog->GetCurrentMnemoID(current);
    const QList<QRect> rects = LayOutNavButtons(*pan, S);
    for (int i = 0; i < pan->Buttons.Count(); ++i) {
        const TNavBut *d = pan->Buttons[i];
        auto *b = new THxRxSpeedButton(this);
        // The Tag links the widget to its entry in CurrentPanel->Buttons; SetUpPanel, SetAlarms
        // and the click handler rely on it.
        b->Tag = i;
        b->SetGroupIndex(kGroupIndex);
        b->setCursor(Qt::PointingHandCursor);
        b->SetAllowAllUp(true);
        b->setGeometry(rects[i]);
        b->SetCaption(d->Caption);
        b->setToolTip(d->Hint);
        b->SetFlat(S.Flat);
        b->SetTransparent(S.Transparent);
        b->SetFont(S.Font);
        b->SetLayout(S.Layout);
        b->SetSpacing(S.Spacing);
        b->SetGlyph(d->Glyph);
        b->SetColor(S.Color);
        connect(b, &THxRxSpeedButton::Click, this, [this, b] { OnSpeedButtonClick(b); });
        // A button is enabled when its mnemo exists, when it leads to a panel other than this one,
        // or when it has an action. One that merely points back to its own panel is disabled.
        const int target = S.IndexOfPanel(d->DestNavPanID);
        const bool enabled = (host_.MnemoDialog && host_.MnemoDialog->MnemoExists(d->DestMnemoID)) ||
                             (target >= 0 && S.Panels[target] != pan) || d->Action != actNone;
        b->setEnabled(enabled);
        b->SetDown(current != NullGUID && current == d->DestMnemoID);
        // A child created after its parent was shown stays hidden until told otherwise, and
        // SetAlarms and ClearNavPanel treat a hidden button as retired.
        b->show();
    }
}

void THxNavPanelForm::ClearNavPanel() {
    // A button may still be handling its own click: it is hidden first and destroyed two clearings later.
    const QList<THxRxSpeedButton *> buttons = NavButtons();
    // A button is hidden by the first clearing, marked by the second and deleted by the third, so
    // a click that causes two clearings still has a live sender.
    for (int i = int(buttons.size()) - 1; i >= 0; --i) {
        THxRxSpeedButton *b = buttons[i];
        if (!b->isHidden()) {
            b->hide();
        } else if (b->Tag == kMark) {
            delete b;
        } else {
            b->Tag = kMark;
        }
    }
}

// Alarm marks are switched off in adjusting mode and worked out again on leaving it. The same flag
// decides whether the context menu opens.
void THxNavPanelForm::ChangeWorkMode(bool adjMode) {
    adjMode_ = adjMode;
    SetAlarms(adjMode);
}

void THxNavPanelForm::contextMenuEvent(QContextMenuEvent *e) {
    if (adjMode_)
        AdjPopupMenu->popup(e->globalPos());
}

void THxNavPanelForm::SetAlarms(bool off) {
    if (!CurrentPanel)
        return;
    for (THxRxSpeedButton *b : NavButtons()) {
        if (b->isHidden())
            continue;
        if (off || !S.ShowAlarms || b->Tag < 0 || b->Tag >= CurrentPanel->Buttons.Count()) {
            b->SetAlarm(false);
            continue;
        }
        const TNavBut *d = CurrentPanel->Buttons[b->Tag];
        bool alarm = false;
        // The button's own mnemo takes precedence. Without one, the button signals when some
        // button on its target panel has an alarming mnemo; panels reached from there are not
        // followed.
        if (d->DestMnemoID != NullGUID) {
            alarm = host_.Alarms && host_.Alarms->IsMnemoAlarming(d->DestMnemoID);
        } else if (int t = S.IndexOfPanel(d->DestNavPanID); t >= 0) {
            const TNavPan *target = S.Panels[t];
            for (int j = 0; j < target->Buttons.Count() && !alarm; ++j) {
                const TGUID m = target->Buttons[j]->DestMnemoID;
                alarm = m != NullGUID && host_.Alarms && host_.Alarms->IsMnemoAlarming(m);
            }
        }
        b->SetAlarm(alarm);
    }
}

// The first panel, in list order, with an attached button for the current mnemo is brought up. If
// there is none, the shown panel stays and its pressed marks are refreshed.
void THxNavPanelForm::LoadedMnemoChanged() {
    TGUID current = NullGUID;
    if (host_.MnemoDialog)
        host_.MnemoDialog->GetCurrentMnemoID(current);
    for (int i = 0; i < S.Panels.Count(); ++i) {
        const TNavPan *p = S.Panels[i];
        for (int j = 0; j < p->Buttons.Count(); ++j)
            if (p->Buttons[j]->DestMnemoID == current && p->Buttons[j]->Attached) {
                SetUpPanel(true, p->ID);
                return;
            }
    }
    SetUpPanel(false, NullGUID);
}

void THxNavPanelForm::ApplyTransparency() {
    if (!host_.Transparency)
        return;
    const bool on = host_.Transparency->GetCurrentAlphaBlend();
    // Scales the 0 to 255 blend value to Qt's 0 to 1 opacity: 128 gives about 0.5. With blending
    // off the window is fully opaque.
    const double value = on ? host_.Transparency->GetCurrentAlphaBlendValue() / 255.0 : 1.0;
    setWindowOpacity(value);
}

void THxNavPanelForm::runProgram(const TNavBut &but) {
    const QString full = GetRealFN(but.ProgName);
    const QFileInfo info(full);
    if (!info.exists()) {
        platform::showMessageBox(QStringLiteral("Ошибка !"), QStringLiteral("Файл \"%1\" не найден").arg(full),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, window());
        return;
    }
    // Executable files are started directly; documents and folders go to the desktop's default
    // handler, which gets no parameters.
    if (info.isFile() && info.isExecutable()) {
        QStringList args;
        if (but.ProjectFile && host_.ProjectInfo) {
            QString project;
            host_.ProjectInfo->GetProjectFileName(project);
            // The project file comes first, ahead of the button's own parameters. splitCommand
            // honours double quotes, so -a "b c" yields two arguments.
            args << project;
        }
        args << QProcess::splitCommand(but.ParStr);
        QProcess::startDetached(full, args, info.absolutePath());
    } else {
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
}

void THxNavPanelForm::OnSpeedButtonClick(THxRxSpeedButton *sender) {
    if (!CurrentPanel || sender->Tag < 0 || sender->Tag >= CurrentPanel->Buttons.Count())
        return;
    // The panel is disabled while the click is handled, so a second click cannot come in during a
    // message box. The local object enables it again on every return path.
    setEnabled(false);
    struct Enable {
        QWidget *w;
        ~Enable() { w->setEnabled(true); }
    } enable{this};
    // A copy, because the calls below can change the panel while its fields are still needed.
    const TNavBut but = *CurrentPanel->Buttons[sender->Tag];
    if (but.Action == actRun || but.Action == actRunClose)
        runProgram(but);
    if (but.Action == actClose || but.Action == actRunClose) {
        QWidget *main = host_.DockSites ? host_.DockSites->GetTopDockSite() : nullptr;
        // Queued, so that the close runs after this handler has returned rather than inside the
        // button's signal.
        if (main)
            QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (sender->Down()) {
        TGUID current = NullGUID;
        if (host_.MnemoDialog)
            host_.MnemoDialog->GetCurrentMnemoID(current);
        if (but.DestMnemoID != NullGUID && but.DestMnemoID != current && host_.MnemoDialog)
            host_.MnemoDialog->GoToMnemo(but.DestMnemoID);
    } else {
        // The click has left the button up, so it is pressed again and no mnemo is loaded.
        sender->SetDown(true);
    }
    // With no target panel this keeps the current one and sets the pressed marks to match the
    // mnemo now loaded.
    SetUpPanel(false, but.DestNavPanID);
}

// Toggles from S.Visible rather than from the menu item's check mark, which is brought into line
// at the end.
void THxNavPanelForm::MIClick() {
    S.Visible = !S.Visible;
    setVisible(S.Visible);
    if (QWidget *bar = topBar())
        bar->setVisible(S.Visible);
    ViewItem->setChecked(S.Visible);
}

void THxNavPanelForm::AdjMIClick() {
    // The id is kept instead of the pointer, since the dialog may replace the panel objects. The
    // forced SetUpPanel calls below drop the old CurrentPanel before comparing anything with it.
    const TGUID remembered = CurrentPanel ? CurrentPanel->ID : NullGUID;
    const auto &dialog = OptionsDialog();
    if (!dialog || !dialog(this))
        return;
    S.SettingsChanged = true;
    S.DefaultIndex = 0;
    applyLooks();
    if (PanelExists(remembered))
        SetUpPanel(true, remembered);
    else if (S.Panels.Count() > 0)
        SetUpPanel(true, S.Panels[0]->ID);
    else
        SetUpPanel(true, NullGUID);
    FormEndDock();
}

void THxNavPanelForm::FormEndDock() {
    if (inEndDock_)
        return;
    // Setting the size triggers resizeEvent, which calls back here while docked; the flag stops
    // that recursion.
    inEndDock_ = true;
    QWidget *site = JVMOI::DockSiteOf(this);
    if (!site) {
        // The fixed size from the top dock has to be lifted first, or it would limit the resize
        // that follows.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(S.Width, S.Height);
    } else if (host_.DockSites && site == host_.DockSites->GetTopDockSite()) {
        // The tool bar takes its size from the panel.
        setFixedSize(std::max(1, S.Width), std::max(1, S.Height));
    }
    inEndDock_ = false;
}

bool THxNavPanelForm::event(QEvent *e) {
    // Docked or undocked, by the code or by dragging: the size follows.
    if (e->type() == QEvent::ParentChange)
        QMetaObject::invokeMethod(this, [this] { FormEndDock(); }, Qt::QueuedConnection);
    return QWidget::event(e);
}

// The window is hidden, never closed. Going through MIClick also clears S.Visible and the menu
// check mark, so the state saved later matches.
void THxNavPanelForm::closeEvent(QCloseEvent *e) {
    e->ignore();
    if (S.Visible)
        MIClick();
    hide();
}

void THxNavPanelForm::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    ApplyTransparency();
    // The saved position is applied once, at the first show. The flag belongs to the caller, and a
    // docked first show uses it up without moving the window.
    if (firstShow_ && *firstShow_) {
        *firstShow_ = false;
        if (isWindow())
            move(S.PanelLeft, S.PanelTop);
    }
}

void THxNavPanelForm::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    Image->setGeometry(rect());
    if (JVMOI::IsDocked(this))
        FormEndDock();
}
