/*
 * Runs a modal editor over one radar object. The constructor copies the object's configuration
 * into Working, fills the widgets from it and then connects them. Handlers change Working, set
 * PasspsChanged or SettingsChanged, and show the result on the object through preview or directly
 * on its graph. UpdateActions derives from the row count, the current row and those two flags what
 * the user may do next. Once the dialog closes, Finish has to run: it either stores Working in the
 * object or puts back the font, which is edited in the object itself.
 */
#include "KeldaRadarEdit.h"

#include "BDPoptions_form.h"
#include "KeldaChartEdit.h"
#include "Pelko_main.h"

#include "Platform/Color.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pelko;

// Static and replaceable, so the sound can be swapped for the whole class; numberLeft also accepts
// an empty function and then stays silent.
std::function<void()> TFmKeldaRadarEdt::Beep = [] { QApplication::beep(); };

bool KeldaRadarEdt(TKeldaRadar *radar, bool isNew, int x, int y) {
    if (!radar)
        return false;
    // The form keeps the raw pointer, so the radar must live until Finish has returned.
    TFmKeldaRadarEdt form(radar, isNew);
    // Qualified because the class's own move(int), which shifts a passport in the list, hides
    // QWidget::move.
    form.QWidget::move(x, y);
    JVMOI::BringFormToDisplay(&form);
    const bool accepted = form.exec() == QDialog::Accepted;
    // Called after a cancel too, since that is when the object's earlier font has to come back.
    return form.Finish(accepted);
}

