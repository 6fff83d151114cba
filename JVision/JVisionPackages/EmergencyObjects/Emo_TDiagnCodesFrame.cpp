/*
 * Shows diagnostic codes with their explanations in a two-column table and lets a user who holds
 * the edit right change and save them. A CP1251 text file is read into AllCodes, sorted by code;
 * edits change only that list in memory and enable actSave, whose enabled state doubles as the
 * mark of unsaved changes. The model keeps no rows of its own but asks the frame for the list on
 * show, so a changed list or view has to be followed by a refresh. Row heights depend on font and
 * column widths, so scaling comes before the refresh.
 */
#include "Emo_TDiagnCodesFrame.h"

#include "Emo_TDiagnCodeEdit.h"
#include "Emo_common.h"
#include "Emo_main.h"
#include "JVViewCells.h"
#include "Platform/Cp1251.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/SafeFile.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace emo {

// Linear search that returns the first match, or null when the code is absent. The pointer leads
// into the list itself, so it holds only while the list is not changed.
const TDCMessage *FindCodeMessage(const TListDCMessages &list, int32_t code) {
    for (const TDCMessage &m : list)
        if (m.Code == code)
            return &m;
    return nullptr;
}

// The sort is stable, so entries with the same code keep their file order and FindCodeMessage
// finds the earlier one. The comparison is signed: FFFFFFFFh is -1 and comes before 0.
void SortCodes(TListDCMessages &list) {
    std::stable_sort(list.begin(), list.end(), [](const TDCMessage &a, const TDCMessage &b) { return a.Code < b.Code; });
}

// Accepts hex digits only, after trimming spaces and control characters at both ends; a sign, an
// "0x" prefix or an "h" suffix is refused. On failure code is left as it was.
bool ParseHexCode(const QString &text, int32_t &code) {
    int from = 0, to = int(text.size());
    while (from < to && text[from].unicode() <= ' ')
        ++from;
    while (to > from && text[to - 1].unicode() <= ' ')
        --to;
    if (from == to)
        return false;
    uint64_t v = 0;
    for (int i = from; i < to; ++i) {
        // QChar::isDigit also accepts digits of other scripts, for which subtracting '0' would
        // give nonsense, hence the limit to characters below 128.
        const int d = QChar(text[i]).isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0'
                      : (text[i] >= QLatin1Char('a') && text[i] <= QLatin1Char('f')) ? text[i].unicode() - 'a' + 10
                      : (text[i] >= QLatin1Char('A') && text[i] <= QLatin1Char('F')) ? text[i].unicode() - 'A' + 10
                                                                                       : -1;
        if (d < 0)
            return false;
        v = v * 16 + uint64_t(d);
        // Tested after each digit, so v cannot overflow 64 bits however long the text is. Leading
        // zeros do no harm: "0000000001A" is still 26.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    // The upper half of the unsigned range wraps to negative codes: "FFFFFFFF" becomes -1, which
    // HexCode prints as FFFFFFFF again.
    code = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

// The unsigned cast prints negative codes as eight digits instead of with a minus sign. minDigits
// only pads and does not cut: 26 with 4 gives "001A", and with 1 gives "1A".
QString HexCode(int32_t code, int minDigits) {
    return QString::number(static_cast<uint32_t>(code), 16).toUpper().rightJustified(std::max(minDigits, 0), QLatin1Char('0'));
}

// Drops the fraction towards zero and keeps the low 32 bits, so 4294967295.0 and -1.9 both give
// -1. NaN, infinities and values beyond 64 bits return false and leave code untouched.
bool CodeFromValue(double value, int32_t &code) {
    if (!std::isfinite(value))
        return false;
    const double t = std::trunc(value);
    // Converting an out-of-range double to int64_t is undefined, so the range is tested first. The
    // lower bound itself fits into int64_t and the upper one does not, hence the different
    // comparisons.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        return false;
    code = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(t))));
    return true;
}

