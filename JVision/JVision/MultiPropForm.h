#pragma once
// The multi-object property editor: the published properties of the selected objects of one
// class (or those all of them share), the value they share, and a changed value written into
// every one of them.
#include "MOProps.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TMOClass;
class TMnemoObject;

// One row of the grid.
struct TMultiProp {
    QString Name;        // the property (or a path)
    QString DisplayText; // the first column
    jv::PropKind Kind = jv::PropKind::None;
    QString Value;      // the shared value as the property's text
    bool Differ = true; // the objects disagree (or the value must be read again)
    bool Modified = false;
};

class TMultiPropForm : public QDialog {
    Q_OBJECT
  public:
    TMultiPropForm(const QList<TMnemoObject *> &objects, TMnemoObject *focused, QWidget *parent = nullptr);

    QLabel *ObjectsLabel = nullptr;
    QComboBox *ObjectsTypeComboBox = nullptr;
    QTableWidget *ValueListEditor = nullptr;
    QPushButton *OkButton, *CancelButton, *ApplyButton;

    std::vector<TMultiProp> Rows;
    QList<TMnemoObject *> Working;
    bool Applied = false;

    // False when one object's class is not in the class list.
    bool Valid() const { return valid_; }
    // The class entry (the last one "Все выделенные" when there are several).
    void ChooseEntry(int index);
    int Entry() const { return entry_; }
    // Runs the value check; false (with the message, the cell selected) on a bad value.
    bool CheckValues();
    bool Apply();
    // The grid's text of a row.
    QString CellText(int row) const;
    void SetCellText(int row, const QString &text);
    // The colour or font dialog of a row.
    void EditRow(int row);

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void fill();
    void readValue(TMultiProp &row) const;
    QString display(const TMultiProp &row) const;
    void cellChanged(int row, int column);
    QList<TMnemoObject *> objects_;
    std::vector<TMOClass *> classes_;
    int entry_ = -1;
    bool building_ = false;
    bool valid_ = true;
};

// The editor for the objects (the focused one's class chosen first); true when something was
// applied and the dialog closed, however it closed.
bool ShowMultiPropEditor(const QList<TMnemoObject *> &objects, TMnemoObject *focused = nullptr);
// The editor's reactions after an apply: the designer's modified handler when a position or size
// was written, then the selection's re-evaluation (set by the editor).
struct TMultiPropHooks {
    std::function<void()> designerModified;
    std::function<void()> selectionChanged;
};
TMultiPropHooks &MultiPropHooks();
