#pragma once
// The dialogs of the reference books window: the folder name, the field of a reference book, the
// reference book's properties with its field list, and the record editor. The properties dialog
// and the record editor write the journal database themselves on OK and close only when the
// write succeeded; the other two only hand back values.
#include <QDialog>
#include <QStyledItemDelegate>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;
class TDspField;

namespace pugi {
class xml_document;
}

namespace ziveredaze {

// The data types a reference book field may have, in the order of the field dialog.
struct DirFieldType {
    int32_t code;
    const char *name;
};
const std::vector<DirFieldType> &dirFieldTypes();
// The types a reference book holds once at most.
bool dirFieldTypeUnique(int32_t code);

} // namespace ziveredaze

class TfrmDirFolderCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmDirFolderCfg(bool adding, QWidget *parent = nullptr);
    QLabel *LblName;
    QLineEdit *EdName;
    QPushButton *BtnOk, *BtnCancel;
};

class TfrmDirFieldCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmDirFieldCfg(bool adding, QWidget *parent = nullptr);
    QLabel *LblName, *LblType, *LblWidth;
    QLineEdit *EdName;
    QComboBox *CBoxType;
    QSpinBox *SpEdWidth;
    QPushButton *BtnOk, *BtnCancel;
};

// Runs the folder name dialog; on OK (1) the name is handed back.
int EditFolderName(std::string &name, bool adding, QWidget *parent = nullptr);
// Runs the field dialog; on OK (1) name and width are handed back, and the data type when adding.
int EditDirField(bool adding, std::string &name, int32_t &dataType, int32_t &width, QWidget *parent = nullptr);

// The reference book properties with its fields.
class TfrmDirCfg : public QDialog {
    Q_OBJECT
  public:
    struct Entry {
        std::unique_ptr<TDspField> field; // data type, DIR_FIELDS id (0 new), width, name
        bool stored = false;
    };

    // adding: a new reference book placed after the anchor (the position of the anchor among
    // the reference books, -1 for none); editing: the book's id and name.
    TfrmDirCfg(bool adding, int anchorPosition, int32_t bookId, const std::string &name, QWidget *parent = nullptr);
    ~TfrmDirCfg() override;

    QLabel *LblName;
    QLineEdit *EdName;
    QGroupBox *GrBoxFields;
    QTreeWidget *ElTrFields;
    QAction *actAddField, *actDelField, *actEditField, *actUp, *actDown;
    QPushButton *BtnOk, *BtnCancel;

    // A stored field of the book, shown as an entry (editing).
    void AddStoredField(std::unique_ptr<TDspField> field);
    const std::vector<Entry> &Entries() const { return entries_; }
    const std::vector<int32_t> &RemovedIds() const { return removed_; }
    int32_t BookId() const { return bookId_; }
    // An OK found a row of the book gone (another dispatcher deleted it meanwhile).
    bool FoundGone() const { return gone_; }
    std::string BookName() const;

    void AddField();
    void DelField();
    void EditField();
    void MoveField(int from, int to);
    void BtnOkClick();
    void UpdateActions();

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void refillList(int select);
    int selected() const;
    bool adding_;
    int anchor_;
    int32_t bookId_;
    std::string oldName_;
    std::vector<Entry> entries_;
    std::vector<int32_t> removed_;
    bool shown_ = false;
    bool gone_ = false;
};

// The record editor of a reference book: one row per field, its name and its value.
class TfrmDirRecEdit : public QDialog {
    Q_OBJECT
  public:
    // anchorRow: the position of the selected row of the window's list, -1 for none.
    TfrmDirRecEdit(bool adding, int32_t bookId, int32_t folderId, int32_t recordId, int anchorRow,
                   QWidget *parent = nullptr);
    ~TfrmDirRecEdit() override;

    QTableWidget *ValLstEditor;
    QLabel *LblDataType;
    QPushButton *BtnOk, *BtnCancel;

    // False when reading the record failed (the editor is then not shown).
    bool Loaded() const { return loaded_; }
    int32_t RecordId() const { return recordId_; }
    // The record's document after OK (root XML_FIELD).
    const pugi::xml_document &Document() const { return *doc_; }
    const std::vector<std::unique_ptr<TDspField>> &Fields() const { return fields_; }

    QString RowText(int row) const;
    void SetRowText(int row, const QString &text);
    bool RowReadOnly(int row) const;
    bool RowHasEllipsis(int row) const;
    // The cell editor of the row (opened when absent).
    QLineEdit *RowEditor(int row);
    void EditButtonClick(int row);
    void BtnOkClick();

  protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

  private:
    friend class DirValueDelegate;
    void startUp();
    void selectRow(int row);
    void showType(int row);
    bool adding_;
    int32_t bookId_, folderId_, recordId_;
    int anchorRow_;
    std::vector<std::unique_ptr<TDspField>> fields_;
    std::unique_ptr<pugi::xml_document> doc_;
    bool loaded_ = true;
    bool shown_ = false;
};

// The value column of the record editor: the text with "..." for fields with a value dialog, keys
// through the field's filter, swatches for colours and icons.
class DirValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit DirValueDelegate(TfrmDirRecEdit *form) : QStyledItemDelegate(form), form_(form) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    TfrmDirRecEdit *form_;
};
