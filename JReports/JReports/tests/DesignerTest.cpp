// The template designer on the main window and the editor of a formed workbook, driven as a person
// would: the tool bar, the clipboard in both forms, paste of text, find and replace, sizes, bands,
// styles, user formats, the context menu and the keys.
#include "Editworkbook.h"
#include "JReportsFixture.h"

#include "ModalWindow.h"
#include "Platform/FindDialog/FindDialog.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/WorkbookGrid.h"
#include "Screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace jreports_test {
namespace {

namespace rp = platform::report;
using testing_support::WhenModal;

// Opens a report whose template has "Рапорт" in A1 and a field of the common-information algorithm
// in B1, and shows the main window. The grid is read-only at that point; tests that change cells
// through it call setup() first. Columns and rows count from 0, so (3, 2) is cell D3.
class GridDesignerTest : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        writeReports({{"Сменный", "<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо1\"/>",
                       templateOf({{{0, 0}, "Рапорт"}, {{0, 1}, "[ОбщаяИнфо1.ДатаВремяНач]"}})}});
        start();
        ASSERT_TRUE(open("Сменный"));
        main->resize(1100, 720);
        // The window has to be shown: click() insists on visible buttons, and cell positions are
        // taken from the laid-out grid.
        main->show();
        processEvents();
    }
    TfrmGridDesigner &frame() { return *main->Grid; }
    rp::WorkbookGrid &grid() { return *main->Grid->vgrWorkbookGrid; }
    rp::Worksheet &ws() { return main->vgrReportTemplate.worksheet(0); }
    QString text(int col, int row) {
        const int i = ws().rangeIndexAt(col, row);
        return i < 0 ? QStringLiteral("<none>") : ws().text(i);
    }
    // Writes straight into the sheet, so it works outside edit mode as well and leaves selection
    // and clipboard alone.
    void put(int col, int row, const QString &t) { ws().setCellValue(col, row, rp::CellValue::string(t)); }
    QPoint at(int col, int row) { return grid().cellRect(rp::Rect::cell(col, row)).center(); }
    // A click on a cell, a shift-click on another: the rectangle between them.
    void select(int col1, int row1, int col2, int row2) {
        // The first click also drops the selection before it. A click on a merged area selects the
        // whole area, so the result can be larger than the rectangle asked for.
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at(col1, row1));
        if (col2 != col1 || row2 != row1)
            QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::ShiftModifier, at(col2, row2));
        processEvents();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        // Sent to the grid itself, with Ctrl unless told otherwise. A key meant for an open dialog
        // or the cell editor has to go to that widget directly.
        QTest::keyClick(&grid(), static_cast<Qt::Key>(k), m);
        processEvents();
    }
    QToolButton *button(const char *name) { return frame().findChild<QToolButton *>(name); }
    void click(const char *name) {
        QToolButton *b = button(name);
        // A failed ASSERT here leaves only this helper; the calling test goes on and records its
        // own failures.
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        processEvents();
    }
    QString clipText() const { return QApplication::clipboard()->mimeData()->text(); }
};