// A line with '#' opens a code and the lines after it are its text, so "#1A", "Pump off", "Check
// fuse" give code 26 with a two-line text. Lines before the first code are ignored. The result
// tells a missing file, an unreadable one and one read only in part from each other.
CodesRead ReadCodesFile(const QString &path, TListDCMessages &list) {
    CodesRead r;
    list.clear();
    const QFileInfo fi(path);
    r.present = !path.isEmpty() && fi.exists() && !fi.isDir();
    if (!r.present)
        return r;
    const auto bytes = platform::readFile(path.toStdString());
    if (!bytes) {
        r.unreadable = true;
        return r;
    }
    const QString text = platform::qFromCp1251(*bytes);
    // "\r\n" stands first in the pattern so that a Windows line end counts as one break and not as
    // two with an empty line between.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the last line's end
    TDCMessage *current = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // The '#' may stand anywhere in the line, since only that character is removed and the
        // rest has to be a hex number: "#1A" and "1#A" both read as 26.
        const int hash = int(line.indexOf(QLatin1Char('#')));
        if (hash >= 0) {
            QString rest = line;
            rest.remove(hash, 1);
            int32_t code = 0;
            if (!ParseHexCode(rest, code)) {
                // Counted from 1, so 0 can mean that no line failed. Reading stops here, but the
                // codes gathered so far stay in the list.
                r.failedLine = i + 1;
                break;
            }
            list.push_back({code, QString()});
            // Taken again after each push_back, because growing the list may move its elements and
            // leave an older pointer dangling.
            current = &list.back();
        } else if (current) {
            // The break goes between lines, not after the last one. An empty line inside the text
            // survives ("A", "", "B" gives "A\r\n\r\nB"), while empty lines before the first words
            // vanish.
            if (!current->Text.isEmpty())
                current->Text += QStringLiteral("\r\n");
            current->Text += line;
        }
    }
    // Runs after a failed line too, so callers get a sorted list in either case. It has to wait
    // for the end of the loop, as sorting would put another entry under current.
    SortCodes(list);
    return r;
}

// Writes the layout that ReadCodesFile reads: '#' and the hex code on one line, then the text. An
// empty text still gets its own empty line, which reads back as an empty text.
QByteArray CodesFileBytes(const TListDCMessages &list, int minDigits) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QString out;
    for (const TDCMessage &m : list) {
        out += QLatin1Char('#') + HexCode(m.Code, minDigits) + QStringLiteral("\r\n");
        if (m.Text.contains(QLatin1Char('\r')) || m.Text.contains(QLatin1Char('\n'))) {
            QString t = m.Text;
            // Replaces whole breaks, so a lone "\n" becomes "\r\n" while an existing "\r\n" does
            // not gain a second "\r".
            t.replace(lineEnd, QStringLiteral("\r\n"));
            out += t;
        } else {
            out += m.Text;
        }
        out += QStringLiteral("\r\n");
    }
    const std::string b = platform::qToCp1251(out);
    return QByteArray(b.data(), qsizetype(b.size()));
}

// Returns the first character that does not survive a trip to CP1251 and back, or an empty string
// when the whole text can be stored. Going by code points keeps a surrogate pair together, so the
// caller gets a complete character.
QString FirstCharWithoutCp1251(const QString &text) {
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (platform::qFromCp1251(platform::qToCp1251(one)) != one)
            return one;
    }
    return {};
}

// Turns a name from the settings into a path with forward slashes. With the project folder "/prj",
// "codes\a.txt" gives "/prj/codes/a.txt". Drive and network names come back unresolved with usable
// set to false, while a path starting with a single slash is taken as absolute. usable may be
// null.
QString ResolveCodesPath(const QString &name, const QString &projectFolder, bool *usable) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    bool ok = true;
    QString full;
    if (n.size() >= 2 && n[1] == QLatin1Char(':') && n[0].isLetter()) {
        ok = false; // a drive of another installation
        full = n;
    } else if (n.startsWith(QStringLiteral("//"))) {
        ok = false; // a network place
        full = n;
    } else if (n.startsWith(QLatin1Char('/'))) {
        full = QDir::cleanPath(n);
    } else {
        QString base = projectFolder;
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        base = QDir::cleanPath(base);
        full = QDir::cleanPath(base + QLatin1Char('/') + n);
        // Checked after cleanPath has resolved any "..", so "../a.txt" no longer begins with the
        // folder and is refused. The slash at the end of the prefix keeps "/prj2/a.txt" from
        // counting as inside "/prj".
        ok = !base.isEmpty() && !n.isEmpty() && full.startsWith(base + QLatin1Char('/'));
    }
    if (usable)
        *usable = ok;
    return full;
}

