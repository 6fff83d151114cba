/*
 * Runs a modal dialog that edits one parametric chart through working copies. The constructor
 * copies the trend's fields into members, fills the widgets from them and connects handlers that
 * keep members and flags up to date while the user works. The colours and the marker style have no
 * copy of their own: the widgets hold them until the end. After exec() returns, Finish decides
 * from the accepted state and the two flags whether to write everything back to the trend and the
 * chart. Until then neither object is modified by the dialog, so cancelling needs no undo.
 */
#include "KeldaChartEdit.h"

#include "BDPoptions_form.h"
#include "Pelko_main.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

using namespace pelko;

std::function<void()> TFmKeldaChartEdt::Beep = [] { QApplication::beep(); };

namespace {

// The grid's own keys: Insert adds a row, Ctrl+Delete deletes the current one.
class ValueGrid : public QTableWidget {
  public:
    using QTableWidget::QTableWidget;
    // Needed because removing a row does not emit cellChanged, so the dialog would otherwise keep
    // the deleted row in Items.
    std::function<void()> rowsChanged;

  protected:
    // Both handled keys return without reaching the base class. Insert reports nothing, since the
    // new row has no items yet; it enters Items at the first edit or when the grid is left.
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Insert) {
            insertRow(rowCount());
            setCurrentCell(rowCount() - 1, 0);
            return;
        }
        // currentRow() is -1 when no cell is current. A Delete without Ctrl falls through to the
        // base class.
        if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier) && currentRow() >= 0) {
            removeRow(currentRow());
            if (rowsChanged)
                rowsChanged();
            return;
        }
        QTableWidget::keyPressEvent(e);
    }
};

