/*
 * Turns stored skins into fonts, palettes and header styles for item views, and provides the
 * dialog that edits them. Slot 0 of the skins is for the journal records and is applied by
 * ApplyToVirtualTree; slot 1 is for the other trees and is applied by ApplyToTree. The dialog
 * works on its own copies in skins_: each colour or font change is written to the chosen skin at
 * once and redrawn in the example tree. The caller's settings stay untouched until CopyTo is
 * called, so cancelling needs no undo.
 */
#include "DspParams.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace journaldialogs {

using journaldb::TSkin;
using platform::color::toQColor;

// The stored name "MS Sans Serif" is answered with the system's general font, and any other name
// is used as the family. A size of zero or less falls back to 8 points. The style is a set of
// bits, so bold and italic can be on together.
QFont qfontOf(const journaldb::TFontSpec &stored) {
    QFont f;
    if (stored.name == "MS Sans Serif")
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        f.setFamily(QString::fromStdString(stored.name));
    f.setPointSize(stored.size > 0 ? stored.size : 8);
    f.setBold(stored.style & journaldb::fsBold);
    f.setItalic(stored.style & journaldb::fsItalic);
    f.setUnderline(stored.style & journaldb::fsUnderline);
    f.setStrikeOut(stored.style & journaldb::fsStrikeOut);
    return f;
}

// Starts from base so that whatever the QFont cannot supply is kept. QFont reports a point size of
// -1 when it was set in pixels, and in that case the size of base stays. The name becomes the
// font's own family, so a stored alias is replaced here.
journaldb::TFontSpec fontSpecOf(const QFont &font, const journaldb::TFontSpec &base) {
    journaldb::TFontSpec s = base;
    s.name = font.family().toStdString();
    s.size = font.pointSize() > 0 ? font.pointSize() : base.size;
    s.style = (font.bold() ? journaldb::fsBold : 0u) | (font.italic() ? journaldb::fsItalic : 0u) |
              (font.underline() ? journaldb::fsUnderline : 0u) | (font.strikeOut() ? journaldb::fsStrikeOut : 0u);
    return s;
}

namespace {

void applyColors(QAbstractItemView *view, const TSkin &skin, bool withText) {
    QPalette pal = view->palette();
    // A copy from before the changes, so that each toQColor call sees the view's palette as it was
    // and not one already half altered.
    const QPalette base = view->palette();
    pal.setColor(QPalette::Highlight, toQColor(skin.selectColor, base));
    pal.setColor(QPalette::HighlightedText, toQColor(skin.selectTextColor, base));
    if (withText) {
        pal.setColor(QPalette::Text, toQColor(skin.textColor, base));
        pal.setColor(QPalette::WindowText, toQColor(skin.textColor, base));
    }
    view->setPalette(pal);
}

QHeaderView *headerOf(QAbstractItemView *view) {
    if (auto *t = qobject_cast<QTreeView *>(view))
        return t->header();
    if (auto *t = qobject_cast<QTableView *>(view))
        return t->horizontalHeader();
    return nullptr;
}

// Colours the header through a style sheet, since native styles may ignore palette colours there.
// A white background gives "QHeaderView::section { background-color: #ffffff; border: ...", with
// the text colour in between if withText is set. Views that are neither tree nor table have no
// header here and are skipped.
void applyHeader(QAbstractItemView *view, const TSkin &skin, bool withText) {
    QHeaderView *h = headerOf(view);
    if (!h)
        return;
    const QPalette base = view->palette();
    QString css = QString("QHeaderView::section { background-color: %1;").arg(toQColor(skin.headerBkColor, base).name());
    if (withText)
        css += QString(" color: %1;").arg(toQColor(skin.headerColor, base).name());
    css += " border: 1px solid palette(mid); padding: 2px; }";
    h->setStyleSheet(css);
}

} // namespace

// Row height is the font's pixel height plus its stored point size as padding: a font 13 pixels
// high at size 8 gives rows of 21.
int recordRowHeight(const TSkin &skin) {
    return QFontMetrics(qfontOf(skin.font)).height() + skin.font.size;
}

void ApplyToTree(const journaldb::TSettings &settings, QAbstractItemView *view) {
    if (!view)
        return;
    const TSkin &skin = settings.skins[1];
    view->setFont(qfontOf(skin.font));
    applyColors(view, skin, true);
    applyHeader(view, skin, true);
    if (auto *t = qobject_cast<QTreeView *>(view))
        t->setUniformRowHeights(false); // rows follow the font
}

