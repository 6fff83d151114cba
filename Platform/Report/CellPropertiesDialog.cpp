/*
 * Edits the format of the selected cells and writes it back on OK. The constructor reduces the
 * rectangles, sums up their styles and fills the pages from that summary; where cells differ, most
 * widgets show empty or half-checked. Signal handlers set a flag when the user changes a property,
 * and m_loading keeps them from doing so while the code fills the widgets. accept calls apply,
 * which turns flags, three-state boxes and widget contents into one style change and then writes
 * the borders edge by edge. User formats go to the shared FormatRegistry at once, without waiting
 * for OK.
 */
#include "CellPropertiesDialog.h"

#include "Platform/Report/SheetGeometry.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace platform::report {

namespace {

// The list row is cast to FormatCategory and back, so the order here has to follow the enum's
// values.
const char *const kCategoryNames[kFormatCategoryCount] = {
    "Общий", "Числовой", "Дата", "Время", "Дата и время", "Процентный", "Текстовый", "Дополнительный",
};

// Fill patterns offered, as the stored numbers.
const std::pair<int, const char *> kPatterns[] = {
    {FillSolid, "Сплошная"},           {FillHorizontal, "Горизонтальные линии"}, {FillVertical, "Вертикальные линии"},
    {FillFDiagonal, "Диагональ вниз"}, {FillBDiagonal, "Диагональ вверх"},       {FillCross, "Клетка"},
    {FillDiagCross, "Косая клетка"},
};

// The row is stored as the border's line style, so an entry's place in this list is the number
// written into the cells.
const char *const kLineStyles[] = {"Сплошная", "Штриховая", "Пунктирная", "Штрихпунктирная",
                                   "Штрихпунктирная с двумя точками"};

// A value shared by the cells gives a plain two-state box. A missing one starts half-checked and
// keeps the third state, so the user can click back to "unchanged". For a two-state box wish
// answers a value even if nobody touched it, and apply then writes what the cells already have.
QCheckBox *triState(const QString &text, const std::optional<bool> &value, QWidget *parent) {
    auto *box = new QCheckBox(text, parent);
    box->setTristate(!value.has_value());
    box->setCheckState(!value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked);
    return box;
}

// A tri-state box's wish: none while it shows "unchanged".
std::optional<bool> wish(const QCheckBox *box) {
    if (box->checkState() == Qt::PartiallyChecked)
        return std::nullopt;
    return box->checkState() == Qt::Checked;
}

} // namespace

// ---------------------------------------------------------------------------------------------

ColorButton::ColorButton(QWidget *parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, &ColorButton::choose);
    setColor(color::clBlack);
}

// The icon is redrawn on every call, but the signal goes out only for a new colour, so setting the
// same colour again marks nothing as edited.
void ColorButton::setColor(TColor c) {
    const bool changed = c != m_color;
    m_color = c;
    QPixmap swatch(32, 14);
    const QColor q = color::toQColor(c);
    swatch.fill(q.isValid() ? q : QColor(Qt::transparent));
    QPainter p(&swatch);
    p.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's size each way, so
    // the rectangle of 31 by 13 frames the whole 32 by 14 swatch.
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    p.end();
    setIcon(swatch);
    setIconSize(swatch.size());
    if (changed)
        emit colorChanged(c);
}

void ColorButton::choose() {
    const QColor q = QColorDialog::getColor(color::toQColor(m_color), this);
    if (q.isValid())
        setColor(color::fromQColor(q));
}

// ---------------------------------------------------------------------------------------------

