/*
 * Builds and runs the settings window of a parameter table: a grid for editing the template
 * workbook, two pages of options and a script page shown on demand. InitForm must come first: it
 * copies the table's options, template and script into the widgets and the form's own Template,
 * and edits then work on these copies until Apply writes them back. While InitForm fills the
 * widgets, loading_ holds back the change marks; templateEdited_ helps Apply decide whether the
 * template is written back, and applied_ sets the dialog's result. A hidden table, TermTable,
 * takes term options from the widgets, and terms are edited and decoded through it.
 */
#include "GridProp.h"

#include "IntInput.h"
#include "OutputView.h"
#include "TermEdit.h"

#include "Platform/FindDialog/FindDialog.h"
#include "Platform/Log.h"
#include "Platform/Report/CellPropertiesDialog.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/ScriptEdit.h"

#include <QAction>
#include <functional>
#include <QFrame>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The colour goes into the palette's Window role, which shows because colourPanel switches on
// autoFillBackground. Without that flag the panel would keep its parent's background whatever the
// palette says.
void paintPanel(QFrame *panel, int32_t color) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, platform::color::toQColor(color));
    panel->setPalette(pal);
}

// The tag property links the panel to its slot in Colors. eventFilter reads it to turn a double
// click into ColorClick, and lets events of frames without the property pass through.
QFrame *colourPanel(QWidget *parent, int tag) {
    auto *panel = new QFrame(parent);
    panel->setFixedSize(28, 16);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    panel->setProperty("tag", tag);
    return panel;
}

// The tool bar's pictures, drawn at 16 x 16: a sheet with a marked row or column, letters, lines.
QIcon actionPicture(const QString &which) {
    QPixmap pm(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before the painter starts. A name
    // that matches no branch below leaves the picture fully transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0, 0, 0), mark(0, 70, 200), red(200, 0, 0);
    auto sheet = [&p] {
        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 13, 13);
        // i takes the values 5, 9 and 13, so the inner lines lie 4 pixels apart, counted from the
        // frame's edge at 1. With a one pixel pen the 13 wide frame reaches pixel 14, which is
        // where the lines end as well.
        for (int i = 5; i < 14; i += 4) {
            p.drawLine(1, i, 14, i);
            p.drawLine(i, 1, i, 14);
        }
    };
    auto text = [&p](const QString &t, const QColor &c, bool bold, bool italic, bool underline, int size = 11) {
        QFont f(QStringLiteral("DejaVu Sans"));
        // The size is given in pixels, not points, so the letters fit the 16 x 16 picture whatever
        // the screen's resolution.
        f.setPixelSize(size);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, t);
    };
    if (which == "term") {
        text(QStringLiteral("[T]"), mark, true, false, false, 10);
    } else if (which == "multi") {
        text(QStringLiteral("[T]"), mark, true, false, false, 8);
        p.setPen(mark);
        p.drawLine(2, 14, 13, 14);
        p.drawLine(2, 1, 13, 1);
    } else if (which == "addrow" || which == "addcol" || which == "delrows" || which == "delcols") {
        sheet();
        p.setPen(Qt::NoPen);
        // One drawing serves four actions: the colour tells adding (blue) from deleting (red), and
        // the direction of the bar tells rows from columns. The names differ in number, "addrow"
        // but "delrows", so both endings are tested.
        p.setBrush(which.startsWith("add") ? mark : red);
        if (which.endsWith("row") || which.endsWith("rows"))
            p.drawRect(2, 6, 12, 3);
        else
            p.drawRect(6, 2, 3, 12);
    } else if (which == "height" || which == "width") {
        p.setPen(ink);
        if (which == "height") {
            p.drawLine(8, 1, 8, 14);
            p.drawLine(5, 4, 8, 1);
            p.drawLine(11, 4, 8, 1);
            p.drawLine(5, 11, 8, 14);
            p.drawLine(11, 11, 8, 14);
        } else {
            p.drawLine(1, 8, 14, 8);
            p.drawLine(4, 5, 1, 8);
            p.drawLine(4, 11, 1, 8);
            p.drawLine(11, 5, 14, 8);
            p.drawLine(11, 11, 14, 8);
        }
    } else if (which == "format") {
        sheet();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 0));
        p.drawRect(6, 6, 3, 3);
    } else if (which == "bold") {
        text(QStringLiteral("Ж"), ink, true, false, false, 12);
    } else if (which == "italic") {
        text(QStringLiteral("К"), ink, false, true, false, 12);
    } else if (which == "underline") {
        text(QStringLiteral("Ч"), ink, false, false, true, 12);
    } else if (which == "left" || which == "center" || which == "right") {
        p.setPen(ink);
        const int lengths[4] = {12, 8, 12, 8};
        for (int i = 0; i < 4; ++i) {
            const int w = lengths[i];
            // x places a line of width w for the alignment. For w = 8 it is 2 at the left, 14 - 8
            // = 6 at the right and 8 - 4 = 4 in the centre; for w = 12 all three give 2, so the
            // long lines fill the width and the short ones show the alignment. The rows lie at y =
            // 3, 6, 9 and 12.
            const int x = which == "left" ? 2 : which == "right" ? 14 - w : 8 - w / 2;
            p.drawLine(x, 3 + i * 3, x + w - 1, 3 + i * 3);
        }
    } else if (which == "union") {
        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::white);
        p.drawRect(1, 3, 13, 9);
        p.setPen(mark);
        p.drawLine(3, 7, 12, 7);
        p.drawLine(3, 7, 5, 5);
        p.drawLine(3, 7, 5, 9);
        p.drawLine(12, 7, 10, 5);
        p.drawLine(12, 7, 10, 9);
    } else if (which == "find" || which == "replace") {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
        if (which == "replace") {
            p.setPen(QPen(red, 1.5));
            p.drawLine(QPointF(10, 2), QPointF(15, 2));
            p.drawLine(QPointF(13, 0), QPointF(15, 2));
        }
    } else if (which == "cut") {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(ink);
        p.drawLine(4, 1, 10, 10);
        p.drawLine(11, 1, 5, 10);
        p.drawEllipse(QRectF(2, 10, 4, 4));
        p.drawEllipse(QRectF(9, 10, 4, 4));
    } else if (which == "copy" || which == "paste") {
        p.setPen(ink);
        p.setBrush(Qt::white);
        if (which == "copy") {
            p.drawRect(1, 1, 8, 10);
            // Drawn second and filled with white, this sheet hides the corner of the first one, so
            // the two look stacked.
            p.drawRect(6, 4, 8, 10);
        } else {
            p.setBrush(QColor(200, 160, 90));
            p.drawRect(2, 2, 10, 12);
            p.setBrush(Qt::white);
            p.drawRect(6, 6, 8, 9);
        }
    }
    return QIcon(pm);
}

} // namespace

