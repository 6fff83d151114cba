#pragma once
// The journal dialog ("Свойства журнала" / "Добавление журнала"): the journal's name and its
// ordered, typed fields. Nothing reaches the database before "ОК", which writes everything in one
// transaction.
#include <QDialog>
#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QPushButton;
class QToolBar;
class TDspField;

// The field list: rows move by dragging them within the list.
class TFieldTree : public QTreeWidget {
    Q_OBJECT
  public:
    static constexpr const char *kRowMime = "application/x-veran-journal-field-row";
    explicit TFieldTree(QWidget *parent = nullptr);

  signals:
    void RowMoved();

  protected:
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

  private:
    // The row a drop at that point lands before (the row count for the end).
    int targetRow(const QPoint &pos) const;
};

class TfrmJournalCfg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmJournalCfg(QWidget *parent = nullptr);
    ~TfrmJournalCfg() override;

    uint8_t NewJournal = 0;
    int32_t JournalId = -1;
    // The journal tree's row selected when the dialog was opened: its position (-1 none) and text.
    int SelectedJournalRow = -1;
    QString SelectedJournalText;
    // Ids of deleted fields that came from the database, in the order of deletion.
    std::vector<int32_t> DeletedFields;
    // Set when the journal was deleted meanwhile: the dialog ended and the caller rereads its tree.
    bool JournalGone = false;

    // An existing journal: the name and the field rows from the database with the names of their
    // reference books and reference-book fields. False after a failure (shown).
    bool LoadJournal(int32_t journalId, const QString &name);

    int FieldCount() const;
    TDspField *FieldOfRow(int row) const;
    // 1 read from the database, 0 added in this dialog.
    int TagOfRow(int row) const;
    QTreeWidgetItem *Row(int row) const;
    int SelectedRow() const;

    // The operations of the actions.
    void EditField(bool adding);
    void DeleteField();
    void MoveField(int delta);
    // "ОК": true when saved (the dialog then closes with OK).
    bool Save();

    QLineEdit *EdName;
    TFieldTree *ElTrFields;
    QToolBar *ToolBar;
    QAction *actAddField;
    QAction *actDelField;
    QAction *actEditField;
    QAction *actUp;
    QAction *actDown;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

  private:
    QTreeWidgetItem *addRow(std::unique_ptr<TDspField> field, int tag, int at);
    void fillColumns(QTreeWidgetItem *item, const QString &folderName, const QString &dirFieldName);
    void selectionChanged();
    void markLinked();
    std::vector<TDspField *> rowFields() const;
    void fitHeight();
    void clearRows();
    std::vector<std::unique_ptr<TDspField>> fields_;
};

// Opens the journal dialog for a new journal (adding) or for the journal journalId with its name;
// selectedRow is the position of the journal tree's selected row (-1 none). 1 after a save
// (journalId then names the journal), 2 otherwise; journalGone tells that the journal is gone.
int EditJournalConfig(bool adding, int32_t &journalId, const QString &name, int selectedRow, QWidget *parent,
                      bool *journalGone = nullptr);
