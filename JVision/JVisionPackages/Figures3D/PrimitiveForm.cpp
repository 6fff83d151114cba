/*
 * Edits up to three 3-D figures with their common light, camera and passport link in a dialog with
 * a live view. FormShow copies the object's records into Tabs and Options; Current is the working
 * copy of the tab on show, and the Holder fields with FigureScale are what the view draws. A
 * typical handler changes Current, puts it back into Tabs with storeCurrent, redraws with rebuild
 * and unlocks Apply. The object gets the edits in ButtonApplyClick. Many handlers test loading_,
 * since filling a box from code emits the same signal as typing.
 */
#include "PrimitiveForm.h"

#include "EditorParts.h"
#include "FrameXYZUnit.h"
#include "Preview3D.h"
#include "PrimitiveUnit.h"
#include "Shapes3D.h"
#include "lSelectPassp.h"

#include "Platform/Color.h"
#include "Platform/Log.h"
#include "Platform/Picture/Picture.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace figures3d;

namespace {

void setSwatch(QFrame *swatch, int32_t color) {
    swatch->setProperty("TColor", color);
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid black")
                              .arg(platform::color::toQColor(color).name()));
}

// The 26 pixels fit the 28-pixel tool panel. In height, eleven buttons of 22 with ten gaps of 1
// take 252 of the 256 pixels of Panel1, so a twelfth button needs a taller panel.
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint,
                        bool checkable = false) {
    QToolButton *b = ToolButton(parent, name, text, hint, checkable);
    b->setFixedSize(26, 22);
    return b;
}

// With one decimal a stored 0.44 shows as 0.4, yet the record keeps 0.44 until an edit, because
// filling the box under loading_ writes nothing back.
QDoubleSpinBox *realEdit(QWidget *parent, const QString &name, double min, double max, double step, int decimals) {
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setRange(min, max);
    e->setSingleStep(step);
    e->setDecimals(decimals);
    return e;
}

// The range also clamps values set from code: a stored 200 shows as 100 in a box that ends there.
// FigureQuality reads both of its boxes, so editing one writes the clamped value of the other back
// too.
QSpinBox *intEdit(QWidget *parent, const QString &name, int min, int max) {
    auto *e = new QSpinBox(parent);
    e->setObjectName(name);
    e->setRange(min, max);
    return e;
}

} // namespace

// The index is the figure kind, so the rows must follow the order of TTypeFigure: kind 0 gets 1.3,
// 0.9, 1.3 and kind 9 gets 1.2, 2.3, 1.2. A kind above 9 gets the unit scale, the same as the cube
// that BuildFigure makes for it.
TVector3 TFigures3DPrimitiveForm::DefaultScale(uint8_t kind) {
    static const TVector3 scales[10] = {{1.3f, 0.9f, 1.3f}, {1.3f, 1.4f, 1.4f}, {1.3f, 1.3f, 1.3f}, {1.2f, 1.2f, 1.2f},
                                        {1.2f, 1.1f, 1.2f}, {1.2f, 1.1f, 1.2f}, {1, 1, 1},          {1, 1.1f, 1},
                                        {1.2f, 1.5f, 1.2f}, {1.2f, 2.3f, 1.2f}};
    return kind < 10 ? scales[kind] : TVector3{1, 1, 1};
}

