#pragma once
// What the two control dialogs share: the host services they call, placement, translucency,
// dragging by any free point, the wait state of a running command with its elapsed time, and the
// failure message of a write. The package that links the dialogs sets the services once it has a
// host (SetUprHost); until then the dialogs work without passport information and write nothing.
#include "JVMOI.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPoint>

class QLabel;
class QPushButton;
class QTimer;

void SetUprHost(IJVParamPicker *picker, IJVWritePas *writer);
IJVParamPicker *UprParamPicker();
IJVWritePas *UprWritePas();

// The information of a passport from the host; false with the host's texts for an unknown one
// (also without a host).
bool UprPasspInfo(const TPasspHead &head, TPasspInfo &info);

// "Не удалось записать значение в паспорт" with the host's text, as an error box; nothing for an
// empty text.
QString UprFailureText(const QString &errorText);
void ShowUprFailure(QWidget *parent, const QString &errorText);

// The record's time stamp: now, as the UTC FILETIME of the local time.
void StampNow(TPassp &passp);

// The seconds since a command started as the information button shows them: "0.35".
QString UprElapsedText(qint64 milliseconds);

class TUprForm : public QDialog {
    Q_OBJECT
  public:
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *InfoBtn = nullptr;
    QLabel *WaitStaticText = nullptr;
    QTimer *Timer = nullptr;

    // The copy of the passport's record the command writes.
    TPassp Passp{};

    // Left-top corner at (x, y) unless both are 0 (then centred on the screen); translucency.
    void Place(bool alphaBlend, uint8_t alphaValue, int x, int y);

  protected:
    TUprForm(const QString &caption, const QString &hint, const QString &infoName);

    // Disables the controls, shows the wait text and the wait cursor, starts the elapsed time.
    void BeginCommand(QWidget *valueBox);
    // Writes the copy through the host; closes with OK on success, otherwise hides, shows the
    // host's text and closes with Cancel.
    void ExecuteCommand(uint8_t loginMode);

    void done(int result) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Called when the dialog closes (after the information window was closed).
    virtual void Closing() {}

  private:
    void InfoBtnClick();
    void TimerTick();

    bool infoShown_ = false;
    bool busy_ = false;
    bool cursorSet_ = false;
    QElapsedTimer started_;
    bool dragging_ = false;
    QPoint dragOffset_;
};
