/*
 * Shows a modal property dialog for one diagram and writes edits straight into the TDiagram or its
 * chart as they are made, so closing has nothing left to apply. The constructor builds the pages,
 * loads them through fill() and connects the handlers after that. While code sets controls,
 * filling_ tells the guarded handlers to leave the diagram alone. Rows of List and entries of
 * d_->Points share their index, so both must be added to and deleted from in step. A text snapshot
 * taken on show is compared with one taken on close to tell the caller whether something changed;
 * changed_ covers edits the snapshot cannot see.
 */
#include "BDoptions_form.h"

#include "BDPoptions_form.h"
#include "Diagram.h"
#include "Pelko_main.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace chart = platform::chart;
using namespace pelko;

namespace {

// Column 2 of List keeps the point's colour under this role as an int. The delegate paints from it
// and Snapshot() compares it, so a row that lacks it counts as colour 0.
constexpr int kColorRole = Qt::UserRole + 1;

// The colour column: the cell less a 3-pixel margin filled with nested outlines in the point's colour.
class SwatchDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Columns other than 2 are drawn by the base class. For column 2 the base draws the cell
    // without text, which keeps the selection and background, and the swatch goes on top.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        if (index.column() != 2) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Qt does not support exceptions leaving an event handler, and painting runs inside one,
        // so they are caught here.
        try {
            QStyleOptionViewItem o = option;
            initStyleOption(&o, index);
            o.text.clear();
            QStyledItemDelegate::paint(painter, o, index);
            // QRect's right and bottom are the last pixels inside. A cell of 43 by 20 at 0,0
            // becomes left 3, top 3, right 39, bottom 16.
            const QRect r = option.rect.adjusted(3, 3, -3, -3);
            platform::gdi::PainterCanvas canvas(*painter, option.palette);
            canvas.SetPen(platform::gdi::Pen{TColor(index.data(kColorRole).toInt()).Value, 1});
            // With a brush each rectangle would fill its inside; without one it is a bare outline,
            // and the loop covers the area ring by ring.
            canvas.SetBrushClear();
            // Each step moves the outline in by one pixel until opposite sides meet. With top 3
            // and bottom 16 the height ends it: i runs from 0 to 6, seven rings. The + 1 turns the
            // inclusive right and bottom into the exclusive edges that a GDI rectangle takes.
            for (int i = 0; r.left() + i < r.right() - i && r.top() + i < r.bottom() - i; ++i)
                canvas.Rectangle(r.left() + i, r.top() + i, r.right() + 1 - i, r.bottom() + 1 - i);
        } catch (...) {
            platform::showMessageBox(QStringLiteral("Ошибка"), QStringLiteral("Исключение при попытке прорисовать строку"),
                                     platform::MessageIcon::Error);
        }
    }
};

// The button gets its parent from the layout. Radio buttons with the same parent exclude each
// other, so two independent choices must sit in different parent widgets, as the group boxes on
// the first page do.
QRadioButton *radio(const char *text, QLayout *into) {
    auto *b = new QRadioButton(QString::fromUtf8(text));
    into->addWidget(b);
    return b;
}

// The item order is part of the contract: handlers turn the index into an enum value or store it
// as it is, and fill() does the reverse. Moving an item changes what a choice means.
QComboBox *combo(std::initializer_list<const char *> items) {
    auto *c = new QComboBox;
    for (const char *i : items)
        c->addItem(QString::fromUtf8(i));
    return c;
}

// The range also limits what code can set: setValue() moves a number outside lo..hi to the nearer
// end.
QScrollBar *makeScroll(int lo, int hi) {
    auto *s = new QScrollBar(Qt::Horizontal);
    s->setRange(lo, hi);
    s->setMinimumWidth(160);
    return s;
}

} // namespace

// Runs the dialog to its end and returns true when the caller should treat the diagram as changed.
// A new diagram counts as changed even if nothing was touched.
bool LaunchOptions(TDiagram *diagram, bool isNew, int left, int top) {
    TDOptionsForm form(diagram, isNew);
    form.move(left, top);
    JVMOI::BringFormToDisplay(&form);
    form.exec();
    // The form still exists after exec(), so both snapshots can be read. Fonts are not in the
    // snapshot text, which is why Changed() is asked as well.
    return form.WasSnapshot() != form.CurSnapshot() || isNew || form.Changed();
}