TEST_F(GridDesignerTest, TheToolBarCarriesItsCaptionsHintsAndShortcutsInTwoRows) {
    {
        // A frame of its own: every action starts disabled, the script button hidden.
        TfrmGridDesigner f;
        for (QAction *a : {f.actDelRow, f.actDelCol, f.actCellsFormat, f.actFind, f.actReplace, f.actCut, f.actCopy,
                           f.actPaste, f.actAutoRowH, f.actAutoColW})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_FALSE(f.TlBtnScript->isVisible());
        EXPECT_FALSE(f.EditMode);
        EXPECT_TRUE(f.vgrWorkbookGrid->isReadOnly());
    }
    // From here on the main window's own designer is looked at in edit mode, with the tool bar
    // visible.
    setup();
    // "row" says which of the two tool bar rows must be the button's parent. An empty shortcut
    // text means that the action must have none.
    struct Row {
        const char *button;
        int row;
        const char *tip, *status, *shortcut;
    } rows[] = {
        {"TlBtnRowInsert", 1, "Вставить строку", "Вставить строку выше", ""},
        {"TlBtnColInsert", 1, "Вставить столбец", "Вставить столбец слева", ""},
        {"TlBtnDelRow", 1, "Удалить строки", "Удалить строки", ""},
        {"TlBtnDelCol", 1, "Удалить столбцы", "Удалить столбцы", ""},
        {"TlBtnRowHeight", 1, "Высота строки", "Высота строки", ""},
        {"TlBtnColWidth", 1, "Ширина столбца", "Ширина столбца", ""},
        {"TlBtnAddDetailBand", 1, "Вставить DetailBand", "Вставить DetailBand", ""},
        {"TlBtnAddDataBand", 1, "Вставить DataBand", "Вставить DataBand", ""},
        {"TlBtnCellsFormat", 1, "Формат ячеек", "Формат ячеек", "Ctrl+1"},
        {"TlBtnBold", 2, "Полужирный", "Полужирный", ""},
        {"TlBtnItalic", 2, "Курсив", "Курсив", ""},
        {"TlBtnUnderline", 2, "Подчёркнутый", "Подчёркнутый", ""},
        {"TlBtnAlignLeft", 2, "По левому краю", "Выравнивание по левому краю", ""},
        {"TlBtnAlignCenter", 2, "По центру", "Выравнивание по центру", ""},
        {"TlBtnAlignRight", 2, "По правому краю", "Выравнивание по правому краю", ""},
        {"TlBtnMerge", 2, "Объединение", "Объединение ячеек", ""},
        {"TlBtnFind", 2, "Найти", "Найти", "Ctrl+F"},
        {"TlBtnReplace", 2, "Заменить", "Заменить", "Ctrl+R"},
        {"TlBtnPageSetup", 2, "Параметры страницы", "Редактировать параметры активной страницы", ""},
        {"TlBtnScript", 2, "Скрипт", "Редактировать скрипт", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.button);
        QToolButton *b = button(r.button);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible()) << "the main window shows the script button too";
        EXPECT_EQ(b->parentWidget(), r.row == 1 ? frame().ToolBarRow1 : frame().ToolBarRow2);
        // Hints and shortcut are read from the action behind the button, so a menu entry made from
        // the same action shares them.
        QAction *a = b->defaultAction();
        EXPECT_EQ(a->toolTip(), r.tip);
        EXPECT_EQ(a->statusTip(), r.status);
        EXPECT_EQ(a->shortcut().toString(), r.shortcut);
    }
    EXPECT_EQ(frame().actDelRow->text(), "Удалить ст&роки");
    EXPECT_EQ(frame().actDelCol->text(), "Удалить &столбцы");
    EXPECT_EQ(frame().actCellsFormat->text(), "Формат ячеек...");
    EXPECT_EQ(frame().actAutoRowH->shortcut().toString(), "Ctrl+Shift+R");
    EXPECT_EQ(frame().actAutoColW->shortcut().toString(), "Ctrl+Shift+C");
    EXPECT_EQ(frame().actAutoRowH->toolTip(), "Подогнать высоту строк под их содержимое");
    // Masked to the three flags of interest, so other options of the dialog do not matter here.
    EXPECT_EQ(frame().FindDlg->options() &
                  (platform::FindDialog::HideWholeWord | platform::FindDialog::HideUpDown | platform::FindDialog::Down),
              platform::FindDialog::HideWholeWord | platform::FindDialog::HideUpDown | platform::FindDialog::Down);
    // The dialog is not open, so isVisible() would be false for all its children. isVisibleTo()
    // tells whether the box would show once the dialog does.
    EXPECT_FALSE(frame().ReplaceDlg->ChBoxWholeWord->isVisibleTo(frame().ReplaceDlg));
    EXPECT_TRUE(frame().ReplaceDlg->ChBoxMatchCase->isVisibleTo(frame().ReplaceDlg));
    EXPECT_FALSE(testing_support::grabToPng(frame().ToolBar, "JReports_designer_toolbar").empty());
}

TEST_F(GridDesignerTest, OutsideEditModeTheToolBarIsHiddenTheGridReadOnlyAndFindWorks) {
    // Two matches for "abc": D3 in upper case inside other letters, B5 in lower case at the start.
    // D3 is written first and so is found first.
    put(3, 2, "xABCx");
    put(1, 4, "abc внизу");
    EXPECT_FALSE(frame().ToolBar->isVisible());
    EXPECT_TRUE(grid().isReadOnly());
    // A1 holds no match, so the search starts from a cell that cannot be taken for a result.
    select(0, 0, 0, 0);
    EXPECT_FALSE(frame().actCut->isEnabled());
    EXPECT_TRUE(frame().actCopy->isEnabled());
    EXPECT_FALSE(frame().actReplace->isEnabled());
    EXPECT_TRUE(frame().actFind->isEnabled());
    key(Qt::Key_F);
    ASSERT_TRUE(frame().FindDlg->isVisible()) << "Ctrl+F opens the find dialog";
    platform::FindDialog &d = *frame().FindDlg;
    d.EdFind->clear();
    QTest::keyClicks(d.EdFind, "abc");
    // Without match case: the upper-case text matches, then the next one in index order.
    QTest::mouseClick(d.BtnFindNext, Qt::LeftButton);
    EXPECT_EQ(grid().lastSelection(), rp::Rect::cell(3, 2));
    QTest::mouseClick(d.BtnFindNext, Qt::LeftButton);
    EXPECT_EQ(grid().lastSelection(), rp::Rect::cell(1, 4));
    // No wrap: past the last match the search ends with the message, the selection stays.
    log->clear();
    QTest::mouseClick(d.BtnFindNext, Qt::LeftButton);
    EXPECT_TRUE(boxed("JReports - Внимание!: Поиск завершён!"));
    EXPECT_EQ(grid().lastSelection(), rp::Rect::cell(1, 4));
    // With match case from an empty cell: the search starts with the first cell object.
    d.ChBoxMatchCase->setChecked(true);
    // G7 has no cell object, so there is no place in the index order to continue from. With the
    // case respected D3 no longer matches, and B5 is the first hit.
    select(6, 6, 6, 6);
    QTest::mouseClick(d.BtnFindNext, Qt::LeftButton);
    EXPECT_EQ(grid().lastSelection(), rp::Rect::cell(1, 4)) << "xABCx is skipped with match case";
    d.close();
    // Typing changes nothing outside edit mode.
    select(0, 0, 0, 0);
    // In edit mode a letter would open the cell editor and Return would commit it. Here A1 must
    // keep its text after both.
    QTest::keyClicks(&grid(), "z");
    key(Qt::Key_Return, {});
    EXPECT_EQ(text(0, 0), "Рапорт");
}

