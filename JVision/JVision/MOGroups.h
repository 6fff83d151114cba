#pragma once
// Object groups of a mimic: named sets of its objects, moved and copied together in set-up mode,
// optionally bound to a passport that shows or hides them in work mode, and hidden while editing
// when asked to.
#include "JVMOI.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class TMnemo;
class TMnemoObject;
using TMnemoObjectList = std::vector<std::unique_ptr<TMnemoObject>>;

class TMOGroup {
  public:
    TMOGroup();

    TGUID ID;
    QString Name;
    bool CopyMark = false;
    QList<QPointer<QWidget>> Members; // the members' controls (not owned)
    bool Connected = false;
    TPasspHead Passp{0, 0, 0, 0};
    uint8_t ValueKind = 0; // TParamType
    TPasspHandle Record = nullptr;
    uint8_t VisibleWhen = 0; // 0 at one, 1 at zero, 2 at error
    float DownAnValue = 0, UpAnValue = 0;
    bool HideInDesign = false;
    uint8_t RememberedValue = 0; // truth of the value byte last acted on
    uint8_t RememberedState = 0;

    // The members' bounds in base coordinates: left, top, width, height.
    struct Bounds {
        double Left = 0, Top = 0, Width = 0, Height = 0;
    };
    Bounds GetBounds() const;

    // When Connected: the record from the mimic's normal group.
    void Bind(TMnemo *mnemo);
    // After a poll of the normal group: members on the mimic or off it by the passport.
    void UpdateVisibility(TMnemo *mnemo);
    void ShowForWork(TMnemo *mnemo);
    void ShowForSetUp(TMnemo *mnemo);

    bool Contains(const QWidget *control) const;
};

class TMOGroupList {
  public:
    void ReadGroups(pugi::xml_node groups, const TMnemoObjectList &objects);
    // Every group, or only those with the copy mark.
    void WriteGroups(pugi::xml_node groups, const TMnemoObjectList &objects, bool onlyMarked = false) const;
    void ClearCopyMarks();
    // "Группа " + i for the first i no group of the list has as its name (any letter case).
    QString FreshName() const;

    TMOGroup *Add(std::unique_ptr<TMOGroup> group);
    void Delete(int index);
    // Takes the group out of the list, to the caller.
    std::unique_ptr<TMOGroup> Take(int index);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TMOGroup *Item(int index) const;

  private:
    std::vector<std::unique_ptr<TMOGroup>> items_;
};

// Selection operations of the grouping commands.
using TControlSelection = QList<QWidget *>;
bool AllSelectedInOneGroup(const TControlSelection &selection, const TMOGroupList &groups);
// At least two controls: every group holding one of them is deleted, then one new group of all of
// them (in selection order) with a fresh name is appended.
void GroupSelection(const TControlSelection &selection, TMOGroupList &groups);
void UngroupSelection(const TControlSelection &selection, TMOGroupList &groups);
int GroupIndexOf(const QWidget *control, const TMOGroupList &groups);
bool AnyGroupFullySelected(const TControlSelection &selection, const TMOGroupList &groups);

// The group's properties dialog at the group's place on the current mimic; true when confirmed.
bool ShowGroupProperties(TMOGroup *group);
// How a mimic point becomes a screen point (the current mimic's client-to-screen mapping, filled
// by the main window); without it the point is taken as it is.
void SetMnemoClientToScreen(std::function<QPoint(QPoint)> mapping);
QPoint MnemoPointToScreen(QPoint point);