// Creates and connects the widgets; no table is known yet, and the real values come with InitForm.
// The order near the end matters: the option signals are connected once the pages have set their
// starting values, and menuRules, barRules and UpdateActions run last, when the widgets they touch
// exist.
THxGridPropForm::THxGridPropForm(QWidget *parent) : QDialog(parent) {
    setObjectName("HxGridPropForm");
    setWindowTitle(QStringLiteral(" Свойства таблицы параметров"));
    setWindowIcon(QIcon(QStringLiteral(":/HxGrid/icons/HXGRIDICON.xpm")));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(572, 424);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    // The template actions.
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto action = [this](const char *name, const QString &caption, const QString &hint, const char *picture,
                         const QKeySequence &key = {}, bool checkable = false) {
        auto *a = new QAction(actionPicture(QString::fromLatin1(picture)), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // "short|long": the short part is the tool tip, the long one the status text.
        const qsizetype bar = hint.indexOf('|');
        // For "Вставить строку|Вставить строку выше" bar is 15: the tool tip takes the 15
        // characters before it and the status text begins at 16. A hint without a bar serves whole
        // for both.
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setCheckable(checkable);
        // The action is added to the window itself, not just to a tool bar or menu. Cut, Copy and
        // Paste have no tool button, and a shortcut works only through a widget that holds the
        // action.
        addAction(a);
        return a;
    };
    TermAction = action("TermAction", QStringLiteral("Вставить/Редактировать терм"),
                        QStringLiteral("Вставить/Редактировать терм"), "term", QKeySequence(QStringLiteral("Ctrl+T")));
    MultiTermAction = action("MultiTermAction", QStringLiteral("Вставить термы"),
                             QStringLiteral("Вставить один или несколько термов"), "multi",
                             QKeySequence(QStringLiteral("Ctrl+M")));
    AddRowAction = action("AddRowAction", QStringLiteral("Вставить строку"),
                          QStringLiteral("Вставить строку|Вставить строку выше"), "addrow");
    AddColumnAction = action("AddColumnAction", QStringLiteral("Вставить столбец"),
                             QStringLiteral("Вставить столбец|Вставить столбец слева"), "addcol");
    DeleteRowsAction = action("DeleteRowsAction", QStringLiteral("Удалить строки"), QStringLiteral("Удалить строки"),
                              "delrows");
    DeleteColumnsAction = action("DeleteColumnsAction", QStringLiteral("Удалить столбцы"),
                                 QStringLiteral("Удалить столбцы"), "delcols");
    RowHeightAction = action("RowHeightAction", QStringLiteral("Высота строки"), QStringLiteral("Высота строки"),
                             "height");
    ColumnWidthAction = action("ColumnWidthAction", QStringLiteral("Ширина столбца"), QStringLiteral("Ширина столбца"),
                               "width");
    CellFormatAction = action("CellFormatAction", QStringLiteral("Формат ячеек"), QStringLiteral("Формат ячеек"),
                              "format");
    BoldAction = action("BoldAction", QStringLiteral("Полужирный"), QStringLiteral("Полужирный"), "bold", {}, true);
    ItalicAction = action("ItalicAction", QStringLiteral("Курсив"), QStringLiteral("Курсив"), "italic", {}, true);
    UnderlineAction = action("UnderlineAction", QStringLiteral("Подчеркнутый"), QStringLiteral("Подчеркнутый"),
                             "underline", {}, true);
    LeftAction = action("LeftAction", QStringLiteral("По левому краю"), QStringLiteral("По левому краю"), "left", {},
                        true);
    CenterAction = action("CenterAction", QStringLiteral("По центру"), QStringLiteral("По центру"), "center", {}, true);
    RightAction = action("RightAction", QStringLiteral("По правому краю"), QStringLiteral("По правому краю"), "right",
                         {}, true);
    UnionAction = action("UnionAction", QStringLiteral("Объединение"), QStringLiteral("Объединение"), "union", {}, true);
    FindAction = action("FindAction", QStringLiteral("Найти"), QStringLiteral("Найти"), "find",
                        QKeySequence(QStringLiteral("Ctrl+F")));
    ReplaceAction = action("ReplaceAction", QStringLiteral("Заменить"), QStringLiteral("Заменить"), "replace",
                           QKeySequence(QStringLiteral("Ctrl+R")));
    PasteAction = action("PasteAction", QStringLiteral("Вставить"), QStringLiteral("Вставить из буфера обмена"), "paste",
                         QKeySequence(QStringLiteral("Ctrl+V")));
    CopyAction = action("CopyAction", QStringLiteral("Копировать"), QStringLiteral("Копировать в буфер обмена"), "copy",
                        QKeySequence(QStringLiteral("Ctrl+C")));
    CutAction = action("CutAction", QStringLiteral("Вырезать"), QStringLiteral("Вырезать в буфер обмена"), "cut",
                       QKeySequence(QStringLiteral("Ctrl+X")));
    // Each inner list is one group of the tool bar. Cut, Copy and Paste are left out here; they
    // are reached through AdjustMenu and their shortcuts.
    const std::initializer_list<std::initializer_list<QAction *>> groups = {
        {TermAction, MultiTermAction}, {AddRowAction, AddColumnAction},     {DeleteRowsAction, DeleteColumnsAction},
        {RowHeightAction, ColumnWidthAction}, {CellFormatAction},           {BoldAction, ItalicAction, UnderlineAction},
        {LeftAction, CenterAction, RightAction}, {UnionAction},             {FindAction, ReplaceAction}};
    bool first = true;
    for (const auto &group : groups) {
        // The separator goes in front of each group but the first, so the bar neither starts nor
        // ends with one.
        if (!first)
            ToolBar->addSeparator();
        first = false;
        for (QAction *a : group)
            ToolBar->addAction(a);
    }
    connect(TermAction, &QAction::triggered, this, &THxGridPropForm::TermActionExecute);
    connect(MultiTermAction, &QAction::triggered, this, &THxGridPropForm::MultiTermActionExecute);
    // Makes the slot for the four row and column edits from a pointer to the grid's method, so
    // they share one sequence: the edit runs between beginUpdate and endUpdate of Template, then
    // Apply is enabled and the actions are refreshed for the new state of the sheet. beginUpdate
    // and endUpdate must stay paired.
    auto rowsColumns = [this](void (platform::report::WorkbookGrid::*edit)()) {
        return [this, edit] {
            Template.beginUpdate();
            (TemplateGrid->*edit)();
            Template.endUpdate();
            changed();
            UpdateActions();
        };
    };
    connect(AddRowAction, &QAction::triggered, this, rowsColumns(&platform::report::WorkbookGrid::insertRow));
    connect(AddColumnAction, &QAction::triggered, this, rowsColumns(&platform::report::WorkbookGrid::insertColumn));
    connect(DeleteRowsAction, &QAction::triggered, this, rowsColumns(&platform::report::WorkbookGrid::deleteRows));
    connect(DeleteColumnsAction, &QAction::triggered, this,
            rowsColumns(&platform::report::WorkbookGrid::deleteColumns));
    connect(RowHeightAction, &QAction::triggered, this, &THxGridPropForm::RowHeightActionExecute);
    connect(ColumnWidthAction, &QAction::triggered, this, &THxGridPropForm::ColumnWidthActionExecute);
    connect(CellFormatAction, &QAction::triggered, this, &THxGridPropForm::CellFormatActionExecute);
    // The style actions are connected through triggered, not toggled. setChecked emits toggled but
    // not triggered, so UpdateActions can mirror the selection's style in the buttons without that
    // being taken as an edit of the cells.
    connect(BoldAction, &QAction::triggered, this, [this](bool on) { setFontStyle(0, on); });
    connect(ItalicAction, &QAction::triggered, this, [this](bool on) { setFontStyle(1, on); });
    connect(UnderlineAction, &QAction::triggered, this, [this](bool on) { setFontStyle(2, on); });
    connect(LeftAction, &QAction::triggered, this, [this] { Align(platform::report::HAlignLeft); });
    connect(CenterAction, &QAction::triggered, this, [this] { Align(platform::report::HAlignCenter); });
    connect(RightAction, &QAction::triggered, this, [this] { Align(platform::report::HAlignRight); });
    connect(UnionAction, &QAction::triggered, this, &THxGridPropForm::UnionActionExecute);
    connect(FindAction, &QAction::triggered, this, [this] { FindActionExecute(false); });
    connect(ReplaceAction, &QAction::triggered, this, [this] { FindActionExecute(true); });
    connect(CutAction, &QAction::triggered, this, &THxGridPropForm::CutActionExecute);
    connect(CopyAction, &QAction::triggered, this, &THxGridPropForm::CopyActionExecute);
    connect(PasteAction, &QAction::triggered, this, &THxGridPropForm::PasteActionExecute);
    main->addWidget(ToolBar);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    main->addWidget(PageControl, 1);

    // "Шаблон": the template itself, editable.
    TemplateTabSheet = new QWidget;
    TemplateTabSheet->setObjectName("TemplateTabSheet");
    auto *tl = new QVBoxLayout(TemplateTabSheet);
    tl->setContentsMargins(0, 0, 0, 0);
    TemplateGrid = new platform::report::WorkbookGrid(TemplateTabSheet);
    TemplateGrid->setObjectName("TemplateGrid");
    TemplateGrid->setColumnHeadersVisible(true);
    TemplateGrid->setRowHeadersVisible(true);
    TemplateGrid->setFormulaPanelVisible(true);
    TemplateGrid->setScrollBarsVisible(true);
    TemplateGrid->setUsedAreaMarksVisible(true);
    TemplateGrid->setBorder(true);
    tl->addWidget(TemplateGrid);
    PageControl->addTab(TemplateTabSheet, QStringLiteral("Шаблон"));
    // This table is not shown. It lends its term coding to the window: applyViewOptions gives it
    // the term options from the widgets, and EditTerm and DecodeTerm are called with it, so that
    // the real table stays untouched until Apply.
    TermTable = new THxGrid(this);
    TermTable->setObjectName("TermTable");
    TermTable->hide();

    // The view's pop-up menu: its hidden items have actions of their own.
    AdjustMenu = new QMenu(this);
    AdjustMenu->setObjectName("AdjustMenu");
    AdjustMenu->addAction(TermAction);
    AdjustMenu->addAction(MultiTermAction);
    AdjustMenu->addSeparator();
    AdjustMenu->addAction(CutAction);
    AdjustMenu->addAction(CopyAction);
    AdjustMenu->addAction(PasteAction);
    for (const char *caption : {"Удалить строки", "Удалить столбцы", "Автоподбор высоты", "Автоподбор ширины"}) {
        QAction *hidden = AdjustMenu->addAction(QString::fromUtf8(caption));
        hidden->setVisible(false);
    }
    AdjustMenu->addAction(CellFormatAction);
    // A scroll area gives the position of its context menu in viewport coordinates.
    TemplateGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TemplateGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The states are refreshed just before the menu opens. No signal connected here reports a
        // change of the clipboard, so canPaste has to be asked again at this moment.
        UpdateActions();
        AdjustMenu->popup(TemplateGrid->viewport()->mapToGlobal(pos));
    });
    connect(TemplateGrid, &platform::report::WorkbookGrid::selectionChanged, this, &THxGridPropForm::UpdateActions);
    connect(TemplateGrid, &platform::report::WorkbookGrid::activeWorksheetChanged, this,
            &THxGridPropForm::UpdateActions);
    connect(TemplateGrid, &platform::report::WorkbookGrid::cellPropertiesRequested, this,
            &THxGridPropForm::CellFormatActionExecute);
    // A typed text with line breaks wraps; one without does not.
    connect(TemplateGrid, &platform::report::WorkbookGrid::inplaceEditValueSet, this,
            [this](const platform::report::Rect &rect, const QString &text, bool askWordWrap) {
                platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
                if (!askWordWrap || !sheet)
                    return;
                // Both line break characters are tested, so a text with either of them turns
                // wrapping on. When the signal's askWordWrap is false, the style of the cells is
                // left as it is.
                const bool wrap = text.contains('\r') || text.contains('\n');
                sheet->modifyStyle(rect, [wrap](platform::report::Style &st) { st.wordWrap = wrap; });
            });

    auto check = [](QWidget *p, const QString &text, const QString &hint = QString()) {
        auto *c = new QCheckBox(text, p);
        c->setToolTip(hint);
        return c;
    };
    // A colour button with its panel, tied by the tag.
    auto colour = [this](QWidget *p, QGridLayout *l, int row, int column, const QString &caption, int tag) {
        auto *button = new QPushButton(caption, p);
        button->setProperty("tag", tag);
        QFrame *panel = colourPanel(p, tag);
        panel->installEventFilter(this);
        l->addWidget(button, row, column);
        l->addWidget(panel, row, column + 1);
        // The slot holds the colour itself, 0 until InitForm fills it; the panel merely shows it.
        // Readers find slots by tag, so a tag must be unique in the window: 1 to 14 are taken, and
        // the same numbers are used in InitForm, Apply and the apply functions.
        Colors.push_back({tag, button, panel, 0});
        connect(button, &QPushButton::clicked, this, [this, tag] { ColorClick(tag); });
        return button;
    };

    // "Настройки".
    OptionsTabSheet = new QWidget;
    OptionsTabSheet->setObjectName("OptionsTabSheet");
    auto *o = new QGridLayout(OptionsTabSheet);
    auto *templColours = new QGroupBox(QStringLiteral(" Цвета шаблона "), OptionsTabSheet);
    auto *tc = new QGridLayout(templColours);
    colour(templColours, tc, 0, 0, QStringLiteral("Цвет фона"), 1);
    colour(templColours, tc, 1, 0, QStringLiteral("Цвет сетки"), 2);
    o->addWidget(templColours, 0, 0);
    // The column and row numbers: visibility, colours and font.
    auto headers = [&](const QString &caption, const QString &hint, int bkTag, int gridTag, int fontTag,
                       QCheckBox *&box, QPushButton *&fontButton) {
        auto *group = new QGroupBox(OptionsTabSheet);
        auto *g = new QGridLayout(group);
        box = check(group, caption, hint);
        g->addWidget(box, 0, 0, 1, 2);
        colour(group, g, 1, 0, QStringLiteral("Цвет фона"), bkTag);
        colour(group, g, 2, 0, QStringLiteral("Цвет сетки"), gridTag);
        fontButton = new QPushButton(QStringLiteral("Шрифт"), group);
        QFrame *panel = colourPanel(group, fontTag);
        panel->installEventFilter(this);
        g->addWidget(fontButton, 3, 0);
        g->addWidget(panel, 3, 1);
        // A font's slot has no button of its own, so code that uses slot()->button must not be
        // given tag 11 or 12. The panel shows the font's colour, and a double click on it opens
        // the colour dialog, not the font dialog, through eventFilter and ColorClick.
        Colors.push_back({fontTag, nullptr, panel, 0});
        return group;
    };
    o->addWidget(headers(QStringLiteral("Номера столбцов"), QStringLiteral("В шаблоне номера столбцов отображаются всегда"),
                         3, 4, 11, ColsVisibleCheckBox, ColsFontButton),
                 1, 0, 2, 1);
    o->addWidget(headers(QStringLiteral("Номера строк"), QStringLiteral("В шаблоне номера строк отображаются всегда"), 5,
                         6, 12, RowsVisibleCheckBox, RowsFontButton),
                 1, 1, 2, 1);
    connect(ColsFontButton, &QPushButton::clicked, this, [this] { FontClick(true); });
    connect(RowsFontButton, &QPushButton::clicked, this, [this] { FontClick(false); });
    auto *menuBox = new QGroupBox(OptionsTabSheet);
    auto *m = new QVBoxLayout(menuBox);
    MenuCheckBox = check(menuBox, QStringLiteral("Всплывающее меню"), QStringLiteral("По правой клавише мыши в рабочем режиме"));
    InfoCheckBox = check(menuBox, QStringLiteral("Информация о парам."));
    WriteCheckBox = check(menuBox, QStringLiteral("Запись значений"));
    PrintCheckBox = check(menuBox, QStringLiteral("Печать"));
    ExcelCheckBox = check(menuBox, QStringLiteral("Экспорт в Excel"));
    HtmlCheckBox = check(menuBox, QStringLiteral("Экспорт в HTML"));
    m->addWidget(MenuCheckBox);
    for (QCheckBox *c : {InfoCheckBox, WriteCheckBox, PrintCheckBox, ExcelCheckBox, HtmlCheckBox}) {
        c->setContentsMargins(16, 0, 0, 0);
        m->addWidget(c);
    }
    o->addWidget(menuBox, 0, 2, 3, 1);
    auto *err43 = new QHBoxLayout;
    err43->addWidget(new QLabel(QStringLiteral("Текст при ОШ43"), OptionsTabSheet));
    Err43Edit = new QLineEdit(OptionsTabSheet);
    Err43Edit->setObjectName("Err43Edit");
    Err43Edit->setToolTip(QStringLiteral("Текст при недостоверном значении тега"));
    Err43Edit->setText(QStringLiteral("ОШ43"));
    err43->addWidget(Err43Edit, 1);
    o->addLayout(err43, 0, 1);
    BorderCheckBox = check(OptionsTabSheet, QStringLiteral("Бордюр вокруг таблицы"), QStringLiteral("Не влияет на отображение шаблона"));
    NoScrollCheckBox = check(OptionsTabSheet, QStringLiteral("Не показывать полосы прокрутки"),
                             QStringLiteral("Не влияет на отображение шаблона"));
    UseScriptCheckBox = check(OptionsTabSheet, QStringLiteral("Использовать скрипт"));
    o->addWidget(BorderCheckBox, 3, 0, 1, 2);
    o->addWidget(NoScrollCheckBox, 4, 0, 1, 2);
    o->addWidget(UseScriptCheckBox, 5, 0, 1, 2);
    o->setRowStretch(6, 1);
    PageControl->addTab(OptionsTabSheet, QStringLiteral("Настройки"));

    // "Настройки параметров".
    ParamsOptionsTabSheet = new QWidget;
    ParamsOptionsTabSheet->setObjectName("ParamsOptionsTabSheet");
    auto *p = new QGridLayout(ParamsOptionsTabSheet);
    p->setContentsMargins(4, 4, 4, 4);
    p->setSpacing(4);
    auto *analog = new QGroupBox(QStringLiteral(" Отображение аналоговых параметров "), ParamsOptionsTabSheet);
    auto *a = new QGridLayout(analog);
    a->setContentsMargins(6, 4, 6, 4);
    a->setHorizontalSpacing(4);
    AlarmBkRadio = new QRadioButton(QStringLiteral("Сигнализирующие цвета фона"), analog);
    AlarmFontRadio = new QRadioButton(QStringLiteral("Сигнализирующие цвета шрифта"), analog);
    NoAlarmRadio = new QRadioButton(QStringLiteral("Не использовать сигнализирующие цвета"), analog);
    NoAlarmRadio->setChecked(true);
    a->addWidget(AlarmBkRadio, 0, 0, 1, 3);
    a->addWidget(AlarmFontRadio, 1, 0, 1, 3);
    a->addWidget(NoAlarmRadio, 2, 0, 1, 3);
    HistogCheckBox = check(analog, QStringLiteral("В виде гистограммы"));
    a->addWidget(HistogCheckBox, 3, 0, 1, 3);
    // Radio buttons with the same parent exclude one another. The two directions therefore get a
    // widget of their own; placed straight in the group box, choosing a direction would clear the
    // choice of alarm colours above.
    auto *orientation = new QWidget(analog);
    auto *ol = new QHBoxLayout(orientation);
    ol->setContentsMargins(16, 0, 0, 0);
    HorizRadio = new QRadioButton(QStringLiteral("Горизонтальной"), orientation);
    VertRadio = new QRadioButton(QStringLiteral("Вертикальной"), orientation);
    HorizRadio->setChecked(true);
    ol->addWidget(HorizRadio);
    ol->addWidget(VertRadio);
    a->addWidget(orientation, 4, 0, 1, 3);
    auto *barColour = new QGridLayout;
    barColour->setContentsMargins(16, 0, 0, 0);
    colour(analog, barColour, 0, 0, QStringLiteral("Цвет гистограммы"), 13);
    barColour->setColumnStretch(2, 1);
    a->addLayout(barColour, 5, 0, 1, 3);
    HexCheckBox = check(analog, QStringLiteral("Шестнадцатиричный вид"));
    a->addWidget(HexCheckBox, 6, 0, 1, 3);
    // The digits spin sits in the label's gap.
    auto *digits = new QWidget(analog);
    HexLabel = new QLabel(QStringLiteral("Мин.             зн."), digits);
    HexSpin = new QSpinBox(digits);
    HexSpin->setObjectName("HexSpin");
    HexSpin->setRange(1, 16);
    HexSpin->setValue(16);
    HexSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    const QFontMetrics fm(HexLabel->font());
    // gap is the width of the label's first word and its space, the place where the spin box
    // starts. The run of spaces in the label's text keeps the last word clear of the spin box
    // lying over it.
    const int gap = fm.horizontalAdvance(QStringLiteral("Мин. "));
    HexSpin->setFixedWidth(fm.horizontalAdvance(QStringLiteral("00")) + 24);
    // The label is in no layout, so it has to be sized to its text here, before its width and
    // height are used for the container and for centring it.
    HexLabel->adjustSize();
    digits->setFixedSize(std::max(HexLabel->width(), gap + HexSpin->width() + fm.horizontalAdvance(QStringLiteral(" зн."))),
                         std::max(HexLabel->height(), HexSpin->sizeHint().height()));
    HexLabel->move(0, (digits->height() - HexLabel->height()) / 2);
    // Placed by hand over the label, as tall as the container. The spin box was created after the
    // label with the same parent, so it is stacked on top.
    HexSpin->setGeometry(gap, 0, HexSpin->width(), digits->height());
    auto *digitsRow = new QHBoxLayout;
    digitsRow->setContentsMargins(16, 0, 0, 0);
    digitsRow->addWidget(digits);
    digitsRow->addStretch(1);
    a->addLayout(digitsRow, 7, 0, 1, 3);
    a->setRowStretch(8, 1);
    p->addWidget(analog, 0, 0, 2, 1);

    auto *discrete = new QGroupBox(QStringLiteral(" Отображение дискретных параметров "), ParamsOptionsTabSheet);
    auto *d = new QGridLayout(discrete);
    d->setContentsMargins(6, 4, 6, 4);
    d->setHorizontalSpacing(4);
    d->addWidget(new QLabel(QStringLiteral("При нуле"), discrete), 0, 0, 1, 2);
    d->addWidget(new QLabel(QStringLiteral("При единице"), discrete), 0, 2, 1, 2);
    colour(discrete, d, 1, 0, QStringLiteral("Цвет фона"), 7);
    colour(discrete, d, 2, 0, QStringLiteral("Цвет шрифта"), 8);
    colour(discrete, d, 1, 2, QStringLiteral("Цвет фона"), 9);
    colour(discrete, d, 2, 2, QStringLiteral("Цвет шрифта"), 10);
    ZeroTextEdit = new QLineEdit(discrete);
    ZeroTextEdit->setObjectName("ZeroTextEdit");
    OneTextEdit = new QLineEdit(discrete);
    OneTextEdit->setObjectName("OneTextEdit");
    auto *zeroText = new QHBoxLayout;
    zeroText->addWidget(new QLabel(QStringLiteral("Текст"), discrete));
    zeroText->addWidget(ZeroTextEdit, 1);
    auto *oneText = new QHBoxLayout;
    oneText->addWidget(new QLabel(QStringLiteral("Текст"), discrete));
    oneText->addWidget(OneTextEdit, 1);
    d->addLayout(zeroText, 3, 0, 1, 2);
    d->addLayout(oneText, 3, 2, 1, 2);
    p->addWidget(discrete, 0, 1);

    auto *alarms = new QWidget(ParamsOptionsTabSheet);
    auto *al = new QVBoxLayout(alarms);
    al->setContentsMargins(0, 0, 0, 0);
    ShowAlarmCheckBox = check(alarms, QStringLiteral("Отображение аварийных ситуаций"));
    al->addWidget(ShowAlarmCheckBox);
    auto *blink = new QGroupBox(alarms);
    auto *bl = new QGridLayout(blink);
    colour(blink, bl, 0, 0, QStringLiteral("Цвет сигнализации"), 14);
    // These two share the blink group box as parent, so they form a pair of their own, apart from
    // the alarm colour choice on the same page.
    BlinkBkRadio = new QRadioButton(QStringLiteral("Фон"), blink);
    BlinkTextRadio = new QRadioButton(QStringLiteral("Текст"), blink);
    BlinkBkRadio->setChecked(true);
    bl->addWidget(BlinkBkRadio, 1, 0);
    bl->addWidget(BlinkTextRadio, 1, 1);
    al->addWidget(blink);
    al->addStretch(1);
    p->addWidget(alarms, 1, 1);
    p->setRowStretch(1, 1);
    PageControl->addTab(ParamsOptionsTabSheet, QStringLiteral("Настройки параметров"));

    // "Скрипт".
    ScriptEditor = new platform::report::ScriptEdit;
    ScriptEditor->setObjectName("ScriptTabSheet");
    PageControl->addTab(ScriptEditor, QStringLiteral("Скрипт"));
    // The page exists from the start but its tab stays hidden until UseScriptCheckBox is ticked.
    // The index is looked up by widget, so adding or moving a page does not break it.
    PageControl->setTabVisible(PageControl->indexOf(ScriptEditor), false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBitBtn = new QPushButton(QStringLiteral("ОК"), this);
    OKBitBtn->setObjectName("OKBitBtn");
    OKBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBitBtn->setObjectName("CancelBitBtn");
    ApplyBitBtn = new QPushButton(QStringLiteral("&Применить"), this);
    ApplyBitBtn->setObjectName("ApplyBitBtn");
    ApplyBitBtn->setEnabled(false);
    buttons->addWidget(OKBitBtn);
    buttons->addWidget(CancelBitBtn);
    buttons->addWidget(ApplyBitBtn);
    main->addLayout(buttons);
    connect(ApplyBitBtn, &QPushButton::clicked, this, &THxGridPropForm::Apply);
    connect(OKBitBtn, &QPushButton::clicked, this, [this] {
        // Pressing OK on a new table counts as accepted even if nothing was changed, in which case
        // Apply below is not run and would not set applied_.
        if (new_)
            applied_ = true;
        // The text still in the cell editor is committed before Apply copies Template; otherwise
        // the last typed cell would be lost. The commit also comes before the test of the Apply
        // button, since it can be the change that enables it.
        if (TemplateGrid->isEditing())
            TemplateGrid->endEdit(true);
        if (ApplyBitBtn->isEnabled())
            Apply();
        // The shared way out. Here it just closes with the result held in applied_, since the cell
        // editor was already ended above.
        cancel();
    });
    connect(CancelBitBtn, &QPushButton::clicked, this, &THxGridPropForm::cancel);

    // Every option enables Apply.
    for (QCheckBox *c : findChildren<QCheckBox *>())
        connect(c, &QCheckBox::toggled, this, &THxGridPropForm::changed);
    // The boxes and buttons are found by type, so a new option needs no line here, but it must be
    // created above this point. Connecting after the defaults were set keeps those defaults from
    // being taken as changes.
    for (QRadioButton *r : findChildren<QRadioButton *>())
        connect(r, &QRadioButton::toggled, this, &THxGridPropForm::changed);
    // textEdited comes from the user's typing and not from setText, so filling the fields in
    // InitForm and replacing characters below do not call these slots.
    for (QLineEdit *e : {Err43Edit, ZeroTextEdit, OneTextEdit})
        connect(e, &QLineEdit::textEdited, this, &THxGridPropForm::changed);
    connect(HexSpin, &QSpinBox::valueChanged, this, &THxGridPropForm::changed);
    connect(ScriptEditor, &platform::report::ScriptEdit::textChanged, this, [this] {
        // textChanged also comes when InitForm loads the script, hence the test of loading_. The
        // script is stored with the template, so an edit of it must set templateEdited_ as well;
        // otherwise Apply would leave it out for a table that still keeps its unread stored bytes.
        if (!loading_)
            templateEdited_ = true;
        changed();
    });
    // "." separates the fields of a term.
    for (QLineEdit *e : {ZeroTextEdit, OneTextEdit})
        connect(e, &QLineEdit::textEdited, this, [e](const QString &t) {
            if (t.contains('.')) {
                // Each "." is replaced by one "_", for example "a.b" becomes "a_b", so the length
                // stays the same and the saved cursor position is still right. Without restoring
                // it, setText would put the cursor at the end while the user types in the middle.
                const int pos = e->cursorPosition();
                e->setText(QString(t).replace('.', '_'));
                e->setCursorPosition(pos);
            }
        });
    // Qt calls slots in the order of connection. Connected after the replacement above,
    // applyViewOptions reads the texts for zero and one with their dots already replaced.
    for (QLineEdit *e : {Err43Edit, ZeroTextEdit, OneTextEdit})
        connect(e, &QLineEdit::textEdited, this, &THxGridPropForm::applyViewOptions);
    connect(MenuCheckBox, &QCheckBox::toggled, this, &THxGridPropForm::menuRules);
    connect(HistogCheckBox, &QCheckBox::toggled, this, &THxGridPropForm::barRules);
    connect(HexCheckBox, &QCheckBox::toggled, this, &THxGridPropForm::barRules);
    // A change of choice emits toggled from the button going off as well as from the one coming
    // on, so the slot runs for both. It works from the present states of the widgets, so running
    // it again does no harm.
    for (QRadioButton *r : {AlarmBkRadio, AlarmFontRadio, NoAlarmRadio})
        connect(r, &QRadioButton::toggled, this, [this] {
            applyViewOptions();
            barRules();
        });
    connect(UseScriptCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { PageControl->setTabVisible(PageControl->indexOf(ScriptEditor), on); });
    // The template actions make sense on the template page alone, so changing the page has to
    // switch them on or off.
    connect(PageControl, &QTabWidget::currentChanged, this, &THxGridPropForm::UpdateActions);
    PageControl->setCurrentWidget(TemplateTabSheet);
    // No signal has fired for the starting states, so the dependent widgets are set once directly.
    menuRules();
    barRules();
    UpdateActions();
    // At least the minimal size, and as large as the pages' captions need.
    resize(sizeHint().expandedTo(minimumSize()));
}