// Builds the panels, then the tree, then most of the connections. The pages must exist before the
// tree, whose items keep pointers to them. No object is needed yet: InitForm supplies it and has
// the controls filled.
TFigures3DPrimitiveForm::TFigures3DPrimitiveForm(QWidget *parent) : QDialog(parent) {
    setObjectName("Figures3DPrimitiveForm");
    setWindowTitle(QStringLiteral("Свойства трехмерного примитива"));
    setWindowIcon(Figures3DIcon(QStringLiteral("FIGURES3DPRIMITIVE")));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(408, 478);
    setMinimumSize(400, 478);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    // Upper panel: the tool bar and the tabs over the view.
    auto *panel1 = new QWidget(this);
    panel1->setObjectName("Panel1");
    panel1->setFixedHeight(256);
    auto *upper = new QHBoxLayout(panel1);
    upper->setContentsMargins(0, 0, 0, 0);
    auto *toolPanel = new QWidget(panel1);
    toolPanel->setObjectName("ToolPanel");
    toolPanel->setFixedWidth(28);
    auto *tools = new QVBoxLayout(toolPanel);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(1);
    SBUpView = toolButton(toolPanel, "SBUpView", QStringLiteral("↑"), QStringLiteral("Вид сверху"));
    SBDownView = toolButton(toolPanel, "SBDownView", QStringLiteral("↓"), QStringLiteral("Вид снизу"));
    SBLeftView = toolButton(toolPanel, "SBLeftView", QStringLiteral("←"), QStringLiteral("Вид слева"));
    SBRightView = toolButton(toolPanel, "SBRightView", QStringLiteral("→"), QStringLiteral("Вид справа"));
    SBScaleIn = toolButton(toolPanel, "SBScaleIn", QStringLiteral("+"), QStringLiteral("Пропорциональное увеличение"));
    SBScaleOut = toolButton(toolPanel, "SBScaleOut", QStringLiteral("−"), QStringLiteral("Пропорциональное уменьшение"));
    SBHome = toolButton(toolPanel, "SBHome", QStringLiteral("⌂"), QStringLiteral("Востановление первоначальных размеров"));
    SBShowAxis = toolButton(toolPanel, "SBShowAxis", QStringLiteral("✛"), QStringLiteral("Показывать оси"), true);
    SpeedButtonModel = toolButton(toolPanel, "SpeedButtonModel", QStringLiteral("▦"), QStringLiteral("Модель заполнения"), true);
    SBMove = toolButton(toolPanel, "SBMove", QStringLiteral("✥"), QStringLiteral("Перемещение"), true);
    SBRotate = toolButton(toolPanel, "SBRotate", QStringLiteral("↻"), QStringLiteral("Вращение"), true);
    for (QToolButton *b : {SBUpView, SBDownView, SBLeftView, SBRightView, SBScaleIn, SBScaleOut, SBHome, SBShowAxis,
                           SpeedButtonModel, SBMove, SBRotate})
        tools->addWidget(b);
    tools->addStretch(1);
    upper->addWidget(toolPanel);
    auto *tabArea = new QWidget(panel1);
    auto *tabLayout = new QVBoxLayout(tabArea);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    TabControl1 = new QTabBar(tabArea);
    TabControl1->setObjectName("TabControl1");
    tabLayout->addWidget(TabControl1);
    auto *panel3 = new QWidget(tabArea);
    panel3->setObjectName("Panel3");
    GLSceneViewer1 = new TPreview3D(panel3);
    GLSceneViewer1->setObjectName("GLSceneViewer1");
    tabLayout->addWidget(panel3, 1);
    upper->addWidget(tabArea, 1);
    main->addWidget(panel1);

    // Lower panel: the tree and its pages.
    auto *panel2 = new QWidget(this);
    panel2->setObjectName("Panel2");
    panel2->setFixedHeight(175);
    auto *lower = new QHBoxLayout(panel2);
    lower->setContentsMargins(0, 0, 0, 0);
    TreeViewPage = new QTreeWidget(panel2);
    TreeViewPage->setObjectName("TreeViewPage");
    TreeViewPage->setFixedWidth(96);
    TreeViewPage->setHeaderHidden(true);
    TreeViewPage->setRootIsDecorated(false);
    TreeViewPage->setIndentation(10);
    lower->addWidget(TreeViewPage);
    PageControlProps = new QStackedWidget(panel2);
    PageControlProps->setObjectName("PageControlProps");
    lower->addWidget(PageControlProps, 1);
    main->addWidget(panel2);

    // Adds a page to the stack and returns it for filling. TabSheetBalon, TabSheetTorus and
    // TabSheetCylinder get no fixed tree item below; CreateFigure adds one for the kind that needs
    // it.
    auto page = [this](const char *name) {
        auto *w = new QWidget(PageControlProps);
        w->setObjectName(QString::fromLatin1(name));
        PageControlProps->addWidget(w);
        return w;
    };
    // Passport.
    TSPassport = page("TSPassport");
    {
        auto *l = new QVBoxLayout(TSPassport);
        l->setContentsMargins(2, 2, 2, 2);
        SelectPasspFrame1 = new TSelectPasspFrame(TSPassport);
        l->addWidget(SelectPasspFrame1, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Привязка к паспорту :"), TSPassport));
        ComboBoxTypeLinks = new QComboBox(TSPassport);
        ComboBoxTypeLinks->setObjectName("ComboBoxTypeLinks");
        // The order is that of TPasspLink, because the chosen index is stored as the link: entry 3
        // is two figures, entry 4 is three.
        ComboBoxTypeLinks->addItems({QStringLiteral("Нет привязки"), QStringLiteral("Фигура видна при 1"),
                                     QStringLiteral("Фигура видна при 0"), QStringLiteral("Две фигуры "),
                                     QStringLiteral("Три фигуры")});
        row->addWidget(ComboBoxTypeLinks, 1);
        l->addLayout(row);
    }
    // Figure.
    TabSheetFigure = page("TabSheetFigure");
    {
        auto *g = new QGridLayout(TabSheetFigure);
        g->addWidget(new QLabel(QStringLiteral("Тип фигуры :"), TabSheetFigure), 0, 0);
        ComboBoxFigureType = new QComboBox(TabSheetFigure);
        ComboBoxFigureType->setObjectName("ComboBoxFigureType");
        // Entry k is figure kind k. ComboBoxFigureTypeChange casts the index straight to the type,
        // so the list must not be sorted or filtered.
        for (uint8_t k = 0; k < 10; ++k)
            ComboBoxFigureType->addItem(FigureCaption(k));
        g->addWidget(ComboBoxFigureType, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Slices :"), TabSheetFigure), 1, 0);
        RxSESlices = intEdit(TabSheetFigure, "RxSESlices", 3, 100);
        g->addWidget(RxSESlices, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Stacks :"), TabSheetFigure), 2, 0);
        RxSEStacks = intEdit(TabSheetFigure, "RxSEStacks", 2, 100);
        g->addWidget(RxSEStacks, 2, 1);
        g->setRowStretch(3, 1);
    }
    // Material.
    TabSheetMaterial = page("TabSheetMaterial");
    auto swatchRow = [](QWidget *parent, QGridLayout *g, int row, const QString &caption, QFrame *&swatch,
                        QToolButton *&button, const QString &name, const QString &hint) {
        g->addWidget(new QLabel(caption, parent), row, 0);
        swatch = new QFrame(parent);
        swatch->setFixedSize(40, 18);
        g->addWidget(swatch, row, 1);
        button = new QToolButton(parent);
        button->setObjectName(name);
        button->setText(QStringLiteral("…"));
        button->setToolTip(hint);
        g->addWidget(button, row, 2);
    };
    {
        auto *l = new QVBoxLayout(TabSheetMaterial);
        auto *box = new QGroupBox(QStringLiteral("Цвет "), TabSheetMaterial);
        auto *g = new QGridLayout(box);
        swatchRow(box, g, 0, QStringLiteral("Рассеяный :"), ShapeAmbColor, RxSBAmbColor, "RxSBAmbColor",
                  QStringLiteral("Выбрать рассеяный цвет"));
        swatchRow(box, g, 1, QStringLiteral("Диффузный :"), ShapeDifColor, RxSBDifColor, "RxSBDifColor",
                  QStringLiteral("Выбрать диффузный цвет"));
        l->addWidget(box);
        l->addStretch(1);
    }
    // Texture.
    TabSheetTexture = page("TabSheetTexture");
    {
        const TTexturePage texturePage = BuildTexturePage(TabSheetTexture);
        ComboBoxTexture = texturePage.ComboBoxTexture;
        ChooseImageButton = texturePage.ChooseImageButton;
        ScrollBoxTexture = texturePage.ScrollBoxTexture;
        TextureImage = texturePage.TextureImage;
        ErrorLabel = texturePage.ErrorLabel;
    }
    // Scale, rotation and position.
    TabSheetFigScale = page("TabSheetFigScale");
    {
        auto *l = new QVBoxLayout(TabSheetFigScale);
        l->setSpacing(1);
        FrameXYZscale = new TFrameXYZ(TabSheetFigScale);
        FrameXYZRotate = new TFrameXYZ(TabSheetFigScale);
        FrameXYZfigPos = new TFrameXYZ(TabSheetFigScale);
        FrameXYZscale->setObjectName("FrameXYZscale");
        FrameXYZRotate->setObjectName("FrameXYZRotate");
        FrameXYZfigPos->setObjectName("FrameXYZfigPos");
        l->addWidget(FrameXYZscale);
        l->addWidget(FrameXYZRotate);
        l->addWidget(FrameXYZfigPos);
    }
    TabSheetBalon = page("TabSheetBalon");
    {
        auto *l = new QVBoxLayout(TabSheetBalon);
        auto *box = new QGroupBox(QStringLiteral(" Крышка "), TabSheetBalon);
        auto *g = new QGridLayout(box);
        g->addWidget(new QLabel(QStringLiteral("Верхняя часть :"), box), 0, 0);
        RxSpinEditScaleBallonTop = realEdit(box, "RxSpinEditScaleBallonTop", 0, 10, 0.1, 1);
        g->addWidget(RxSpinEditScaleBallonTop, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Нижняя часть :"), box), 1, 0);
        RxSpinEditScaleBallonBottom = realEdit(box, "RxSpinEditScaleBallonBottom", 0, 10, 0.1, 1);
        g->addWidget(RxSpinEditScaleBallonBottom, 1, 1);
        l->addWidget(box);
        l->addStretch(1);
    }
    TabSheetTorus = page("TabSheetTorus");
    {
        auto *h = new QHBoxLayout(TabSheetTorus);
        auto *g = new QGridLayout;
        g->addWidget(new QLabel(QStringLiteral("Sides :"), TabSheetTorus), 0, 0);
        RxSpinEditSides = intEdit(TabSheetTorus, "RxSpinEditSides", 3, 99);
        g->addWidget(RxSpinEditSides, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Кол-во колец :"), TabSheetTorus), 1, 0);
        RxSpinEditRings = intEdit(TabSheetTorus, "RxSpinEditRings", 3, 99);
        g->addWidget(RxSpinEditRings, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Радиус :"), TabSheetTorus), 2, 0);
        RxSpinEditMajorR = realEdit(TabSheetTorus, "RxSpinEditMajorR", 0, 100, 0.05, 2);
        g->addWidget(RxSpinEditMajorR, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("Толщина :"), TabSheetTorus), 3, 0);
        RxSpinEditMinorR = realEdit(TabSheetTorus, "RxSpinEditMinorR", 0, 100, 0.05, 2);
        g->addWidget(RxSpinEditMinorR, 3, 1);
        h->addLayout(g);
        auto *box = new QGroupBox(QStringLiteral(" Вид "), TabSheetTorus);
        auto *bg = new QGridLayout(box);
        SpeedButtonN = new QToolButton(box);
        SpeedButtonN->setObjectName("SpeedButtonN");
        SpeedButtonN->setText(QStringLiteral("○"));
        SpeedButtonN->setFixedSize(48, 48);
        bg->addWidget(SpeedButtonN, 0, 0, 2, 1);
        // Pointers to the four fields let one loop create the buttons. They form a 2 x 2 block to
        // the right of SpeedButtonN, so i = 2 lands in row 1, column 1.
        QToolButton **bends[4] = {&SpeedButtonTor1, &SpeedButtonTor2, &SpeedButtonTor3, &SpeedButtonTor4};
        const char *glyphs[4] = {"╰", "╯", "╭", "╮"};
        for (int i = 0; i < 4; ++i) {
            *bends[i] = new QToolButton(box);
            (*bends[i])->setObjectName(QStringLiteral("SpeedButtonTor%1").arg(i + 1));
            (*bends[i])->setText(QString::fromUtf8(glyphs[i]));
            (*bends[i])->setFixedSize(24, 24);
            bg->addWidget(*bends[i], i / 2, 1 + i % 2);
        }
        h->addWidget(box);
    }
    TabSheetCylinder = page("TabSheetCylinder");
    {
        auto *g = new QGridLayout(TabSheetCylinder);
        g->addWidget(new QLabel(QStringLiteral("Верхнее основание :"), TabSheetCylinder), 0, 0);
        RxSpinEditCylinderTop = realEdit(TabSheetCylinder, "RxSpinEditCylinderTop", 0, 100, 0.1, 2);
        g->addWidget(RxSpinEditCylinderTop, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Нижнее основание :"), TabSheetCylinder), 1, 0);
        RxSpinEditCylinderBottom = realEdit(TabSheetCylinder, "RxSpinEditCylinderBottom", 0, 100, 0.1, 2);
        g->addWidget(RxSpinEditCylinderBottom, 1, 1);
        g->setRowStretch(2, 1);
    }
    TabSheetLight = page("TabSheetLight");
    {
        auto *l = new QVBoxLayout(TabSheetLight);
        auto *box = new QGroupBox(QStringLiteral(" Цвет "), TabSheetLight);
        auto *g = new QGridLayout(box);
        swatchRow(box, g, 0, QStringLiteral("Рассеяный :"), ShapeAmbLight, RxSBLightAmb, "RxSBLightAmb",
                  QStringLiteral("Выбрать рассеяный цвет"));
        swatchRow(box, g, 1, QStringLiteral("Диффузный :"), ShapeDifLight, RxSBLightDif, "RxSBLightDif",
                  QStringLiteral("Выбрать диффузный цвет"));
        l->addWidget(box);
        FrameXYZlightPos = new TFrameXYZ(TabSheetLight);
        FrameXYZlightPos->setObjectName("FrameXYZlightPos");
        l->addWidget(FrameXYZlightPos);
        l->addStretch(1);
    }
    TabSheetCamera = page("TabSheetCamera");
    {
        auto *l = new QVBoxLayout(TabSheetCamera);
        FrameXYZcamPos = new TFrameXYZ(TabSheetCamera);
        FrameXYZcamPos->setObjectName("FrameXYZcamPos");
        l->addWidget(FrameXYZcamPos);
        l->addStretch(1);
    }

    // The tree.
    auto node = [this](QTreeWidgetItem *parent, const QString &text, QWidget *pageWidget) {
        // The page pointer travels in the item's user data as void *. showPageOf reads it back as
        // that type, so both places must change together.
        auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(TreeViewPage, {text});
        item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(pageWidget));
        return item;
    };
    node(nullptr, QStringLiteral("Паспорт"), TSPassport);
    // Kept in a field because its children change: indexes 0 to 2 are the fixed pages added next,
    // and index 3 is the page of the figure kind, when it has one.
    FigureNode = node(nullptr, QStringLiteral("Фигура"), TabSheetFigure);
    node(FigureNode, QStringLiteral("Материал"), TabSheetMaterial);
    node(FigureNode, QStringLiteral("Текстура"), TabSheetTexture);
    node(FigureNode, QStringLiteral("Параметры"), TabSheetFigScale);
    node(nullptr, QStringLiteral("Освещение"), TabSheetLight);
    node(nullptr, QStringLiteral("Камера"), TabSheetCamera);
    TreeViewPage->expandAll();
    // Collapsing a node is refused.
    connect(TreeViewPage, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) { item->setExpanded(true); });
    connect(TreeViewPage, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item, QTreeWidgetItem *) { showPageOf(item); });

    // Buttons.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonApply = new QPushButton(QStringLiteral("Применить"), this);
    ButtonApply->setObjectName("ButtonApply");
    ButtonApply->setEnabled(false);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonApply);
    main->addLayout(buttons);

    // Events.
    connect(ButtonOk, &QPushButton::clicked, this, &TFigures3DPrimitiveForm::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonApply, &QPushButton::clicked, this, &TFigures3DPrimitiveForm::ButtonApplyClick);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so the handlers of
    // the three lists do not react when code selects an entry. Code that wants the effect calls
    // the handler itself.
    connect(ComboBoxTypeLinks, &QComboBox::activated, this, [this](int index) {
        Options.PasspLink = static_cast<uint8_t>(index);
        ExposeCountFigures();
    });
    connect(ComboBoxFigureType, &QComboBox::activated, this, &TFigures3DPrimitiveForm::ComboBoxFigureTypeChange);
    // Connected after the ranges are set: the minimum of 3 moves the value of RxSESlices up from
    // 0, which would otherwise call FigureQuality during construction. Unlike activated,
    // valueChanged also comes from setValue, hence the test of loading_ in such handlers.
    connect(RxSESlices, &QSpinBox::valueChanged, this, [this](int) { FigureQuality(); });
    connect(RxSEStacks, &QSpinBox::valueChanged, this, [this](int) { FigureQuality(); });
    connect(RxSpinEditScaleBallonTop, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (loading_)
            return;
        Current.BallonTop = static_cast<float>(v);
        storeCurrent();
        rebuild();
        enableApply();
    });
    connect(RxSpinEditScaleBallonBottom, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (loading_)
            return;
        Current.BallonBottom = static_cast<float>(v);
        storeCurrent();
        rebuild();
        enableApply();
    });
    auto cylinderChange = [this]() {
        // CreateFigure fills these two boxes for any kind, but their values are taken into the
        // record for a cylinder alone.
        if (loading_ || Current.FigureType != tfCylinder)
            return;
        Current.TopRadius = static_cast<float>(RxSpinEditCylinderTop->value());
        Current.BottomRadius = static_cast<float>(RxSpinEditCylinderBottom->value());
        storeCurrent();
        rebuild();
        enableApply();
    };
    connect(RxSpinEditCylinderTop, &QDoubleSpinBox::valueChanged, this, cylinderChange);
    connect(RxSpinEditCylinderBottom, &QDoubleSpinBox::valueChanged, this, cylinderChange);
    // One handler serves the four boxes and reads them together, so a change of one also writes
    // the present values of the other three.
    auto torusChange = [this]() {
        if (loading_)
            return;
        Current.Sides = RxSpinEditSides->value();
        Current.Rings = RxSpinEditRings->value();
        Current.MajorRadius = static_cast<float>(RxSpinEditMajorR->value());
        Current.MinorRadius = static_cast<float>(RxSpinEditMinorR->value());
        storeCurrent();
        rebuild();
        enableApply();
    };
    connect(RxSpinEditSides, &QSpinBox::valueChanged, this, torusChange);
    connect(RxSpinEditRings, &QSpinBox::valueChanged, this, torusChange);
    connect(RxSpinEditMajorR, &QDoubleSpinBox::valueChanged, this, torusChange);
    connect(RxSpinEditMinorR, &QDoubleSpinBox::valueChanged, this, torusChange);
    connect(SpeedButtonN, &QToolButton::clicked, this, [this] { TorusPreset(0); });
    connect(SpeedButtonTor1, &QToolButton::clicked, this, [this] { TorusPreset(1); });
    connect(SpeedButtonTor2, &QToolButton::clicked, this, [this] { TorusPreset(2); });
    connect(SpeedButtonTor3, &QToolButton::clicked, this, [this] { TorusPreset(3); });
    connect(SpeedButtonTor4, &QToolButton::clicked, this, [this] { TorusPreset(4); });
    connect(ComboBoxTexture, &QComboBox::activated, this, [this](int) { ComboBoxTextureChange(); });
    connect(ChooseImageButton, &QPushButton::clicked, this, &TFigures3DPrimitiveForm::ChooseImageButtonClick);
    for (QToolButton *b : {RxSBAmbColor, RxSBDifColor, RxSBLightAmb, RxSBLightDif})
        connect(b, &QToolButton::clicked, this, [this, b] { colorClick(b); });
    connect(TabControl1, &QTabBar::currentChanged, this, &TFigures3DPrimitiveForm::TabControl1Change);
    connect(SBUpView, &QToolButton::clicked, this, [this] { ViewRoll(0); });
    connect(SBDownView, &QToolButton::clicked, this, [this] { ViewRoll(180); });
    connect(SBLeftView, &QToolButton::clicked, this, [this] { ViewRoll(90); });
    connect(SBRightView, &QToolButton::clicked, this, [this] { ViewRoll(-90); });
    connect(SBScaleIn, &QToolButton::clicked, this, [this] {
        // Adds the same step to the three axes: 1.3, 0.9, 1.3 becomes 1.4, 1.0, 1.4. Just the
        // frame is set here; ParamChange is the method that takes a frame's values into
        // FigureScale and Current.Scale.
        FrameXYZscale->SetParams(Current.Scale.x + 0.1f, Current.Scale.y + 0.1f, Current.Scale.z + 0.1f);
        enableApply();
    });
    connect(SBScaleOut, &QToolButton::clicked, this, [this] {
        FrameXYZscale->SetParams(Current.Scale.x - 0.1f, Current.Scale.y - 0.1f, Current.Scale.z - 0.1f);
        enableApply();
    });
    connect(SBHome, &QToolButton::clicked, this, [this] {
        Home();
        enableApply();
    });
    // The axes are a viewing aid and not part of the record, so Apply is not enabled.
    connect(SBShowAxis, &QToolButton::toggled, this, [this](bool) { rebuild(); });
    connect(SpeedButtonModel, &QToolButton::toggled, this, [this](bool down) {
        if (loading_)
            return;
        Current.PolygonMode = down ? 1 : 0;
        storeCurrent();
        rebuild();
        enableApply();
    });
    connect(SBMove, &QToolButton::toggled, this, [this](bool down) {
        // Move and rotate exclude each other. Unchecking SBRotate runs its own toggled handler,
        // which sets the arrow cursor, so the cursor of this mode has to be set after that call.
        if (down)
            SBRotate->setChecked(false);
        GLSceneViewer1->setCursor(down ? Qt::SizeAllCursor : Qt::ArrowCursor);
    });
    connect(SBRotate, &QToolButton::toggled, this, [this](bool down) {
        if (down) {
            SBMove->setChecked(false);
            // Grey angles tell that dragging may turn the figure away from the typed values;
            // ParamChange makes them black again when it applies the angles.
            FrameXYZRotate->SetNewFontColor(Qt::gray);
        }
        GLSceneViewer1->setCursor(down ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    // A drag is measured from lastMouse_, which the move handler advances on each event, so a move
    // adds just its own step.
    GLSceneViewer1->OnMouseDown = [this](QMouseEvent *e) {
        lastMouse_ = e->position().toPoint();
        mouseDown_ = true;
    };
    GLSceneViewer1->OnMouseUp = [this](QMouseEvent *) { mouseDown_ = false; };
    GLSceneViewer1->OnMouseMove = [this](QMouseEvent *e) {
        const QPoint p = e->position().toPoint();
        if (mouseDown_ && SBRotate->isChecked()) {
            // One pixel is one degree: 10 pixels down turn the figure by 10 degrees about X, 10 to
            // the right by 10 about Y. This changes the Holder fields alone; Current gets them on
            // Apply or on a change of tab at the latest.
            rotateHolder(static_cast<float>(p.y() - lastMouse_.y()), static_cast<float>(p.x() - lastMouse_.x()));
            FrameXYZRotate->SetNewFontColor(Qt::gray);
            refreshView();
        } else if (mouseDown_ && SBMove->isChecked()) {
            // A hundred pixels are one unit, and y is reversed because screen rows grow downwards:
            // a move of 25 right and 10 up adds 0.25 to x and 0.10 to y.
            FrameXYZfigPos->SetParams(FrameXYZfigPos->GetParamX() + (p.x() - lastMouse_.x()) / 100.0f,
                                      FrameXYZfigPos->GetParamY() + (lastMouse_.y() - p.y()) / 100.0f, 0);
        }
        lastMouse_ = p;
        enableApply();
    };
    // The five frames share ParamChange, which learns what changed from their ChangedAxis values
    // and not from the frame passed in.
    for (TFrameXYZ *f : {FrameXYZscale, FrameXYZRotate, FrameXYZfigPos, FrameXYZlightPos, FrameXYZcamPos})
        f->SetOnParamChange([this](TFrameXYZ *frame) { ParamChange(frame); });
    SelectPasspFrame1->SetOnPassportChange([this](TSelectPasspFrame *) { enableApply(); });
}

TFigures3DPrimitiveForm::~TFigures3DPrimitiveForm() = default;

// The result tells how the dialog was closed, not whether the object changed: Apply followed by
// Cancel gives false although the applied edits stay in the object.
bool TFigures3DPrimitiveForm::Edit(TFigures3DBase *object, int x, int y) {
    TFigures3DPrimitiveForm form;
    form.InitForm(x, y, object);
    ApplyHostTransparency(&form);
    return form.exec() == QDialog::Accepted;
}

// Has to run before exec, and object_ has to be set before FormShow, which returns at once without
// an object and would leave the controls unfilled.
void TFigures3DPrimitiveForm::InitForm(int x, int y, TFigures3DBase *object) {
    move(x, y);
    JVMOI::BringFormToDisplay(this);
    object_ = object;
    FormShow();
}

void TFigures3DPrimitiveForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    CorrectPreview();
}

void TFigures3DPrimitiveForm::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    CorrectPreview();
}

// Runs on show and on resize, since the viewer sits in panel3 without a layout. A square of the
// smaller dimension keeps the square rendering undistorted: a panel of 360 x 230 gives a view of
// 230 x 230. The lower limit of 1 covers a panel without a size.
void TFigures3DPrimitiveForm::CorrectPreview() {
    QWidget *panel3 = GLSceneViewer1->parentWidget();
    const int side = std::max(1, std::min(panel3->width(), panel3->height()));
    GLSceneViewer1->setGeometry(0, 0, side, side);
    // The view zooms twice over the object's framing.
    GLSceneViewer1->SceneScale = 2;
}

// Takes a working copy from the object, so leaving by Cancel before any Apply keeps the object as
// it was. The order counts: Current must be loaded before ChooseFigure, and the texture list must
// be filled before the current texture's name is looked up in it.
void TFigures3DPrimitiveForm::FormShow() {
    if (!object_)
        return;
    loading_ = true;
    TreeViewPage->setCurrentItem(TreeViewPage->topLevelItem(0));
    for (int i = 0; i < 3; ++i)
        Tabs[i] = object_->Figures[i];
    Options = object_->Options;
    Current = Tabs[0];
    // A link above 4 has no entry in the list, so the last entry is shown for it, while Options
    // keeps the value it came with.
    ComboBoxTypeLinks->setCurrentIndex(std::min<int>(Options.PasspLink, 4));
    ExposeCountFigures();
    QWidget *mimic = object_->parentWidget();
    GLSceneViewer1->Background = mimic ? mimic->palette().color(QPalette::Window) : Qt::white;
    SelectPasspFrame1->ValueKind = 2;
    FrameXYZscale->SetPropertes(QStringLiteral(" Масштаб "), true);
    FrameXYZRotate->SetPropertes(QStringLiteral(" Вращение "), true);
    FrameXYZfigPos->SetPropertes(QStringLiteral(" Положение "), true);
    FrameXYZcamPos->SetPropertes(QStringLiteral(" Положение камеры"), true);
    FrameXYZlightPos->SetPropertes(QStringLiteral(" Положение источника "), true);
    FrameXYZscale->SetNewIncrement(0.1f);
    FrameXYZfigPos->SetNewIncrement(0.01f);
    FrameXYZRotate->SetNewIncrement(1);
    FrameXYZcamPos->SetNewIncrement(1);
    FrameXYZlightPos->SetNewIncrement(0.1f);
    FrameXYZRotate->SetNewFontColor(Qt::gray);
    FrameXYZcamPos->SetParams(Options.CameraPosition.x, Options.CameraPosition.y, Options.CameraPosition.z);
    FrameXYZlightPos->SetParams(Options.LightPosition.x, Options.LightPosition.y, Options.LightPosition.z);
    QStringList images;
    GetNameImagesInFolder(object_->DataFolder, images);
    ComboBoxTexture->clear();
    ComboBoxTexture->addItems(images);
    CurrentTab = 0;
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(0);
    }
    ComboBoxTexture->setCurrentIndex(ComboBoxTexture->findText(Current.TextureName));
    // Lowered before ChooseFigure, because ParamChange and ComboBoxTextureChange, which are needed
    // from here on, return at once while it is set.
    loading_ = false;
    ChooseFigure();
    SelectPasspFrame1->SetPasspHead(object_->PasspHeadObject()->PasspHead);
    setSwatch(ShapeAmbLight, Options.LightAmb);
    setSwatch(ShapeDifLight, Options.LightDif);
    ButtonApply->setEnabled(false);
    ComboBoxTextureChange();
    // From here on TabControl1Change acts. Before this it ignores the bar's signals, because Tabs
    // and Current may not hold the object's data yet.
    shown_ = true;
}

