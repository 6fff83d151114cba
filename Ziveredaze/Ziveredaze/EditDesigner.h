#pragma once
// The record edit form designer: the journal's fields in a tree on the left, a design surface on
// the right. Fields dropped on the surface become a caption label and an editor control made from
// the designed forms' control table; the layout is stored as the journal's FORM_EDIT document,
// which the designed record edit form reads back.
#include "DspField.h"

#include "Platform/Designer/Designer.h"

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QHBoxLayout;
class QFrame;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QXmlStreamWriter;
class TVTDXML;

class TfrmEditDesigner : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char *kUnboundHint = "Элемент не ссылается ни на одно из полей журнала";

    explicit TfrmEditDesigner(int32_t journalId, QWidget *parent = nullptr);
    ~TfrmEditDesigner() override;

    QSplitter *Splitter;
    QTreeWidget *ElTrFields;
    QFrame *DsnPanel; // the design surface
    QPushButton *BtnOk, *BtnCancel;
    QMenu *PpMenu;
    QAction *MPAlign, *MPFont, *MPTabOrder, *MPAddLabel;
    platform::Designer Designer;

    int32_t JournalId() const { return journalId_; }
    fieldlist_t &Fields() { return fields_; }

    // The controls of the surface in its control order: windowless ones first, then the
    // windowed ones, each in creation order.
    QList<QWidget *> SurfaceControls() const;
    // The windowed controls in their tab order.
    QList<QWidget *> TabOrderList() const;
    void SetTabOrderList(const QList<QWidget *> &ordered);
    // The field a control is bound to, or none.
    static TDspField *FieldOf(const QWidget *control);
    static void Bind(QWidget *control, TDspField *field);
    // The class name a control is stored under.
    static std::string ClassNameOf(const QWidget *control);
    // The tree item of a field, or none.
    QTreeWidgetItem *ItemOf(const TDspField *field) const;
    // Whether some control of the surface is bound to the field.
    bool IsPlaced(const TDspField *field) const;

    // Loads the field tree and the stored layout (what FormShow does).
    void LoadDesign();
    // The controls of a field dropped at a point of the surface; false when it places nothing
    // (a field already placed, a type with no control).
    bool PlaceField(TDspField *field, QPoint at);
    // A free label with the text at a point of the surface, the only selected control.
    QWidget *AddFreeLabel(const QString &text, QPoint at);
    // The FORM_EDIT document of the surface; empty when the surface holds no control.
    QByteArray LayoutDocument();
    // Builds the surface from a FORM_EDIT document (the root element under the navigator).
    void BuildLayout(TVTDXML &nav);
    // "ОК": writes the layout; closes with OK when it was stored.
    bool Save();
    void MarkPlacedFields();
    // The popup's commands.
    void AlignSelected();
    void ChooseFont();
    void EditTabOrder();
    void AddLabelAt(QPoint globalPoint);
    // The font to every selected control, inside one selection update.
    void ApplyFont(const QFont &font);

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void selectionChanged();
    void updateActions();
    void doubleClicked(QWidget *control);
    void adopt(QWidget *control);
    void writeControl(QXmlStreamWriter &w, QWidget *control, const QList<QWidget *> &tabOrder);
    void readFailed(const std::string &what);

    int32_t journalId_;
    TfrmEditDesigner *previous_;
    fieldlist_t fields_;
    std::vector<QPointer<QWidget>> created_; // creation order
    std::vector<QPointer<QWidget>> tabOrder_;
    QPoint menuAt_;
    bool loaded_ = false;
};

// The designer last made and still alive (the alignment tool window works on it), or none.
TfrmEditDesigner *CurrentEditDesigner();

// Opens the designer modally for the journal: 1 when the layout was stored, 2 otherwise.
int ShowEditDesigner(int32_t journalId, QWidget *parent = nullptr);

// The "ОК" (default) and "Отмена" buttons at the right of a row, for the designer's dialogs.
QHBoxLayout *OkCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel);

// Moves a window into the screen's work area (5 pixels from an edge it crossed).
void FitToWorkArea(QWidget *window);
