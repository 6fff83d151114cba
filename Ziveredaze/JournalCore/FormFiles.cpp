/*
 * Shows, adds, deletes, extracts and saves the files attached to a record, kept as rows of the
 * FILES table. TFormFiles works on a list of entries whose state drives everything: 0 is a stored
 * row, 1 a file picked but not yet saved, 2 a stored row to be deleted, 3 an entry with nothing
 * left to do. User actions change only the entries and tree rows; SaveFiles turns states 1 and 2
 * into inserts and deletes. As a dialog the window can use the list shared through dialogFiles(),
 * so pending changes outlive it until StoreDialogFiles runs; as a pane it has a list of its own.
 * TFormBLOBviewer draws one body at a time and asks its owner for the neighbouring rows.
 */
#include "FormFiles.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "LookSettings.h"
#include "SettingsFiles.h"
#include "Users.h"

#include "CommonUnits/SelectDirectoryExt.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/Picture/Picture.h"
#include "Platform/RichText/RichText.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Used both to show times and to read them back in sortTree, so it must stay a format that
// QDateTime::fromString can parse.
const QString kTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// Timestamps of the engine and local moments cut to the whole second.
fb::Timestamp timestampOf(const QDateTime &t) {
    // Days are counted from 17.11.1858 and ticks are ten-thousandths of a second. For 01.01.2000
    // 12:30:15.789 the days are 51544; 45015789 ms divided by 1000 drops the fraction to 45015 s,
    // which gives 450150000 ticks.
    const QDate epoch(1858, 11, 17);
    fb::Timestamp ts;
    ts.days = static_cast<int32_t>(epoch.daysTo(t.date()));
    ts.ticks = static_cast<uint32_t>(t.time().msecsSinceStartOfDay() / 1000) * 10000u;
    return ts;
}
// The reverse of timestampOf: 450150000 ticks become 45015 s, that is 12:30:15. A null column
// gives an invalid QDateTime, which the callers test with isValid or show as empty text.
QDateTime dateTimeOf(const fb::Value &v) {
    if (fb::isNull(v))
        return {};
    const fb::Timestamp ts = std::holds_alternative<fb::Timestamp>(v) ? std::get<fb::Timestamp>(v) : fb::Timestamp{};
    const QDate d = QDate(1858, 11, 17).addDays(ts.days);
    return QDateTime(d, QTime(0, 0).addSecs(static_cast<int>(ts.ticks / 10000)));
}
// Cuts a moment the same way timestampOf does, so a freshly picked file shows the time that will
// be read back after saving. An invalid moment is returned unchanged.
QDateTime wholeSecond(const QDateTime &t) {
    return t.isValid() ? QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second())) : t;
}

QString q(const std::string &s) {
    return QString::fromStdString(s);
}

// The small icon of a file of that type, 16 x 16.
QIcon smallIconOf(const QString &path) {
    // One provider serves all calls and is created on the first of them. The result holds only the
    // 16 x 16 pixmap, so the lists do not keep larger variants.
    static QFileIconProvider provider;
    QIcon icon = provider.icon(QFileInfo(path));
    if (icon.isNull() || icon.pixmap(16, 16).isNull())
        return {};
    return QIcon(icon.pixmap(16, 16));
}

// The icon in the Windows icon-file format; empty when there is none.
std::string icoBytes(const QIcon &icon) {
    // A failed conversion also ends in an empty string, which SaveFiles treats like a missing icon
    // and stores as null.
    if (icon.isNull())
        return {};
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!icon.pixmap(16, 16).toImage().scaled(16, 16).save(&buf, "ICO"))
        return {};
    return out.toStdString();
}

// The current user's name for ADD_USER_NAME.
std::string currentUserUpper() {
    return journaldb::users::GetCurrentUserName();
}

// Reads a file in segments into a blob parameter.
fb::BlobSource fileSource(QFile &f) {
    // The file is captured by reference: it must be open and must live until the statement has
    // executed. A return of 0 means the end of the file; a read error is thrown, so that the
    // caller's transaction is rolled back instead of storing a shortened body.
    return [&f](char *buf, size_t cap) -> size_t {
        const qint64 n = f.read(buf, static_cast<qint64>(cap));
        if (n < 0)
            throw std::runtime_error(f.errorString().toStdString());
        return static_cast<size_t>(n);
    };
}

// Sets the modification time only; UTIME_OMIT leaves the access time as it is. An invalid time, as
// from a null FILE_TIMESTAMP, leaves the file untouched, and a failure is thrown.
void setFileTime(const QString &path, const QDateTime &t) {
    if (!t.isValid())
        return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(t.toSecsSinceEpoch());
    times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        throw std::runtime_error("не удалось установить время файла");
}

// A new file beside the target, renamed over it when complete: a link planted at the target is
// replaced, never followed; nothing is left behind on failure.
class ReplacingWriter {
  public:
    // The temporary file is placed in the target's own directory because rename works only within
    // one file system. The calls go open, write, commit; an object destroyed before a successful
    // commit removes its temporary file.
    explicit ReplacingWriter(const QString &target)
        : target_(target), tmp_(QFileInfo(target).absolutePath() + "/.extract-XXXXXX") {}
    bool open() {
        if (!tmp_.open())
            return false;
        // QTemporaryFile creates files for the owner alone; the extracted file should be readable
        // by group and others like an ordinary new file.
        tmp_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
        return true;
    }
    // A partial write counts as a failure.
    bool write(const char *data, qint64 n) { return tmp_.write(data, n) == n; }
    bool commit() {
        // Buffered data must reach the file before the rename, or a write error would show up only
        // after the target had been replaced.
        if (!tmp_.flush())
            return false;
        if (::rename(QFile::encodeName(tmp_.fileName()).constData(), QFile::encodeName(target_).constData()) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // After the rename the temporary name no longer belongs to this object, so the destructor
        // must not remove anything under it.
        tmp_.setAutoRemove(false);
        return true;
    }
    // error_ is filled only by a failed rename; for the other steps the temporary file has its own
    // message.
    QString errorString() const { return error_.isEmpty() ? tmp_.errorString() : error_; }

  private:
    QString target_;
    QTemporaryFile tmp_;
    QString error_;
};


// Tries UTF-8 first, since text in another encoding rarely passes as valid UTF-8. The CP1251 bytes
// C4 E0 ("Да") fail because C4 needs a continuation byte after it; the decoder then puts in a
// replacement character and the whole body is read again as CP1251. Plain ASCII reads the same
// either way.
QString textOfBody(const QByteArray &body) {
    QString utf8 = QString::fromUtf8(body);
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return q(platform::fromCp1251(body.toStdString()));
}

} // namespace

