// The grid view and editor and the cell-properties dialog, driven as a person would (mouse, keys,
// the clipboard) and looked at in screenshots.
#include "ReportFixtures.h"
#include "UiSupport.h"

#include "Platform/Report/CellPropertiesDialog.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/WorkbookGrid.h"

#include "Screenshot.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDragMoveEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform::report;
using Kind = WorkbookGrid::PointKind;
namespace color = platform::color;

namespace {

void shot(QWidget *w, const char *name) {
    QCoreApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(w, name).empty()) << name;
}

// Types a text as key presses, letters outside ASCII too.
void typeText(QWidget *w, const QString &text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, ch.unicode() < 128 ? QChar(ch).toUpper().unicode() : 0, Qt::NoModifier,
                        QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Counts the workbook's change notifications.
struct Changes {
    Workbook &wb;
    int count = 0;
    int id;
    explicit Changes(Workbook &w) : wb(w), id(w.addChangeListener([this] { ++count; })) {}
    ~Changes() { wb.removeChangeListener(id); }
};

// A template sheet with texts, a merged title, a picture and a detail band with a data band.
void buildTemplate(Template &t) {
    Worksheet &ws = t.addWorksheet();
    ws.setTitle("Шаблон");
    ws.setCellValue(0, 0, CellValue::string("Рапорт за [{TROVEL_Date1}]"));
    ws.merge(Rect{0, 0, 3, 0});
    ws.modifyStyle(Rect{0, 0, 3, 0}, [](Style &s) {
        s.font.bold = true;
        s.font.size = 12;
        s.hAlign = HAlignCenter;
        s.fill.backColor = color::clInfoBk;
    });
    ws.setCellValue(0, 2, CellValue::string("Время"));
    ws.setCellValue(1, 2, CellValue::string("Значение"));
    ws.setCellValue(0, 3, CellValue::string("[DS.Time]"));
    ws.setCellValue(1, 3, CellValue::string("[DS.Value]"));
    ws.setCellValue(1, 5, CellValue::number(42.5));
    ws.modifyStyle(Rect{0, 2, 1, 3}, [](Style &s) {
        for (Border &b : s.borders)
            b.width = 1;
    });
    ws.addPicture(3, 2, fixtures::pngBytes(40, 30, QColor(200, 60, 60)));
    const int d = t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 2, 4);
    t.addBand(0, kDataBandClass, BandOrientation::Horizontal, 3, 3);
    ws.setBandDataSet(d, "DS");
    t.addWorksheet().setTitle("Второй");
}

} // namespace

// Headers, merges, bands and pictures on screen; the read-only, header-less view of a formed
// workbook sized from the grid's pixel geometry, as the parameter table does it.
TEST(Grid, DisplaysTemplatesAndWorkbooks) {
    Template t;
    buildTemplate(t);
    WorkbookGrid grid;
    grid.setFormulaPanelVisible(true);
    grid.resize(640, 360);
    grid.show();
    grid.setWorkbook(&t);
    EXPECT_EQ(grid.templ(), &t);
    EXPECT_EQ(grid.bandStripWidth(), 32); // the data band nests inside the detail band
    EXPECT_EQ(grid.bandStripHeight(), 0);
    grid.setSelection(Rect{0, 3, 1, 3});
    EXPECT_EQ(grid.formulaPanel()->text(), "[DS.Time]");
    shot(&grid, "grid-template");

    fixtures::JournalPrint journal;
    Workbook formed;
    ASSERT_TRUE(generate(journal.request(formed)).ok());
    WorkbookGrid view;
    view.setReadOnly(true);
    view.setColumnHeadersVisible(false);
    view.setRowHeadersVisible(false);
    view.setScrollBarsVisible(false);
    view.setBorder(false);
    view.setUsedAreaMarksVisible(false);
    view.setWorksheetTabsVisible(false);
    view.setGridColor(color::clBtnShadow);
    view.setWorkbook(&formed);
    EXPECT_EQ(view.columnHeaderHeight(), 0);
    EXPECT_EQ(view.rowHeaderWidth(), 0);
    const QSize used = view.usedAreaSize();
    const Worksheet &ws = formed.worksheet(0);
    EXPECT_EQ(used.width(), units::twipsToPixels(ws.columnWidth(0)) + units::twipsToPixels(ws.columnWidth(1)));
    long long height = 0;
    for (int r = 0; r <= ws.lastRow(); ++r)
        height += units::twipsToPixels(ws.rowHeight(r));
    EXPECT_EQ(used.height(), height);
    view.resize(used + QSize(1, 1));
    view.show();
    // A bar laid over a cell takes its rectangle from the grid.
    EXPECT_EQ(view.cellRect(Rect::cell(1, 2)).topLeft(),
              QPoint(static_cast<int>(view.columnPosition(1)), static_cast<int>(view.rowPosition(2))));
    shot(&view, "grid-formed-readonly");

    // Headers and colours of their own.
    grid.setColumnHeaderColor(color::clSkyBlue);
    grid.setRowHeaderColor(color::clMoneyGreen);
    QFont big = grid.columnHeaderFont();
    big.setPointSizeF(12);
    grid.setColumnHeaderFont(big);
    EXPECT_GT(grid.columnHeaderHeight(), 20);
    shot(&grid, "grid-template-header-colours");
}