void TFigures3DPrimitiveForm::ExposeCountFigures() {
    // Removing and adding tabs moves the bar's current index; with signals on, TabControl1Change
    // would store and swap records halfway through. A tab's position is its index in Tabs.
    const QSignalBlocker block(TabControl1);
    while (TabControl1->count() > 0)
        TabControl1->removeTab(0);
    switch (Options.PasspLink) {
    case 1:
        TabControl1->addTab(QStringLiteral("Фигура при 1"));
        break;
    case 2:
        TabControl1->addTab(QStringLiteral("Фигура при 0"));
        break;
    case 3:
        TabControl1->addTab(QStringLiteral("При 0"));
        TabControl1->addTab(QStringLiteral("При 1"));
        break;
    case 4:
        TabControl1->addTab(QStringLiteral("При 0"));
        TabControl1->addTab(QStringLiteral("При 1"));
        TabControl1->addTab(QStringLiteral("При ошибке"));
        break;
    default:
        TabControl1->addTab(QStringLiteral("Фигура"));
        break;
    }
    TabControl1->setCurrentIndex(std::min(CurrentTab, TabControl1->count() - 1));
}

// takeChild hands the item over to the caller, hence the delete. With three children or fewer
// nothing happens, so repeated calls do no harm. CreateFigure adds an item without looking for an
// old one, so this must run before it, or the page of the previous kind would stay in the tree.
void TFigures3DPrimitiveForm::removeFourthNode() {
    if (FigureNode->childCount() > 3)
        delete FigureNode->takeChild(3);
}

