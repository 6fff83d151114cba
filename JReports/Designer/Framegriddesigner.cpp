/*
 * Carries the designer frame over a report grid: two tool bar rows, a context menu, find and
 * replace dialogs, and the plain text helpers behind the clipboard and the search. User commands
 * arrive as actions; their handlers read the grid's active sheet and last selection and change the
 * workbook through the grid, the sheet or the template. EditMode and the presence of a sheet
 * decide what is shown and enabled: ApplyEditMode spreads that state, and UpdateActions refreshes
 * the actions after selection and clipboard changes. Grid signals flow back into the check marks
 * of the style buttons. Code that changes EditMode has to call ApplyEditMode afterwards.
 */
#include "Framegriddesigner.h"

#include "CommonUnits/Rowcolsize.h"
#include "Rpglobals.h"

#include "Platform/FindDialog/FindDialog.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/CellPropertiesDialog.h"
#include "Platform/Report/PageSetupDialog.h"
#include "Platform/Report/SheetGeometry.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/WorkbookGrid.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace jreports {

namespace rp = platform::report;

// A hook for other code to fill. It starts empty, and AddDetailBand then does nothing.
std::function<int()> DetailBandDialog;

namespace {

// Accepts a hit on a cell or on the selection border, and only with all four bounds of the
// rectangle non-negative. The callers use info.rect as a cell range right after this test, so a
// partly unset rectangle must not pass.
bool cellPoint(const rp::WorkbookGrid::PointInfo &info) {
    const bool kind =
        info.kind == rp::WorkbookGrid::PointKind::Cell || info.kind == rp::WorkbookGrid::PointKind::SelectionBorder;
    return kind && info.rect.left >= 0 && info.rect.top >= 0 && info.rect.right >= 0 && info.rect.bottom >= 0;
}

// A small drawn glyph for a tool button (the theme may have no icon for it).
QIcon glyphIcon(const QString &glyph, int fontFlags = 0) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = QApplication::font();
    // Longer glyphs get a smaller font to fit the 32 pixel square: "a→b" has three characters and
    // is drawn at 13 pixels, while "DB" with two is drawn at 20.
    f.setPixelSize(glyph.size() > 2 ? 13 : 20);
    // fontFlags is a bit set: 1 is bold, 2 italic, 4 underline, so the values can be added.
    f.setBold(fontFlags & 1);
    f.setItalic(fontFlags & 2);
    f.setUnderline(fontFlags & 4);
    p.setFont(f);
    p.setPen(QColor(0x20, 0x30, 0x60));
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Alignment glyphs: four lines aligned as the button says.
QIcon alignIcon(int align) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0x20, 0x30, 0x60), 2));
    const int widths[] = {24, 16, 24, 12};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i], y = 7 + i * 6;
        // Left lines start at 4, right lines end at 28, and any other value centres on 16. The 16
        // wide line therefore runs 4 to 20, 12 to 28 or 8 to 24. These codes 1, 2 and 3 only
        // choose the drawing; the alignment that is applied comes from the action's data.
        const int x = align == 1 ? 4 : align == 3 ? 28 - w : 16 - w / 2;
        p.drawLine(x, y, x + w, y);
    }
    return QIcon(pm);
}

// A magnifying glass.
QIcon findIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x30, 0x60), 3));
    p.drawEllipse(QRectF(5, 5, 15, 15));
    p.setPen(QPen(QColor(0x20, 0x30, 0x60), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 18), QPointF(27, 27));
    return QIcon(pm);
}

