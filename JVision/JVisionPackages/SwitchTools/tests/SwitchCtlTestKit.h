#pragma once
// What the tests of the control windows and the alarm mark share: discrete state records and
// helpers that answer the modal windows as an operator does.
#include "JVMOI.h"
#include "SwitchToolsTestSupport.h"

#include "Platform/FileTime.h"
#include "Platform/Log.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <mutex>
#include <vector>

namespace switchctltest {

inline bool sameHead(const TPasspHead &a, const TPasspHead &b) {
    return a.StationID == b.StationID && a.PasspType == b.PasspType && a.GroupID == b.GroupID && a.PasspID == b.PasspID;
}

inline TPassp discrete(const TPasspHead &head, uint8_t state, bool one, TDateTime local = 0) {
    TPassp p{};
    p.Head = head;
    p.State = state;
    p.ValueType = vtDiscrete;
    p.Value.AsByte = one ? 255 : 0;
    if (local != 0)
        p.Time = platform::toInt64(JVMOI::DateTimeToFileTime(local));
    return p;
}

// Answers the modal windows that open, one body per window in order; a window left over after
// the bodies ran is closed and recorded, so a test never hangs on it.
class Modals {
  public:
    using Body = std::function<void(QWidget *)>;
    explicit Modals(std::vector<Body> bodies) : bodies_(bodies.begin(), bodies.end()) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    QStringList captions; // every window seen, in order
    int unexpected = 0;

  private:
    void tick() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == last_)
            return;
        last_ = modal;
        captions << modal->windowTitle();
        if (bodies_.empty()) {
            ++unexpected;
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            return;
        }
        Body body = bodies_.front();
        bodies_.pop_front();
        body(modal);
    }
    std::deque<Body> bodies_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

template <class T> T *child(QWidget *w, const char *name) {
    T *c = w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!c)
        ADD_FAILURE() << "no child " << name;
    return c;
}

// Clicks, as a person does, one of the window's buttons after the current event.
inline void clickLater(QWidget *w, const char *button) {
    QPointer<QPushButton> b = child<QPushButton>(w, button);
    QTimer::singleShot(0, [b] {
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
    });
}

inline Modals::Body press(const char *button) {
    return [button](QWidget *w) { clickLater(w, button); };
}
// The choice window: an item, then OK.
inline Modals::Body choose(int item) {
    return [item](QWidget *w) {
        QTest::mouseClick(child<QRadioButton>(w, item == 0 ? "RadioWrite" : "RadioAck"), Qt::LeftButton);
        clickLater(w, "OKBtn");
    };
}

// The lines the message boxes became, while it lives.
class BoxLog {
  public:
    BoxLog() {
        id_ = platform::log::addSink([this](platform::log::Level, const std::string &line) {
            std::lock_guard<std::mutex> g(m_);
            lines_.push_back(QString::fromStdString(line));
        });
    }
    ~BoxLog() { platform::log::removeSink(id_); }
    bool contains(const QString &text) const {
        std::lock_guard<std::mutex> g(m_);
        for (const QString &l : lines_)
            if (l.contains(text))
                return true;
        return false;
    }

  private:
    int id_ = 0;
    mutable std::mutex m_;
    QStringList lines_;
};

} // namespace switchctltest