// Point information on headers, cells, merged areas, the selection border and band headers, and
// nothing outside (the look-up of cells under the mouse relies on it).
TEST(Grid, PointInformation) {
    Template t;
    buildTemplate(t);
    WorkbookGrid grid;
    grid.resize(640, 360);
    grid.show();
    grid.setWorkbook(&t);
    const QPoint o = grid.cellsOrigin();
    ASSERT_EQ(o, QPoint(grid.bandStripWidth() + grid.rowHeaderWidth(), grid.columnHeaderHeight()));
    grid.setSelection(Rect{1, 5, 1, 5});
    const Worksheet &ws = t.worksheet(0);
    const int merged = ws.rangeIndexAt(0, 0);
    struct Case {
        const char *name;
        QPoint pos;
        Kind kind;
        Rect rect;
        int range;
    } cases[] = {
        {"column header", o + QPoint(70, -5), Kind::ColumnHeader, {-1, -1, -1, -1}, -1},
        {"row header", QPoint(o.x() - 5, o.y() + 45), Kind::RowHeader, {-1, -1, -1, -1}, -1},
        {"corner", QPoint(o.x() - 5, 3), Kind::None, {-1, -1, -1, -1}, -1},
        {"empty cell", o + QPoint(64 * 5 + 30, 20 * 7 + 10), Kind::Cell, Rect::cell(5, 7), -1},
        {"filled cell", o + QPoint(64 + 30, 20 * 2 + 10), Kind::Cell, Rect::cell(1, 2), ws.rangeIndexAt(1, 2)},
        {"inside a merged area", o + QPoint(64 * 2 + 30, 10), Kind::Cell, Rect{0, 0, 3, 0}, merged},
        {"selection border", o + QPoint(64 + 1, 20 * 5 + 10), Kind::SelectionBorder, Rect::cell(1, 5),
         ws.rangeIndexAt(1, 5)},
        {"inside the selection", o + QPoint(64 + 30, 20 * 5 + 10), Kind::Cell, Rect::cell(1, 5), ws.rangeIndexAt(1, 5)},
        {"detail band header", QPoint(5, o.y() + 20 * 2 + 5), Kind::BandHeader, {-1, -1, -1, -1}, -1},
        {"data band header", QPoint(16 + 5, o.y() + 20 * 3 + 5), Kind::BandHeader, {-1, -1, -1, -1}, -1},
        {"band strip without a band", QPoint(5, o.y() + 20 * 8), Kind::None, {-1, -1, -1, -1}, -1},
        {"outside the grid", QPoint(-5, -5), Kind::None, {-1, -1, -1, -1}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WorkbookGrid::PointInfo info = grid.pointInfo(c.pos);
        EXPECT_EQ(info.kind, c.kind);
        if (c.kind == Kind::Cell || c.kind == Kind::SelectionBorder) {
            EXPECT_EQ(info.rect, c.rect);
            EXPECT_EQ(info.rangeIndex, c.range);
        }
    }
    EXPECT_EQ(grid.pointInfo(o + QPoint(70, -5)).column, 1);
    EXPECT_EQ(grid.pointInfo(QPoint(o.x() - 5, o.y() + 45)).row, 2);
    EXPECT_EQ(grid.pointInfo(QPoint(5, o.y() + 45)).band, 0);
    EXPECT_EQ(grid.pointInfo(QPoint(21, o.y() + 65)).band, 1);

    // Scrolled, the same point names another cell.
    grid.scrollTo(2, 10);
    EXPECT_EQ(grid.pointInfo(o + QPoint(10, 10)).rect, Rect::cell(2, 10));

    // A double click on a band header names the band.
    QSignalSpy band(&grid, &WorkbookGrid::bandDoubleClicked);
    grid.scrollTo(0, 0);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(21, o.y() + 65));
    ASSERT_EQ(band.count(), 1);
    EXPECT_EQ(band.at(0).at(0).toInt(), 0);
    EXPECT_EQ(band.at(0).at(1).toInt(), 1);
}

