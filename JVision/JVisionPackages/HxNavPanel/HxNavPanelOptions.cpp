/*
 * Edits the navigation panels and their common looks in a dialog that works on its own copy and
 * writes it to the window's settings only on OK. Run creates the dialog, InitForm loads the copy,
 * and OKButtonClick stores it. Row numbers in the two lists equal the indexes in Panels and in the
 * selected panel's Buttons, so each change of order or count refills the list. Selecting a row
 * shows its properties, and edits go straight into the copied objects, mostly followed by
 * rebuildPreview. While filling_ is set, the handlers that test it ignore changes made by the
 * program.
 */
#include "HxNavPanelOptions.h"

#include "MessageBox.h"
#include "Platform/Color.h"
#include "Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace hxnav;

namespace {

const char *const kPlacementKey = "Software\\Zolvar\\JVision\\JVMObjects\\HxNavPanel\\PropWindow";

TGUID &lastMnemo() {
    static TGUID id; // the mimic last handed to the chooser, shared by all dialogs
    return id;
}

// In-place editing is switched off, so names change only through the line edits, whose handlers
// update the model and the row together. The selection mode stays at Qt's default of one row,
// which selectedPanel and selectedButton rely on when they take the first selected item.
QTreeWidget *makeList() {
    auto *t = new QTreeWidget;
    t->setColumnCount(1);
    t->setHeaderHidden(true);
    t->setRootIsDecorated(false);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

QPushButton *button(const QString &caption, const QString &hint = {}) {
    auto *b = new QPushButton(caption);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// The range also limits values set by the program: a QSpinBox moves a value outside it to the
// nearest end.
QSpinBox *spin(int lo, int hi) {
    auto *s = new QSpinBox;
    s->setRange(lo, hi);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TSelectPanelForm::TSelectPanelForm(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Выберите панель"));
    auto *v = new QVBoxLayout(this);
    List = new QListWidget;
    v->addWidget(List);
    auto *row = new QHBoxLayout;
    row->addStretch();
    OKButton = button(QStringLiteral("ОК"));
    CancelButton = button(QStringLiteral("Отмена"));
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    v->addLayout(row);
    // Nothing is selected in a new list, so OK starts disabled; the selection handler below
    // enables it. Preselecting a row before the dialog is shown goes through the same handler.
    OKButton->setEnabled(false);
    connect(List, &QListWidget::itemSelectionChanged, this,
            [this] { OKButton->setEnabled(!List->selectedItems().isEmpty()); });
    // The dialog accepts only if the item clicked twice is really selected, because the caller
    // reads the chosen row after exec.
    connect(List, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *it) {
        if (it && it->isSelected())
            accept();
    });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(250, 300);
}

// ---------------------------------------------------------------------------------------------

THxNavPanelOptionsForm::THxNavPanelOptionsForm(const THxNavHost &host, QWidget *parent)
    : QDialog(parent), host_(host) {
    setWindowTitle(QStringLiteral(" Настройки панели навигации"));
    setMinimumSize(623, 555);
    auto *top = new QVBoxLayout(this);
    auto *upper = new QHBoxLayout;
    top->addLayout(upper, 1);

    // Panels.
    auto *panels = new QGroupBox(QStringLiteral(" Панели "));
    auto *pv = new QVBoxLayout(panels);
    PanelList = makeList();
    pv->addWidget(PanelList, 1);
    PanelNameEdit = new QLineEdit;
    pv->addWidget(PanelNameEdit);
    NewPanelButton = button(QStringLiteral("Новая панель"), QStringLiteral("Добавить новую панель"));
    DeletePanelButton = button(QStringLiteral("Удалить панель"), QStringLiteral("Удалить выбранную панель"));
    PanelUpButton = button(QStringLiteral("Вверх"));
    PanelDownButton = button(QStringLiteral("Вниз"));
    auto *pg = new QGridLayout;
    pg->addWidget(NewPanelButton, 0, 0);
    pg->addWidget(DeletePanelButton, 0, 1);
    pg->addWidget(PanelUpButton, 1, 0);
    pg->addWidget(PanelDownButton, 1, 1);
    pv->addLayout(pg);
    upper->addWidget(panels, 1);

    // Buttons of the selected panel.
    PanelBox = new QGroupBox(QStringLiteral(" Свойства панели "));
    auto *bv = new QVBoxLayout(PanelBox);
    ButtonList = makeList();
    bv->addWidget(ButtonList, 1);
    CaptionEdit = new QLineEdit;
    bv->addWidget(CaptionEdit);
    NewButtonButton = button(QStringLiteral("Новая кнопка"), QStringLiteral("Добавить новую кнопку"));
    DeleteButtonButton = button(QStringLiteral("Удалить кнопку"), QStringLiteral("Удалить выбранную кнопку"));
    ButtonUpButton = button(QStringLiteral("Вверх"), QStringLiteral("Переместить вверх"));
    ButtonDownButton = button(QStringLiteral("Вниз"), QStringLiteral("Переместить вниз"));
    auto *bg = new QGridLayout;
    bg->addWidget(NewButtonButton, 0, 0);
    bg->addWidget(DeleteButtonButton, 0, 1);
    bg->addWidget(ButtonUpButton, 1, 0);
    bg->addWidget(ButtonDownButton, 1, 1);
    bv->addLayout(bg);
    upper->addWidget(PanelBox, 1);

    // Properties of the selected button.
    ButtonBox = new QGroupBox(QStringLiteral(" Свойства кнопки "));
    auto *g = new QGridLayout(ButtonBox);
    // r is the current grid row. The widgets of one row use it unchanged and the last of them
    // advances it with r++: the width label, spin box and check box share row 0, and CRCheck then
    // lands on row 1.
    int r = 0;
    ButtonWidthLabel = new QLabel(QStringLiteral("Ширина"));
    // showButton clamps a stored width to this same range before showing it, so the two places
    // must change together.
    ButtonWidthSpin = spin(2, 2048);
    AutoWidthCheck = new QCheckBox(QStringLiteral("Автовыбор ширины"));
    g->addWidget(ButtonWidthLabel, r, 0);
    g->addWidget(ButtonWidthSpin, r, 1);
    g->addWidget(AutoWidthCheck, r++, 2, 1, 2);
    CRCheck = new QCheckBox(QStringLiteral("Конец ряда"));
    g->addWidget(CRCheck, r++, 0, 1, 4);
    HintEdit = new QLineEdit;
    g->addWidget(new QLabel(QStringLiteral("Подсказка")), r, 0);
    g->addWidget(HintEdit, r++, 1, 1, 3);
    MnemoEdit = new QLineEdit;
    // Read-only because the model holds the mimic's ID, not its name; the target can be changed
    // only through the choose and clear buttons. The target panel's edit below is read-only for
    // the same reason.
    MnemoEdit->setReadOnly(true);
    MnemoClearButton = button(QStringLiteral("X"));
    MnemoSelectButton = button(QStringLiteral("Выбрать"));
    g->addWidget(new QLabel(QStringLiteral("Переход на мнемосхему")), r++, 0, 1, 4);
    g->addWidget(MnemoEdit, r, 0, 1, 2);
    g->addWidget(MnemoClearButton, r, 2);
    g->addWidget(MnemoSelectButton, r++, 3);
    AttachedCheck = new QCheckBox(QStringLiteral("Привязать к панели"));
    g->addWidget(AttachedCheck, r++, 0, 1, 4);
    DestPanelEdit = new QLineEdit;
    DestPanelEdit->setReadOnly(true);
    DestPanelClearButton = button(QStringLiteral("X"));
    DestPanelSelectButton = button(QStringLiteral("Выбрать"));
    g->addWidget(new QLabel(QStringLiteral("Переход к панели")), r++, 0, 1, 4);
    g->addWidget(DestPanelEdit, r, 0, 1, 2);
    g->addWidget(DestPanelClearButton, r, 2);
    g->addWidget(DestPanelSelectButton, r++, 3);
    auto *glyphBox = new QGroupBox(QStringLiteral(" Изображение "));
    auto *gh = new QHBoxLayout(glyphBox);
    GlyphView = new QLabel;
    GlyphView->setAlignment(Qt::AlignCenter);
    GlyphView->setMinimumSize(40, 40);
    GlyphClearButton = button(QStringLiteral("X"));
    GlyphSelectButton = button(QStringLiteral("Выбрать"));
    gh->addWidget(GlyphView, 1);
    gh->addWidget(GlyphClearButton);
    gh->addWidget(GlyphSelectButton);
    glyphBox->setMinimumHeight(64);
    g->addWidget(glyphBox, r++, 0, 1, 4);
    RunCheck = new QCheckBox(QStringLiteral("Запуск выбранной программы "));
    g->addWidget(RunCheck, r++, 0, 1, 4);
    ProgNameEdit = new QLineEdit;
    ProgSelectButton = button(QStringLiteral("Выбрать"));
    g->addWidget(new QLabel(QStringLiteral("Имя файла")), r, 0);
    g->addWidget(ProgNameEdit, r, 1, 1, 2);
    g->addWidget(ProgSelectButton, r++, 3);
    ParStrEdit = new QLineEdit;
    g->addWidget(new QLabel(QStringLiteral("Параметры командной строки")), r++, 0, 1, 4);
    g->addWidget(ParStrEdit, r++, 0, 1, 4);
    ProjectFileCheck = new QCheckBox(QStringLiteral("Первый параметр - имя файла открытого проекта"));
    g->addWidget(ProjectFileCheck, r++, 0, 1, 4);
    CloseCheck = new QCheckBox(QStringLiteral("Завершение работы приложения"));
    CloseCheck->setToolTip(QStringLiteral("При нажатии на кнопку завершить работу программы"));
    g->addWidget(CloseCheck, r++, 0, 1, 4);
    // r now points past the last used row, which takes up the spare height and keeps the
    // properties together at the top.
    g->setRowStretch(r, 1);
    upper->addWidget(ButtonBox, 1);

    // Common settings.
    auto *common = new QGroupBox(QStringLiteral(" Общие "));
    auto *ch = new QHBoxLayout(common);
    auto *sizes = new QGridLayout;
    // A size from the file that lies outside these limits is shown at the limit, and OK stores the
    // shown value: a height of 5 becomes 10.
    HeightSpin = spin(10, 400);
    WidthSpin = spin(10, 2048);
    RowsSpin = spin(1, 100);
    sizes->addWidget(new QLabel(QStringLiteral("Высота")), 0, 0);
    sizes->addWidget(HeightSpin, 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral("Ширина")), 1, 0);
    sizes->addWidget(WidthSpin, 1, 1);
    sizes->addWidget(new QLabel(QStringLiteral("Рядов")), 2, 0);
    sizes->addWidget(RowsSpin, 2, 1);
    ColorSwatch = new QLabel;
    ColorSwatch->setFixedSize(24, 20);
    ColorSwatch->setAutoFillBackground(true);
    ColorSwatch->setFrameShape(QFrame::Box);
    ColorButton = button(QStringLiteral("Цвет"));
    sizes->addWidget(ColorSwatch, 3, 0);
    sizes->addWidget(ColorButton, 3, 1);
    ch->addLayout(sizes);
    auto *bgBox = new QGroupBox(QStringLiteral(" Фоновое изображение "));
    auto *bgl = new QVBoxLayout(bgBox);
    TiledRadio = new QRadioButton(QStringLiteral("Мозаикой"));
    StretchRadio = new QRadioButton(QStringLiteral("Растянуть"));
    CenterRadio = new QRadioButton(QStringLiteral("По центру"));
    ImageClearButton = button(QStringLiteral("Очистить"));
    ImageSelectButton = button(QStringLiteral("Выбрать"));
    // These radio buttons exclude one another because they share the group box as parent, which
    // the layout gives them here.
    for (QWidget *w : std::initializer_list<QWidget *>{TiledRadio, StretchRadio, CenterRadio, ImageClearButton, ImageSelectButton})
        bgl->addWidget(w);
    ch->addWidget(bgBox);
    auto *looks = new QGroupBox(QStringLiteral(" Кнопки "));
    auto *ll = new QVBoxLayout(looks);
    FlatCheck = new QCheckBox(QStringLiteral("Плоские"));
    TransparentCheck = new QCheckBox(QStringLiteral("Прозрачные"));
    FontButton = button(QStringLiteral("Шрифт надписей"));
    ll->addWidget(FlatCheck);
    ll->addWidget(TransparentCheck);
    ll->addWidget(FontButton);
    ll->addStretch();
    ch->addWidget(looks);
    auto *glyphs = new QGroupBox(QStringLiteral(" Изображение "));
    auto *gl = new QGridLayout(glyphs);
    LayoutCombo = new QComboBox;
    // The order of the entries is the stored value: index 0 to 3 has to match TButtonLayout (left,
    // right, top, bottom).
    LayoutCombo->addItems({QStringLiteral("слева"), QStringLiteral("справа"), QStringLiteral("сверху"),
                           QStringLiteral("снизу")});
    // Negative spacing is allowed, so glyph and caption can be moved closer together or made to
    // overlap.
    SpacingSpin = spin(-1000, 1000);
    gl->addWidget(new QLabel(QStringLiteral("Расположение")), 0, 0);
    gl->addWidget(LayoutCombo, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Отступ от текста")), 1, 0);
    gl->addWidget(SpacingSpin, 1, 1);
    gl->setRowStretch(2, 1);
    ch->addWidget(glyphs);
    top->addWidget(common);

    // Preview.
    Preview = new QWidget;
    Preview->setAutoFillBackground(true);
    // The picture is a plain child outside any layout, as the preview buttons are; rebuildPreview
    // sets the geometry of them all.
    PreviewImage = new THxProImage(Preview);
    auto *previewHolder = new QWidget;
    previewHolder->setMinimumHeight(60);
    auto *ph = new QHBoxLayout(previewHolder);
    ph->setContentsMargins(0, 0, 0, 0);
    // Aligned to the top left corner so that the preview keeps its fixed size and is not centred
    // or stretched by the holder.
    ph->addWidget(Preview, 0, Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(previewHolder);

    auto *bottom = new QHBoxLayout;
    ShowAlarmsCheck = new QCheckBox(QStringLiteral("Сигнализировать об алармах на соответствующих мнемосхемах"));
    bottom->addWidget(ShowAlarmsCheck);
    bottom->addStretch();
    OKButton = button(QStringLiteral("ОК"));
    CancelButton = button(QStringLiteral("Отмена"));
    bottom->addWidget(OKButton);
    bottom->addWidget(CancelButton);
    top->addLayout(bottom);

    // Behaviour.
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A newly selected panel starts with its first button selected. The handler is silent during
    // fillPanels, where clearing the list would otherwise fire it with the rows half built.
    connect(PanelList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (filling_)
            return;
        fillButtons(0);
        updatePanelControls();
        rebuildPreview();
    });
    connect(ButtonList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            showButton();
    });
    // Ctrl and a click can deselect the only selected row, which would leave the property boxes
    // hidden. After such a click the current row, or the first one if there is none, is selected
    // again.
    auto selectFocusedOrFirst = [](QTreeWidget *list) {
        if (!list->selectedItems().isEmpty())
            return;
        QTreeWidgetItem *it = list->currentItem() ? list->currentItem() : list->topLevelItem(0);
        if (it)
            it->setSelected(true);
    };
    connect(PanelList, &QTreeWidget::itemClicked, this, [this, selectFocusedOrFirst] { selectFocusedOrFirst(PanelList); });
    connect(ButtonList, &QTreeWidget::itemClicked, this, [this, selectFocusedOrFirst] { selectFocusedOrFirst(ButtonList); });
    // The names are collected before the panel is added, so the default name of the new object
    // does not take part in the search for a free one. The panel gets its own ID from its
    // constructor.
    connect(NewPanelButton, &QPushButton::clicked, this, [this] {
        QStringList names;
        for (int i = 0; i < Panels.Count(); ++i)
            names << Panels[i]->Name;
        TNavPan *p = Panels.Add();
        p->Name = NewName(QStringLiteral("Панель "), names);
        fillPanels(Panels.Count() - 1);
        PanelList->scrollToItem(PanelList->topLevelItem(Panels.Count() - 1));
    });
    connect(DeletePanelButton, &QPushButton::clicked, this, [this] {
        const int i = PanelList->indexOfTopLevelItem(PanelList->currentItem());
        if (!selectedPanel() || i < 0)
            return;
        Panels.Delete(i);
        // The selection stays at the same index, or moves to the new last row: deleting index 2 of
        // three panels selects index 1. After the last remaining panel is deleted the argument is
        // -1, which fillPanels treats as no selection.
        fillPanels(std::min(i, Panels.Count() - 1));
    });
    // by is -1 or 1, and a move past either end is ignored. The lambda is captured by value below,
    // since the connections are used long after this constructor has returned.
    auto movePanel = [this](int by) {
        const int i = selectedPanel() ? Panels.IndexOf(selectedPanel()) : -1;
        if (i < 0 || i + by < 0 || i + by >= Panels.Count())
            return;
        Panels.Move(i, i + by);
        fillPanels(i + by);
    };
    connect(PanelUpButton, &QPushButton::clicked, this, [movePanel] { movePanel(-1); });
    connect(PanelDownButton, &QPushButton::clicked, this, [movePanel] { movePanel(1); });
    // textEdited fires only for the user's typing, not for setText, so updatePanelControls can
    // write the name back into the same edit without starting this handler again. It also renews
    // the box title, which contains the name.
    connect(PanelNameEdit, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (TNavPan *p = selectedPanel()) {
            p->Name = t;
            PanelList->currentItem()->setText(0, t);
            updatePanelControls();
        }
    });
    connect(NewButtonButton, &QPushButton::clicked, this, [this] {
        TNavPan *p = selectedPanel();
        if (!p)
            return;
        QStringList names;
        for (int i = 0; i < p->Buttons.Count(); ++i)
            names << p->Buttons[i]->Caption;
        TNavBut *b = p->Buttons.Add();
        b->Caption = NewName(QStringLiteral("Кнопка "), names);
        // The new button has to be in the list and selected before selectMnemo runs, because that
        // method works on the selected button. If the chooser is cancelled, the button stays with
        // its generated caption and no target.
        fillButtons(p->Buttons.Count() - 1);
        rebuildPreview();
        selectMnemo();
    });
    connect(DeleteButtonButton, &QPushButton::clicked, this, [this] {
        TNavPan *p = selectedPanel();
        TNavBut *b = selectedButton();
        if (!p || !b)
            return;
        // The index is taken before the deletion; afterwards b points to a destroyed object and
        // must not be used.
        const int i = p->Buttons.IndexOf(b);
        p->Buttons.Delete(i);
        fillButtons(std::min(i, p->Buttons.Count() - 1));
        rebuildPreview();
    });
    // Works as movePanel does, within the selected panel. The preview is rebuilt explicitly
    // because fillButtons only refreshes the list and the property box.
    auto moveButton = [this](int by) {
        TNavPan *p = selectedPanel();
        TNavBut *b = selectedButton();
        if (!p || !b)
            return;
        const int i = p->Buttons.IndexOf(b);
        if (i + by < 0 || i + by >= p->Buttons.Count())
            return;
        p->Buttons.Move(i, i + by);
        fillButtons(i + by);
        rebuildPreview();
    };
    connect(ButtonUpButton, &QPushButton::clicked, this, [moveButton] { moveButton(-1); });
    connect(ButtonDownButton, &QPushButton::clicked, this, [moveButton] { moveButton(1); });
    connect(CaptionEdit, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (TNavBut *b = selectedButton()) {
            b->Caption = t;
            ButtonList->currentItem()->setText(0, t);
            rebuildPreview();
        }
    });
    // Wraps a change to the selected button: f receives the button and the signal's arguments, and
    // the preview is redrawn afterwards. The filling_ test matters most for the two action boxes.
    // When showButton loads an action of actRunClose while CloseCheck is still off from the
    // previous button, ticking RunCheck would otherwise make computeAction store actRun, and
    // CloseCheck would then be loaded from that wrong value.
    auto onButton = [this](auto f) {
        return [this, f](auto... v) {
            if (filling_)
                return;
            if (TNavBut *b = selectedButton()) {
                f(b, v...);
                rebuildPreview();
            }
        };
    };
    connect(ButtonWidthSpin, &QSpinBox::valueChanged, this, onButton([](TNavBut *b, int v) { b->Width = v; }));
    // Only the enabled state of the width controls follows the box; the stored Width is kept and
    // is there again when automatic width is switched off.
    connect(AutoWidthCheck, &QCheckBox::toggled, this, onButton([this](TNavBut *b, bool v) {
                b->AutoWidth = v;
                ButtonWidthSpin->setEnabled(!v);
                ButtonWidthLabel->setEnabled(!v);
            }));
    connect(CRCheck, &QCheckBox::toggled, this, onButton([](TNavBut *b, bool v) { b->CR = v; }));
    connect(HintEdit, &QLineEdit::textEdited, this, onButton([](TNavBut *b, const QString &v) { b->Hint = v; }));
    connect(AttachedCheck, &QCheckBox::toggled, this, onButton([](TNavBut *b, bool v) { b->Attached = v; }));
    connect(RunCheck, &QCheckBox::toggled, this, onButton([this](TNavBut *, bool) { computeAction(); }));
    connect(CloseCheck, &QCheckBox::toggled, this, onButton([this](TNavBut *, bool) { computeAction(); }));
    connect(ProgNameEdit, &QLineEdit::textEdited, this, onButton([](TNavBut *b, const QString &v) { b->ProgName = v; }));
    connect(ParStrEdit, &QLineEdit::textEdited, this, onButton([](TNavBut *b, const QString &v) { b->ParStr = v; }));
    connect(ProjectFileCheck, &QCheckBox::toggled, this, onButton([](TNavBut *b, bool v) { b->ProjectFile = v; }));
    connect(MnemoSelectButton, &QPushButton::clicked, this, [this] { selectMnemo(); });
    // The preview is not rebuilt, as it does not show a button's target; the same goes for the
    // target panel below.
    connect(MnemoClearButton, &QPushButton::clicked, this, [this] {
        if (TNavBut *b = selectedButton()) {
            b->DestMnemoID = NullGUID;
            showMnemo();
        }
    });
    connect(DestPanelSelectButton, &QPushButton::clicked, this, [this] { selectDestPanel(); });
    connect(DestPanelClearButton, &QPushButton::clicked, this, [this] {
        if (TNavBut *b = selectedButton()) {
            b->DestNavPanID = NullGUID;
            showDestPanel();
        }
    });
    // showButton is called to empty the glyph view and disable this button; it reads both from the
    // model again.
    connect(GlyphClearButton, &QPushButton::clicked, this, [this] {
        if (TNavBut *b = selectedButton()) {
            b->Glyph = QImage();
            showButton();
            rebuildPreview();
        }
    });
    connect(GlyphSelectButton, &QPushButton::clicked, this, [this] {
        TNavBut *b = selectedButton();
        if (!b)
            return;
        QImage img;
        if (loadPicture(QStringLiteral("Bitmaps (*.bmp)|*.bmp"), QStringLiteral("Выберите картинку"), img) ||
            img.isNull()) {
            b->Glyph = img;
            showButton();
            rebuildPreview();
        }
    });
    connect(ProgSelectButton, &QPushButton::clicked, this, [this] {
        TNavBut *b = selectedButton();
        if (!b || !host_.OpenDialog)
            return;
        QString name = ProgNameEdit->text();
        if (!host_.OpenDialog->SelectFile(name, QStringLiteral("Программы (*.exe)|*.exe|Любые файлы|*.*"),
                                          QStringLiteral("Выберите файл"), QString()))
            return;
        // Inside the HMI's folder: stored relative to it; elsewhere with the full path.
        const QString folder = QDir::cleanPath(THxNavPanelForm::ProgramFolder());
        // Both paths are cleaned to forward slashes, and the separator is part of the comparison:
        // with the folder C:/HMI, the file C:/HMI2/a.exe does not match. C:/HMI/tools/a.exe does,
        // and dropping the 6 characters of the folder and the slash leaves tools/a.exe.
        const QString full = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
        if (full.startsWith(folder + QLatin1Char('/')))
            name = full.mid(folder.size() + 1);
        b->ProgName = name;
        ProgNameEdit->setText(name);
    });
    // Counterpart of onButton for the common settings. The functions passed below are empty
    // because these values live only in the widgets: rebuildPreview and OKButtonClick read them
    // from there, so a change needs nothing but a redraw.
    auto onCommon = [this](auto f) {
        return [this, f](auto... v) {
            if (filling_)
                return;
            f(v...);
            rebuildPreview();
        };
    };
    connect(HeightSpin, &QSpinBox::valueChanged, this, onCommon([](int) {}));
    connect(WidthSpin, &QSpinBox::valueChanged, this, onCommon([](int) {}));
    connect(RowsSpin, &QSpinBox::valueChanged, this, onCommon([](int) {}));
    connect(FlatCheck, &QCheckBox::toggled, this, onCommon([](bool) {}));
    connect(TransparentCheck, &QCheckBox::toggled, this, onCommon([](bool) {}));
    connect(LayoutCombo, &QComboBox::currentIndexChanged, this, onCommon([](int) {}));
    connect(SpacingSpin, &QSpinBox::valueChanged, this, onCommon([](int) {}));
    for (QRadioButton *rb : {TiledRadio, StretchRadio, CenterRadio})
        connect(rb, &QRadioButton::toggled, this, [this] { applyPlacement(); });
    // The dialog works on a copy, so Color changes only when the choice is confirmed. The font
    // handler follows the same pattern. Both do nothing when the host offers no such dialog.
    connect(ColorButton, &QPushButton::clicked, this, [this] {
        TColor c = Color;
        if (host_.ColorDialog && host_.ColorDialog->SelectColor(c)) {
            Color = c;
            rebuildPreview();
        }
    });
    connect(FontButton, &QPushButton::clicked, this, [this] {
        TFont f = Font;
        if (host_.FontDialog && host_.FontDialog->SelectFont(f)) {
            Font = f;
            rebuildPreview();
        }
    });
    // The preview control itself holds the edited background picture, and OKButtonClick takes it
    // from there, so clearing it here clears the setting to be stored.
    connect(ImageClearButton, &QPushButton::clicked, this, [this] {
        PreviewImage->SetPicture(QImage());
        PreviewImage->setVisible(false);
        ImageClearButton->setEnabled(false);
    });
    connect(ImageSelectButton, &QPushButton::clicked, this, [this] {
        QImage img;
        if (loadPicture(QStringLiteral("Bitmaps (*.bmp)|*.bmp"), QStringLiteral("Выберите изображение"), img) ||
            img.isNull()) {
            PreviewImage->SetPicture(img);
            PreviewImage->setVisible(!img.isNull());
            ImageClearButton->setEnabled(!img.isNull());
        }
    });

