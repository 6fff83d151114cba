#pragma once
// The objects tree "Дерево объектов" of the mimic being edited: its groups with their members,
// then the objects in no group, kept in step with the designer's selection both ways; under it
// the box "Положение и размеры" that shows and edits the selection's position and size.
#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QSpinBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TMOGroup;
class TMnemo;
class TMnemoObject;

// What the objects tree needs of the editor: the designer's selection, and the editor's reaction
// to a change it made. Until the editor sets them the selection is kept here.
struct TObjectsEditorLink {
    std::function<QList<QWidget *>()> selection;
    std::function<void(const QList<QWidget *> &)> setSelection;
    // After a move, resize or rename from here (undo step, modified mark).
    std::function<void()> designerModified;
    // A proportional resize of a multiple selection by a difference of width or height.
    std::function<void(int dw, int dh)> scaleSelection;
    // The object's own edit window (with its undo step); true when something changed.
    std::function<bool(TMnemoObject *)> editObjectProperties;
};
TObjectsEditorLink &ObjectsEditorLink();

class TObjectsForm : public QWidget {
    Q_OBJECT
  public:
    explicit TObjectsForm(QWidget *parent = nullptr);
    ~TObjectsForm() override;

    enum Kind { RootNode = 1, GroupNode = 2, ObjectNode = 3 };

    QToolBar *ToolBar = nullptr;
    QTreeWidget *TreeView = nullptr;
    QLabel *CommentsPanel = nullptr;
    QSpinBox *LeftRxSpinEdit, *TopRxSpinEdit, *WidthRxSpinEdit, *HeightRxSpinEdit;
    QLabel *LeftLabel, *TopLabel, *WidthLabel, *HeightLabel;
    QAction *PropAction, *HideAction, *ShowAction, *ShowAllAction;

    void Rebuild(TMnemo *mnemo);
    // The designer's selection into the tree.
    void SyncFromDesigner();
    void RefreshPositionBox();
    void AddMnemoObject(QTreeWidgetItem *node, TMnemoObject *object);
    // One of the four fields took a value (1 X, 2 Y, 3 width, 4 height).
    void ApplyPosition(int tag);
    void Properties();
    void SetGroupHidden(bool hidden);
    void ShowAllGroups();

    TMnemo *Mnemo() const { return mnemo_; }
    // The designer's selection (the controls).
    QList<QWidget *> designerSelection() const;
    static int KindOf(const QTreeWidgetItem *item);
    static TMOGroup *GroupOf(const QTreeWidgetItem *item);
    static TMnemoObject *ObjectOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *ItemOfControl(const QWidget *control) const;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void selectionChanged();
    void updateComments();
    void updateActions();
    void enableBox(bool on);
    void setDesignerSelection(const QList<QWidget *> &controls);
    void designerModified();
    QTreeWidgetItem *groupItem(const QTreeWidgetItem *item) const;
    void setGroupIcon(QTreeWidgetItem *item);
    TMnemo *mnemo_ = nullptr;
    bool syncing_ = false;
    bool rebuilding_ = false;
    bool boxUpdating_ = false;
    bool handled_ = false; // the last selection change was handled; cleared by a left press
    QList<QKeySequence> deleteKeys_, backKeys_;
};

TObjectsForm *ObjectsForm();
