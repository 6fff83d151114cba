/*
 * Polls from a repeating timer for a visible modal window and hands the first one to the body.
 */
#include "ModalWindow.h"

#include <QApplication>
#include <QWidget>

namespace testing_support {

WhenModal::WhenModal(std::function<void(QWidget *)> body)
    : timer_(std::make_unique<QTimer>()), ran_(std::make_shared<bool>(false)) {
    timer_->setInterval(5);
    QTimer *timer = timer_.get();
    auto ran = ran_;
    QObject::connect(timer, &QTimer::timeout, [timer, ran, body] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the body runs, because an event loop inside it could otherwise fire the
        // timer again.
        timer->stop();
        *ran = true;
        body(modal);
    });
    timer_->start();
}

WhenModal::~WhenModal() = default;

} // namespace testing_support