// Climbs the parent chain, starting with w itself, so a cell's in-place editor counts as inside
// the grid. A null w gives false, which is what focusChanged passes when no widget of the
// application has the focus.
bool within(QWidget *w, QWidget *container) {
    for (; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

} // namespace

bool KeldaChartEdt(TKeldaChart *chart, bool isNew, int left, int top, TDimaTrend &trend) {
    TFmKeldaChartEdt form(chart, isNew, trend);
    form.move(left, top);
    JVMOI::BringFormToDisplay(&form);
    const bool accepted = form.exec() == QDialog::Accepted;
    // Called after a cancel too, where it returns false. The form must still be alive here,
    // because Finish reads colours and marker style from its widgets.
    return form.Finish(accepted);
}

QString TFmKeldaChartEdt::fullName(const TPasspHead &head) {
    TPasspInfo info;
    if (JVParamPicker && JVParamPicker->GetPasspInfo(&head, &info))
        return info.ParamName;
    return QStringLiteral("параметр не задан");
}

// Blanks are dropped anywhere in the text, not just at the ends: "1 234,5" becomes "1234.5" and
// reads as 1234.5. "1,234.5" becomes "1.234.5" and fails, as does an empty text. On failure v
// keeps its old value, which callers may rely on.
bool TFmKeldaChartEdt::CleanNumber(const QString &text, double &v) {
    QString t;
    for (QChar c : text)
        if (!c.isSpace())
            t += c == QLatin1Char(',') ? QLatin1Char('.') : c;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    v = d;
    return true;
}

// chart and trend are kept by pointer and reference for Finish, so both must outlive the dialog.
// For a new chart both flags start as true, so accepting it without touching anything still writes
// it back.
TFmKeldaChartEdt::TFmKeldaChartEdt(TKeldaChart *chart, bool isNew, TDimaTrend &trend, QWidget *parent)
    : QDialog(parent), PaspX(trend.PaspX), PaspY(trend.PaspY), Tail(trend.Tail), Capt(trend.Capt),
      Items(trend.Items), ZoneMax(trend.ZoneMax), ZoneMin(trend.ZoneMin), PasspsChosen(isNew), Changed(isNew),
      chart_(chart), trend_(trend) {
    setObjectName(QStringLiteral("FmKeldaChartEdt"));
    setWindowTitle(isNew ? QStringLiteral("Новый параметрический график")
                         : QStringLiteral("Свойства параметрического графика"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ApplyPelkoTransparency(this);

    auto *passports = new QGroupBox(QStringLiteral(" параметры "));
    auto *pl = new QGridLayout(passports);
    BtnX = new QPushButton(QStringLiteral("ось Х"));
    BtnY = new QPushButton(QStringLiteral("ось Y"));
    LblPaspX = new QLabel;
    LblPaspY = new QLabel;
    // The fixed width makes a long parameter name wrap instead of widening the dialog, whose size
    // follows its contents.
    for (QLabel *l : {LblPaspX, LblPaspY}) {
        l->setFixedWidth(353);
        l->setWordWrap(true);
    }
    pl->addWidget(BtnX, 0, 0);
    pl->addWidget(LblPaspX, 0, 1);
    pl->addWidget(BtnY, 1, 0);
    pl->addWidget(LblPaspY, 1, 1);

    auto *captLabel = new QLabel(QStringLiteral("Заголовок"));
    EdtCapt = new QPlainTextEdit;
    EdtCapt->setLineWrapMode(QPlainTextEdit::NoWrap);
    EdtCapt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EdtCapt->setFixedHeight(54);

    auto *zone = new QGroupBox(QStringLiteral(" контрольная зона "));
    auto *zl = new QGridLayout(zone);
    auto *grid = new ValueGrid(0, 2);
    grid->rowsChanged = [this] { gridChanged(); };
    Grid = grid;
    Grid->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y")});
    Grid->verticalHeader()->setVisible(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setFixedHeight(130);
    EdtZoneMax = new QLineEdit;
    EdtZoneMin = new QLineEdit;
    zl->addWidget(Grid, 0, 0, 3, 1);
    zl->addWidget(new QLabel(QStringLiteral("допуск вверх")), 0, 1);
    zl->addWidget(EdtZoneMax, 0, 2);
    zl->addWidget(new QLabel(QStringLiteral("допуск вниз")), 1, 1);
    zl->addWidget(EdtZoneMin, 1, 2);

    auto *settings = new QGroupBox(QStringLiteral(" настройки "));
    auto *sl = new QGridLayout(settings);
    EdtTail = new QSpinBox;
    EdtTail->setRange(0, 3600);
    EdtTail->setSingleStep(10);
    sl->addWidget(new QLabel(QStringLiteral("длительность следа (0..3600 сек.)")), 0, 0);
    sl->addWidget(EdtTail, 0, 1);
    BtnInner = new QPushButton(QStringLiteral("цвет внутренний"));
    BtnOuter = new QPushButton(QStringLiteral("цвет наружный"));
    BtnAlarm = new QPushButton(QStringLiteral("цвет аварийный"));
    SwInner = new TColorPanel;
    SwOuter = new TColorPanel;
    SwAlarm = new TColorPanel;
    sl->addWidget(BtnInner, 1, 0);
    sl->addWidget(SwInner, 1, 1);
    sl->addWidget(BtnOuter, 2, 0);
    sl->addWidget(SwOuter, 2, 1);
    sl->addWidget(BtnAlarm, 3, 0);
    sl->addWidget(SwAlarm, 3, 1);
    CmbMarkStyle = new QComboBox;
    CmbMarkStyle->addItems({QStringLiteral("нет"), QStringLiteral("время"), QStringLiteral("значения"),
                            QStringLiteral("время+значения")});
    sl->addWidget(new QLabel(QStringLiteral("маркер")), 4, 0);
    sl->addWidget(CmbMarkStyle, 4, 1);

    BtnOk = new QPushButton(QStringLiteral("Готово"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отменить"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(passports);
    layout->addWidget(captLabel);
    layout->addWidget(EdtCapt);
    layout->addWidget(zone);
    layout->addWidget(settings);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Fill.
    filling_ = true;
    LblPaspX->setText(fullName(PaspX.Head));
    LblPaspY->setText(fullName(PaspY.Head));
    EdtTail->setValue(Tail);
    EdtZoneMax->setText(QString::fromStdString(FormatReal(ZoneMax)));
    EdtZoneMin->setText(QString::fromStdString(FormatReal(ZoneMin)));
    EdtCapt->setPlainText(FromCommaText(Capt).join(QLatin1Char('\n')));
    for (const QString &line : FromCommaText(Items)) {
        // Splits at the first "=": "5=7" gives the cells 5 and 7. A line without "=" goes wholly
        // into X with an empty Y, and such a row is removed once the focus leaves the grid.
        const int eq = line.indexOf(QLatin1Char('='));
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        Grid->setItem(row, 0, new QTableWidgetItem(eq < 0 ? line : line.left(eq)));
        Grid->setItem(row, 1, new QTableWidgetItem(eq < 0 ? QString() : line.mid(eq + 1)));
    }
    SwInner->SetColor(chart->ColorForeground());
    SwOuter->SetColor(chart->ColorBackground);
    SwAlarm->SetColor(chart->ColorAlarm);
    // A stored style beyond the four entries selects nothing; Finish turns that -1 into 0.
    CmbMarkStyle->setCurrentIndex(trend.MarkStyle <= 3 ? trend.MarkStyle : -1);
    filling_ = false;

    connect(BtnX, &QPushButton::clicked, this, [this] { choosePassport(true); });
    connect(BtnY, &QPushButton::clicked, this, [this] { choosePassport(false); });
    connect(EdtTail, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (filling_)
            return;
        // The cast cannot overflow, since the spin box is limited to 0..3600.
        Tail = static_cast<uint16_t>(v);
        Changed = true;
    });
    connect(EdtCapt, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_)
            return;
        const QString text = EdtCapt->toPlainText();
        // Splitting an empty text would give a list with one empty line, so an empty title is
        // turned into an empty list explicitly.
        Capt = CommaText(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
        Changed = true;
    });
    // cellChanged also fires for setText calls from code, so CleanGrid raises filling_ while it
    // rewrites cells.
    connect(Grid, &QTableWidget::cellChanged, this, [this] {
        if (!filling_)
            gridChanged();
    });
    // The handlers keep a pointer to the member itself, so one body serves both tolerances.
    // textEdited fires for typing but not for setText, so reformatting the field does not count as
    // an edit.
    for (auto [edit, value] : {std::pair{EdtZoneMax, &ZoneMax}, std::pair{EdtZoneMin, &ZoneMin}}) {
        connect(edit, &QLineEdit::textEdited, this, [this, value](const QString &t) {
            Changed = true;
            bool ok = false;
            // Stricter than CleanNumber while typing: for "1,5" the value stays at 1, the last
            // text that parsed, and becomes 1.5 when the field is finished.
            const double d = t.toDouble(&ok);
            if (ok && std::isfinite(d))
                *value = static_cast<float>(d);
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, value] { toleranceLeft(edit, *value); });
    }
    connect(BtnInner, &QPushButton::clicked, this, [this] { chooseColor(SwInner); });
    connect(BtnOuter, &QPushButton::clicked, this, [this] { chooseColor(SwOuter); });
    connect(BtnAlarm, &QPushButton::clicked, this, [this] { chooseColor(SwAlarm); });
    SwInner->clicked = [this] { chooseColor(SwInner); };
    SwOuter->clicked = [this] { chooseColor(SwOuter); };
    SwAlarm->clicked = [this] { chooseColor(SwAlarm); };
    // Sets just the flag; the index itself is read in Finish.
    connect(CmbMarkStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!filling_)
            Changed = true;
    });
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Leaving the grid cleans its rows.
    focus_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (within(old, Grid) && !within(now, Grid))
            CleanGrid();
    });
}