namespace journalcore {

// The one list shared by the windows built with dialogList set and by the free functions below. It
// is created on first use and lives until the program ends.
TFileList &dialogFiles() {
    static TFileList list;
    return list;
}

// Replacements for the file chooser, the folder chooser and the opening of a file; where a hook is
// empty the window uses the ordinary dialog or desktop service.
FilesHooks &filesHooks() {
    static FilesHooks hooks;
    return hooks;
}

// The settings file is read on every call, so a changed limit applies to the next operation. No
// settings file, a failed load or a value of 0 or less gives 256; 5000 is cut to 2047.
int64_t maxFileSizeMiB() {
    const std::string &ini = journaldb::dspIniPath();
    int64_t mib = 256;
    if (!ini.empty()) {
        platform::IniFile f(ini);
        if (f.load())
            mib = f.readInteger("Files", "MaxFileSizeMiB", 256);
    }
    if (mib <= 0)
        mib = 256;
    // 2047 MiB is 2146435072 bytes, the last whole MiB count whose size in bytes still fits a
    // signed 32-bit integer.
    return std::min<int64_t>(mib, 2047);
}

// Reduces a stored name to a bare file name, so that extraction cannot leave the chosen folder.
// "C:\docs\a.txt" and "..\a.txt" both give "a.txt", while "docs/a.txt", ".." and "docs\" give an
// empty string, which the caller reports and skips.
std::string safeExtractName(const std::string &storedName) {
    std::string name = storedName;
    const size_t slash = name.find_last_of('\\');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return {};
    // The bytes are taken as unsigned because with a signed char the bytes of Cyrillic letters in
    // UTF-8 would be negative and would count as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return {};
    return name;
}

// Decides whether the user is offered to open an extracted file. The types are compared with
// inherits, so a type derived from a listed one is refused as well. The file must already be in
// place, as its content is examined.
bool mayOpenWithDesktop(const QString &path) {
    static const char *const kRefused[] = {
        "application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
        "application/x-object", "application/x-core", "application/x-shellscript", "application/x-csh",
        "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-ms-ne-executable", "application/vnd.microsoft.portable-executable", "application/x-msi",
        "application/x-ms-shortcut", "application/x-bat", "application/x-perl", "application/x-ruby",
        "application/x-php", "text/x-python", "text/x-python3", "application/javascript", "text/javascript",
        "application/x-java-archive", "application/x-executable-script", "text/x-tcl", "application/x-awk",
        "application/x-powershell", "text/x-msdos-batch", "application/x-ms-wim", "application/vnd.appimage",
        "application/x-iso9660-appimage", "application/vnd.flatpak.ref", "application/x-deb",
        "application/x-rpm", "application/x-shar",
    };
    QMimeDatabase db;
    // By content and by name: refused when either says so.
    const QMimeType types[] = {db.mimeTypeForFile(path, QMimeDatabase::MatchContent),
                               db.mimeTypeForFile(path, QMimeDatabase::MatchExtension),
                               db.mimeTypeForFile(path, QMimeDatabase::MatchDefault)};
    for (const QMimeType &t : types)
        for (const char *r : kRefused)
            if (t.inherits(QLatin1String(r)))
                return false;
    // A script of any kind: a "#!" line.
    QFile f(path);
    // A file that cannot be opened, or is shorter than two bytes, passes this test and is judged
    // by its types alone.
    if (f.open(QIODevice::ReadOnly) && f.read(2) == "#!")
        return false;
    return true;
}

// Case and the leading dot do not matter: ".jpg" and "JPG" are the same. A type added here also
// needs a branch in ShowBody, otherwise the viewer opens on an empty page.
bool viewableType(const std::string &fileType) {
    QString t = q(fileType).toUpper();
    if (t.startsWith('.'))
        t.remove(0, 1);
    static const QStringList kTypes = {"TXT", "RTF", "BMP", "JPG", "JPEG", "GIF", "WMF", "ICO"};
    return kTypes.contains(t);
}

int EditRecordFiles(int32_t recordId, bool readOnly, QWidget *parent) {
    if (!parent)
        parent = QApplication::activeWindow();
    TFormFiles w(parent, true);
    // The id must be set before exec: showing the window runs RefreshFiles, which reads the rows
    // of this record.
    w.RecordId = recordId;
    w.SetFilesReadOnly(readOnly);
    w.exec();
    // The result does not depend on the button pressed; whether pending changes survive is settled
    // by hideEvent, which clears the shared list on a cancel.
    return 1;
}

// Forgets the pending additions and deletions without touching the FILES table.
void ClearDialogFiles() {
    dialogFiles().clear();
}

// Builds a window that is never shown, only to run SaveFiles over the shared list. True means that
// the database was reached; single files may still have failed, which SaveFiles reports itself.
bool StoreDialogFiles(int32_t recordId) {
    TFormFiles w(nullptr, true);
    return w.SaveFiles(recordId) != 0;
}

// The shared list is asked before the database because it knows about unsaved changes. If the
// record has entries there and all are in state 2 or 3, the answer is no, even though the rows
// still exist in FILES until the deletion is saved.
bool RecordHasFiles(int32_t recordId) {
    bool known = false;
    for (const TFileRec &e : dialogFiles().entries) {
        if (e.recordId != recordId)
            continue;
        known = true;
        if (e.state == 0 || e.state == 1)
            return true;
    }
    // A negative id belongs to a record not stored yet, which cannot have rows.
    if (known || recordId < 0 || !DM)
        return false;
    journaldb::DatabaseLock lock;
    if (!DM->CheckConnected(true))
        return false;
    TDM::Work w = DM->IBTr();
    try {
        const auto rows = w.query("SELECT COUNT(*) FROM FILES WHERE ID_DOC_RECORD = ?", {int64_t(recordId)});
        w.commit();
        return !rows.empty() && fb::asInt(rows[0][0]) > 0;
    } catch (const std::exception &) {
        // An error here counts as "no files" and shows no message.
        w.rollback();
        return false;
    }
}

} // namespace journalcore

