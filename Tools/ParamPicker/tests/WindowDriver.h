#pragma once
// Drives the picker's modal windows headless.
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace picker_test {

// Runs f on the first visible top-level window of that object name once it shows.
inline void whenShown(const char *objectName, std::function<void(QWidget *)> f) {
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == objectName && w->isVisible()) {
                timer->stop();
                timer->deleteLater();
                f(w);
                return;
            }
        if (++*tries > 500) {
            ADD_FAILURE() << objectName << " did not show";
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

inline QTreeWidgetItem *itemOf(QTreeWidget *tree, const QString &label) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == label)
            return *it;
    return nullptr;
}

} // namespace picker_test
