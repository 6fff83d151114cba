/*
 * Holds display texts, the message box redirection, date and password conversions, and the
 * check-box rules of a tree. After a box is toggled, CheckChildren carries its state down and
 * UpdateParentsCheck recomputes the ancestors. The message box handler is the only state kept
 * between calls.
 */
#include "Evscommon.h"

#include "CommonUnits/ScramblePassword.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/MessageBox.h"

#include <QTreeWidgetItem>
#include <cmath>

namespace evs {

std::string EventTypeText(int8_t type) {
    static const char *const texts[] = {"",           "ВПУ",       "НПУ",          "ВАУ",         "НАУ",      "Норма",
                                        "Выключение", "Включение", "Переключение", "Текст",       "Диапазон", "Меньше",
                                        "Больше",     "Ошибка",    "ТУ",           "ТУ DutyAscue"};
    // Index 0 is only a filler, so that a type is its own index; the check keeps negative and
    // larger values off the array.
    if (type < 1 || type > 15)
        return {};
    return texts[type];
}

std::string PriorityText(int8_t priority) {
    static const char *const texts[] = {"", "Низкий", "Ниже среднего", "Средний", "Выше среднего", "Высокий"};
    if (priority < 1 || priority > 5)
        return {};
    return texts[priority];
}

namespace {
// A function-local static is built on first use, so a handler can be set even during static
// initialisation.
EvsMessageBoxHandler &boxHandler() {
    static EvsMessageBoxHandler handler;
    return handler;
}
} // namespace

void SetEvsMessageBoxHandler(EvsMessageBoxHandler handler) {
    boxHandler() = std::move(handler);
}

int EvsMessageBox(const std::string &text, const std::string &caption, unsigned flags) {
    if (boxHandler())
        return boxHandler()(text, caption, flags);
    return platform::messageBoxByFlags(QString::fromStdString("События - " + caption), QString::fromStdString(text),
                                       flags);
}

double IBDateTimeToDateTime(int32_t date, uint32_t time) {
    return fb::dateTimeOfTimestamp({date, time});
}

void DateTimeToIBDateTime(double dateTime, int32_t &date, uint32_t &time) {
    fb::Timestamp ts = fb::timestampOfDateTime(dateTime);
    date = ts.days;
    time = ts.ticks;
}

std::string ScramblePassword(const std::string &utf8) {
    // The leading :: selects the shared global function; without it this function would call
    // itself without end.
    return ::ScramblePassword(utf8);
}

void CheckChildren(QTreeWidgetItem *item) {
    if (!item)
        return;
    // A grayed item counts as checked, so its whole subtree becomes checked.
    if (item->checkState(0) == Qt::PartiallyChecked)
        item->setCheckState(0, Qt::Checked);
    Qt::CheckState state = item->checkState(0);
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, state);
        CheckChildren(item->child(i));
    }
}

void UpdateParentsCheck(QTreeWidgetItem *item) {
    if (!item)
        return;
    // Goes from the nearest parent to the root, because each level is computed from child states
    // that the previous round may have changed.
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent()) {
        int checked = 0, grayed = 0;
        for (int i = 0; i < p->childCount(); ++i) {
            Qt::CheckState s = p->child(i)->checkState(0);
            if (s == Qt::Checked)
                ++checked;
            else if (s == Qt::PartiallyChecked)
                ++grayed;
        }
        // With three children, none checked or grayed clears the parent and three checked check
        // it; two checked, or a single grayed one, make it grayed.
        if (checked == 0 && grayed == 0)
            p->setCheckState(0, Qt::Unchecked);
        else if (checked == p->childCount())
            p->setCheckState(0, Qt::Checked);
        else
            p->setCheckState(0, Qt::PartiallyChecked);
    }
}

} // namespace evs