TFmKeldaChartEdt::~TFmKeldaChartEdt() {
    // The base destructors delete the child widgets and may move the focus. Disconnecting first
    // keeps the handler from running when the members of this class are already gone.
    disconnect(focus_);
}

void TFmKeldaChartEdt::choosePassport(bool x) {
    if (!JVParamPicker)
        return;
    TPassp &p = x ? PaspX : PaspY;
    TPasspHeadPtrList *list = JVParamPicker->SelectPassp(1, &p.Head, 1, 0);
    // No selection leaves the passport and both flags as they were.
    if (!list || list->empty() || !list->front())
        return;
    PasspsChosen = true;
    // Clears the state and value of the previous parameter before the new head goes in.
    // PasspsChosen is set even when the same parameter is picked again, and Finish passes it on as
    // PasspsReselected.
    p = TPassp{};
    p.Head = *list->front();
    p.ValueType = JVParamPicker->GetPasspValueType(&p.Head);
    TPasspInfo info;
    if (JVParamPicker->GetPasspInfo(&p.Head, &info))
        (x ? LblPaspX : LblPaspY)->setText(info.ParamName);
}

// Rebuilds Items from the whole grid instead of patching one row. Cells without an item count as
// empty, so a blank row is stored as "=" and half-typed rows stay in Items until CleanGrid runs.
void TFmKeldaChartEdt::gridChanged() {
    QStringList rows;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        const QTableWidgetItem *k = Grid->item(r, 0);
        const QTableWidgetItem *v = Grid->item(r, 1);
        rows << (k ? k->text() : QString()) + QLatin1Char('=') + (v ? v->text() : QString());
    }
    Items = CommaText(rows);
    Changed = true;
}