TEST_F(GridDesignerTest, CopyAndCutPutThePlainTextAndTheGridsOwnFormTogether) {
    setup();
    // Each case fills cells, may merge an area, and gives the selection with the exact text
    // expected for it. A merge of -1 values is invalid and means none.
    struct Case {
        const char *name;
        std::vector<std::pair<std::pair<int, int>, QString>> cells;
        rp::Rect merge;
        rp::Rect selection;
        QString text;
    } cases[] = {
        {"two rows of three",
         {{{1, 3}, "a"}, {{3, 3}, "c"}, {{1, 4}, "d"}, {{2, 4}, "e"}, {{3, 4}, "f"}},
         {-1, -1, -1, -1},
         {1, 3, 3, 4},
         "a\t\tc\r\nd\te\tf"},
        {"a merge inside", {{{2, 3}, "m"}, {{1, 5}, "z"}}, {2, 3, 3, 4}, {1, 3, 3, 5}, "\tm\t\r\n\t\t\r\nz\t\t"},
        {"a merge reaching outside", {{{2, 3}, "m"}, {{1, 3}, "y"}}, {2, 3, 3, 4}, {1, 3, 2, 4}, "y\t\r\n\t"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Groups the changes until the end of this block. The block closes before
            // processEvents(), so the grid is up to date when the mouse is used.
            rp::Workbook::UpdateGuard g(main->vgrReportTemplate);
            // Removes what the case before left from row 3 down: merges first, then the values.
            // The two rows at the top, with the template's own cells, are not touched.
            ws().unmerge(rp::Rect{0, 2, 10, 10});
            for (int r = 2; r < 10; ++r)
                for (int col = 0; col < 10; ++col)
                    if (const int i = ws().rangeIndexAt(col, r); i >= 0)
                        ws().setValue(i, rp::CellValue());
            for (const auto &[p, t] : c.cells)
                put(p.first, p.second, t);
            // Merged after the values are in place, so the text of the top left cell is already
            // there.
            if (c.merge.isValid())
                ASSERT_TRUE(ws().merge(c.merge));
        }
        processEvents();
        select(c.selection.left, c.selection.top, c.selection.right, c.selection.bottom);
        if (grid().lastSelection() != c.selection) {
            // The mouse takes merged areas whole: a rectangle cutting one is set directly.
            EXPECT_TRUE(grid().lastSelection().contains(c.selection));
            grid().setSelection(c.selection);
        }
        ASSERT_EQ(grid().lastSelection(), c.selection);
        // Emptied first, so the text checked below can only come from this key press.
        QApplication::clipboard()->clear();
        key(Qt::Key_C);
        const QMimeData *m = QApplication::clipboard()->mimeData();
        EXPECT_EQ(m->text(), c.text);
        EXPECT_TRUE(m->hasFormat(rp::kRangesMimeType)) << "both forms at once";
        // Ctrl+Insert is copy too.
        QApplication::clipboard()->clear();
        key(Qt::Key_Insert);
        EXPECT_EQ(clipText(), c.text);
    }
    // Cut: the text and the cells with their styles; the cells emptied; paste brings both back.
    put(5, 8, "жирный");
    select(5, 8, 5, 8);
    // Bold serves as the mark that shows later whether the style travelled with the text.
    click("TlBtnBold");
    key(Qt::Key_X);
    EXPECT_EQ(clipText(), "жирный");
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(rp::kRangesMimeType));
    // The cell's record must outlast the cut, since its index is looked up again here; only the
    // value is gone.
    EXPECT_TRUE(ws().text(ws().rangeIndexAt(5, 8)).isEmpty()) << "cut empties the cell";
    select(6, 9, 6, 9);
    key(Qt::Key_V);
    EXPECT_EQ(text(6, 9), "жирный");
    // Plain text alone could not bring the bold font to G10, so this proves that paste preferred
    // the grid's own form.
    EXPECT_TRUE(ws().style(ws().rangeIndexAt(6, 9)).font.bold) << "the grid's own form carries the style";
}

