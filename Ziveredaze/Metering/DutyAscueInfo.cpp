// The summary of the automatic collection: controllers in the poll list, polled today, polled
// successfully today and being polled now.
#include "DutyAscueInfo.h"

#include "DspField.h"

#include "BuildProfile.h"
#include "DataModule.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>

namespace {

// Whether a timestamp column falls on the day of the journals' clock (null: no).
bool isToday(const fb::Value &v, double today) {
    // get_if gives null for a null column or a value of another type, so both count as not today.
    // Flooring drops the time of day: 45000.75 becomes 45000, which matches only if the caller
    // passes today already floored.
    const auto *t = std::get_if<fb::Timestamp>(&v);
    return t && std::floor(fb::dateTimeOfTimestamp(*t)) == today;
}

} // namespace

TFormDutyAscueInfo::TFormDutyAscueInfo(QWidget *parent) : QDialog(parent) {
    setObjectName("FormDutyAscueInfo");
    setWindowTitle(QStringLiteral(" Информация о текущем состоянии автоматического сбора данных"));
    setFixedSize(420, 200);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setGeometry(6, 6, 408, 148);
    ListView1->setColumnCount(2);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnWidth(0, 300);
    ButtonRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    ButtonRefresh->setObjectName("ButtonRefresh");
    ButtonRefresh->setGeometry(238, 164, 84, 28);
    ButtonClose = new QPushButton(QStringLiteral("Закрыть"), this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setGeometry(330, 164, 84, 28);
    ButtonClose->setDefault(true);
    connect(ButtonRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(2); });
    // The timer fires once the dialog's event loop runs, and stops itself first because a QTimer
    // repeats. The blocking query therefore does not run inside the constructor.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        Refresh();
    });
    Timer1->start();
}

void TFormDutyAscueInfo::Refresh() {
    journaldb::BusyCursor busy;
    // The tree given as parent takes ownership of the item, and clear() deletes it.
    const auto row = [this](const QString &caption, const QString &number) {
        auto *item = new QTreeWidgetItem(ListView1, {caption, number});
        item->setTextAlignment(1, Qt::AlignCenter);
    };
    ListView1->clear();
    row(QStringLiteral("Идёт запрос информации..."), {});
    // The query holds up the main thread, so the waiting line has to be painted at once rather
    // than on the next event.
    ListView1->repaint();
    try {
        // A missing connection is thrown into the handler below and so shows the same line as a
        // failed query.
        if (!DM || !DM->CheckConnected(false))
            throw std::runtime_error("no connection");
        TDM::Work w = DM->IBTr();
        // A negative or null POLL_PRIORITY fails the condition and leaves the controller out of
        // every count.
        const auto rows =
            w.query("SELECT POLL_STATE, LAST_GOOD_POLL_TIME, LAST_BAD_POLL_TIME FROM USPDS WHERE POLL_PRIORITY >= 0");
        w.commit();
        const double today = std::floor(journalcore::filterClock()());
        int n = 0, busyNow = 0, good = 0, polled = 0;
        for (const fb::Row &r : rows) {
            ++n;
            if (fb::asInt(r[0]) > 0)
                ++busyNow;
            // A controller with both a good and a bad poll today counts once as polled. For
            // example, one good today, one good yesterday but bad today, and one with both today
            // give 3 polled, 2 of them good.
            const bool goodToday = isToday(r[1], today);
            if (goodToday)
                ++good;
            if (goodToday || isToday(r[2], today))
                ++polled;
        }
        ListView1->clear();
        row(QStringLiteral("УСПД в списке опроса"), QString::number(n));
        row(QStringLiteral("Опрошено сегодня"), QString::number(polled));
        row(QStringLiteral("  из них удачно"), QString::number(good));
        row(QStringLiteral("Сейчас опрашивается"), QString::number(busyNow));
    } catch (const std::exception &) {
        // Removes the waiting line, so that only the error remains.
        ListView1->clear();
        row(QStringLiteral("Ошибка при запросе информации"), {});
    }
}

void ShowDutyAscueInfo(QWidget *parent) {
    TFormDutyAscueInfo f(parent);
    f.exec();
}