CellPropertiesDialog::CellPropertiesDialog(Worksheet &worksheet, std::vector<Rect> rects, QWidget *parent)
    : QDialog(parent), m_ws(worksheet), m_rects(std::move(rects)) {
    setObjectName(QStringLiteral("vgrCellPropertiesDialog"));
    setWindowTitle(QStringLiteral("Формат ячеек"));
    // Invalid rectangles go first, so usedPart is called with valid ones. The summary, the sample
    // and apply then all work on the same reduced rectangles.
    std::erase_if(m_rects, [](const Rect &r) { return !r.isValid(); });
    for (Rect &r : m_rects)
        r = usedPart(m_ws, r);
    const StyleSummary summary = m_ws.summarizeStyles(m_rects);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pages"));
    tabs->addTab(numberPage(summary), QStringLiteral("Число"));
    tabs->addTab(alignmentPage(summary), QStringLiteral("Выравнивание"));
    tabs->addTab(fontPage(summary), QStringLiteral("Шрифт"));
    tabs->addTab(borderPage(), QStringLiteral("Граница"));
    tabs->addTab(fillPage(summary), QStringLiteral("Заливка"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CellPropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // Cleared last: from here on a change in a widget counts as the user's and sets its flag.
    m_loading = false;
}

QWidget *CellPropertiesDialog::numberPage(const StyleSummary &s) {
    auto *page = new QWidget;
    m_categories = new QListWidget(page);
    m_categories->setObjectName(QStringLiteral("categories"));
    for (const char *name : kCategoryNames)
        m_categories->addItem(QString::fromUtf8(name));
    m_formats = new QListWidget(page);
    m_formats->setObjectName(QStringLiteral("formats"));
    m_mask = new QLineEdit(page);
    m_mask->setObjectName(QStringLiteral("formatMask"));
    m_sample = new QLabel(page);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_add = new QPushButton(QStringLiteral("Добавить"), page);
    m_add->setObjectName(QStringLiteral("addFormat"));
    m_delete = new QPushButton(QStringLiteral("Удалить"), page);
    m_delete->setObjectName(QStringLiteral("deleteFormat"));

    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Числовые форматы:"), page), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Тип:"), page), 0, 1);
    grid->addWidget(m_categories, 1, 0, 4, 1);
    grid->addWidget(m_mask, 1, 1);
    grid->addWidget(m_formats, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 1);
    auto *sampleBox = new QFormLayout;
    sampleBox->addRow(QStringLiteral("Образец:"), m_sample);
    grid->addLayout(sampleBox, 4, 1);

    // Filled before the signals are connected, so nothing here counts as an edit. Without a common
    // format no category is selected and the mask stays empty.
    if (s.format) {
        m_categories->setCurrentRow(static_cast<int>(s.format->category));
        fillFormats(s.format->mask);
        m_mask->setText(s.format->mask);
    }
    // A category picked by the user starts with its first mask, or an empty one if it has none.
    // updateSample is called here as well, because two categories may start with the same mask
    // text, and then textChanged stays silent although the sample can differ.
    connect(m_categories, &QListWidget::currentRowChanged, this, [this] {
        fillFormats(QString());
        if (!m_loading) {
            m_format = true;
            m_mask->setText(m_formats->count() > 0 ? m_formats->item(0)->text() : QString());
            if (m_formats->count() > 0)
                m_formats->setCurrentRow(0);
        }
        updateSample();
    });
    connect(m_formats, &QListWidget::currentTextChanged, this, [this](const QString &mask) {
        // Refilling the list fires this signal too; without the guard, clearing it could wipe the
        // mask the user has typed.
        if (m_loading || !m_formats->currentItem())
            return;
        m_format = true;
        m_mask->setText(mask);
        updateFormatButtons();
    });
    // The mask field is the one source of the format text: a choice in the list is only copied
    // here, and apply, the sample and both buttons read it from here.
    connect(m_mask, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            m_format = true;
        updateSample();
        updateFormatButtons();
    });
    connect(m_add, &QPushButton::clicked, this, [this] { addUserFormat(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteUserFormat(); });
    updateSample();
    updateFormatButtons();
    return page;
}

// Lists the masks of the current category and selects the one equal to select, if present.
// m_loading is set during the refill and then put back to its earlier value, not to false, since
// this also runs while the constructor is still loading.
void CellPropertiesDialog::fillFormats(const QString &select) {
    const bool loading = m_loading;
    m_loading = true;
    m_formats->clear();
    const int c = m_categories->currentRow();
    if (c >= 0)
        for (const QString &mask : FormatRegistry::instance().formats(static_cast<FormatCategory>(c))) {
            m_formats->addItem(mask);
            if (mask == select)
                m_formats->setCurrentRow(m_formats->count() - 1);
        }
    m_loading = loading;
    updateFormatButtons();
}

// With no category chosen this answers General, so callers that must tell the two apart check the
// current row themselves.
FormatCategory CellPropertiesDialog::category() const {
    const int c = m_categories->currentRow();
    return c >= 0 ? static_cast<FormatCategory>(c) : FormatCategory::General;
}

QString CellPropertiesDialog::formatMask() const {
    return m_mask->text();
}

