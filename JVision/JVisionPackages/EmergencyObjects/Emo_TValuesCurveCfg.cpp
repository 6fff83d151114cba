/*
 * Runs a fixed-size modal dialog that edits one TValuesCurve. The constructor builds three pages,
 * then FormShow copies the object into the widgets, into tree items holding their own point
 * copies, and into font members. Nothing reaches the object until ApplySettings writes it all
 * back. One pair of passport frames and one caption field serve the whole point list, so storeItem
 * must save them into the current item before the selection, the order or the object changes. The
 * showing_ flag keeps the initial fill from counting as an edit, and ShowValuesCurveCfg reports
 * whether settings were applied.
 */
#include "Emo_TValuesCurveCfg.h"

#include "ColorSquare.h"
#include "Emo_FramePassp.h"
#include "Emo_main.h"
#include "Platform/MessageBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <exception>

namespace emo {

namespace {

// Already contains its quotation marks, so window titles append it straight after a prefix ending
// in a space.
const QString kObjectName = QStringLiteral("\"Кривая значений\"");
const QString kError = QStringLiteral("Кривая значений - Ошибка!");

// Hands back the pointer it was given with its concrete type, so a widget can be created, named,
// positioned and stored in one expression. Ownership stays with the parent passed to the widget's
// constructor.
template <class W> W *place(W *w, const char *name, int x, int y, int width, int height) {
    // A null name leaves the object name unset; buildGraph relies on this and names some of its
    // widgets afterwards.
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

QLabel *label(QWidget *parent, const QString &text, int x, int y, int width = 110) {
    return place(new QLabel(text, parent), nullptr, x, y, width, 15);
}

// The range also clamps later setValue calls: a stored value outside min..max is shown as the
// nearest bound, and that bound is what ApplySettings then writes.
QSpinBox *spin(QWidget *parent, const char *name, int x, int y, int min, int max, int step = 1) {
    auto *s = place(new QSpinBox(parent), name, x, y, 56, 21);
    s->setRange(min, max);
    s->setSingleStep(step);
    return s;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint, int x, int y) {
    auto *b = place(new QPushButton(text, parent), name, x, y, 70, 23);
    b->setToolTip(hint);
    return b;
}

// Only the lower bound varies: the axis limits pass -1e12, while the step passes 0 and so cannot
// go negative. Precision is left at the Qt default of two decimals until the axis code calls
// setDecimals.
QDoubleSpinBox *real(QWidget *parent, const char *name, int x, int y, double min) {
    auto *s = place(new QDoubleSpinBox(parent), name, x, y, 90, 21);
    s->setRange(min, 1e12);
    return s;
}

// Position in this array is the numeric value of the style. The combo boxes are filled in this
// order, styleIndex turns a style into an index and ApplySettings casts the index back, so
// reordering entries would change which style gets saved.
const char *const kPointerStyles[] = {"Прямоугольник", "Окружность", "Треугольник", "Перевернутый треугольник",
                                      "Крестик",       "Диагональный крестик", "Звезда", "Ромб"};

// The list index of a style: none for a style outside the dialog's eight.
int styleIndex(TValuesCurve::TSeriesPointerStyle s) { return int(s) < 8 ? int(s) : -1; }

} // namespace

// Captures item pointers from top to bottom, not their texts, so comparing two snapshots detects a
// reorder even when two items read the same.
std::vector<QTreeWidgetItem *> TCurvePointsTree::Order() const {
    std::vector<QTreeWidgetItem *> items;
    for (int i = 0; i < topLevelItemCount(); ++i)
        items.push_back(topLevelItem(i));
    return items;
}

// Compares by position: A,B,C turning into B,A,C calls Moved, while dropping an item back in its
// own place leaves the vectors equal and reports nothing. Moved is optional and may be unset.
void TCurvePointsTree::NotifyIfMoved(const std::vector<QTreeWidgetItem *> &before, QTreeWidgetItem *moving) {
    if (Order() != before && Moved)
        Moved(moving);
}

// The order and the dragged item are recorded first because the base class takes the item out and
// reinserts it, which can change the current item on the way. BeforeMove also has to run before
// that, while the edit fields still belong to the dragged point.
void TCurvePointsTree::dropEvent(QDropEvent *event) {
    const std::vector<QTreeWidgetItem *> before = Order();
    QTreeWidgetItem *moving = currentItem();
    if (BeforeMove)
        BeforeMove();
    QTreeWidget::dropEvent(event);
    NotifyIfMoved(before, moving);
}

// Keeps a raw pointer to the object, which must outlive the dialog. The order of construction
// matters: the pages create the widgets and connect their signals, and FormShow comes last because
// it fills widgets of all three pages.
TfrmValuesCurveCfg::TfrmValuesCurveCfg(TValuesCurve *object, bool adding)
    : QDialog(nullptr), object_(object), adding_(adding) {
    setObjectName(QStringLiteral("frmValuesCurveCfg"));
    UseFormFont(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Children sit at absolute coordinates with no layouts, so the window size and the numbers in
    // the page builders have to change together.
    setFixedSize(530, 313);
    setWindowTitle((adding ? QStringLiteral("Добавление объекта ") : QStringLiteral("Свойства объекта ")) + kObjectName);

    ElTrTabs = place(new QListWidget(this), "ElTrTabs", 4, 4, 81, 270);
    ElTrTabs->addItems({QStringLiteral("Паспорта"), QStringLiteral("Оси"), QStringLiteral("Графики")});
    PageControl = place(new QStackedWidget(this), "PageControl", 90, 4, 436, 270);
    // Pages must be added in the order of the ElTrTabs captions, since a list row is used directly
    // as the page index. The stacked widget takes ownership of each page, which is why the
    // builders create them without a parent.
    PageControl->addWidget(buildPassps());
    PageControl->addWidget(buildAxis());
    PageControl->addWidget(buildGraph());
    connect(ElTrTabs, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports row -1 when the list has no current row; the visible page then stays.
        if (row >= 0)
            PageControl->setCurrentIndex(row);
    });

    BtnOk = place(new QPushButton(QStringLiteral("ОК"), this), "BtnOk", 290, 282, 75, 25);
    BtnOk->setDefault(true);
    BtnCncl = place(new QPushButton(QStringLiteral("Отмена"), this), "BtnCncl", 370, 282, 75, 25);
    BtnApply = place(new QPushButton(QStringLiteral("Применить"), this), "BtnApply", 450, 282, 76, 25);
    BtnApply->setEnabled(false);
    // When ApplySettings refuses the input the dialog stays open with the user's entries intact,
    // so they can be corrected.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (ApplySettings())
            accept();
    });
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnApply, &QPushButton::clicked, this, [this] {
        if (ApplySettings())
            BtnApply->setEnabled(false);
        if (adding_)
            setWindowTitle(QStringLiteral("Свойства объекта ") + kObjectName);
    });
    // Needs every widget in place: UpdateControls, called from here, touches the passport page and
    // the graph page together.
    FormShow();
}