// Template is a member and is destroyed before the QDialog base deletes the child widgets. The
// grid is such a child, so it must let go of the workbook here or it would hold a pointer to a
// dead object while it is being deleted.
THxGridPropForm::~THxGridPropForm() {
    TemplateGrid->setWorkbook(nullptr);
}

// Finds a colour by its tag; null when no slot has it, which callers have to test. Slots are added
// in the constructor alone, so a pointer taken later stays valid.
THxGridPropForm::ColorSlot *THxGridPropForm::slot(int tag) {
    for (ColorSlot &s : Colors)
        if (s.tag == tag)
            return &s;
    return nullptr;
}

// Lets the user choose a colour for one slot through the host's dialog. A missing dialog, a
// cancelled one and one that throws are treated alike: nothing changes. After a choice the panel,
// the template grid and the hidden table are brought up to date at once, but the real table waits
// for Apply.
void THxGridPropForm::ColorClick(int tag) {
    ColorSlot *s = slot(tag);
    if (!s)
        return;
    TColor c(s->color);
    bool ok = false;
    try {
        ok = hxgrid::JVColorDialog && hxgrid::JVColorDialog->SelectColor(c);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return;
    s->color = c.Value;
    paintPanel(s->panel, s->color);
    // Apply copies ColsFont and RowsFont to the table and does not read slots 11 and 12, so a
    // colour chosen for them must also go into the font. FontClick does the same in the other
    // direction.
    if (tag == 11)
        ColsFont.Color = c;
    if (tag == 12)
        RowsFont.Color = c;
    applyEditorColors();
    applyViewOptions();
    changed();
}

// font refers to the form's own copy of the column or row font, so a successful choice is what
// Apply later copies to the table. On a missing, cancelled or throwing dialog the panel and the
// grid's headers stay as they are.
void THxGridPropForm::FontClick(bool columns) {
    TFont &font = columns ? ColsFont : RowsFont;
    bool ok = false;
    try {
        ok = hxgrid::JVFontDialog && hxgrid::JVFontDialog->SelectFont(font);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return;
    // The font dialog may have changed the colour as well, so the slot and its panel follow the
    // font. Otherwise the next ColorClick on this panel would start from the old colour.
    if (ColorSlot *s = slot(columns ? 11 : 12)) {
        s->color = font.Color.Value;
        paintPanel(s->panel, s->color);
    }
    (columns ? TemplateGrid->setColumnHeaderFont(font.toQFont()) : TemplateGrid->setRowHeaderFont(font.toQFont()));
    changed();
}

bool THxGridPropForm::eventFilter(QObject *watched, QEvent *event) {
    // A double click on a colour panel acts like its button.
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A valid tag property marks the window's own colour panels; other watched objects fall
        // through to QDialog. An event filter sees events of a disabled widget too, so isEnabled
        // is tested, or the bar's colour could be changed while barRules has it switched off. The
        // event is consumed in both cases.
        if (auto *panel = qobject_cast<QFrame *>(watched); panel && panel->property("tag").isValid()) {
            if (panel->isEnabled())
                ColorClick(panel->property("tag").toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Marks that there is something to apply. InitForm sets loading_ while it fills the widgets, so
// loading a table does not enable the button. templateEdited_ is separate: this function does not
// touch it, so a change of colour alone does not count as an edit of the template.
void THxGridPropForm::changed() {
    if (!loading_)
        ApplyBitBtn->setEnabled(true);
}

// The menu's items can be changed while the menu itself is on. Their ticks are kept when it is
// off, and Apply still writes them, so they come back when the menu is switched on again.
void THxGridPropForm::menuRules() {
    const bool on = MenuCheckBox->isChecked();
    for (QCheckBox *c : {InfoCheckBox, WriteCheckBox, PrintCheckBox, ExcelCheckBox, HtmlCheckBox})
        c->setEnabled(on);
}

// Keeps the analog options consistent. A bar excludes the hexadecimal view, so ticking one
// disables the widgets of the other. States are disabled, not cleared: a ticked hexadecimal box
// stays ticked under a bar and Apply still stores it.
void THxGridPropForm::barRules() {
    const bool bar = HistogCheckBox->isChecked();
    HorizRadio->setEnabled(bar);
    VertRadio->setEnabled(bar);
    if (ColorSlot *s = slot(13)) {
        // With a bar, the font radio button means that the bar takes the alarm colours, as its
        // changed caption says. A fixed bar colour then has no use, so its button and panel are
        // enabled just for a bar without that choice.
        s->button->setEnabled(bar && !AlarmFontRadio->isChecked());
        s->panel->setEnabled(s->button->isEnabled());
    }
    HexCheckBox->setEnabled(!bar);
    HexSpin->setEnabled(!bar && HexCheckBox->isChecked());
    HexLabel->setEnabled(HexSpin->isEnabled());
    AlarmFontRadio->setText(bar ? QStringLiteral("Сигнализирующие цвета гистограммы")
                                : QStringLiteral("Сигнализирующие цвета шрифта"));
}

// Shows tags 1 to 6 in the template grid straight away: background, grid lines, and the headers'
// colours. The slots must be filled first, which is why InitForm calls this after its loop. A tag
// without a slot gives 0.
void THxGridPropForm::applyEditorColors() {
    auto colour = [this](int tag) { return TColor(slot(tag) ? slot(tag)->color : 0); };
    TemplateGrid->setBackgroundColor(colour(1));
    TemplateGrid->setGridColor(colour(2));
    TemplateGrid->setColumnHeaderColor(colour(3));
    TemplateGrid->setColumnHeaderGridColor(colour(4));
    TemplateGrid->setRowHeaderColor(colour(5));
    TemplateGrid->setRowHeaderGridColor(colour(6));
}

// Copies the term options to the hidden table, so that terms are coded with what the window shows
// and not with what the real table still holds.
void THxGridPropForm::applyViewOptions() { applyTermOptions(*TermTable); }

// The options a new term takes from the window: the parameter table's own and the hidden one.
void THxGridPropForm::applyTermOptions(THxGrid &g) {
    auto colour = [this](int tag) { return TColor(slot(tag) ? slot(tag)->color : 0); };
    // The radio buttons become one value: background, font, or none when neither of the first two
    // is checked.
    g.AlarmMode = AlarmBkRadio->isChecked()     ? THxGrid::amBackground
                  : AlarmFontRadio->isChecked() ? THxGrid::amFont
                                                : THxGrid::amNone;
    // The direction is stored only together with the bar. With the box off the value is htNone, so
    // a vertical choice is not kept, and InitForm will show horizontal the next time.
    g.HistogType = !HistogCheckBox->isChecked() ? THxGrid::htNone
                   : VertRadio->isChecked()     ? THxGrid::htVert
                                                : THxGrid::htHoriz;
    g.HistogColor = colour(13);
    g.D0BkColor = colour(7);
    g.D0FontColor = colour(8);
    g.D0Text = ZeroTextEdit->text();
    g.D1BkColor = colour(9);
    g.D1FontColor = colour(10);
    g.D1Text = OneTextEdit->text();
    g.Err43Text = Err43Edit->text();
    g.Hex = HexCheckBox->isChecked();
    g.HexDigits = HexSpin->value();
}

// Brings the actions in line with the page, the sheet and the selection. It runs on changes of
// page, sheet and selection, and after the form's edits. It changes the enabled and checked states
// alone, so it can be called at any time once the widgets exist.
void THxGridPropForm::UpdateActions() {
    // The actions edit the active sheet, so they need the template page in front and a sheet in
    // the grid. hasFormat adds a valid selection, and the later uses of the sheet pointer rely on
    // it.
    const bool onTemplate = PageControl->currentWidget() == TemplateTabSheet && TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    const bool hasFormat = onTemplate && sel.isValid();
    for (QAction *a : {TermAction, MultiTermAction, AddRowAction, AddColumnAction, DeleteRowsAction,
                       DeleteColumnsAction, RowHeightAction, ColumnWidthAction, CellFormatAction, BoldAction,
                       ItalicAction, UnderlineAction, LeftAction, CenterAction, RightAction, UnionAction, FindAction,
                       ReplaceAction})
        a->setEnabled(hasFormat);
    CutAction->setEnabled(hasFormat && TemplateGrid->canCut());
    CopyAction->setEnabled(hasFormat && TemplateGrid->canCopy());
    PasteAction->setEnabled(hasFormat && TemplateGrid->canPaste());
    const platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    // A term fills one cell, so the general rule above is narrowed: the selection must be a single
    // cell or match an existing range exactly, as a merged cell does. sheet is reached only when
    // hasFormat is true, which means that it is not null.
    TermAction->setEnabled(hasFormat && (sel.isCell() || sheet->findRange(sel) >= 0));
    platform::report::StyleSummary style;
    if (hasFormat)
        style = TemplateGrid->selectionStyle();
    // With nothing to format, style is still empty and the buttons go off. An attribute that the
    // summary leaves without a value is shown as off as well.
    BoldAction->setChecked(style.bold.value_or(false));
    ItalicAction->setChecked(style.italic.value_or(false));
    UnderlineAction->setChecked(style.underline.value_or(false));
    const int h = style.hAlign.value_or(-1);
    LeftAction->setChecked(h == platform::report::HAlignLeft);
    CenterAction->setChecked(h == platform::report::HAlignCenter);
    RightAction->setChecked(h == platform::report::HAlignRight);
    UnionAction->setChecked(hasFormat && TemplateGrid->isSelectionMerged());
}

// Loads a table into the window; grid must not be null, as it is read at once. Everything between
// setting and clearing loading_ may fire the widgets' signals without enabling Apply. Widgets
// whose new value equals the old one emit nothing, so the dependent states are also set by direct
// calls.
void THxGridPropForm::InitForm(int left, int top, bool isNew, THxGrid *grid) {
    move(left, top);
    JVMOI::BringFormToDisplay(this);
    grid_ = grid;
    new_ = isNew;
    if (isNew)
        setWindowTitle(QStringLiteral(" Новая таблица параметров"));
    loading_ = true;
    BorderCheckBox->setChecked(grid->Border());
    // The box is worded the other way round from the property: a tick means no scroll bars. Apply
    // inverts it again.
    NoScrollCheckBox->setChecked(!grid->ScrollBox);
    // Pairs of tag and colour. The tags must match those given to the colour buttons and font
    // panels in the constructor; a pair whose tag has no slot is skipped.
    const int32_t values[][2] = {{1, grid->BkColor().Value},        {2, grid->GridColor().Value},
                                 {3, grid->ColsBkColor().Value},    {4, grid->ColsGridColor().Value},
                                 {5, grid->RowsBkColor().Value},    {6, grid->RowsGridColor().Value},
                                 {7, grid->D0BkColor.Value},        {8, grid->D0FontColor.Value},
                                 {9, grid->D1BkColor.Value},        {10, grid->D1FontColor.Value},
                                 {11, grid->ColsFont.Color.Value},  {12, grid->RowsFont.Color.Value},
                                 {13, grid->HistogColor.Value},     {14, grid->AlarmingColor.Value}};
    for (const auto &[tag, value] : values)
        if (ColorSlot *s = slot(tag)) {
            s->color = value;
            paintPanel(s->panel, value);
        }
    ColsVisibleCheckBox->setChecked(grid->ColsVisible());
    RowsVisibleCheckBox->setChecked(grid->RowsVisible());
    applyEditorColors();
    ColsFont = grid->ColsFont;
    RowsFont = grid->RowsFont;
    TemplateGrid->setColumnHeaderFont(ColsFont.toQFont());
    TemplateGrid->setRowHeaderFont(RowsFont.toQFont());
    MenuCheckBox->setChecked(grid->Menu);
    InfoCheckBox->setChecked(grid->ParamInfo);
    WriteCheckBox->setChecked(grid->WriteParam);
    PrintCheckBox->setChecked(grid->ExportPrint);
    ExcelCheckBox->setChecked(grid->ExportExcel);
    HtmlCheckBox->setChecked(grid->ExportHtml);
    menuRules();
    (grid->AlarmMode == THxGrid::amBackground ? AlarmBkRadio
     : grid->AlarmMode == THxGrid::amFont     ? AlarmFontRadio
                                              : NoAlarmRadio)
        ->setChecked(true);
    HistogCheckBox->setChecked(grid->HistogType != THxGrid::htNone);
    (grid->HistogType == THxGrid::htVert ? VertRadio : HorizRadio)->setChecked(true);
    ShowAlarmCheckBox->setChecked(grid->ShowAlarm);
    (grid->UseBkColor ? BlinkBkRadio : BlinkTextRadio)->setChecked(true);
    ZeroTextEdit->setText(grid->D0Text);
    OneTextEdit->setText(grid->D1Text);
    Err43Edit->setText(grid->Err43Text);
    HexCheckBox->setChecked(grid->Hex);
    // A stored number outside the spin box's range is brought to its nearest end: 0 becomes 1 and
    // 20 becomes 16.
    HexSpin->setValue(std::clamp(grid->HexDigits, 1, 16));
    barRules();
    // setText does not emit textEdited, so the hidden table would otherwise keep the texts and
    // colours it had before this table was loaded.
    applyViewOptions();

    // The template is copied through its stored document, as the table keeps it.
    const QByteArray document = platform::report::saveDocument(grid->ReportTemplate);
    if (!document.isEmpty()) {
        QString error;
        // When the saved document cannot be read back, the workbook is assigned directly, so the
        // window still opens with the table's template.
        if (!platform::report::loadDocument(document, Template, &error))
            Template = grid->ReportTemplate;
    }
    TemplateGrid->setWorkbook(&Template);
    // A negative active sheet number is taken as the first sheet. With no worksheets no sheet is
    // activated, and UpdateActions leaves the template actions disabled.
    if (Template.worksheetCount() > 0)
        TemplateGrid->setActiveWorksheet(std::max(0, Template.activeWorksheet()));
    // The listener sets templateEdited_ without looking at loading_. It is therefore added after
    // the template has been copied, so that the copying is not taken for an edit by the user.
    Template.addChangeListener([this] {
        templateEdited_ = true;
        changed();
    });
    // The script, or for a template without one a skeleton of its procedures.
    if (!grid->ReportTemplate.scriptText().isEmpty()) {
        ScriptEditor->setText(grid->ReportTemplate.scriptText());
    } else {
        // For a sheet named Sheet1 the first loop writes "sub Sheet1_AfterGenerate(...)", an empty
        // line and "end sub"; after a blank line the second loop does the same for
        // Sheet1_AfterSetPasspValues. The text is set under loading_, so it does not count as an
        // edit, but it becomes the stored script whenever Apply writes the template.
        QStringList lines;
        const platform::report::Template &t = grid->ReportTemplate;
        for (int w = 0; w < t.worksheetCount(); ++w)
            lines << QStringLiteral("sub ") + t.worksheet(w).name() +
                         QStringLiteral("_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)")
                  << QString() << QStringLiteral("end sub");
        lines << QString();
        for (int w = 0; w < t.worksheetCount(); ++w)
            lines << QStringLiteral("sub ") + t.worksheet(w).name() +
                         QStringLiteral("_AfterSetPasspValues(ByVal WorkbookWorksheet)")
                  << QString() << QStringLiteral("end sub");
        ScriptEditor->setText(lines.join('\n'));
    }
    ScriptEditor->setCursorPosition(1, 0);
    UseScriptCheckBox->setChecked(grid->UseScript);
    // Set directly because the check box emits toggled only when its state changes.
    PageControl->setTabVisible(PageControl->indexOf(ScriptEditor), grid->UseScript);
    // From here on, changes are the user's. The flags and the button are reset last, so the window
    // starts with nothing to apply and Cancel gives Rejected.
    loading_ = false;
    applied_ = false;
    ApplyBitBtn->setEnabled(false);
    PageControl->setCurrentWidget(TemplateTabSheet);
    UpdateActions();
}

// Writes the window's copies to the table; it does nothing before InitForm has given one. The
// options go first, then the template and script, and AfterRestoreProperties comes after them so
// that it finds the new values in place. The window stays open and can apply again.
void THxGridPropForm::Apply() {
    if (!grid_)
        return;
    auto colour = [this](int tag) { return TColor(slot(tag) ? slot(tag)->color : 0); };
    grid_->SetBorder(BorderCheckBox->isChecked());
    grid_->SetScrollBox(!NoScrollCheckBox->isChecked());
    grid_->SetBkColor(colour(1));
    grid_->SetGridColor(colour(2));
    grid_->SetColsBkColor(colour(3));
    grid_->SetColsGridColor(colour(4));
    grid_->SetRowsBkColor(colour(5));
    grid_->SetRowsGridColor(colour(6));
    grid_->SetColsVisible(ColsVisibleCheckBox->isChecked());
    grid_->SetRowsVisible(RowsVisibleCheckBox->isChecked());
    grid_->ColsFont = ColsFont;
    grid_->RowsFont = RowsFont;
    grid_->Menu = MenuCheckBox->isChecked();
    grid_->ParamInfo = InfoCheckBox->isChecked();
    grid_->WriteParam = WriteCheckBox->isChecked();
    grid_->ExportPrint = PrintCheckBox->isChecked();
    grid_->ExportExcel = ExcelCheckBox->isChecked();
    grid_->ExportHtml = HtmlCheckBox->isChecked();
    grid_->AlarmingColor = colour(14);
    grid_->ShowAlarm = ShowAlarmCheckBox->isChecked();
    grid_->UseBkColor = BlinkBkRadio->isChecked();
    // The same function that feeds the hidden table is used here, so the table and the window's
    // term dialogs get these options by the same rules.
    applyTermOptions(*grid_);

    // The template through its stored document, the script from the editor. A stored template this
    // build could not read stays stored as it was until the template itself is edited here.
    grid_->UseScript = UseScriptCheckBox->isChecked();
    // For example, if the table keeps unread bytes and the user changed only a colour, both tests
    // fail: the colour is applied, while the template, the script text and the kept bytes stay as
    // they were. A table without kept bytes has its template written at each Apply.
    if (templateEdited_ || grid_->KeptControlData().isEmpty()) {
        platform::report::Template copy;
        QString error;
        if (platform::report::loadDocument(platform::report::saveDocument(Template), copy, &error))
            grid_->ReportTemplate = copy;
        else
            grid_->ReportTemplate = Template;
        // Set after the assignment, which replaces the whole template, so that the editor's text
        // is the script that stays.
        grid_->ReportTemplate.setScriptText(ScriptEditor->text());
        // The kept bytes describe the old template. They are dropped once the new one is in place,
        // so that the edited template is the one that counts.
        grid_->ForgetKeptControlData();
    }

    grid_->AfterRestoreProperties(true);
    // This part refreshes the view of the formed workbook. The options are already written by now,
    // so an exception is swallowed and the window still records below that it has applied.
    try {
        if (grid_->Workbook.worksheetCount() > 0)
            grid_->Workbook.setActiveWorksheet(0);
        grid_->WorkbookGridActiveWorksheetChanged();
        grid_->SetWorksheetsPanel();
        grid_->CorrectAdjustModeView();
    } catch (...) {
    }
    // Stays set after a later Cancel: the table has already been changed, so the caller must see
    // Accepted. From the first Apply on, the title is that of an existing table.
    applied_ = true;
    setWindowTitle(QStringLiteral(" Свойства таблицы параметров"));
    ApplyBitBtn->setEnabled(false);
}

// The shared exit of OK, Cancel, Escape and the close button. Text in an open cell editor is
// dropped here, which is why OK commits it beforehand. Changes not yet applied live in the form's
// copies and do not reach the table.
void THxGridPropForm::cancel() {
    if (TemplateGrid->isEditing())
        TemplateGrid->endEdit(false);
    done(applied_ ? QDialog::Accepted : QDialog::Rejected);
}

// QDialog calls this for Escape and for the close button. Its own version would return Rejected
// even after Apply had changed the table, so both go through cancel, which looks at applied_.
void THxGridPropForm::reject() {
    cancel();
}

// Edits the term in the selected cell or merged range. ensureRange supplies the index that is used
// for both reading and writing, and a negative one ends the action. The cell gets the new text
// only if EditTerm returns true.
void THxGridPropForm::TermActionExecute() {
    if (!grid_)
        return;
    const platform::report::Rect r = TemplateGrid->lastSelection();
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    if (!sheet || !r.isValid())
        return;
    const int index = sheet->ensureRange(r);
    if (index < 0)
        return;
    QString text = sheet->text(index);
    if (EditTerm(TermTable, text, this)) {
        sheet->setValue(index, platform::report::CellValue::string(text));
        changed();
    }
}

// Writes terms for one or more passports, starting at the top left cell of the selection. The user
// picks the passports, then the parts to show and the direction; the block is written and left
// selected. Without the host's picker nothing happens.
void THxGridPropForm::MultiTermActionExecute() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    if (!grid_ || !sheet || !hxgrid::JVParamPicker)
        return;
    platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sel.isValid())
        sel = platform::report::Rect::cell(0, 0);
    // The picker opens on the passport of the selected cell if that cell holds a readable term,
    // and otherwise on the last one chosen here. An exception while reading the cell leaves this
    // start value in place.
    TPasspHead start = lastHead_;
    try {
        const int ri = sheet->findRange(sel);
        if (ri >= 0) {
            const QString text = sheet->text(ri);
            THxPassp e;
            // DecodeTerm wants the text without its brackets, so the first and last characters are
            // cut off: "[X]" is passed as "X". The length test keeps the count from going below
            // zero for shorter texts.
            if (text.size() >= 2 && TermTable->DecodeTerm(text.mid(1, text.size() - 2), e))
                start = e.Head;
        }
    } catch (...) {
    }
    std::vector<TPasspHead> chosen;
    try {
        if (TPasspHeadPtrList *list = hxgrid::JVParamPicker->SelectPassp(0, &start, 1, 1))
            for (TPasspHead *h : *list)
                if (h)
                    chosen.push_back(*h);
    } catch (...) {
        chosen.clear();
    }
    TOutputView view;
    if (!SelectOutputView(static_cast<int>(chosen.size()), view, this))
        return;
    // The order of the pairs is the order of the cells written for a passport: cipher, name,
    // value, time stamp, units. The second part is the ending that makes the passport's text a
    // term of that kind.
    const std::pair<bool, QString> items[] = {{view.Cipher, QStringLiteral(".Ш")},
                                              {view.Name, QStringLiteral(".Н")},
                                              {view.Value, QStringLiteral(".З")},
                                              {view.TimeStamp, QStringLiteral(".В")},
                                              {view.Units, QStringLiteral(".Е")}};
    int ticked = 0;
    for (const auto &item : items)
        ticked += item.first;
    // Tells whether more than one cell will be filled. One passport with one ticked part gives a
    // single term, which may go into an existing merged range; one passport with nothing ticked
    // ends the action.
    bool several = chosen.size() > 1;
    if (chosen.size() == 1) {
        if (ticked == 0)
            return;
        if (ticked > 1)
            several = true;
    }
    // One passport laid out horizontally, or several vertically: a passport per row.
    const bool alongRow = (chosen.size() == 1 && view.Horizontal) || (chosen.size() > 1 && !view.Horizontal);
    int col = sel.left, row = sel.top;
    platform::report::Rect final = platform::report::Rect::cell(col, row);
    {
        // The guard covers the writing of the whole block; its scope closes before the selection
        // is moved, so setSelection runs when the update is over.
        platform::report::Workbook::UpdateGuard update(Template);
        // Example: two passports, cipher and value ticked, vertical layout, starting at column 2,
        // row 1. alongRow is true, so the first fills (2,1) and (3,1), then col returns to 2 and
        // the second fills (2,2) and (3,2). final ends at column 3, row 2. With a horizontal
        // layout each passport takes a column instead.
        for (const TPasspHead &head : chosen) {
            for (const auto &item : items) {
                if (!item.first)
                    continue;
                const QString term = QStringLiteral("[") + THxGrid::PasspHeadToStr(head) + item.second + "]";
                int ri = -1;
                // A single term is put into whatever range covers the cell, so a merged cell keeps
                // its shape. In a block each term needs a cell of its own, so the covering range
                // is not looked up and ensureCell supplies the index.
                if (!several)
                    ri = sheet->rangeIndexAt(col, row);
                if (ri < 0)
                    ri = sheet->ensureCell(col, row);
                if (ri >= 0)
                    sheet->setValue(ri, platform::report::CellValue::string(term));
                final.right = std::max(final.right, col);
                final.bottom = std::max(final.bottom, row);
                if (alongRow)
                    ++col;
                else
                    ++row;
            }
            if (alongRow) {
                ++row;
                col = sel.left;
            } else {
                ++col;
                row = sel.top;
            }
        }
    }
    TemplateGrid->setSelection(final);
    // Remembered for the next call, where it is the picker's start if the selected cell has no
    // readable term.
    if (!chosen.empty())
        lastHead_ = chosen.back();
    changed();
}

// The dialog works in pixels while the sheet keeps twips, so the value is converted on the way in
// and out. A positive selectedRowsHeight is proposed; otherwise the height of the first selected
// row is. The entered height then goes to all selected rows.
void THxGridPropForm::RowHeightActionExecute() {
    using platform::report::units::pixelsToTwips;
    using platform::report::units::twipsToPixels;
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sheet || !sel.isValid())
        return;
    const int twips = TemplateGrid->selectedRowsHeight();
    int pixels = twips > 0 ? twipsToPixels(twips) : twipsToPixels(sheet->rowHeight(sel.top));
    if (!InputInteger(QStringLiteral("Высота строки"), QStringLiteral("Высота строки"), pixels, this))
        return;
    TemplateGrid->setSelectedRowsHeight(pixelsToTwips(pixels));
    changed();
}

// The counterpart of RowHeightActionExecute for columns: the selection's width is proposed when it
// is positive, otherwise that of its leftmost column.
void THxGridPropForm::ColumnWidthActionExecute() {
    using platform::report::units::pixelsToTwips;
    using platform::report::units::twipsToPixels;
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sheet || !sel.isValid())
        return;
    const int twips = TemplateGrid->selectedColumnsWidth();
    int pixels = twips > 0 ? twipsToPixels(twips) : twipsToPixels(sheet->columnWidth(sel.left));
    if (!InputInteger(QStringLiteral("Ширина столбца"), QStringLiteral("Ширина столбца"), pixels, this))
        return;
    TemplateGrid->setSelectedColumnsWidth(pixelsToTwips(pixels));
    changed();
}

void THxGridPropForm::CellFormatActionExecute() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    if (!sheet || !TemplateGrid->lastSelection().isValid())
        return;
    // The selection can consist of several rectangles. The valid ones are collected and formatted
    // together, not just the last one, which the check above uses.
    std::vector<platform::report::Rect> rects;
    for (const platform::report::Rect &r : TemplateGrid->selection())
        if (r.isValid())
            rects.push_back(r);
    try {
        // A failure in the dialog or in setting the styles is written to the log and the window
        // stays open. The actions are refreshed in either case, since the bold, italic and
        // alignment marks may no longer match the cells.
        platform::report::editCellProperties(*sheet, rects, this);
    } catch (const std::exception &e) {
        platform::log::warning(std::string("HxGrid: the cell format failed: ") + e.what());
    } catch (...) {
        platform::log::warning("HxGrid: the cell format failed");
    }
    UpdateActions();
}