// The order is build, fill(), connect. Handlers capture this and use the member widgets and d_, so
// the diagram must outlive the dialog.
TDOptionsForm::TDOptionsForm(TDiagram *diagram, bool isNew, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      d_(diagram), isNew_(isNew) {
    setObjectName(QStringLiteral("DOptionsForm"));
    setWindowTitle(isNew ? QStringLiteral("Новая диаграмма") : QStringLiteral("Свойства диаграммы"));
    setWindowIcon(PelkoIcon("DIAGRAMICON"));
    ApplyPelkoTransparency(this);

    Tree = new QTreeWidget;
    Tree->setHeaderHidden(true);
    Tree->setItemsExpandable(false);
    Tree->setRootIsDecorated(false);
    Tree->setFixedWidth(130);
    // The page number is stored with the node and read back by selectNode(), so the order of nodes
    // in the tree need not match the order of pages in the stack.
    auto node = [this](const char *text, int page, QTreeWidgetItem *parentItem = nullptr) {
        auto *i = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(Tree);
        i->setText(0, QString::fromUtf8(text));
        i->setData(0, Qt::UserRole, page);
        return i;
    };
    node("Тип", pgType);
    QTreeWidgetItem *view = node("Вид", pgView);
    // The page number given here is a placeholder for this node: selectNode() picks the pie or the
    // bar page by the current view, and nameViewNode() renames the node to match.
    viewChild_ = node("Круговая", pgPie, view);
    node("Параметры", pgPoints);
    node("Заголовок", pgTitle);
    node("3D", pg3D);
    Tree->expandAll();

    // The addPage() calls below must keep the order of the pg constants, as selectNode() uses them
    // as stack indexes: type, view, pie, bar, points, title, 3D.
    Pages = new QStackedWidget;
    auto addPage = [this](const char *name) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromUtf8(name));
        Pages->addWidget(w);
        return w;
    };

    // "Тип"
    {
        QWidget *p = addPage("Тип");
        auto *l = new QVBoxLayout(p);
        auto *types = new QGroupBox(QStringLiteral("Тип диаграммы"));
        auto *tl = new QHBoxLayout(types);
        TypeOperative = radio("Оперативная", tl);
        TypeHistory = radio("Историческая", tl);
        l->addWidget(types);
        StatGroup = new QGroupBox(QStringLiteral("Величина"));
        auto *sl = new QGridLayout(StatGroup);
        // The position in this array is the numeric value of THistDiagQueryType, both when a
        // button is stored and when fill() checks one.
        const char *stats[6] = {"Среднее", "- экстраполированное", "- с учетом разрывов",
                                "Интегральное", "- экстраполированное", "- с учетом разрывов"};
        // Two columns of three: i % 3 is the row and i / 3 the column, so i = 4 lands in row 1,
        // column 1.
        for (int i = 0; i < 6; ++i) {
            Stat[i] = new QRadioButton(QString::fromUtf8(stats[i]));
            sl->addWidget(Stat[i], i % 3, i / 3);
        }
        l->addWidget(StatGroup);
        PeriodGroup = new QGroupBox(QStringLiteral("Период"));
        auto *pl = new QGridLayout(PeriodGroup);
        LastBtn = new QRadioButton(QStringLiteral("За последних"));
        Minutes = new QSpinBox;
        // The box takes more than a day holds; the valueChanged handler brings the number back to
        // 1..1439.
        Minutes->setRange(0, 9999);
        MinutesLabel = new QLabel(QStringLiteral("минут"));
        FromBtn = new QRadioButton(QStringLiteral("От"));
        StartTime = new QTimeEdit;
        StartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        StartLabel = new QLabel(QStringLiteral("сегодня до тек. времени"));
        pl->addWidget(LastBtn, 0, 0);
        pl->addWidget(Minutes, 0, 1);
        pl->addWidget(MinutesLabel, 0, 2);
        pl->addWidget(FromBtn, 1, 0);
        pl->addWidget(StartTime, 1, 1);
        pl->addWidget(StartLabel, 1, 2);
        l->addWidget(PeriodGroup);
        auto *rl = new QHBoxLayout;
        RefreshLabel = new QLabel(QStringLiteral("Период обновления исторической диаграммы"));
        Refresh = new QSpinBox;
        Refresh->setRange(1, 1500);
        RefreshUnits = new QLabel(QStringLiteral("мин"));
        rl->addWidget(RefreshLabel);
        rl->addWidget(Refresh);
        rl->addWidget(RefreshUnits);
        rl->addStretch();
        l->addLayout(rl);
        l->addStretch();
    }
    // "Вид"
    {
        QWidget *p = addPage("Вид");
        auto *l = new QVBoxLayout(p);
        auto *kinds = new QHBoxLayout;
        PieBtn = radio("Круговая", kinds);
        BarBtn = radio("Столбиковая", kinds);
        kinds->addStretch();
        l->addLayout(kinds);
        auto *marks = new QGroupBox(QStringLiteral("Метки"));
        auto *ml = new QHBoxLayout(marks);
        MarksVisible = new QCheckBox(QStringLiteral("Показывать"));
        MarksStyle = combo({"Значение", "Процент", "Шифр", "Шифр и процент", "Шифр и значение"});
        MarksFontBtn = new QPushButton(QStringLiteral("Шрифт"));
        ml->addWidget(MarksVisible);
        ml->addWidget(MarksStyle);
        ml->addWidget(MarksFontBtn);
        l->addWidget(marks);
        auto *legend = new QGroupBox(QStringLiteral("Легенда"));
        auto *ll = new QGridLayout(legend);
        LegendVisible = new QCheckBox(QStringLiteral("Показывать"));
        LegendText = combo({"Шифр параметра", "Значение и шифр параметра", "Шифр и значение параметра",
                            "Процент и шифр параметра", "Шифр и процент параметра"});
        LegendFontBtn = new QPushButton(QStringLiteral("Шрифт"));
        LegendAlign = combo({"Слева", "Справа", "Сверху", "Снизу"});
        LegendColor = new TColorPanel;
        LegendFrame = new TColorPanel;
        LegendShadow = new TColorPanel;
        ll->addWidget(LegendVisible, 0, 0);
        ll->addWidget(LegendText, 0, 1, 1, 2);
        ll->addWidget(LegendFontBtn, 0, 3);
        ll->addWidget(new QLabel(QStringLiteral("Положение")), 1, 0);
        ll->addWidget(LegendAlign, 1, 1);
        ll->addWidget(new QLabel(QStringLiteral("Фон")), 2, 0);
        ll->addWidget(LegendColor, 2, 1);
        ll->addWidget(new QLabel(QStringLiteral("Рамка")), 3, 0);
        ll->addWidget(LegendFrame, 3, 1);
        ll->addWidget(new QLabel(QStringLiteral("Тень")), 4, 0);
        ll->addWidget(LegendShadow, 4, 1);
        l->addWidget(legend);
        auto *back = new QHBoxLayout;
        back->addWidget(new QLabel(QStringLiteral("Фон")));
        BackColor = new TColorPanel;
        back->addWidget(BackColor);
        Border = new QCheckBox(QStringLiteral("Показать рамку"));
        back->addWidget(Border);
        back->addStretch();
        l->addLayout(back);
        l->addStretch();
    }
    // "Круговая"
    {
        QWidget *p = addPage("Круговая");
        auto *l = new QFormLayout(p);
        PieType = combo({"Эллипс", "Круг"});
        l->addRow(QStringLiteral("Вид"), PieType);
    }
    // "Столбиковая"
    {
        QWidget *p = addPage("Столбиковая");
        auto *l = new QFormLayout(p);
        BarOrientation = combo({"Вертикальная", "Горизонтальная"});
        BarStyle = combo({"Прямоугольники", "Пирамиды", "Инв. пирамиды", "Цилиндры", "Эллипсы", "Стрелки"});
        ShowAxis = new QCheckBox(QStringLiteral("Показывать оси и сетку"));
        l->addRow(QStringLiteral("Ориентация"), BarOrientation);
        l->addRow(QStringLiteral("Вид"), BarStyle);
        l->addRow(ShowAxis);
    }
    // "Параметры"
    {
        QWidget *p = addPage("Параметры");
        auto *l = new QVBoxLayout(p);
        List = new QTreeWidget;
        List->setRootIsDecorated(false);
        // Several rows can be picked at once for deletion; PointProperties() works on the current
        // row alone.
        List->setSelectionMode(QAbstractItemView::ExtendedSelection);
        List->setEditTriggers(QAbstractItemView::NoEditTriggers);
        List->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Тип"), QStringLiteral("Цвет")});
        List->setColumnWidth(0, 150);
        List->setColumnWidth(1, 100);
        List->setColumnWidth(2, 43);
        // The view does not take ownership of a delegate, so List is passed as its parent and
        // deletes it.
        List->setItemDelegate(new SwatchDelegate(List));
        l->addWidget(List);
        auto *b = new QHBoxLayout;
        AddBtn = new QPushButton(QStringLiteral("Д&обавить"));
        DeleteBtn = new QPushButton(QStringLiteral("&Удалить"));
        PropsBtn = new QPushButton(QStringLiteral("&Свойства"));
        b->addWidget(AddBtn);
        b->addWidget(DeleteBtn);
        b->addWidget(PropsBtn);
        b->addStretch();
        l->addLayout(b);
    }
    // "Заголовок"
    {
        QWidget *p = addPage("Заголовок");
        auto *l = new QGridLayout(p);
        TitleVisible = new QCheckBox(QStringLiteral("Показывать"));
        TitleMemo = new QPlainTextEdit;
        TitleFontBtn = new QPushButton(QStringLiteral("Шрифт"));
        TitleColor = new TColorPanel;
        TitleAlign = combo({"Слева", "Справа", "Центр"});
        TitleTransparent = new QCheckBox(QStringLiteral("Прозрачный фон"));
        l->addWidget(TitleVisible, 0, 0);
        l->addWidget(TitleMemo, 1, 0, 1, 3);
        l->addWidget(TitleFontBtn, 2, 0);
        l->addWidget(new QLabel(QStringLiteral("Фон")), 2, 1);
        l->addWidget(TitleColor, 2, 2);
        l->addWidget(new QLabel(QStringLiteral("Выравнивание")), 3, 0);
        l->addWidget(TitleAlign, 3, 1);
        l->addWidget(TitleTransparent, 4, 0, 1, 2);
    }
    // "3D"
    {
        QWidget *p = addPage("3D");
        auto *l = new QGridLayout(p);
        View3D = new QCheckBox(QStringLiteral("3D"));
        Orthogonal = new QCheckBox(QStringLiteral("Ортогональность"));
        ZoomText = new QCheckBox(QStringLiteral("Масштабировать текст"));
        Zoom = makeScroll(1, 500);
        // An angle outside 270..360 in the chart shows as the nearer end of the bar. The chart
        // keeps its own angle until the user moves the bar.
        Rotation = makeScroll(270, 360);
        Elevation = makeScroll(270, 360);
        Perspective = makeScroll(0, 100);
        ZoomLabel = new QLabel;
        RotationLabel = new QLabel;
        ElevationLabel = new QLabel;
        PerspectiveLabel = new QLabel;
        Percent3D = new QSpinBox;
        Percent3D->setRange(1, 100);
        Percent3D->setSingleStep(5);
        l->addWidget(View3D, 0, 0);
        l->addWidget(Orthogonal, 1, 0);
        l->addWidget(ZoomText, 2, 0);
        int row = 3;
        // One pass per scroll bar lays out caption, bar and value label in rows 3 to 6, leaving
        // row at 7 for the 3D percent line.
        for (auto [caption, bar, label] : {std::tuple{"Масштаб", Zoom, ZoomLabel}, {"Поворот", Rotation, RotationLabel},
                                           {"Наклон", Elevation, ElevationLabel},
                                           {"Перспектива", Perspective, PerspectiveLabel}}) {
            l->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
            l->addWidget(bar, row, 1);
            l->addWidget(label, row, 2);
            ++row;
        }
        l->addWidget(new QLabel(QStringLiteral("3D%")), row, 0);
        l->addWidget(Percent3D, row, 1);
        // The empty row below takes the spare height, since the stack is as tall as its tallest
        // page.
        l->setRowStretch(row + 1, 1);
    }

    CloseBtn = new QPushButton(QStringLiteral("Закрыть"));
    auto *top = new QHBoxLayout;
    top->addWidget(Tree);
    top->addWidget(Pages, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    // The dialog follows its size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // No handler is connected yet, so loading the controls cannot write half-loaded values back to
    // the diagram. It also means that fill() must itself do what a handler would, such as setting
    // label texts and choosing the page.
    fill();

    // Handlers.
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *i) { selectNode(i); });
    // Opens a collapsed branch again at once, so the pie or bar node stays reachable.
    connect(Tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *i) { i->setExpanded(true); });
    // The closing state is recorded before the dialog is accepted, and LaunchOptions() compares it
    // later. Escape comes through here too.
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        cur_ = Snapshot();
        QDialog::accept();
    });
    // One button of the pair is enough: a switch toggles both, and typeChanged() reads the checked
    // state itself. Connecting both would run it twice.
    connect(TypeOperative, &QRadioButton::toggled, this, [this](bool) { if (!filling_) typeChanged(true); });
    for (int i = 0; i < 6; ++i)
        connect(Stat[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A switch fires for the button going off as well as for the one going on; the latter
            // carries the new choice.
            if (on && !filling_)
                d_->HistDiagQueryType = static_cast<THistDiagQueryType>(i);
        });
    // Fires in both directions, so choosing either period button reaches periodChanged() through
    // this one signal.
    connect(LastBtn, &QRadioButton::toggled, this, [this](bool) { if (!filling_) periodChanged(); });
    connect(Minutes, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (filling_)
            return;
        // Setting the corrected number calls this handler again, and that inner call stores it,
        // hence the return. 2000 becomes 1439 and 0 becomes 1, so the gap stays above zero and
        // below one day.
        if (v >= 1440 || v <= 0) {
            Minutes->setValue(v >= 1440 ? 1439 : 1);
            return;
        }
        // The gap is a fraction of a day: 90 minutes give 1 / 24 + 30 / 1440 = 0.0625.
        d_->HistGap = (v / 60) / 24.0 + (v % 60) / 1440.0;
    });
    // The same field as for Minutes, here holding a time of day as a fraction: 06:00:00 is
    // 21600000 / 86400000 = 0.25. HistDiagQueryGapType says which reading applies.
    connect(StartTime, &QTimeEdit::timeChanged, this, [this](const QTime &t) {
        if (!filling_)
            d_->HistGap = t.msecsSinceStartOfDay() / 86400000.0;
    });
    // The box's range of 1 to 1500 fits the 16-bit argument, so the cast loses nothing.
    connect(Refresh, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!filling_)
            d_->SetHistRefreshTime(static_cast<uint16_t>(v));
    });
    // clicked comes from the user and not from setChecked(), so these two need no filling_ test.
    connect(PieBtn, &QRadioButton::clicked, this, [this] { viewButtons(true); });
    connect(BarBtn, &QRadioButton::clicked, this, [this] { viewButtons(true); });
    // Series() may be null, so the series handlers test it before each use and then write nothing.
    // fill() shows defaults in that case.
    connect(MarksVisible, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_ && d_->Series())
            d_->Series()->setMarksVisible(on);
    });
    // A combo box reports -1 when it has no current item, which must not reach the ordinal
    // conversion.
    connect(MarksStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (!filling_ && d_->Series() && i >= 0)
            d_->Series()->setMarksStyle(chart::marksStyleFromOrdinal(i));
    });
    // The font dialog is supplied by the host; without it the button does nothing. The copy f
    // carries the current font in and the chosen one out, and is stored just when the user
    // confirms.
    connect(MarksFontBtn, &QPushButton::clicked, this, [this] {
        TFont f = d_->MarksFont();
        if (JVFontDialog && JVFontDialog->SelectFont(f)) {
            d_->SetMarksFont(f);
            // Snapshot() holds no fonts, so without this flag a change of font alone would go
            // unreported.
            changed_ = true;
        }
    });
    connect(LegendVisible, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            d_->Chart()->legend()->setVisible(on);
    });
    connect(LegendText, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (!filling_ && i >= 0)
            d_->Chart()->legend()->setPieTextStyle(chart::pieLegendStyleFromOrdinal(i));
    });
    connect(LegendFontBtn, &QPushButton::clicked, this, [this] {
        TFont f = d_->LegendFont();
        if (JVFontDialog && JVFontDialog->SelectFont(f)) {
            d_->SetLegendFont(f);
            changed_ = true;
        }
    });
    connect(LegendAlign, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (!filling_ && i >= 0)
            d_->Chart()->legend()->setAlignment(chart::legendAlignmentFromOrdinal(i));
    });
    // The panel is repainted from the diagram's own value and not from c, so it shows the colour
    // in force whether the choice was confirmed or dropped.
    LegendColor->clicked = [this] {
        TColor c = d_->LegendColor();
        if (chooseColor(c))
            d_->SetLegendColor(c);
        LegendColor->SetColor(d_->LegendColor());
    };
    LegendFrame->clicked = [this] {
        TColor c = d_->LegendFrameColor();
        if (chooseColor(c))
            d_->SetLegendFrameColor(c);
        LegendFrame->SetColor(d_->LegendFrameColor());
    };
    LegendShadow->clicked = [this] {
        TColor c = d_->LegendShadowColor();
        if (chooseColor(c))
            d_->SetLegendShadowColor(c);
        LegendShadow->SetColor(d_->LegendShadowColor());
    };
    BackColor->clicked = [this] {
        TColor c = d_->BackColor();
        if (chooseColor(c)) {
            d_->SetBackColor(c);
            BackColor->SetColor(c);
        }
    };
    connect(Border, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            d_->SetShowBorder(on);
    });
    connect(PieType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (!filling_ && d_->Series())
            d_->Series()->setCircled(i == 1);
    });
    // The box has no pie entry, so its index is one less than the TDiagView value: item 0 selects
    // view 1 and item 1 view 2. fill() and viewButtons() subtract the same 1.
    connect(BarOrientation, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (!filling_ && i >= 0)
            d_->ChangeDiagramType(static_cast<TDiagView>(i + 1));
    });
    connect(BarStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (!filling_ && d_->Series() && i >= 0)
            d_->Series()->setBarStyle(chart::barStyleFromOrdinal(i));
    });
    connect(ShowAxis, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_)
            return;
        d_->isShowAxis = on;
        d_->ShowHideAxisWalls(true);
        UpdateDiagramOptions();
    });
    // Goes through titleMemoChanged(), which takes over the memo's text and applies the title with
    // the new visibility.
    connect(TitleVisible, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_)
            return;
        d_->isShownTitle = on;
        titleMemoChanged();
    });
    connect(TitleMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_)
            titleMemoChanged();
    });
    connect(TitleFontBtn, &QPushButton::clicked, this, [this] {
        TFont f = d_->TitleFont;
        if (JVFontDialog && JVFontDialog->SelectFont(f)) {
            d_->TitleFont = f;
            // The memo shows the text in the title's own font, as a preview.
            TitleMemo->setFont(f.toQFont());
            changed_ = true;
            UpdateDiagramOptions();
        }
    });
    TitleColor->clicked = [this] {
        TColor c = d_->TitleColor;
        if (chooseColor(c)) {
            d_->TitleColor = c;
            TitleColor->SetColor(c);
            UpdateDiagramOptions();
        }
    };
    connect(TitleAlign, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (filling_ || i < 0)
            return;
        d_->TitleAlignment = i;
        // The stored number follows the combo order: 0 left, 1 right, 2 centre. The memo's text is
        // aligned the same way.
        TitleMemo->document()->setDefaultTextOption(
            QTextOption(i == 0 ? Qt::AlignLeft : i == 1 ? Qt::AlignRight : Qt::AlignHCenter));
        UpdateDiagramOptions();
    });
    connect(TitleTransparent, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_)
            return;
        d_->TitleBrushStyle = on ? 1 : 0;
        UpdateDiagramOptions();
    });
    connect(View3D, &QCheckBox::clicked, this, [this] { view3DChanged(true); });
    // View3D is copied, altered in one field and set back whole, so the other 3D settings survive.
    // The refresh afterwards is needed because the orthogonal flag decides which scroll bars are
    // enabled.
    connect(Orthogonal, &QCheckBox::clicked, this, [this](bool on) {
        chart::Chart::View3D v = d_->Chart()->view3D();
        v.orthogonal = on;
        d_->Chart()->setView3D(v);
        view3DChanged(false);
    });
    connect(ZoomText, &QCheckBox::clicked, this, [this](bool on) {
        chart::Chart::View3D v = d_->Chart()->view3D();
        // The check box knows two states of a numeric setting: it writes 100 or 0, and on loading
        // it treats any non-zero number as checked.
        v.zoomText = on ? 100 : 0;
        d_->Chart()->setView3D(v);
    });
    // The pointer to a member lets one handler serve four scroll bars, each changing its own field
    // of View3D.
    auto bar3D = [this](QScrollBar *bar, QLabel *label, int chart::Chart::View3D::*field, const char *suffix) {
        connect(bar, &QScrollBar::valueChanged, this, [this, label, field, suffix](int v) {
            // The label is set before the filling_ test, so it follows the bar even when
            // view3DChanged() moves it; just the write to the chart is skipped.
            label->setText(QString::number(v) + QString::fromUtf8(suffix));
            if (filling_)
                return;
            chart::Chart::View3D view = d_->Chart()->view3D();
            view.*field = v;
            d_->Chart()->setView3D(view);
        });
    };
    bar3D(Zoom, ZoomLabel, &chart::Chart::View3D::zoom, "%");
    bar3D(Rotation, RotationLabel, &chart::Chart::View3D::rotation, "");
    bar3D(Elevation, ElevationLabel, &chart::Chart::View3D::elevation, "");
    bar3D(Perspective, PerspectiveLabel, &chart::Chart::View3D::perspective, "");
    connect(Percent3D, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (filling_)
            return;
        chart::Chart::View3D view = d_->Chart()->view3D();
        view.chart3dPercent = v;
        d_->Chart()->setView3D(view);
    });
    connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { PointProperties(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddPoints(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeletePoints(); });
    connect(PropsBtn, &QPushButton::clicked, this, [this] { PointProperties(); });
}