// Closes the picker's passport window along with the dialog. Exceptions are swallowed because one
// leaving a destructor would terminate the program.
TfrmValuesCurveCfg::~TfrmValuesCurveCfg() {
    try {
        if (HostPicker)
            HostPicker->ClosePasspInfo();
    } catch (...) {
    }
}

QWidget *TfrmValuesCurveCfg::buildPassps() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetPassps"));
    ChBoxShowSettings = place(new QCheckBox(QStringLiteral("Отображать уставки"), page), "ChBoxShowSettings", 4, 2, 420, 17);
    ChBoxAutoBottomAxisLabels =
        place(new QCheckBox(QStringLiteral("Автоматические подписи под нижней осью (1, 2, 3, ...)"), page),
              "ChBoxAutoBottomAxisLabels", 4, 20, 420, 17);
    label(page, QStringLiteral("Список паспортов:"), 4, 42);
    ToolBarPasspList = place(new QToolBar(page), "ToolBarPasspList", 2, 58, 26, 206);
    ToolBarPasspList->setOrientation(Qt::Vertical);
    ToolBarPasspList->setIconSize(QSize(16, 16));
    ElTrCurvePoints = place(new TCurvePointsTree(page), "ElTrCurvePoints", 30, 58, 130, 206);
    ElTrCurvePoints->setHeaderHidden(true);
    ElTrCurvePoints->setRootIsDecorated(false);
    ElTrCurvePoints->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the user reorder points by dragging. The tree hooks set further down save the edits
    // before the drop and refresh the buttons after it.
    ElTrCurvePoints->setDragDropMode(QAbstractItemView::InternalMove);
    ElTrCurvePoints->setContextMenuPolicy(Qt::CustomContextMenu);

    // Splits a hint at the bar: the part before it becomes the tooltip and the part after it the
    // status text. With no bar, indexOf gives -1, left(-1) returns the whole string and mid(0)
    // does too, so both texts would be identical.
    auto action = [this](const char *name, const QString &caption, const QString &hint, QStyle::StandardPixmap icon) {
        auto *a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        const int bar = int(hint.indexOf(QLatin1Char('|')));
        a->setToolTip(hint.left(bar));
        a->setStatusTip(hint.mid(bar + 1));
        return a;
    };
    actAddCurvePoint = action("actAddCurvePoint", QStringLiteral("Добавить"),
                              QStringLiteral("Добавить паспорта|Добавить паспорта в список"), QStyle::SP_FileDialogNewFolder);
    actDelCurvePoint = action("actDelCurvePoint", QStringLiteral("Удалить"),
                              QStringLiteral("Удалить паспорт|Удалить выделенный паспорт из списка"), QStyle::SP_TrashIcon);
    actUp = action("actUp", QStringLiteral("Переместить вверх"),
                   QStringLiteral("Переместить вверх|Переместить выделенный паспорт вверх"), QStyle::SP_ArrowUp);
    actDown = action("actDown", QStringLiteral("Переместить вниз"),
                     QStringLiteral("Переместить вниз|Переместить выделенный паспорт вниз"), QStyle::SP_ArrowDown);
    // No point is selected yet. From FormShow onwards UpdateControls decides the state of these
    // three actions.
    actDelCurvePoint->setEnabled(false);
    actUp->setEnabled(false);
    actDown->setEnabled(false);
    // The toolbar and the context menu share the same QAction objects, so enabling or disabling an
    // action changes both at once.
    ToolBarPasspList->addAction(actAddCurvePoint);
    ToolBarPasspList->addAction(actDelCurvePoint);
    ToolBarPasspList->addSeparator();
    ToolBarPasspList->addAction(actUp);
    ToolBarPasspList->addAction(actDown);
    PpMenuPasspList = new QMenu(this);
    PpMenuPasspList->setObjectName(QStringLiteral("PpMenuPasspList"));
    PpMenuPasspList->addAction(actAddCurvePoint);
    PpMenuPasspList->addAction(actDelCurvePoint);
    PpMenuPasspList->addSeparator();
    PpMenuPasspList->addAction(actUp);
    PpMenuPasspList->addAction(actDown);

    framePsp = place(new TframePassp(page), "framePsp", 166, 40, 260, 100);
    framePsp->SetCaption(QStringLiteral(" Паспорт "));
    framePsp->BtnParamPicker->hide();
    framePspSet = place(new TframePassp(page), "framePspSet", 166, 142, 260, 100);
    framePspSet->SetCaption(QStringLiteral(" Паспорт-уставка "));
    LblBottomAxisLabel = label(page, QStringLiteral("Подпись под нижней осью"), 166, 246, 158);
    EdBottomAxisLabel = place(new QLineEdit(page), "EdBottomAxisLabel", 326, 243, 100, 21);
    EdBottomAxisLabel->setMaxLength(100);

    // These callbacks only mark the dialog as changed. The edited values stay in the frames until
    // storeItem copies them into the current item.
    framePsp->SetOnChange([this](QObject *) { EnableApply(); });
    framePspSet->SetOnChange([this](QObject *) { EnableApply(); });
    connect(ChBoxShowSettings, &QCheckBox::toggled, this, [this] {
        UpdateControls();
        EnableApply();
    });
    connect(ChBoxAutoBottomAxisLabels, &QCheckBox::toggled, this, [this] {
        UpdateControls();
        EnableApply();
    });
    // textChanged also fires on setText from code, which is why selectionChanged has to restore
    // the Apply button after loading a point.
    connect(EdBottomAxisLabel, &QLineEdit::textChanged, this, [this] { EnableApply(); });
    // The downcasts are unchecked and hold because the dialog puts nothing but TCurvePointItem
    // into this tree. Either pointer can be null, for instance the previous one on the first
    // selection.
    connect(ElTrCurvePoints, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                selectionChanged(static_cast<TCurvePointItem *>(previous), static_cast<TCurvePointItem *>(current));
            });
    ElTrCurvePoints->BeforeMove = [this] {
        if (TCurvePointItem *s = Selected())
            storeItem(s);
    };
    ElTrCurvePoints->Moved = [this](QTreeWidgetItem *item) { PointMoved(item); };
    // An item view reports this position in viewport coordinates, so it is the viewport that maps
    // it to the screen.
    connect(ElTrCurvePoints, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PpMenuPasspList->popup(ElTrCurvePoints->viewport()->mapToGlobal(at)); });
    connect(actAddCurvePoint, &QAction::triggered, this, [this] { actAddCurvePointExecute(); });
    connect(actDelCurvePoint, &QAction::triggered, this, [this] { actDelCurvePointExecute(); });
    connect(actUp, &QAction::triggered, this, [this] { move(-1); });
    connect(actDown, &QAction::triggered, this, [this] { move(1); });
    return page;
}