// Add is offered for a non-empty mask the category lacks, Delete for one it has that is not built
// in. So at most one of them is enabled, and with a built-in mask or no category neither is.
void CellPropertiesDialog::updateFormatButtons() {
    const QString mask = m_mask->text();
    const bool chosen = m_categories->currentRow() >= 0;
    const auto formats = chosen ? FormatRegistry::instance().formats(category()) : std::vector<QString>{};
    const bool known = std::find(formats.begin(), formats.end(), mask) != formats.end();
    m_add->setEnabled(chosen && !mask.isEmpty() && !known);
    m_delete->setEnabled(chosen && known && !FormatRegistry::instance().isBuiltIn(category(), mask));
}

// The first selected cell's value under the chosen format, or a sample value of the category.
void CellPropertiesDialog::updateSample() {
    CellValue value;
    if (!m_rects.empty()) {
        const int i = m_ws.rangeIndexAt(m_rects.front().left, m_rects.front().top);
        if (i >= 0)
            value = m_ws.range(i).value;
    }
    const FormatCategory c = category();
    // Text and blanks would not show what a date or number mask does, so they give way to an
    // example; any other value in the cell is kept. General and Text have no example and show the
    // cell's own value.
    if (value.isBlank() || value.kind() == CellValue::Kind::String) {
        switch (c) {
        case FormatCategory::Date:
        case FormatCategory::Time:
        case FormatCategory::DateTime:
            value = CellValue::dateTime(format::encodeDateTime(2024, 3, 1, 13, 45, 30, 250));
            break;
        case FormatCategory::Number:
        case FormatCategory::Percent:
        case FormatCategory::Custom:
            value = CellValue::number(1234.5678);
            break;
        default:
            break;
        }
    }
    m_sample->setText(displayText(value, ValueFormat{c, m_mask->text()}, m_ws.workbook().formatSettings()));
}

// False, with nothing changed, for a missing category, an empty mask or one already listed. The
// signal comes after the registry and the list are up to date, so a receiver that looks there
// finds the new mask.
bool CellPropertiesDialog::addUserFormat() {
    const QString mask = m_mask->text();
    if (m_categories->currentRow() < 0 || mask.isEmpty())
        return false;
    const auto formats = FormatRegistry::instance().formats(category());
    if (std::find(formats.begin(), formats.end(), mask) != formats.end())
        return false;
    FormatRegistry::instance().registerFormat(category(), mask);
    fillFormats(mask);
    m_format = true;
    emit formatAdded(category(), mask);
    return true;
}

bool CellPropertiesDialog::deleteUserFormat() {
    const QString mask = m_mask->text();
    if (m_categories->currentRow() < 0 || mask.isEmpty() || FormatRegistry::instance().isBuiltIn(category(), mask))
        return false;
    const auto formats = FormatRegistry::instance().formats(category());
    if (std::find(formats.begin(), formats.end(), mask) == formats.end())
        return false;
    FormatRegistry::instance().unregisterFormat(category(), mask);
    // No list entry is selected afterwards, but the text stays in the mask field: the cells can
    // still get that format, and Add becomes available for it again.
    fillFormats(QString());
    emit formatDeleted(category(), mask);
    return true;
}

QWidget *CellPropertiesDialog::alignmentPage(const StyleSummary &s) {
    auto *page = new QWidget;
    m_hAlignBox = new QComboBox(page);
    m_hAlignBox->setObjectName(QStringLiteral("hAlign"));
    m_hAlignBox->addItems({QStringLiteral("По значению"), QStringLiteral("По левому краю"), QStringLiteral("По центру"),
                           QStringLiteral("По правому краю")});
    // The list row equals the stored number, so a value outside 0 to 3 is clamped to fit. Row -1
    // leaves the box empty for cells that differ, and apply takes -1 as "leave alone".
    m_hAlignBox->setCurrentIndex(s.hAlign ? std::clamp(*s.hAlign, 0, 3) : -1);
    m_vAlignBox = new QComboBox(page);
    m_vAlignBox->setObjectName(QStringLiteral("vAlign"));
    m_vAlignBox->addItems(
        {QStringLiteral("По верхнему краю"), QStringLiteral("По центру"), QStringLiteral("По нижнему краю")});
    m_vAlignBox->setCurrentIndex(s.vAlign ? std::clamp(*s.vAlign, 0, 2) : -1);
    m_wrap = triState(QStringLiteral("Переносить по словам"), s.wordWrap, page);
    m_wrap->setObjectName(QStringLiteral("wordWrap"));
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("По горизонтали:"), m_hAlignBox);
    form->addRow(QStringLiteral("По вертикали:"), m_vAlignBox);
    form->addRow(m_wrap);
    connect(m_hAlignBox, &QComboBox::currentIndexChanged, this, [this] { m_hAlign = !m_loading; });
    connect(m_vAlignBox, &QComboBox::currentIndexChanged, this, [this] { m_vAlign = !m_loading; });
    return page;
}

