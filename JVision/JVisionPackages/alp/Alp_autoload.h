#pragma once
// "Алармы": the extension window docked at the bottom of the HMI's main window. It embeds an
// alarm list object in table view, keeps its placement and settings in the element "AE" of the
// extension settings, and holds the package's passport alarm state: one subscription per station
// and the list of unacknowledged alarms that the host's alarm marks come from.
#include "Alp_view.h"

#include <QWidget>
#include <array>
#include <mutex>
#include <pugixml.hpp>

class QAction;
class QMenu;

struct TAlrListItem {
    int32_t AlarmID = 0;
    TPasspHead Passp{};
};

class TfrmAlrmAutoLoad : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmAlrmAutoLoad(pugi::xml_node settings);
    ~TfrmAlrmAutoLoad() override;

    // Alarm state.
    std::array<int32_t, 256> Subscriptions;
    bool Subscribed = false;
    std::vector<TAlrListItem> AlarmList;
    std::recursive_mutex Lock;
    TAlarmsChangedProc AlarmsChangedProc = nullptr;
    bool SetupMode = false;

    void SubscribeAll();
    void UnsubscribeAll();
    bool HasPasspAlarm(const TPasspHead &head);
    int32_t AckPassport(const TPasspHead &head);
    void SetMode(bool setup);
    static void AlarmWinAlarmProc(uint8_t station, const TAlrmStr *record, intptr_t window);
    static void AlarmWinStateProc(uint8_t station, uint8_t connected, intptr_t window);
    void OnAlarm(uint8_t station, const TAlrmStr &record);
    void OnState(uint8_t station, bool connected);

    // User interface.
    QAction *ViewItem = nullptr;
    QAction *SetupItem = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *MPAlrmCfg = nullptr;
    TAlp *AlarmObject = nullptr;
    pugi::xml_node SettingsNode;
    bool Changed = false;

    void LoadSettings();
    void SaveSettings();
    void ToggleView();
    void MAlrmCfgClick();
    void Dock();
    void Undock();
    bool Docked() const;
    void ApplyTransparency();

  protected:
    void closeEvent(class QCloseEvent *event) override;
    void contextMenuEvent(class QContextMenuEvent *event) override;

  private:
    void CollectStations(std::array<bool, 256> &marked);
    void NotifyHost();
};

// The package-wide window reference: set between INITAUTOLOADEDBPL and DEINITAUTOLOADEDBPL.
TfrmAlrmAutoLoad *&AlarmWindow();