// The in-place editor stores what was typed, unchanged, as a string, in one update bracket with
// the host's word-wrap decision; Escape drops the edit; the formula panel edits the same way.
TEST(Grid, InPlaceEditStoresTheTextUnchanged) {
    Template t;
    buildTemplate(t);
    WorkbookGrid grid;
    grid.setFormulaPanelVisible(true);
    grid.resize(640, 360);
    grid.show();
    grid.setWorkbook(&t);
    Worksheet &ws = t.worksheet(0);
    QSignalSpy stored(&grid, &WorkbookGrid::inplaceEditValueSet);
    // The host's handler: word wrap exactly when the text has a line break.
    QObject::connect(&grid, &WorkbookGrid::inplaceEditValueSet, [&](const Rect &rect, const QString &text, bool ask) {
        if (ask)
            ws.modifyStyle(rect, [&](Style &s) { s.wordWrap = text.contains('\n'); });
    });
    Changes changes(t);

    struct Case {
        const char *typed;
        const char *stored;
    } cases[] = {{"007", "007"}, {"=1+2", "=1+2"}, {"12,5", "12,5"}, {" [DS.Value] ", " [DS.Value] "}};
    int row = 8;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        grid.setSelection(Rect::cell(2, row));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.cellRect(Rect::cell(2, row)).center());
        ASSERT_TRUE(grid.isEditing());
        grid.editor()->selectAll();
        QTest::keyClicks(grid.editor(), QString::fromUtf8(c.typed));
        EXPECT_EQ(grid.editorText(), QString::fromUtf8(c.typed));
        const int before = changes.count;
        QTest::keyClick(grid.editor(), Qt::Key_Return);
        EXPECT_FALSE(grid.isEditing());
        EXPECT_EQ(changes.count, before + 1); // value and wrap in one bracket
        const Range *r = ws.rangeAt(2, row);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->value.kind(), CellValue::Kind::String);
        EXPECT_EQ(r->value.toStringRef(), QString::fromUtf8(c.stored));
        EXPECT_EQ(grid.lastSelection(), Rect::cell(2, row + 1)); // Enter moves down
        ++row;
    }
    ASSERT_EQ(stored.count(), 4);
    EXPECT_TRUE(stored.at(0).at(2).toBool());

    // Typing on a cell starts the edit with that character; Alt+Enter breaks the line.
    grid.setSelection(Rect::cell(4, 1));
    typeText(&grid, "а");
    ASSERT_TRUE(grid.isEditing());
    QTest::keyClick(grid.editor(), Qt::Key_Return, Qt::AltModifier);
    typeText(grid.editor(), "б");
    QTest::keyClick(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(ws.rangeAt(4, 1)->value.toStringRef(), "а\nб");
    EXPECT_TRUE(ws.style(ws.rangeIndexAt(4, 1)).wordWrap);

    // Escape keeps the old text; a merged area is edited as one range.
    grid.setSelection(Rect::cell(4, 1));
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClicks(grid.editor(), "xyz");
    QTest::keyClick(grid.editor(), Qt::Key_Escape);
    EXPECT_EQ(ws.rangeAt(4, 1)->value.toStringRef(), "а\nб");
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.cellRect(Rect::cell(2, 0)).center());
    EXPECT_EQ(grid.editorText(), "Рапорт за [{TROVEL_Date1}]");
    grid.setEditorText("Итог");
    grid.endEdit(true);
    EXPECT_EQ(ws.range(ws.rangeIndexAt(3, 0)).rect, (Rect{0, 0, 3, 0}));
    EXPECT_EQ(ws.rangeAt(0, 0)->value.toStringRef(), "Итог");

    // The formula panel.
    grid.setSelection(Rect::cell(1, 5));
    EXPECT_EQ(grid.formulaPanel()->text(), "42.5");
    grid.formulaPanel()->setFocus();
    grid.formulaPanel()->selectAll();
    QTest::keyClicks(grid.formulaPanel(), "=Count(A1:A3)");
    QTest::keyClick(grid.formulaPanel(), Qt::Key_Return);
    EXPECT_EQ(ws.rangeAt(1, 5)->value.toStringRef(), "=Count(A1:A3)");
    EXPECT_EQ(stored.count(), 7);

    // Read-only: no editor.
    grid.setReadOnly(true);
    EXPECT_FALSE(grid.beginEdit());
}