using journalcore::filesHooks;

// ---------------------------------------------------------------------------------------------
// The files window

TFormFiles::TFormFiles(QWidget *parent, bool dialogList)
    : QDialog(parent), list_(dialogList ? &journalcore::dialogFiles() : &own_) {
    // Builds the controls for both uses of the window. The constructor leaves the dialog
    // arrangement in place; SetFilesDialogMode switches between that and the pane.
    setObjectName("FormFiles");
    setWindowTitle(QStringLiteral("Список файлов"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(440, 50);
    resize(640, 360);

    auto makeAction = [this](const QString &text, QStyle::StandardPixmap icon, const QKeySequence &key) {
        auto *a = new QAction(style()->standardIcon(icon), text, this);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // With this context Insert, Delete and Ctrl+A act only while the focus is inside this
            // window. As a pane within another window it would otherwise take these keys from the
            // controls around it.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        // The shortcut context refers to the widgets an action was added to, so the action has to
        // be added to the window itself and not just to the toolbars.
        addAction(a);
        return a;
    };
    actAddFiles = makeAction(QStringLiteral("Добавить"), QStyle::SP_FileDialogNewFolder, QKeySequence(Qt::Key_Insert));
    actAddFiles->setObjectName("actAddFiles");
    actDelFiles = makeAction(QStringLiteral("Удалить"), QStyle::SP_TrashIcon, QKeySequence(Qt::Key_Delete));
    actDelFiles->setObjectName("actDelFiles");
    actExtract = makeAction(QStringLiteral("Извлечь"), QStyle::SP_DialogSaveButton, {});
    actExtract->setObjectName("actExtract");
    actView = makeAction(QStringLiteral("Просмотр"), QStyle::SP_FileDialogContentsView, {});
    actView->setObjectName("actView");
    actSelectAll = makeAction(QStringLiteral("Выделить все"), QStyle::SP_DialogApplyButton, QKeySequence(Qt::CTRL | Qt::Key_A));
    actSelectAll->setObjectName("actSelectAll");

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TBActs = new QToolBar(this);
    TBActs->setObjectName("TBActs");
    TBActs->setOrientation(Qt::Vertical);
    TBActs->setIconSize(QSize(16, 16));
    // Both toolbars hold the same action objects, so UpdateActions enables or disables the buttons
    // of both at once.
    for (QAction *a : {actAddFiles, actDelFiles, actExtract, actView, actSelectAll}) {
        ToolBar->addAction(a);
        TBActs->addAction(a);
    }

    VTFiles = new QTreeWidget(this);
    VTFiles->setObjectName("VTFiles");
    VTFiles->setRootIsDecorated(false);
    VTFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VTFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    VTFiles->setUniformRowHeights(true);
    VTFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    VTFiles->setColumnCount(7);
    const char *headers[] = {"Тип", "Название файла", "Размер, байт", "Время файла", "Добавил", "Время добавления", ""};
    const char *hints[] = {"Тип файла", "Название файла", "Размер файла в байтах", "Время файла",
                           "Кто добавил этот файл", "Время добавления файла в БД", "Признак наличия изменений"};
    const int widths[] = {60, 150, 80, 120, 100, 120, 20};
    auto *header = new QTreeWidgetItem;
    for (int i = 0; i < 7; ++i) {
        header->setText(i, QString::fromUtf8(headers[i]));
        header->setToolTip(i, QString::fromUtf8(hints[i]));
    }
    VTFiles->setHeaderItem(header);
    for (int i = 0; i < 7; ++i)
        VTFiles->setColumnWidth(i, widths[i]);
    VTFiles->header()->setSectionsClickable(true);
    VTFiles->header()->setSortIndicatorShown(true);
    // No column is marked until the first click. The tree's own sorting stays off, since it would
    // compare texts and put "10" before "9" in the size column; SortBy compares the entries
    // instead.
    VTFiles->header()->setSortIndicator(-1, Qt::AscendingOrder);
    VTFiles->header()->setStretchLastSection(false);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }

    BottomPanel = new QWidget(this);
    BtnOk = new QPushButton(QStringLiteral("OK"), BottomPanel);
    BtnOk->setObjectName("BtnOk");
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), BottomPanel);
    BtnCancel->setObjectName("BtnCancel");
    auto *buttons = new QHBoxLayout(BottomPanel);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(TBActs);
    middle->addWidget(VTFiles, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addLayout(middle, 1);
    layout->addWidget(StatusBar);
    layout->addWidget(BottomPanel);

    connect(BtnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        // Set before reject, because reject hides the window and hideEvent reads the flag at that
        // moment.
        cancelled_ = true;
        reject();
    });
    connect(actAddFiles, &QAction::triggered, this, [this] {
        QStringList paths;
        if (filesHooks().chooseFiles) {
            paths = filesHooks().chooseFiles(this);
        } else {
            QFileDialog dlg(this, QStringLiteral("Прикрепить файлы"));
            dlg.setFileMode(QFileDialog::ExistingFiles);
            dlg.setNameFilters({QStringLiteral("Все файлы (*)"),
                                QStringLiteral("Графические (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"),
                                QStringLiteral("Документы (*.doc *.pdf *.xls)"),
                                QStringLiteral("Текстовые (*.txt *.rtf)")});
            if (dlg.exec() == QDialog::Accepted)
                paths = dlg.selectedFiles();
        }
        // A cancelled choice leaves the list of paths empty, and AddFiles then adds nothing.
        AddFiles(paths);
    });
    connect(actDelFiles, &QAction::triggered, this, &TFormFiles::DeleteSelected);
    connect(actExtract, &QAction::triggered, this, &TFormFiles::ExtractSelected);
    connect(actView, &QAction::triggered, this, &TFormFiles::ViewSelected);
    connect(actSelectAll, &QAction::triggered, this, [this] {
        VTFiles->selectAll();
        UpdateActions();
    });
    connect(VTFiles, &QTreeWidget::itemSelectionChanged, this, &TFormFiles::UpdateActions);
    connect(VTFiles, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) {
        // A double click obeys the same condition as the action: exactly one selected row of a
        // viewable type.
        if (actView->isEnabled())
            ViewSelected();
    });
    connect(VTFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right click on an unselected row makes it the only selected one; on a row already
        // selected the whole selection stays, so the menu can act on several files.
        if (QTreeWidgetItem *item = VTFiles->itemAt(pos); item && !item->isSelected()) {
            VTFiles->clearSelection();
            item->setSelected(true);
        }
        UpdateActions();
        QMenu menu(this);
        menu.addActions({actAddFiles, actDelFiles, actExtract, actView, actSelectAll});
        // For a scrolling widget the requested position is in viewport coordinates, hence the
        // mapping through the viewport and not the tree.
        menu.exec(VTFiles->viewport()->mapToGlobal(pos));
    });
    connect(VTFiles->header(), &QHeaderView::sectionClicked, this, &TFormFiles::SortBy);
    TBActs->setVisible(false);
    UpdateActions();
}

