#pragma once
// The reference books window: the folder tree of every reference book (levels read when first
// expanded), the records of the selected folder with one column per field of its reference book,
// the print template chooser, and the editing of books, folders and records in setup mode.
#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class TDspField;
class TVTDXML;
class JournalsHost;

namespace pugi {
class xml_document;
}

// The view settings of one reference book, kept in Ziveredaze.ini by the book's id.
struct TDirectory {
    int32_t PrintTemplateId = 0;
    int32_t SortFieldId = 0; // 0: the folder column
    int32_t SortMode = 0;    // 0 none, 1 ascending, 2 descending
};

namespace ziveredaze {

// Drags of the window: folders inside the folder tree, records onto folders or other records.
inline constexpr char kDirFolderMime[] = "application/x-veran-dir-folder";
inline constexpr char kDirRecordMime[] = "application/x-veran-dir-record";

// One row of the record list: the record id and one text per column after column 0.
struct DirRecordRow {
    int32_t RecordId = 0;
    std::vector<QString> Cells;
    QColor Background; // invalid: the tree's colours
};

class DirRecordModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        QString Caption, Hint;
        int Kind = 1;        // the field's sort kind; 1 text
        int32_t FieldId = 0; // 0 for column 0 and the folder column
        int32_t DataType = 0;
        int Width = 100;
    };
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void SetColumns(std::vector<Column> columns);
    const std::vector<Column> &Columns() const { return columns_; }
    std::vector<DirRecordRow> &Rows() { return rows_; }
    const std::vector<DirRecordRow> &Rows() const { return rows_; }
    void Reset(std::vector<DirRecordRow> rows);
    void InsertRow(int at, DirRecordRow row);
    void RemoveRow(int row);
    void MoveRow(int from, int to);
    void RowChanged(int row);
    // Stable sort of the rows by a column's kind; unreadable values first, equal ones in place.
    void SortBy(int column, bool descending);
    int RowOfRecord(int32_t recordId) const;

  private:
    std::vector<Column> columns_;
    std::vector<DirRecordRow> rows_;
};

// Compares two cell texts by a sort kind (1 text, 2 integer, 3 real, 4 date and time, 5 date,
// 6 time): negative, 0 or positive.
int CompareDirCells(const QString &a, const QString &b, int kind);

class DirFolderTree : public QTreeWidget {
    Q_OBJECT
  public:
    using QTreeWidget::QTreeWidget;
    // The window decides what may be dropped where and performs the drop.
    std::function<bool(const QMimeData *, QTreeWidgetItem *target)> CanDrop;
    std::function<void(const QMimeData *, QTreeWidgetItem *target)> Drop;

  protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class DirRecordView : public QTreeView {
    Q_OBJECT
  public:
    using QTreeView::QTreeView;
    std::function<bool(const QMimeData *, int targetRow)> CanDrop;
    std::function<void(const QMimeData *, int targetRow)> Drop;
    // The hint of a cell ("" for none).
    std::function<QString(const QModelIndex &)> CellHint;

  protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
};

} // namespace ziveredaze

class TfrmDirectories : public QDialog {
    Q_OBJECT
  public:
    // Item data of the folder tree.
    static constexpr int FolderIdRole = Qt::UserRole;
    static constexpr int BookIdRole = Qt::UserRole + 1;
    static constexpr int CCountRole = Qt::UserRole + 2;
    static constexpr int LoadedRole = Qt::UserRole + 3;

    // host: the window hosting the printing and the events (none: no printing, events to the log).
    TfrmDirectories(bool editable, JournalsHost *host, QWidget *parent = nullptr);
    ~TfrmDirectories() override;

    ziveredaze::DirFolderTree *ElTrDirFolders;
    ziveredaze::DirRecordView *ElTrDirectory;
    ziveredaze::DirRecordModel *Records;
    QLabel *LblPrintTmpls, *LblCntRecs;
    QComboBox *CBoxPrintTmpls;
    QPushButton *BtnClose;
    QToolBar *TlBarFolders, *TlBarRecords;
    QToolButton *TlBtnAdd;
    QMenu *PpMenuAdd, *PpMenuFolders, *PpMenuRecords;
    QAction *actAdd, *actAddDir, *actAddFolder, *actDel, *actOptions, *actPrintTempls, *actUp, *actDown;
    QAction *actAddRec, *actDelRec, *actEditRec, *actPreview, *actPrint;