// Copies the state of the diagram, its chart and its series into the controls, then lets the
// refresh methods enable, name and select what depends on that state. It appends to List without
// clearing it, so it is meant to run once per form.
void TDOptionsForm::fill() {
    filling_ = true;
    chart::Chart *c = d_->Chart();
    chart::ChartSeries *s = d_->Series();
    chart::ChartLegend *lg = c->legend();
    LegendVisible->setChecked(lg->visible());
    LegendText->setCurrentIndex(static_cast<int>(lg->pieTextStyle()));
    LegendAlign->setCurrentIndex(static_cast<int>(lg->alignment()));
    LegendColor->SetColor(d_->LegendColor());
    LegendFrame->SetColor(d_->LegendFrameColor());
    LegendShadow->SetColor(d_->LegendShadowColor());
    Border->setChecked(d_->BorderShown());
    BackColor->SetColor(d_->BackColor());
    MarksVisible->setChecked(s && s->marksVisible());
    MarksStyle->setCurrentIndex(s ? static_cast<int>(s->marksStyle()) : 0);
    PieBtn->setChecked(d_->diagram_view == dvPie);
    BarBtn->setChecked(d_->diagram_view != dvPie);
    // Controls of the other view stay at their first item. When the user switches from pie to
    // bars, viewButtons() loads the axis box and the orientation.
    if (d_->diagram_view != dvPie) {
        BarOrientation->setCurrentIndex(d_->diagram_view - 1);
        BarStyle->setCurrentIndex(s ? static_cast<int>(s->barStyle()) : 0);
        ShowAxis->setChecked(d_->isShowAxis);
    } else {
        PieType->setCurrentIndex(s && s->circled() ? 1 : 0);
    }
    TitleVisible->setChecked(d_->isShownTitle);
    TitleMemo->setPlainText(d_->TitleStrings.join(QLatin1Char('\n')));
    c->title()->setLines(d_->TitleStrings);
    TitleMemo->setFont(d_->TitleFont.toQFont());
    QPalette memo = TitleMemo->palette();
    memo.setColor(QPalette::Base, ToQColor(d_->TitleColor));
    TitleMemo->setPalette(memo);
    TitleColor->SetColor(d_->TitleColor);
    TitleAlign->setCurrentIndex(d_->TitleAlignment);
    TitleTransparent->setChecked(d_->TitleBrushStyle == 1);
    const chart::Chart::View3D &v = c->view3D();
    Orthogonal->setChecked(v.orthogonal);
    ZoomText->setChecked(v.zoomText != 0);
    Percent3D->setValue(v.chart3dPercent);
    Zoom->setValue(v.zoom);
    // Set by hand because the scroll bar's handler, which would write the label, is not connected
    // yet. The same holds for the labels below.
    ZoomLabel->setText(QString::number(v.zoom) + QLatin1Char('%'));
    Rotation->setValue(v.rotation);
    RotationLabel->setText(QString::number(v.rotation));
    Elevation->setValue(v.elevation);
    ElevationLabel->setText(QString::number(v.elevation));
    Perspective->setValue(v.perspective);
    PerspectiveLabel->setText(QString::number(v.perspective));
    View3D->setChecked(v.view3D);
    TypeOperative->setChecked(d_->DiagramType == dtOperative);
    TypeHistory->setChecked(d_->DiagramType == dtHistory);
    // HistDiagQueryType is used as an index, so it must lie in 0..5.
    Stat[d_->HistDiagQueryType]->setChecked(true);
    LastBtn->setChecked(d_->HistDiagQueryGapType == hdqgtDynamicStart);
    FromBtn->setChecked(d_->HistDiagQueryGapType == hdqgtStaticStart);
    // Whole days are dropped and the rest is rounded to minutes: 1.0625 gives 0.0625 * 1440 = 90.
    // Rounding can reach a full day, as 0.9999 gives 1439.856 and so 1440; the remainder turns
    // that into 0.
    const int minutes = static_cast<int>(std::lround((d_->HistGap - std::floor(d_->HistGap)) * 1440)) % 1440;
    Minutes->setValue(minutes);
    // The same in milliseconds. QTime accepts 0 to 86399999, so a result rounded up to 86400000
    // must wrap to midnight.
    StartTime->setTime(QTime::fromMSecsSinceStartOfDay(
        static_cast<int>(std::lround((d_->HistGap - std::floor(d_->HistGap)) * 86400000.0)) % 86400000));
    Refresh->setValue(d_->HistRefreshTime);
    filling_ = false;

    // These need the buttons loaded above: typeChanged() reads TypeHistory, LastBtn and FromBtn to
    // decide what is enabled.
    typeChanged(false);
    view3DChanged(false);
    nameViewNode();
    Tree->setCurrentItem(Tree->topLevelItem(0));
    // The selection signal is not connected yet, so the page is chosen by a direct call.
    selectNode(Tree->topLevelItem(0));
    for (int i = 0; i < static_cast<int>(d_->Points.size()); ++i)
        AddToListView(i);
}