QWidget *TfrmValuesCurveCfg::buildAxis() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetAxis"));
    auto *left = place(new QGroupBox(QStringLiteral(" Левая ось "), page), "GrpBoxLeftAxis", 2, 0, 432, 160);
    auto *title = place(new QGroupBox(QStringLiteral(" Заголовок "), left), "GrpBoxLeftAxisTitle", 6, 16, 420, 44);
    label(title, QStringLiteral("Заголовок"), 6, 20, 60);
    EdLeftAxisTitle = place(new QLineEdit(title), "EdLeftAxisTitle", 66, 17, 150, 21);
    EdLeftAxisTitle->setMaxLength(100);
    label(title, QStringLiteral("Угол наклона"), 222, 20, 80);
    RxSpEdLeftAxisTitleAngle = spin(title, "RxSpEdLeftAxisTitleAngle", 300, 17, 0, 360, 90);
    BtnLeftAxisTitleFont = button(title, "BtnLeftAxisTitleFont", QStringLiteral("Шрифт"),
                                  QStringLiteral("Выбрать шрифт для заголовка"), 360, 16);
    // Narrower than the helper's 70 pixels: starting at x 360 in a box 420 wide, 70 would end at
    // 430, while 56 ends at 416.
    BtnLeftAxisTitleFont->setFixedWidth(56);
    auto *labels = place(new QGroupBox(QStringLiteral(" Подписи "), left), "GrpBoxLeftAxisLabels", 6, 62, 200, 92);
    label(labels, QStringLiteral("Знаков после запятой"), 6, 22, 132);
    RxSpEdLeftAxisLabelsDec = spin(labels, "RxSpEdLeftAxisLabelsDec", 138, 18, 0, 8);
    BtnLeftAxisLabelsFont = button(labels, "BtnLeftAxisLabelsFont", QStringLiteral("Шрифт"),
                                   QStringLiteral("Выбрать шрифт для подписей"), 6, 50);
    auto *scale = place(new QGroupBox(QStringLiteral(" Масштаб "), left), "GrpBoxLeftAxisScale", 210, 62, 216, 92);
    ChBoxLeftAxisScaleAuto =
        place(new QCheckBox(QStringLiteral("Автоматический"), scale), "ChBoxLeftAxisScaleAuto", 6, 16, 200, 17);
    LblLeftAxisMin = label(scale, QStringLiteral("Минимум"), 6, 38, 70);
    RxSpEdLeftAxisMin = real(scale, "RxSpEdLeftAxisMin", 110, 35, -1e12);
    LblLeftAxisMax = label(scale, QStringLiteral("Максимум"), 6, 58, 70);
    RxSpEdLeftAxisMax = real(scale, "RxSpEdLeftAxisMax", 110, 55, -1e12);
    label(scale, QStringLiteral("Шаг"), 6, 76, 70);
    RxSpEdLeftAxisStep = real(scale, "RxSpEdLeftAxisStep", 110, 74, 0);
    // Overrides the helper's height of 21. From y 74 that would reach 95 in a box 92 high; 73 plus
    // 18 ends at 91.
    RxSpEdLeftAxisStep->setGeometry(110, 73, 90, 18);

    auto *btm = place(new QGroupBox(QStringLiteral(" Нижняя ось "), page), "GrpBoxBtmAxis", 2, 162, 432, 76);
    auto *btmTitle = place(new QGroupBox(QStringLiteral(" Заголовок "), btm), "GrpBoxBtmAxisTitle", 6, 16, 340, 54);
    EdBtmAxisTitle = place(new QLineEdit(btmTitle), "EdBtmAxisTitle", 6, 20, 120, 21);
    EdBtmAxisTitle->setMaxLength(100);
    label(btmTitle, QStringLiteral("Угол наклона"), 132, 24, 80);
    RxSpEdBtmAxisTitleAngle = spin(btmTitle, "RxSpEdBtmAxisTitleAngle", 210, 20, 0, 360, 90);
    BtnBtmAxisTitleFont = button(btmTitle, "BtnBtmAxisTitleFont", QStringLiteral("Шрифт"),
                                 QStringLiteral("Выбрать шрифт для заголовка"), 272, 19);
    // Ends at 332 inside the 340-pixel box; the default width of 70 would run to 342.
    BtnBtmAxisTitleFont->setFixedWidth(60);
    label(btm, QStringLiteral("Подписи"), 352, 22, 70);
    BtnBtmAxisLabels = button(btm, "BtnBtmAxisLabels", QStringLiteral("Шрифт"),
                              QStringLiteral("Выбрать шрифт для подписей"), 352, 40);
    label(page, QStringLiteral("Цвет фона"), 8, 248, 70);
    ShpBackColor = place(new ColorSquare(page), "ShpBackColor", 80, 244, 28, 21);
    BtnBackColor = button(page, "BtnBackColor", QStringLiteral("Изменить"), QStringLiteral("Изменить цвет фона"), 114, 243);

    auto enable = [this] { EnableApply(); };
    connect(EdLeftAxisTitle, &QLineEdit::textChanged, this, enable);
    connect(EdBtmAxisTitle, &QLineEdit::textChanged, this, enable);
    for (QSpinBox *s : {RxSpEdLeftAxisTitleAngle, RxSpEdBtmAxisTitleAngle})
        connect(s, &QSpinBox::valueChanged, this, enable);
    for (QDoubleSpinBox *s : {RxSpEdLeftAxisMin, RxSpEdLeftAxisMax, RxSpEdLeftAxisStep})
        connect(s, &QDoubleSpinBox::valueChanged, this, enable);
    // The label precision also drives the scale fields. QDoubleSpinBox rounds its value when
    // decimals shrink: going from 3 to 1 turns 1.234 into 1.2, and raising the precision again
    // does not bring the lost digits back.
    connect(RxSpEdLeftAxisLabelsDec, &QSpinBox::valueChanged, this, [this](int v) {
        for (QDoubleSpinBox *s : {RxSpEdLeftAxisMin, RxSpEdLeftAxisMax, RxSpEdLeftAxisStep})
            s->setDecimals(v);
        EnableApply();
    });
    // Automatic scaling disables the limits and their captions but leaves the step editable, which
    // matches ApplySettings: it saves the step in both modes and the limits only in manual mode.
    connect(ChBoxLeftAxisScaleAuto, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w : {static_cast<QWidget *>(LblLeftAxisMin), static_cast<QWidget *>(RxSpEdLeftAxisMin),
                           static_cast<QWidget *>(LblLeftAxisMax), static_cast<QWidget *>(RxSpEdLeftAxisMax)})
            w->setEnabled(!on);
        EnableApply();
    });
    connect(BtnLeftAxisTitleFont, &QPushButton::clicked, this, [this] { chooseFont(leftTitleFont_); });
    connect(BtnLeftAxisLabelsFont, &QPushButton::clicked, this, [this] { chooseFont(leftLabelsFont_); });
    connect(BtnBtmAxisTitleFont, &QPushButton::clicked, this, [this] { chooseFont(btmTitleFont_); });
    connect(BtnBtmAxisLabels, &QPushButton::clicked, this, [this] { chooseFont(btmLabelsFont_); });
    connect(BtnBackColor, &QPushButton::clicked, this, [this] { chooseColor(ShpBackColor); });
    // Clicking the square does the same as the button beside it.
    connect(ShpBackColor, &ColorSquare::Released, this, [this] { chooseColor(ShpBackColor); });
    return page;
}