// Rule 1: rows and columns inserted and deleted with a selection spanning them, and edits made to
// the template under the grid, leave the grid on rectangles it reads again (never stale indexes).
TEST(Grid, InsertAndDeleteRowsUnderASelection) {
    Template t;
    Worksheet &ws = t.addWorksheet();
    for (int r = 0; r < 10; ++r)
        ws.setCellValue(0, r, CellValue::string(QStringLiteral("row %1").arg(r)));
    ws.setCellValue(1, 4, CellValue::string("merged"));
    ws.merge(Rect{1, 4, 2, 6});
    WorkbookGrid grid;
    grid.setFormulaPanelVisible(true);
    grid.resize(500, 400);
    grid.show();
    grid.setWorkbook(&t);
    Changes changes(t);
    QSignalSpy selection(&grid, &WorkbookGrid::selectionChanged);

    grid.setSelection(std::vector<Rect>{Rect{0, 2, 0, 3}, Rect{0, 3, 2, 6}});
    EXPECT_EQ(grid.formulaPanel()->text(), "row 3");
    grid.insertRow(); // above the last selection's top row
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(ws.rangeAt(0, 3), nullptr);                // the new row
    EXPECT_EQ(grid.selection()[0], (Rect{0, 2, 0, 4}));  // spans the new row
    EXPECT_EQ(grid.lastSelection(), (Rect{0, 4, 2, 7})); // moved with its cells
    EXPECT_EQ(grid.formulaPanel()->text(), "row 3");
    EXPECT_EQ(ws.range(ws.rangeIndexAt(1, 5)).rect, (Rect{1, 5, 2, 7}));

    grid.deleteRows(); // rows 2..7: both rectangles
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(ws.rangeAt(0, 2)->value.toStringRef(), "row 7");
    EXPECT_TRUE(ws.mergedRangesMeeting(Rect{0, 0, 5, 20}).empty());
    EXPECT_EQ(grid.lastSelection(), (Rect{0, 2, 2, 2}));
    EXPECT_EQ(grid.formulaPanel()->text(), "row 7");

    grid.setSelection(Rect{1, 0, 1, 0});
    grid.insertColumn();
    EXPECT_EQ(grid.lastSelection(), Rect::cell(2, 0));
    grid.deleteColumns();
    EXPECT_EQ(ws.rangeAt(0, 0)->value.toStringRef(), "row 0");

    // The host changes the template under the grid and under an open editor.
    grid.setSelection(Rect::cell(0, 5));
    ASSERT_TRUE(grid.beginEdit());
    ws.deleteRows(0, 3);
    EXPECT_EQ(grid.lastSelection(), Rect::cell(0, 5));
    EXPECT_EQ(grid.selectedText(), "");
    grid.setEditorText("после");
    grid.endEdit(true);
    EXPECT_EQ(ws.rangeAt(0, 5)->value.toStringRef(), "после");
    ws.insertRows(0, 2);
    EXPECT_EQ(grid.selectedText(), "");
    grid.setSelection(Rect::cell(0, 2));
    EXPECT_EQ(grid.selectedText(), "row 8");
    t.removeWorksheet(0);
    EXPECT_EQ(grid.activeSheet(), nullptr);
    EXPECT_EQ(grid.pointInfo(QPoint(100, 100)).kind, Kind::None);
    EXPECT_GT(selection.count(), 5);
}