// Picks one of two starts for Current: a record marked NewFigure gets the defaults of its kind,
// and any other has its stored values put into the controls.
void TFigures3DPrimitiveForm::ChooseFigure() {
    {
        const QSignalBlocker block(ComboBoxFigureType);
        ComboBoxFigureType->setCurrentIndex(Current.FigureType < 10 ? int(Current.FigureType) : int(tfCube));
    }
    removeFourthNode();
    if (Current.NewFigure) {
        SetDefaultParams();
        // Set after SetDefaultParams, because Home inside it takes over the orientation of the
        // object's applied figure, which these vectors then replace.
        HolderUp = {0, 1, 0};
        HolderDirection = {1, 0, 0};
        FrameXYZfigPos->SetParams(0, 0, 0);
        rebuild();
    } else {
        CreateFigure();
    }
}

// Brings Current to the defaults of its kind. FigureType must be set before the call, since
// CreateFigure picks the extra page by it and Home the scale.
void TFigures3DPrimitiveForm::SetDefaultParams() {
    {
        const QSignalBlocker block(ComboBoxTexture);
        ComboBoxTexture->setCurrentIndex(0);
    }
    ButtonApply->setEnabled(false);
    // The boxes are set silently and Current is assigned by hand. Otherwise FigureQuality could
    // run between the two calls and store the new Slices with the old Stacks.
    loading_ = true;
    RxSESlices->setValue(16);
    RxSEStacks->setValue(16);
    loading_ = false;
    Current.Slices = Current.Stacks = 16;
    removeFourthNode();
    CreateFigure();
    if (Current.FigureType == tfTorus) {
        // setValue emits nothing when the box already holds the value, as when CreateFigure has
        // just loaded 0.4, so the record is also written directly below.
        RxSpinEditMajorR->setValue(0.4);
        RxSpinEditMinorR->setValue(0.1);
        Current.MajorRadius = 0.4f;
        Current.MinorRadius = 0.1f;
    }
    Home();
    ParamChange(nullptr);
    enableApply();
    storeCurrent();
    const QSignalBlocker block(ComboBoxFigureType);
    ComboBoxFigureType->setCurrentIndex(Current.FigureType < 10 ? int(Current.FigureType) : int(tfCube));
}

