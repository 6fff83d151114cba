/*
 * Lets the user edit the five intervals and their links in a modal dialog, by calendar, by
 * dragging a date from one field to another, or by setting a whole column to its minimum or
 * maximum. A changed field reports through OnPicked to fieldChanged, which writes the bound into
 * the model and then refills the whole dialog, because the model may have moved other bounds too.
 * Edits take effect in the model at once, so closing the dialog confirms nothing and undoes
 * nothing. The m_filling flag keeps the refill from being taken for user input.
 */
#include "DatePickerEdit.h"

#include "DatePicker.h"
#include "Interval.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// Private drag format whose payload is the object name of the source field, not its date.
const char *const kMimeDateField = "application/x-veran-date-field";
TFmDatePickersEdit *FmDatePickersEdit = nullptr;

namespace {
// Day 0 of the day numbers used by the intervals.
const QDate kEpoch(1899, 12, 30);
const char *const kRowHints[5] = {"30-минутные срезы мощности", "суточный профиль потребления",
                                  "месячный профиль потребления", "мгновенные значения", "показания счетчиков"};
const char *const kRowNames[5] = {"Hhr", "Day", "Mon", "Mnt", "Tbl"};
} // namespace

// The time of day is dropped: 46183.75 gives 10.06.2026, and DateToDay turns that back into 46183.
QDate DayToDate(double day) { return kEpoch.addDays(static_cast<qint64>(std::floor(day))); }
double DateToDay(const QDate &d) { return static_cast<double>(kEpoch.daysTo(d)); }

QPixmap DataKindPicture(int kind) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colors[5] = {QColor(0xE0, 0x40, 0x40), QColor(0x40, 0x80, 0xE0), QColor(0x40, 0xA0, 0x40),
                              QColor(0xC0, 0x80, 0x20), QColor(0x80, 0x40, 0xC0)};
    // Only the pen colour is clamped; a kind outside 0 to 4 still falls into the default branch
    // and gets the meter picture.
    p.setPen(QPen(colors[std::clamp(kind, 0, 4)], 2));
    p.drawRect(2, 2, 20, 20);
    switch (kind) {
    case 0: // steps
        p.drawPolyline(QPolygon({QPoint(4, 18), QPoint(8, 18), QPoint(8, 10), QPoint(12, 10), QPoint(12, 14),
                                 QPoint(16, 14), QPoint(16, 6), QPoint(20, 6)}));
        break;
    case 1:
    case 2: // bars
        // Daily data gets four narrow bars with heights 4, 7, 10 and 13, monthly data two wide
        // ones with 4 and 7. Their tops are computed from the height so that they share the base
        // line y = 20.
        for (int i = 0; i < (kind == 1 ? 4 : 2); ++i) {
            const int w = kind == 1 ? 3 : 6;
            const int x = 5 + i * (kind == 1 ? 4 : 8);
            p.fillRect(x, 20 - (4 + i * 3 % 12), w, 4 + i * 3 % 12, colors[kind]);
        }
        break;
    case 3: // points
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPoint(6 + i * 4, 16 - (i % 2) * 6), 1, 1);
        break;
    default: // a meter
        p.drawText(QRect(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("123"));
    }
    return pm;
}

TDragDateEdit::TDragDateEdit(QWidget *parent) : QDateEdit(parent) {
    // Must come before the calendarWidget() calls below, as Qt provides that widget only when the
    // popup is enabled.
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yy"));
    lineEdit()->setReadOnly(true); // picked from the calendar only
    setAcceptDrops(true);
    // Clicks on the text go to the inner line edit and not to this widget, so both are filtered to
    // catch the start of a drag.
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
    m_calendar = calendarWidget();
    m_calendar->installEventFilter(this);
    QTextCharFormat weekend;
    weekend.setForeground(Qt::red);
    calendarWidget()->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendarWidget()->setWeekdayTextFormat(Qt::Sunday, weekend);
    // Fires for dates set by code as well as for picked ones, so a drop reaches OnPicked without
    // further work, and the dialog has to mask its own refills.
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &) {
        if (OnPicked)
            OnPicked(this);
    });
}

// Limits the choice to today, determined anew at each left press. The limit stays on the field
// until Refill raises it again.
void TDragDateEdit::OpenCalendar() {
    calendarWidget()->setMaximumDate(DayToDate(IntervalToday()));
    setMaximumDate(DayToDate(IntervalToday()));
}

// Finds the dragged field by name within this field's own window. The result is null for foreign
// data, for a name not found here and for a field dropped on itself, and both drag handlers refuse
// the drop on null.
TDragDateEdit *TDragDateEdit::sourceOf(const QMimeData *m) const {
    if (!m || !m->hasFormat(QString::fromLatin1(kMimeDateField)))
        return nullptr;
    const QString name = QString::fromUtf8(m->data(QString::fromLatin1(kMimeDateField)));
    QWidget *top = window();
    auto *src = top ? top->findChild<TDragDateEdit *>(name) : nullptr;
    return src == this ? nullptr : src;
}