// A pane saves its unsaved changes when it is destroyed. In dialog mode nothing is written here,
// as pending entries wait in the list for an explicit save.
TFormFiles::~TFormFiles() {
    if (!dialogMode_ && parentWidget())
        SaveFilesIfModified();
}

// A row carries the index of its entry, not a pointer, because the vector may move its elements
// when it grows. For the same reason the returned pointer must not be kept across an addition or a
// clearing. Indexes stay right because single entries are never erased: dropped ones get state 3
// and keep their place.
TFileRec *TFormFiles::EntryOf(QTreeWidgetItem *item) {
    if (!item)
        return nullptr;
    const int i = item->data(0, Qt::UserRole).toInt();
    return i >= 0 && i < static_cast<int>(list_->entries.size()) ? &list_->entries[static_cast<size_t>(i)] : nullptr;
}

// Read-only blocks adding and deleting; viewing and extracting stay available.
void TFormFiles::SetFilesReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    UpdateActions();
}

// Switches between a dialog with large buttons, a status bar and OK/Cancel, and a bare pane with a
// narrow vertical toolbar. Either way the current list is emptied, so this belongs before the
// files are loaded.
void TFormFiles::SetFilesDialogMode(bool dialogMode) {
    dialogMode_ = dialogMode;
    ToolBar->setVisible(dialogMode);
    StatusBar->setVisible(dialogMode);
    BottomPanel->setVisible(dialogMode);
    TBActs->setVisible(!dialogMode);
    if (!dialogMode) {
        // The pane keeps a list of its own.
        list_ = &own_;
        // Turns the dialog into a plain child widget that can sit in a layout. Changing the flags
        // hides a visible widget, so it has to be shown again afterwards.
        setWindowFlags(Qt::Widget);
    }
    // Comes after the switch to own_, so that making a pane does not wipe the pending entries in
    // the shared list.
    list_->clear();
}

void TFormFiles::ClearFileList() {
    // The rows go first, as they hold indexes into the entries cleared next.
    VTFiles->clear();
    list_->clear();
    Modified = false;
    UpdateActions();
}

// Empties the list alone; the tree, Modified and the database stay as they are.
void TFormFiles::ClearPendingFiles() {
    list_->clear();
}

// Rebuilds the list as the pending entries of this record followed by its stored rows, then fills
// the tree. Entries of other records and those in state 0 or 3 are dropped; state 0 comes back
// from the database.
void TFormFiles::RefreshFiles() {
    // Entries still pending for this record from an earlier showing stay; the stored rows are read
    // again.
    std::vector<TFileRec> keep;
    QList<QIcon> icons;
    // A dialog also keeps pending files for the id -1, a record not stored yet; a pane without a
    // record keeps nothing.
    if (RecordId >= 0 || dialogMode_)
        for (const TFileRec &e : list_->entries)
            if (e.recordId == RecordId && (e.state == 1 || e.state == 2)) {
                keep.push_back(e);
                if (e.iconIndex >= 0 && e.iconIndex < list_->icons.size()) {
                    // The icon list is rebuilt with only the icons still in use, so the indexes
                    // are renumbered: if the first kept entry had icon 5, it now has icon 0.
                    keep.back().iconIndex = static_cast<int>(icons.size());
                    icons.append(list_->icons[e.iconIndex]);
                }
            }
    const bool pending = !keep.empty();
    // Everything needed was copied out above, since this clears entries and icons and resets
    // Modified. Modified is therefore set again only after the load.
    ClearFileList();
    list_->icons = icons;
    list_->entries = keep;
    loadFileList();
    Modified = pending;
    fillFileTree();
}

// Appends the stored rows of RecordId to the list without clearing it. A row whose id is already
// there in state 2 is skipped, otherwise a file the user has deleted would reappear as a stored
// one. False when there is no record or connection, or on an error.
bool TFormFiles::loadFileList() {
    if (!DM || RecordId < 0)
        return false;
    // The error text is kept until the block below has ended, so the message box does not wait for
    // the user while the database lock and the busy cursor are held.
    std::string failure;
    {
        journaldb::BusyCursor busy;
        journaldb::DatabaseLock lock;
        if (!DM->CheckConnected(true))
            return false;
        TDM::Work w = DM->IBTr();
        try {
            const auto rows = w.query("SELECT ID, FILE_TYPE, FILE_NAME, FILE_SIZE, FILE_TIMESTAMP, FILE_ICON, "
                                      "ADD_TIMESTAMP, ADD_USER_NAME FROM FILES WHERE ID_DOC_RECORD = ? ORDER BY ID",
                                      {int64_t(RecordId)});
            for (const fb::Row &r : rows) {
                const int32_t id = static_cast<int32_t>(fb::asInt(r[0], -1));
                // A row marked for deletion in a pending entry stays as that entry.
                if (std::any_of(list_->entries.begin(), list_->entries.end(),
                                [&](const TFileRec &e) { return e.id == id && e.state == 2; }))
                    continue;
                TFileRec e;
                e.id = id;
                e.fileType = journaldb::textOf(r[1]);
                e.fileName = journaldb::textOf(r[2]);
                e.size = fb::asInt(r[3]);
                e.fileTime = dateTimeOf(r[4]);
                e.addTime = dateTimeOf(r[6]);
                e.addedBy = journaldb::textOf(r[7]);
                e.recordId = RecordId;
                const std::string icon = journaldb::bytesOf(r[5]);
                if (!icon.empty()) {
                    // An icon blob that cannot be decoded is ignored, and the file is still
                    // listed.
                    QImage img = QImage::fromData(QByteArray::fromStdString(icon), "ICO");
                    if (!img.isNull()) {
                        e.iconIndex = static_cast<int>(list_->icons.size());
                        list_->icons.append(QIcon(QPixmap::fromImage(img)));
                    }
                }
                list_->entries.push_back(std::move(e));
            }
            w.commit();
        } catch (const std::exception &ex) {
            w.rollback();
            failure = ex.what();
        }
    }
    if (!failure.empty()) {
        journaldb::showError("Ошибка при выборке списка файлов:\n" + failure);
        return false;
    }
    return true;
}

