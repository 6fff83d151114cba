#pragma once
// The events window of the extension: an event list frame docked at the bottom of the HMI (or
// floating), shown and hidden from the extensions menu, set up from the set-up menu or, in set-up
// mode, from its context menu. Its settings live in the element "Events" of the host's
// Settings.xml.
#include "Frameevslist.h"

#include <QWidget>
#include <pugixml.hpp>

class QAction;
class QMenu;

class TfrmEvsAutoLoad : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmEvsAutoLoad(pugi::xml_node settings);
    ~TfrmEvsAutoLoad() override;

    TFrameEvsList *FrameEvsList = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *MPEvsCfg = nullptr;
    QAction *ViewItem = nullptr;
    QAction *SettingsItem = nullptr;
    bool Changed = false;
    bool AdjustMode = false;
    pugi::xml_node SettingsNode;

    void LoadSettings();
    void SaveSettings();
    void SetAdjustMode(bool mode);
    void ViewItemClick();
    void MPEvsCfgClick();
    void FrameEvsListElTrEvsHeaderColumnResize(int column);
    void ApplyTransparency();
    bool Docked() const;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

  private:
    void dock();
    void applyHeaderMode(bool adjust);
    bool loading_ = false;
};