// Working and savedFont_ are taken before any widget exists, so both hold the state from before
// the first edit. The order of the body matters: build, fill, set the flags, connect, and at last
// UpdateActions for the first enabled state.
TFmKeldaRadarEdt::TFmKeldaRadarEdt(TKeldaRadar *radar, bool isNew, QWidget *parent)
    : QDialog(parent), Working(radar->Cfg), radar_(radar), savedFont_(radar->Cfg.Font) {
    setObjectName(QStringLiteral("FmKeldaRadarEdt"));
    setWindowTitle(isNew ? QStringLiteral("Новый график-паутина") : QStringLiteral("Свойства графика-паутины"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(609, 420);
    ApplyPelkoTransparency(this);

    ActUp = new QAction(QStringLiteral("вверх"), this);
    ActUp->setToolTip(QStringLiteral("переместить параметр вверх (Alt+Up)"));
    ActDn = new QAction(QStringLiteral("вниз"), this);
    ActDn->setToolTip(QStringLiteral("переместить параметр вниз (Alt+Down)"));
    ActCfg = new QAction(QStringLiteral("Изменить"), this);
    ActCfg->setToolTip(QStringLiteral("изменить параметр"));
    ActAdd = new QAction(QStringLiteral("Добавить"), this);
    ActAdd->setToolTip(QStringLiteral("добавить параметры"));
    ActDel = new QAction(QStringLiteral("Удалить"), this);
    ActDel->setToolTip(QStringLiteral("удалить параметр"));
    ActOk = new QAction(QStringLiteral("Готово"), this);
    ActUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ActDn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));

    auto *params = new QGroupBox(QStringLiteral(" параметры "));
    auto *pl = new QGridLayout(params);
    VLE = new QTableWidget(0, 2);
    VLE->setObjectName(QStringLiteral("VLE"));
    VLE->setHorizontalHeaderLabels({QStringLiteral("шифр"), QStringLiteral("название")});
    VLE->setColumnWidth(0, 150);
    VLE->setColumnWidth(1, 391);
    VLE->verticalHeader()->setVisible(false);
    VLE->setSelectionBehavior(QAbstractItemView::SelectRows);
    VLE->setSelectionMode(QAbstractItemView::SingleSelection);
    VLE->setFixedSize(545, 137);
    // The list's keys are caught in eventFilter before the table handles them itself.
    VLE->installEventFilter(this);
    SpeedButton3 = new QToolButton;
    // A tool button follows its default action, including the enabled state; the push buttons
    // below only borrow text and tooltip, so UpdateActions must enable them by hand.
    SpeedButton3->setDefaultAction(ActUp);
    SpeedButton4 = new QToolButton;
    SpeedButton4->setDefaultAction(ActDn);
    SpeedButton1 = new QPushButton(ActCfg->text());
    SpeedButton1->setToolTip(ActCfg->toolTip());
    SpeedButton5 = new QPushButton(ActAdd->text());
    SpeedButton5->setToolTip(ActAdd->toolTip());
    SpeedButton2 = new QPushButton(ActDel->text());
    SpeedButton2->setToolTip(ActDel->toolTip());
    pl->addWidget(VLE, 0, 0, 4, 1);
    pl->addWidget(SpeedButton3, 0, 1);
    pl->addWidget(SpeedButton4, 1, 1);
    auto *pb = new QHBoxLayout;
    pb->addWidget(SpeedButton1);
    pb->addWidget(SpeedButton5);
    pb->addWidget(SpeedButton2);
    pb->addStretch();
    pl->addLayout(pb, 4, 0, 1, 2);

    auto *settings = new QGroupBox(QStringLiteral(" настройки "));
    auto *sl = new QGridLayout(settings);
    EdtCapt = new QLineEdit;
    sl->addWidget(new QLabel(QStringLiteral("заголовок")), 0, 0);
    sl->addWidget(EdtCapt, 0, 1, 1, 5);
    auto *zone = new QGroupBox(QStringLiteral(" контрольная зона "));
    auto *zl = new QGridLayout(zone);
    EdtAxisMax = new QLineEdit;
    EdtZoneMax = new QLineEdit;
    EdtZoneMin = new QLineEdit;
    EdtAxisMin = new QLineEdit;
    int row = 0;
    for (auto [text, edit] : {std::pair{"максимум по осям", EdtAxisMax}, {"допуск вверхний", EdtZoneMax},
                              {"допуск нижний", EdtZoneMin}, {"минимум по осям", EdtAxisMin}}) {
        zl->addWidget(new QLabel(QString::fromUtf8(text)), row, 0);
        // The row number grows only here, after the label has used it, so label and field share a
        // row.
        zl->addWidget(edit, row++, 1);
    }
    auto *colours = new QGroupBox(QStringLiteral(" цвет "));
    auto *cl = new QGridLayout(colours);
    ShapeInner = new TColorPanel;
    ShapeOuter = new TColorPanel;
    ShapeAlrm = new TColorPanel;
    ShapeAxis = new TColorPanel;
    row = 0;
    for (auto [text, swatch] : {std::pair{"внутренний", ShapeInner}, {"наружный", ShapeOuter},
                                {"аварийный", ShapeAlrm}, {"оси", ShapeAxis}}) {
        swatch->setCursor(Qt::PointingHandCursor);
        cl->addWidget(new QLabel(QString::fromUtf8(text)), row, 0);
        cl->addWidget(swatch, row++, 1);
    }
    auto *values = new QGroupBox(QStringLiteral(" значения параметров "));
    auto *vl = new QGridLayout(values);
    EdtSgftDigs = new QSpinBox;
    // Both digit counts stay within 1 to 9, which is why they can later be cast to uint8_t without
    // loss.
    EdtSgftDigs->setRange(1, 9);
    EdtFracDigs = new QSpinBox;
    EdtFracDigs->setRange(1, 9);
    CBxCipher = new QCheckBox(QStringLiteral("показывать шифр"));
    CBxCipher->setLayoutDirection(Qt::RightToLeft);
    LblFont = new QLabel;
    BitBtn1 = new QPushButton(QStringLiteral("…"));
    BitBtn1->setToolTip(QStringLiteral("шрифт"));
    vl->addWidget(new QLabel(QStringLiteral("значащих цифр (макс.)")), 0, 0);
    vl->addWidget(EdtSgftDigs, 0, 1);
    vl->addWidget(new QLabel(QStringLiteral("дробных цифр (макс.)")), 1, 0);
    vl->addWidget(EdtFracDigs, 1, 1);
    vl->addWidget(CBxCipher, 2, 0, 1, 2);
    vl->addWidget(new QLabel(QStringLiteral("шрифт:")), 3, 0);
    vl->addWidget(LblFont, 3, 1);
    vl->addWidget(BitBtn1, 3, 2);
    sl->addWidget(zone, 1, 0, 1, 2);
    sl->addWidget(colours, 1, 2, 1, 2);
    sl->addWidget(values, 1, 4, 1, 2);

    LblWarn = new QLabel;
    QPalette warn = LblWarn->palette();
    warn.setColor(QPalette::WindowText, ToQColor(platform::color::clMaroon));
    LblWarn->setPalette(warn);
    QFont bold = LblWarn->font();
    bold.setBold(true);
    LblWarn->setFont(bold);
    BtnOk = new QPushButton(ActOk->text());
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отменить"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LblWarn, 1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(params);
    layout->addWidget(settings);
    layout->addLayout(bottom);

    // Fill.
    for (const TRadarPassp &p : Working.Passports)
        appendRow(p.State.Head);
    EdtZoneMax->setText(QString::fromStdString(FormatReal(Working.ZoneMax)));
    EdtZoneMin->setText(QString::fromStdString(FormatReal(Working.ZoneMin)));
    EdtAxisMax->setText(QString::fromStdString(FormatReal(Working.AxisMax)));
    EdtAxisMin->setText(QString::fromStdString(FormatReal(Working.AxisMin)));
    EdtCapt->setText(radar->Cfg.Caption);
    EdtSgftDigs->setValue(radar->Cfg.SignificantDigits);
    EdtFracDigs->setValue(radar->Cfg.FractionalDigits);
    CBxCipher->setChecked(radar->Cfg.ShowCipher);
    ShapeInner->SetColor(radar->Graph()->polygonColor);
    ShapeOuter->SetColor(Working.ColorOuter);
    ShapeAlrm->SetColor(Working.ColorAlarm);
    ShapeAxis->SetColor(Working.ColorAxis);
    showFont();
    // From here on the handlers react; they are connected only below, so filling the fields has
    // set no flag.
    loading_ = false;
    // A new radar counts as changed from the start, so it can be confirmed without an edit once it
    // has three rows.
    PasspsChanged = SettingsChanged = isNew;

    connect(ActUp, &QAction::triggered, this, [this] { move(-1); });
    connect(ActDn, &QAction::triggered, this, [this] { move(1); });
    connect(ActCfg, &QAction::triggered, this, [this] { change(); });
    connect(ActAdd, &QAction::triggered, this, [this] { add(); });
    connect(ActDel, &QAction::triggered, this, [this] { remove(); });
    // The push buttons go through the actions, so a click and a key in the list end in the same
    // method.
    connect(SpeedButton1, &QPushButton::clicked, ActCfg, &QAction::trigger);
    connect(SpeedButton5, &QPushButton::clicked, ActAdd, &QAction::trigger);
    connect(SpeedButton2, &QPushButton::clicked, ActDel, &QAction::trigger);
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (ActOk->isEnabled())
            accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(VLE, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
    // Each field is bound to the address of its number in Working. The addresses stay valid
    // because Working is a member and lives as long as the dialog.
    for (auto [edit, value] : {std::pair{EdtAxisMax, &Working.AxisMax}, std::pair{EdtZoneMax, &Working.ZoneMax},
                               std::pair{EdtZoneMin, &Working.ZoneMin}, std::pair{EdtAxisMin, &Working.AxisMin}}) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit, value] { numberEdited(edit, *value); });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, value] { numberLeft(edit, *value); });
    }
    connect(EdtCapt, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (loading_)
            return;
        SettingsChanged = true;
        // The title is set on the graph directly, so typing a caption needs no full preview.
        radar_->Graph()->setTitleCaption(t);
        Working.Caption = t;
        UpdateActions();
    });
    // One handler serves the check box and both spin boxes: it reads all three again, whichever of
    // them sent the signal.
    auto settingsChanged = [this] {
        if (loading_)
            return;
        SettingsChanged = true;
        Working.ShowCipher = CBxCipher->isChecked();
        Working.SignificantDigits = static_cast<uint8_t>(EdtSgftDigs->value());
        Working.FractionalDigits = static_cast<uint8_t>(EdtFracDigs->value());
        preview();
    };
    connect(CBxCipher, &QCheckBox::clicked, this, settingsChanged);
    connect(EdtSgftDigs, qOverload<int>(&QSpinBox::valueChanged), this, settingsChanged);
    connect(EdtFracDigs, qOverload<int>(&QSpinBox::valueChanged), this, settingsChanged);
    // The last argument is the role by which chooseColor picks the graph's colour to repaint.
    ShapeInner->clicked = [this] { chooseColor(ShapeInner, Working.ColorInner, 0); };
    ShapeOuter->clicked = [this] { chooseColor(ShapeOuter, Working.ColorOuter, 1); };
    ShapeAlrm->clicked = [this] { chooseColor(ShapeAlrm, Working.ColorAlarm, 2); };
    ShapeAxis->clicked = [this] { chooseColor(ShapeAxis, Working.ColorAxis, 3); };
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // The working copy's font is the object's: a change shows at once.
        if (JVFontDialog && JVFontDialog->SelectFont(radar_->Cfg.Font)) {
            // Working takes the new font as well, so that preview and a later Finish carry it;
            // savedFont_ still holds the old one for a cancel.
            Working.Font = radar_->Cfg.Font;
            SettingsChanged = true;
            preview();
            showFont();
            UpdateActions();
        }
    });
    VLE->setFocus();
    UpdateActions();
}

