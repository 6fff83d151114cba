#pragma once
// The object editor of the main window in set-up mode: the designer on the current mimic, the
// selection rules of object groups, the eight handles of a multiple selection, every editing
// command with its undo step, the clipboard of objects, the passport commands, the insertion of
// new objects and the editor's pop-up menu.
#include "Platform/Designer/Designer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <pugixml.hpp>

class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class TMainForm;
class TMnemo;
class TMnemoObject;
class TMOClass;

// The start of the clipboard text of mimic objects.
extern const QString kMnemoObjectsMarker;

class TMnemoEditor : public QObject {
    Q_OBJECT
  public:
    explicit TMnemoEditor(TMainForm *form);
    ~TMnemoEditor() override;

    platform::Designer Designer;
    // The mimic the designer is attached to (the current one in set-up mode), or nullptr.
    TMnemo *Mnemo() const { return mnemo_; }
    // Attaches the designer to the current mimic in set-up mode, detaches it otherwise.
    void Sync();
    // The selected objects (the surface and other widgets left out), in selection order.
    QList<TMnemoObject *> SelectedObjects() const;
    QList<QWidget *> SelectedControls() const;

    // Designer events.
    void DesignerChangeSelection();
    void DesignerModified();
    void DesignerKeyDown(QKeyEvent *event, bool *handled);

    // Handles of a multiple selection.
    void PlaceGroupHandles();
    QRect GroupRect() const { return groupRect_; }
    QWidget *GroupHandle(int tag) const; // 1 left-top ... 8 left-centre
    void ScaleSelectionWidth(int delta, bool both, bool record);
    void ScaleSelectionHeight(int delta, bool both, bool record);

    // Commands.
    void Delete();
    void BringToFront();
    void SendToBack();
    void SelectAll();
    void Group();
    void Ungroup();
    void Align();
    void AlignSelection(int horizontal, int vertical);
    void ObjectProperties();
    void PropertyEditor();
    bool EditObjectProperties(TMnemoObject *object, bool isNew, bool noUndo, int x, int y);
    bool SaveCurrentMnemo();
    void Undo();
    void Copy();
    void Cut();
    void Paste();
    void PasteAt(QPoint mimicPoint);
    bool CanPaste() const;
    void ChangeMainPassp();
    void ShiftMainPassp();
    void ChangeStationID();
    void ChangeGroupID();
    // The shift and the station/group replacement with a value already chosen.
    void ShiftPasspNumbers(int shift);
    void SetPasspByte(bool station, int value);

    // Insertion: at a mimic point (drop, pop-up menu), at the centre of the visible part (menus,
    // the palette's double click).
    bool InsertAtPoint(TMOClass *cls, QPoint mimicPoint);
    bool InsertObjectAtCentre(TMOClass *cls);
    QPoint VisibleCentre() const;
    // Every enabled class under a submenu of its palette page.
    void BuildInsertMenu(QMenu *menu, bool atPopupPoint);

    // The Edit menu's "Вставить": the insert commands under their palette pages.
    QMenu *InsertMenu = nullptr;
    // The editor's pop-up menu and the point it was opened at (mimic pixels).
    QMenu *PopupMenu = nullptr;
    QPoint PopupPoint;
    void ShowPopupMenu(QWidget *control, QPoint mimicPoint, QPoint globalPoint);

    // Command states from the selection and the undo list.
    void UpdateCommands();
    void MarkModified();

    // The object the pop-up menu chose for "Свойства объекта".
    TMnemoObject *PopupObject = nullptr;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void attach(TMnemo *m);
    void detach();
    void refreshTree();
    void rebuildTree();
    void handlePress(int tag, QMouseEvent *e);
    void handleMove(QMouseEvent *e);
    void handleRelease(QMouseEvent *e);
    void cancelHandleDrag();
    void drawBars(const QRect &r);
    void removeBars();
    QRect visibleArea() const;
    QPoint scroll() const;
    void writeMoveResize(pugi::xml_node node, const QList<TMnemoObject *> &objects) const;
    void applyBase(TMnemoObject *o, bool notifySize = true);
    void runCommand(const std::function<void()> &body);
    void undoLast();

    TMainForm *form_;
    QPointer<TMnemo> mnemo_;
    QRect groupRect_{-100, -100, 10, 10};
    QList<QPointer<QWidget>> handles_;
    QList<QPointer<QWidget>> bars_;
    bool Recording_ = true;
    // A handle drag under way.
    int dragTag_ = 0;
    QPoint dragStart_;
    QRect dragRect_;
    QRect dragStartRect_;
    bool inSelection_ = false;
};

// The editor of the main window, while it exists.
TMnemoEditor *MnemoEditor();