QWidget *TfrmValuesCurveCfg::buildGraph() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetGraph"));
    // Carries the widgets of one column out of the build lambda, so the same code can create both
    // columns before the pointers are spread over the dialog's fields.
    struct Built {
        QGroupBox *box;
        QRadioButton *line, *bar;
        ColorSquare *square;
        QPushButton *color;
        QSpinBox *width;
        QLabel *styleLabel;
        QComboBox *style;
        QGroupBox *labels;
        QSpinBox *dec;
        QPushButton *font;
    };
    // Creates one column at horizontal offset x. Where names follow a pattern the suffix is
    // appended, for example RdBtnLine plus Sets gives RdBtnLineSets.
    auto build = [&](int x, const QString &caption, const char *suffix) {
        Built b{};
        auto n = [&](const char *base) { return QByteArray(base) + suffix; };
        b.box = place(new QGroupBox(caption, page), nullptr, x, 0, 212, 264);
        b.line = place(new QRadioButton(QStringLiteral("Линия"), b.box), nullptr, 8, 20, 90, 17);
        b.bar = place(new QRadioButton(QStringLiteral("Гистограммы"), b.box), nullptr, 100, 20, 108, 17);
        // The box owns the group, so box->children() contains an object that is not a widget.
        // UpdateSetsControls filters its loop with qobject_cast for that reason.
        auto *group = new QButtonGroup(b.box);
        group->addButton(b.line);
        group->addButton(b.bar);
        // Checked before any handler is connected, so the default choice triggers nothing.
        // FormShow has to allow for the line button being on already.
        b.line->setChecked(true);
        label(b.box, QStringLiteral("Цвет"), 8, 48, 60);
        b.square = place(new ColorSquare(b.box), nullptr, 68, 44, 28, 21);
        b.color = button(b.box, nullptr, QStringLiteral("Изменить"), QStringLiteral("Изменить цвет линии"), 102, 43);
        label(b.box, QStringLiteral("Толщина"), 8, 76, 60);
        b.width = spin(b.box, nullptr, 68, 72, 1, 9999);
        b.styleLabel = label(b.box, QStringLiteral("Стиль точек"), 8, 102, 120);
        b.style = place(new QComboBox(b.box), nullptr, 8, 118, 196, 22);
        for (const char *s : kPointerStyles)
            b.style->addItem(QString::fromUtf8(s));
        b.labels = place(new QGroupBox(QStringLiteral(" Подписи "), b.box), nullptr, 6, 150, 200, 80);
        label(b.labels, QStringLiteral("Знаков после запятой"), 6, 22, 132);
        b.dec = spin(b.labels, nullptr, 138, 18, 0, 8);
        b.font = button(b.labels, nullptr, QStringLiteral("Шрифт"), QStringLiteral("Выбрать шрифт для подписей"), 6, 48);
        b.line->setObjectName(QString::fromLatin1(n("RdBtnLine")));
        b.bar->setObjectName(QString::fromLatin1(n("RdBtnBar")));
        // These names do not follow the base-plus-suffix pattern, so both variants are spelled out
        // and chosen by whether the suffix has a first character.
        b.width->setObjectName(QString::fromLatin1(suffix[0] ? "RxSpEdSetsWidth" : "RxSpEdLineWidth"));
        b.style->setObjectName(QString::fromLatin1(n("CmbBoxPointerStyle")));
        b.dec->setObjectName(QString::fromLatin1(suffix[0] ? "RxSpEdSetsLabelsDec" : "RxSpEdValsLabelsDec"));
        return b;
    };
    const Built v = build(2, QStringLiteral(" График текущих значений "), "");
    // The caption of spaces leaves a gap in the frame where the ChBoxShowSetsGraph check box is
    // laid over it, at x 228 against the box's 218.
    const Built s = build(218, QStringLiteral("                       "), "Sets");
    GrpBoxLineVals = v.box;
    GrpBoxLineVals->setObjectName(QStringLiteral("GrpBoxLineVals"));
    GrpBoxLineSets = s.box;
    GrpBoxLineSets->setObjectName(QStringLiteral("GrpBoxLineSets"));
    GrpBoxLineSets->setEnabled(false);
    // A child of the page rather than of the box: the loop in UpdateSetsControls that disables the
    // box's children therefore cannot disable the very switch that turns them on. Being created
    // after the box, it is drawn above it.
    ChBoxShowSetsGraph = place(new QCheckBox(QStringLiteral("График уставок"), page), "ChBoxShowSetsGraph", 228, 0, 150, 17);
    RdBtnLine = v.line, RdBtnBar = v.bar, RdBtnLineSets = s.line, RdBtnBarSets = s.bar;
    ShpLineColor = v.square, ShpSetsColor = s.square;
    ShpLineColor->setObjectName(QStringLiteral("ShpLineColor"));
    ShpSetsColor->setObjectName(QStringLiteral("ShpSetsColor"));
    BtnLineColor = v.color, BtnSetsColor = s.color;
    RxSpEdLineWidth = v.width, RxSpEdSetsWidth = s.width;
    LblPointerStyle = v.styleLabel, LblPointerStyleSets = s.styleLabel;
    CmbBoxPointerStyle = v.style, CmbBoxPointerStyleSets = s.style;
    GrpBoxVals = v.labels, GrpBoxSets = s.labels;
    GrpBoxSets->setObjectName(QStringLiteral("GrpBoxSets"));
    RxSpEdValsLabelsDec = v.dec, RxSpEdSetsLabelsDec = s.dec;
    BtnValsLabelsFont = v.font, BtnSetsLabelsFont = s.font;

    auto enable = [this] { EnableApply(); };
    for (QSpinBox *w : {RxSpEdLineWidth, RxSpEdSetsWidth, RxSpEdValsLabelsDec, RxSpEdSetsLabelsDec})
        connect(w, &QSpinBox::valueChanged, this, enable);
    // activated fires only on a choice by the user, unlike currentIndexChanged, so setting the
    // index from code does not reach this handler.
    for (QComboBox *c : {CmbBoxPointerStyle, CmbBoxPointerStyleSets})
        connect(c, &QComboBox::activated, this, enable);
    // The two radio buttons exclude each other, so picking the bar button also toggles this one; a
    // single connection covers both directions.
    connect(RdBtnLine, &QRadioButton::toggled, this, [this] {
        LblPointerStyle->setEnabled(RdBtnLine->isChecked());
        CmbBoxPointerStyle->setEnabled(RdBtnLine->isChecked());
        EnableApply();
    });
    connect(RdBtnLineSets, &QRadioButton::toggled, this, [this] {
        UpdateSetsControls();
        EnableApply();
    });
    connect(ChBoxShowSetsGraph, &QCheckBox::toggled, this, [this] {
        UpdateSetsControls();
        EnableApply();
    });
    connect(BtnLineColor, &QPushButton::clicked, this, [this] { chooseColor(ShpLineColor); });
    connect(ShpLineColor, &ColorSquare::Released, this, [this] { chooseColor(ShpLineColor); });
    connect(BtnSetsColor, &QPushButton::clicked, this, [this] { chooseColor(ShpSetsColor); });
    connect(ShpSetsColor, &ColorSquare::Released, this, [this] { chooseColor(ShpSetsColor); });
    connect(BtnValsLabelsFont, &QPushButton::clicked, this, [this] { chooseFont(valsFont_); });
    connect(BtnSetsLabelsFont, &QPushButton::clicked, this, [this] { chooseFont(setsFont_); });
    return page;
}