QWidget *CellPropertiesDialog::fontPage(const StyleSummary &s) {
    auto *page = new QWidget;
    m_fontNameBox = new QComboBox(page);
    m_fontNameBox->setObjectName(QStringLiteral("fontName"));
    m_fontNameBox->setEditable(true);
    m_fontNameBox->addItems(QFontDatabase::families());
    // addItems puts the first family into the edit field, so the text has to be set after it; it
    // is empty when the cells' fonts differ.
    m_fontNameBox->setEditText(s.fontName.value_or(QString()));
    m_fontSizeBox = new QComboBox(page);
    m_fontSizeBox->setObjectName(QStringLiteral("fontSize"));
    m_fontSizeBox->setEditable(true);
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_fontSizeBox->addItem(QString::number(size));
    m_fontSizeBox->setEditText(s.fontSize ? QString::number(*s.fontSize) : QString());
    m_bold = triState(QStringLiteral("Полужирный"), s.bold, page);
    m_bold->setObjectName(QStringLiteral("bold"));
    m_italic = triState(QStringLiteral("Курсив"), s.italic, page);
    m_italic->setObjectName(QStringLiteral("italic"));
    m_underline = triState(QStringLiteral("Подчёркнутый"), s.underline, page);
    m_underline->setObjectName(QStringLiteral("underline"));
    m_strike = triState(QStringLiteral("Зачёркнутый"), s.strikeOut, page);
    m_strike->setObjectName(QStringLiteral("strikeOut"));
    m_fontColorButton = new ColorButton(page);
    m_fontColorButton->setObjectName(QStringLiteral("fontColor"));
    m_fontColorButton->setColor(s.fontColor.value_or(color::clBlack));
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Шрифт:"), m_fontNameBox);
    form->addRow(QStringLiteral("Размер:"), m_fontSizeBox);
    form->addRow(m_bold);
    form->addRow(m_italic);
    form->addRow(m_underline);
    form->addRow(m_strike);
    form->addRow(QStringLiteral("Цвет:"), m_fontColorButton);
    connect(m_fontNameBox, &QComboBox::editTextChanged, this, [this] { m_fontName = !m_loading; });
    connect(m_fontSizeBox, &QComboBox::editTextChanged, this, [this] { m_fontSize = !m_loading; });
    connect(m_fontColorButton, &ColorButton::colorChanged, this, [this] { m_fontColor = !m_loading; });
    return page;
}

