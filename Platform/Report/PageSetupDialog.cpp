/*
 * Shows page properties in a dialog and reads them back, converting between tenths of a millimetre
 * and the millimetres on screen. Width and height are the real state: the paper name and the
 * orientation are derived from them, and choosing either one writes a new size back. Because these
 * controls update one another, m_syncing mutes their handlers while code sets values, and the
 * dependent controls are then brought in line in one go. The worksheet itself changes only after
 * the dialog has been accepted.
 */
#include "PageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace platform::report {

namespace {

// A standard size with width no greater than height; sizeEdited relies on that when it compares
// the shorter and the longer side.
struct Paper {
    const char *name;
    int width, height; // tenths of a millimetre, portrait
};

// The order is also the order of the combo box items, so a table index and a combo index mean the
// same paper.
constexpr Paper kPapers[] = {
    {"A3", 2970, 4200}, {"A4", 2100, 2970},     {"A5", 1480, 2100},
    {"B5", 1760, 2500}, {"Letter", 2159, 2794}, {"Legal", 2159, 3556},
};

// One decimal matches the stored tenths of a millimetre, so a value within the range survives the
// trip through the box unchanged.
QDoubleSpinBox *millimetres(double max, QWidget *parent) {
    auto *s = new QDoubleSpinBox(parent);
    s->setDecimals(1);
    s->setRange(0, max);
    s->setSingleStep(1);
    s->setSuffix(QStringLiteral(" мм"));
    return s;
}

int tenths(const QDoubleSpinBox *s) {
    // Rounds rather than truncates, as the product of a decimal value and 10 may come out just
    // below the whole number and would lose a tenth.
    return static_cast<int>(std::lround(s->value() * 10));
}

} // namespace

PageSetupDialog::PageSetupDialog(const PageProperties &page, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("vgrPageSetupDialog"));
    setWindowTitle(QStringLiteral("Параметры страницы"));

    auto *paperBox = new QGroupBox(QStringLiteral("Бумага"), this);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (const Paper &p : kPapers)
        m_paper->addItem(QString::fromLatin1(p.name));
    // The extra item for sizes not in the table sits right after the papers, so its index equals
    // the table's size.
    m_paper->addItem(QStringLiteral("Другой"));
    m_width = millimetres(5000, paperBox);
    m_width->setObjectName(QStringLiteral("paperWidth"));
    // A value below the minimum is raised by the spin box, so a stored width of 0 shows, and is
    // read back, as 10 mm.
    m_width->setMinimum(10);
    m_height = millimetres(5000, paperBox);
    m_height->setObjectName(QStringLiteral("paperHeight"));
    m_height->setMinimum(10);
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("Размер:"), m_paper);
    paperForm->addRow(QStringLiteral("Ширина:"), m_width);
    paperForm->addRow(QStringLiteral("Высота:"), m_height);

    auto *orientationBox = new QGroupBox(QStringLiteral("Ориентация"), this);
    // Radio buttons with the same parent exclude one another, so each pair needs its own group
    // box: choosing an orientation must not clear the scale mode.
    m_portrait = new QRadioButton(QStringLiteral("Книжная"), orientationBox);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("Альбомная"), orientationBox);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    auto *orientationLayout = new QVBoxLayout(orientationBox);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    orientationLayout->addStretch();

    auto *marginsBox = new QGroupBox(QStringLiteral("Поля"), this);
    m_left = millimetres(1000, marginsBox);
    m_left->setObjectName(QStringLiteral("marginLeft"));
    m_top = millimetres(1000, marginsBox);
    m_top->setObjectName(QStringLiteral("marginTop"));
    m_right = millimetres(1000, marginsBox);
    m_right->setObjectName(QStringLiteral("marginRight"));
    m_bottom = millimetres(1000, marginsBox);
    m_bottom->setObjectName(QStringLiteral("marginBottom"));
    auto *marginsLayout = new QGridLayout(marginsBox);
    marginsLayout->addWidget(new QLabel(QStringLiteral("Левое:"), marginsBox), 0, 0);
    marginsLayout->addWidget(m_left, 0, 1);
    marginsLayout->addWidget(new QLabel(QStringLiteral("Правое:"), marginsBox), 0, 2);
    marginsLayout->addWidget(m_right, 0, 3);
    marginsLayout->addWidget(new QLabel(QStringLiteral("Верхнее:"), marginsBox), 1, 0);
    marginsLayout->addWidget(m_top, 1, 1);
    marginsLayout->addWidget(new QLabel(QStringLiteral("Нижнее:"), marginsBox), 1, 2);
    marginsLayout->addWidget(m_bottom, 1, 3);

    auto *scaleBox = new QGroupBox(QStringLiteral("Масштаб"), this);
    m_percentMode = new QRadioButton(QStringLiteral("Установить:"), scaleBox);
    m_percentMode->setObjectName(QStringLiteral("scaleByPercent"));
    m_percent = new QSpinBox(scaleBox);
    m_percent->setObjectName(QStringLiteral("scalePercent"));
    // The same limits that paginate applies to the percentage.
    m_percent->setRange(10, 400);
    m_percent->setSuffix(QStringLiteral(" %"));
    m_fitMode = new QRadioButton(QStringLiteral("Разместить по ширине страницы"), scaleBox);
    m_fitMode->setObjectName(QStringLiteral("fitToPageWidth"));
    auto *scaleLayout = new QGridLayout(scaleBox);
    scaleLayout->addWidget(m_percentMode, 0, 0);
    scaleLayout->addWidget(m_percent, 0, 1);
    scaleLayout->addWidget(m_fitMode, 1, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(paperBox, 1);
    top->addWidget(orientationBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(marginsBox);
    layout->addWidget(scaleBox);
    layout->addWidget(buttons);

    // The handlers are connected once all the controls exist, and the first values are loaded
    // after that through the same path as later ones.
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this] { paperChosen(); });
    connect(m_width, &QDoubleSpinBox::valueChanged, this, [this] { sizeEdited(); });
    connect(m_height, &QDoubleSpinBox::valueChanged, this, [this] { sizeEdited(); });
    // A switch toggles both buttons, one off and one on; reacting only to the one turned on
    // handles it once.
    connect(m_portrait, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            orientationChosen();
    });
    connect(m_landscape, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            orientationChosen();
    });
    connect(m_percentMode, &QRadioButton::toggled, this, [this] { syncScale(); });
    setProperties(page);
}

