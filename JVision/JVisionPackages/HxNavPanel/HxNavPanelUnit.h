#pragma once
// The navigation panel window: one panel of buttons at a time, docked at the bottom or top of the
// HMI or floating; buttons open mimics, switch panels, start programs and close the HMI.
#include "HxNavControls.h"
#include "HxNavPanelModel.h"
#include "JVMOI.h"

#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QToolBar;

// The host interfaces the panel keeps while it lives.
struct THxNavHost {
    IJVMnemoDialog *MnemoDialog = nullptr;
    IJVColorDialog *ColorDialog = nullptr;
    IJVFontDialog *FontDialog = nullptr;
    IJVOpenDialog *OpenDialog = nullptr;
    IJVDockSites *DockSites = nullptr;
    IJVTransparency *Transparency = nullptr;
    IJVExtensionsSettings *ExtensionsSettings = nullptr;
    IJVAlarms *Alarms = nullptr;
    IJVProjectInfo *ProjectInfo = nullptr;
    // Asks all nine of the host in this order; false at the first it lacks.
    bool Take(TJVControl *host);
};

class THxNavPanelForm : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kGroupIndex = 29;
    static constexpr int kMark = -29;

    // firstShow: the stored position is applied at the first showing.
    THxNavPanelForm(const THxNavHost &host, bool *firstShow);
    ~THxNavPanelForm() override;

    hxnav::TNavPanelSettings S;
    hxnav::TNavPan *CurrentPanel = nullptr;
    THxProImage *Image = nullptr;
    QAction *ViewItem = nullptr;
    QAction *SettingsItem = nullptr;
    QMenu *AdjPopupMenu = nullptr;
    QAction *PropItem = nullptr;

    const THxNavHost &Host() const { return host_; }
    void SetUpPanel(bool force, const TGUID &id);
    void ClearNavPanel();
    bool PanelExists(const TGUID &id) const;
    void ChangeWorkMode(bool adjMode);
    void SetAlarms(bool off);
    void LoadedMnemoChanged();
    void ApplyTransparency();
    // Absolute names and the Windows forms unchanged, others below the HMI's folder.
    static QString GetRealFN(const QString &name);
    // The folder of the HMI's program (tests set it).
    static QString &ProgramFolder();
    void OnSpeedButtonClick(THxRxSpeedButton *sender);
    void MIClick();
    void AdjMIClick();
    void FormEndDock();
    // The dock type to store: 1 bottom site, 2 top site, 0 floating.
    int CurrentDockType() const;
    // The buttons of the window, in creation order (hidden ones included).
    QList<THxRxSpeedButton *> NavButtons() const;
    // The options dialog (tests replace it): true when confirmed with OK.
    static std::function<bool(THxNavPanelForm *)> &OptionsDialog();

  protected:
    bool event(QEvent *) override;
    void closeEvent(QCloseEvent *) override;
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;

  private:
    void layOutButtons();
    void applyLooks();
    void runProgram(const hxnav::TNavBut &but);
    QToolBar *topBar() const;

    THxNavHost host_;
    bool *firstShow_;
    bool adjMode_ = false;
    bool inEndDock_ = false;
};

// Lays a panel's buttons out as the window does: the rectangles of the buttons in order.
QList<QRect> LayOutNavButtons(const hxnav::TNavPan &panel, const hxnav::TNavPanelSettings &s);

// The package's one panel window, or nullptr.
THxNavPanelForm *CurrentNavPanelWindow();
