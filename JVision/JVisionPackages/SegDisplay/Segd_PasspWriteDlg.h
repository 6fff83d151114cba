#pragma once
// The write dialog of the seven-segment indicator: a new value for its analog passport, checked
// against the measurement borders when the shared check box says so, written through the host
// (which checks the user's analog control right).
#include "JVMOI.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TSegDisplay;

namespace segd {

class TfrmPasspWrite : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmPasspWrite(TSegDisplay *indicator, QWidget *parent = nullptr);
    ~TfrmPasspWrite() override;

    TSegDisplay *FObject;
    TPasspInfo FPasspInfo;
    bool FInfoKnown = false;

    QGroupBox *GrpBox;
    QDoubleSpinBox *RxSpEdVal;
    QLabel *LblMeasure;
    QCheckBox *ChBoxCheckBorders;
    QPushButton *BtnOk;
    QPushButton *BtnCncl;
    QToolButton *BtnInfo;
    QLabel *LblWait;
    QLabel *LblTime;
    QTimer TimerElapsed;

    void BtnOkClick();
    // The elapsed-time text of a running write: seconds with 2 decimals.
    static QString ElapsedText(qint64 milliseconds);

  protected:
    void done(int result) override;

  private:
    void setBusy(bool busy);
    QElapsedTimer started_;
    bool cursorSet_ = false;
};

} // namespace segd