// Cells drawn without a text margin, wrapped at word boundaries; a cell shown before is copied
// from its picture.
class TDCDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        // With the text blanked the style draws just the background and the selection; the text is
        // then drawn over the full cell rectangle, which avoids the style's own margin.
        o.text.clear();
        auto draw = [&](QPainter *p) {
            const QWidget *w = option.widget;
            (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
            p->save();
            p->setFont(o.font);
            p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            p->drawText(o.rect, int(o.displayAlignment) | Qt::TextWordWrap, text);
            p->restore();
        };
        // o.text is empty by now, so the saved text has to be handed over in the string that tells
        // one cell's content from another's.
        JVMOI::PaintViewCell(painter, o, QStringLiteral("codes\x02") + text, draw);
    }
};

// The table is flat, so a valid parent, meaning a cell, has no rows below it.
int TDCModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(frame_->Shown().size());
}

QVariant TDCModel::data(const QModelIndex &index, int role) const {
    const auto &list = frame_->Shown();
    // The list can be replaced or shortened before the view hears of it, so a row past the end
    // yields an empty value instead of reading beyond the list.
    if (!index.isValid() || index.row() >= int(list.size()))
        return {};
    const TDCMessage &m = list[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return frame_->CodeText(m.Code);
        QString t = m.Text;
        // Texts are stored with "\r\n", but the painter needs only "\n". RowHeightOf makes the
        // same replacement so that the measured text equals the drawn one.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return t;
    }
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == 0 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::ToolTipRole)
        return index.column() == 0 ? QStringLiteral("Код диагностики") : QStringLiteral("Расшифровка");
    return {};
}

QVariant TDCModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Код") : QStringLiteral("Расшифровка");
    return {};
}

} // namespace emo

namespace {
const QString kCaptionError = QStringLiteral("Коды диагностики - Ошибка!");
const QString kRight = QStringLiteral("EditDiagnCodes");
} // namespace