// Unlike ApplyToTree, this passes false for withText, so the skin's text and header text colours
// are not set on the view; code that paints records has to take them from the skin itself.
void ApplyToVirtualTree(const journaldb::TSettings &settings, QAbstractItemView *view) {
    if (!view)
        return;
    const TSkin &skin = settings.skins[0];
    // Repainting is held back until all the changes are in, so the view does not flicker through
    // half-applied states.
    view->setUpdatesEnabled(false);
    applyColors(view, skin, false);
    view->setFont(qfontOf(skin.font));
    applyHeader(view, skin, false);
    const int h = recordRowHeight(skin);
    if (auto *t = qobject_cast<QTableView *>(view)) {
        t->verticalHeader()->setDefaultSectionSize(h);
        // The minimum is raised to the same height, so rows cannot be dragged smaller than the
        // font needs.
        t->verticalHeader()->setMinimumSectionSize(h);
    } else {
        // A view that is not a table has no row header to set, so the height is published as a
        // property for other code to read and also forced by a style rule, which replaces the
        // view's previous style sheet. The rule matches tree views only.
        view->setProperty("recordRowHeight", h);
        view->setStyleSheet(QString("QTreeView::item { height: %1px; }").arg(h));
    }
    view->setUpdatesEnabled(true);
}

// ---- the dialog ----