// Adds the row at the end of the tree; the caller paints the rows afterwards. The index is the
// place in the entry list, which differs from the row number once entries are hidden or the tree
// is sorted.
void TFormFiles::appendNode(int index) {
    const TFileRec &e = list_->entries[static_cast<size_t>(index)];
    auto *item = new QTreeWidgetItem(VTFiles);
    item->setData(0, Qt::UserRole, index);
    item->setText(0, q(e.fileType));
    if (e.iconIndex >= 0 && e.iconIndex < list_->icons.size())
        item->setIcon(0, list_->icons[e.iconIndex]);
    item->setText(1, q(e.fileName));
    item->setText(2, QString::number(e.size));
    item->setText(3, e.fileTime.toString(kTimeFormat));
    item->setText(4, q(e.addedBy));
    // An invalid time of adding, or one in the year 1899, is shown as "?".
    item->setText(5, e.addTime.isValid() && e.addTime.date().year() != 1899 ? e.addTime.toString(kTimeFormat) : "?");
    item->setText(6, e.state != 0 ? "+" : "");
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

// With entries in states 0, 2 and 1 the tree gets two rows, carrying the indexes 0 and 2. The
// chosen sort column survives a refill and is applied again.
void TFormFiles::fillFileTree() {
    VTFiles->setUpdatesEnabled(false);
    VTFiles->clear();
    // Entries marked for deletion or dropped have no row.
    for (int i = 0; i < static_cast<int>(list_->entries.size()); ++i)
        if (const uint8_t state = list_->entries[static_cast<size_t>(i)].state; state == 0 || state == 1)
            appendNode(i);
    if (sortColumn_ >= 0)
        sortTree();
    VTFiles->setUpdatesEnabled(true);
    paintRows();
    UpdateActions();
}

// A click on a new column sorts ascending, another click on the same column reverses it. The rows
// are painted again because both the stripes and the marked column change.
void TFormFiles::SortBy(int column) {
    if (column == sortColumn_) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = column;
        ascending_ = true;
    }
    VTFiles->header()->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    sortTree();
    paintRows();
}

void TFormFiles::sortTree() {
    QList<QTreeWidgetItem *> items;
    // The items are taken out, not deleted, so each keeps its index and texts while it is moved.
    while (VTFiles->topLevelItemCount() > 0)
        items.append(VTFiles->takeTopLevelItem(0));
    const int c = sortColumn_;
    auto timeKey = [](const QDateTime &t) {
        // The trip through the display format cuts the time to what the user sees. A missing time
        // becomes 0 and so sorts like the start of 1970.
        const QDateTime back = QDateTime::fromString(t.toString(kTimeFormat), kTimeFormat);
        return back.isValid() ? back.toSecsSinceEpoch() : 0;
    };
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem *x, QTreeWidgetItem *y) {
        const TFileRec *a = EntryOf(x), *b = EntryOf(y);
        // Descending order swaps the operands instead of reversing the result. Equal entries then
        // still compare as equal, and the stable sort keeps their order in both directions.
        if (!ascending_)
            std::swap(a, b);
        switch (c) {
        case 0: return QString::compare(q(a->fileType), q(b->fileType), Qt::CaseSensitive) < 0;
        case 1: return QString::localeAwareCompare(q(a->fileName), q(b->fileName)) < 0;
        case 2: return a->size < b->size;
        case 3: return timeKey(a->fileTime) < timeKey(b->fileTime);
        case 4: return QString::localeAwareCompare(q(a->addedBy), q(b->addedBy)) < 0;
        case 5: return timeKey(a->addTime) < timeKey(b->addTime);
        default: return a->state < b->state;
        }
    });
    VTFiles->addTopLevelItems(items);
}

// Even rows silver, the sort column 0xFFB2B2 / 0xFFCFCF (0xBBGGRR), column 6 yellow while modified.
void TFormFiles::paintRows() {
    // The colours follow the row's position, so this must run after every sort, addition or
    // removal. The yellow of column 6 wins over the sort colour, and the sort colour over the
    // stripe; odd rows elsewhere get an empty brush, the normal background.
    for (int r = 0; r < VTFiles->topLevelItemCount(); ++r) {
        QTreeWidgetItem *item = VTFiles->topLevelItem(r);
        const bool even = r % 2 == 0;
        for (int c = 0; c < 7; ++c) {
            QBrush brush;
            if (c == 6 && Modified)
                brush = QColor(0xFF, 0xFF, 0x00);
            else if (c == sortColumn_)
                brush = even ? QColor(0xB2, 0xB2, 0xFF) : QColor(0xCF, 0xCF, 0xFF);
            else if (even)
                brush = QColor(0xC0, 0xC0, 0xC0);
            item->setBackground(c, brush);
        }
    }
}

// Derives the state of the actions and the two counters from the selection, so it has to be called
// after every change of rows, selection or read-only state. Viewing needs exactly one selected
// file of a viewable type. "Select all" is off when all rows are selected, which includes an empty
// tree.
void TFormFiles::UpdateActions() {
    const QList<QTreeWidgetItem *> selected = VTFiles->selectedItems();
    const int listed = VTFiles->topLevelItemCount();
    actAddFiles->setEnabled(!readOnly_);
    actDelFiles->setEnabled(actAddFiles->isEnabled() && !selected.isEmpty());
    actExtract->setEnabled(!selected.isEmpty());
    bool view = false;
    if (selected.size() == 1)
        if (const TFileRec *e = EntryOf(selected.first()))
            view = journalcore::viewableType(e->fileType);
    actView->setEnabled(view);
    actSelectAll->setEnabled(selected.size() < listed);
    StatusPanels[0]->setText(QStringLiteral(" Всего файлов: ") + QString::number(listed));
    StatusPanels[1]->setText(QStringLiteral(" Выделено файлов: ") + QString::number(selected.size()));
}