// Fills the widgets from the object while showing_ keeps EnableApply quiet. The widgets' own
// handlers still run during the fill, so the order of some steps below matters.
void TfrmValuesCurveCfg::FormShow() {
    showing_ = true;
    ElTrTabs->setCurrentRow(0);
    // Qt expects an opacity from 0 to 1. The floating divisor keeps the fraction: 128 gives about
    // 0.5.
    if (object_->AlphaBlend())
        setWindowOpacity(object_->AlphaBlendValue() / 255.0);
    framePsp->SetFrameEnabled(false);
    framePspSet->SetFrameEnabled(false);
    ChBoxShowSettings->setChecked(object_->PShowSettings);
    ChBoxAutoBottomAxisLabels->setChecked(object_->PAutoBottomAxisLabels);
    // Each point is copied into a new one owned by its tree item, so edits, deletions and moves in
    // the list leave the object alone if the dialog is cancelled.
    for (const auto &p : object_->Points) {
        auto copy = std::make_unique<TCurvePoint>();
        copy->Passp.Head->PasspHead = p->Passp.Head->PasspHead;
        copy->PasspSet.Head->PasspHead = p->PasspSet.Head->PasspHead;
        copy->Label = p->Label;
        auto *item = new TCurvePointItem(std::move(copy));
        // Without the drop flag an item cannot receive another as its child. The list has to stay
        // flat because counting, moving and applying look at top-level items only.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        ElTrCurvePoints->addTopLevelItem(item);
        UpdateItemText(item);
    }
    // Making the first item current runs selectionChanged, which loads its data into the frames.
    // With no points this is skipped, and the UpdateControls call near the end leaves the frames
    // disabled.
    if (ItemCount() > 0)
        ElTrCurvePoints->setCurrentItem(Item(0));
    const TVCLeftAxis &l = object_->LeftAxis;
    EdLeftAxisTitle->setText(l.Title.Text);
    RxSpEdLeftAxisTitleAngle->setValue(l.Title.Angle);
    RxSpEdLeftAxisLabelsDec->setValue(l.LblsDec);
    // Set directly because valueChanged fires only on a real change: a stored 0 equals the spin
    // box's initial value, so the handler would not run and the fields would keep two decimals. It
    // must precede the setValue calls below, which round to the current precision.
    for (QDoubleSpinBox *s : {RxSpEdLeftAxisMin, RxSpEdLeftAxisMax, RxSpEdLeftAxisStep})
        s->setDecimals(l.LblsDec);
    // toggled fires only when the state changes. Setting the opposite value first guarantees that
    // the second call runs the handler, which brings the limit fields into the right enabled
    // state.
    ChBoxLeftAxisScaleAuto->setChecked(!l.ScaleAuto);
    ChBoxLeftAxisScaleAuto->setChecked(l.ScaleAuto);
    RxSpEdLeftAxisMin->setValue(l.ScaleMin);
    RxSpEdLeftAxisMax->setValue(l.ScaleMax);
    RxSpEdLeftAxisStep->setValue(l.ScaleStep);
    EdBtmAxisTitle->setText(object_->BtmAxis.Title.Text);
    RxSpEdBtmAxisTitleAngle->setValue(object_->BtmAxis.Title.Angle);
    // Fonts have no widget that displays them, so they are kept in members which chooseFont edits
    // and ApplySettings writes back.
    leftTitleFont_ = l.Title.Font;
    leftLabelsFont_ = l.LblsFont;
    btmTitleFont_ = object_->BtmAxis.Title.Font;
    btmLabelsFont_ = object_->BtmAxis.LblsFont;
    ShpBackColor->SetColor(object_->PBackColor);
    // Loads one graph's settings into its column, so both graphs go through the same code.
    auto graph = [](const TValuesCurve::TVCGraph &g, QRadioButton *line, QRadioButton *bar, ColorSquare *sq,
                    QSpinBox *width, QComboBox *style, QSpinBox *dec) {
        (g.Type == TValuesCurve::vcgtLine ? line : bar)->setChecked(true);
        sq->SetColor(g.LineColor);
        width->setValue(g.LineWidth);
        // An index of -1 leaves the box without a selection, which ApplySettings takes as a sign
        // to keep the stored style.
        style->setCurrentIndex(styleIndex(g.PtrStyle));
        dec->setValue(g.LblsDec);
    };
    graph(object_->GraphVals, RdBtnLine, RdBtnBar, ShpLineColor, RxSpEdLineWidth, CmbBoxPointerStyle, RxSpEdValsLabelsDec);
    graph(object_->GraphSets, RdBtnLineSets, RdBtnBarSets, ShpSetsColor, RxSpEdSetsWidth, CmbBoxPointerStyleSets,
          RxSpEdSetsLabelsDec);
    // The line button is checked from the start, so loading a line graph toggles nothing and its
    // handler does not run. The other column gets the same treatment through UpdateControls.
    LblPointerStyle->setEnabled(RdBtnLine->isChecked());
    CmbBoxPointerStyle->setEnabled(RdBtnLine->isChecked());
    valsFont_ = object_->GraphVals.LblsFont;
    setsFont_ = object_->GraphSets.LblsFont;
    ChBoxShowSetsGraph->setChecked(object_->PShowGraphSets);
    UpdateControls();
    // From here on changes count as edits. Apply starts enabled when adding, so a new object can
    // be accepted with its defaults, and disabled when editing an existing one.
    showing_ = false;
    BtnApply->setEnabled(adding_);
}