TframeDiagnCodes::TframeDiagnCodes(QWidget *owner) : TControl(owner) {
    resize(372, 191);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    RdGrpOutAllMessages = new QGroupBox(QStringLiteral(" Выводить "), this);
    emo::UseFormFont(RdGrpOutAllMessages);
    RdGrpOutAllMessages->setObjectName(QStringLiteral("RdGrpOutAllMessages"));
    RdGrpOutAllMessages->setFixedHeight(33);
    RdBtnCurrent = new QRadioButton(QStringLiteral("Текущие коды"), RdGrpOutAllMessages);
    RdBtnAll = new QRadioButton(QStringLiteral("Все коды (для справки)"), RdGrpOutAllMessages);
    RdBtnCurrent->setChecked(true);
    // The two radio buttons are in no layout; eventFilter places them whenever the group box is
    // shown or resized.
    RdGrpOutAllMessages->installEventFilter(this);
    // The unscaled size, from which ApplyScale starts each time. Qt reports -1 for a font set in
    // pixels, and ApplyScale then leaves the size alone.
    radioFontSize_ = RdGrpOutAllMessages->font().pointSize();
    outer->addWidget(RdGrpOutAllMessages);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    ToolBarEditCodes = new QToolBar(this);
    ToolBarEditCodes->setObjectName(QStringLiteral("ToolBarEditCodes"));
    ToolBarEditCodes->setOrientation(Qt::Vertical);
    ToolBarEditCodes->setIconSize(QSize(16, 16));
    ToolBarEditCodes->hide();
    VT = new JVMOI::TKeptCellsView<QTableView>(this); // the codes come back with the same texts
    VT->setObjectName(QStringLiteral("VT"));
    model_ = new emo::TDCModel(this);
    model_->setParent(this);
    VT->setModel(model_);
    VT->setItemDelegate(new emo::TDCDelegate(VT));
    VT->horizontalHeader()->hide();
    VT->verticalHeader()->hide();
    VT->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    VT->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets rows shrink to one pixel, the least that ApplyScale can produce; otherwise the style's
    // minimum would hold small scales back.
    VT->verticalHeader()->setMinimumSectionSize(1);
    VT->setShowGrid(true);
    VT->setGridStyle(Qt::SolidLine);
    VT->setWordWrap(true);
    VT->setSelectionBehavior(QAbstractItemView::SelectRows);
    VT->setSelectionMode(QAbstractItemView::NoSelection);
    VT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VT->setContextMenuPolicy(Qt::CustomContextMenu);
    row->addWidget(ToolBarEditCodes);
    row->addWidget(VT, 1);
    outer->addLayout(row, 1);

    // The hint holds two texts split by '|': the left one becomes the tool tip and the right one
    // the status tip. Without a '|' the index is -1, and both get the whole string.
    auto action = [this](const char *name, const QString &caption, const QString &hint, QStyle::StandardPixmap icon) {
        auto *a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        const int bar = int(hint.indexOf(QLatin1Char('|')));
        a->setToolTip(hint.left(bar));
        a->setStatusTip(hint.mid(bar + 1));
        return a;
    };
    actAddCode = action("actAddCode", QStringLiteral("Добавить"), QStringLiteral("Добавить код|Добавить код диагностики"),
                        QStyle::SP_FileDialogNewFolder);
    actDelCodes = action("actDelCodes", QStringLiteral("Удалить"),
                         QStringLiteral("Удалить коды|Удалить выделенные коды диагностики"), QStyle::SP_TrashIcon);
    actEditCode = action("actEditCode", QStringLiteral("Редактировать"),
                         QStringLiteral("Редактировать код|Редактировать выделенный код диагностики"),
                         QStyle::SP_FileDialogDetailedView);
    actSave = action("actSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить|Сохранить список кодов диагностики"),
                     QStyle::SP_DialogSaveButton);
    actSave->setEnabled(false);
    PpMenuEditCodes = new QMenu(this);
    PpMenuEditCodes->setObjectName(QStringLiteral("PpMenuEditCodes"));
    // Toolbar and menu share the same QAction objects, so enabling or disabling one action changes
    // both places.
    for (QWidget *w : {static_cast<QWidget *>(ToolBarEditCodes), static_cast<QWidget *>(PpMenuEditCodes)}) {
        w->addAction(actAddCode);
        w->addAction(actDelCodes);
        w->addAction(actEditCode);
    }
    ToolBarEditCodes->addSeparator();
    PpMenuEditCodes->addSeparator();
    ToolBarEditCodes->addAction(actSave);
    PpMenuEditCodes->addAction(actSave);

    connect(actAddCode, &QAction::triggered, this, [this] { actAddCodeExecute(); });
    connect(actDelCodes, &QAction::triggered, this, [this] { actDelCodesExecute(); });
    connect(actEditCode, &QAction::triggered, this, [this] { actEditCodeExecute(); });
    connect(actSave, &QAction::triggered, this, [this] { SaveCodes(false); });
    // clicked fires for the user's clicks but not for setChecked, so SetViewIndex can check a
    // button without SwitchView running twice.
    connect(RdBtnCurrent, &QRadioButton::clicked, this, [this] { SwitchView(0); });
    connect(RdBtnAll, &QRadioButton::clicked, this, [this] { SwitchView(1); });
    // The selection model is created by setModel, so this connection has to come after it, and a
    // later setModel with another model would leave it behind.
    connect(VT->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    connect(VT, &QTableView::doubleClicked, this, [this] {
        if (editable_)
            actEditCodeExecute();
    });
    connect(VT, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!editable_)
            return;
        const QModelIndex i = VT->indexAt(at);
        // A right click outside the selection moves the selection to that row; inside it, a
        // selection of several rows is kept so that the menu acts on all of them.
        if (i.isValid() && !VT->selectionModel()->isRowSelected(i.row(), {}))
            SelectRow(i.row());
        PpMenuEditCodes->popup(VT->viewport()->mapToGlobal(at));
    });
    updateActions();
}

// The lists are members and are destroyed before QWidget deletes the child view. Detaching the
// model first keeps the view from asking it for rows of lists that are gone.
TframeDiagnCodes::~TframeDiagnCodes() { VT->setModel(nullptr); }

bool TframeDiagnCodes::eventFilter(QObject *watched, QEvent *event) {
    if (watched == RdGrpOutAllMessages && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // Two columns below the caption.
        const int h = RdGrpOutAllMessages->height();
        // At the unscaled height of 33 the buttons start at 14. With a width of 372 they begin at
        // 8 and 186, each 178 wide.
        const int top = std::max(0, h - 19);
        const int half = RdGrpOutAllMessages->width() / 2;
        RdBtnCurrent->setGeometry(8, top, half - 8, 17);
        RdBtnAll->setGeometry(half, top, half - 8, 17);
    }
    return TControl::eventFilter(watched, event);
}

