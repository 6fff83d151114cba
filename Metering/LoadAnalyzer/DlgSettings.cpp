/*
 * Builds a two-page settings dialog from the Gv globals and two flags held by reference, and
 * writes them back in done() when the dialog closes as accepted. The tree's font takes another
 * path: a picked font goes to the tree at once as a preview, while VTAscueFont keeps the starting
 * font so that a rejected dialog can put it back. The font field doubles as state, since its text,
 * its "tag" property and its bold, italic and underline flags are what chooseFont() starts the
 * next pick from. While the user edits, raising a minimum of fraction digits pulls its maximum up
 * with it.
 */
#include "DlgSettings.h"

#include "LoadAnalyzerChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Makes one digit-count box with the range min to 9. The range is set before the value because
// QSpinBox clamps setValue() to its current range: with min 1, a stored 0 shows as 1 and a stored
// 12 as 9.
QSpinBox *spin(QWidget *parent, const char *name, int min, int value, bool arrowsOnly, const QString &hint) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, 9);
    s->setValue(value);
    s->setToolTip(hint);
    // Only the inner line edit becomes read-only, so typing is blocked while the arrows still step
    // the value. Making the whole spin box read-only would stop the arrows too.
    if (arrowsOnly)
        s->findChild<QLineEdit *>()->setReadOnly(true);
    return s;
}
} // namespace