TfrmDspParams::TfrmDspParams(QWidget *parent, const journaldb::TSettings &settings, QColorDialog *colorDialog)
    : QDialog(parent), colorDialog_(colorDialog) {
    setObjectName("frmDspParams");
    setWindowTitle("Параметры приложения");
    skins_[0] = settings.skins[0];
    skins_[1] = settings.skins[1];
    // A colour dialog handed in by the caller is shared and not reparented; one made here belongs
    // to this dialog and goes away with it.
    if (!colorDialog_)
        colorDialog_ = new QColorDialog(this);
    FontDialog = new QFontDialog(this);
    FontDialog->setObjectName("FontDialog");

    auto *top = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    top->addWidget(PageControl);

    auto *general = new QWidget;
    auto *gl = new QVBoxLayout(general);
    ChBoxShowNested = new QCheckBox("Отображать записи из вложенных папок справочников");
    ChBoxShowNested->setObjectName("ChBoxShowNested");
    gl->addWidget(ChBoxShowNested);
    gl->addStretch();
    PageControl->addTab(general, "Общие");

    auto *look = new QWidget;
    auto *ll = new QHBoxLayout(look);
    auto *left = new QVBoxLayout;
    auto *forRow = new QHBoxLayout;
    forRow->addWidget(new QLabel("Настройки для"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({"Записей журнала", "Журналов, Фильтров, Справочников, Печатных форм"});
    forRow->addWidget(ComboBox1, 1);
    left->addLayout(forRow);
    auto *fontBox = new QGroupBox(" Шрифт отображения ");
    auto *fl = new QHBoxLayout(fontBox);
    PanelFont = new QLabel;
    PanelFont->setObjectName("PanelFont");
    PanelFont->setFrameShape(QFrame::StyledPanel);
    PanelFont->setAlignment(Qt::AlignCenter);
    PanelFont->setMinimumHeight(28);
    fl->addWidget(PanelFont, 1);
    BtnFont = new QPushButton("Изменить");
    BtnFont->setObjectName("BtnFont");
    fl->addWidget(BtnFont);
    left->addWidget(fontBox);
    auto *colorGrid = new QGridLayout;
    left->addLayout(colorGrid);
    auto addColor = [&](TfrmClr *&frame, const char *name, const char *label) {
        // An empty QGridLayout already counts one row, so the five frames land in rows 1 to 5 and
        // row 0 stays empty.
        const int row = colorGrid->rowCount();
        colorGrid->addWidget(new QLabel(label), row, 0);
        frame = new TfrmClr;
        frame->setObjectName(name);
        frame->setFixedSize(155, 22);
        colorGrid->addWidget(frame, row, 1);
    };
    addColor(frmClrRecs, "frmClrRecs", "Текст записей таблицы");
    addColor(frmClrBkHeader, "frmClrBkHeader", "Фон заголовка");
    addColor(frmClrHeader, "frmClrHeader", "Текст заголовка");
    addColor(frmClrFocusBk, "frmClrFocusBk", "Фон выделенной записи");
    addColor(frmClrFocusTxt, "frmClrFocusTxt", "Текст выделенной записи");
    left->addStretch();
    ll->addLayout(left);
    auto *example = new QGroupBox("Пример");
    auto *el = new QVBoxLayout(example);
    ElTreeExample = new QTreeWidget;
    ElTreeExample->setObjectName("ElTreeExample");
    ElTreeExample->setColumnCount(2);
    ElTreeExample->setHeaderLabels({"Код", "Название"});
    ElTreeExample->setRootIsDecorated(false);
    for (int i = 0; i < 8; ++i) {
        // Passing the tree to the constructor both appends the item and gives the tree ownership.
        // Codes are padded to two digits, so 3 shows as "03".
        auto *item = new QTreeWidgetItem(ElTreeExample, {QString("%1").arg(i, 2, 10, QChar('0')),
                                                         i == 3 ? QString("Выделенная") : QString("Название %1").arg(i)});
        Q_UNUSED(item);
    }
    // Row 3 is made current so that the example also shows the selection colours.
    ElTreeExample->setCurrentItem(ElTreeExample->topLevelItem(3));
    ElTreeExample->setMinimumWidth(220);
    el->addWidget(ElTreeExample);
    ll->addWidget(example, 1);
    PageControl->addTab(look, "Вид");

    auto *buttons = new QHBoxLayout;
    BtnSetDefault = new QPushButton("Настройки по умолчанию");
    BtnSetDefault->setObjectName("BtnSetDefault");
    buttons->addWidget(BtnSetDefault);
    buttons->addStretch();
    BtnOk = new QPushButton("ОК");
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton("Отмена");
    BtnCancel->setObjectName("BtnCancel");
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    top->addLayout(buttons);

    // Init has to come before showSkin, which sets the frames' colours. All five frames share one
    // colour dialog.
    for (TfrmClr *f : {frmClrRecs, frmClrBkHeader, frmClrHeader, frmClrFocusBk, frmClrFocusTxt})
        f->Init(colorDialog_, 0);
    // Each frame is tied to one TSkin field through a member pointer, so a single handler serves
    // all five.
    connect(frmClrRecs, &TfrmClr::colorChanged, this, [this] { colorChanged(frmClrRecs, &TSkin::textColor); });
    connect(frmClrBkHeader, &TfrmClr::colorChanged, this, [this] { colorChanged(frmClrBkHeader, &TSkin::headerBkColor); });
    connect(frmClrHeader, &TfrmClr::colorChanged, this, [this] { colorChanged(frmClrHeader, &TSkin::headerColor); });
    connect(frmClrFocusBk, &TfrmClr::colorChanged, this, [this] { colorChanged(frmClrFocusBk, &TSkin::selectColor); });
    connect(frmClrFocusTxt, &TfrmClr::colorChanged, this,
            [this] { colorChanged(frmClrFocusTxt, &TSkin::selectTextColor); });
    // Switching the combo box only reloads the controls. Nothing has to be saved first, because
    // edits are stored as they are made.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { showSkin(); });
    connect(BtnFont, &QPushButton::clicked, this, [this] { changeFont(); });
    connect(BtnSetDefault, &QPushButton::clicked, this, [this] { setDefaults(); });
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    PageControl->setCurrentIndex(0);
    ComboBox1->setCurrentIndex(0);
    // The combo box took index 0 when its items were added, so setting 0 again sends no signal and
    // the first fill has to be called directly.
    showSkin();
    // Measured last, when the controls have their content. The size is at least 560 by 330 in each
    // direction: a hint of 500 by 400 becomes 560 by 400.
    setFixedSize(sizeHint().expandedTo(QSize(560, 330)));
}

// Any index other than 1, including -1 for no selection, counts as the records skin.
int TfrmDspParams::currentSkin() const {
    return ComboBox1->currentIndex() == 1 ? 1 : 0;
}

void TfrmDspParams::showSkin() {
    const TSkin &s = chosen();
    frmClrRecs->SetColor(s.textColor);
    frmClrBkHeader->SetColor(s.headerBkColor);
    frmClrHeader->SetColor(s.headerColor);
    frmClrFocusBk->SetColor(s.selectColor);
    frmClrFocusTxt->SetColor(s.selectTextColor);
    const QFont f = qfontOf(s.font);
    FontDialog->setCurrentFont(f);
    PanelFont->setFont(f);
    // The font sample stays black whatever the skin's text colour, so it remains readable on its
    // own background.
    PanelFont->setStyleSheet("color: black;");
    // Shows the stored name, which for "MS Sans Serif" differs from the family actually drawn.
    PanelFont->setText(QString::fromStdString(s.font.name));
    showExample();
}

void TfrmDspParams::showExample() {
    journaldb::TSettings look;
    // ApplyToTree reads slot 1, so the chosen skin is put there even when it is the records skin.
    // The rest of this temporary object keeps its defaults.
    look.skins[1] = chosen();
    ApplyToTree(look, ElTreeExample);
}

void TfrmDspParams::colorChanged(TfrmClr *frame, journaldb::TColor TSkin::*member) {
    chosen().*member = frame->GetColor();
    showExample();
}

void TfrmDspParams::changeFont() {
    TSkin &s = chosen();
    // Set again before each opening, because the dialog would otherwise still show a font picked
    // earlier and then cancelled.
    FontDialog->setCurrentFont(qfontOf(s.font));
    if (FontDialog->exec() != QDialog::Accepted)
        return;
    s.font = fontSpecOf(FontDialog->selectedFont(), s.font);
    PanelFont->setFont(qfontOf(s.font));
    PanelFont->setText(QString::fromStdString(s.font.name));
    showExample();
}

// Resets both skins, not just the one on display. This too affects only the working copies, so
// Cancel still discards it.
void TfrmDspParams::setDefaults() {
    skins_[0] = TSkin{};
    skins_[1] = TSkin{};
    showSkin();
}

// Meant to be called after the dialog was accepted. Only the two skins are written; other settings
// keep their values.
void TfrmDspParams::CopyTo(journaldb::TSettings &settings) const {
    settings.skins[0] = skins_[0];
    settings.skins[1] = skins_[1];
}

} // namespace journaldialogs