TEST_F(GridDesignerTest, PastingTextFillsTheCellsAndSelectsWhatItWrote) {
    setup();
    // B3 lies in the path of the paste, on the empty second line, and must keep its text.
    put(1, 2, "не тронуто");
    // Pasted at B2, the first line fills B2 and C2, the second is empty, and the third puts "3"
    // into B4.
    QApplication::clipboard()->setText("1\t2\r\n\r\n3");
    select(1, 1, 1, 1);
    ASSERT_TRUE(frame().actPaste->isEnabled());
    key(Qt::Key_V);
    EXPECT_EQ(text(1, 1), "1");
    EXPECT_EQ(text(2, 1), "2");
    EXPECT_EQ(text(1, 2), "не тронуто") << "an empty line writes nothing";
    EXPECT_EQ(text(1, 3), "3");
    // The selection spans the widest line and all three lines, including row 3, where nothing was
    // written.
    EXPECT_EQ(grid().lastSelection(), (rp::Rect{1, 1, 2, 3})) << "B2:C4";
    // Shift+Insert; a trailing TAB adds no field, an empty field between TABs writes an empty text.
    QApplication::clipboard()->setText("x\t\ty\t\nq");
    select(4, 5, 4, 5);
    key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(text(4, 5), "x");
    EXPECT_EQ(text(5, 5), "");
    EXPECT_EQ(text(6, 5), "y");
    EXPECT_EQ(text(7, 5), "<none>");
    EXPECT_EQ(text(4, 6), "q");
    // Three fields wide and two lines high: the trailing TAB does not widen the selection to
    // column H.
    EXPECT_EQ(grid().lastSelection(), (rp::Rect{4, 5, 6, 6}));
    // A text reaching past the sheet's rows or columns is refused whole.
    struct Limit {
        const char *name;
        rp::Rect at;
        QString text;
        bool refused;
    } limits[] = {
        {"two lines on the last row", rp::Rect::cell(0, rp::kMaxRows - 1), "a\r\nb", true},
        {"two fields on the last column", rp::Rect::cell(rp::kMaxColumns - 1, 0), "a\tb", true},
        {"a trailing TAB on the last column", rp::Rect::cell(rp::kMaxColumns - 1, 1), "a\t", false},
        {"one line on the last row", rp::Rect::cell(2, rp::kMaxRows - 1), "a\tb\r\n", false},
    };
    for (const Limit &l : limits) {
        SCOPED_TRACE(l.name);
        const int before = ws().rangeCount();
        log->clear();
        QApplication::clipboard()->setText(l.text);
        // Set directly and scrolled into view, as these cells lie far outside the part of the
        // sheet a click could reach.
        grid().setSelection(l.at);
        grid().scrollTo(l.at.left, l.at.top);
        processEvents();
        key(Qt::Key_V);
        if (l.refused) {
            // The first line or field would have fitted. An unchanged count shows that not even
            // this part was written before the refusal.
            EXPECT_EQ(ws().rangeCount(), before) << "nothing changed";
            EXPECT_TRUE(boxed("JReports - Ошибка!: Ошибка при вставке текста:\n"));
            EXPECT_EQ(grid().lastSelection(), l.at);
        } else {
            EXPECT_EQ(text(l.at.left, l.at.top), "a");
            EXPECT_FALSE(boxed("Ошибка"));
        }
    }
}