QString TframeDiagnCodes::CodesFilePath(bool *usable) const {
    return emo::ResolveCodesPath(DCFileName, emo::ProjectFolder, usable);
}

// Shortens an absolute path inside the project folder to a relative one, so "/prj/codes/a.txt"
// becomes "codes/a.txt", which CodesFilePath resolves to the same file again. Other names come
// back unchanged.
QString TframeDiagnCodes::DCFileNameProperty() const {
    QString n = DCFileName;
    QString base = emo::ProjectFolder;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = QDir::cleanPath(base);
    if (n.startsWith(QLatin1Char('/')) && !base.isEmpty() && QDir::cleanPath(n).startsWith(base + QLatin1Char('/')))
        return QDir::cleanPath(n).mid(base.size() + 1);
    return n;
}

// Text for display only: code -1 shows as "FFFFFFFFh" or "-1". The "h" must not get into the codes
// file, because ParseHexCode refuses it.
QString TframeDiagnCodes::CodeText(int32_t code) const {
    if (HexCodeFormat)
        return emo::HexCode(code, MinCntDigits) + QLatin1Char('h');
    return QString::number(code);
}

// Replaces AllCodes, LastRead and FilePresent together, so edits not yet saved are lost. The table
// is not touched; callers refresh it afterwards.
void TframeDiagnCodes::LoadCodes() {
    bool usable = false;
    const QString path = CodesFilePath(&usable);
    if (!usable) {
        AllCodes.clear();
        // Clears the marks of the file read before, which would otherwise be taken for the state
        // of this one.
        LastRead = {};
        if (!DCFileName.isEmpty())
            platform::log::warning("Коды диагностики: файл \"" + DCFileName.toStdString() +
                                   "\" лежит вне папки проекта и не читается");
    } else {
        LastRead = emo::ReadCodesFile(path, AllCodes);
        if (LastRead.failedLine)
            platform::log::warning("Коды диагностики: файл \"" + path.toStdString() + "\" прочитан только до строки " +
                                   std::to_string(LastRead.failedLine));
        else if (LastRead.unreadable)
            platform::log::warning("Коды диагностики: файл \"" + path.toStdString() + "\" не удалось прочитать");
    }
    FilePresent = LastRead.present;
}

bool TframeDiagnCodes::SaveEnabled() const { return actSave->isEnabled(); }

// CurCodes holds copies of the texts, so a change in AllCodes reaches the current codes only
// through this call. Codes absent from AllCodes get NotDefCodeMess.
void TframeDiagnCodes::UpdateCurrentTexts() {
    for (TDCMessage &m : CurCodes) {
        if (const TDCMessage *found = emo::FindCodeMessage(AllCodes, m.Code))
            m.Text = found->Text;
        else
            m.Text = NotDefCodeMess;
    }
}

// Returns true only when the file has been written. With askFirst, an answer other than Yes
// reloads the file and drops the edits. After a missing right or an error the edits stay and
// actSave remains enabled, so saving can be tried again.
bool TframeDiagnCodes::SaveCodes(bool askFirst) {
    if (askFirst) {
        const auto answer = platform::askMessageBox(
            QStringLiteral("Коды диагностики - Внимание!"),
            QStringLiteral("Список кодов диагностики объекта \"Коды диагностики\" был изменён!\nСохранить изменения?"),
            platform::MessageIcon::Warning, platform::MessageButtons::YesNo, window(), platform::MessageAnswer::Yes);
        if (answer != platform::MessageAnswer::Yes) {
            LoadCodes();
            RefreshView();
            actSave->setEnabled(false);
            return false;
        }
    }
    if (!CheckEditRight(0, 1))
        return false;
    bool usable = false;
    const QString path = CodesFilePath(&usable);
    // Stays empty as long as nothing speaks against writing. A list read only in part must not
    // replace the file, or the codes after the failed line would be lost. A file that merely does
    // not exist gives no reason to stop.
    QString reason;
    if (!usable)
        reason = QStringLiteral("имя файла \"") + DCFileName + QStringLiteral("\" указывает за пределы папки проекта");
    else if (LastRead.failedLine)
        reason = QStringLiteral("файл \"") + path + QStringLiteral("\" был прочитан только до строки ") +
                 QString::number(LastRead.failedLine) + QStringLiteral(", запись потеряла бы остальные коды");
    else if (LastRead.unreadable)
        reason = QStringLiteral("файл \"") + path + QStringLiteral("\" не удалось прочитать, запись потеряла бы его коды");
    if (reason.isEmpty()) {
        const QByteArray bytes = emo::CodesFileBytes(AllCodes, MinCntDigits);
        std::string error;
        if (!platform::replaceFile(path.toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())), {},
                                   &error))
            reason = QString::fromStdString(error);
    }
    if (!reason.isEmpty()) {
        platform::showMessageBox(kCaptionError, QStringLiteral("Ошибка при сохранении кодов диагностики:\n") + reason,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, window());
        return false;
    }
    actSave->setEnabled(false);
    // Has to precede the refresh, which measures and shows these texts when the current codes are
    // on view.
    UpdateCurrentTexts();
    RefreshView();
    return true;
}

