/*
 * Asks the user for a number or for a date with time in a modal dialog and writes the answer back
 * through a reference. Both entry points go through the ask() template, which gets one lambda to
 * fill the widgets from the value and another to read them back. The global pointer of the dialog
 * is set only while ask() runs. The second lambda is called only after acceptance, so a cancelled
 * dialog leaves the caller's value alone.
 */
#include "AskValue.h"

#include "Platform/Format/Format.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

TDlgAskValue *DlgAskValue = nullptr;
TDlgAskDateTime *DlgAskDateTime = nullptr;

namespace {

// Hands the two buttons back through the reference parameters and returns a row without a parent;
// the caller must add it to a layout of the dialog, which then takes ownership. The default button
// also answers Enter.
QHBoxLayout *buttons(QDialog *d, QPushButton *&ok, QPushButton *&cancel) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QStringLiteral("Принять"), d);
    ok->setObjectName("OKBtn");
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Отменить"), d);
    cancel->setObjectName("CancelBtn");
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QLabel *comment(QDialog *d) {
    auto *l = new QLabel(d);
    l->setObjectName("Comment");
    l->setWordWrap(true);
    return l;
}

void dialogFlags(QDialog *d) {
    d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// Runs the dialog with the arrow cursor; the dialog is freed and the cursor restored in every case.
template <class Dlg, class Fill, class Take>
int ask(Dlg *&slot, const QString &capt, const QString &text, Fill fill, Take take) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Declared before the dialog is created, so its destructor also runs when creation, filling or
    // reading throws. It holds the slot by reference because the global pointer itself must be
    // reset along with the deletion.
    struct Cleanup {
        Dlg *&slot;
        ~Cleanup() {
            delete slot;
            slot = nullptr;
            QApplication::restoreOverrideCursor();
        }
    } cleanup{slot};
    if (!slot)
        slot = new Dlg(QApplication::activeWindow());
    slot->setWindowTitle(capt);
    slot->Comment->setText(text);
    fill(*slot);
    const int r = slot->exec();
    // Hidden before the input is read, so an exception from take() reaches the caller with the
    // dialog already off the screen.
    slot->hide();
    if (r != QDialog::Accepted)
        return 0;
    take(*slot);
    return 1;
}

} // namespace

TDlgAskValue::TDlgAskValue(QWidget *parent) : QDialog(parent) {
    setObjectName("DlgAskValue");
    setWindowTitle(QStringLiteral("Введите число"));
    dialogFlags(this);
    auto *lay = new QVBoxLayout(this);
    Comment = comment(this);
    lay->addWidget(Comment);
    Value = new QLineEdit(this);
    Value->setObjectName("Value");
    lay->addWidget(Value);
    lay->addLayout(buttons(this, OKBtn, CancelBtn));
    Value->setFocus();
    resize(300, sizeHint().height());
}

TDlgAskDateTime::TDlgAskDateTime(QWidget *parent) : QDialog(parent) {
    setObjectName("DlgAskDateTime");
    setWindowTitle(QStringLiteral("Введите дату"));
    dialogFlags(this);
    auto *lay = new QVBoxLayout(this);
    Comment = comment(this);
    lay->addWidget(Comment);
    auto *row = new QHBoxLayout;
    DtValue = new QDateEdit(this);
    DtValue->setObjectName("DtValue");
    DtValue->setCalendarPopup(true);
    DtValue->setDisplayFormat("dd.MM.yyyy");
    TmValue = new QTimeEdit(this);
    TmValue->setObjectName("TmValue");
    TmValue->setDisplayFormat("HH:mm:ss");
    row->addWidget(DtValue);
    row->addWidget(TmValue);
    lay->addLayout(row);
    lay->addLayout(buttons(this, OKBtn, CancelBtn));
    resize(300, sizeHint().height());
}

int AskRealValue(double &val, const QString &capt, const QString &text) {
    // Shown with up to 15 significant digits, enough for 0.1 to appear as 0.1 and not as its
    // binary approximation. The same locale formats and parses, so the decimal separator matches.
    return ask(
        DlgAskValue, capt, text, [&](TDlgAskValue &d) { d.Value->setText(QLocale().toString(val, 'g', 15)); },
        [&](TDlgAskValue &d) {
            bool ok = false;
            const double v = QLocale().toDouble(d.Value->text().trimmed(), &ok);
            // The finiteness check is needed because the parser also accepts texts such as "inf"
            // and "nan". val is assigned only after it, so bad input leaves the old value.
            if (!ok || !std::isfinite(v))
                throw std::invalid_argument("\"" + d.Value->text().toStdString() + "\" is not a valid number");
            val = v;
        });
}

int AskDateTimeValue(double &val, const QString &capt, const QString &text) {
    return ask(
        DlgAskDateTime, capt, text,
        [&](TDlgAskDateTime &d) {
            platform::format::DateTimeParts p;
            platform::format::decodeDateTime(val, p);
            d.DtValue->setDate(QDate(p.year, p.month, p.day));
            // The fraction of the day becomes milliseconds: 0.25 * 86400000 = 21600000, shown as
            // 06:00:00. Rounding matters because most times of day have no exact binary fraction,
            // and truncation could show one second less.
            const double frac = val - std::floor(val);
            d.TmValue->setTime(QTime(0, 0).addMSecs(static_cast<int>(std::lround(frac * 86400000.0))));
        },
        [&](TDlgAskDateTime &d) {
            const QDate dt = d.DtValue->date();
            const double day = platform::format::encodeDateTime(dt.year(), dt.month(), dt.day());
            val = day + d.TmValue->time().msecsSinceStartOfDay() / 86400000.0;
        });
}