// Fills the controls from Current and takes the view state from it. loading_ is up for most of the
// way, so that handlers do not write half-filled controls back into Current.
void TFigures3DPrimitiveForm::CreateFigure() {
    loading_ = true;
    const uint8_t kind = Current.FigureType;
    auto add = [this](const QString &text, QWidget *pageWidget) {
        auto *item = new QTreeWidgetItem(FigureNode, {text});
        item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(pageWidget));
    };
    if (kind == tfBallon) {
        add(QStringLiteral("Ёмкость"), TabSheetBalon);
        RxSpinEditScaleBallonTop->setValue(Current.BallonTop);
        RxSpinEditScaleBallonBottom->setValue(Current.BallonBottom);
    } else if (kind == tfTorus) {
        add(QStringLiteral("Тор"), TabSheetTorus);
        RxSpinEditMajorR->setValue(Current.MajorRadius);
        RxSpinEditMinorR->setValue(Current.MinorRadius);
        RxSpinEditRings->setValue(Current.Rings);
        RxSpinEditSides->setValue(Current.Sides);
    } else if (kind == tfCylinder) {
        add(QStringLiteral("Цилиндр"), TabSheetCylinder);
    }
    // The torus has its own Sides and Rings boxes. For it, the cube and the teapot, Slices and
    // Stacks are greyed out but still filled, so their stored values stay on view.
    const bool subdivisions = kind != tfTorus && kind != tfCube && kind != tfTeapot;
    RxSESlices->setEnabled(subdivisions);
    RxSEStacks->setEnabled(subdivisions);
    RxSESlices->setValue(Current.Slices);
    RxSEStacks->setValue(Current.Stacks);
    SpeedButtonModel->setChecked(Current.PolygonMode == 1);
    if (!Current.TextureName.isEmpty()) {
        const QString path = ResolveDataFile(object_ ? object_->DataFolder : QString(), Current.TextureName);
        // Read here just to find out whether the file gives a picture; refreshView resolves the
        // name again and loads the texture on its own.
        const QImage image = path.isEmpty() ? QImage() : platform::picture::readPicture(path);
        if (image.isNull()) {
            textureHint_ = QStringLiteral("Ошибка при загрузке изображения из файла ") +
                           (object_ ? object_->DataFolder : QString()) + Current.TextureName;
            setToolTip(textureHint_);
            Current.TextureName.clear();
            // ComboBoxTextureChange returns at once while loading_ is up, so it is lowered for
            // this call and raised again for the rest of the filling. TextureName is already empty
            // by then, so the redraw does not try the bad file again.
            loading_ = false;
            ComboBoxTexture->setCurrentIndex(0);
            ComboBoxTextureChange();
            loading_ = true;
        }
    } else {
        TextureImage->clear();
    }
    if (!Current.NewFigure) {
        // Lowered so that ParamChange is not turned away while the two frames get the stored scale
        // and position. A new figure skips this, because Home sets its frames afterwards.
        loading_ = false;
        FrameXYZscale->SetParams(Current.Scale.x, Current.Scale.y, Current.Scale.z);
        FrameXYZfigPos->SetParams(Current.Position.x, Current.Position.y, Current.Position.z);
        loading_ = true;
    }
    setSwatch(ShapeAmbColor, Current.FPAmbient);
    setSwatch(ShapeDifColor, Current.FPDiffuse);
    RxSpinEditCylinderTop->setValue(Current.TopRadius);
    RxSpinEditCylinderBottom->setValue(Current.BottomRadius);
    FigureScale = Current.Scale;
    HolderPosition = Current.Position;
    HolderUp = Current.Up;
    HolderDirection = Current.Direction;
    loading_ = false;
    rebuild();
}