// Both flags are bound as references and written in done(), so the caller's variables must outlive
// the dialog. tree may be null; the font field then starts from the dialog's own font, and no
// widget is changed by a pick.
TFrmSettings::TFrmSettings(bool &quitConfirmation, bool &structEditConfirmation, QWidget *tree,
                           const QString &featureTitle, QWidget *parent)
    : QDialog(parent), quit_(quitConfirmation), structEdit_(structEditConfirmation), tree_(tree) {
    setObjectName("FrmSettings");
    setWindowTitle(QStringLiteral("Пользовательские настройки"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *lay = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    lay->addWidget(Pages);

    auto *common = new QWidget;
    auto *cl = new QVBoxLayout(common);
    auto *cfm = new QGroupBox(QStringLiteral(" запрос подтверждения "), common);
    auto *cfmL = new QVBoxLayout(cfm);
    CBxCfmQuit = new QCheckBox(QStringLiteral("завершение приложения"), cfm);
    CBxCfmQuit->setObjectName("CBxCfmQuit");
    CBxCfmChartRefresh = new QCheckBox(QStringLiteral("обновление данных"), cfm);
    CBxCfmChartRefresh->setObjectName("CBxCfmChartRefresh");
    CBxCfmStructEdit = new QCheckBox(QStringLiteral("редактирование ") + featureTitle, cfm);
    CBxCfmStructEdit->setObjectName("CBxCfmStructEdit");
    for (QCheckBox *c : {CBxCfmQuit, CBxCfmChartRefresh, CBxCfmStructEdit})
        cfmL->addWidget(c);
    cl->addWidget(cfm);
    auto *dates = new QGroupBox(QStringLiteral(" при сохранении графиков даты "), common);
    auto *dl = new QVBoxLayout(dates);
    CBxInterval = new QComboBox(dates);
    CBxInterval->setObjectName("CBxInterval");
    // The order of the items matters: index 0 stands for absolute dates and index 1 for relative
    // ones, both when the choice is loaded below and when done() stores it.
    CBxInterval->addItems({QStringLiteral("абсолютны"), QStringLiteral("относительны текущей даты")});
    dl->addWidget(CBxInterval);
    cl->addWidget(dates);
    auto *fontBox = new QGroupBox(QStringLiteral(" шрифт "), common);
    auto *fl = new QHBoxLayout(fontBox);
    fl->addWidget(new QLabel(featureTitle, fontBox));
    EdtFont = new QLineEdit(fontBox);
    EdtFont->setObjectName("EdtFont");
    EdtFont->setReadOnly(true);
    BtnFont = new QPushButton(QStringLiteral("..."), fontBox);
    BtnFont->setObjectName("BtnFont");
    BtnFont->setFixedWidth(28);
    fl->addWidget(EdtFont, 1);
    fl->addWidget(BtnFont);
    cl->addWidget(fontBox);
    cl->addStretch();
    Pages->addTab(common, QStringLiteral("общие"));

    auto *numbers = new QWidget;
    auto *g = new QGridLayout(numbers);
    g->addWidget(new QLabel(QStringLiteral("тип данных"), numbers), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("значащих\nцифр"), numbers), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("цифр после запятой\nминимально"), numbers), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("\nмаксимально"), numbers), 0, 3);
    const QString prf = QStringLiteral("профили энергопотребления"), val = QStringLiteral("параметры качества электроэнергии"),
                  tbl = QStringLiteral("показания счетчиков электроэнергии");
    EdtSignDigPrf = spin(numbers, "EdtSignDigPrf", 1, GvPrdSignificantDigits, true, prf);
    EdtFracMinPrf = spin(numbers, "EdtFracMinPrf", 0, GvPrdPrecisionDigitsMin, false, prf);
    EdtFracMaxPrf = spin(numbers, "EdtFracMaxPrf", 0, GvPrdPrecisionDigitsMax, false, prf);
    EdtSignDigVal = spin(numbers, "EdtSignDigVal", 1, GvNoPrdSignificantDigits, true, val);
    EdtFracMinVal = spin(numbers, "EdtFracMinVal", 0, GvNoPrdPrecisionDigitsMin, false, val);
    EdtFracMaxVal = spin(numbers, "EdtFracMaxVal", 0, GvNoPrdPrecisionDigitsMax, false, val);
    EdtSignDigTbl = spin(numbers, "EdtSignDigTbl", 1, GvTblSignificantDigits, true, tbl);
    EdtFracMinTbl = spin(numbers, "EdtFracMinTbl", 0, GvTblPrecisionDigitsMin, false, tbl);
    EdtFracMaxTbl = spin(numbers, "EdtFracMaxTbl", 0, GvTblPrecisionDigitsMax, false, tbl);
    const QString rows[3] = {prf, val, tbl};
    // Rows follow the order of the captions in rows, and columns follow the headings: significant
    // digits, minimum, maximum. Grid row 0 holds the headings, so the box at [1][2] lands in grid
    // row 2, column 3.
    QSpinBox *grid[3][3] = {{EdtSignDigPrf, EdtFracMinPrf, EdtFracMaxPrf},
                            {EdtSignDigVal, EdtFracMinVal, EdtFracMaxVal},
                            {EdtSignDigTbl, EdtFracMinTbl, EdtFracMaxTbl}};
    for (int r = 0; r < 3; ++r) {
        auto *l = new QLabel(rows[r], numbers);
        l->setToolTip(rows[r]);
        g->addWidget(l, r + 1, 0);
        for (int c = 0; c < 3; ++c)
            g->addWidget(grid[r][c], r + 1, c + 1);
    }
    // Rows 0 to 3 are in use; the empty row 4 takes the spare height and keeps the table at the
    // top of the page.
    g->setRowStretch(4, 1);
    Pages->addTab(numbers, QStringLiteral("числовой формат"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = new QPushButton(QStringLiteral("Сохранить"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setToolTip(QStringLiteral("сохранить изменения"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BtnCancel->setObjectName("BtnCancel");
    BtnCancel->setToolTip(QStringLiteral("не сохранять изменения"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    lay->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnFont, &QPushButton::clicked, this, &TFrmSettings::chooseFont);
    // Connected after the boxes have received their stored values, so loading them does not run
    // fracMinChanged().
    for (QSpinBox *s : {EdtFracMinPrf, EdtFracMinVal, EdtFracMinTbl})
        connect(s, &QSpinBox::valueChanged, this, &TFrmSettings::fracMinChanged);

    Pages->setCurrentIndex(0);
    CBxCfmQuit->setChecked(quit_);
    CBxCfmChartRefresh->setChecked(GvRefreshConfirmation);
    CBxCfmStructEdit->setChecked(structEdit_);
    CBxInterval->setCurrentIndex(GvSavingIntervalKind == pkRelative ? 1 : 0);
    // Kept unchanged for the life of the dialog as the font to restore on rejection; later picks
    // go into the field and the tree, not in here.
    VTAscueFont = tree_ ? tree_->font() : font();
    EdtFont->setText(VTAscueFont.family() + ", " + QString::number(VTAscueFont.pointSize()));
    // The point size is stored beside the text so that chooseFont() knows exactly how long the
    // suffix after the family name is.
    EdtFont->setProperty("tag", VTAscueFont.pointSize());
    // Only the style flags are copied. The field keeps its own family and size, so a large tree
    // font cannot distort the dialog, and the text names the real ones.
    QFont shown = EdtFont->font();
    shown.setBold(VTAscueFont.bold());
    shown.setItalic(VTAscueFont.italic());
    shown.setUnderline(VTAscueFont.underline());
    EdtFont->setFont(shown);
    if (parent)
        move(parent->geometry().center() - rect().center());
}

// Updates the same three parts of the field that the constructor fills, then the tree. The tree
// changes before the dialog is accepted, which is why done() has to undo it on rejection.
void TFrmSettings::ApplyFont(const QFont &f) {
    EdtFont->setProperty("tag", f.pointSize());
    EdtFont->setText(f.family() + ", " + QString::number(f.pointSize()));
    QFont shown = EdtFont->font();
    shown.setBold(f.bold());
    shown.setItalic(f.italic());
    shown.setUnderline(f.underline());
    EdtFont->setFont(shown);
    if (tree_)
        tree_->setFont(f);
}

// Rebuilds the current font from the field. With the text "Arial, 10" and the tag 10, the suffix
// ", 10" has four characters, and chopping them leaves "Arial". The text format here must match
// the one written by the constructor and ApplyFont().
void TFrmSettings::chooseFont() {
    const int size = EdtFont->property("tag").toInt();
    QString name = EdtFont->text();
    name.chop((", " + QString::number(size)).size());
    QFont start(name, size);
    start.setBold(EdtFont->font().bold());
    start.setItalic(EdtFont->font().italic());
    start.setUnderline(EdtFont->font().underline());
    bool ok = false;
    // A cancelled font dialog leaves ok false, and the field and the tree stay as they are.
    const QFont f = QFontDialog::getFont(&ok, start, this);
    if (ok)
        ApplyFont(f);
}

// A minimum above its maximum raises the maximum, in every row.
void TFrmSettings::fracMinChanged() {
    const std::pair<QSpinBox *, QSpinBox *> rows[] = {
        {EdtFracMinPrf, EdtFracMaxPrf}, {EdtFracMinVal, EdtFracMaxVal}, {EdtFracMinTbl, EdtFracMaxTbl}};
    // With minimum 5 and maximum 3 the maximum becomes 5; lowering the minimum to 2 afterwards
    // leaves it at 5. Both boxes end at 9, so the raised value always fits, and the maximum boxes
    // are not connected to this slot, so setValue() does not call it again.
    for (const auto &[min, max] : rows)
        if (max->value() < min->value())
            max->setValue(min->value());
}

// Both buttons end here, because accept() and reject() call done(). SelfModalResult set to
// Accepted makes any way of closing count as a save.
void TFrmSettings::done(int r) {
    if (r == QDialog::Accepted || SelfModalResult == QDialog::Accepted) {
        // The boxes hold 0 to 9, so the narrowing to eight bits loses nothing.
        auto u8 = [](QSpinBox *s) { return static_cast<uint8_t>(s->value()); };
        GvPrdSignificantDigits = u8(EdtSignDigPrf);
        GvPrdPrecisionDigitsMin = u8(EdtFracMinPrf);
        GvPrdPrecisionDigitsMax = u8(EdtFracMaxPrf);
        GvNoPrdSignificantDigits = u8(EdtSignDigVal);
        GvNoPrdPrecisionDigitsMin = u8(EdtFracMinVal);
        GvNoPrdPrecisionDigitsMax = u8(EdtFracMaxVal);
        GvTblSignificantDigits = u8(EdtSignDigTbl);
        GvTblPrecisionDigitsMin = u8(EdtFracMinTbl);
        GvTblPrecisionDigitsMax = u8(EdtFracMaxTbl);
        quit_ = CBxCfmQuit->isChecked();
        GvRefreshConfirmation = CBxCfmChartRefresh->isChecked();
        structEdit_ = CBxCfmStructEdit->isChecked();
        GvSavingIntervalKind = CBxInterval->currentIndex() == 1 ? pkRelative : pkAbsolute;
        // Callers see Accepted even if the dialog was closed with another code and SelfModalResult
        // caused the save.
        r = QDialog::Accepted;
    } else if (tree_) {
        // Takes back every font previewed since the dialog opened. After a save nothing is needed,
        // as the tree already has the picked font.
        tree_->setFont(VTAscueFont);
    }
    // Comes last, so the settings are already stored when finished() is emitted or exec() returns.
    QDialog::done(r);
}