// The state against which later edits are measured. The constructor has filled the controls by
// now, so loading them does not count as a change.
void TDOptionsForm::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    was_ = Snapshot();
}

// QDialog would reject the dialog on Escape and skip the closing snapshot, so the key is passed on
// as a click of the close button.
void TDOptionsForm::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        CloseBtn->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Puts the state of the controls into one string, so two states can be compared with a single
// test. An edit that is undone before closing gives the same text and counts as no change. A new
// control must be added here, or set changed_ in its handler, for its edits to be noticed.
QString TDOptionsForm::Snapshot() const {
    QStringList s;
    QStringList rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *r = List->topLevelItem(i);
        // One line per point with name, type and colour. Adding, deleting or recolouring a point
        // alters this text.
        rows << r->text(0) + QLatin1Char('\t') + r->text(1) + QLatin1Char('\t') +
                    QString::number(r->data(2, kColorRole).toInt());
    }
    s << rows.join(QLatin1Char('\n'));
    auto index = [](const QComboBox *c) { return QString::number(c->currentIndex()); };
    auto check = [](const QAbstractButton *b) { return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    auto color = [](const TColorPanel *p) { return QString::number(p->Color().Value); };
    s << index(PieType) << index(BarOrientation) << index(BarStyle) << check(ShowAxis) << check(TitleVisible)
      << TitleMemo->toPlainText() << index(TitleAlign) << check(TitleTransparent) << check(View3D)
      << QString::number(Percent3D->value()) << check(Orthogonal) << check(ZoomText) << QString::number(Zoom->value())
      << QString::number(Rotation->value()) << QString::number(Elevation->value())
      << QString::number(Perspective->value()) << check(LegendVisible) << index(LegendText) << index(LegendAlign)
      << color(LegendColor) << color(LegendFrame) << color(LegendShadow) << check(Border) << color(BackColor)
      << check(MarksVisible) << index(MarksStyle) << check(PieBtn) << check(BarBtn)
      << (TypeHistory->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    int stat = 0;
    for (int i = 0; i < 6; ++i)
        if (Stat[i]->isChecked())
            stat = i;
    s << QString::number(stat) << check(LastBtn) << QString::number(Minutes->value()) << check(FromBtn)
      << StartTime->time().toString(QStringLiteral("HH:mm:ss")) << QString::number(Refresh->value());
    // The unit separator is a control character that is not normally typed, so text in the title
    // is unlikely to be mistaken for a field border.
    return s.join(QLatin1Char('\x1f'));
}

// Returns false when the host has supplied no colour dialog or the user cancels; callers store c
// just on true.
bool TDOptionsForm::chooseColor(TColor &c) {
    return JVColorDialog && JVColorDialog->SelectColor(c);
}

// The tree passes null when it has no current item; the page then stays as it is.
void TDOptionsForm::selectNode(QTreeWidgetItem *item) {
    if (!item)
        return;
    int page = item->data(0, Qt::UserRole).toInt();
    if (item == viewChild_)
        page = d_->diagram_view == dvPie ? pgPie : pgBar;
    Pages->setCurrentIndex(page);
}

// Must run after the view may have changed. If the node is already current, renaming it sends no
// selection signal, so the page is switched by hand.
void TDOptionsForm::nameViewNode() {
    viewChild_->setText(0, d_->diagram_view == dvPie ? QStringLiteral("Круговая") : QStringLiteral("Столбиковая"));
    if (Tree->currentItem() == viewChild_)
        selectNode(viewChild_);
}

// Enables the history controls to match the type buttons. With byUser set and a different type it
// also empties the diagram.
void TDOptionsForm::typeChanged(bool byUser) {
    const TDiagType type = TypeHistory->isChecked() ? dtHistory : dtOperative;
    const bool history = type == dtHistory;
    for (QWidget *w : std::initializer_list<QWidget *>{StatGroup, PeriodGroup, LastBtn, FromBtn, RefreshLabel, Refresh,
                                                       RefreshUnits, MinutesLabel, StartLabel})
        w->setEnabled(history);
    // Just one of the two period inputs is open at a time, and neither in an operative diagram.
    Minutes->setEnabled(history && LastBtn->isChecked());
    StartTime->setEnabled(history && FromBtn->isChecked());
    // Operative points are passports and history points are archive parameters, so points of one
    // type cannot be kept for the other. The list is cleared together with Points to keep the
    // indexes equal, and the new type is stored before the chart is rebuilt with its present view.
    if (byUser && type != d_->DiagramType) {
        d_->DiagramType = type;
        d_->Points.clear();
        List->clear();
        d_->ChangeDiagramType(d_->diagram_view);
    }
    d_->DiagramType = type;
}

// HistGap is kept when the period kind changes and is merely read in another way: 0.25 is either
// the last 360 minutes or a start at 06:00. Both inputs are reloaded from it.
void TDOptionsForm::periodChanged() {
    d_->HistDiagQueryGapType = LastBtn->isChecked() ? hdqgtDynamicStart : hdqgtStaticStart;
    // Keeps the handlers from storing these values back; the minutes are rounded and would drop
    // the seconds of a start time.
    filling_ = true;
    const double tod = d_->HistGap - std::floor(d_->HistGap);
    Minutes->setValue(static_cast<int>(std::lround(tod * 1440)) % 1440);
    StartTime->setTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::lround(tod * 86400000.0)) % 86400000));
    filling_ = false;
    // Swaps which of the two inputs is enabled, now that the period kind is different.
    typeChanged(false);
}