// Leaves one record and enters another. The view state is first folded into Current, because
// dragging to rotate and the view buttons change the Holder fields alone; without that a turn
// would be lost with the tab. The bar reports -1 when it has no tab, and Tabs has three entries,
// hence the range test.
void TFigures3DPrimitiveForm::TabControl1Change(int index) {
    if (index < 0 || index > 2 || !shown_)
        return;
    removeFourthNode();
    Current.Position = HolderPosition;
    Current.Up = HolderUp;
    Current.Direction = HolderDirection;
    Current.Scale = FigureScale;
    Current.TextureName = ComboBoxTexture->currentText();
    Tabs[CurrentTab] = Current;
    Current = Tabs[index];
    // Has to change before ChooseFigure: for a new figure that calls storeCurrent, which would
    // otherwise write the new tab's defaults over the record just saved.
    CurrentTab = index;
    ChooseFigure();
    ComboBoxTexture->setCurrentIndex(ComboBoxTexture->findText(Current.TextureName));
    ComboBoxTextureChange();
    FigureScale = Current.Scale;
    HolderPosition = Current.Position;
    HolderUp = Current.Up;
    HolderDirection = Current.Direction;
    rebuild();
}

// Another kind starts from defaults: NewFigure sends ChooseFigure down that path, so Slices and
// Stacks return to 16, and the texture is cleared. The type is set first because the default scale
// depends on it.
void TFigures3DPrimitiveForm::ComboBoxFigureTypeChange(int index) {
    removeFourthNode();
    Current.FigureType = static_cast<uint8_t>(index);
    ComboBoxTexture->setCurrentIndex(0);
    ComboBoxTextureChange();
    Current.NewFigure = true;
    HolderDirection = {1, 0, 0};
    HolderUp = {0, 1, 0};
    ChooseFigure();
}

void TFigures3DPrimitiveForm::FigureQuality() {
    if (loading_)
        return;
    Current.Slices = RxSESlices->value();
    Current.Stacks = RxSEStacks->value();
    storeCurrent();
    rebuild();
    enableApply();
}

// Works from the ChangedAxis marks of the frames, so the argument is unused and SetDefaultParams
// can pass nullptr. Scale, position, light and camera are taken one axis at a time: when 1.5 is
// entered for Y of the scale, s is 2, FigureScale.y and Current.Scale.y become 1.5, and x and z
// stay.
void TFigures3DPrimitiveForm::ParamChange(TFrameXYZ *) {
    if (loading_)
        return;
    auto component = [](TVector3 &v, int axis, float value) {
        (axis == 1 ? v.x : axis == 2 ? v.y : v.z) = value;
    };
    auto valueOf = [](TFrameXYZ *f, int axis) {
        return axis == 1 ? f->GetParamX() : axis == 2 ? f->GetParamY() : f->GetParamZ();
    };
    const int s = FrameXYZscale->ChangedAxis;
    if (s >= 1 && s <= 3) {
        component(FigureScale, s, valueOf(FrameXYZscale, s));
        component(Current.Scale, s, valueOf(FrameXYZscale, s));
    }
    const int p = FrameXYZfigPos->ChangedAxis;
    if (p >= 1 && p <= 3) {
        component(HolderPosition, p, valueOf(FrameXYZfigPos, p));
        component(Current.Position, p, valueOf(FrameXYZfigPos, p));
    }
    const int l = FrameXYZlightPos->ChangedAxis;
    if (l >= 1 && l <= 3)
        component(Options.LightPosition, l, valueOf(FrameXYZlightPos, l));
    const int c = FrameXYZcamPos->ChangedAxis;
    if (c >= 1 && c <= 3)
        component(Options.CameraPosition, c, valueOf(FrameXYZcamPos, c));
    const int r = FrameXYZRotate->ChangedAxis;
    // The orientation is built from the three angles together, so a change of one axis reads them
    // all. The result goes into Current at once, unlike that of a drag.
    if (r >= 1 && r <= 3) {
        FrameXYZRotate->SetNewFontColor(Qt::black);
        applyAngles(FrameXYZRotate->GetParamX(), FrameXYZRotate->GetParamY(), FrameXYZRotate->GetParamZ());
        Current.Direction = HolderDirection;
        Current.Up = HolderUp;
    }
    storeCurrent();
    for (TFrameXYZ *f : {FrameXYZscale, FrameXYZfigPos, FrameXYZlightPos, FrameXYZcamPos})
        f->SetNumActionNil();
    rebuild();
    enableApply();
}