// Row heights and column widths of a selection (negative when mixed), auto-fit, merges and the
// style setters, each in one update bracket.
TEST(Grid, SizesMergesAndStyles) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    ws.setCellValue(0, 0, CellValue::string("a fairly long text in a narrow column"));
    ws.setRowHeight(1, 600);
    WorkbookGrid grid;
    grid.resize(500, 300);
    grid.show();
    grid.setWorkbook(&wb);
    Changes changes(wb);

    grid.setSelection(Rect{0, 0, 0, 2});
    EXPECT_EQ(grid.selectedRowsHeight(), -1);
    grid.setSelection(Rect{0, 2, 0, 3});
    EXPECT_EQ(grid.selectedRowsHeight(), 300);
    grid.setSelection(Rect{0, 0, 2, 2});
    grid.setSelectedRowsHeight(450);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(grid.selectedRowsHeight(), 450);
    EXPECT_EQ(ws.rowHeight(3), 300);
    grid.setSelectedColumnsWidth(1200);
    EXPECT_EQ(grid.selectedColumnsWidth(), 1200);
    // A whole column: every row gets the size, through the default.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(grid.cellsOrigin().x() + 100, 5));
    EXPECT_EQ(grid.lastSelection(), (Rect{1, 0, 1, kMaxRows - 1}));
    grid.setSelectedRowsHeight(330);
    EXPECT_EQ(ws.defaultRowHeight(), 330);
    EXPECT_EQ(ws.rowHeight(1), 330);
    grid.setSelection(Rect::cell(0, 0));
    grid.autoFitColumns();
    EXPECT_GT(ws.columnWidth(0), 1200);

    changes.count = 0;
    grid.setSelection(Rect{0, 3, 1, 4});
    EXPECT_FALSE(grid.isSelectionMerged());
    EXPECT_TRUE(grid.mergeSelection());
    EXPECT_TRUE(grid.isSelectionMerged());
    grid.setSelection(Rect::cell(1, 4));
    EXPECT_TRUE(grid.isSelectionMerged());
    grid.unmergeSelection();
    EXPECT_FALSE(grid.isSelectionMerged());
    EXPECT_EQ(changes.count, 2);

    grid.setSelection(std::vector<Rect>{Rect{0, 0, 1, 0}, Rect{3, 3, 3, 3}});
    changes.count = 0;
    grid.setBold(true);
    grid.setItalic(true);
    grid.setUnderline(true);
    grid.setHorizontalAlignment(HAlignRight);
    EXPECT_EQ(changes.count, 4);
    const StyleSummary s = grid.selectionStyle();
    EXPECT_EQ(s.bold, true);
    EXPECT_EQ(s.italic, true);
    EXPECT_EQ(s.underline, true);
    EXPECT_EQ(s.hAlign, HAlignRight);
    grid.setSelection(Rect{0, 0, 0, 1});
    EXPECT_FALSE(grid.selectionStyle().bold.has_value()); // A2 is not bold
    grid.setHorizontalAlignment(7);                       // not an alignment
    EXPECT_EQ(changes.count, 4);
    // A header selection styles only the used area.
    grid.setSelection(Rect{0, 0, 0, kMaxRows - 1});
    grid.setBold(false);
    EXPECT_LT(ws.rangeCount(), 20);
}