// Handlers call this for every change, including those made by FormShow; the flag tells the two
// apart.
void TfrmValuesCurveCfg::EnableApply() {
    if (!showing_)
        BtnApply->setEnabled(true);
}

int TfrmValuesCurveCfg::ItemCount() const { return ElTrCurvePoints->topLevelItemCount(); }

TCurvePointItem *TfrmValuesCurveCfg::Item(int row) const {
    return static_cast<TCurvePointItem *>(ElTrCurvePoints->topLevelItem(row));
}

// Returns null when the tree has no current item, so callers test the result before using it.
TCurvePointItem *TfrmValuesCurveCfg::Selected() const {
    return static_cast<TCurvePointItem *>(ElTrCurvePoints->currentItem());
}

// The text comes from the host's picker. With no picker, or when it cannot supply the information,
// the item keeps the text it had, which for a new item is none.
void TfrmValuesCurveCfg::UpdateItemText(TCurvePointItem *item) {
    TPasspInfo info;
    if (HostPicker && HostPicker->GetPasspInfo(&item->Point->Passp.Head->PasspHead, &info))
        item->setText(0, info.Cipher);
}

// Copies what the frames and the caption field show into the given item. Call it only with the
// item they currently display; any other would receive a different point's data.
void TfrmValuesCurveCfg::storeItem(TCurvePointItem *item) {
    item->Point->Passp.Head->PasspHead = framePsp->PasspHead();
    item->Point->PasspSet.Head->PasspHead = framePspSet->PasspHead();
    item->Point->Label = EdBottomAxisLabel->text();
}

// Saves the old point before loading the new one, since loading overwrites the shared fields. A
// previous item that has already left the tree has index -1 and is not saved.
void TfrmValuesCurveCfg::selectionChanged(TCurvePointItem *previous, TCurvePointItem *current) {
    if (previous && ElTrCurvePoints->indexOfTopLevelItem(previous) >= 0)
        storeItem(previous);
    if (current) {
        // Loading a point can raise the same change signals as typing. The button state is
        // remembered and put back, so merely browsing the list does not enable Apply.
        const bool apply = BtnApply->isEnabled();
        framePsp->SetPasspHead(current->Point->Passp.Head->PasspHead);
        framePspSet->SetPasspHead(current->Point->PasspSet.Head->PasspHead);
        EdBottomAxisLabel->setText(current->Point->Label);
        BtnApply->setEnabled(apply);
    }
    UpdateControls();
}

// Runs after a drop that changed the order. If the drop left another item current, the dragged one
// is made current again. The buttons are refreshed in any case, because the same item now sits in
// a different row.
void TfrmValuesCurveCfg::PointMoved(QTreeWidgetItem *item) {
    if (item && ElTrCurvePoints->indexOfTopLevelItem(item) >= 0 && ElTrCurvePoints->currentItem() != item)
        ElTrCurvePoints->setCurrentItem(item);
    UpdateControls();
    EnableApply();
}

// Derives every enabled state from the current row and the check boxes, so it can be called at any
// time and repeatedly. With three points, row 0 allows only moving down (0 < 2) and row 2 only
// moving up; with no selection both are off.
void TfrmValuesCurveCfg::UpdateControls() {
    TCurvePointItem *s = Selected();
    const int row = s ? ElTrCurvePoints->indexOfTopLevelItem(s) : -1;
    actDelCurvePoint->setEnabled(s);
    actUp->setEnabled(s && row > 0);
    actDown->setEnabled(s && row < ItemCount() - 1);
    framePsp->SetFrameEnabled(s);
    framePspSet->SetFrameEnabled(ChBoxShowSettings->isChecked() && s);
    // A caption can be typed only when automatic numbering is off and there is a point to hold it.
    const bool label = !ChBoxAutoBottomAxisLabels->isChecked() && s;
    LblBottomAxisLabel->setEnabled(label);
    EdBottomAxisLabel->setEnabled(label);
    UpdateSetsControls();
}