void TDragDateEdit::DropDateFrom(TDragDateEdit *source) {
    if (source && source != this)
        setDate(source->date());
}

// Serves two sources: key presses in the popup calendar, handled first, and mouse events of the
// field and its line edit. Mouse presses are passed on to the base class, so the popup still opens
// normally.
bool TDragDateEdit::eventFilter(QObject *o, QEvent *e) {
    if (m_calendar && o == m_calendar) {
        // End in the open calendar: the field's key for today.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_End) {
            // Both are set because the open calendar and the field keep separate dates.
            m_calendar->setSelectedDate(DayToDate(IntervalToday()));
            setDate(DayToDate(IntervalToday()));
            return true;
        }
        return QDateEdit::eventFilter(o, e);
    }
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() == Qt::LeftButton) {
            m_pressed = true;
            // Global coordinates, because the events come from two widgets with different origins.
            m_press = m->globalPosition().toPoint();
            OpenCalendar();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(e);
        // A drag begins at 8 pixels of combined movement: 5 across and 3 down starts it, 4 and 3
        // is still a click.
        if (m_pressed && (m->globalPosition().toPoint() - m_press).manhattanLength() >= 8) {
            // Cleared before exec(), since the drag takes over the mouse and the release may not
            // arrive here; a flag left set would let a later move start another drag.
            m_pressed = false;
            auto *drag = new QDrag(this);
            auto *mime = new QMimeData;
            mime->setData(QString::fromLatin1(kMimeDateField), objectName().toUtf8());
            mime->setText(date().toString(QStringLiteral("dd.MM.yy")));
            // The drag object takes ownership of the mime data.
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    default:
        break;
    }
    return QDateEdit::eventFilter(o, e);
}