TEST_F(GridDesignerTest, ReplaceAllCountsAndReplaceKeepsTheSelection) {
    setup();
    // Cells B4 to D4 cover a text with two matches, one with none, and a match in the other letter
    // case.
    put(1, 3, "aa");
    put(2, 3, "b");
    put(3, 3, "A");
    select(1, 3, 1, 3);
    key(Qt::Key_R);
    platform::FindDialog &d = *frame().ReplaceDlg;
    ASSERT_TRUE(d.isVisible());
    QTest::keyClicks(d.EdFind, "a");
    QTest::keyClicks(d.EdReplace, "b");
    log->clear();
    QTest::mouseClick(d.BtnReplaceAll, Qt::LeftButton);
    // The count is of cells and not of matches: "aa" and "A" contain three matches in two cells,
    // and the message says 2.
    EXPECT_TRUE(boxed("JReports - Внимание!: Произведено замен: 2"));
    EXPECT_EQ(text(1, 3), "bb");
    EXPECT_EQ(text(2, 3), "b");
    EXPECT_EQ(text(3, 3), "b");
    // The search text is the Latin letter; the Cyrillic "а" in this word is a different character
    // and does not match.
    EXPECT_EQ(text(0, 0), "Рапорт") << "no a in it";
    EXPECT_TRUE(CurrentReport->TemplateModified);
    // Replace of the one cell at the selection's corner, with match case; the selection stays.
    put(4, 3, "xaAx");
    select(4, 3, 4, 3);
    // Match case makes the two letters of "xaAx" differ, so only the capital is replaced and the
    // result is "xa-x".
    d.ChBoxMatchCase->setChecked(true);
    d.EdFind->setText("A");
    d.EdReplace->setText("-");
    log->clear();
    QTest::mouseClick(d.BtnReplace, Qt::LeftButton);
    EXPECT_EQ(text(4, 3), "xa-x");
    EXPECT_EQ(grid().lastSelection(), rp::Rect::cell(4, 3));
    EXPECT_FALSE(boxed("Внимание")) << "no message";
    // Find next in the replace dialog searches as the find dialog does.
    QTest::mouseClick(d.BtnFindNext, Qt::LeftButton);
    EXPECT_TRUE(boxed("JReports - Внимание!: Поиск завершён!"));
    d.close();
}

