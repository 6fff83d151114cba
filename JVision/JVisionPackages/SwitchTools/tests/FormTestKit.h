#pragma once
// What the tests of the property forms share besides FormDriver.h: a registered host with a shown
// mimic window to put elements on, the driver of the modal form, and typing any letters.
#include "FormDriver.h"
#include "ModalWindow.h"
#include "SwitchToolsTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace swtest {

// The host registered in process and a mimic window, shown offscreen, owning the elements.
class MimicFixture : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        registerHost();
        mimic_.resize(400, 300);
        mimic_.show();
    }
    template <class T> T *make() {
        auto *element = new T(&mimic_);
        element->move(20, 20);
        element->show();
        return element;
    }
    QWidget mimic_;
};

// Runs the body with the first modal window that shows while the driver lives.
using testing_support::WhenModal;

// The named child of a window; a failure when it is missing.
template <class T> T *Child(QObject *w, const char *name) {
    T *c = w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!c)
        ADD_FAILURE() << "no child " << name;
    return c;
}

// Typing over the whole text as the keyboard does it, for any letters.
inline void TypeOver(QWidget *edit, const QString &text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &release);
    }
}

} // namespace swtest