// Returns the place of the new icon in the list's icons, or -1 when the file has none; appendNode
// checks the range before using it.
int TFormFiles::iconOf(const QString &path) {
    const QIcon icon = smallIconOf(path);
    if (icon.isNull())
        return -1;
    list_->icons.append(icon);
    return static_cast<int>(list_->icons.size()) - 1;
}

// Only describes the files; their bodies are read from sourcePath when SaveFiles runs, so the
// source must still exist then. Folders and missing paths are skipped silently, files over the
// limit with a message. The same file picked twice gives two entries.
void TFormFiles::AddFiles(const QStringList &paths) {
    const int64_t limit = journalcore::maxFileSizeMiB();
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        // With a limit of 256 a file of exactly 268435456 bytes is accepted and one byte more is
        // refused.
        if (info.size() > limit * 1024 * 1024) {
            journaldb::showMessage("Файл \"" + info.fileName().toStdString() + "\" больше " + std::to_string(limit) +
                                       " МБ и не будет прикреплён.",
                                   "Ошибка!", journaldb::MbError);
            continue;
        }
        TFileRec e;
        e.id = -1;
        // The type is the last suffix with its dot: "a.tar.gz" gives ".gz", a name without a
        // suffix gives an empty type.
        e.fileType = info.suffix().isEmpty() ? std::string() : "." + info.suffix().toStdString();
        e.fileName = info.fileName().toStdString();
        e.size = info.size();
        e.fileTime = wholeSecond(info.lastModified());
        e.addTime = wholeSecond(QDateTime::currentDateTime());
        e.sourcePath = info.absoluteFilePath().toStdString();
        e.state = 1;
        // This may be -1 while the record has no id yet; SaveFiles then assigns the file to the id
        // it is given.
        e.recordId = RecordId;
        e.iconIndex = iconOf(path);
        list_->entries.push_back(std::move(e));
        Modified = true;
        appendNode(static_cast<int>(list_->entries.size()) - 1);
    }
    paintRows();
    UpdateActions();
}

// Marks and hides, but deletes nothing in the database. A stored file goes from state 0 to 2 and
// is removed by SaveFiles; a file picked but not saved goes from 1 to 3, as there is no row to
// remove.
void TFormFiles::DeleteSelected() {
    if (VTFiles->selectedItems().isEmpty())
        return;
    if (journaldb::showMessage("ВНИМАНИЕ! Вы действительно хотите удалить выделенные файлы?",
                               "Удаление прикрепленных файлов", 1 | journaldb::MbWarning | 0x100) != journaldb::IdOk)
        return;
    Modified = true;
    VTFiles->setUpdatesEnabled(false);
    // selectedItems returns a list of its own, so deleting the items, which also takes them out of
    // the tree, does not disturb the loop.
    for (QTreeWidgetItem *item : VTFiles->selectedItems()) {
        if (TFileRec *e = EntryOf(item)) {
            if (e->state == 0)
                e->state = 2;
            else if (e->state == 1)
                e->state = 3;
        }
        delete item;
    }
    VTFiles->setUpdatesEnabled(true);
    paintRows();
    UpdateActions();
}

// Gets the whole body into memory, from the source file in state 1 and from the database in state
// 0; other states give false. A database error is shown here after the lock is released, while a
// source file that cannot be opened gives false without a message.
bool TFormFiles::readBody(const TFileRec &e, QByteArray &body) {
    if (e.state == 1) {
        QFile f(q(e.sourcePath));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        body = f.readAll();
        return true;
    }
    if (e.state != 0 || !DM)
        return false;
    std::string failure;
    {
        journaldb::BusyCursor busy;
        journaldb::DatabaseLock lock;
        if (!DM->CheckConnected(true))
            return false;
        TDM::Work w = DM->IBTr();
        try {
            fb::Statement st(w.transaction(), "SELECT FILE_BODY FROM FILES WHERE ID = ?");
            st.setInt(0, e.id);
            st.deferBlobs();
            st.execute();
            body.clear();
            if (st.fetch())
                st.readBlob(0, [&](const char *d, size_t n) { body.append(d, static_cast<qsizetype>(n)); });
            w.commit();
        } catch (const std::exception &ex) {
            w.rollback();
            failure = ex.what();
        }
    }
    if (!failure.empty()) {
        journaldb::showError("Ошибка при извлечении файла:\n" + failure);
        return false;
    }
    return true;
}

// Loads a row's file into the viewer without showing the window, which lets the viewer use it for
// paging too. The body is read first, so after a failed read the viewer still has its previous
// file. The viewer is created once and reused.
bool TFormFiles::ShowInViewer(QTreeWidgetItem *item) {
    TFileRec *e = EntryOf(item);
    if (!e)
        return false;
    QByteArray body;
    if (!readBody(*e, body))
        return false;
    if (!viewer_)
        viewer_ = new TFormBLOBviewer(this);
    viewer_->CurrentNode = item;
    viewer_->setWindowTitle(QStringLiteral("Просмотр - ") + q(e->fileName));
    viewer_->ShowBody(e->fileType, body);
    return true;
}

void TFormFiles::ViewSelected() {
    const QList<QTreeWidgetItem *> selected = VTFiles->selectedItems();
    if (selected.isEmpty())
        return;
    // With several rows selected only the first is viewed, and the window opens only if its body
    // could be read.
    if (ShowInViewer(selected.first()))
        viewer_->show();
}