// Makes an action owned by owner. The hint may have two parts split by '|': the first becomes the
// tool tip, the last the status tip. "По центру|Выравнивание по центру" gives two different texts;
// a hint without '|' serves as both.
QAction *makeAction(QObject *owner, const char *name, const QString &caption, const QString &hint,
                    const QKeySequence &key = {}, const QIcon &icon = {}) {
    auto *a = new QAction(icon, caption, owner);
    a->setObjectName(name);
    a->setToolTip(hint.section('|', 0, 0));
    a->setStatusTip(hint.section('|', -1));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

// Lines split at CR LF, CR or LF; a final line break starts no further line.
std::vector<QStringView> textLines(const QString &text) {
    // The views point into the caller's text, so that string must stay alive and unchanged while
    // the lines are in use.
    std::vector<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = all[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(all.mid(start, i - start));
        // CR LF counts as one break, so the LF is skipped here; otherwise each such pair would add
        // an empty line. "a\r\n\r\nb\n" gives "a", "" and "b".
        if (c == '\r' && i + 1 < n && all[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Only a non-empty rest becomes a line, which is why a closing line break adds nothing and an
    // empty text gives no lines at all.
    if (start < n)
        lines.push_back(all.mid(start));
    return lines;
}

// The fields of a line at TAB; the splitting stops where the rest of the line is empty.
template <typename F> int forEachField(QStringView line, F &&f) {
    // The result is the index of the last field, not a count: -1 for an empty line, 0 for one
    // field.
    int k = -1;
    qsizetype pos = 0;
    // An empty field between tabs is still reported, but nothing is reported after a tab that ends
    // the line: "\ta" gives fields 0 (empty) and 1, while "a\t" gives field 0 only.
    while (pos < line.size()) {
        const qsizetype tab = line.indexOf('\t', pos);
        ++k;
        if (tab < 0) {
            f(k, line.mid(pos));
            break;
        }
        f(k, line.mid(pos, tab - pos));
        pos = tab + 1;
    }
    return k;
}

} // namespace

// More than a test: on success the grid's selection moves to the cell or merged area under the
// point. Without a sheet or a cell there, the selection stays as it was.
bool CellHasItemAt(rp::WorkbookGrid &grid, int x, int y) {
    const rp::WorkbookGrid::PointInfo info = grid.pointInfo(QPoint(x, y));
    if (!cellPoint(info) || !grid.activeSheet())
        return false;
    grid.setSelection(info.rect);
    return true;
}

// Gives the index of the range under the point, or -1 when there is no sheet or no cell. A cell
// without a range gets one through ensureRange, so asking can change the sheet.
int CellItemAt(rp::WorkbookGrid &grid, int x, int y) {
    const rp::WorkbookGrid::PointInfo info = grid.pointInfo(QPoint(x, y));
    rp::Worksheet *ws = grid.activeSheet();
    if (!cellPoint(info) || !ws)
        return -1;
    if (info.rangeIndex >= 0 && info.rangeIndex < ws->rangeCount())
        return info.rangeIndex;
    return ws->ensureRange(info.rect);
}

// Text helpers ---------------------------------------------------------------------------------------

QString SelectionPlainText(const rp::Worksheet &ws, const rp::Rect &rect) {
    QString out;
    // An invalid rectangle gives an empty text, so callers may pass a missing selection.
    if (!rect.isValid())
        return out;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        if (row > rect.top)
            out += QStringLiteral("\r\n");
        // Tabs stand between the columns and CR LF between the rows, with no break after the last
        // row, even where cells are empty. The columns thus stay aligned, and the text splits back
        // with textLines and forEachField.
        for (int col = rect.left; col <= rect.right; ++col) {
            if (col > rect.left)
                out += '\t';
            // A cell inside a merged area gives that area's text only at its top-left corner and
            // only when the area ends inside the rectangle.
            QString text;
            if (const int i = ws.rangeIndexAt(col, row); i >= 0) {
                const rp::Rect &r = ws.range(i).rect;
                if (r.isCell() || (r.left == col && r.top == row && r.right <= rect.right && r.bottom <= rect.bottom))
                    text = ws.text(i);
            }
            out += text;
        }
    }
    return out;
}

namespace {
// The extent of lines already split.
TextPasteExtent measureLines(const std::vector<QStringView> &lines) {
    TextPasteExtent e;
    // The line count is capped before the cast, so a huge list cannot wrap to a negative number.
    e.lines = static_cast<int>(std::min<std::size_t>(lines.size(), INT_MAX));
    // Runs the same splitter as the paste with a callback that does nothing, so the measured width
    // cannot differ from what is written.
    for (QStringView line : lines)
        e.lastField = std::max(e.lastField, forEachField(line, [](int, QStringView) {}));
    return e;
}

} // namespace

// Measures a text without touching a sheet, by the same count that PasteTextIntoCells checks
// against the sheet limits.
TextPasteExtent MeasureTextPaste(const QString &text) {
    return measureLines(textLines(text));
}

// Writes lines downwards and fields to the right from the zero-based cell (col, row), each as a
// string value. The size is checked before the first write, so a text that does not fit leaves the
// sheet unchanged and returns false. The written and error pointers may both be null.
bool PasteTextIntoCells(rp::Worksheet &ws, int col, int row, const QString &text, rp::Rect *written, QString *error) {
    const std::vector<QStringView> lines = textLines(text);
    const TextPasteExtent e = measureLines(lines);
    // Set first, so the caller gets an invalid rectangle both on refusal and for a text without
    // lines, which counts as success.
    if (written)
        *written = rp::Rect{-1, -1, -1, -1};
    if (e.lines == 0)
        return true;
    // The first test compares a count, the second an index. Five lines from row 10 need rows 10 to
    // 14, so 15 may not exceed kMaxRows; the last column index must stay below kMaxColumns. The
    // sums are made in long long so that they cannot overflow, and max with 0 keeps the start
    // column in the check when the lines have no fields.
    if (static_cast<long long>(row) + e.lines > rp::kMaxRows ||
        static_cast<long long>(col) + std::max(e.lastField, 0) >= rp::kMaxColumns) {
        // The message shows the cell and the width counted from 1, hence the added ones.
        if (error)
            *error = QStringLiteral("Текст из %1 строк и %2 столбцов не помещается на листе начиная с ячейки "
                                    "(%3, %4): на листе не более %5 строк и %6 столбцов.")
                         .arg(e.lines)
                         .arg(e.lastField + 1)
                         .arg(col + 1)
                         .arg(row + 1)
                         .arg(rp::kMaxRows)
                         .arg(rp::kMaxColumns);
        return false;
    }
    // Opened only after the limit check, so a refused text starts no update; all cells are then
    // written inside one bracket.
    rp::Workbook::UpdateGuard guard(ws.workbook());
    int highest = 0;
    for (int n = 0; n < e.lines; ++n) {
        const int r = row + n;
        const int k = forEachField(lines[static_cast<std::size_t>(n)], [&](int field, QStringView value) {
            const int c = col + field;
            // The range is looked up anew for each field, since ensureCell may have added ranges
            // for earlier ones. A merged area takes the value only when its top-left cell is hit;
            // fields over its other cells are dropped and the following ones keep their columns.
            int i = ws.rangeIndexAt(c, r);
            if (i >= 0 && (ws.range(i).rect.left != c || ws.range(i).rect.top != r))
                return; // inside a merged area
            if (i < 0)
                i = ws.ensureCell(c, r);
            ws.setValue(i, rp::CellValue::string(value.toString()));
        });
        highest = std::max(highest, k);
    }
    // Covers every line, blank ones too, and at least one column because highest starts at 0.
    // "a\tb\r\nc" pasted at column 2, row 5 gives columns 2 to 3 and rows 5 to 6.
    if (written)
        *written = rp::Rect{col, row, col + highest, row + static_cast<int>(lines.size()) - 1};
    return true;
}

QString ReplacedText(const QString &text, const QString &find, const QString &replacement, bool matchCase) {
    // An empty search text would match at every position and scatter the replacement through the
    // string, so the text is returned as it is.
    if (find.isEmpty())
        return text;
    QString s = text;
    return s.replace(find, replacement, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Searches forward in the order of range indexes, starting after from, and returns -1 at the end
// without wrapping round. Pass -1 to start with range 0. An empty pattern is contained in any
// text, so it finds simply the next range.
int FindRangeText(const rp::Worksheet &ws, int from, const QString &pattern, bool matchCase) {
    // Without matchCase both sides are compared in upper case; the pattern is converted once,
    // outside the loop.
    const QString p = matchCase ? pattern : pattern.toUpper();
    for (int i = std::max(from + 1, 0); i < ws.rangeCount(); ++i) {
        const QString t = ws.text(i);
        if ((matchCase ? t : t.toUpper()).contains(p))
            return i;
    }
    return -1;
}

// Returns the number of changed ranges, not of occurrences: "aa" with "a" replaced by "b" counts
// as one.
int ReplaceAllText(rp::Worksheet &ws, const QString &find, const QString &replacement, bool matchCase) {
    int count = 0;
    rp::Workbook::UpdateGuard guard(ws.workbook());
    for (int i = 0; i < ws.rangeCount(); ++i) {
        const QString t = ws.text(i);
        const QString n = ReplacedText(t, find, replacement, matchCase);
        // A write always stores a string, so ranges whose text stays the same are left alone and
        // keep their present kind of value.
        if (n != t) {
            ws.setValue(i, rp::CellValue::string(n));
            ++count;
        }
    }
    return count;
}

// The frame --------------------------------------------------------------------------------------

TfrmGridDesigner::TfrmGridDesigner(QWidget *parent) : QWidget(parent) {
    setObjectName("Grid");
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    ToolBar = new QWidget(this);
    ToolBar->setObjectName("ToolBar");
    auto *bars = new QVBoxLayout(ToolBar);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    // Adds one fixed tool bar to the vertical layout, so the order of the calls is the order of
    // the rows on screen.
    auto row = [&](const char *name) {
        auto *b = new QToolBar(ToolBar);
        b->setObjectName(name);
        b->setIconSize(QSize(20, 20));
        b->setMovable(false);
        bars->addWidget(b);
        return b;
    };
    ToolBarRow1 = row("ToolBarRow1");
    ToolBarRow2 = row("ToolBarRow2");

    const QStyle *st = style();
    TlBtnRowInsert = makeAction(this, "TlBtnRowInsert", "Вставить строку", "Вставить строку|Вставить строку выше", {},
                                glyphIcon("↥≡"));
    TlBtnColInsert = makeAction(this, "TlBtnColInsert", "Вставить столбец", "Вставить столбец|Вставить столбец слева",
                                {}, glyphIcon("↤‖"));
    actDelRow = makeAction(this, "actDelRow", "Удалить ст&роки", "Удалить строки", {}, glyphIcon("✕≡"));
    actDelCol = makeAction(this, "actDelCol", "Удалить &столбцы", "Удалить столбцы", {}, glyphIcon("✕‖"));
    TlBtnRowHeight = makeAction(this, "TlBtnRowHeight", "Высота строки", "Высота строки", {}, glyphIcon("↕"));
    TlBtnColWidth = makeAction(this, "TlBtnColWidth", "Ширина столбца", "Ширина столбца", {}, glyphIcon("↔"));
    TlBtnAddDetailBand =
        makeAction(this, "TlBtnAddDetailBand", "Вставить DetailBand", "Вставить DetailBand", {}, glyphIcon("DB"));
    TlBtnAddDataBand =
        makeAction(this, "TlBtnAddDataBand", "Вставить DataBand", "Вставить DataBand", {}, glyphIcon("Da"));
    actCellsFormat = makeAction(this, "actCellsFormat", "Формат ячеек...", "Формат ячеек", QKeySequence("Ctrl+1"),
                                st->standardIcon(QStyle::SP_FileDialogDetailedView));
    TlBtnBold = makeAction(this, "TlBtnBold", "Полужирный", "Полужирный", {}, glyphIcon("Ж", 1));
    TlBtnItalic = makeAction(this, "TlBtnItalic", "Курсив", "Курсив", {}, glyphIcon("К", 2));
    TlBtnUnderline = makeAction(this, "TlBtnUnderline", "Подчёркнутый", "Подчёркнутый", {}, glyphIcon("Ч", 4));
    TlBtnAlignLeft = makeAction(this, "TlBtnAlignLeft", "По левому краю", "По левому краю|Выравнивание по левому краю",
                                {}, alignIcon(1));
    TlBtnAlignCenter =
        makeAction(this, "TlBtnAlignCenter", "По центру", "По центру|Выравнивание по центру", {}, alignIcon(2));
    TlBtnAlignRight = makeAction(this, "TlBtnAlignRight", "По правому краю",
                                 "По правому краю|Выравнивание по правому краю", {}, alignIcon(3));
    TlBtnMerge = makeAction(this, "TlBtnMerge", "Объединение", "Объединение|Объединение ячеек", {}, glyphIcon("⊞"));
    actFind = makeAction(this, "actFind", "Найти", "Найти", QKeySequence("Ctrl+F"), findIcon());
    actReplace = makeAction(this, "actReplace", "Заменить", "Заменить", QKeySequence("Ctrl+R"), glyphIcon("a→b"));
    TlBtnPageSetup = makeAction(this, "TlBtnPageSetup", "Параметры страницы",
                                "Параметры страницы|Редактировать параметры активной страницы", {},
                                st->standardIcon(QStyle::SP_FileIcon));
    TlBtnScript = makeAction(this, "TlBtnScript", "Скрипт", "Скрипт|Редактировать скрипт", {},
                             st->standardIcon(QStyle::SP_FileDialogContentsView));
    actCut = makeAction(this, "actCut", "Вырезать", "Вырезать", {}, QIcon::fromTheme("edit-cut"));
    actCopy = makeAction(this, "actCopy", "Копировать", "Копировать", {}, QIcon::fromTheme("edit-copy"));
    actPaste = makeAction(this, "actPaste", "Вставить", "Вставить", {}, QIcon::fromTheme("edit-paste"));
    actAutoRowH = makeAction(this, "actAutoRowH", "Автоподбор высоты строк", "Подогнать высоту строк под их содержимое",
                             QKeySequence("Ctrl+Shift+R"));
    actAutoColW = makeAction(this, "actAutoColW", "Автоподбор ширины столбцов",
                             "Подогнать ширину столбцов под их содержимое", QKeySequence("Ctrl+Shift+C"));
    for (QAction *a :
         {TlBtnBold, TlBtnItalic, TlBtnUnderline, TlBtnAlignLeft, TlBtnAlignCenter, TlBtnAlignRight, TlBtnMerge})
        a->setCheckable(true);
    // The grid's alignment value travels with the button. AlignmentClick applies it, and the
    // selection handler compares it with the style of the selected cells.
    TlBtnAlignLeft->setData(rp::HAlignLeft);
    TlBtnAlignCenter->setData(rp::HAlignCenter);
    TlBtnAlignRight->setData(rp::HAlignRight);
    AlignGroup = new QActionGroup(this);
    // At most one alignment is checked, but a click on the checked one may clear it.
    // AlignmentClick relies on that to return to the general alignment.
    AlignGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *a : {TlBtnAlignLeft, TlBtnAlignCenter, TlBtnAlignRight})
        AlignGroup->addAction(a);
    // These can be reached by shortcut or context menu even when the tool bar is hidden, so they
    // need an enabled state of their own, kept by UpdateActions. The remaining actions get no
    // shortcut here and go away with the bar.
    for (QAction *a : {actDelRow, actDelCol, actCellsFormat, actFind, actReplace, actCut, actCopy, actPaste,
                       actAutoRowH, actAutoColW})
        a->setEnabled(false);

    for (QAction *a : {TlBtnRowInsert, TlBtnColInsert, actDelRow, actDelCol})
        ToolBarRow1->addAction(a);
    ToolBarRow1->addSeparator();
    for (QAction *a : {TlBtnRowHeight, TlBtnColWidth})
        ToolBarRow1->addAction(a);
    ToolBarRow1->addSeparator();
    for (QAction *a : {TlBtnAddDetailBand, TlBtnAddDataBand})
        ToolBarRow1->addAction(a);
    SepBands = ToolBarRow1->addSeparator();
    ToolBarRow1->addAction(actCellsFormat);
    for (QAction *a : {TlBtnBold, TlBtnItalic, TlBtnUnderline})
        ToolBarRow2->addAction(a);
    ToolBarRow2->addSeparator();
    for (QAction *a : {TlBtnAlignLeft, TlBtnAlignCenter, TlBtnAlignRight})
        ToolBarRow2->addAction(a);
    ToolBarRow2->addSeparator();
    ToolBarRow2->addAction(TlBtnMerge);
    ToolBarRow2->addSeparator();
    for (QAction *a : {actFind, actReplace})
        ToolBarRow2->addAction(a);
    ToolBarRow2->addSeparator();
    ToolBarRow2->addAction(TlBtnPageSetup);
    ToolBarRow2->addAction(TlBtnScript);
    TlBtnScript->setVisible(false);
    // The buttons carry the names of the design.
    const std::pair<QAction *, const char *> buttonNames[] = {{TlBtnRowInsert, "TlBtnRowInsert"},
                                                              {TlBtnColInsert, "TlBtnColInsert"},
                                                              {actDelRow, "TlBtnDelRow"},
                                                              {actDelCol, "TlBtnDelCol"},
                                                              {TlBtnRowHeight, "TlBtnRowHeight"},
                                                              {TlBtnColWidth, "TlBtnColWidth"},
                                                              {TlBtnAddDetailBand, "TlBtnAddDetailBand"},
                                                              {TlBtnAddDataBand, "TlBtnAddDataBand"},
                                                              {actCellsFormat, "TlBtnCellsFormat"},
                                                              {TlBtnBold, "TlBtnBold"},
                                                              {TlBtnItalic, "TlBtnItalic"},
                                                              {TlBtnUnderline, "TlBtnUnderline"},
                                                              {TlBtnAlignLeft, "TlBtnAlignLeft"},
                                                              {TlBtnAlignCenter, "TlBtnAlignCenter"},
                                                              {TlBtnAlignRight, "TlBtnAlignRight"},
                                                              {TlBtnMerge, "TlBtnMerge"},
                                                              {actFind, "TlBtnFind"},
                                                              {actReplace, "TlBtnReplace"},
                                                              {TlBtnPageSetup, "TlBtnPageSetup"},
                                                              {TlBtnScript, "TlBtnScript"}};
    // Each action sits on one of the two bars, and widgetForAction gives null on the other, hence
    // the test. The button's name can differ from its action's: actDelRow sits on the button
    // TlBtnDelRow.
    for (const auto &[a, name] : buttonNames)
        for (QToolBar *b : {ToolBarRow1, ToolBarRow2})
            if (QWidget *w = b->widgetForAction(a))
                w->setObjectName(name);
    // Shortcuts act anywhere in the window, also while the tool bar is hidden.
    for (QAction *a : {actDelRow, actDelCol, actCellsFormat, actFind, actReplace, actCut, actCopy, actPaste,
                       actAutoRowH, actAutoColW})
        addAction(a);

    PpMenuGrid = new QMenu(this);
    PpMenuGrid->setObjectName("PpMenuGrid");
    for (QAction *a : {actCut, actCopy, actPaste})
        PpMenuGrid->addAction(a);
    PpMenuGrid->addSeparator();
    for (QAction *a : {actDelRow, actDelCol})
        PpMenuGrid->addAction(a);
    PpMenuGrid->addSeparator();
    for (QAction *a : {actAutoRowH, actAutoColW})
        PpMenuGrid->addAction(a);
    PpMenuGrid->addSeparator();
    PpMenuGrid->addAction(actCellsFormat);
    // Counterpart of popupMenu, which sets the flag. The popup call does not wait for the menu to
    // close, so the flag has to be cleared from this signal.
    connect(PpMenuGrid, &QMenu::aboutToHide, this, [this] { menuAttached_ = false; });

    vgrWorkbookGrid = new rp::WorkbookGrid(this);
    vgrWorkbookGrid->setObjectName("vgrWorkbookGrid");
    vgrWorkbookGrid->setReadOnly(true);
    // Keeps Qt's own context menu handling out of the way; eventFilter opens PpMenuGrid from the
    // right button press instead.
    vgrWorkbookGrid->setContextMenuPolicy(Qt::PreventContextMenu);
    // The mouse events of a scroll area go to its viewport, so a filter on the grid itself would
    // miss the clicks.
    vgrWorkbookGrid->viewport()->installEventFilter(this);
    lay->addWidget(ToolBar);
    lay->addWidget(vgrWorkbookGrid, 1);

    auto dialog = [this](platform::FindDialog::Mode mode, const char *name) {
        auto *d = new platform::FindDialog(this, mode);
        d->setObjectName(name);
        // The search runs forward only and knows no whole words, so the controls for both are
        // hidden.
        d->setOptions(platform::FindDialog::Down | platform::FindDialog::HideWholeWord |
                      platform::FindDialog::HideUpDown);
        // The dialog passes itself along, because both dialogs share FindNext and each has its own
        // search text and case setting.
        connect(d, &platform::FindDialog::findNext, this, [this, d] { FindNext(d); });
        return d;
    };
    FindDlg = dialog(platform::FindDialog::Mode::Find, "FindDlg");
    ReplaceDlg = dialog(platform::FindDialog::Mode::Replace, "ReplaceDlg");
    connect(ReplaceDlg, &platform::FindDialog::replace, this, &TfrmGridDesigner::ReplaceOne);
    connect(ReplaceDlg, &platform::FindDialog::replaceAll, this, &TfrmGridDesigner::ReplaceAll);

    connect(TlBtnRowInsert, &QAction::triggered, this, &TfrmGridDesigner::InsertRow);
    connect(TlBtnColInsert, &QAction::triggered, this, &TfrmGridDesigner::InsertColumn);
    connect(actDelRow, &QAction::triggered, this, &TfrmGridDesigner::DeleteRows);
    connect(actDelCol, &QAction::triggered, this, &TfrmGridDesigner::DeleteColumns);
    connect(TlBtnRowHeight, &QAction::triggered, this, &TfrmGridDesigner::RowHeight);
    connect(TlBtnColWidth, &QAction::triggered, this, &TfrmGridDesigner::ColumnWidth);
    connect(TlBtnAddDetailBand, &QAction::triggered, this, &TfrmGridDesigner::AddDetailBand);
    connect(TlBtnAddDataBand, &QAction::triggered, this, &TfrmGridDesigner::AddDataBand);
    connect(actCellsFormat, &QAction::triggered, this, &TfrmGridDesigner::CellsFormat);
    connect(TlBtnBold, &QAction::triggered, this, [this](bool on) { SetFontFlag(0, on); });
    connect(TlBtnItalic, &QAction::triggered, this, [this](bool on) { SetFontFlag(1, on); });
    connect(TlBtnUnderline, &QAction::triggered, this, [this](bool on) { SetFontFlag(2, on); });
    connect(AlignGroup, &QActionGroup::triggered, this, &TfrmGridDesigner::AlignmentClick);
    connect(TlBtnMerge, &QAction::triggered, this, &TfrmGridDesigner::MergeClick);
    connect(actFind, &QAction::triggered, this, &TfrmGridDesigner::Find);
    connect(actReplace, &QAction::triggered, this, &TfrmGridDesigner::Replace);
    connect(TlBtnPageSetup, &QAction::triggered, this, &TfrmGridDesigner::PageSetup);
    connect(actAutoRowH, &QAction::triggered, this, &TfrmGridDesigner::AutoRowHeight);
    connect(actAutoColW, &QAction::triggered, this, &TfrmGridDesigner::AutoColumnWidth);
    connect(actCut, &QAction::triggered, this, &TfrmGridDesigner::Cut);
    connect(actCopy, &QAction::triggered, this, &TfrmGridDesigner::Copy);
    connect(actPaste, &QAction::triggered, this, &TfrmGridDesigner::Paste);

    using G = rp::WorkbookGrid;
    // The check marks and enabled states are brought up to date before the frame's own signal goes
    // out, so its listeners see a consistent tool bar.
    connect(vgrWorkbookGrid, &G::selectionChanged, this, [this] {
        vgrWorkbookGridSelectionChange();
        UpdateActions();
        emit selectionChanged();
    });
    // Changing the sheet can also mean gaining the first or losing the last one, so tool bar
    // visibility is worked out again and not just the actions.
    connect(vgrWorkbookGrid, &G::activeWorksheetChanged, this, [this] { ApplyEditMode(); });
    // The grid may ask for the dialog at any time, so the action's enabled state is tested here to
    // keep it closed outside the edit mode.
    connect(vgrWorkbookGrid, &G::cellPropertiesRequested, this, [this] {
        if (actCellsFormat->isEnabled())
            CellsFormat();
    });
    // The clipboard can change from another program too, and paste depends on its content.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmGridDesigner::UpdateActions);
    // Has to come last: it uses the grid, the tool bar and all the actions made above.
    ApplyEditMode();
}

TfrmGridDesigner::~TfrmGridDesigner() = default;

// Null while the grid has no active sheet; the handlers test for that before using it.
rp::Worksheet *TfrmGridDesigner::sheet() const {
    return vgrWorkbookGrid->activeSheet();
}

// Shows the first sheet if there is one. The workbook may be null or have no sheets; no sheet is
// activated then, and the direct call to ApplyEditMode still hides the tool bar and disables the
// actions.
void TfrmGridDesigner::SetWorkbook(rp::Workbook *workbook) {
    vgrWorkbookGrid->setWorkbook(workbook);
    if (workbook && workbook->worksheetCount() > 0)
        vgrWorkbookGrid->setActiveWorksheet(0);
    ApplyEditMode();
}

// Nothing here watches EditMode itself, so this must run after each change of it, or the grid
// keeps its old read-only state.
void TfrmGridDesigner::ApplyEditMode() {
    ToolBar->setVisible(EditMode && sheet() != nullptr);
    vgrWorkbookGrid->setReadOnly(!EditMode);
    vgrWorkbookGridSelectionChange();
    UpdateActions();
}

void TfrmGridDesigner::UpdateActions() {
    const bool ws = sheet() != nullptr;
    const bool edit = EditMode && ws;
    for (QAction *a : {actDelRow, actDelCol, actCellsFormat, actAutoRowH, actAutoColW, actReplace})
        a->setEnabled(edit);
    actFind->setEnabled(ws);
    // During in-place editing cut and copy go to the cell's text editor, so they stay enabled
    // whatever the grid's selection would allow.
    const bool editing = vgrWorkbookGrid->isEditing();
    actCut->setEnabled(editing || vgrWorkbookGrid->canCut());
    actCopy->setEnabled(editing || vgrWorkbookGrid->canCopy());
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Text on the clipboard is required. Content copied from this frame qualifies as well, since
    // Copy and Cut put the plain text beside the cell ranges.
    actPaste->setEnabled(edit && data && data->hasText());
}

// Only shows the state and never applies it: setChecked does not emit triggered, so the style
// handlers do not run and the selected cells are not restyled.
void TfrmGridDesigner::vgrWorkbookGridSelectionChange() {
    const rp::StyleSummary s = vgrWorkbookGrid->selectionStyle();
    const bool any = sheet() && vgrWorkbookGrid->lastSelection().isValid();
    // A style value that is absent from the summary counts as off, so the button is unchecked.
    TlBtnBold->setChecked(any && s.bold.value_or(false));
    TlBtnItalic->setChecked(any && s.italic.value_or(false));
    TlBtnUnderline->setChecked(any && s.underline.value_or(false));
    // All three stay unchecked when the summary has no alignment or has one that none of the
    // buttons carries.
    for (QAction *a : {TlBtnAlignLeft, TlBtnAlignCenter, TlBtnAlignRight})
        a->setChecked(any && s.hAlign && *s.hAlign == a->data().toInt());
    TlBtnMerge->setChecked(any && vgrWorkbookGrid->isSelectionMerged());
}

// Keeps the format in two places: AddedFormats for this frame and the shared registry. Both
// handlers must treat the two alike, or the list and the registry drift apart.
void TfrmGridDesigner::vgrCellPropertiesDialogAddFormat(rp::FormatCategory category, const QString &format) {
    AddedFormats.push_back({static_cast<int>(category), format});
    rp::FormatRegistry::instance().registerFormat(category, format);
}

void TfrmGridDesigner::vgrCellPropertiesDialogDeleteFormat(rp::FormatCategory category, const QString &format) {
    const TAddFormat f{static_cast<int>(category), format};
    // Removes all equal entries, since adding does not check for duplicates.
    AddedFormats.erase(std::remove(AddedFormats.begin(), AddedFormats.end(), f), AddedFormats.end());
    rp::FormatRegistry::instance().unregisterFormat(category, format);
}

// Rows, columns, sizes, bands --------------------------------------------------------------------------

namespace {
// The workbook's update bracket around a change of the grid's worksheet.
template <typename F> void inUpdate(rp::WorkbookGrid *grid, F &&f) {
    // Without a workbook the change is silently skipped, so the simple handlers below need no
    // check of their own. The guard lives until the function has returned.
    if (!grid->workbook())
        return;
    rp::Workbook::UpdateGuard guard(*grid->workbook());
    f();
}
} // namespace

void TfrmGridDesigner::InsertRow() {
    inUpdate(vgrWorkbookGrid, [this] { vgrWorkbookGrid->insertRow(); });
}
void TfrmGridDesigner::InsertColumn() {
    inUpdate(vgrWorkbookGrid, [this] { vgrWorkbookGrid->insertColumn(); });
}
void TfrmGridDesigner::DeleteRows() {
    inUpdate(vgrWorkbookGrid, [this] { vgrWorkbookGrid->deleteRows(); });
}
void TfrmGridDesigner::DeleteColumns() {
    inUpdate(vgrWorkbookGrid, [this] { vgrWorkbookGrid->deleteColumns(); });
}

void TfrmGridDesigner::RowHeight() {
    rp::Worksheet *ws = sheet();
    if (!ws)
        return;
    int twips = vgrWorkbookGrid->selectedRowsHeight();
    // A negative height means that the selected rows give no single value. The dialog then starts
    // from the height of the top selected row if it has its own record, or else from the sheet's
    // default.
    if (twips < 0) {
        twips = ws->defaultRowHeight();
        const rp::Rect sel = vgrWorkbookGrid->lastSelection();
        if (sel.isValid() && ws->hasRowRecord(sel.top))
            twips = ws->rowHeight(sel.top);
    }
    // The dialog works in pixels and the sheet in twips, so the value is converted on the way in
    // and back again.
    int pixels = rp::units::twipsToPixels(twips);
    // Only the answer 1 applies the size. The update bracket opens after the dialog has closed, so
    // none is held while the user is typing.
    if (AskRowColSize(true, pixels, this) == 1)
        inUpdate(vgrWorkbookGrid, [&] { vgrWorkbookGrid->setSelectedRowsHeight(rp::units::pixelsToTwips(pixels)); });
}

void TfrmGridDesigner::ColumnWidth() {
    rp::Worksheet *ws = sheet();
    if (!ws)
        return;
    int twips = vgrWorkbookGrid->selectedColumnsWidth();
    // Same fallback as for rows: the leftmost selected column's own width, or else the default.
    if (twips < 0) {
        twips = ws->defaultColumnWidth();
        const rp::Rect sel = vgrWorkbookGrid->lastSelection();
        if (sel.isValid() && ws->hasColumnRecord(sel.left))
            twips = ws->columnWidth(sel.left);
    }
    int pixels = rp::units::twipsToPixels(twips);
    if (AskRowColSize(false, pixels, this) == 1)
        inUpdate(vgrWorkbookGrid, [&] { vgrWorkbookGrid->setSelectedColumnsWidth(rp::units::pixelsToTwips(pixels)); });
}

void TfrmGridDesigner::AddDetailBand() {
    // Calling an empty std::function would throw, so the hook is tested first.
    if (DetailBandDialog)
        DetailBandDialog();
}

void TfrmGridDesigner::AddDataBand() {
    rp::Template *t = vgrWorkbookGrid->templ();
    const rp::Rect sel = vgrWorkbookGrid->lastSelection();
    // A band needs a template, a sheet, a valid selection and a registered data band class; with
    // any of them missing the click does nothing.
    if (!t || !sheet() || !sel.isValid() || !rp::BandClassRegistry::find(rp::kDataBandClass))
        return;
    rp::Workbook::UpdateGuard guard(*t);
    // The band takes the rows of the last selection, both ends included: with rows 3 to 5 selected
    // it runs from 3 to 5. The selected columns play no part.
    t->addBand(vgrWorkbookGrid->activeWorksheet(), rp::kDataBandClass, rp::BandOrientation::Horizontal, sel.top,
               sel.bottom);
}

void TfrmGridDesigner::CellsFormat() {
    rp::Worksheet *ws = sheet();
    if (!ws || vgrWorkbookGrid->selection().empty())
        return;
    rp::CellPropertiesDialog dlg(*ws, vgrWorkbookGrid->selection(), this);
    dlg.setObjectName("vgrCellPropertiesDialog");
    // Formats are added and deleted as soon as the dialog signals it, whatever its final answer.
    connect(&dlg, &rp::CellPropertiesDialog::formatAdded, this, &TfrmGridDesigner::vgrCellPropertiesDialogAddFormat);
    connect(&dlg, &rp::CellPropertiesDialog::formatDeleted, this,
            &TfrmGridDesigner::vgrCellPropertiesDialogDeleteFormat);
    dlg.exec();
    // The dialog can restyle the cells without moving the selection, so no selection signal can be
    // counted on to refresh the buttons.
    vgrWorkbookGridSelectionChange();
}

// Styles and merge ------------------------------------------------------------------------------------

void TfrmGridDesigner::SetFontFlag(int flag, bool on) {
    if (!sheet())
        return;
    // Flag 0 is bold, 1 italic and any other value underline, matching the numbers in the
    // constructor's connections.
    if (flag == 0)
        vgrWorkbookGrid->setBold(on);
    else if (flag == 1)
        vgrWorkbookGrid->setItalic(on);
    else
        vgrWorkbookGrid->setUnderline(on);
}

// The button already has its new state when this runs. Clicking an unchecked "left" applies left;
// clicking it again unchecks it and sets the general alignment.
void TfrmGridDesigner::AlignmentClick(QAction *button) {
    if (!sheet())
        return;
    vgrWorkbookGrid->setHorizontalAlignment(button->isChecked() ? button->data().toInt() : rp::HAlignGeneral);
}

void TfrmGridDesigner::MergeClick() {
    if (!sheet())
        return;
    inUpdate(vgrWorkbookGrid, [this] {
        if (TlBtnMerge->isChecked())
            vgrWorkbookGrid->mergeSelection();
        else
            vgrWorkbookGrid->unmergeSelection();
    });
    // The click has already flipped the button, but the grid may not have merged or split
    // anything, so the mark is set again from the real state.
    TlBtnMerge->setChecked(vgrWorkbookGrid->isSelectionMerged());
}

// Find and replace -------------------------------------------------------------------------------------

void TfrmGridDesigner::Find() {
    FindDlg->execute();
}

void TfrmGridDesigner::Replace() {
    ReplaceDlg->execute();
}

// Each hit becomes the selection, and the next call continues behind it, so repeated calls walk
// through the sheet. Past the last hit a message appears and the selection stays; the search does
// not wrap.
void TfrmGridDesigner::FindNext(platform::FindDialog *dialog) {
    rp::Worksheet *ws = sheet();
    if (!ws)
        return;
    // From the range at the selection's corner; from the first range when no range is there.
    const rp::Rect sel = vgrWorkbookGrid->lastSelection();
    const int from = sel.isValid() ? ws->rangeIndexAt(sel.left, sel.top) : -1;
    const int found = FindRangeText(*ws, from, dialog->findText(), dialog->matchCase());
    if (found >= 0) {
        const rp::Rect r = ws->range(found).rect;
        vgrWorkbookGrid->setSelection(r);
        vgrWorkbookGrid->scrollTo(r.left, r.top);
        return;
    }
    ReportMessageBox(QStringLiteral("Поиск завершён!"), QStringLiteral("Внимание!"), platform::MB_ICONINFORMATION);
}

// Changes only the range at the selection's corner, with all occurrences in it, and does not move
// on to the next hit.
void TfrmGridDesigner::ReplaceOne() {
    rp::Worksheet *ws = sheet();
    const rp::Rect sel = vgrWorkbookGrid->lastSelection();
    // The request comes from the dialog and not through actReplace, so the edit mode is tested
    // here once more.
    if (!ws || !EditMode || !sel.isValid())
        return;
    const int i = ws->rangeIndexAt(sel.left, sel.top);
    if (i < 0)
        return;
    const QString t = ws->text(i);
    const QString n = ReplacedText(t, ReplaceDlg->findText(), ReplaceDlg->replaceText(), ReplaceDlg->matchCase());
    // An unchanged text is not written back, because the write would turn the value into a string.
    if (n != t)
        inUpdate(vgrWorkbookGrid, [&] { ws->setValue(i, rp::CellValue::string(n)); });
}

void TfrmGridDesigner::ReplaceAll() {
    rp::Worksheet *ws = sheet();
    if (!ws || !EditMode)
        return;
    const int count = ReplaceAllText(*ws, ReplaceDlg->findText(), ReplaceDlg->replaceText(), ReplaceDlg->matchCase());
    ReportMessageBox(QStringLiteral("Произведено замен: %1").arg(count), QStringLiteral("Внимание!"),
                     platform::MB_ICONINFORMATION);
}

void TfrmGridDesigner::PageSetup() {
    // There is no edit mode test here; the button is on the tool bar, which is hidden outside that
    // mode.
    if (rp::Worksheet *ws = sheet())
        rp::editPageSetup(*ws, this);
}

void TfrmGridDesigner::AutoRowHeight() {
    inUpdate(vgrWorkbookGrid, [this] { vgrWorkbookGrid->autoFitRows(); });
}

void TfrmGridDesigner::AutoColumnWidth() {
    inUpdate(vgrWorkbookGrid, [this] { vgrWorkbookGrid->autoFitColumns(); });
}

// The clipboard -----------------------------------------------------------------------------------------

void TfrmGridDesigner::Copy() {
    // While a cell is edited in place, the command belongs to the text in the editor and not to
    // the selected cells. Cut and Paste begin the same way.
    if (vgrWorkbookGrid->isEditing()) {
        vgrWorkbookGrid->editor()->copy();
        return;
    }
    rp::Worksheet *ws = sheet();
    if (!ws || !vgrWorkbookGrid->canCopy())
        return;
    // Both clipboard forms are made from this one rectangle, so they describe the same cells.
    const rp::Rect area = rp::usedPart(*ws, vgrWorkbookGrid->lastSelection());
    // Both forms in one clipboard content.
    auto *data = new QMimeData;
    data->setData(rp::kRangesMimeType, rp::rangesDocument(*ws, area));
    data->setText(SelectionPlainText(*ws, area));
    // The clipboard takes ownership of data. Its change signal then runs UpdateActions, which can
    // enable paste.
    QApplication::clipboard()->setMimeData(data);
}

void TfrmGridDesigner::Cut() {
    if (vgrWorkbookGrid->isEditing()) {
        vgrWorkbookGrid->editor()->cut();
        return;
    }
    rp::Worksheet *ws = sheet();
    if (!ws || !vgrWorkbookGrid->canCut())
        return;
    const rp::Rect area = rp::usedPart(*ws, vgrWorkbookGrid->lastSelection());
    auto *data = new QMimeData;
    data->setText(SelectionPlainText(*ws, area));
    data->setData(rp::kRangesMimeType, rp::rangesDocument(*ws, area));
    QApplication::clipboard()->setMimeData(data);
    // The cells are cleared last, after both forms have been taken from them, and over the same
    // rectangle that was copied.
    vgrWorkbookGrid->clearCells(area);
}

// Works in two steps from the corner of the selection: first the plain text, then the cell ranges
// if the grid can paste them. A text that does not fit ends the paste before the second step.
void TfrmGridDesigner::Paste() {
    if (vgrWorkbookGrid->isEditing()) {
        vgrWorkbookGrid->editor()->paste();
        return;
    }
    rp::Worksheet *ws = sheet();
    const rp::Rect sel = vgrWorkbookGrid->lastSelection();
    if (!ws || !EditMode || !sel.isValid())
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    if (data->hasText()) {
        rp::Rect written;
        QString error;
        if (!PasteTextIntoCells(*ws, sel.left, sel.top, data->text(), &written, &error)) {
            ReportMessageBox(QStringLiteral("Ошибка при вставке текста:\n") + error, QStringLiteral("Ошибка!"),
                             platform::MB_ICONERROR);
            return;
        }
        // A text without lines succeeds but writes nothing, so the selection moves only for a
        // valid rectangle. The range paste below then starts from this new selection.
        if (written.isValid())
            vgrWorkbookGrid->setSelection(written);
    }
    QString error;
    if (vgrWorkbookGrid->canPaste() && !vgrWorkbookGrid->paste(&error))
        ReportMessageBox(QStringLiteral("Ошибка при вставке ячеек:\n") + error, QStringLiteral("Ошибка!"),
                         platform::MB_ICONERROR);
}

// Returns true when the key belongs to the designer, even if its action is disabled just now, so
// the caller can stop it from reaching a control. During in-place editing all keys are left to the
// editor.
bool TfrmGridDesigner::DesignerKey(QKeyEvent *key) {
    if (vgrWorkbookGrid->isEditing())
        return false;
    // Other modifiers are masked out, so Insert on the numeric keypad, which carries the keypad
    // modifier, still matches.
    const Qt::KeyboardModifiers m = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QAction *a = nullptr;
    // The modifiers must match exactly: Ctrl+Shift+C is the shortcut for fitting column widths and
    // must not be taken for a copy.
    if (m == Qt::ControlModifier) {
        switch (key->key()) {
        case Qt::Key_X:
            a = actCut;
            break;
        case Qt::Key_C:
        case Qt::Key_Insert:
            a = actCopy;
            break;
        case Qt::Key_V:
            a = actPaste;
            break;
        case Qt::Key_1:
            a = actCellsFormat;
            break;
        default:
            break;
        }
    } else if (m == Qt::ShiftModifier && key->key() == Qt::Key_Insert) {
        a = actPaste;
    }
    if (!a)
        return false;
    // The enabled states are refreshed right before the test, so the decision rests on the present
    // selection and clipboard.
    UpdateActions();
    if (a->isEnabled())
        a->trigger();
    return true;
}

// The context menu ------------------------------------------------------------------------------------

void TfrmGridDesigner::popupMenu(const QPoint &viewportPos) {
    // Visibility and enabled states are refreshed before the menu opens, because its entries are
    // the same actions as those on the tool bar.
    ToolBar->setVisible(EditMode && sheet() != nullptr);
    UpdateActions();
    menuAttached_ = true;
    PpMenuGrid->popup(vgrWorkbookGrid->viewport()->mapToGlobal(viewportPos));
}

bool TfrmGridDesigner::eventFilter(QObject *watched, QEvent *event) {
    if (watched == vgrWorkbookGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::RightButton) {
            // The position is copied because the menu opens through a queued call, when the event
            // no longer exists. The filter runs before the grid handles the press; queuing lets
            // the grid move its selection first, so the menu's actions meet the clicked cell.
            const QPoint pos = m->position().toPoint();
            // The grid selects the cell under a click outside the selection; the menu follows.
            if (cellPoint(vgrWorkbookGrid->pointInfo(pos)))
                QMetaObject::invokeMethod(
                    this, [this, pos] { popupMenu(pos); }, Qt::QueuedConnection);
        }
    }
    // The press is not consumed here, so the grid still receives it and can change the selection.
    return QWidget::eventFilter(watched, event);
}

} // namespace jreports
