#pragma once
// The reference-book element chooser: the folder tree on the left, the records of the focused folder
// on the right with the value of one reference-book field; SelectDirElement (RecordEditors.h) shows it.
#include "DspField.h"

#include <QDialog>
#include <memory>

class QFrame;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmSelDirElmnt : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 5;
    TfrmSelDirElmnt(int32_t folderId, int32_t dirFieldId, QWidget *parent = nullptr);
    ~TfrmSelDirElmnt() override;

    QFrame *Panel;
    QTreeWidget *ElTrDirFolders;
    QSplitter *Splitter;
    QTreeWidget *ElTrDirectory;
    QPushButton *BtnOk, *BtnCncl;

    // The chosen record (after 1): its value text, second text and id.
    std::string Text, SecondText;
    int32_t ElementId = 0;
    int32_t FieldDataType() const { return field_ ? field_->DataType : 0; }

    // Item data: the folder's or the record's id.
    static constexpr int IdRole = Qt::UserRole;

    void FormShow();
    void ElTrDirFoldersItemExpand(QTreeWidgetItem *item);
    void ElTrDirFoldersItemFocused(QTreeWidgetItem *item);
    void ElTrDirectoryDblClick();

  protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

  private:
    void updateOk();
    void choose();
    int32_t folderId_, dirFieldId_;
    std::unique_ptr<TDspField> field_;
    bool shown_ = false;
};