// The angles are absolute: the vectors start at +Z and +Y, so the same three numbers give the same
// orientation whatever was dragged before. The order matters, because roll and turn use axes that
// the earlier steps have moved. Roll need not touch the direction, nor turn the up vector, as each
// is the axis of that step.
void TFigures3DPrimitiveForm::applyAngles(float pitch, float roll, float turn) {
    // From the unturned holder: pitch about X, roll about the direction, turn about up.
    TVector3 direction{0, 0, 1}, up{0, 1, 0};
    direction = RotateVector(direction, {1, 0, 0}, pitch);
    up = RotateVector(up, {1, 0, 0}, pitch);
    up = RotateVector(up, direction, roll);
    direction = RotateVector(direction, up, turn);
    HolderDirection = direction;
    HolderUp = up;
}

// Turns the present orientation further, first about the fixed X axis and then about the fixed Y
// axis. Both vectors get the same rotation, which keeps the angle between them; turning one alone
// would skew the holder.
void TFigures3DPrimitiveForm::rotateHolder(float degreesAboutX, float degreesAboutY) {
    HolderDirection = RotateVector(RotateVector(HolderDirection, {1, 0, 0}, degreesAboutX), {0, 1, 0}, degreesAboutY);
    HolderUp = RotateVector(RotateVector(HolderUp, {1, 0, 0}, degreesAboutX), {0, 1, 0}, degreesAboutY);
}

// Discards any earlier turn: the direction goes back to +Z and up is turned about it, so 0 leaves
// up at +Y and 180 brings it to -Y. As with a drag, Current is not written here.
void TFigures3DPrimitiveForm::ViewRoll(float degrees) {
    HolderDirection = {0, 0, 1};
    HolderUp = RotateVector({0, 1, 0}, HolderDirection, degrees);
    refreshView();
    enableApply();
}

// Returns to the default scale of the kind, but to the position and orientation last applied to
// the object, not to zero. Moves not yet applied are undone, applied ones stay. Without an object
// just the scale is reset.
void TFigures3DPrimitiveForm::Home() {
    const TVector3 s = DefaultScale(Current.FigureType);
    FrameXYZscale->SetParams(s.x, s.y, s.z);
    if (object_) {
        const TFigureProps &applied = object_->Figures[CurrentTab];
        HolderUp = applied.Up;
        HolderDirection = applied.Direction;
        FrameXYZfigPos->SetParams(applied.Position.x, applied.Position.y, applied.Position.z);
    }
    rebuild();
}

// Case 0 gives a centred ring with radii 0.4 and 0.1. The others use 0.75 and 0.25 and shift the
// figure by 0.6 on two axes: case 1 to (0.6, -0.6), case 2 to (-0.6, -0.6), case 3 to (0.6, 0.6)
// and case 4 to (-0.6, 0.6).
void TFigures3DPrimitiveForm::TorusPreset(int which) {
    FrameXYZfigPos->SetParams(0, 0, 0);
    FrameXYZscale->SetParams(1.3f, 1.3f, 1.3f);
    HolderDirection = {0, 0, 1};
    HolderUp = {0, 1, 0};
    RxSpinEditMajorR->setValue(0.4);
    if (which == 0) {
        RxSpinEditMajorR->setValue(0.4);
        RxSpinEditMinorR->setValue(0.1);
    } else {
        RxSpinEditMajorR->setValue(0.75);
        RxSpinEditMinorR->setValue(0.25);
        const float x = (which == 1 || which == 3) ? 0.6f : -0.6f;
        const float y = which <= 2 ? -0.6f : 0.6f;
        FrameXYZfigPos->SetParams(x, y, 0);
    }
    // The preset's orientation was set in the Holder fields, so it is copied into Current before
    // the record is stored.
    Current.Direction = HolderDirection;
    Current.Up = HolderUp;
    storeCurrent();
    rebuild();
    enableApply();
}

// Makes the record follow the list. Entry 0 and no selection (-1) both mean no texture. A file
// that cannot be read or has too many pixels ends the same way after the error is shown, so
// TextureName is left holding a readable picture's name or nothing.
void TFigures3DPrimitiveForm::ComboBoxTextureChange() {
    if (loading_)
        return;
    const TTexturePage page{ComboBoxTexture, ChooseImageButton, ScrollBoxTexture, TextureImage, ErrorLabel};
    ClearTexturePreview(page);
    const QString folder = object_ ? object_->DataFolder : QString();
    const int index = ComboBoxTexture->currentIndex();
    QString name = index > 0 ? ComboBoxTexture->currentText() : QString();
    if (!name.isEmpty()) {
        const QString path = ResolveDataFile(folder, name);
        const QImage image = path.isEmpty() ? QImage() : platform::picture::readPicture(path);
        // Widened before the multiplication: 50000 x 50000 is 2,500,000,000, more than a 32-bit
        // int can hold.
        if (image.isNull() || static_cast<qint64>(image.width()) * image.height() > kMaxTexturePixels) {
            // The chosen file is named, and neither the record nor the view keeps a texture.
            ShowTextureError(page, QStringLiteral("Ошибка при загрузке изображения\n\r(") + folder + name + ")");
            name.clear();
        } else {
            ShowTexturePreview(page, image);
        }
    }
    Current.TextureName = name;
    storeCurrent();
    rebuild();
    enableApply();
}

void TFigures3DPrimitiveForm::ChooseImageButtonClick() {
    const QString file = AskTexturePicture();
    if (file.isEmpty())
        return;
    TakeChosenFile(ComboBoxTexture, file, object_ ? object_->DataFolder : QString(), false, this);
    // Called by hand, because a selection made by code emits no activated signal.
    ComboBoxTextureChange();
}