// Keeps the first row of each X, in grid order. With rows 1/2, abc/3 and "1,0"/4, the first stays,
// the second does not parse, and the third repeats the key 1: two beeps and one row left.
void TFmKeldaChartEdt::CleanGrid() {
    filling_ = true;
    std::set<double> keys;
    bool removed = false;
    for (int r = 0; r < Grid->rowCount();) {
        const QTableWidgetItem *k = Grid->item(r, 0);
        const QTableWidgetItem *v = Grid->item(r, 1);
        double x = 0, y = 0;
        // The order of the tests matters: the key is recorded only after both cells parse, so a
        // row with a bad Y does not block a later good row with the same X.
        const bool ok = k && v && CleanNumber(k->text(), x) && CleanNumber(v->text(), y) && keys.insert(x).second;
        if (!ok) {
            // The next row moves up into r, so the index is not advanced here.
            Grid->removeRow(r);
            removed = true;
            if (Beep)
                Beep();
            continue;
        }
        Grid->item(r, 0)->setText(QString::fromStdString(FormatReal(x)));
        Grid->item(r, 1)->setText(QString::fromStdString(FormatReal(y)));
        ++r;
    }
    filling_ = false;
    // gridChanged sets Changed unconditionally, so the flag and the old text are saved for the
    // comparison below.
    const QString before = Items;
    const bool wasChanged = Changed;
    // Called by hand because filling_ held back the signals of the rewritten cells.
    gridChanged();
    // Rewriting the same numbers is no change.
    if (!removed && Items == before)
        Changed = wasChanged;
}

// On bad input the field goes back to the last value accepted while typing, not to the one it had
// when editing began: typing "12x" stores 1, then 12, and leaves 12 in the field.
void TFmKeldaChartEdt::toleranceLeft(QLineEdit *edit, float &value) {
    double v = 0;
    if (CleanNumber(edit->text(), v)) {
        value = static_cast<float>(v);
        edit->setText(QString::fromStdString(FormatReal(value)));
    } else {
        if (Beep)
            Beep();
        edit->setText(QString::fromStdString(FormatReal(value)));
    }
}

void TFmKeldaChartEdt::chooseColor(TColorPanel *swatch) {
    if (!JVColorDialog)
        return;
    // Works on a copy, so a cancelled colour dialog leaves the swatch alone. The swatch is where
    // the chosen colour is stored until Finish.
    TColor c = swatch->Color();
    if (JVColorDialog->SelectColor(c)) {
        Changed = true;
        swatch->SetColor(c);
    }
}

bool TFmKeldaChartEdt::Finish(bool accepted) {
    // Either flag is enough: choosing a passport sets PasspsChosen but not Changed.
    if (!accepted || !(PasspsChosen || Changed))
        return false;
    trend_.PaspX = PaspX;
    trend_.PaspY = PaspY;
    trend_.Tail = Tail;
    trend_.ZoneMax = ZoneMax;
    trend_.ZoneMin = ZoneMin;
    trend_.Capt = Capt;
    trend_.Items = Items;
    trend_.PasspsReselected = PasspsChosen;
    // The colours belong to the chart object and not to the trend, so they are written there
    // directly.
    chart_->SetColorForeground(SwInner->Color());
    chart_->ColorBackground = SwOuter->Color();
    chart_->ColorAlarm = SwAlarm->Color();
    trend_.MarkStyle = static_cast<uint8_t>(std::max(0, CmbMarkStyle->currentIndex()));
    return true;
}