// Adds a row at the end with the cipher and name that the picker knows for this passport; without
// a picker or an answer no row is added. The editing methods use a row's number as the index into
// Working.Passports, so a change of order or length has to be made in both.
void TFmKeldaRadarEdt::appendRow(const TPasspHead &head) {
    TPasspInfo info;
    if (!JVParamPicker || !JVParamPicker->GetPasspInfo(&head, &info))
        return;
    const int r = VLE->rowCount();
    VLE->insertRow(r);
    VLE->setItem(r, 0, new QTableWidgetItem(info.Cipher));
    VLE->setItem(r, 1, new QTableWidgetItem(info.ParamName));
}

// Shows the font by example: the label names it, as in "Arial, 10", and is itself drawn in that
// font and colour.
void TFmKeldaRadarEdt::showFont() {
    const TFont &f = radar_->Cfg.Font;
    LblFont->setText(f.Name + QStringLiteral(", ") + QString::number(f.Size));
    LblFont->setToolTip(LblFont->text());
    LblFont->setFont(f.toQFont());
    QPalette p = LblFont->palette();
    p.setColor(QPalette::WindowText, ToQColor(f.Color));
    LblFont->setPalette(p);
}

// Hands the object the whole working copy as it is now, so callers must finish changing Working
// before they call this.
void TFmKeldaRadarEdt::preview() {
    radar_->RadarRefresh(Working);
}

