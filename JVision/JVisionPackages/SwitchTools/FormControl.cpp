#include "FormControl.h"

#include "SwitchToolsRegisterAllClasses.h"
#include "Templay2Signals.h"

#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"

#include <QDateTime>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace switchtools {

namespace {

constexpr int kWidth = 300;
constexpr int kHeightOneSet = 170;
constexpr int kHeightTwoSets = 280;
const QString kReceived = QStringLiteral("Состояние получено: ");

QFont arialBold(int points) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(Round(points * 96.0 / 72.0));
    f.setBold(true);
    return f;
}

void setTextColor(QWidget *w, const QColor &c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

QString timeText(TDateTime t) {
    if (t == 0)
        return {};
    return QString::fromStdString(platform::format::formatDateTime("c", t));
}

// A discrete value as the element keeps it: its first value byte, non-zero meaning 1.
bool isOne(uint32_t value) {
    return (value & 0xFFu) != 0;
}

// One group of the window: the state label, the time label and the two buttons.
void buildGroup(QWidget *owner, QGroupBox *&box, QLabel *&value, QLabel *&time, QPushButton *&one, QPushButton *&zero,
                const char *suffix, int top) {
    const QString s = QString::fromLatin1(suffix);
    box = new QGroupBox(owner);
    box->setObjectName(QStringLiteral("GB") + (s.isEmpty() ? QStringLiteral("1") : s));
    box->setGeometry(4, top, kWidth - 8, 118);
    QFont title = box->font();
    title.setBold(true);
    box->setFont(title);
    QFont plain = title;
    plain.setBold(false);

    value = new QLabel(box);
    value->setObjectName(QStringLiteral("LabelValueS") + (s.isEmpty() ? QStringLiteral("1") : s));
    value->setGeometry(8, 18, kWidth - 24, 34);
    value->setAlignment(Qt::AlignCenter);
    value->setFont(arialBold(21));
    time = new QLabel(box);
    time->setObjectName(QStringLiteral("LabelDT") + (s.isEmpty() ? QStringLiteral("1") : s));
    time->setGeometry(8, 54, kWidth - 24, 16);
    time->setFont(plain);

    one = new QPushButton(box);
    one->setObjectName(s.isEmpty() ? QStringLiteral("BitBtn1") : QStringLiteral("BitBtn12"));
    one->setProperty("tag", 1);
    one->setGeometry(8, 74, 134, 36);
    one->setFont(arialBold(13));
    setTextColor(one, QColor(0, 128, 0));
    zero = new QPushButton(box);
    zero->setObjectName(s.isEmpty() ? QStringLiteral("BitBtn0") : QStringLiteral("BitBtn02"));
    zero->setProperty("tag", 0);
    zero->setGeometry(kWidth - 8 - 8 - 134, 74, 134, 36);
    zero->setFont(arialBold(13));
    setTextColor(zero, QColor(255, 0, 0));
}

int tagOf(QObject *sender) {
    return sender ? sender->property("tag").toInt() : 0;
}

} // namespace

TControlForm::TControlForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ControlForm"));
    setWindowTitle(QStringLiteral("Управление"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kWidth, kHeightOneSet);

    buildGroup(this, GB1, LabelValueS1, LabelDT1, BitBtn1, BitBtn0, "", 4);
    buildGroup(this, GB2, LabelValueS2, LabelDT2, BitBtn12, BitBtn02, "2", 126);
    GB2->setVisible(false);

    CloseBitBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBitBtn->setObjectName(QStringLiteral("CloseBitBtn"));
    CloseBitBtn->setDefault(true);
    CloseBitBtn->setAutoDefault(true);
    CloseBitBtn->setGeometry((kWidth - 100) / 2, kHeightOneSet - 36, 100, 28);
    connect(CloseBitBtn, &QPushButton::clicked, this, &QDialog::reject);

    connect(BitBtn1, &QPushButton::clicked, this, &TControlForm::ControlClick);
    connect(BitBtn0, &QPushButton::clicked, this, &TControlForm::ControlClick);
    connect(BitBtn12, &QPushButton::clicked, this, &TControlForm::Control2Click);
    connect(BitBtn02, &QPushButton::clicked, this, &TControlForm::Control2Click);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TControlForm::TimerTimer);
    Timer->start();
}