// One stored file into the target: its body in segments into a new file beside the target, renamed
// over it; the file's time set. stop: the database cannot be reached.
bool TFormFiles::extractStored(const TFileRec &e, const QString &target, bool &stop) {
    // False with stop set tells the caller to give up the remaining files, as they would fail too;
    // false without it means this file was reported and the next one can be tried.
    std::string failure;
    {
        journaldb::BusyCursor busy;
        journaldb::DatabaseLock lock;
        if (!DM || !DM->CheckConnected(true)) {
            stop = true;
            return false;
        }
        TDM::Work w = DM->IBTr();
        try {
            fb::Statement st(w.transaction(), "SELECT FILE_TIMESTAMP, FILE_BODY FROM FILES WHERE ID = ?");
            st.setInt(0, e.id);
            st.deferBlobs();
            st.execute();
            if (!st.fetch())
                throw std::runtime_error("файл не найден в БД");
            const QDateTime time = dateTimeOf(st.value(0));
            // Declared inside the try block, so an exception from reading or writing destroys it
            // and the unfinished temporary file disappears, while an existing target stays as it
            // was.
            ReplacingWriter out(target);
            if (!out.open())
                throw std::runtime_error(out.errorString().toStdString());
            st.readBlob(1, [&](const char *d, size_t n) {
                if (!out.write(d, static_cast<qint64>(n)))
                    throw std::runtime_error(out.errorString().toStdString());
            });
            if (!out.commit())
                throw std::runtime_error(out.errorString().toStdString());
            // Only after the commit does the target path name the new file, and no later write can
            // change the time again.
            setFileTime(target, time);
            w.commit();
        } catch (const std::exception &ex) {
            w.rollback();
            failure = ex.what();
        }
    }
    if (!failure.empty()) {
        journaldb::showError("Ошибка при извлечении файла <" + target.toStdString() + ">:\n" + failure +
                             "\nФайл будет пропущен.");
        return false;
    }
    return true;
}

// Extracts the selected files one by one into a chosen folder. Stored files come from the database
// and unsaved ones are copied from their source; both go through ReplacingWriter. A failure skips
// that file only, except for a lost connection, which ends the whole run.
void TFormFiles::ExtractSelected() {
    const QList<QTreeWidgetItem *> selected = VTFiles->selectedItems();
    if (selected.isEmpty())
        return;
    QString folder = q(journaldb::settings().extractPath);
    if (filesHooks().chooseFolder) {
        folder = filesHooks().chooseFolder(this, folder);
        if (folder.isEmpty())
            return;
    } else if (!SelectDirectoryExt(QStringLiteral("Выберите директорию для извлечения файлов"), QString(), folder,
                                   sdNewFolder | sdShowEdit | sdShowShares | sdNewUI | sdValidateDir, this)) {
        return;
    }
    // Remembered as the starting folder for the next extraction.
    journaldb::settings().extractPath = folder.toStdString();
    for (QTreeWidgetItem *item : selected) {
        const TFileRec *e = EntryOf(item);
        if (!e)
            continue;
        const std::string name = journalcore::safeExtractName(e->fileName);
        const QString target = QDir(folder).filePath(q(name));
        if (name.empty()) {
            journaldb::showError("Ошибка при извлечении файла <" + QDir(folder).filePath(q(e->fileName)).toStdString() +
                                 ">:\nнедопустимое имя файла\nФайл будет пропущен.");
            continue;
        }
        if (e->state == 0) {
            bool stop = false;
            if (!extractStored(*e, target, stop)) {
                if (stop)
                    return;
                continue;
            }
        } else if (e->state == 1) {
            QFile src(q(e->sourcePath));
            if (src.open(QIODevice::ReadOnly)) {
                ReplacingWriter out(target);
                bool ok = out.open();
                char buf[65536];
                for (qint64 n; ok && (n = src.read(buf, sizeof buf)) > 0;)
                    ok = out.write(buf, n);
                // commit runs only if every write succeeded; otherwise the writer removes its
                // temporary file and the target is not replaced.
                if (!ok || !out.commit()) {
                    journaldb::showError("Ошибка при извлечении файла <" + target.toStdString() + ">:\n" +
                                         out.errorString().toStdString() + "\nФайл будет пропущен.");
                    continue;
                }
            }
        }
        // The question only for a file that is not a program of some kind; a vanished source is
        // still asked about.
        if (QFileInfo::exists(target) && !journalcore::mayOpenWithDesktop(target))
            continue;
        if (journaldb::showMessage("Открыть файл \"" + target.toStdString() + "\" ?", "Открытие файла", 4 | 32) ==
            journaldb::IdYes) {
            if (filesHooks().openFile)
                filesHooks().openFile(target);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(target));
        }
    }
}

// Writes the pending entries in a transaction each, so one failed file does not undo the others.
// Returns 0 only when the database cannot be reached, and the list is then kept. Otherwise it
// returns 1 and empties the list, even if some files were skipped; their errors are collected and
// shown in one message after the lock is released.
int TFormFiles::SaveFiles(int32_t recordId) {
    if (!DM)
        return 0;
    std::string lines;
    {
        journaldb::BusyCursor busy;
        journaldb::DatabaseLock lock;
        if (!DM->CheckConnected(true))
            return 0;
        for (TFileRec &e : list_->entries) {
            // Only what was picked for this record or for a record not stored yet.
            if (e.recordId != recordId && e.recordId != -1)
                continue;
            if (e.state == 1 && !e.sourcePath.empty()) {
                TDM::Work w = DM->IBTr();
                try {
                    QFile src(q(e.sourcePath));
                    if (!src.open(QIODevice::ReadOnly))
                        throw std::runtime_error(src.errorString().toStdString());
                    const int64_t limit = journalcore::maxFileSizeMiB() * 1024 * 1024;
                    // Checked again because the file may have grown since it was picked. The size
                    // stored below is also the current one, not the one shown in the list.
                    if (src.size() > limit)
                        throw std::runtime_error("файл больше " + std::to_string(limit / (1024 * 1024)) + " МБ");
                    fb::Statement st(w.transaction(),
                                     "INSERT INTO FILES (ID_DOC_RECORD, FILE_TYPE, FILE_NAME, FILE_SIZE, FILE_TIMESTAMP, "
                                     "FILE_BODY, FILE_ICON, ADD_USER_NAME) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
                    st.setInt(0, recordId);
                    st.bind(1, journaldb::dbText(e.fileType));
                    st.bind(2, journaldb::dbText(e.fileName));
                    st.setInt(3, src.size());
                    st.setTimestamp(4, timestampOf(e.fileTime));
                    st.setBlobStream(5, fileSource(src));
                    // The parameter starts as null and is replaced only when an icon could be
                    // made.
                    st.setNull(6);
                    const std::string icon = icoBytes(smallIconOf(q(e.sourcePath)));
                    if (!icon.empty())
                        st.setBlob(6, icon);
                    st.bind(7, journaldb::dbText(currentUserUpper()));
                    st.execute();
                    w.commit();
                    // Changed only after the commit, so an entry whose insert was rolled back is
                    // not taken for a stored one.
                    e.state = 0;
                } catch (const std::exception &ex) {
                    w.rollback();
                    lines += "Ошибка при добавлении файла \"" + e.fileName + "\":\n" + ex.what() + "\n";
                }
            } else if (e.state == 2 && e.id >= 0) {
                TDM::Work w = DM->IBTr();
                try {
                    w.exec("DELETE FROM FILES WHERE ID = ?", {int64_t(e.id)});
                    w.commit();
                    e.state = 3;
                } catch (const std::exception &ex) {
                    w.rollback();
                    lines += "Ошибка при удалении файла \"" + e.fileName + "\":\n" + ex.what() + "\n";
                }
            }
        }
    }
    if (!lines.empty())
        journaldb::showError(lines + "Файлы были пропущены.");
    list_->clear();
    return 1;
}

// Without a record id there is nothing to attach the files to, so nothing is written.
void TFormFiles::SaveFilesIfModified() {
    if (RecordId >= 0 && Modified)
        SaveFiles(RecordId);
}

// Saving comes before the id is reset, as it needs the id. A hidden window is left alone, with its
// record and entries unchanged.
void TFormFiles::SaveFilesAndClear() {
    if (!isVisible())
        return;
    SaveFilesIfModified();
    RecordId = -1;
    ClearFileList();
}

void TFormFiles::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Each showing starts as not cancelled. A dialog reads its files here, so RecordId must be set
    // beforehand; a pane is filled only by a call of RefreshFiles.
    cancelled_ = false;
    if (dialogMode_)
        RefreshFiles();
}