// Works from the table's rows and not from Working.Passports, which add keeps at three entries or
// more even when fewer rows are shown.
void TFmKeldaRadarEdt::UpdateActions() {
    const int c = VLE->rowCount();
    // Counted from 1, so that 0 means no current row.
    const int r = VLE->currentRow() + 1;
    // With four rows, the first (r = 1) can only go down and the last (r = 4) only up; with r = 0
    // both are off.
    ActUp->setEnabled(r >= 2 && c > 1);
    ActDn->setEnabled(r >= 1 && r < c && c > 1);
    // Deleting needs a fourth row, so it cannot bring the list below three: with 4 rows it is on,
    // with 3 it is off.
    ActDel->setEnabled(c > 3);
    const QString warn = c < 3 ? QStringLiteral("В списке должно быть более двух параметров!") : QString();
    // Sets the text only when it differs, which spares the label needless updates.
    if (LblWarn->text() != warn)
        LblWarn->setText(warn);
    ActCfg->setEnabled(c > 0);
    // Either flag is enough, but three rows are required even when only a colour or the caption
    // was changed.
    ActOk->setEnabled(c >= 3 && (PasspsChanged || SettingsChanged));
    SpeedButton1->setEnabled(ActCfg->isEnabled());
    SpeedButton5->setEnabled(ActAdd->isEnabled());
    SpeedButton2->setEnabled(ActDel->isEnabled());
    BtnOk->setEnabled(ActOk->isEnabled());
}