// The layer's own clipboard format between two grids (styles and merges travel), a malformed or
// oversized document refused, a paste past the sheet's end refused, text alone not pasted.
TEST(Grid, OwnClipboardRoundTripAndRefusals) {
    Template source;
    buildTemplate(source);
    Workbook target;
    target.addWorksheet();
    WorkbookGrid a, b;
    a.setWorkbook(&source);
    b.setWorkbook(&target);
    a.show();
    b.show();

    a.setSelection(Rect{0, 0, 3, 3});
    ASSERT_TRUE(a.canCopy());
    ASSERT_TRUE(a.copy());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kRangesMimeType));
    b.setSelection(Rect::cell(1, 1));
    ASSERT_TRUE(b.canPaste());
    QString error;
    Changes changes(target);
    ASSERT_TRUE(b.paste(&error)) << error.toStdString();
    EXPECT_EQ(changes.count, 1);
    Worksheet &ws = target.worksheet(0);
    EXPECT_EQ(b.lastSelection(), (Rect{1, 1, 4, 4}));
    EXPECT_EQ(ws.range(ws.rangeIndexAt(2, 1)).rect, (Rect{1, 1, 4, 1}));
    EXPECT_EQ(ws.rangeAt(1, 1)->value.toStringRef(), "Рапорт за [{TROVEL_Date1}]");
    EXPECT_TRUE(ws.style(ws.rangeIndexAt(1, 1)).font.bold);
    EXPECT_EQ(ws.rangeAt(2, 4)->value.toStringRef(), "[DS.Value]");
    EXPECT_EQ(ws.style(ws.rangeIndexAt(2, 4)).borders[EdgeLeft].width, 1);

    // Cut clears the source cells and their merge.
    a.setSelection(Rect{0, 0, 3, 0});
    ASSERT_TRUE(a.cut());
    EXPECT_TRUE(source.worksheet(0).rangeAt(0, 0)->value.isBlank());
    EXPECT_TRUE(source.worksheet(0).mergedRangesMeeting(Rect{0, 0, 3, 0}).empty());

    const QByteArray before = saveDocument(target);
    struct Bad {
        const char *name;
        QByteArray bytes;
    } bad[] = {
        {"not a document", QByteArray("garbage <<<")},
        {"truncated", rangesDocument(source.worksheet(0), Rect{0, 2, 1, 3}).left(60)},
        {"a template", saveDocument(source)},
        {"two worksheets",
         [] {
             Workbook w;
             w.addWorksheet();
             w.addWorksheet();
             return saveDocument(w);
         }()},
        {"too large", QByteArray(kMaxClipboardDocument + 1, ' ')},
    };
    for (const Bad &c : bad) {
        SCOPED_TRACE(c.name);
        auto *data = new QMimeData;
        data->setData(kRangesMimeType, c.bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        error.clear();
        EXPECT_FALSE(b.paste(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(saveDocument(target), before);
    }
    // Past the last row of the sheet.
    auto *data = new QMimeData;
    data->setData(kRangesMimeType, rangesDocument(source.worksheet(0), Rect{0, 2, 1, 3}));
    QGuiApplication::clipboard()->setMimeData(data);
    b.setSelection(Rect::cell(0, kMaxRows - 1));
    EXPECT_FALSE(b.paste(&error));
    EXPECT_EQ(saveDocument(target), before);
    // Text of other programs is not this grid's to paste.
    QGuiApplication::clipboard()->setText("a\tb");
    EXPECT_FALSE(b.canPaste());
    b.setReadOnly(true);
    EXPECT_FALSE(b.canCut());
    EXPECT_TRUE(b.canCopy());
}

// Disabled, the grid lets the mouse through to its parent; drag and drop reach the host with
// client coordinates.
TEST(Grid, DisabledMouseFallsThroughAndDropsReachTheHost) {
    struct Parent : QWidget {
        QPoint pressed{-1, -1};
        void mousePressEvent(QMouseEvent *e) override { pressed = e->position().toPoint(); }
    } parent;
    parent.resize(400, 300);
    Workbook wb;
    wb.addWorksheet();
    auto *grid = new WorkbookGrid(&parent);
    grid->setGeometry(50, 40, 300, 200);
    grid->setWorkbook(&wb);
    parent.show();
    QCoreApplication::processEvents();
    grid->setEnabled(false);
    QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, QPoint(120, 100));
    EXPECT_EQ(parent.pressed, QPoint(120, 100));
    grid->setEnabled(true);
    parent.pressed = QPoint(-1, -1);
    QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, QPoint(120, 100));
    EXPECT_EQ(parent.pressed, QPoint(-1, -1));

    QPoint moved, droppedAt;
    QObject::connect(grid, &WorkbookGrid::dragMoved, [&](const QPoint &pos, const QMimeData *, bool *accept) {
        moved = pos;
        *accept = grid->pointInfo(pos).kind == Kind::Cell;
    });
    QObject::connect(grid, &WorkbookGrid::dropped, [&](const QPoint &pos, const QMimeData *d) {
        droppedAt = pos;
        EXPECT_EQ(d->text(), "Арифм1.П125");
    });
    QMimeData mime;
    mime.setText("Арифм1.П125");
    const QPoint cell = grid->cellRect(Rect::cell(1, 2)).center();
    QDragEnterEvent enter(cell, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent overHeader(QPoint(cell.x(), 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &overHeader);
    EXPECT_FALSE(overHeader.isAccepted());
    QDragMoveEvent over(cell, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_EQ(moved, cell);
    QDropEvent drop(QPointF(cell), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &drop);
    EXPECT_EQ(droppedAt, cell);
}

// A 100 000-row worksheet: the end is reached and drawn like the top (the benchmark measures it).
TEST(Grid, HundredThousandRows) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    {
        Workbook::UpdateGuard guard(wb);
        for (int r = 0; r < 100000; ++r)
            for (int c = 0; c < 2; ++c)
                ws.setCellValue(c, r, CellValue::integer(r * 10 + c));
    }
    WorkbookGrid grid;
    grid.resize(800, 600);
    grid.show();
    grid.setWorkbook(&wb);
    QCoreApplication::processEvents();
    grid.scrollTo(0, 99990);
    EXPECT_EQ(grid.firstVisibleRow(), 99990);
    EXPECT_EQ(grid.pointInfo(grid.cellsOrigin() + QPoint(70, 25)).rect, Rect::cell(1, 99991));
    // The cursor walks past the last row and the view follows it.
    grid.setSelection(Rect::cell(1, 99995));
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.lastSelection(), Rect::cell(1, 100035));
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.cellRect(grid.lastSelection())));
    EXPECT_EQ(grid.pointInfo(grid.cellRect(grid.lastSelection()).center()).rect, Rect::cell(1, 100035));
    grid.scrollTo(0, 99980);
    EXPECT_EQ(grid.pointInfo(grid.cellRect(Rect::cell(1, 99999)).center()).rangeIndex, ws.rangeIndexAt(1, 99999));
    shot(&grid, "grid-100000-rows-end");
}

