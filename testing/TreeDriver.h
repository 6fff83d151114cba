#pragma once
// Driving a tree of check boxes as a person would: a click on an item's box, a key on an item.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>

namespace testing_support {

// A press and release of the left button on the item's check box.
inline void clickCheckBox(QTreeWidget *tree, QTreeWidgetItem *item) {
    tree->scrollToItem(item);
    const QRect r = tree->visualItemRect(item);
    const int indicator = tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree);
    const QPoint at(r.left() + 4 + indicator / 2, r.center().y());
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &e);
    }
}

// The item made current, then the Space key.
inline void pressSpace(QTreeWidget *tree, QTreeWidgetItem *item) {
    tree->setCurrentItem(item);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(tree, &press);
}

} // namespace testing_support