namespace {

// The heights of texts wrapped in a column, by font and column width, for every codes table (the
// GUI thread measures them).
QHash<QString, int> &measuredHeights(const QString &fontKey, int width) {
    struct Measured {
        QString fontKey;
        int width;
        QHash<QString, int> heights;
    };
    static std::vector<Measured> all;
    for (Measured &m : all)
        if (m.width == width && m.fontKey == fontKey)
            return m.heights;
    // At most 16 pairs of font and width are kept; the oldest one makes room for a new one.
    if (all.size() >= 16)
        all.erase(all.begin());
    all.push_back({fontKey, width, {}});
    // The reference leads into the static vector, and a later call may erase or add entries and so
    // move them. Use it before calling the function again.
    return all.back().heights;
}

} // namespace

// Without AutoLineHeight all rows share the scaled fixed height. Otherwise the taller of the two
// wrapped cells counts, but not less than kDefaultRowHeight. Font and column widths come from the
// view, so they must be set before.
int TframeDiagnCodes::RowHeightOf(int row) const {
    if (!AutoLineHeight)
        return scaledRowHeight_;
    const auto &list = Shown();
    if (row < 0 || row >= int(list.size()))
        return scaledRowHeight_;
    const QFont font = VT->font();
    const QString fontKey = font.key();
    auto measure = [&](int column, const QString &text) {
        // One pixel of the column goes to the grid line. The maximum keeps the width positive for
        // a column scaled down to nothing.
        const int w = std::max(1, VT->columnWidth(column) - 1);
        QHash<QString, int> &heights = measuredHeights(fontKey, w);
        if (const auto it = heights.constFind(text); it != heights.cend())
            return *it;
        // Bounds the memory used when texts keep changing; dropped heights are simply measured
        // again.
        if (heights.size() > 4096)
            heights.clear();
        // The rectangle is far taller than a cell needs, so only the width decides where lines
        // break. The 4 extra pixels keep the text off the row's edges.
        const int h = QFontMetrics(font).boundingRect(QRect(0, 0, w, 100000), int(Qt::TextWordWrap), text).height() + 4;
        heights.insert(text, h);
        return h;
    };
    QString t = list[size_t(row)].Text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return std::max({kDefaultRowHeight, measure(0, CodeText(list[size_t(row)].Code)), measure(1, t)});
}

void TframeDiagnCodes::RefreshView() {
    const int n = model_->rowCount();
    // As many rows as shown, nothing selected or current: the rows' texts and heights change in
    // place (a reset would lay out the whole table again and repaint its frame).
    if (n > 0 && VT->verticalHeader()->count() == n && !VT->selectionModel()->hasSelection() &&
        !VT->selectionModel()->currentIndex().isValid()) {
        // Only rows whose height differs are resized, which spares the view needless layout work.
        for (int r = 0; r < n; ++r)
            if (const int h = RowHeightOf(r); VT->rowHeight(r) != h)
                VT->setRowHeight(r, h);
        emit model_->dataChanged(model_->index(0, 0), model_->index(n - 1, 1));
        // At the top and every row in sight: the list stays where it is.
        const QScrollBar *v = VT->verticalScrollBar(), *h = VT->horizontalScrollBar();
        if (v->value() != v->minimum() || h->value() != h->minimum() ||
            VT->verticalHeader()->length() > VT->viewport()->height()) {
            VT->scrollTo(model_->index(n - 1, 0));
            VT->scrollTo(model_->index(0, 0));
        }
        updateActions();
        return;
    }
    // Painting is held back while rows are rebuilt and the list is scrolled to its end and back,
    // so the user sees just the final state at the top.
    VT->setUpdatesEnabled(false);
    model_->reset();
    for (int r = 0; r < n; ++r)
        VT->setRowHeight(r, RowHeightOf(r));
    if (n > 0) {
        VT->scrollTo(model_->index(n - 1, 0));
        VT->scrollTo(model_->index(0, 0));
    }
    VT->setUpdatesEnabled(true);
    updateActions();
}