// 0 is bold, 1 italic, and other values give underline; setFontStyle uses the same numbering.
QAction *THxGridPropForm::fontAction(int which) const {
    return which == 0 ? BoldAction : which == 1 ? ItalicAction : UnderlineAction;
}

void THxGridPropForm::ToggleFont(int which) {
    QAction *a = fontAction(which);
    // trigger flips the action's check mark and passes the new state on, so the mark must first
    // match the selection. For a bold cell the action is checked here, and the trigger then turns
    // bold off.
    UpdateActions();
    if (a->isEnabled())
        a->trigger();
}

// on is the state the action has after the click, so it is set on the selection as it stands, not
// flipped again.
void THxGridPropForm::setFontStyle(int which, bool on) {
    if (!TemplateGrid->activeSheet() || !TemplateGrid->lastSelection().isValid())
        return;
    if (which == 0)
        TemplateGrid->setBold(on);
    else if (which == 1)
        TemplateGrid->setItalic(on);
    else
        TemplateGrid->setUnderline(on);
    changed();
    UpdateActions();
}

void THxGridPropForm::Align(int hAlign) {
    if (!TemplateGrid->activeSheet() || !TemplateGrid->lastSelection().isValid())
        return;
    TemplateGrid->setHorizontalAlignment(hAlign);
    changed();
    // The three alignment actions are checkable but not grouped, so a click does not clear the
    // others, and a second click on the same one would uncheck it. UpdateActions sets the marks
    // again from the selection's style.
    UpdateActions();
}