// Lets the user pick several passports and appends them after the entries in use. A missing
// picker, a cancelled choice or an empty one leaves the list and the flags untouched.
void TFmKeldaRadarEdt::add() {
    if (!JVParamPicker)
        return;
    const int r = VLE->currentRow() + 1;
    const TPasspHead *current = nullptr;
    // The current passport is offered to the picker as the starting point. Without a current row r
    // - 1 is -1 and is clamped to 0, the first one. The pointer leads into the vector, so it must
    // not be used after the resize below.
    if (!Working.Passports.empty())
        current = &Working.Passports[static_cast<size_t>(std::clamp(r - 1, 0, static_cast<int>(Working.Passports.size()) - 1))]
                       .State.Head;
    TPasspHeadPtrList *list = JVParamPicker->SelectPassp(1, current, 1, 1);
    if (!list || list->empty())
        return;
    // Copies the list but not the heads it points to; the loop below asks the picker again through
    // appendRow while going through it.
    const TPasspHeadPtrList chosen = *list;
    PasspsChanged = true;
    // Counts the entries in use, taken to be those with a non-zero PasspID. Writing starts at
    // index k, which relies on the used entries standing first.
    int k = 0;
    for (const TRadarPassp &p : Working.Passports)
        if (p.State.Head.PasspID != 0)
            ++k;
    // At least three entries are kept. With 3 in use and 2 chosen the size becomes 5 and indexes 3
    // and 4 are filled; with none in use and 1 chosen it is 3 and only index 0 is filled.
    Working.Passports.resize(std::max<size_t>(chosen.size() + static_cast<size_t>(k), 3));
    for (size_t i = 0; i < chosen.size(); ++i) {
        TRadarPassp &p = Working.Passports[static_cast<size_t>(k) + i];
        // The entry may be one that the resize kept, so its state and last value are both set
        // anew.
        p.State = TPassp{};
        if (chosen[i])
            p.State.Head = *chosen[i];
        p.LastValue = PSEUDO_NULL;
        if (chosen[i])
            appendRow(*chosen[i]);
    }
    preview();
    UpdateActions();
}

// Replaces the passport of the current row in place, so order and row count stay the same.
void TFmKeldaRadarEdt::change() {
    if (!JVParamPicker)
        return;
    const int r = VLE->currentRow() + 1;
    if (r < 1 || r > static_cast<int>(Working.Passports.size()))
        return;
    TRadarPassp &p = Working.Passports[static_cast<size_t>(r - 1)];
    TPasspHeadPtrList *list = JVParamPicker->SelectPassp(1, &p.State.Head, 1, 0);
    if (!list || list->empty() || !list->front())
        return;
    PasspsChanged = true;
    // The head is copied before the state is cleared: the picker was given a pointer to this very
    // entry, and if it handed that back, clearing first would wipe the choice.
    const TPasspHead head = *list->front();
    p.State = TPassp{};
    p.State.Head = head;
    TPasspInfo info;
    if (JVParamPicker->GetPasspInfo(&head, &info)) {
        VLE->item(r - 1, 0)->setText(info.Cipher);
        VLE->item(r - 1, 1)->setText(info.ParamName);
    }
    preview();
    UpdateActions();
}

// Deletes the current passport from the working copy and from the table under the same index.
void TFmKeldaRadarEdt::remove() {
    const int r = VLE->currentRow() + 1;
    // Checks the action's state itself, so the limit of three rows holds however the call came
    // about.
    if (r < 1 || !ActDel->isEnabled())
        return;
    PasspsChanged = true;
    if (r - 1 < static_cast<int>(Working.Passports.size()))
        Working.Passports.erase(Working.Passports.begin() + (r - 1));
    VLE->removeRow(r - 1);
    preview();
    UpdateActions();
}

// Swaps the current passport with its neighbour, delta being -1 for up and 1 for down. Up needs a
// row above and down a row below; otherwise nothing changes and no flag is set.
void TFmKeldaRadarEdt::move(int delta) {
    const int r = VLE->currentRow() + 1;
    const int n = static_cast<int>(Working.Passports.size());
    if (n < 2 || (delta < 0 && r < 2) || (delta > 0 && (r < 1 || r >= VLE->rowCount())))
        return;
    PasspsChanged = true;
    // Back to indexes from 0: for the third row (r = 3) and delta -1, a is 2 and b is 1.
    const int a = r - 1, b = r - 1 + delta;
    if (a < n && b < n)
        std::swap(Working.Passports[static_cast<size_t>(a)], Working.Passports[static_cast<size_t>(b)]);
    for (int col = 0; col < 2; ++col) {
        // Both cells are taken out first, because the table owns its items and setItem would
        // delete one still in its place.
        QTableWidgetItem *x = VLE->takeItem(a, col);
        QTableWidgetItem *y = VLE->takeItem(b, col);
        VLE->setItem(a, col, y);
        VLE->setItem(b, col, x);
    }
    // The selection follows the moved passport, so pressing the key again moves the same one
    // further.
    VLE->setCurrentCell(b, 0);
    preview();
    UpdateActions();
}