// Works from the unscaled settings each time, so repeated calls do not pile up scale or rounding.
// Results are cut to whole numbers: 33 at 1.5 gives 49. Table rows get their new heights only in
// the next RefreshView.
void TframeDiagnCodes::ApplyScale() {
    const double s = ScaleFactor;
    VT->setColumnWidth(0, int(ColCodeWidth * s));
    VT->setColumnWidth(1, int(ColMessWidth * s));
    TFont f = GridFont;
    f.Size = int(GridFont.Size * s);
    VT->setFont(f.toQFont());
    scaledRowHeight_ = std::max(1, int(s * (AutoLineHeight ? kDefaultRowHeight : LineHeight)));
    RdGrpOutAllMessages->setFixedHeight(std::max(1, int(33 * s)));
    QFont rf = RdGrpOutAllMessages->font();
    if (radioFontSize_ > 0)
        rf.setPointSize(std::max(1, int(radioFontSize_ * s)));
    RdGrpOutAllMessages->setFont(rf);
}

// Applies all settings to the widgets. The codes are loaded first because a change of view below
// already shows them, and the last refresh is needed to measure the rows with the new font and
// widths.
void TframeDiagnCodes::ApplyView() {
    LoadCodes();
    QPalette p = VT->palette();
    p.setColor(QPalette::Base, platform::gdi::ResolveColor(BackColor, &p));
    p.setColor(QPalette::Text, platform::gdi::ResolveColor(GridFont.Color, &p));
    VT->setPalette(p);
    // QTableView has no setter for the grid colour, so it goes in through a style sheet.
    VT->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }")
                          .arg(platform::gdi::ResolveColor(GridColor, &p).name()));
    VT->setFrameShape(Border ? QFrame::Box : QFrame::NoFrame);
    // With 0 the user picks the view by the radio buttons; 1 fixes it to the current codes and 2
    // to all codes, and the buttons are hidden.
    RdGrpOutAllMessages->setVisible(TypeOut == 0);
    if (TypeOut == 1)
        SetViewIndex(0);
    else if (TypeOut == 2)
        SetViewIndex(1);
    ApplyScale();
    RefreshView();
}

int TframeDiagnCodes::ViewIndex() const { return RdBtnAll->isChecked() ? 1 : 0; }

// setChecked does not emit clicked, so SwitchView is called here by hand. An index already on show
// does nothing.
void TframeDiagnCodes::SetViewIndex(int index) {
    if (ViewIndex() == index)
        return;
    (index == 1 ? RdBtnAll : RdBtnCurrent)->setChecked(true);
    SwitchView(index);
}

// Leaving the full list with unsaved changes asks about them first, while ShowAll still has its
// old value. The view changes whatever the outcome, and after a failed save the edits stay in
// AllCodes.
void TframeDiagnCodes::SwitchView(int index) {
    if (index == 0 && SaveEnabled())
        SaveCodes(true);
    ShowAll = index == 1;
    // Depends on ShowAll, so it follows the assignment. It also clears the selection when editing
    // ends, since the same row numbers mean other codes in the other list.
    UpdateEditTools();
    RefreshView();
}

// Without a host, or when the host throws, the right counts as refused. The action is registered
// on first use, before it is checked. Callers pass interactive as 0 to set up the tools and as 1
// when the user starts an edit.
bool TframeDiagnCodes::CheckEditRight(uint8_t first, uint8_t interactive) {
    try {
        if (!emo::HostZuzudaz)
            return false;
        if (!emo::HostZuzudaz->ZuzudazIsActionRegistered(kRight))
            emo::HostZuzudaz->ZuzudazRegisterAction(kRight, QStringLiteral("Редактирование кодов диагностики"), 0);
        return emo::HostZuzudaz->ZuzudazCheckAction(kRight, first, interactive);
    } catch (...) {
        return false;
    }
}