// Two switches combine here: S shows the settings at all, G draws their graph. The label group
// depends on S alone, while line type, colour, width and point style need both, so with S on and G
// off only the labels remain editable.
void TfrmValuesCurveCfg::UpdateSetsControls() {
    const bool S = ChBoxShowSettings->isChecked(), G = ChBoxShowSetsGraph->isChecked();
    GrpBoxLineSets->setEnabled(S);
    // Each child gets its own call because Qt does not re-enable an explicitly disabled child when
    // its parent is enabled. GrpBoxSets is left out since it follows a different rule.
    for (QObject *o : GrpBoxLineSets->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w != GrpBoxSets)
            w->setEnabled(S && G);
    // Has to come after the loop, which has just enabled these two along with the rest; the point
    // style applies only to a line graph.
    LblPointerStyleSets->setEnabled(S && G && RdBtnLineSets->isChecked());
    CmbBoxPointerStyleSets->setEnabled(S && G && RdBtnLineSets->isChecked());
    ShpSetsColor->SetActive(S && G);
    ChBoxShowSetsGraph->setEnabled(S);
    GrpBoxSets->setEnabled(S);
    for (QWidget *w : GrpBoxSets->findChildren<QWidget *>())
        w->setEnabled(S);
    // Starts from the outer box's palette, which this method does not alter. Taking GrpBoxSets'
    // own palette would carry the inactive caption colour over after S is switched back on.
    QPalette p = GrpBoxLineSets->palette();
    if (!S)
        p.setColor(QPalette::WindowText, platform::gdi::ResolveColor(platform::color::systemColor(platform::color::InactiveCaption)));
    GrpBoxSets->setPalette(p);
}

// Serves both the buttons and the squares themselves, so a click on a disabled square has to be
// refused here. The dialog works on a local copy, and the square and Apply change only after a
// confirmed choice.
void TfrmValuesCurveCfg::chooseColor(ColorSquare *square) {
    if (!HostColorDialog || !square->isEnabled())
        return;
    TColor c = square->Color();
    if (HostColorDialog->SelectColor(c)) {
        square->SetColor(c);
        EnableApply();
    }
}

// The host dialog edits the member passed by reference, for example valsFont_; the curve object
// receives it only in ApplySettings.
void TfrmValuesCurveCfg::chooseFont(TFont &font) {
    if (HostFontDialog && HostFontDialog->SelectFont(font))
        EnableApply();
}

// Adds the passports chosen in the host's picker, skipping those already listed. The current
// point's passport, if there is one, is handed to the picker.
void TfrmValuesCurveCfg::actAddCurvePointExecute() {
    if (!HostPicker)
        return;
    TCurvePointItem *sel = Selected();
    const TPasspHeadPtrList *chosen = HostPicker->SelectPassp(1, sel ? &sel->Point->Passp.Head->PasspHead : nullptr, 1, 1);
    if (!chosen || chosen->empty())
        return;
    // Copied by value, leaving out null entries, so the steps below do not depend on the picker's
    // list while UpdateItemText calls the picker again.
    std::vector<TPasspHead> heads;
    for (const TPasspHead *h : *chosen)
        if (h)
            heads.push_back(*h);
    std::vector<TPasspHead> fresh;
    ElTrCurvePoints->setUpdatesEnabled(false);
    // Compares each choice with the points already in the tree. With A and B listed and B, C
    // chosen, B is made current because it is the first choice, and C goes to fresh. An already
    // listed passport that is not the first choice is passed over.
    for (size_t k = 0; k < heads.size(); ++k) {
        TCurvePointItem *found = nullptr;
        for (int r = 0; r < ItemCount() && !found; ++r)
            if (SamePassp(Item(r)->Point->Passp.Head->PasspHead, heads[k]))
                found = Item(r);
        if (found && k == 0) {
            ElTrCurvePoints->setCurrentItem(found);
            ElTrCurvePoints->scrollToItem(found);
        } else if (!found) {
            fresh.push_back(heads[k]);
        }
    }
    TCurvePointItem *first = nullptr;
    for (const TPasspHead &h : fresh) {
        auto p = std::make_unique<TCurvePoint>();
        p->Passp.Head->PasspHead = h;
        auto *item = new TCurvePointItem(std::move(p));
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        ElTrCurvePoints->addTopLevelItem(item);
        UpdateItemText(item);
        if (!first)
            first = item;
    }
    ElTrCurvePoints->setUpdatesEnabled(true);
    // The first new item takes over the selection from any match found above, so C ends up current
    // in that example. If nothing new was added, the points have not changed and Apply keeps its
    // state.
    if (first) {
        ElTrCurvePoints->setCurrentItem(first);
        ElTrCurvePoints->scrollToItem(first);
        EnableApply();
    }
}

// Asks for confirmation with No as the default answer; anything but Yes, including Cancel, leaves
// the list alone.
void TfrmValuesCurveCfg::actDelCurvePointExecute() {
    TCurvePointItem *s = Selected();
    if (!s)
        return;
    const auto answer = platform::askMessageBox(QStringLiteral("Кривая значений - Подтвердите удаление"),
                                                QStringLiteral("Удалить выделенный паспорт из списка?"),
                                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel,
                                                this, platform::MessageAnswer::No);
    if (answer != platform::MessageAnswer::Yes)
        return;
    {
        // With the tree's signals blocked, the change of current item does not reach
        // selectionChanged while the item is being removed. takeTopLevelItem passes ownership to
        // the caller, hence the delete.
        const QSignalBlocker block(ElTrCurvePoints);
        delete ElTrCurvePoints->takeTopLevelItem(ElTrCurvePoints->indexOfTopLevelItem(s));
    }
    // Does by hand what the blocked signal would have done. The null previous item prevents the
    // deleted point's data, still in the frames, from being stored into a neighbour.
    if (TCurvePointItem *now = Selected())
        selectionChanged(nullptr, now);
    UpdateControls();
    EnableApply();
    // With no point left, selectionChanged has nothing to load, so the fields are reset here or
    // they would go on showing the deleted point.
    if (ItemCount() == 0) {
        framePsp->SetPasspHead(TPasspHead{0, 0, 0, 0});
        framePspSet->SetPasspHead(TPasspHead{0, 0, 0, 0});
        EdBottomAxisLabel->clear();
    }
}

