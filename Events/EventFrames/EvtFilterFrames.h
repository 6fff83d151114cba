#pragma once
// The five event-filter frames: which events databases, categories and groups, zones, event types
// and clients an event list shows. Each frame is one check-box tree over a list of the event model
// (Jevstypes); an item carries its model object (or, for event types, the type number) and the
// frames never own them. The owner calls Fill, then SetSelection, and GetSelection when its
// dialog is confirmed; what a selection means is the owner's affair.
//
// A check changed by the user (a click on the box, or Space on the selected item) is announced
// by itemChecked after the frame's own propagation; checks set through the frame's operations are
// not announced.
#include "Jevstypes.h"

#include <QIcon>
#include <QList>
#include <QTreeWidget>
#include <QWidget>
#include <vector>

class TParamPicker;

namespace evf {

// The tree of a frame: Space toggles the selected item's check box (when it has one and the
// frame lets it) and announces the change as a click would.
class TEvtFilterTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TEvtFilterTree(QWidget *parent = nullptr);

    // Check boxes shown (filters) or hidden (the tree only selects); a hidden box keeps its state.
    void SetShowCheckBoxes(bool show);
    bool ShowCheckBoxes() const { return showChecks_; }
    // Items whose check the Space key may toggle (default: any checkable item).
    std::function<bool(QTreeWidgetItem *)> SpaceToggles;

    // A check box on an item (three-state when the state may be partial).
    void SetCheckable(QTreeWidgetItem *item, Qt::CheckState state);
    // Sets a check without announcing it.
    void SetCheckQuietly(QTreeWidgetItem *item, Qt::CheckState state);
    static bool IsCheckable(const QTreeWidgetItem *item);

  signals:
    // The user changed the item's check (before the frame's propagation).
    void userChecked(QTreeWidgetItem *item);

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void onItemChanged(QTreeWidgetItem *item, int column);
    bool showChecks_ = true;
    int quiet_ = 0;
};

// The model object an item carries.
template <class T> T *itemData(const QTreeWidgetItem *item) {
    return item ? static_cast<T *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

// The icon of a group icon list entry (a complete .ico file); a null icon for none.
QIcon groupIcon(const evs::TIconList &icons, int index);
// An item drawn as a group: its icon, font style, colours and the strike-out of an unwritten group.
void styleGroupItem(QTreeWidgetItem *item, const evs::TEvsGroup &group, const evs::TIconList &icons,
                    const QPalette &palette);

class TEvtFilterFrame : public QWidget {
    Q_OBJECT
  public:
    TEvtFilterTree *Tree() const { return tree_; }
    // Items whose check the user changed, after the frame's own propagation.
  signals:
    void itemChecked(QTreeWidgetItem *item);

  protected:
    TEvtFilterFrame(QWidget *parent, const char *treeName);
    TEvtFilterTree *tree_;
};

// Databases with the stations that write into them.
class TframeEvtDBs : public TEvtFilterFrame {
    Q_OBJECT
  public:
    TframeEvtDBs(evs::TEvsConfig &config, QWidget *parent = nullptr);
    TEvtFilterTree *ElTrDBs;
    // Images: 0 database, 1 station.
    QList<QIcon> ImgLstDBs;

    void Fill();
    void SetSelection(const std::vector<evs::TDBEvents *> &list);
    void GetSelection(std::vector<evs::TDBEvents *> &list) const;
    // The station items of one database item made anew from the station list.
    void RebuildStations(QTreeWidgetItem *dbItem);
    QTreeWidgetItem *ItemOf(const evs::TDBEvents *db) const;
    // The default database's item bold, the others normal.
    void UpdateDefaultFont();

  private:
    evs::TEvsConfig &config_;
};

// Categories and their groups of the merged list.
class TframeEvtCtgGrps : public TEvtFilterFrame {
    Q_OBJECT
  public:
    // The text of a group item: its name (the report builder) or its description (the viewer).
    enum class GroupText { Name, Description };
    TframeEvtCtgGrps(evs::TEvsConfig &config, GroupText text, QWidget *parent = nullptr);
    TEvtFilterTree *ElTrCtgGrp;

    void Fill();
    void SetSelection(const std::vector<evs::TEvsGroup *> &list);
    void GetSelection(std::vector<evs::TEvsGroup *> &list) const;
    // Reloads categories and groups from one database, or from every checked one, merges them
    // into the model and fills the tree again, keeping the selected item (by name and kind).
    void Refill(evs::TDBEvents *db = nullptr);
    QTreeWidgetItem *ItemOf(const evs::TEvsGroup *group) const;
    QTreeWidgetItem *ItemOf(const evs::TEvsCateg *categ) const;
    // The item's look after its model object changed.
    void RestyleItem(QTreeWidgetItem *item);
    // The three-state rule after a check: down through the children, up through the parents.
    void ElTrCtgGrpItemChecked(QTreeWidgetItem *item);

  private:
    evs::TEvsConfig &config_;
    GroupText text_;
};

// The zone tree of the parameter picker.
class TframeZones : public TEvtFilterFrame {
    Q_OBJECT
  public:
    TframeZones(evs::TEvsConfig &config, QWidget *parent = nullptr);
    TEvtFilterTree *ElTrZones;

    // The picker's image list (QList<QIcon>, see TParamPicker::GETIMAGELIST); Fill asks the
    // program-wide picker when none was set.
    void SetImages(const QList<QIcon> *images) { images_ = images; }
    void Fill();
    void SetSelection(const std::vector<evs::TEvsZone *> &list);
    // Checked zones of kinds 3 and 4.
    void GetSelection(std::vector<evs::TEvsZone *> &list) const;
    void ElTrZonesItemChecked(QTreeWidgetItem *item);

  private:
    void addZones(QTreeWidgetItem *parent, const evs::TListEvsZones &zones);
    evs::TEvsConfig &config_;
    const QList<QIcon> *images_ = nullptr;
};

// The fixed list of event types offered: plain events, 1 to 9, 14 and 15.
class TframeEvtTypes : public TEvtFilterFrame {
    Q_OBJECT
  public:
    explicit TframeEvtTypes(QWidget *parent = nullptr);
    TEvtFilterTree *ElTrEvtTypes;

    void SetSelection(const std::vector<int> &types);
    // The numbers of the checked items in tree order.
    void GetSelection(std::vector<int> &types) const;
};

// The client aliases, with their addresses in a second column.
class TframeEvtClntAliases : public TEvtFilterFrame {
    Q_OBJECT
  public:
    TframeEvtClntAliases(evs::TEvsConfig &config, QWidget *parent = nullptr);
    TEvtFilterTree *ElTrAliases;

    void Fill();
    void SetSelection(const std::vector<evs::TEvsClntAlias *> &list);
    void GetSelection(std::vector<evs::TEvsClntAlias *> &list) const;

  private:
    evs::TEvsConfig &config_;
};

} // namespace evf