// Turns keys pressed in the list into actions. Returning true keeps such a key from the table; all
// other events go on to the base class.
bool TFmKeldaRadarEdt::eventFilter(QObject *o, QEvent *e) {
    if (o == VLE && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Any one of Alt, Ctrl and Shift will do. Plain arrows therefore still change the row, and
        // plain Enter is not taken here.
        const bool mod = k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
        if (!mod && k->key() == Qt::Key_Insert) {
            ActAdd->trigger();
            return true;
        }
        if (!mod && k->key() == Qt::Key_Delete) {
            ActDel->trigger();
            return true;
        }
        if (mod && k->key() == Qt::Key_Up) {
            ActUp->trigger();
            return true;
        }
        if (mod && k->key() == Qt::Key_Down) {
            ActDn->trigger();
            return true;
        }
        if (mod && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            ActCfg->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Runs at each change of the text. Input that is not yet a number, such as a lone "-", leaves the
// last good value in Working and the preview as it was.
void TFmKeldaRadarEdt::numberEdited(QLineEdit *edit, float &value) {
    if (loading_)
        return;
    // Set even when the text is no number; the range and zone fields share this flag with the
    // passport list.
    PasspsChanged = true;
    bool ok = false;
    const double d = edit->text().toDouble(&ok);
    if (ok && std::isfinite(d)) {
        value = static_cast<float>(d);
        preview();
    }
    UpdateActions();
}

// Runs when the field is left or Enter is pressed. Good text is stored and rewritten in the
// FormatReal form; bad text gives a beep and the last good value comes back. No flag is set, so
// merely passing through a field is no change.
void TFmKeldaRadarEdt::numberLeft(QLineEdit *edit, float &value) {
    double d = 0;
    const bool was = loading_;
    // Keeps the setText calls below from reaching numberEdited, which would otherwise mark a
    // change; the earlier state is put back afterwards.
    loading_ = true;
    if (TFmKeldaChartEdt::CleanNumber(edit->text(), d)) {
        value = static_cast<float>(d);
        edit->setText(QString::fromStdString(FormatReal(value)));
    } else {
        if (Beep)
            Beep();
        edit->setText(QString::fromStdString(FormatReal(value)));
    }
    loading_ = was;
    preview();
}

// Stores the chosen colour in the swatch and in Working, then paints it on the graph directly
// instead of calling preview.
void TFmKeldaRadarEdt::chooseColor(TColorPanel *swatch, TColor &value, int role) {
    if (loading_ || !JVColorDialog)
        return;
    // The dialog works on a copy, so a cancelled choice changes neither the swatch nor Working.
    TColor c = swatch->Color();
    if (!JVColorDialog->SelectColor(c))
        return;
    SettingsChanged = true;
    swatch->SetColor(c);
    value = c;
    TQSpiderGraph *g = radar_->Graph();
    // Role 0 is the polygon and 3 the axes; 1 and 2 both go to the background, which shows
    // whichever was chosen last.
    switch (role) {
    case 0: g->polygonColor = c; break;
    case 1:
    case 2: g->backGroundColor = c; break;
    default: g->axesColor = c; break;
    }
    g->update();
    UpdateActions();
}

// Call it once, after the dialog has closed. Confirming without a change counts as a cancel and
// returns false.
bool TFmKeldaRadarEdt::Finish(bool accepted) {
    if (accepted && (PasspsChanged || SettingsChanged)) {
        radar_->Cfg = Working;
        return true;
    }
    // The font is the one field of the object's Cfg that this dialog writes while open, so it is
    // the one to put back.
    radar_->Cfg.Font = savedFont_;
    return false;
}