void PageSetupDialog::setProperties(const PageProperties &page) {
    // Muted while loading, since a new width beside the old height would be taken for a size of
    // its own and change the paper and the orientation.
    m_syncing = true;
    m_width->setValue(page.width / 10.0);
    m_height->setValue(page.height / 10.0);
    m_left->setValue(page.marginLeft / 10.0);
    m_top->setValue(page.marginTop / 10.0);
    m_right->setValue(page.marginRight / 10.0);
    m_bottom->setValue(page.marginBottom / 10.0);
    m_percent->setValue(page.scalePercent);
    (page.fitToPageWidth ? m_fitMode : m_percentMode)->setChecked(true);
    m_syncing = false;
    // The handlers were muted, so the paper name and the orientation are worked out here, once
    // both sides are in place.
    sizeEdited();
    // Needed when the fit mode is set on a fresh dialog: the percent button was never checked, so
    // it sends no toggled signal and the percent box would stay enabled.
    syncScale();
}

// The orientation isn't stored separately; it is carried by which side is longer. The percentage
// is returned in fit mode too, so it isn't lost while unused.
PageProperties PageSetupDialog::properties() const {
    PageProperties p;
    p.width = tenths(m_width);
    p.height = tenths(m_height);
    p.marginLeft = tenths(m_left);
    p.marginTop = tenths(m_top);
    p.marginRight = tenths(m_right);
    p.marginBottom = tenths(m_bottom);
    p.scalePercent = m_percent->value();
    p.fitToPageWidth = m_fitMode->isChecked();
    return p;
}

void PageSetupDialog::paperChosen() {
    if (m_syncing)
        return;
    const int i = m_paper->currentIndex();
    // The item for other sizes lies past the table and leaves the current size alone.
    if (i < 0 || i >= static_cast<int>(std::size(kPapers)))
        return;
    const bool landscape = m_landscape->isChecked();
    const Paper &p = kPapers[i];
    // Both sides must change as one step. Going from A4 to A3 in portrait, the width becomes 297
    // while the height is still 297; sizeEdited would find no such paper and reset the combo box.
    m_syncing = true;
    m_width->setValue((landscape ? p.height : p.width) / 10.0);
    m_height->setValue((landscape ? p.width : p.height) / 10.0);
    m_syncing = false;
}

// The paper name and the orientation follow the size typed in.
void PageSetupDialog::sizeEdited() {
    if (m_syncing)
        return;
    const int w = tenths(m_width), h = tenths(m_height);
    // Starts at the item for other sizes, which stays chosen if no paper matches. The test ignores
    // orientation: 297 by 210 mm gives sides of 2100 and 2970, so A4 is found, and as the width is
    // greater it counts as landscape. A square counts as portrait.
    int match = static_cast<int>(std::size(kPapers));
    for (int i = 0; i < static_cast<int>(std::size(kPapers)); ++i)
        if (std::min(w, h) == kPapers[i].width && std::max(w, h) == kPapers[i].height)
            match = i;
    m_syncing = true;
    m_paper->setCurrentIndex(match);
    (w > h ? m_landscape : m_portrait)->setChecked(true);
    m_syncing = false;
}

void PageSetupDialog::orientationChosen() {
    if (m_syncing)
        return;
    // Both values are read before either box changes, since the swap would otherwise overwrite one
    // of them. The boxes share the same range, so swapped values aren't cut.
    const double w = m_width->value(), h = m_height->value();
    const bool landscape = m_landscape->isChecked();
    // Swaps only if the size disagrees with the choice: 210 by 297 becomes 297 by 210 for
    // landscape. A square has nothing to swap. The paper name stays right, as it doesn't depend on
    // orientation.
    if ((w > h) != landscape && w != h) {
        m_syncing = true;
        m_width->setValue(h);
        m_height->setValue(w);
        m_syncing = false;
    }
}

// Runs even while m_syncing is set; it only enables or disables the box, so it can't set off the
// other handlers.
void PageSetupDialog::syncScale() {
    m_percent->setEnabled(m_percentMode->isChecked());
}

bool editPageSetup(Worksheet &worksheet, QWidget *parent) {
    PageSetupDialog dialog(worksheet.page(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached on OK even if nothing was edited, so true means accepted, not that a value differs.
    worksheet.setPage(dialog.properties());
    return true;
}

} // namespace platform::report