    bool Editable() const { return editable_; }
    int32_t ShownBookId() const { return shownBook_; }
    // The reference book of the selected folder, and its name (0 and "" with nothing selected).
    int32_t SelectedBookId() const;
    std::string SelectedBookName() const;
    int32_t SelectedFolderId() const;
    QTreeWidgetItem *SelectedFolder() const;
    QTreeWidgetItem *BookItem(QTreeWidgetItem *item) const;
    // The row selected in the record list, -1 for none.
    int SelectedRow() const;
    void SelectRow(int row);
    // The captions of the field columns in column order (the print template editor's field list).
    std::vector<std::string> FieldCaptions() const;
    int32_t ChosenTemplateId() const;
    TDirectory &DirectoryOf(int32_t bookId) { return dirs_[bookId]; }
    // The long value of a record's field ("" for none).
    std::string LongValue(int32_t recordId, int32_t fieldId) const;
    // How many folder levels were read from the database.
    int LevelReads() const { return levelReads_; }

    // The actions.
    void AddDir();
    void AddFolder();
    void Delete();
    void Options();
    void MoveFolder(int delta);
    void AddRecord();
    void EditRecord();
    void DeleteRecord();
    void Preview();
    void Print();
    void OpenTemplates();
    int BuildDirPrintData();
    void UpdateActions();

    // Drops (the tree's and the list's drag and drop end here).
    bool CanDropFolder(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const;
    void DropFolder(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    bool CanDropRecord(QTreeWidgetItem *target) const;
    void DropRecord(QTreeWidgetItem *target);
    bool CanReorderRecords(int from, int to) const;
    void ReorderRecords(int from, int to);

    // Reading.
    bool LoadLevel(QTreeWidgetItem *parent);
    void SelectFolder(QTreeWidgetItem *item);
    bool BuildColumns(int32_t bookId);
    bool ReadRecords();
    void LoadTemplateList();
    void SortColumnClicked(int column);
    void ColumnResized(int column, int width);

  protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

  private:
    void readIniSettings();
    void writeIniSettings();
    QTreeWidgetItem *makeNode(QTreeWidgetItem *parent, int index, int32_t id, int32_t bookId, const QString &name,
                              int ccount, bool book);
    void nodeLost(QTreeWidgetItem *parent);
    void setNodeImage(QTreeWidgetItem *item);
    QString folderPath(QTreeWidgetItem *item) const;
    bool inSubtree(QTreeWidgetItem *item, QTreeWidgetItem *root) const;
    QList<QTreeWidgetItem *> siblingsOf(QTreeWidgetItem *item) const;
    void rereadLevel(QTreeWidgetItem *parent);
    void clearRecords();
    void showRecordValues(int row, const std::string &blob);
    void applySort();
    void updateCount();
    bool printData();
    int fieldColumn0() const;
    QString cellHint(const QModelIndex &index) const;

    void adjustEvent(const std::string &text);
    bool editable_;
    JournalsHost *host_;
    int32_t shownBook_ = 0;
    std::map<int32_t, TDirectory> dirs_;
    std::vector<std::unique_ptr<TDspField>> columnFields_; // one per field column
    std::unordered_map<std::string, std::string> longValues_;
    std::unique_ptr<TVTDXML> nav_;
    int sortColumn_ = -1;
    int sortMode_ = 0;
    bool building_ = false;
    bool shown_ = false;
    int levelReads_ = 0;
};

// Shows the reference books window modally; editable: setup mode.
int OpenReferenceBooks(bool editable, JournalsHost *host, QWidget *parent = nullptr);
// The record list's icon cells: the icon of the long value at the cell's top, the text after it.
class DirIconDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit DirIconDelegate(TfrmDirectories *form) : QStyledItemDelegate(form), form_(form) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  private:
    TfrmDirectories *form_;
    mutable std::unordered_map<std::string, QImage> images_; // decoded once per long value
};