    // The remembered position, else centred.
    platform::RegistryKey key(QString::fromLatin1(kPlacementKey));
    // Both coordinates must be stored before they are used. A missing size falls back to 900 by
    // 800, and a stored one is raised to the dialog's minimum of 623 by 555.
    if (key.contains(QStringLiteral("Left")) && key.contains(QStringLiteral("Top"))) {
        move(int(key.readInteger(QStringLiteral("Left"))), int(key.readInteger(QStringLiteral("Top"))));
        resize(std::max(623, int(key.readInteger(QStringLiteral("Width"), 900))),
               std::max(555, int(key.readInteger(QStringLiteral("Height"), 800))));
    } else {
        // The size has to be set before centring, since rect() is used for the offset: on a free
        // area of 1920 by 1040 starting at (0, 0) the corner goes to (959 - 449, 519 - 399) =
        // (510, 120).
        resize(900, 800);
        if (QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    // finished is sent for OK as well as Cancel, so the placement is remembered even when the
    // edits are dropped.
    connect(this, &QDialog::finished, this, [this] { savePlacement(); });
}

THxNavPanelOptionsForm::~THxNavPanelOptionsForm() = default;

void THxNavPanelOptionsForm::savePlacement() {
    platform::RegistryKey key(QString::fromLatin1(kPlacementKey));
    key.writeInteger(QStringLiteral("Left"), x());
    key.writeInteger(QStringLiteral("Top"), y());
    key.writeInteger(QStringLiteral("Width"), width());
    key.writeInteger(QStringLiteral("Height"), height());
    key.sync();
}

// Tries 1, 2, 3 and so on and returns the first free name, ignoring case: with numbers 1 and 3
// taken, the result ends in 2. The loop ends because the list of taken names is finite.
QString THxNavPanelOptionsForm::NewName(const QString &stem, const QStringList &others) {
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!others.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

// The dialog lives on the stack for one modal run. It adopts the host's current transparency,
// where an alpha of 204 gives an opacity of 204 / 255 = 0.8. The result is true only after OK,
// when the window's settings have already been overwritten.
bool THxNavPanelOptionsForm::Run(THxNavPanelForm *window) {
    THxNavPanelOptionsForm form(window->Host(), window);
    if (window->Host().Transparency && window->Host().Transparency->GetCurrentAlphaBlend())
        form.setWindowOpacity(window->Host().Transparency->GetCurrentAlphaBlendValue() / 255.0);
    form.InitForm(window);
    return form.exec() == QDialog::Accepted;
}

// Loads the dialog from the window's settings. The panels are deep copies, so nothing edited here
// reaches the running window before OK.
void THxNavPanelOptionsForm::InitForm(THxNavPanelForm *window) {
    window_ = window;
    const TNavPanelSettings &s = window->S;
    // Setting the widgets sends their change signals; without the flag the preview would be
    // rebuilt again and again from half-loaded values.
    filling_ = true;
    PreviewImage->SetPicture(s.Image);
    PreviewImage->setVisible(!s.Image.isNull());
    ImageClearButton->setEnabled(!s.Image.isNull());
    // A stored ImageType outside the three known values checks no radio button, and OKButtonClick
    // then stores ptStretch.
    TiledRadio->setChecked(s.ImageType == ptTiled);
    StretchRadio->setChecked(s.ImageType == ptStretch);
    CenterRadio->setChecked(s.ImageType == ptCenter);
    HeightSpin->setValue(s.Height);
    WidthSpin->setValue(s.Width);
    RowsSpin->setValue(s.RowCount);
    Color = s.Color;
    CopyPanels(s.Panels, Panels);
    FlatCheck->setChecked(s.Flat);
    TransparentCheck->setChecked(s.Transparent);
    Font = s.Font;
    LayoutCombo->setCurrentIndex(std::clamp(s.Layout, 0, 3));
    SpacingSpin->setValue(s.Spacing);
    ShowAlarmsCheck->setChecked(s.ShowAlarms);
    filling_ = false;
    // A radio button whose state did not change sends no signal, so the placement is applied once
    // explicitly. fillPanels comes last, after filling_ is cleared, because it relies on the
    // selection handler to fill the buttons and draw the first preview.
    applyPlacement();
    fillPanels(Panels.Count() > 0 ? 0 : -1);
}

// Writes the whole dialog state into the window's settings. A dialog that never went through
// InitForm has no window and just closes as accepted.
void THxNavPanelOptionsForm::OKButtonClick() {
    if (!window_) {
        accept();
        return;
    }
    TNavPanelSettings &s = window_->S;
    s.Image = PreviewImage->Picture();
    s.ImageType = TiledRadio->isChecked() ? ptTiled : CenterRadio->isChecked() ? ptCenter : ptStretch;
    s.Height = HeightSpin->value();
    s.Width = WidthSpin->value();
    s.RowCount = RowsSpin->value();
    s.Color = Color;
    s.Flat = FlatCheck->isChecked();
    s.Transparent = TransparentCheck->isChecked();
    s.Font = Font;
    s.Layout = LayoutCombo->currentIndex();
    s.Spacing = SpacingSpin->value();
    s.ShowAlarms = ShowAlarmsCheck->isChecked();
    // Panel IDs survive the copy, so links between panels still hold in the window's settings.
    CopyPanels(Panels, s.Panels);
    // Panels may have been moved or deleted, so the former index could now mean a different panel;
    // the first one becomes the default.
    s.DefaultIndex = 0;
    window_->resize(s.Width, s.Height);
    accept();
}

// Maps the selected row to the edited panel, or null when nothing is selected. It goes by the
// selection and not by the current item, as Qt can keep a current item that is not selected. The
// pointer is valid only until that panel is deleted or the list is cleared.
TNavPan *THxNavPanelOptionsForm::selectedPanel() const {
    const auto sel = PanelList->selectedItems();
    if (sel.isEmpty())
        return nullptr;
    const int i = PanelList->indexOfTopLevelItem(sel.first());
    return i >= 0 && i < Panels.Count() ? Panels[i] : nullptr;
}

TNavBut *THxNavPanelOptionsForm::selectedButton() const {
    TNavPan *p = selectedPanel();
    const auto sel = ButtonList->selectedItems();
    if (!p || sel.isEmpty())
        return nullptr;
    // The range check covers the moments when the rows still belong to another panel: after a
    // panel change ButtonList is refilled a step later than the selection changes.
    const int i = ButtonList->indexOfTopLevelItem(sel.first());
    return i >= 0 && i < p->Buttons.Count() ? p->Buttons[i] : nullptr;
}

// Refills the list from Panels and then selects a row. With a valid index the selection handler
// does the rest, which is why filling_ must be cleared before the row is selected. With no row to
// select that handler does not fire, so the same three steps are done here with an empty
// selection, which hides the property boxes and removes the preview buttons.
void THxNavPanelOptionsForm::fillPanels(int select) {
    filling_ = true;
    PanelList->clear();
    for (int i = 0; i < Panels.Count(); ++i)
        PanelList->addTopLevelItem(new QTreeWidgetItem(QStringList{Panels[i]->Name}));
    filling_ = false;
    if (select >= 0 && select < Panels.Count()) {
        PanelList->setCurrentItem(PanelList->topLevelItem(select)); // fills the buttons
    } else {
        fillButtons(-1);
        updatePanelControls();
        rebuildPreview();
    }
}

// Refills the list for the selected panel. Selecting a row calls showButton through its signal;
// without one it is called directly, so the property box never keeps showing a button that is
// gone. The preview is left to the caller.
void THxNavPanelOptionsForm::fillButtons(int select) {
    TNavPan *p = selectedPanel();
    filling_ = true;
    ButtonList->clear();
    if (p)
        for (int i = 0; i < p->Buttons.Count(); ++i)
            ButtonList->addTopLevelItem(new QTreeWidgetItem(QStringList{p->Buttons[i]->Caption}));
    filling_ = false;
    if (p && select >= 0 && select < p->Buttons.Count())
        ButtonList->setCurrentItem(ButtonList->topLevelItem(select));
    else
        showButton();
}

// Has to run after each change of the panel selection or name. The move buttons are off at the
// ends: with three panels, index 0 cannot go up and index 2 cannot go down, since 2 < 3 - 1 is
// false.
void THxNavPanelOptionsForm::updatePanelControls() {
    TNavPan *p = selectedPanel();
    const int i = p ? Panels.IndexOf(p) : -1;
    DeletePanelButton->setEnabled(p != nullptr);
    PanelUpButton->setEnabled(p && i > 0);
    PanelDownButton->setEnabled(p && i < Panels.Count() - 1);
    PanelNameEdit->setEnabled(p != nullptr);
    PanelNameEdit->setText(p ? p->Name : QString());
    PanelBox->setTitle(p ? QStringLiteral(" Свойства панели '%1' ").arg(p->Name) : QStringLiteral(" Свойства панели "));
    PanelBox->setVisible(p != nullptr);
}

// Loads the selected button into the property box, or hides the box when there is none. p is not
// tested before its use, because selectedButton returns a button only when a panel is selected.
void THxNavPanelOptionsForm::showButton() {
    TNavPan *p = selectedPanel();
    TNavBut *b = selectedButton();
    const int i = b ? p->Buttons.IndexOf(b) : -1;
    DeleteButtonButton->setEnabled(b != nullptr);
    ButtonUpButton->setEnabled(b && i > 0);
    ButtonDownButton->setEnabled(b && i < p->Buttons.Count() - 1);
    CaptionEdit->setEnabled(b != nullptr);
    ButtonBox->setVisible(b != nullptr);
    if (!b) {
        CaptionEdit->clear();
        return;
    }
    // From here on the setters would fire the onButton handlers and write half-loaded values back
    // into the button.
    filling_ = true;
    CaptionEdit->setText(b->Caption);
    // Only the shown value is clamped. A stored width of 1 appears as 2 but stays 1 in the model
    // until the user changes the spin box.
    ButtonWidthSpin->setValue(std::clamp(b->Width, 2, 2048));
    AutoWidthCheck->setChecked(b->AutoWidth);
    ButtonWidthSpin->setEnabled(!b->AutoWidth);
    ButtonWidthLabel->setEnabled(!b->AutoWidth);
    CRCheck->setChecked(b->CR);
    HintEdit->setText(b->Hint);
    AttachedCheck->setChecked(b->Attached);
    // The single Action value is split over two boxes: actRunClose ticks both, actNone neither.
    // computeAction does the reverse.
    RunCheck->setChecked(b->Action == actRun || b->Action == actRunClose);
    CloseCheck->setChecked(b->Action == actClose || b->Action == actRunClose);
    ProgNameEdit->setText(b->ProgName);
    ParStrEdit->setText(b->ParStr);
    ProjectFileCheck->setChecked(b->ProjectFile);
    // Reads RunCheck, so it must come after the box has been set for this button; computeAction
    // cannot do this job here because its handler is blocked by filling_.
    for (QWidget *w : std::initializer_list<QWidget *>{ProgNameEdit, ProgSelectButton, ParStrEdit, ProjectFileCheck})
        w->setEnabled(RunCheck->isChecked());
    GlyphView->setPixmap(b->Glyph.isNull() ? QPixmap() : QPixmap::fromImage(b->Glyph));
    GlyphClearButton->setEnabled(!b->Glyph.isNull());
    filling_ = false;
    showMnemo();
    showDestPanel();
}

// Builds the target's display text from the host: a name "A" with comments "B" appears as "A (B)",
// and without comments just as "A". With no target or no mimic dialog in the host the text stays
// empty, and the clear button and AttachedCheck are disabled.
void THxNavPanelOptionsForm::showMnemo() {
    TNavBut *b = selectedButton();
    QString text;
    if (b && b->DestMnemoID != NullGUID && host_.MnemoDialog) {
        QString name, comments;
        host_.MnemoDialog->GetMnemoName(b->DestMnemoID, name);
        host_.MnemoDialog->GetMnemoComments(b->DestMnemoID, comments);
        text = comments.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, comments);
    }
    MnemoEdit->setText(text);
    MnemoClearButton->setEnabled(!text.isEmpty());
    // The stored value stays while there is no target mimic.
    AttachedCheck->setEnabled(!text.isEmpty());
}

void THxNavPanelOptionsForm::showDestPanel() {
    TNavBut *b = selectedButton();
    QString text;
    if (b && b->DestNavPanID != NullGUID) {
        // Stays in place when no panel has the stored ID, as happens after the target panel was
        // deleted, since a deletion does not touch the buttons leading to it. As the text is not
        // empty, the clear button stays enabled and the dead link can be removed.
        text = QStringLiteral("Панель не найдена");
        for (int i = 0; i < Panels.Count(); ++i)
            if (Panels[i]->ID == b->DestNavPanID)
                text = Panels[i]->Name;
    }
    DestPanelEdit->setText(text);
    DestPanelClearButton->setEnabled(!text.isEmpty());
}

// Joins the two boxes into one Action: both give actRunClose (3), run alone actRun (2), close
// alone actClose (1), neither actNone (0). Switching run off only disables the program fields;
// their texts stay in the button and are shown again later.
void THxNavPanelOptionsForm::computeAction() {
    TNavBut *b = selectedButton();
    if (!b)
        return;
    const bool run = RunCheck->isChecked(), close = CloseCheck->isChecked();
    b->Action = run && close ? actRunClose : run ? actRun : close ? actClose : actNone;
    for (QWidget *w : std::initializer_list<QWidget *>{ProgNameEdit, ProgSelectButton, ParStrEdit, ProjectFileCheck})
        w->setEnabled(run);
}

void THxNavPanelOptionsForm::selectMnemo() {
    TNavBut *b = selectedButton();
    if (!b || !host_.MnemoDialog)
        return;
    // The chooser opens on the button's own target or, for a button without one, on the mimic
    // chosen last, which helps when several buttons are set up in a row.
    TGUID id = b->DestMnemoID != NullGUID ? b->DestMnemoID : lastMnemo();
    if (!host_.MnemoDialog->SelectMnemo(id))
        return;
    // Remembered only after the choice is confirmed, so a cancelled chooser changes neither the
    // button nor the next starting point.
    lastMnemo() = id;
    b->DestMnemoID = id;
    QString name;
    host_.MnemoDialog->GetMnemoName(id, name);
    // A new target also replaces the caption and the hint, including ones typed by hand; the user
    // can edit them again afterwards. The list row has to be updated separately, as showButton
    // does not touch it.
    b->Caption = name;
    b->Hint = QStringLiteral("Переход на мнемосхему \"%1\"").arg(name);
    ButtonList->currentItem()->setText(0, name);
    showButton();
    rebuildPreview();
}

void THxNavPanelOptionsForm::selectDestPanel() {
    TNavBut *b = selectedButton();
    TNavPan *edited = selectedPanel();
    if (!b)
        return;
    TSelectPanelForm form(this);
    if (host_.Transparency && host_.Transparency->GetCurrentAlphaBlend())
        form.setWindowOpacity(host_.Transparency->GetCurrentAlphaBlendValue() / 255.0);
    // The edited panel is not offered, so rows and indexes in Panels differ, and this list maps
    // one to the other. With A, B and C, and B edited, row 1 is C while Panels[1] is B.
    QList<TNavPan *> offered;
    for (int i = 0; i < Panels.Count(); ++i)
        if (Panels[i] != edited) {
            offered << Panels[i];
            form.List->addItem(Panels[i]->Name);
            // The panel was appended just now, so its row is the count minus one. Selecting the
            // present target also enables the OK button.
            if (Panels[i]->ID == b->DestNavPanID)
                form.List->setCurrentRow(int(offered.size()) - 1);
        }
    // The row is checked even after acceptance, as it is used as an index right below.
    if (form.exec() != QDialog::Accepted || form.List->currentRow() < 0)
        return;
    b->DestNavPanID = offered[form.List->currentRow()]->ID;
    showDestPanel();
}

// image is emptied at the start and filled only after successful decoding, so a picture that is
// not null is always a freshly read one. True means that a file was chosen, not that it could be
// read: an unreadable file shows the reader's error text and returns true with a null image.
bool THxNavPanelOptionsForm::loadPicture(const QString &filter, const QString &title, QImage &image) {
    image = QImage();
    if (!host_.OpenDialog)
        return false;
    QString name;
    if (!host_.OpenDialog->SelectImage(name, filter, title, QString()))
        return false;
    QImageReader reader(name);
    const QImage read = reader.read();
    if (read.isNull()) {
        platform::showMessageBox(QStringLiteral("Ошибка !"), reader.errorString(), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return true; // the view is emptied
    }
    image = read;
    return true;
}

// Passes all three flags on each call, so the flag of the former choice is cleared along with
// setting the new one. No rebuild of the preview buttons is needed, as only the background is
// affected.
void THxNavPanelOptionsForm::applyPlacement() {
    PreviewImage->SetTiled(TiledRadio->isChecked());
    PreviewImage->SetStretch(StretchRadio->isChecked());
    PreviewImage->SetCenter(CenterRadio->isChecked());
}

// The result includes the replaced buttons that are hidden and still waiting for their deletion,
// so a caller interested in the visible ones has to filter. The background picture is left out
// because of its type.
QList<THxRxSpeedButton *> THxNavPanelOptionsForm::PreviewButtons() const {
    return Preview->findChildren<THxRxSpeedButton *>(Qt::FindDirectChildrenOnly);
}

// Draws the selected panel anew from the edited copy and the current widget values. Nothing is
// reused: the old buttons are retired and a new one is made for each entry.
void THxNavPanelOptionsForm::rebuildPreview() {
    if (filling_)
        return;
    ++rebuilds_;
    // A rebuild may start from a preview button's own click: replaced buttons are hidden at once and
    // destroyed at the sixth rebuild after the one that made them.
    for (THxRxSpeedButton *b : PreviewButtons()) {
        // isHidden reports an explicit hide() and not mere invisibility, so it also works before
        // the dialog itself is shown. A button made in one rebuild gets Tag -1 in the next and
        // then -2 to -5 in the following four; the one after finds -5 < -4 and deletes it. The
        // loop runs over a separate list, so deleting a child does not disturb it.
        if (!b->isHidden()) {
            b->hide();
            b->Tag = -1;
        } else if (b->Tag < -4) {
            delete b;
        } else {
            --b->Tag;
        }
    }
    QPalette pal = Preview->palette();
    pal.setColor(QPalette::Window, platform::color::toQColor(Color, palette()));
    Preview->setPalette(pal);
    ColorSwatch->setPalette(pal);
    Preview->setFixedSize(WidthSpin->value(), HeightSpin->value());
    PreviewImage->setGeometry(0, 0, WidthSpin->value(), HeightSpin->value());
    // Keeps the picture behind the buttons, which are its siblings.
    PreviewImage->lower();
    TNavPan *p = selectedPanel();
    // Without a panel the preview still has its new size and colour, and the old buttons are
    // already hidden.
    if (!p)
        return;
    // A temporary settings object carries the unsaved values into LayOutNavButtons, so the preview
    // uses that function without touching the window's settings. Fields not set here keep their
    // defaults.
    TNavPanelSettings s;
    s.Height = HeightSpin->value();
    s.RowCount = RowsSpin->value();
    s.Font = Font;
    s.Layout = LayoutCombo->currentIndex();
    s.Spacing = SpacingSpin->value();
    // The loop below takes rects[i] for button i, so it needs one rectangle per button in the same
    // order.
    const QList<QRect> rects = LayOutNavButtons(*p, s);
    for (int i = 0; i < p->Buttons.Count(); ++i) {
        const TNavBut *d = p->Buttons[i];
        auto *b = new THxRxSpeedButton(Preview);
        // The index links the preview button to its row in ButtonList; once the button is retired,
        // the value turns negative and serves as the counter above.
        b->Tag = i;
        b->SetGroupIndex(THxNavPanelForm::kGroupIndex);
        b->SetAllowAllUp(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setGeometry(rects[i]);
        b->SetCaption(d->Caption);
        b->setToolTip(d->Hint);
        b->SetFlat(FlatCheck->isChecked());
        b->SetTransparent(TransparentCheck->isChecked());
        b->SetFont(Font);
        b->SetLayout(s.Layout);
        b->SetSpacing(s.Spacing);
        b->SetGlyph(d->Glyph);
        b->SetColor(Color);
        // A click on a preview button selects its row. Tag is read at the time of the click and
        // not captured, so a retired button with its negative Tag selects nothing, and the upper
        // check covers a list that has become shorter.
        connect(b, &THxRxSpeedButton::Click, this, [this, b] {
            if (b->Tag >= 0 && b->Tag < ButtonList->topLevelItemCount())
                ButtonList->setCurrentItem(ButtonList->topLevelItem(b->Tag));
        });
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly, and the next rebuild would then take it for a retired one.
        b->show();
    }
}