// The page takes no summary: existing borders are not shown, and the edges start half-checked,
// which apply leaves alone. The index of an edge, 0 to 3 for the outer and 4 and 5 for the inner
// ones, is shared with borderPreset and the switch in apply, so all three have to change together.
QWidget *CellPropertiesDialog::borderPage() {
    auto *page = new QWidget;
    auto *presets = new QHBoxLayout;
    const char *presetNames[] = {"Нет", "Внешние", "Внутренние"};
    const char *presetIds[] = {"borderNone", "borderOuter", "borderInner"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(presetNames[i]), page);
        b->setObjectName(QString::fromLatin1(presetIds[i]));
        connect(b, &QPushButton::clicked, this, [this, i] { borderPreset(i); });
        presets->addWidget(b);
    }
    presets->addStretch();
    const char *edgeNames[] = {"Слева", "Сверху", "Справа", "Снизу", "Внутри по вертикали", "Внутри по горизонтали"};
    const char *edgeIds[] = {"borderLeft",   "borderTop",           "borderRight",
                             "borderBottom", "borderInnerVertical", "borderInnerHorizontal"};
    auto *edges = new QGroupBox(QStringLiteral("Линии"), page);
    auto *edgeGrid = new QGridLayout(edges);
    for (int i = 0; i < 6; ++i) {
        m_edges[i] = new QCheckBox(QString::fromUtf8(edgeNames[i]), edges);
        m_edges[i]->setObjectName(QString::fromLatin1(edgeIds[i]));
        m_edges[i]->setTristate(true);
        m_edges[i]->setCheckState(Qt::PartiallyChecked); // unchanged
        edgeGrid->addWidget(m_edges[i], i / 2, i % 2);
    }
    m_lineStyle = new QComboBox(page);
    m_lineStyle->setObjectName(QStringLiteral("borderStyle"));
    for (const char *name : kLineStyles)
        m_lineStyle->addItem(QString::fromUtf8(name));
    m_lineWidth = new QSpinBox(page);
    m_lineWidth->setObjectName(QStringLiteral("borderWidth"));
    m_lineWidth->setRange(1, 3);
    m_lineColor = new ColorButton(page);
    m_lineColor->setObjectName(QStringLiteral("borderColor"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Тип линии:"), m_lineStyle);
    form->addRow(QStringLiteral("Толщина:"), m_lineWidth);
    form->addRow(QStringLiteral("Цвет:"), m_lineColor);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(presets);
    layout->addWidget(edges);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// A preset sets all six boxes, not just the ones it is named for: 0 unchecks them all, 1 checks
// the outer four and unchecks the inner two, 2 does the reverse. Nothing reaches the sheet before
// apply.
void CellPropertiesDialog::borderPreset(int preset) {
    for (int i = 0; i < 6; ++i) {
        const bool on = (preset == 1 && i < 4) || (preset == 2 && i >= 4);
        m_edges[i]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

QWidget *CellPropertiesDialog::fillPage(const StyleSummary &s) {
    auto *page = new QWidget;
    m_noFill = new QCheckBox(QStringLiteral("Без заливки"), page);
    m_noFill->setObjectName(QStringLiteral("noFill"));
    m_fillColorButton = new ColorButton(page);
    m_fillColorButton->setObjectName(QStringLiteral("fillColor"));
    // Cells that share "no fill" check the box. The button then holds white, as it does for cells
    // whose colours differ.
    const bool none = s.backColor && *s.backColor == color::clNone;
    m_noFill->setChecked(none);
    m_fillColorButton->setColor(s.backColor && !none ? *s.backColor : color::clWhite);
    m_patternBox = new QComboBox(page);
    m_patternBox->setObjectName(QStringLiteral("fillPattern"));
    for (const auto &[pattern, name] : kPatterns)
        m_patternBox->addItem(QString::fromUtf8(name), pattern);
    // Adding the first item selects row 0, so the choice is taken back here: the cells' own
    // pattern is not shown and stays as it is until one is picked.
    m_patternBox->setCurrentIndex(-1);
    auto *form = new QFormLayout(page);
    form->addRow(m_noFill);
    form->addRow(QStringLiteral("Цвет фона:"), m_fillColorButton);
    form->addRow(QStringLiteral("Узор:"), m_patternBox);
    connect(m_noFill, &QCheckBox::toggled, this, [this] { m_fillColor = !m_loading; });
    connect(m_fillColorButton, &ColorButton::colorChanged, this, [this] {
        if (m_loading)
            return;
        m_fillColor = true;
        // Otherwise apply would find the box still checked and write clNone instead of the picked
        // colour.
        m_noFill->setChecked(false);
    });
    connect(m_patternBox, &QComboBox::currentIndexChanged, this, [this] { m_fillPattern = !m_loading; });
    return page;
}

// Reads the widgets once and turns each property into a value to write or a mark to skip it: an
// empty optional, an empty name or -1. The lambda change then assigns just the marked values, so
// other properties keep what each cell had.
void CellPropertiesDialog::apply() {
    if (m_rects.empty())
        return;
    // Everything but the borders, one pass per rectangle.
    const std::optional<ValueFormat> fmt = m_format && m_categories->currentRow() >= 0
                                               ? std::optional(ValueFormat{category(), m_mask->text()})
                                               : std::nullopt;
    const int hAlign = m_hAlign ? m_hAlignBox->currentIndex() : -1;
    const int vAlign = m_vAlign ? m_vAlignBox->currentIndex() : -1;
    const auto wrap = wish(m_wrap), bold = wish(m_bold), italic = wish(m_italic), underline = wish(m_underline),
               strike = wish(m_strike);
    const QString fontName = m_fontName ? m_fontNameBox->currentText().trimmed() : QString();
    // sizeOk stays false when the size was not edited or its text is no number, and change also
    // ignores sizes outside 0 to 409. So "12" sets 12, while "500" and "abc" leave the size alone.
    bool sizeOk = false;
    const double fontSize = m_fontSize ? m_fontSizeBox->currentText().toDouble(&sizeOk) : 0;
    const std::optional<TColor> fontColor = m_fontColor ? std::optional(m_fontColorButton->color()) : std::nullopt;
    const std::optional<TColor> fillColor =
        m_fillColor ? std::optional(m_noFill->isChecked() ? color::clNone : m_fillColorButton->color()) : std::nullopt;
    const int pattern = m_fillPattern && m_patternBox->currentIndex() >= 0 ? m_patternBox->currentData().toInt() : -1;
    auto change = [&](Style &s) {
        if (fmt)
            s.format = *fmt;
        if (hAlign >= 0)
            s.hAlign = hAlign;
        if (vAlign >= 0)
            s.vAlign = vAlign;
        if (wrap)
            s.wordWrap = *wrap;
        if (!fontName.isEmpty())
            s.font.name = fontName;
        if (sizeOk && fontSize > 0 && fontSize <= 409)
            s.font.size = fontSize;
        if (bold)
            s.font.bold = *bold;
        if (italic)
            s.font.italic = *italic;
        if (underline)
            s.font.underline = *underline;
        if (strike)
            s.font.strikeOut = *strike;
        if (fontColor)
            s.font.color = *fontColor;
        if (fillColor)
            s.fill.backColor = *fillColor;
        if (pattern >= 0)
            s.fill.pattern = pattern;
    };
    // Declared before the first change and alive until the method ends, so one guard spans both
    // the style pass and the border pass.
    Workbook::UpdateGuard guard(m_ws.workbook());
    const bool any = fmt || hAlign >= 0 || vAlign >= 0 || wrap || !fontName.isEmpty() || sizeOk || bold || italic ||
                     underline || strike || fontColor || fillColor || pattern >= 0;
    for (const Rect &r : m_rects)
        if (any)
            m_ws.modifyStyle(r, change);

    // Borders: the outer edges on the rectangle's sides, the inner ones between its cells.
    const Border line{m_lineStyle->currentIndex(), m_lineWidth->value(), m_lineColor->color()};
    // r is the strip of cells that carry the edge, not the whole selection: for the left side of
    // columns 2 to 5 it is column 2 alone.
    auto setEdge = [this](const Rect &r, int edge, const Border &b) {
        if (r.isValid())
            m_ws.modifyStyle(r, [edge, b](Style &s) { s.borders[static_cast<std::size_t>(edge)] = b; });
    };
    for (const Rect &r : m_rects) {
        for (int e = 0; e < 6; ++e) {
            const auto on = wish(m_edges[e]);
            if (!on)
                continue;
            // An unchecked edge is written too, as a line of width 0, which replaces a line
            // already there; a half-checked one was skipped above.
            const Border b = *on ? line : Border{LineSolid, 0, color::clBlack};
            switch (e) {
            case 0:
                setEdge(Rect{r.left, r.top, r.left, r.bottom}, EdgeLeft, b);
                break;
            case 1:
                setEdge(Rect{r.left, r.top, r.right, r.top}, EdgeTop, b);
                break;
            case 2:
                setEdge(Rect{r.right, r.top, r.right, r.bottom}, EdgeRight, b);
                break;
            case 3:
                setEdge(Rect{r.left, r.bottom, r.right, r.bottom}, EdgeBottom, b);
                break;
            case 4:
                // Both neighbours hold the line between them: for columns 2 to 5 the right side
                // goes to columns 2 to 4 and the left side to columns 3 to 5, so setting or
                // removing it leaves no differing half. A single column has nothing inside.
                if (r.width() > 1) {
                    setEdge(Rect{r.left, r.top, r.right - 1, r.bottom}, EdgeRight, b);
                    setEdge(Rect{r.left + 1, r.top, r.right, r.bottom}, EdgeLeft, b);
                }
                break;
            default:
                if (r.height() > 1) {
                    setEdge(Rect{r.left, r.top, r.right, r.bottom - 1}, EdgeBottom, b);
                    setEdge(Rect{r.left, r.top + 1, r.right, r.bottom}, EdgeTop, b);
                }
                break;
            }
        }
    }
}

void CellPropertiesDialog::accept() {
    apply();
    QDialog::accept();
}

// Runs the dialog modally and works on its own copy of the rectangles. True means that OK was
// pressed, even if no property was changed; after Cancel the cells are as before.
bool editCellProperties(Worksheet &worksheet, const std::vector<Rect> &rects, QWidget *parent) {
    CellPropertiesDialog dialog(worksheet, rects, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace platform::report