void THxGridPropForm::UnionActionExecute() {
    if (!TemplateGrid->activeSheet() || !TemplateGrid->lastSelection().isValid())
        return;
    // The grid's own state decides between merging and splitting, not the action's check mark,
    // which the click has already flipped. UpdateActions then puts the mark right.
    if (TemplateGrid->isSelectionMerged())
        TemplateGrid->unmergeSelection();
    else
        TemplateGrid->mergeSelection();
    changed();
    UpdateActions();
}

// Apply is enabled only when the grid reports that something was cut; the result tells the caller
// the same. The actions are refreshed either way, because the clipboard may now allow pasting.
bool THxGridPropForm::CutActionExecute() {
    const bool done = TemplateGrid->cut();
    if (done)
        changed();
    UpdateActions();
    return done;
}

bool THxGridPropForm::CopyActionExecute() {
    const bool done = TemplateGrid->copy();
    UpdateActions();
    return done;
}

// A failed paste shows the grid's reason if it gives one; without a text it ends quietly with
// false and Apply is not enabled.
bool THxGridPropForm::PasteActionExecute() {
    QString error;
    const bool done = TemplateGrid->paste(&error);
    if (done)
        changed();
    else if (!error.isEmpty())
        platform::showMessageBox(QStringLiteral(" Ошибка!"), QStringLiteral("Вставка невозможна: ") + error,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    UpdateActions();
    return done;
}

namespace {
// The 1-based position of the find text in the cell text (0: none); with the whole-word option
// only the whole cell text matches.
int compareText(const QString &cell, const QString &find, bool matchCase, bool wholeWord) {
    // An empty search text would be found at the start of each string by indexOf, so it is ruled
    // out here and counts as no match.
    if (cell.isEmpty() || find.isEmpty())
        return 0;
    const QString a = matchCase ? cell : cell.toUpper(), b = matchCase ? find : find.toUpper();
    if (wholeWord)
        return a == b ? 1 : 0;
    // Adding 1 turns "not found" (-1) into 0 and leaves matches positive: "5" in "Tank 5" has
    // index 5 and gives 6. Callers subtract 1 again before they replace.
    return static_cast<int>(a.indexOf(b)) + 1;
}
} // namespace

void THxGridPropForm::FindActionExecute(bool replace) {
    // One dialog exists at a time: opening Find or Replace again deletes the previous one with its
    // connections. The other methods test Finder before they use it.
    delete Finder;
    Finder = new platform::FindDialog(this, replace ? platform::FindDialog::Mode::Replace : platform::FindDialog::Mode::Find);
    // FindNext searches forward only, so the direction is fixed to down and its choice is hidden.
    Finder->setOptions(platform::FindDialog::Down | platform::FindDialog::HideUpDown);
    connect(Finder, &platform::FindDialog::findNext, this, [this] { FindNext(); });
    connect(Finder, &platform::FindDialog::replace, this, [this] { ReplaceOne(); });
    connect(Finder, &platform::FindDialog::replaceAll, this, [this] { ReplaceAll(); });
    Finder->execute();
}

// Searches the active sheet row by row from the selection to the end and does not start again at
// the top. A match becomes the selection, which is where the next call goes on from. At the end a
// message is shown and the selection stays where it was.
bool THxGridPropForm::FindNext() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    if (!sheet || !Finder)
        return false;
    platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sel.isValid())
        sel = platform::report::Rect::cell(0, 0);
    // Only the first row starts at the selection's left column; later rows start at 0. From column
    // 3, row 2 the cells looked at are (3,2), (4,2) and so on, then (0,3).
    for (int row = sel.top; row <= sheet->lastRow(); ++row)
        for (int col = row == sel.top ? sel.left : 0; col <= sheet->lastColumn(); ++col) {
            const int ri = sheet->rangeIndexAt(col, row);
            if (ri < 0)
                continue;
            const platform::report::Rect r = sheet->range(ri).rect;
            // A merged range covers several cells, so it is considered only at its top left one
            // and is compared once. The range equal to the selection is skipped; without that,
            // each call would find the current match again.
            if (r.left != col || r.top != row || r == sel)
                continue;
            if (compareText(sheet->text(ri), Finder->findText(), Finder->matchCase(), Finder->wholeWord()) > 0) {
                TemplateGrid->setSelection(r);
                return true;
            }
        }
    platform::showMessageBox(QStringLiteral(" Внимание!"), QStringLiteral("Поиск завершен"),
                             platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
    return false;
}

