#pragma once
// The files attached to a journal record (table FILES): the files window TFormFiles, modal from
// the files field (dialog mode) or embedded under the journal window's record list (pane mode),
// and the viewer TFormBLOBviewer for texts and pictures.
//
// Pending changes live in a list of TFileRec: the pane keeps its own, the files field of the
// record editors shares the process's dialog list, which hands the files picked in the editor's
// field over to the field that stores them. Each entry remembers the record it was picked for, so
// a store writes only what belongs to the stored record. File bodies move between disk and
// database in segments, never whole in memory.
#include <QDateTime>
#include <QDialog>
#include <QIcon>
#include <QList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMovie;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QStatusBar;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

struct TFileRec {
    int32_t id = -1;           // FILES.ID; -1 for a file not yet stored
    std::string fileType;      // ".txt"
    std::string fileName;      // without the folder
    int64_t size = 0;
    QDateTime fileTime;        // whole seconds
    int iconIndex = -1;
    std::string sourcePath;    // a new file's path on disk
    QDateTime addTime;
    std::string addedBy;
    uint8_t state = 0;         // 0 stored, 1 new, 2 stored and marked for deletion, 3 new and dropped
    int32_t recordId = -1;     // the record the entry belongs to; -1 for a record not stored yet
};

// An ordered list of pending entries; entries are never removed one by one.
struct TFileList {
    std::vector<TFileRec> entries;
    QList<QIcon> icons; // the window's image list
    void clear() {
        entries.clear();
        icons.clear();
    }
};

namespace journalcore {

// The list of dialog mode, one per process.
TFileList &dialogFiles();

// The files field's calls (see 54-interface notes): the dialog window for the record, modal;
// returns 1.
int EditRecordFiles(int32_t recordId, bool readOnly, QWidget *parent = nullptr);
void ClearDialogFiles();
// Writes the dialog list's entries for recordId or for no record, then empties the list; false
// only when the database could not be reached.
bool StoreDialogFiles(int32_t recordId);
bool RecordHasFiles(int32_t recordId);

// [Files] MaxFileSizeMiB of Ziveredaze.ini (default 256; at most 2047, so FILE_SIZE holds it).
int64_t maxFileSizeMiB();
// The name an extracted file gets inside the folder: the stored name's last component; empty when
// that is empty, "." or "..", or holds a "/" or a control character.
std::string safeExtractName(const std::string &storedName);
// Whether a file may be offered for opening with the desktop: not an executable, a shared
// library, a script, a desktop entry or a Windows program (by content and name).
bool mayOpenWithDesktop(const QString &path);
// File types the viewer shows (without the dot, any case): TXT RTF BMP JPG JPEG GIF WMF ICO.
bool viewableType(const std::string &fileType);

// Stand-ins for the dialogs and the desktop in tests; the real ones when unset.
struct FilesHooks {
    std::function<QStringList(QWidget *)> chooseFiles;
    std::function<QString(QWidget *, const QString &start)> chooseFolder;
    std::function<void(const QString &path)> openFile;
};
FilesHooks &filesHooks();

} // namespace journalcore

class TFormBLOBviewer;

class TFormFiles : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 5;

    // dialogList: the window works on the process's dialog list; else on a list of its own.
    explicit TFormFiles(QWidget *parent = nullptr, bool dialogList = true);
    ~TFormFiles() override;

    QToolBar *ToolBar = nullptr, *TBActs = nullptr;
    QAction *actAddFiles = nullptr, *actDelFiles = nullptr, *actExtract = nullptr, *actView = nullptr,
            *actSelectAll = nullptr;
    QTreeWidget *VTFiles = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanels[3] = {};
    QWidget *BottomPanel = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

    int32_t RecordId = -1;
    bool Modified = false;

    TFileList &List() { return *list_; }
    TFormBLOBviewer *Viewer() const { return viewer_; }

    void SetFilesReadOnly(bool readOnly);
    void SetFilesDialogMode(bool dialogMode);
    void RefreshFiles();
    void ClearFileList();
    void ClearPendingFiles();
    // 0 when the database cannot be reached, else 1 (also after single failures).
    int SaveFiles(int32_t recordId);
    void SaveFilesIfModified();
    void SaveFilesAndClear();

    // The actions' work (the buttons, keys and menu call them).
    void AddFiles(const QStringList &paths);
    void DeleteSelected();
    void ExtractSelected();
    void ViewSelected();
    void UpdateActions();
    // The entry of a tree row (nullptr for none).
    TFileRec *EntryOf(QTreeWidgetItem *item);
    // Shows the body of the entry of a row in the viewer; false when nothing was shown.
    bool ShowInViewer(QTreeWidgetItem *item);
    void SortBy(int column);
    int SortColumn() const { return sortColumn_; }

  protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

  private:
    bool loadFileList();
    void fillFileTree();
    void appendNode(int index);
    void paintRows();
    void sortTree();
    bool readBody(const TFileRec &e, QByteArray &body);
    bool extractStored(const TFileRec &e, const QString &target, bool &stop);
    int iconOf(const QString &path);

    TFileList own_;
    TFileList *list_;
    bool dialogMode_ = true;
    bool readOnly_ = false;
    int sortColumn_ = -1;
    bool ascending_ = true;
    bool cancelled_ = false;
    TFormBLOBviewer *viewer_ = nullptr;
};

class TFormBLOBviewer : public QDialog {
    Q_OBJECT
  public:
    explicit TFormBLOBviewer(TFormFiles *owner);
    ~TFormBLOBviewer() override;

    QStackedWidget *Pages = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QTextEdit *RTF = nullptr;
    QScrollArea *ImageBox = nullptr;
    QLabel *Image = nullptr;
    QTreeWidgetItem *CurrentNode = nullptr;

    // The body shown by type; false (no page) for a type it does not show or a picture that does
    // not load.
    bool ShowBody(const std::string &fileType, const QByteArray &body);
    // The page shown: "Memo", "RTF", "Image" or "" for none.
    QString PageName() const;
    QMovie *Movie() const { return movie_.get(); }

  protected:
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

  private:
    TFormFiles *owner_;
    std::unique_ptr<QMovie> movie_;
    QByteArray movieBytes_;
};
