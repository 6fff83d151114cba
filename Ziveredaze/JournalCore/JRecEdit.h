#pragma once
// The value-list record editor: one row per field the user may see, its name and its value, with
// the field's editor behind "...", the reference book's pick list or chooser, and the key filter.
#include "DspField.h"

#include <QDialog>
#include <QStyledItemDelegate>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmJRecEdit : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 5;
    TfrmJRecEdit(bool view, bool add, bool insert, int32_t journalId, int32_t recordId, QWidget *parent = nullptr);
    ~TfrmJRecEdit() override;

    QTableWidget *ValLstEditor;
    QLabel *LblDataType;
    QPushButton *BtnOk, *BtnCncl;

    // Filled by the start-up: the fields in row order.
    fieldlist_t Fields;
    // The output after OK.
    std::string ResultXml;

    // Row r (0 = the first field) as the grid holds it.
    QString RowText(int row) const;
    void SetRowText(int row, const QString &text);
    bool RowReadOnly(int row) const;
    bool RowHasEllipsis(int row) const;
    QStringList RowPickList(int row) const;
    int RowCount() const;
    // The cell editor of the row's value (opened when the cell is selected).
    QLineEdit *RowEditor(int row);

    void ValLstEditorEditButtonClick(int row);
    void CloseCellEditor();
    void BtnOkClick();

  protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

  private:
    friend class ValueDelegate;
    struct Row {
        bool readOnly = false;
        bool ellipsis = false;
        QStringList pickList;
    };
    void startUp();
    void formShow();
    void fillLinkedFields(int32_t elementId, TDspField &f);
    void selectRow(int row);
    bool view_, add_, insert_;
    int32_t journalId_, recordId_;
    std::vector<Row> rows_;
    bool shown_ = false;
};

// The value column's editor: a text (or a pick list) with a "..." button, keys through the field's
// filter; icon and colour cells painted.
class ValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit ValueDelegate(TfrmJRecEdit *form) : QStyledItemDelegate(form), form_(form) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    TfrmJRecEdit *form_;
};