// "Отмена" and Escape drop what is pending; closing the window any other way keeps it.
void TFormFiles::keyPressEvent(QKeyEvent *e) {
    // Set before the base class sees the key, because QDialog rejects on Escape and so hides the
    // window.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier)
        cancelled_ = true;
    QDialog::keyPressEvent(e);
}

void TFormFiles::hideEvent(QHideEvent *e) {
    QDialog::hideEvent(e);
    // After OK or the window's close button the flag is off, and the pending entries stay in the
    // list for a later save or showing.
    if (dialogMode_ && cancelled_)
        list_->clear();
    cancelled_ = false;
}

// ---------------------------------------------------------------------------------------------
// The viewer

TFormBLOBviewer::TFormBLOBviewer(TFormFiles *owner) : QDialog(owner), owner_(owner) {
    setObjectName("FormBLOBviewer");
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(636, 567);
    Pages = new QStackedWidget(this);
    Memo = new QPlainTextEdit;
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setFont(QFont(QStringLiteral("Courier New"), 10));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RTF = new QTextEdit;
    RTF->setObjectName("RTF");
    RTF->setReadOnly(true);
    ImageBox = new QScrollArea;
    ImageBox->setObjectName("Image");
    Image = new QLabel;
    ImageBox->setWidget(Image);
    ImageBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The order of the pages is fixed: 0 is empty, 1 Memo, 2 RTF, 3 Image. ShowBody and PageName
    // use these numbers.
    Pages->addWidget(new QWidget);
    Pages->addWidget(Memo);
    Pages->addWidget(RTF);
    Pages->addWidget(ImageBox);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);
    // Centres the window on its screen. On an available area of 1920 x 1080 the centre is (959,
    // 539) and that of the window (317, 283), so it moves to (642, 256).
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

TFormBLOBviewer::~TFormBLOBviewer() = default;

QString TFormBLOBviewer::PageName() const {
    switch (Pages->currentIndex()) {
    case 1: return QStringLiteral("Memo");
    case 2: return QStringLiteral("RTF");
    case 3: return QStringLiteral("Image");
    default: return {};
    }
}

// Picks the page by file type and fills it. The empty page is selected first, so an unknown type
// or a picture that cannot be decoded returns false and leaves a blank window instead of the
// previous file.
bool TFormBLOBviewer::ShowBody(const std::string &fileType, const QByteArray &body) {
    QString t = q(fileType).toUpper();
    if (t.startsWith('.'))
        t.remove(0, 1);
    // The old animation is detached from the label and destroyed before movieBytes_ can be
    // replaced below, because it reads its frames from those bytes.
    Image->setMovie(nullptr);
    movie_.reset();
    Pages->setCurrentIndex(0);
    if (t == "TXT") {
        Memo->setPlainText(textOfBody(body));
        Pages->setCurrentIndex(1);
        return true;
    }
    if (t == "RTF") {
        RTF->clear();
        platform::richtext::readRtf(*RTF->document(), body);
        Pages->setCurrentIndex(2);
        return true;
    }
    if (!QStringList{"BMP", "GIF", "ICO", "JPG", "JPEG", "WMF", "EMF"}.contains(t))
        return false;
    QString why;
    // A GIF is decoded here as well: this proves that it is readable and gives the size for the
    // label.
    const QImage img = platform::picture::readPictureData(body, t.toLower(), &why);
    if (img.isNull())
        return false;
    if (t == "GIF") {
        // The body is kept in a member because QMovie goes on reading from the buffer while it
        // plays, long after this call has returned.
        movieBytes_ = body;
        auto *buffer = new QBuffer(&movieBytes_, Image);
        movie_ = std::make_unique<QMovie>(buffer, "gif");
        Image->setMovie(movie_.get());
        movie_->start();
    } else {
        Image->setPixmap(QPixmap::fromImage(img));
    }
    // The scroll area does not resize its widget, so the label takes the picture's size and larger
    // pictures get scroll bars.
    Image->resize(img.size());
    Pages->setCurrentIndex(3);
    return true;
}

void TFormBLOBviewer::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // Page Up and Page Down walk through the owner's rows in their displayed order, and
    // ShowInViewer moves CurrentNode along. With three rows, Page Down on row 2 gives 3, which is
    // out of range, so nothing happens; the same goes for a node no longer in the tree, whose row
    // is -1.
    if ((e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) && CurrentNode) {
        QTreeWidget *tree = owner_->VTFiles;
        const int row = tree->indexOfTopLevelItem(CurrentNode);
        const int next = row + (e->key() == Qt::Key_PageDown ? 1 : -1);
        if (row >= 0 && next >= 0 && next < tree->topLevelItemCount())
            owner_->ShowInViewer(tree->topLevelItem(next));
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFormBLOBviewer::changeEvent(QEvent *e) {
    QDialog::changeEvent(e);
    // The window stays on top of others, so it hides itself as soon as another window becomes
    // active.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        hide();
}
