#pragma once
// Pop-up mimics: a window of their own above the main window, at most one per mimic, sized to it
// and placed where it stood last ("PopUpMnemos" of the extension settings); and the window that
// lists the errors of a mimic load.
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QWidget>

class TMnemo;

class TPopUpMnemoForm : public QWidget {
    Q_OBJECT
  public:
    explicit TPopUpMnemoForm(TMnemo *mnemo);
    ~TPopUpMnemoForm() override;
    TMnemo *Mnemo() const { return mnemo_; }
    // Fits the window to the mimic (after a scale change).
    void FitToMnemo();

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    TMnemo *mnemo_;
    bool closed_ = false;
};

// The open pop-up windows, oldest first.
QList<TPopUpMnemoForm *> &PopUpMnemoList();
void ShowPopUpMnemo(TMnemo *mnemo);
TPopUpMnemoForm *FindPopUpForm(const TMnemo *mnemo);
// Closes every pop-up window, the last first.
void CloseAllPopUpMnemos();

class TMnemoLoadErrorsForm : public QDialog {
    Q_OBJECT
  public:
    explicit TMnemoLoadErrorsForm(const QStringList &errors, QWidget *parent = nullptr);

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

  private:
    QPoint drag_;
};

// Shows the errors modally (nothing for an empty list); the caller empties the list.
void ShowMnemoLoadErrors(const QStringList &errors);
// The last errors window shown (tests look at it before it closes).
TMnemoLoadErrorsForm *LastMnemoLoadErrorsForm();