// The view is changed just when it differs from the buttons. Clicking the bar button again
// therefore leaves a horizontal diagram horizontal; coming from a pie, it starts as dvBar.
void TDOptionsForm::viewButtons(bool byUser) {
    if (PieBtn->isChecked() && d_->diagram_view != dvPie)
        d_->ChangeDiagramType(dvPie);
    else if (BarBtn->isChecked() && d_->diagram_view == dvPie)
        d_->ChangeDiagramType(dvBar);
    if (byUser) {
        if (BarBtn->isChecked()) {
            // Without the flag, setting the orientation would call ChangeDiagramType() a second
            // time from that box's handler.
            filling_ = true;
            ShowAxis->setChecked(d_->isShowAxis);
            BarOrientation->setCurrentIndex(d_->diagram_view - 1);
            filling_ = false;
            d_->ShowHideAxisWalls(true);
            UpdateDiagramOptions();
        }
        // Pies and bars allow different 3D settings, so the enabled state is worked out anew.
        view3DChanged(false);
    }
    nameViewNode();
}

// With byUser set, the check box is first written to the chart; in both cases the 3D controls are
// then refreshed from the chart.
void TDOptionsForm::view3DChanged(bool byUser) {
    chart::Chart *c = d_->Chart();
    if (byUser) {
        chart::Chart::View3D v = c->view3D();
        v.view3D = View3D->isChecked();
        c->setView3D(v);
    }
    const chart::Chart::View3D v = c->view3D();
    const bool on = v.view3D;
    // Each setValue() below would otherwise send a View3D back to the chart while the controls are
    // half updated.
    filling_ = true;
    if (on) {
        Zoom->setEnabled(true);
        Percent3D->setEnabled(true);
        ZoomText->setEnabled(true);
        Percent3D->setValue(v.chart3dPercent);
        ZoomText->setChecked(v.zoomText != 0);
        Rotation->setValue(v.rotation);
        Elevation->setValue(v.elevation);
        Perspective->setValue(v.perspective);
        // A pie can be tilted and given perspective but not turned, and has no orthogonal mode
        // here. For bars the three angle and perspective controls are open just while the
        // orthogonal mode is off.
        if (d_->diagram_view == dvPie) {
            Orthogonal->setEnabled(false);
            Rotation->setEnabled(false);
            Elevation->setEnabled(true);
            Perspective->setEnabled(true);
        } else {
            Orthogonal->setEnabled(true);
            Orthogonal->setChecked(v.orthogonal);
            Rotation->setEnabled(!v.orthogonal);
            Elevation->setEnabled(!v.orthogonal);
            Perspective->setEnabled(!v.orthogonal);
        }
    } else {
        // The controls keep their values while disabled, and the chart keeps its settings, so
        // switching 3D on again restores them.
        for (QWidget *w : std::initializer_list<QWidget *>{Orthogonal, ZoomText, Zoom, Rotation, Elevation, Perspective,
                                                           Percent3D})
            w->setEnabled(false);
    }
    filling_ = false;
    d_->ShowHideAxisWalls(true);
}