void TframeDiagnCodes::UpdateEditTools() {
    // Editing is offered only in the full list, because the edit commands use table rows as
    // indexes into AllCodes. In the current view the right is not even asked for.
    editable_ = ShowAll && CheckEditRight(0, 0);
    ToolBarEditCodes->setVisible(editable_);
    VT->setSelectionMode(editable_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);
    if (!editable_)
        VT->clearSelection();
    updateActions();
}

std::vector<int> TframeDiagnCodes::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex &i : VT->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Qt does not promise an order for selected rows; actDelCodesExecute needs them ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A row out of range, such as -1, only clears the selection. Selecting through the selection model
// leaves the current index alone.
void TframeDiagnCodes::SelectRow(int row) {
    VT->clearSelection();
    if (row < 0 || row >= model_->rowCount())
        return;
    VT->selectionModel()->select(model_->index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    VT->scrollTo(model_->index(row, 0));
    updateActions();
}

void TframeDiagnCodes::updateActions() {
    const size_t selected = SelectedRows().size();
    actDelCodes->setEnabled(selected >= 1);
    actEditCode->setEnabled(selected == 1);
}

// A code that already exists is not added or overwritten; after the warning its existing row is
// selected instead.
void TframeDiagnCodes::actAddCodeExecute() {
    if (CheckEditRight(0, 1)) {
        int32_t code = 0;
        QString text;
        if (emo::EditDiagnCode(true, code, text, HexCodeFormat, MinCntDigits, this)) {
            int select = -1;
            if (emo::FindCodeMessage(AllCodes, code)) {
                platform::showMessageBox(QStringLiteral("Коды диагностики - Внимание!"),
                                         QStringLiteral("Заданный код уже существует!"), platform::MessageIcon::Warning,
                                         platform::MessageButtons::Ok, window());
            } else {
                AllCodes.push_back({code, text});
                emo::SortCodes(AllCodes);
                // Must come before SelectRow, which checks the row against the model and whose
                // selection a reset would discard.
                RefreshView();
                actSave->setEnabled(true);
            }
            // Sorting has moved the new entry, so its row is looked up: adding 3 to 1 and 5
            // selects row 1. For a duplicate the same loop finds the old entry.
            for (size_t i = 0; i < AllCodes.size() && select < 0; ++i)
                if (AllCodes[i].Code == code)
                    select = int(i);
            SelectRow(select);
        }
    }
    VT->setFocus();
}

void TframeDiagnCodes::actDelCodesExecute() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !CheckEditRight(0, 1))
        return;
    const auto answer = platform::askMessageBox(
        QStringLiteral("Коды диагностики - Подтвердите удаление"), QStringLiteral("Удалить выделенные коды?"),
        platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, window(), platform::MessageAnswer::No);
    if (answer != platform::MessageAnswer::Yes)
        return;
    // Erases from the highest row down so that the remaining indexes stay valid. With rows 1 and
    // 3, erasing 1 first would move the other code to row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < int(AllCodes.size()))
            AllCodes.erase(AllCodes.begin() + *it);
    RefreshView();
    VT->clearSelection();
    actSave->setEnabled(true);
    updateActions();
}

void TframeDiagnCodes::actEditCodeExecute() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() == 1 && ShowAll && rows[0] < int(AllCodes.size()) && CheckEditRight(0, 1)) {
        TDCMessage &m = AllCodes[size_t(rows[0])];
        int32_t code = m.Code;
        // The dialog works on copies, so cancelling leaves the entry as it was. Only the text is
        // taken back; the code stays the same, and with it the sort order.
        QString text = m.Text;
        if (emo::EditDiagnCode(false, code, text, HexCodeFormat, MinCntDigits, this)) {
            m.Text = text;
            // Just this row can have changed, so its height and cells are updated in place, which
            // keeps the selection and the scroll position that a reset would lose.
            VT->setRowHeight(rows[0], RowHeightOf(rows[0]));
            model_->dataChanged(model_->index(rows[0], 0), model_->index(rows[0], 1));
            actSave->setEnabled(true);
        }
    }
    VT->setFocus();
}