TEST_F(GridDesignerTest, TheSizeDialogsOfferPixelsOfTheFirstColumnOrRowAndSetTheSelection) {
    setup();
    // The sheet measures in twips and the dialog in pixels, at 15 twips each: 1500 gives 100.
    // Column C is twice as wide, so an offer taken from the wrong column would show.
    ws().setColumnWidth(1, 1500);
    ws().setColumnWidth(2, 3000);
    ws().setRowHeight(4, 600);
    const int defaultPx = rp::units::twipsToPixels(ws().defaultColumnWidth());
    // "offered" is the value the dialog must open with, "typed" the one entered. Both are pixels.
    struct Case {
        const char *name;
        const char *button;
        rp::Rect selection;
        int offered, typed;
    } cases[] = {
        {"mixed columns: the first one's width", "TlBtnColWidth", {1, 0, 2, 0}, 100, 120},
        {"the first column without a record: the default", "TlBtnColWidth", {0, 0, 1, 0}, defaultPx, 90},
        {"mixed rows: the first one's height", "TlBtnRowHeight", {0, 4, 0, 5}, 40, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int offered = -1;
        // Has to be in place before the click, because the click does not return until the modal
        // dialog is closed.
        WhenModal answer([&](QWidget *dlg) {
            auto *spin = dlg->findChild<QSpinBox *>("RxSpEdSize");
            offered = spin->value();
            spin->setValue(c.typed);
            QTest::mouseClick(dlg->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
        });
        select(c.selection.left, c.selection.top, c.selection.right, c.selection.bottom);
        click(c.button);
        ASSERT_TRUE(answer.ran());
        EXPECT_EQ(offered, c.offered);
        // Compared as std::string, since comparing two char pointers would compare addresses. The
        // result decides whether columns or rows are checked.
        const bool columns = std::string(c.button) == "TlBtnColWidth";
        // Every column or row of the selection must get the size, not just the one whose size was
        // offered. For 120 typed pixels that is 1800 twips in both columns.
        for (int i = columns ? c.selection.left : c.selection.top;
             i <= (columns ? c.selection.right : c.selection.bottom); ++i)
            EXPECT_EQ(columns ? ws().columnWidth(i) : ws().rowHeight(i), c.typed * 15) << i;
    }
}

TEST_F(GridDesignerTest, BandsStylesAndMergeFollowTheSelection) {
    setup();
    // The data band over the selected rows; the detail band through the algorithms' dialog.
    select(0, 2, 1, 4);
    click("TlBtnAddDataBand");
    ASSERT_EQ(ws().bands().size(), 1u);
    EXPECT_EQ(ws().bands()[0].className, rp::kDataBandClass);
    EXPECT_EQ(ws().bands()[0].orientation, rp::BandOrientation::Horizontal);
    EXPECT_EQ(ws().bands()[0].start, 2);
    EXPECT_EQ(ws().bands()[0].end, 4);
    int asked = 0;
    // Takes the place of the algorithms' dialog and counts its calls; the test checks that the
    // button asks once.
    DetailBandDialog = [&] { return ++asked; };
    click("TlBtnAddDetailBand");
    EXPECT_EQ(asked, 1);
    // The hook is global and its function refers to a local variable, so it must be cleared before
    // the test ends.
    DetailBandDialog = nullptr;
    // Styles: the buttons set the selection's font and alignment.
    put(1, 6, "стиль");
    select(1, 6, 1, 6);
    click("TlBtnBold");
    click("TlBtnItalic");
    click("TlBtnAlignCenter");
    const rp::Style &s = ws().style(ws().rangeIndexAt(1, 6));
    EXPECT_TRUE(s.font.bold);
    EXPECT_TRUE(s.font.italic);
    EXPECT_FALSE(s.font.underline);
    EXPECT_EQ(s.hAlign, rp::HAlignCenter);
    // Elsewhere the buttons are up; back on the cell they follow its style.
    select(0, 0, 0, 0);
    EXPECT_FALSE(frame().TlBtnBold->isChecked());
    EXPECT_FALSE(frame().TlBtnAlignCenter->isChecked());
    select(1, 6, 1, 6);
    EXPECT_TRUE(frame().TlBtnBold->isChecked());
    EXPECT_TRUE(frame().TlBtnItalic->isChecked());
    EXPECT_FALSE(frame().TlBtnUnderline->isChecked());
    EXPECT_TRUE(frame().TlBtnAlignCenter->isChecked());
    EXPECT_FALSE(frame().TlBtnAlignLeft->isChecked());
    // Another alignment button takes over; releasing it gives the general alignment.
    click("TlBtnAlignRight");
    EXPECT_EQ(ws().style(ws().rangeIndexAt(1, 6)).hAlign, rp::HAlignRight);
    EXPECT_FALSE(frame().TlBtnAlignCenter->isChecked());
    click("TlBtnAlignRight");
    EXPECT_EQ(ws().style(ws().rangeIndexAt(1, 6)).hAlign, rp::HAlignGeneral);
    click("TlBtnBold");
    EXPECT_FALSE(ws().style(ws().rangeIndexAt(1, 6)).font.bold);
    // Merge and unmerge; the button shows the state.
    select(2, 7, 3, 8);
    click("TlBtnMerge");
    EXPECT_EQ(ws().mergedRangesMeeting(rp::Rect{2, 7, 3, 8}).size(), 1u);
    EXPECT_TRUE(frame().TlBtnMerge->isChecked());
    select(0, 0, 0, 0);
    EXPECT_FALSE(frame().TlBtnMerge->isChecked());
    select(2, 7, 2, 7);
    EXPECT_TRUE(frame().TlBtnMerge->isChecked()) << "a click on the merged area selects it whole";
    click("TlBtnMerge");
    EXPECT_TRUE(ws().mergedRangesMeeting(rp::Rect{2, 7, 3, 8}).empty());
    EXPECT_FALSE(frame().TlBtnMerge->isChecked());
    // Rows and columns.
    put(0, 10, "строка 11");
    select(0, 10, 0, 10);
    click("TlBtnRowInsert");
    EXPECT_EQ(text(0, 11), "строка 11") << "a row inserted above";
    select(0, 11, 0, 11);
    click("TlBtnDelRow");
    EXPECT_EQ(text(0, 11), "<none>");
    EXPECT_TRUE(CurrentReport->TemplateModified);
    // The designer in edit mode with bands and a selection.
    select(0, 2, 2, 4);
    EXPECT_FALSE(testing_support::grabToPng(main.get(), "JReports_designer").empty());
}

TEST_F(GridDesignerTest, UserFormatsOfTheCellFormatDialogReachAddedFormatsAndTheRegistry) {
    setup();
    select(0, 0, 0, 0);
    const QString mask = "0.000## \"kW\"";
    // Opens the dialog with Ctrl+1, runs the given steps and then cancels. Formats added or
    // deleted must take effect all the same, as the checks come after the cancel.
    auto inDialog = [&](const std::function<void(QWidget *)> &act) {
        WhenModal answer([&](QWidget *dlg) {
            EXPECT_EQ(dlg->objectName(), "vgrCellPropertiesDialog");
            act(dlg);
            // Runs even when an ASSERT inside act has failed, because that leaves only the inner
            // function. Without it the dialog would stay open and block the test.
            static_cast<QDialog *>(dlg)->reject();
        });
        key(Qt::Key_1);
        EXPECT_TRUE(answer.ran()) << "Ctrl+1 opens the cell format dialog";
    };
    inDialog([&](QWidget *dlg) {
        dlg->findChild<QListWidget *>("categories")->setCurrentRow(static_cast<int>(rp::FormatCategory::Number));
        auto *edit = dlg->findChild<QLineEdit *>("formatMask");
        edit->clear();
        QTest::keyClicks(edit, mask);
        QTest::mouseClick(dlg->findChild<QPushButton *>("addFormat"), Qt::LeftButton);
    });
    const TAddFormat added{static_cast<int>(rp::FormatCategory::Number), mask};
    // Exactly one entry: the format is recorded, and not twice.
    EXPECT_EQ(std::count(AddedFormats.begin(), AddedFormats.end(), added), 1);
    // Asks the registry afresh at each call, so it can be used both after adding and after
    // deleting.
    auto registered = [&] {
        const auto f = rp::FormatRegistry::instance().formats(rp::FormatCategory::Number);
        return std::find(f.begin(), f.end(), mask) != f.end();
    };
    EXPECT_TRUE(registered());
    inDialog([&](QWidget *dlg) {
        dlg->findChild<QListWidget *>("categories")->setCurrentRow(static_cast<int>(rp::FormatCategory::Number));
        auto *list = dlg->findChild<QListWidget *>("formats");
        const auto items = list->findItems(mask, Qt::MatchExactly);
        // A single exact match shows that a newly opened dialog lists the format added in the
        // earlier one.
        ASSERT_EQ(items.size(), 1);
        list->setCurrentItem(items[0]);
        QTest::mouseClick(dlg->findChild<QPushButton *>("deleteFormat"), Qt::LeftButton);
    });
    // Deleting has to clear both the list of added formats and the registry. It also leaves these
    // global lists without the test's mask.
    EXPECT_EQ(std::count(AddedFormats.begin(), AddedFormats.end(), added), 0);
    EXPECT_FALSE(registered());
}

TEST_F(GridDesignerTest, TheContextMenuOnlyOverTheWorksheet) {
    setup();
    // The menu is attached only while it is in use: none before the click, PpMenuGrid after a
    // right click on a cell, and none again once it is hidden.
    EXPECT_EQ(frame().AttachedMenu(), nullptr);
    QTest::mouseClick(grid().viewport(), Qt::RightButton, {}, at(2, 3));
    processEvents();
    ASSERT_EQ(frame().AttachedMenu(), frame().PpMenuGrid);
    EXPECT_TRUE(frame().PpMenuGrid->isVisible());
    EXPECT_EQ(grid().lastSelection(), rp::Rect::cell(2, 3)) << "the cell under the click is selected";
    QStringList entries;
    // Separators are written as "-", so the comparison below checks the grouping and the order as
    // well as the texts.
    for (QAction *a : frame().PpMenuGrid->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries,
              (QStringList{"Вырезать", "Копировать", "Вставить", "-", "Удалить ст&роки", "Удалить &столбцы", "-",
                           "Автоподбор высоты строк", "Автоподбор ширины столбцов", "-", "Формат ячеек..."}));
    EXPECT_TRUE(frame().actDelRow->isEnabled());
    frame().PpMenuGrid->hide();
    processEvents();
    EXPECT_EQ(frame().AttachedMenu(), nullptr);
    // On the column header: no menu.
    const QPoint header(at(2, 0).x(), grid().cellsOrigin().y() - 3);
    // Makes sure that the point really is on the column header; anywhere else the missing menu
    // would prove nothing.
    ASSERT_EQ(grid().pointInfo(header).kind, rp::WorkbookGrid::PointKind::ColumnHeader);
    QTest::mouseClick(grid().viewport(), Qt::RightButton, {}, header);
    processEvents();
    EXPECT_EQ(frame().AttachedMenu(), nullptr);
    EXPECT_FALSE(frame().PpMenuGrid->isVisible());
}

// The editor of a formed workbook ------------------------------------------------------------------

class EditWorkbookTest : public GridDesignerTest {};

// EditFormedWorkbook blocks while its dialog is open, so the whole session runs inside the
// WhenModal handler. The cells are checked in the workbook after the call returns. The counters on
// the actions tell whether a key reached the action or was handled by the cell editor.
TEST_F(EditWorkbookTest, TheKeysReachTheActionsOutsideEditingAndTheEditorInside) {
    rp::Workbook wb;
    rp::Worksheet &s = wb.addWorksheet();
    s.setTitle("Лист1");
    s.setCellValue(0, 0, rp::CellValue::string("Итог"));
    s.setCellValue(1, 0, rp::CellValue::number(12.5));
    bool shown = false;
    WhenModal answer([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmEditWorkbook *>(w);
        ASSERT_NE(dlg, nullptr);
        // Set after the cast has succeeded, so the check at the end also proves that the dialog
        // was of the expected type.
        shown = true;
        EXPECT_EQ(dlg->windowTitle(), "Редактирование рапорта [проба]");
        EXPECT_EQ(dlg->property("helpContext").toInt(), 11);
        EXPECT_EQ(dlg->BtnOk->text(), "ОК");
        EXPECT_TRUE(dlg->BtnOk->isDefault());
        EXPECT_EQ(dlg->BtnCncl->text(), "Отмена");
        TfrmGridDesigner &f = *dlg->Grid;
        EXPECT_TRUE(f.EditMode);
        EXPECT_TRUE(f.ToolBar->isVisible());
        EXPECT_FALSE(f.vgrWorkbookGrid->isReadOnly());
        // The band and script buttons, which the main window does show for a template, must be
        // hidden for a formed workbook.
        for (const char *hidden : {"TlBtnAddDetailBand", "TlBtnAddDataBand", "TlBtnScript"})
            EXPECT_FALSE(f.findChild<QToolButton *>(hidden)->isVisible()) << hidden;
        EXPECT_FALSE(f.SepBands->isVisible());
        rp::WorkbookGrid &g = *f.vgrWorkbookGrid;
        auto pt = [&](int c, int r) { return g.cellRect(rp::Rect::cell(c, r)).center(); };
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, pt(0, 0));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, pt(1, 0));
        int copies = 0, pastes = 0, cuts = 0;
        QObject::connect(f.actCopy, &QAction::triggered, [&] { ++copies; });
        QObject::connect(f.actPaste, &QAction::triggered, [&] { ++pastes; });
        QObject::connect(f.actCut, &QAction::triggered, [&] { ++cuts; });
        QApplication::clipboard()->clear();
        QTest::keyClick(&g, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(copies, 1);
        // The number is copied in its text form, separated from the text before it by a TAB.
        EXPECT_EQ(clipText(), "Итог\t12.5");
        QTest::keyClick(&g, Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(copies, 2);
        // Paste into C2 with Ctrl+V, then Shift+Insert into C3.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, pt(2, 1));
        QTest::keyClick(&g, Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, pt(2, 2));
        QTest::keyClick(&g, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(pastes, 2);
        // D3 has just received "12.5" from the second paste; the cut must empty it again, as the
        // end of the test checks.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, pt(3, 2));
        QTest::keyClick(&g, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(cuts, 1);
        // Ctrl+1 opens the cell format dialog.
        {
            bool formatShown = false;
            // A second handler inside the first: the cell format dialog opens on top of the editor
            // and is cancelled at once.
            WhenModal inner([&](QWidget *d) {
                formatShown = d->objectName() == "vgrCellPropertiesDialog";
                static_cast<QDialog *>(d)->reject();
            });
            QTest::keyClick(&g, Qt::Key_1, Qt::ControlModifier);
            EXPECT_TRUE(inner.ran());
            EXPECT_TRUE(formatShown);
        }
        // In place, the keys belong to the cell editor.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, pt(0, 3));
        // A typed letter opens the cell editor and becomes its first character, so "b" makes the
        // text "ab".
        QTest::keyClick(&g, Qt::Key_A);
        ASSERT_TRUE(g.isEditing());
        QTest::keyClicks(g.editor(), "b");
        g.editor()->selectAll();
        QTest::keyClick(g.editor(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(copies, 2) << "the action is not run while editing";
        EXPECT_EQ(clipText(), "ab");
        // Moving to the end drops the selection, so the paste appends to "ab" and gives "abab"
        // where it would otherwise replace it.
        g.editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(g.editor(), Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(g.editorText(), "abab");
        EXPECT_EQ(pastes, 2);
        g.editor()->selectAll();
        QTest::keyClick(g.editor(), Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(g.editorText(), "");
        EXPECT_EQ(clipText(), "abab");
        QTest::keyClick(g.editor(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(g.editorText(), "abab");
        EXPECT_EQ(cuts, 1);
        EXPECT_EQ(pastes, 2) << "cut and paste of the editor, not the actions";
        // Return commits the editor's text to A4, where it is looked for after the dialog has
        // closed.
        QTest::keyClick(g.editor(), Qt::Key_Return);
        processEvents();
        EXPECT_FALSE(testing_support::grabToPng(dlg, "JReports_edit_workbook").empty());
        // Accepting the dialog makes EditFormedWorkbook return true and leaves the edits in the
        // caller's workbook.
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(EditFormedWorkbook(wb, "Редактирование рапорта [проба]", main.get()));
    EXPECT_TRUE(answer.ran());
    EXPECT_TRUE(shown);
    const rp::Worksheet &w = wb.worksheet(0);
    auto t = [&](int c, int r) {
        const int i = w.rangeIndexAt(c, r);
        // A missing record and an empty text both give an empty string, so the check of D3 passes
        // whether or not the cut kept the record.
        return i < 0 ? QString() : w.text(i);
    };
    EXPECT_EQ(t(2, 1), "Итог");
    EXPECT_EQ(t(3, 1), "12.5");
    EXPECT_EQ(t(2, 2), "Итог") << "Shift+Insert pasted";
    EXPECT_EQ(t(3, 2), "") << "cut emptied D3";
    EXPECT_EQ(t(0, 3), "abab");
}

} // namespace
} // namespace jreports_test