void TControlForm::TimerTimer() {
    if (!Element)
        return;
    const TBasicPropsInOut &p = Element->Props();
    const bool cell = Element->inherits("TKRUswitch");
    const uint8_t sost = Element->DisplayState();
    if (!cell && sost == 3) {
        LabelValueS1->setText(QStringLiteral("Неисправность"));
        setTextColor(LabelValueS1, Qt::black);
        LabelDT1->setText(kReceived + timeText(p.OOTime));
        return;
    }
    if (sost == 4) {
        LabelValueS1->setText(QStringLiteral("Недостоверность"));
        setTextColor(LabelValueS1, Qt::gray);
    } else if (isOne(p.IOValue)) {
        LabelValueS1->setText(p.C.Txt1);
        setTextColor(LabelValueS1, ToQColor(p.C.Clr1));
    } else {
        LabelValueS1->setText(p.C.Txt0);
        setTextColor(LabelValueS1, ToQColor(p.C.Clr0));
    }
    LabelDT1->setText(kReceived + timeText(p.IOTime));
    if (!cell)
        return;
    if (p.OOSost >= 5) {
        LabelValueS2->setText(QStringLiteral("Недостоверность"));
        setTextColor(LabelValueS2, Qt::gray);
    } else if (isOne(p.OOValue)) {
        LabelValueS2->setText(p.C2.Txt1);
        setTextColor(LabelValueS2, ToQColor(p.C2.Clr1));
    } else {
        LabelValueS2->setText(p.C2.Txt0);
        setTextColor(LabelValueS2, ToQColor(p.C2.Clr0));
    }
    LabelDT2->setText(kReceived + timeText(p.OOTime));
    // Interlocks: the breaker only with the truck rolled in, the truck only with the breaker off.
    const bool breaker = p.UseOutOrder && p.State == 1;
    BitBtn1->setEnabled(breaker);
    BitBtn0->setEnabled(breaker);
    BitBtn12->setEnabled(sost == 2);
    BitBtn02->setEnabled(sost == 2);
}

void TControlForm::Write(TCntrl &set, int value, const TPasspHeadObject *signalPassport) {
    const TPasspHeadObject *target = set.UseSeparate ? set.Passport : signalPassport;
    if (!target)
        return;
    TPassp record{};
    record.Head = target->PasspHead;
    const platform::FILETIME now =
        JVMOI::DateTimeToFileTime(platform::dateTimeFromQDateTime(QDateTime::currentDateTime()));
    record.Time = platform::toInt64(now);
    record.State = 0;
    record.ValueType = vtDiscrete;
    record.Value.AsByte = value == 1 ? 255 : 0;

    const QString question = value == 1 ? set.Cnf1 : set.Cnf0;
    const QString eventText = value == 1 ? set.Evt1 : set.Evt0;
    if (!question.isEmpty() &&
        platform::askMessageBox(QStringLiteral(" Подтвердите действие"), question, platform::MessageIcon::Question,
                                platform::MessageButtons::YesNoCancel, this,
                                platform::MessageAnswer::No) != platform::MessageAnswer::Yes)
        return;

    QString errorText;
    bool written = false;
    if (JVPasspWrite) {
        try {
            written = JVPasspWrite->WritePasspWOPM(&record, errorText);
        } catch (...) {
            written = false;
        }
    }
    if (!written) {
        platform::showMessageBox(QStringLiteral("Дискретное управление - Ошибка !"),
                                 QStringLiteral("Не удалось записать значение в паспорт\n\r( ") + errorText +
                                     QStringLiteral(" )"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    if (eventText.isEmpty() || !JVEvents2)
        return;
    QString user;
    try {
        if (JVZuzudaz)
            JVZuzudaz->ZuzudazGetUserName(user);
        JVEvents2->AddEventToDisControlGroupUsr(eventText, user);
    } catch (...) {
    }
}

void TControlForm::ControlClick() {
    if (Element)
        Write(Element->Props().C, tagOf(sender()), Element->Props().IOPassport);
}

void TControlForm::Control2Click() {
    if (Element)
        Write(Element->Props().C2, tagOf(sender()), Element->Props().OOPassport);
}

void ShowControlDialog(TTemplay2Signals *element) {
    if (!element)
        return;
    TControlForm form;
    form.Element = element;
    form.TimerTimer();
    const TBasicPropsInOut &p = element->Props();
    form.GB1->setTitle(p.C.Info);
    form.BitBtn1->setText(p.C.Cmd1);
    form.BitBtn0->setText(p.C.Cmd0);
    const bool second = p.C2.Use;
    form.GB2->setVisible(second);
    int height = kHeightOneSet;
    if (second) {
        form.GB2->setTitle(p.C2.Info);
        form.BitBtn12->setText(p.C2.Cmd1);
        form.BitBtn02->setText(p.C2.Cmd0);
        height = kHeightTwoSets;
    }
    form.setFixedSize(kWidth, height);
    form.CloseBitBtn->move(form.CloseBitBtn->x(), height - 36);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        form.move(area.center() - QPoint(kWidth / 2, height / 2));
    }
    form.exec();
}

} // namespace switchtools