// The cell-properties dialog: a user format added and deleted (with signals), a border applied to
// a selection's outside, and only the changed attributes written.
TEST(CellProperties, UserFormatsBordersAndUntouchedAttributes) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            ws.setCellValue(c, r, CellValue::number(r * 3 + c + 0.5));
    ws.modifyStyle(Rect::cell(0, 0), [](Style &s) { s.hAlign = HAlignLeft; });
    ws.modifyStyle(Rect::cell(2, 2), [](Style &s) { s.hAlign = HAlignRight; });

    CellPropertiesDialog dialog(ws, {Rect{0, 0, 2, 2}});
    dialog.show();
    QSignalSpy added(&dialog, &CellPropertiesDialog::formatAdded);
    QSignalSpy deleted(&dialog, &CellPropertiesDialog::formatDeleted);
    auto *categories = dialog.findChild<QListWidget *>("categories");
    auto *formats = dialog.findChild<QListWidget *>("formats");
    auto *mask = dialog.findChild<QLineEdit *>("formatMask");
    auto *add = dialog.findChild<QPushButton *>("addFormat");
    auto *del = dialog.findChild<QPushButton *>("deleteFormat");
    ASSERT_TRUE(categories && formats && mask && add && del);
    EXPECT_EQ(categories->currentRow(), 0); // every cell has the general format
    categories->setCurrentRow(static_cast<int>(FormatCategory::Number));
    EXPECT_EQ(mask->text(), "0");
    EXPECT_FALSE(del->isEnabled()); // built-in
    mask->setText("0.0000");
    EXPECT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).value<FormatCategory>(), FormatCategory::Number);
    EXPECT_EQ(added.at(0).at(1).toString(), "0.0000");
    EXPECT_FALSE(formats->findItems("0.0000", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(del->isEnabled());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel *>("sample")->text(), "0.5000");
    shot(&dialog, "cell-properties-number");

    // Delete it again, then use a built-in one.
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(1).toString(), "0.0000");
    const auto left = FormatRegistry::instance().formats(FormatCategory::Number);
    EXPECT_EQ(std::find(left.begin(), left.end(), "0.0000"), left.end());
    formats->setCurrentRow(formats->row(formats->findItems("0.00", Qt::MatchExactly).value(0)));
    EXPECT_EQ(mask->text(), "0.00");

    // Borders on the outside, red, two pixels.
    auto *pages = dialog.findChild<QTabWidget *>("pages");
    pages->setCurrentIndex(3);
    QTest::mouseClick(dialog.findChild<QPushButton *>("borderOuter"), Qt::LeftButton);
    dialog.findChild<QSpinBox *>("borderWidth")->setValue(2);
    dialog.findChild<ColorButton *>("borderColor")->setColor(color::clRed);
    shot(&dialog, "cell-properties-borders");
    dialog.findChild<QCheckBox *>("bold")->setCheckState(Qt::Checked);
    Changes changes(wb);
    QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(changes.count, 1);

    auto edge = [&](int c, int r, int e) {
        return ws.style(ws.rangeIndexAt(c, r)).borders[static_cast<std::size_t>(e)];
    };
    const Border red{LineSolid, 2, color::clRed};
    EXPECT_EQ(edge(0, 0, EdgeLeft), red);
    EXPECT_EQ(edge(0, 0, EdgeTop), red);
    EXPECT_FALSE(edge(0, 0, EdgeRight).visible());
    EXPECT_EQ(edge(2, 1, EdgeRight), red);
    EXPECT_EQ(edge(1, 2, EdgeBottom), red);
    for (int e = 0; e < 4; ++e)
        EXPECT_FALSE(edge(1, 1, e).visible()) << e; // the middle cell has none
    EXPECT_TRUE(ws.style(ws.rangeIndexAt(1, 1)).font.bold);
    EXPECT_EQ(ws.style(ws.rangeIndexAt(1, 1)).format, (ValueFormat{FormatCategory::Number, "0.00"}));
    EXPECT_EQ(ws.displayText(ws.rangeIndexAt(2, 2)), "8.50");
    // The alignments nobody touched stay as each cell had them.
    EXPECT_EQ(ws.style(ws.rangeIndexAt(0, 0)).hAlign, HAlignLeft);
    EXPECT_EQ(ws.style(ws.rangeIndexAt(2, 2)).hAlign, HAlignRight);
    EXPECT_EQ(ws.style(ws.rangeIndexAt(1, 0)).hAlign, HAlignGeneral);

    // Inner lines and no fill, through editCellProperties.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<CellPropertiesDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        QTest::mouseClick(d->findChild<QPushButton *>("borderInner"), Qt::LeftButton);
        d->findChild<QCheckBox *>("noFill")->setChecked(true);
        d->accept();
    });
    EXPECT_TRUE(editCellProperties(ws, {Rect{0, 0, 2, 2}}));
    EXPECT_FALSE(edge(0, 0, EdgeLeft).visible()); // outer edges cleared by "inner only"
    EXPECT_TRUE(edge(0, 0, EdgeRight).visible());
    EXPECT_TRUE(edge(1, 1, EdgeLeft).visible());
    EXPECT_TRUE(edge(1, 1, EdgeBottom).visible());
    EXPECT_EQ(ws.style(ws.rangeIndexAt(1, 1)).fill.backColor, color::clNone);
}
