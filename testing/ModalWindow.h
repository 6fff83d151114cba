#pragma once
// Answers the next modal window as a person would: the body runs with the first modal window that
// opens while the object lives (the event loop is polled every few milliseconds) and must close it.
//
//   testing_support::WhenModal answer([](QWidget *dialog) { ... click "OK" ... });
//   object->ShowEditWindow(...);
//   EXPECT_TRUE(answer.ran());
#include <QTimer>
#include <functional>
#include <memory>

class QWidget;

namespace testing_support {

class WhenModal {
  public:
    explicit WhenModal(std::function<void(QWidget *)> body);
    ~WhenModal();
    bool ran() const { return *ran_; }

  private:
    std::unique_ptr<QTimer> timer_;
    std::shared_ptr<bool> ran_;
};

} // namespace testing_support