// Takes the memo's text as the title, one string per line, and applies it.
void TDOptionsForm::titleMemoChanged() {
    QStringList lines = TitleMemo->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty text gives a list with one empty string, not an empty list. Clearing it
    // makes an empty memo mean a title without lines.
    if (TitleMemo->toPlainText().isEmpty())
        lines.clear();
    d_->TitleStrings = lines;
    UpdateDiagramOptions();
}

// Title text, font, colour and the like are plain fields of the diagram; handlers that change them
// call this so that the chart takes them over.
void TDOptionsForm::UpdateDiagramOptions() {
    d_->ApplyTitle();
}

// Acts on the diagram alone. The caller must drop the list row with the same index through
// DelFromListView().
bool TDOptionsForm::DeletePieOrBar(int index) {
    return d_->DeletePieOrBar(index);
}

// The row is appended at the end and index is not used, so points must be added in the order of
// Points.
void TDOptionsForm::AddToListView(int index) {
    auto *row = new QTreeWidgetItem(List);
    // Gives the row a colour before ReplaceInListView(), which may return without setting one.
    row->setData(2, kColorRole, 0);
    Q_UNUSED(index);
    ReplaceInListView(List->topLevelItemCount() - 1);
}

// takeTopLevelItem() hands the row over to the caller, so it must be deleted here. For an index
// out of range it returns null, and deleting null does nothing.
void TDOptionsForm::DelFromListView(int index) {
    delete List->takeTopLevelItem(index);
}

