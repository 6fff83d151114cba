#include "InfoForm.h"

#include "Platform/FileTime.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace dutyascue {

TInfoForm::TInfoForm(std::function<SchedulerState()> state, std::function<void()> pollNow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      state_(std::move(state)), pollNow_(std::move(pollNow)) {
    setObjectName("InfoForm");
    setWindowTitle(QString::fromUtf8(" Диспетчер - АСКУЭ"));
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(453, 228);

    LogLabel = new QLabel(QString::fromUtf8("Лог работы:"), this);
    LogLabel->setObjectName("LogLabel");
    LogLabel->setGeometry(4, 4, 200, 16);

    LogMemo = new QPlainTextEdit(this);
    LogMemo->setObjectName("LogMemo");
    LogMemo->setReadOnly(true);
    LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogMemo->setMaximumBlockCount(100);
    LogMemo->setGeometry(4, 22, 445, 155);

    StartButton = new QPushButton(QString::fromUtf8("Опросить сейчас"), this);
    StartButton->setObjectName("StartButton");
    StartButton->setAutoDefault(false);
    StartButton->setGeometry(4, 196, 105, 25);
    connect(StartButton, &QPushButton::clicked, this, &TInfoForm::StartButtonClick);

    StateLabel = new QLabel(this);
    StateLabel->setObjectName("StateLabel");
    StateLabel->setGeometry(116, 200, 250, 16);

    CloseButton = new QPushButton(QString::fromUtf8("Закрыть"), this);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setDefault(true);
    CloseButton->setGeometry(374, 196, 75, 25);
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(2); });

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, &TInfoForm::TimerTimer);
}

void TInfoForm::AppendLog(const QString &text) {
    LogMemo->appendPlainText(text);
}

QString TInfoForm::StateText(const SchedulerState &s) {
    if (!s.exists)
        return QString::fromUtf8("Модуль остановлен");
    if (s.failed)
        return QString::fromUtf8("ИСКЛЮЧЕНИЕ в TASCUEThread::Execute...");
    if (s.busy)
        return QString::fromUtf8("Идёт опрос...");
    if (s.nextPollTime == 0)
        return QString::fromUtf8("Расписание опроса не настроено");
    const QDateTime t = platform::qDateTimeFromDateTime(s.nextPollTime);
    return QString::fromUtf8("Следующий опрос - ") + QLocale::system().toString(t.date(), QLocale::ShortFormat) + " " +
           t.time().toString("hh:mm:ss");
}

void TInfoForm::TimerTimer() {
    const SchedulerState s = state_ ? state_() : SchedulerState{};
    StateLabel->setText(StateText(s));
    StartButton->setEnabled(s.exists && !s.failed && !s.busy);
}

void TInfoForm::StartButtonClick() {
    if (pollNow_)
        pollNow_();
}

void TInfoForm::showEvent(QShowEvent *e) {
    TimerTimer();
    Timer->start();
    QDialog::showEvent(e);
}

void TInfoForm::hideEvent(QHideEvent *e) {
    Timer->stop();
    QDialog::hideEvent(e);
}

} // namespace dutyascue