// Shifts the current point by delta rows, -1 or 1 from the two actions. A target outside the list
// is ignored: row 0 with -1 gives -1, and row 2 of three with 1 gives 3.
void TfrmValuesCurveCfg::move(int delta) {
    TCurvePointItem *s = Selected();
    if (!s)
        return;
    const int row = ElTrCurvePoints->indexOfTopLevelItem(s);
    const int to = row + delta;
    if (to < 0 || to >= ItemCount())
        return;
    // Unsaved edits go into the item first. The block then keeps the temporary change of current
    // item from loading a neighbour; the frames stay correct because the same item becomes current
    // again.
    storeItem(s);
    const QSignalBlocker block(ElTrCurvePoints);
    ElTrCurvePoints->takeTopLevelItem(row);
    // The target row needs no correction after the removal: moving B down in A,B,C,D leaves A,C,D,
    // and inserting at 2 gives A,C,B,D.
    ElTrCurvePoints->insertTopLevelItem(to, s);
    ElTrCurvePoints->setCurrentItem(s);
    UpdateControls();
    EnableApply();
}

// Writes the whole dialog state into the object and returns false if the input is refused.
bool TfrmValuesCurveCfg::ApplySettings() {
    // Checked before the first write, so a refusal leaves the object unchanged. Equal limits pass,
    // and with automatic scaling the limits are not examined.
    if (!ChBoxLeftAxisScaleAuto->isChecked() && RxSpEdLeftAxisMax->value() < RxSpEdLeftAxisMin->value()) {
        platform::showMessageBox(kError, QStringLiteral("Максимум для левой оси задан меньше, чем минимум!"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return false;
    }
    object_->PShowSettings = ChBoxShowSettings->isChecked();
    object_->PAutoBottomAxisLabels = ChBoxAutoBottomAxisLabels->isChecked();
    // The current point's latest edits exist only in the fields until now; without this the loop
    // below would copy stale data.
    if (TCurvePointItem *s = Selected())
        storeItem(s);
    // The object's points are rebuilt as fresh copies in list order. The tree items keep their
    // own, so editing can go on after Apply without touching the object.
    object_->Points.clear();
    for (int r = 0; r < ItemCount(); ++r) {
        auto p = std::make_unique<TCurvePoint>();
        p->Passp.Head->PasspHead = Item(r)->Point->Passp.Head->PasspHead;
        p->PasspSet.Head->PasspHead = Item(r)->Point->PasspSet.Head->PasspHead;
        p->Label = Item(r)->Point->Label;
        object_->Points.push_back(std::move(p));
    }
    TVCLeftAxis &l = object_->LeftAxis;
    l.Title.Text = EdLeftAxisTitle->text();
    l.Title.Angle = RxSpEdLeftAxisTitleAngle->value();
    l.Title.Font = leftTitleFont_;
    l.LblsDec = RxSpEdLeftAxisLabelsDec->value();
    l.LblsFont = leftLabelsFont_;
    l.ScaleAuto = ChBoxLeftAxisScaleAuto->isChecked();
    // Under automatic scaling the object keeps its earlier limits, ready for a return to manual
    // mode.
    if (!l.ScaleAuto) {
        l.ScaleMin = RxSpEdLeftAxisMin->value();
        l.ScaleMax = RxSpEdLeftAxisMax->value();
    }
    l.ScaleStep = RxSpEdLeftAxisStep->value();
    object_->BtmAxis.Title.Text = EdBtmAxisTitle->text();
    object_->BtmAxis.Title.Angle = RxSpEdBtmAxisTitleAngle->value();
    object_->BtmAxis.Title.Font = btmTitleFont_;
    object_->BtmAxis.LblsFont = btmLabelsFont_;
    object_->PBackColor = ShpBackColor->Color();
    auto &v = object_->GraphVals;
    v.Type = RdBtnLine->isChecked() ? TValuesCurve::vcgtLine : TValuesCurve::vcgtBar;
    v.LineColor = ShpLineColor->Color();
    v.LineWidth = RxSpEdLineWidth->value();
    // A style outside the list's eight stays as it was unless one is picked.
    if (CmbBoxPointerStyle->currentIndex() >= 0)
        v.PtrStyle = TValuesCurve::TSeriesPointerStyle(CmbBoxPointerStyle->currentIndex());
    v.LblsDec = RxSpEdValsLabelsDec->value();
    v.LblsFont = valsFont_;
    object_->PShowGraphSets = ChBoxShowSetsGraph->isChecked();
    auto &s = object_->GraphSets;
    // With the graph switched off its type, colour, width and point style keep their stored
    // values. Label precision and font are saved either way, in line with the label group staying
    // available without the graph.
    if (object_->PShowGraphSets) {
        s.Type = RdBtnLineSets->isChecked() ? TValuesCurve::vcgtLine : TValuesCurve::vcgtBar;
        s.LineColor = ShpSetsColor->Color();
        s.LineWidth = RxSpEdSetsWidth->value();
        if (CmbBoxPointerStyleSets->currentIndex() >= 0)
            s.PtrStyle = TValuesCurve::TSeriesPointerStyle(CmbBoxPointerStyleSets->currentIndex());
    }
    s.LblsDec = RxSpEdSetsLabelsDec->value();
    s.LblsFont = setsFont_;
    // Called once all fields are assigned, so the view and the demo curve are built from the
    // complete new settings.
    object_->ApplyView();
    object_->BuildDemoCurve();
    // Nothing in the dialog code resets this flag, so pressing Apply and then Cancel still counts
    // as applied.
    applied_ = true;
    return true;
}

// Blocks until the dialog closes. Exceptions from building or running it are caught here and shown
// as a message, so they do not reach the caller, and the result is then false.
bool ShowValuesCurveCfg(TValuesCurve *object, bool adding, int x, int y) {
    try {
        TfrmValuesCurveCfg form(object, adding);
        // The qualifier is required: the dialog's own move(int), which shifts list items, hides
        // QWidget::move.
        form.QWidget::move(x + 2, y + 2);
        JVMOI::BringFormToDisplay(&form);
        form.exec();
        // The answer comes from the applied state, not from how the dialog was closed; exec's own
        // result would miss an Apply followed by Cancel.
        return form.Applied();
    } catch (const std::exception &e) {
        platform::showMessageBox(kError, QStringLiteral("Ошибка при настройке объекта:\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        platform::showMessageBox(kError, QStringLiteral("Ошибка при настройке объекта:\n"));
    }
    return false;
}

} // namespace emo

// Lets the curve open its own settings. The object passes itself, and as exec is modal it has to
// stay alive until the call returns.
bool TValuesCurve::ShowEditWindow(bool adding, int32_t x, int32_t y) { return emo::ShowValuesCurveCfg(this, adding, x, y); }