// Rewrites the three columns from the point with the same index; does nothing when the row or the
// point does not exist.
void TDOptionsForm::ReplaceInListView(int index) {
    QTreeWidgetItem *row = List->topLevelItem(index);
    if (!row || index >= static_cast<int>(d_->Points.size()))
        return;
    const TParDiagramOptions &p = d_->Points[static_cast<size_t>(index)];
    row->setText(0, p.SeriesName);
    TPasspInfo info;
    // The type name comes from the host. Without a picker, or when it does not know the passport,
    // the column stays empty.
    row->setText(1, JVParamPicker && JVParamPicker->GetPasspInfo(&p.Passp.Head, &info) ? info.PasspTypeName : QString());
    row->setData(2, kColorRole, p.SeriesColor.Value);
}

void TDOptionsForm::AddPoints() {
    const bool history = d_->DiagramType == dtHistory;
    // New points go to the end, so the old size is the index of the first one: with 3 points and 2
    // added, the new ones are 3 and 4.
    const int before = static_cast<int>(d_->Points.size());
    const int added = MultiAddPassports(d_->Points, history);
    // A single new point is opened for editing at once. Its result is not needed, as the point
    // stays in either case.
    if (added == 1)
        ChangeProperties(d_->Points, before, false, history, x(), y());
    // Rows are made after the dialog, so they show the name and colour set there.
    for (int i = before; i < static_cast<int>(d_->Points.size()); ++i)
        AddToListView(i);
    if (added > 0)
        d_->BFillSampleValues();
}