// Replaces the first match in the selection's top left cell and leaves the selection in place;
// moving on to the next match is FindNext's work. A cell without a match is left unchanged and
// Apply is not enabled.
void THxGridPropForm::ReplaceOne() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    const platform::report::Rect sel = TemplateGrid->lastSelection();
    if (!sheet || !Finder || !sel.isValid())
        return;
    const int ri = sheet->rangeIndexAt(sel.left, sel.top);
    if (ri < 0)
        return;
    QString text = sheet->text(ri);
    const int at = compareText(text, Finder->findText(), Finder->matchCase(), Finder->wholeWord());
    if (at <= 0)
        return;
    // at is 1-based, so at - 1 is the index. With "P1 P1", "P1" and "P2", at is 1 and the result
    // is "P2 P1". In whole-word mode a match means the entire cell, so its full length is
    // replaced.
    text.replace(at - 1, Finder->wholeWord() ? text.size() : Finder->findText().size(), Finder->replaceText());
    sheet->setValue(ri, platform::report::CellValue::string(text));
    changed();
}

// Goes through the ranges of the active sheet by index, whatever is selected; other sheets are not
// touched. The count is the number of ranges changed. With none, no message is shown and Apply is
// not enabled.
int THxGridPropForm::ReplaceAll() {
    platform::report::Worksheet *sheet = TemplateGrid->activeSheet();
    if (!sheet || !Finder)
        return 0;
    int count = 0;
    for (int ri = 0; ri < sheet->rangeCount(); ++ri) {
        QString text = sheet->text(ri);
        const int at = compareText(text, Finder->findText(), Finder->matchCase(), Finder->wholeWord());
        if (at <= 0)
            continue;
        text.replace(at - 1, Finder->wholeWord() ? text.size() : Finder->findText().size(), Finder->replaceText());
        sheet->setValue(ri, platform::report::CellValue::string(text));
        ++count;
    }
    if (count > 0) {
        changed();
        platform::showMessageBox(QStringLiteral(" Внимание!"), QStringLiteral("Произведено замен: ") + QString::number(count),
                                 platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
    }
    return count;
}

// Presses that a child widget accepts do not arrive here, so buttons and fields keep working.
// windowHandle is null until the window has a native one, hence the test before the system move is
// started.
void THxGridPropForm::mousePressEvent(QMouseEvent *event) {
    // Dragged by any free point.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}