void TFigures3DPrimitiveForm::colorClick(QToolButton *button) {
    if (!JVColorDialog)
        return;
    // The two chains test the buttons in the same order, so the field and its swatch stay a pair;
    // a new colour button needs an entry in both. The figure's colours belong to the current tab,
    // the light's to Options and so to the three figures together.
    int32_t *target = button == RxSBAmbColor   ? &Current.FPAmbient
                      : button == RxSBDifColor ? &Current.FPDiffuse
                      : button == RxSBLightAmb ? &Options.LightAmb
                                               : &Options.LightDif;
    QFrame *swatch = button == RxSBAmbColor   ? ShapeAmbColor
                     : button == RxSBDifColor ? ShapeDifColor
                     : button == RxSBLightAmb ? ShapeAmbLight
                                              : ShapeDifLight;
    TColor color(*target);
    bool accepted = false;
    // The dialog is the host's. An exception from it counts as a refusal and does not travel on
    // into Qt's event handling; color is a copy, so the record is untouched in that case.
    try {
        accepted = JVColorDialog->SelectColor(color);
    } catch (...) {
        accepted = false;
    }
    if (!accepted)
        return;
    *target = color.Value;
    setSwatch(swatch, color.Value);
    storeCurrent();
    rebuild();
    enableApply();
}

// Apply and a return to a tab read from Tabs, so an edit left in Current alone could be missed.
// The range test guards the three-entry array.
void TFigures3DPrimitiveForm::storeCurrent() {
    if (CurrentTab >= 0 && CurrentTab < 3)
        Tabs[CurrentTab] = Current;
}

void TFigures3DPrimitiveForm::enableApply() {
    if (!loading_)
        ButtonApply->setEnabled(true);
}

// Brings up the page kept in the tree item and refreshes controls on it from Current or Options,
// which may have changed while another page was on top. The item is null when the tree has no
// current one.
void TFigures3DPrimitiveForm::showPageOf(QTreeWidgetItem *item) {
    if (!item)
        return;
    auto *pageWidget = static_cast<QWidget *>(item->data(0, Qt::UserRole).value<void *>());
    if (pageWidget)
        PageControlProps->setCurrentWidget(pageWidget);
    // Setting the boxes emits valueChanged; without the flag, torusChange would read the new Sides
    // together with the old values of the other boxes and store the mixture.
    loading_ = true;
    if (pageWidget == TabSheetMaterial) {
        setSwatch(ShapeAmbColor, Current.FPAmbient);
        setSwatch(ShapeDifColor, Current.FPDiffuse);
    } else if (pageWidget == TabSheetBalon) {
        RxSpinEditScaleBallonTop->setValue(Current.BallonTop);
        RxSpinEditScaleBallonBottom->setValue(Current.BallonBottom);
    } else if (pageWidget == TabSheetTorus) {
        RxSpinEditSides->setValue(Current.Sides);
        RxSpinEditRings->setValue(Current.Rings);
        RxSpinEditMinorR->setValue(Current.MinorRadius);
        RxSpinEditMajorR->setValue(Current.MajorRadius);
    } else if (pageWidget == TabSheetCylinder) {
        RxSpinEditCylinderTop->setValue(Current.TopRadius);
        RxSpinEditCylinderBottom->setValue(Current.BottomRadius);
        storeCurrent();
    } else if (pageWidget == TabSheetLight) {
        setSwatch(ShapeAmbLight, Options.LightAmb);
        setSwatch(ShapeDifLight, Options.LightDif);
    }
    loading_ = false;
}

void TFigures3DPrimitiveForm::rebuild() {
    refreshView();
}

// Builds the scene anew from Options, Current and the view state, as a chain of target, holder and
// figure. The holder carries position and orientation and the figure the scale, so the axes, which
// hang on the holder, turn with the figure but keep their own length.
void TFigures3DPrimitiveForm::refreshView() {
    using namespace scene3d;
    Scene &scene = GLSceneViewer1->Scene;
    scene = Scene{};
    scene.camera.position = Options.CameraPosition;
    scene.light.ambient = fromTColor(Options.LightAmb);
    scene.light.diffuse = fromTColor(Options.LightDif);
    scene.light.position = Options.LightPosition;
    // Index 0 is the figure's material, and the axes add theirs as index 1 below; the meshes refer
    // to them by these numbers.
    scene.materials.assign(1, Material{});
    SetMaterialAmbient(scene.materials, Current.FPAmbient);
    SetMaterialDiffuse(scene.materials, Current.FPDiffuse);
    SetWireFillFrame(Current.PolygonMode == 1 ? 1 : 0, scene.materials);
    if (!Current.TextureName.isEmpty()) {
        const QString path = ResolveDataFile(object_ ? object_->DataFolder : QString(), Current.TextureName);
        if (path.isEmpty() || !DoLoadTexture(scene.materials, path))
            DoTextureClear(scene.materials);
    }
    Node *target = scene.root.addChild("DCTarget2");
    Node *holder = target->addChild("CubeExt2");
    holder->position = HolderPosition;
    holder->direction = HolderDirection;
    holder->up = HolderUp;
    TFigureProps shape = Current;
    std::unique_ptr<Node> figure = BuildFigure(shape);
    figure->scale = FigureScale;
    SetMaterialToFigure(figure.get(), 0);
    // The holder owns the figure from here on. Scale and material had to be set before, since the
    // move leaves the pointer empty.
    holder->children.push_back(std::move(figure));
    if (SBShowAxis->isChecked()) {
        // The holder's axes: three thin bars in a dark material.
        Material dark;
        dark.ambient = dark.diffuse = {0.1f, 0.1f, 0.1f, 1};
        scene.materials.push_back(dark);
        // A cube scaled by 1.4, 0.01 and 0.01 becomes a thin bar along X; the other two rows do
        // the same for Y and Z.
        const Vec3 sizes[3] = {{1.4f, 0.01f, 0.01f}, {0.01f, 1.4f, 0.01f}, {0.01f, 0.01f, 1.4f}};
        for (const Vec3 &s : sizes) {
            Node *axis = holder->addChild("axis");
            axis->meshes.push_back(cube(1));
            axis->meshes.back().material = 1;
            axis->scale = s;
        }
    }
    // While the dialog is hidden the scene is prepared but not rendered. The preview renders it
    // from its own resizeEvent when it gets its size.
    if (isVisible())
        GLSceneViewer1->Refresh();
}

// Carries the working copy into the object and leaves the window open. The view state goes into
// Current first and Current into Tabs, because the object's figures are filled from Tabs.
void TFigures3DPrimitiveForm::ButtonApplyClick() {
    Current.Direction = HolderDirection;
    Current.Up = HolderUp;
    Current.Scale = FigureScale;
    Current.TextureName = ComboBoxTexture->currentIndex() > 0 ? ComboBoxTexture->currentText() : QString();
    storeCurrent();
    Options.CameraPosition.z = FrameXYZcamPos->GetParamZ();
    if (!object_)
        return;
    object_->Options = Options;
    object_->PasspHeadObject()->PasspHead = SelectPasspFrame1->PasspHead;
    // With NewFigure still set, ChooseFigure would replace the applied values by defaults the next
    // time. Current is a separate copy, so its mark is cleared below too, or the next storeCurrent
    // would bring it back.
    for (TFigureProps &t : Tabs)
        t.NewFigure = false;
    // The three records are copied even when the link shows one tab, so figures without a visible
    // tab keep their settings.
    for (int i = 0; i < 3; ++i)
        object_->Figures[i] = Tabs[i];
    Current.NewFigure = false;
    ButtonApply->setEnabled(false);
    ButtonOk->setFocus();
    object_->RenderingToBitamap(object_->Figures[0], object_->Options);
}

// Applies just what is pending. accept makes exec return Accepted, so Edit gives true even when
// there was nothing to apply.
void TFigures3DPrimitiveForm::ButtonOkClick() {
    if (ButtonApply->isEnabled())
        ButtonApplyClick();
    accept();
}