void TDOptionsForm::DeletePoints() {
    QList<int> rows;
    for (QTreeWidgetItem *i : List->selectedItems())
        rows << List->indexOfTopLevelItem(i);
    if (rows.isEmpty())
        return;
    // The selection comes in no particular order, and the loop below relies on ascending rows.
    std::sort(rows.begin(), rows.end());
    const QString text =
        rows.size() == 1
            ? QStringLiteral("Удалить график \"") + d_->Points[static_cast<size_t>(rows[0])].SeriesName +
                  QStringLiteral("\"?")
            : QStringLiteral("Удалить графики (") + QString::number(rows.size()) + QStringLiteral(")?");
    if (platform::askMessageBox(QStringLiteral("Удаление"), text, platform::MessageIcon::Question,
                                platform::MessageButtons::YesNoCancel, this,
                                platform::MessageAnswer::Yes) != platform::MessageAnswer::Yes)
        return;
    int place = 0;
    // Goes from the highest row down, so a deletion does not shift rows still to come. For rows 1
    // and 3, deleting 3 first leaves 1 in place; the other way round, 3 would have become 2.
    for (int k = rows.size() - 1; k >= 0; --k) {
        DeletePieOrBar(rows[k]);
        DelFromListView(rows[k]);
        place = rows[k];
    }
    List->clearSelection();
    if (List->topLevelItemCount() > 0) {
        // place ends as the lowest deleted row, and the row now there is selected, or the last one
        // if none is. With five rows and 3 and 4 deleted, place is 3, three rows remain and row 2
        // is chosen.
        QTreeWidgetItem *next = List->topLevelItem(std::min(place, List->topLevelItemCount() - 1));
        List->setCurrentItem(next);
        next->setSelected(true);
    }
    if (d_->Points.empty())
        d_->ChangeDiagramType(dvPie);
}

// Uses the current row, or else the first selected one, and returns when there is neither.
void TDOptionsForm::PointProperties() {
    QTreeWidgetItem *row = List->currentItem();
    if (!row && !List->selectedItems().isEmpty())
        row = List->selectedItems().front();
    if (!row)
        return;
    const int index = List->indexOfTopLevelItem(row);
    if (ChangeProperties(d_->Points, index, false, d_->DiagramType == dtHistory, x(), y())) {
        // The row shows just name, type and colour, so the snapshot could miss other properties
        // changed in the point dialog.
        changed_ = true;
        ReplaceInListView(index);
        d_->BFillSampleValues();
    }
}
