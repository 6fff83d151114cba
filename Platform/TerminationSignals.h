#pragma once
// SIGTERM, SIGINT and SIGHUP handed to the event loop of the thread that made the object, so that
// a program stops (or reloads) in its own order. A program whose process attaches databases calls
// fb::settleClientSignalHandlers() before it makes this object: the Firebird client library would
// otherwise run its own shutdown on SIGTERM and SIGINT first and close every attachment.
#include <QObject>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    // One object per process; the signals are caught from its creation on.
    explicit TerminationSignals(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);

  signals:
    void received(int signalNumber);

  private:
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace platform
