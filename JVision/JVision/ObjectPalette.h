#pragma once
// The object palette "Палитра объектов": the enabled mimic-object classes under their palette
// pages, the source of new objects in set-up mode (double click, or a drag onto the mimic); and
// its set-up dialog "Настройка палитры объектов", which orders pages and classes, moves classes
// between pages and switches them on or off, stored in the class catalogue.
#include <QDialog>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TMOClass;
class TMnemo;

// The drag format of a class node (the designer's): the class GUID in braces.
extern const char *const kMOClassMimeType;

class TObjectPaletteForm : public QWidget {
    Q_OBJECT
  public:
    explicit TObjectPaletteForm(QWidget *parent = nullptr);
    ~TObjectPaletteForm() override;

    QTreeWidget *TreeView = nullptr;
    QLabel *CommentsPanel = nullptr;

    // Rebuilds the tree from the loaded catalogue.
    void Fill();
    static TMOClass *ClassOf(const QTreeWidgetItem *item);
    // The double click on a node: a class node in set-up mode with a mimic open puts an object of
    // that class at the centre of the mimic's visible part.
    void InsertFromNode(QTreeWidgetItem *item);

  private:
    void refreshComments();
    QString remembered_;
};

// The centre of the visible part of the mimic shown in its scroll box (mimic coordinates).
QPoint VisibleCentre(const TMnemo *mnemo);
// The editor's insertion of a new object of the class at a point of the mimic (set by the editor;
// the palette calls nothing while it is empty).
std::function<void(TMOClass *, QPoint)> &PaletteInsertObject();

TObjectPaletteForm *ObjectPaletteForm();

// One class in the set-up dialog's working list.
struct TPaletteEntry {
    TMOClass *Class = nullptr;
    QString Page;
    bool Enabled = true;
};

class TAdjustObjectPaletteForm : public QDialog {
    Q_OBJECT
  public:
    explicit TAdjustObjectPaletteForm(QWidget *parent = nullptr);

    QTreeWidget *PagesList = nullptr;
    QTreeWidget *ObjectsList = nullptr;
    std::vector<TPaletteEntry> Entries; // the hidden working list, in class-list order
    bool Changed = false;

    QString SelectedPage() const;
    void SelectPage(int index);
    // The drops of the two lists (indexes into the lists as shown).
    void DropPageOnPage(int page, int target);
    void DropObjectOnPage(int object, int page);
    void DropObjectOnObject(int object, int target);
    // ОК: nothing changed closes as cancelled; else the catalogue is written and only then the
    // class list takes the new order and flags. False (with the error box) when the save failed.
    bool Save();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void fillObjects();
    bool busy_ = false;
};

// The modal set-up; true when a changed set-up was stored.
bool AdjustObjectPalette();
