/*
 * Shows the module's state and counters in a small fixed-size dialog, filled from a callback that
 * returns a fresh snapshot on each call. The constructor builds and places the labels, writes the
 * two configured totals once, then runs TimerTimer directly and starts the one-second timer that
 * repeats it. The configured totals therefore stay as they were when the window opened, while the
 * state, activity and client figures follow the callback. The dialog keeps only the callback, so
 * whatever that refers to must stay valid as long as the window exists.
 */
#include "TInfoForm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace alarms {

TInfoForm::TInfoForm(std::function<TInfoCounts()> counts, QWidget *parent)
    : QDialog(parent), counts_(std::move(counts)) {
    setObjectName("InfoForm");
    setWindowTitle(QString::fromUtf8(" Алармы"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The dialog is the parent, so Qt deletes the labels with it. Names ending in an underscore
    // belong to fixed captions; the same name without it is the value beside the caption.
    auto label = [this](const char *name, const QString &text = {}) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    StateLabel = label("StateLabel");
    AlarmCountLabel = label("AlarmCountLabel");
    ActiveAlarmCountLabel_ = label("ActiveAlarmCountLabel_", QString::fromUtf8("Активных алармов -"));
    ActiveAlarmCountLabel = label("ActiveAlarmCountLabel");
    TextCountLabel = label("TextCountLabel");
    ActiveTextCountLabel_ = label("ActiveTextCountLabel_", QString::fromUtf8("Активных сообщений -"));
    ActiveTextCountLabel = label("ActiveTextCountLabel");
    ClientCountLabel_ = label("ClientCountLabel_", QString::fromUtf8("Подключено клиентов -"));
    ClientCountLabel = label("ClientCountLabel");
    auto *close = new QPushButton(QString::fromUtf8("Закрыть"), this);
    close->setObjectName("CloseButton");
    close->setDefault(true);
    close->setFixedSize(75, 25);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(5, 6, 5, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);
    grid->addWidget(StateLabel, 0, 0, 1, 2);
    grid->addWidget(AlarmCountLabel, 1, 0, 1, 2);
    grid->addWidget(ActiveAlarmCountLabel_, 2, 0);
    grid->addWidget(ActiveAlarmCountLabel, 2, 1);
    grid->addWidget(TextCountLabel, 3, 0, 1, 2);
    grid->addWidget(ActiveTextCountLabel_, 4, 0);
    grid->addWidget(ActiveTextCountLabel, 4, 1);
    grid->addWidget(ClientCountLabel_, 5, 0);
    grid->addWidget(ClientCountLabel, 5, 1);
    grid->addWidget(close, 6, 1, Qt::AlignRight | Qt::AlignBottom);
    setFixedSize(239, 165);
    // There may be no screen, hence the test. rect() already has the fixed size set above: its
    // centre is (119, 82), so an available area of 1920 by 1040 at the origin, with centre (959,
    // 519), puts the window at (840, 437).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The callback is called without a test, so an empty one would throw here.
    const TInfoCounts c = counts_();
    AlarmCountLabel->setText(QString::fromUtf8("Настроенных алармов - ") + QString::number(c.configuredAlarms));
    TextCountLabel->setText(QString::fromUtf8("Настроенных сообщений - ") + QString::number(c.configuredMessages));
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TInfoForm::TimerTimer);
    // Fills the labels at once; otherwise they would stay blank until the first timeout a second
    // later.
    TimerTimer();
    Timer->start();
}

void TInfoForm::TimerTimer() {
    const TInfoCounts c = counts_();
    // An error text replaces only the state line: the module still counts as running and its
    // figures are shown. With activeAlarms 3 and alarmTotal 120 the label reads "3 (120)".
    if (c.running) {
        StateLabel->setText(c.lastError.empty() ? QString::fromUtf8("Модуль работает")
                                                : QString::fromUtf8("ИСКЛЮЧЕНИЕ в TAlarmsThread::Execute (") +
                                                      QString::fromStdString(c.lastError) + ")");
        ActiveAlarmCountLabel->setText(QString("%1 (%2)").arg(c.activeAlarms).arg(c.alarmTotal));
        ActiveTextCountLabel->setText(QString("%1 (%2)").arg(c.activeMessages).arg(c.messageTotal));
        ClientCountLabel->setText(QString("%1 (%2)").arg(c.clients).arg(c.clientTotal));
    } else {
        // The snapshot's figures are ignored when the module is stopped, so no counts from the
        // last run stay visible.
        StateLabel->setText(QString::fromUtf8("Модуль остановлен"));
        ActiveAlarmCountLabel->setText("0");
        ActiveTextCountLabel->setText("0");
        ClientCountLabel->setText("0");
    }
}

} // namespace alarms
