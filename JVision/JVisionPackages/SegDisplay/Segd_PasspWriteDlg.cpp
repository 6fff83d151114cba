/*
 * Runs the modal dialog that writes a new value into the indicator's analog passport. The
 * constructor builds the controls and fills them from the indicator and from the passport
 * information the host gives through ParamPicker. OK checks the number against the measurement
 * borders, puts it into a copy of the indicator's last record and hands that to WritePassp. The
 * form is locked by setBusy while the write runs; success closes the dialog, while a failure shows
 * the host's text and unlocks it for another try.
 */
#include "Segd_PasspWriteDlg.h"

#include "HxParamValueCheckBorders.h"
#include "Segd_TSegDisplay.h"

#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <charconv>
#include <limits>

namespace segd {

namespace {

// A border in the general number format, from the float's own shortest digits.
QString borderText(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // Going through the float's shortest decimal text keeps binary noise out of the message: 0.1f
    // becomes "0.1" and then the double 0.1, whereas a direct conversion would give 0.10000000149.
    double shortest = v;
    std::from_chars(buf, r.ptr, shortest);
    return QString::fromStdString(platform::format::formatFloat("", shortest));
}

const QString kErrorCaption = QStringLiteral("SegDisplay.bpl - Ошибка!");

} // namespace

// The factor turns milliseconds into seconds, so 1234 gives 1.234 and the text "1.23".
QString TfrmPasspWrite::ElapsedText(qint64 milliseconds) {
    return FormatFixed(double(milliseconds) * 0.001, 2);
}

TfrmPasspWrite::TfrmPasspWrite(TSegDisplay *indicator, QWidget *parent) : QDialog(parent), FObject(indicator) {
    setObjectName(QStringLiteral("frmPasspWrite"));
    setWindowTitle(QStringLiteral("Управление аналоговым параметром"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(340, 118);

    GrpBox = new QGroupBox(this);
    GrpBox->setObjectName(QStringLiteral("GrpBox"));
    GrpBox->setGeometry(4, 2, 332, 68);
    RxSpEdVal = new QDoubleSpinBox(GrpBox);
    RxSpEdVal->setObjectName(QStringLiteral("RxSpEdVal"));
    RxSpEdVal->setGeometry(8, 18, 150, 22);
    // The C locale fixes the decimal separator as a point whatever the system language, and group
    // separators are left out.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    RxSpEdVal->setLocale(c);
    // A spin box starts with the range 0 to 99.99 and would clamp other values, so it is widened
    // to all finite floats, the type the record carries.
    RxSpEdVal->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    LblMeasure = new QLabel(GrpBox);
    LblMeasure->setObjectName(QStringLiteral("LblMeasure"));
    LblMeasure->setGeometry(166, 20, 160, 17);
    ChBoxCheckBorders = new QCheckBox(QStringLiteral("Проверять выход за границы измерения"), GrpBox);
    ChBoxCheckBorders->setObjectName(QStringLiteral("ChBoxCheckBorders"));
    ChBoxCheckBorders->setGeometry(8, 44, 320, 20);
    // A missing key or value leaves the box ticked.
    ChBoxCheckBorders->setChecked(HxParamValueCheckBorders::Read(true));

    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setGeometry(176, 88, 75, 25);
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCncl->setObjectName(QStringLiteral("BtnCncl"));
    BtnCncl->setGeometry(259, 88, 75, 25);
    BtnInfo = new QToolButton(this);
    BtnInfo->setObjectName(QStringLiteral("BtnInfo"));
    BtnInfo->setText(QStringLiteral("i"));
    BtnInfo->setToolTip(QStringLiteral("Информация о параметре"));
    BtnInfo->setGeometry(4, 88, 25, 25);
    LblWait = new QLabel(QStringLiteral("Подождите, идёт выполнение команды"), this);
    LblWait->setObjectName(QStringLiteral("LblWait"));
    LblWait->setGeometry(34, 72, 300, 14);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    LblWait->setFont(arial);
    LblWait->setStyleSheet(QStringLiteral("color: red"));
    LblWait->hide();
    LblTime = new QLabel(this);
    LblTime->setObjectName(QStringLiteral("LblTime"));
    LblTime->setGeometry(34, 92, 60, 16);
    LblTime->hide();
    TimerElapsed.setInterval(10);
    // The label gets its text only from these ticks, so it changes during a write only if events
    // are processed while WriteP runs.
    connect(&TimerElapsed, &QTimer::timeout, this,
            [this] { LblTime->setText(ElapsedText(started_.isValid() ? started_.elapsed() : 0)); });

    connect(BtnOk, &QPushButton::clicked, this, &TfrmPasspWrite::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnInfo, &QToolButton::clicked, this, [this] {
        const QPoint p = BtnInfo->mapToGlobal(QPoint(5, 5));
        try {
            if (ParamPicker)
                ParamPicker->ShowPasspInfo(FObject->GetPassp(), p.x(), p.y());
        } catch (...) {
        }
    });

    // What the dialog shows for the indicator.
    if (FObject->AlphaBlend())
        setWindowOpacity(FObject->AlphaBlendValue() / 255.0);
    // Must come before setValue below, because the box rounds to its current decimals: with the
    // default of 2, a value of 1.2345 would be shown as 1.23.
    RxSpEdVal->setDecimals(std::clamp(FObject->PCntCiphersAPoint, 0, 15));
    try {
        FInfoKnown = ParamPicker && ParamPicker->GetPasspInfo(FObject->GetPassp(), &FPasspInfo);
    } catch (...) {
        FInfoKnown = false;
    }
    // After a failed or throwing lookup the information goes back to its defaults, so the title
    // and BtnOkClick see no half-filled record. The border check box is disabled as well, which
    // switches the check off in BtnOkClick.
    if (!FInfoKnown)
        FPasspInfo = TPasspInfo{};
    ChBoxCheckBorders->setEnabled(FInfoKnown);
    GrpBox->setTitle(QLatin1Char(' ') + FPasspInfo.Cipher + QLatin1Char(' '));
    if (FInfoKnown)
        LblMeasure->setText(FPasspInfo.Units);
    // States above 4 are errors with no usable value, so the box then keeps its initial number.
    if (FObject->LastState() <= 4)
        RxSpEdVal->setValue(double(FObject->LastValue()));
}

// The wait cursor is global to the application, so it must be given back even if the dialog is
// destroyed while still busy.
TfrmPasspWrite::~TfrmPasspWrite() {
    if (cursorSet_)
        JVMOI::RestoreGlobalCursor();
}

// Switches the whole form between input and waiting. The cursorSet_ flag pairs each
// SetGlobalCursor with one RestoreGlobalCursor, so repeated calls with the same argument do not
// unbalance them.
void TfrmPasspWrite::setBusy(bool busy) {
    BtnOk->setEnabled(!busy);
    BtnCncl->setEnabled(!busy);
    BtnInfo->setEnabled(!busy);
    GrpBox->setEnabled(!busy);
    if (busy && !cursorSet_) {
        JVMOI::SetGlobalCursor(JVMOI::crACWait);
        cursorSet_ = true;
    } else if (!busy && cursorSet_) {
        JVMOI::RestoreGlobalCursor();
        cursorSet_ = false;
    }
    LblWait->setVisible(busy);
    LblTime->setVisible(busy);
}

void TfrmPasspWrite::BtnOkClick() {
    const float upper = FObject->POwnParamBorders ? FObject->POwnUpBorder : FPasspInfo.UpMeasuringBorder;
    const float lower = FObject->POwnParamBorders ? FObject->POwnDownBorder : FPasspInfo.DownMeasuringBorder;
    // Narrowed to float before the comparison, as the borders are floats. A typed 0.1 then equals
    // a lower border of 0.1f; as a double it would be slightly less and would be refused.
    const float v = static_cast<float>(RxSpEdVal->value());
    if (ChBoxCheckBorders->isEnabled() && ChBoxCheckBorders->isChecked() && (v < lower || v > upper)) {
        platform::showMessageBox(kErrorCaption,
                                 QStringLiteral("Значение параметра должно быть в диапазоне от ") + borderText(lower) +
                                     QStringLiteral(" до ") + borderText(upper),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        // The nearest border is offered instead and nothing is written: with borders 0 and 100, an
        // entry of 120 becomes 100 and the user has to press OK again.
        RxSpEdVal->setValue(v < lower ? lower : upper);
        RxSpEdVal->setFocus();
        return;
    }
    setBusy(true);
    // The copy of the indicator's record, with its own passport and kind whatever came before.
    TPassp record = FObject->LastRecord();
    record.Head = *FObject->GetPassp();
    record.ValueType = vtAnalog;
    record.Value.AsInt = 0;
    record.Value.AsFloat = v;
    const TDateTime now = platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
    // The record is stamped with the current time, replacing the time of the last received value
    // that came with the copy.
    record.Time = platform::toInt64(JVMOI::DateTimeToFileTime(now));
    started_.start();
    TimerElapsed.start();
    // Paints the waiting labels at once; a queued update would have to wait for the event loop,
    // and the write starts right below.
    repaint();
    QString errorText;
    bool ok = false;
    try {
        // The host checks the user's analog control right (no skip).
        ok = WritePassp && WritePassp->WriteP(&record, errorText, 0, false);
    } catch (...) {
        ok = false;
    }
    TimerElapsed.stop();
    if (ok) {
        setBusy(false);
        // The tick is saved only after a successful write, so cancelling the dialog leaves the
        // stored setting as it was.
        HxParamValueCheckBorders::Write(ChBoxCheckBorders->isChecked());
        accept();
        return;
    }
    // The waiting labels go before the error box opens, while the controls stay locked until it is
    // closed. The dialog remains open with the entered value.
    LblWait->hide();
    LblTime->hide();
    platform::showMessageBox(kErrorCaption, QStringLiteral("Не удалось записать значение в паспорт:\n") + errorText,
                             platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    setBusy(false);
}

// Both accept and reject end here, so the information window opened by BtnInfo is closed on either
// way out. An exception from the host must not stop the dialog from closing.
void TfrmPasspWrite::done(int result) {
    try {
        if (ParamPicker)
            ParamPicker->ClosePasspInfo();
    } catch (...) {
    }
    QDialog::done(result);
}

} // namespace segd