// A drop is offered only if the enter event is accepted, so foreign data is turned away here
// already.
void TDragDateEdit::dragEnterEvent(QDragEnterEvent *e) {
    if (sourceOf(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TDragDateEdit::dropEvent(QDropEvent *e) {
    if (TDragDateEdit *src = sourceOf(e->mimeData())) {
        DropDateFrom(src);
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

// Builds the widgets in code, wires them to the model and fills them last, when every field and
// check box exists. The fields keep pointers into pickers, which therefore has to outlive the
// dialog.
TFmDatePickersEdit::TFmDatePickersEdit(TDatePickers *pickers, QWidget *parent) : QDialog(parent), m_pickers(pickers) {
    setObjectName(QStringLiteral("FmDatePickersEdit"));
    setWindowTitle(QStringLiteral("Настройка интервалов времени "));
    auto *lay = new QHBoxLayout(this);
    auto *dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("перио-\nдичность"), this), 0, 0);
    auto *hdr = new QLabel(QStringLiteral("интервал времени"), this);
    hdr->setAlignment(Qt::AlignCenter);
    dates->addWidget(hdr, 0, 1, 1, 2);
    dates->addWidget(new QLabel(QStringLiteral("начало"), this), 1, 1);
    dates->addWidget(new QLabel(QStringLiteral("конец"), this), 1, 2);
    for (int i = 0; i < 5; ++i) {
        auto *pic = new QLabel(this);
        pic->setPixmap(DataKindPicture(i));
        pic->setToolTip(QString::fromUtf8(kRowHints[i]));
        dates->addWidget(pic, i + 2, 0);
        for (int k = 0; k < 2; ++k) {
            auto *f = new TDragDateEdit(this);
            // Gives names such as DTPHhr1 and DTPDay2. They must stay unique because a drop finds
            // its source by name, and the digit must stay because fieldChanged tells start from
            // end by it.
            f->setObjectName(QStringLiteral("DTP%1%2").arg(QString::fromLatin1(kRowNames[i])).arg(k + 1));
            QString hint = k == 0 ? QStringLiteral("начало временного диапазона") : QStringLiteral("конец временного диапазона");
            if (i > 0)
                hint += QStringLiteral("\nзапрашиваемых данных");
            f->setToolTip(hint);
            f->Interval = &pickers->Intervals().DateInterval(i);
            f->OnPicked = [this](TDragDateEdit *e) { fieldChanged(e); };
            (k == 0 ? DTP1 : DTP2)[i] = f;
            dates->addWidget(f, i + 2, k + 1);
        }
    }
    dates->addWidget(new QLabel(QStringLiteral("установить"), this), 7, 0);
    auto *b1 = new QHBoxLayout;
    BtnMin1 = new QPushButton(QStringLiteral("минимум"), this);
    BtnMax1 = new QPushButton(QStringLiteral("максимум"), this);
    b1->addWidget(BtnMin1);
    b1->addWidget(BtnMax1);
    auto *b2 = new QHBoxLayout;
    BtnMin2 = new QPushButton(QStringLiteral("минимум"), this);
    BtnMax2 = new QPushButton(QStringLiteral("максимум"), this);
    b2->addWidget(BtnMin2);
    b2->addWidget(BtnMax2);
    dates->addLayout(b1, 7, 1);
    dates->addLayout(b2, 7, 2);
    lay->addLayout(dates);

    auto *links = new QGroupBox(QStringLiteral("автоматические зависимости"), this);
    auto *lg = new QGridLayout(links);
    for (int j = 0; j < 5; ++j) {
        auto *pic = new QLabel(links);
        pic->setPixmap(DataKindPicture(j));
        pic->setToolTip(QString::fromUtf8(kRowHints[j]));
        lg->addWidget(pic, 0, j + 1);
    }
    for (int i = 0; i < 5; ++i) {
        auto *pic = new QLabel(links);
        pic->setPixmap(DataKindPicture(i));
        pic->setToolTip(QString::fromUtf8(kRowHints[i]));
        lg->addWidget(pic, i + 1, 0);
        for (int j = 0; j < 5; ++j) {
            // An interval is not linked to itself, so the diagonal gets no check box and Refill
            // tests the pointers.
            if (i == j)
                continue;
            auto *cb = new QCheckBox(links);
            cb->setObjectName(QStringLiteral("CheckBox%1%2").arg(i).arg(j));
            CheckBox[i][j] = cb;
            // clicked, unlike toggled, is not emitted by setChecked(), so Refill does not write
            // links back to the model.
            connect(cb, &QCheckBox::clicked, this, [this, i, j](bool on) { m_pickers->SetLink(i, j, on); });
            lg->addWidget(cb, i + 1, j + 1);
        }
    }
    auto *right = new QVBoxLayout;
    right->addWidget(links);
    BtnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    right->addStretch(1);
    right->addWidget(BtnClose, 0, Qt::AlignRight);
    lay->addLayout(right);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnMin1, &QPushButton::clicked, this, [this] { SetColumn(false, false); });
    connect(BtnMax1, &QPushButton::clicked, this, [this] { SetColumn(false, true); });
    connect(BtnMin2, &QPushButton::clicked, this, [this] { SetColumn(true, false); });
    connect(BtnMax2, &QPushButton::clicked, this, [this] { SetColumn(true, true); });
    Refill();
}

void TFmDatePickersEdit::Refill() {
    // The setDate() calls below emit dateChanged and end up in fieldChanged, which would otherwise
    // write half-filled values back and call Refill again.
    m_filling = true;
    TDateIntervals &iv = m_pickers->Intervals();
    for (int i = 0; i < 5; ++i) {
        // Lifts the limit left by OpenCalendar first; otherwise a model date after today would be
        // cut to today on display.
        for (TDragDateEdit *f : {DTP1[i], DTP2[i]})
            f->setMaximumDate(QDate(9999, 12, 31));
        DTP1[i]->setDate(DayToDate(iv.GetDate1(i)));
        DTP2[i]->setDate(DayToDate(iv.GetDate2(i)));
        for (int j = 0; j < 5; ++j)
            if (CheckBox[i][j])
                CheckBox[i][j]->setChecked(iv.GetLink(i, j));
    }
    m_filling = false;
}

void TFmDatePickersEdit::showEvent(QShowEvent *e) {
    Refill();
    QDialog::showEvent(e);
}

void TFmDatePickersEdit::fieldChanged(TDragDateEdit *f) {
    if (m_filling || !f->Interval)
        return;
    const double d = DateToDay(f->date());
    // The digit in the object name selects the bound; the row names themselves contain none.
    if (f->objectName().contains(QLatin1Char('1')))
        f->Interval->SetDate1(d);
    else
        f->Interval->SetDate2(d);
    // The setter may have pushed the other bound and copied dates to linked rows, so the whole
    // dialog is read again.
    Refill();
}

void TFmDatePickersEdit::SetColumn(bool ends, bool maximum) {
    TDragDateEdit **col = ends ? DTP2 : DTP1;
    // The target date is settled before anything is written, because each change below refills all
    // fields and can alter dates further down the column. Starts of 03.06, 01.06 and 05.06 all
    // become 01.06 with minimum.
    QDate m = col[0]->date();
    for (int i = 0; i < 5; ++i)
        m = maximum ? std::max(m, col[i]->date()) : std::min(m, col[i]->date());
    // The minimum is never later than today, even if the whole column lies in the future.
    if (!maximum)
        m = std::min(m, DayToDate(IntervalToday()));
    for (int i = 0; i < 5; ++i) {
        if (col[i]->date() == m)
            fieldChanged(col[i]); // the same date still runs its change handling
        else
            col[i]->setDate(m);
    }
}
