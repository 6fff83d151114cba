#pragma once
// The frames that edit one zone border either as a constant or as the current value of a
// passport: the shared passport part, and the analog border frame with its number edit.
#include "TrendTypes.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Passport labels, "..." and "Константа:"; a subclass adds the constant editor.
class TfrExtBorder : public QWidget {
    Q_OBJECT
  public:
    explicit TfrExtBorder(QWidget *parent);

    // Shows the passport's description, or "<нет данных>" where the picker does not know it.
    void FillPassport(const TPassp &passport);

    QLabel *StationText, *TypeText, *IdText, *CipherText, *NameText;
    QPushButton *SelectButton;
    QCheckBox *ConstantBox;

  protected:
    // Binds the frame to a border's fields (nothing for a missing border).
    void Bind(bool *byPassport, TPassp *passport, QWidget *editor);
    void ApplyConstantRule();

  private:
    void SelectPassport();
    QList<QWidget *> passportWidgets_;
    QWidget *editor_ = nullptr;
    bool *byPassport_ = nullptr;
    TPassp *passport_ = nullptr;
};

class TfrExtAVal : public TfrExtBorder {
    Q_OBJECT
  public:
    explicit TfrExtAVal(QWidget *parent);
    void InitExtAValueFrame(TExtAValue *value);

    QLineEdit *ValueEdit;
    // Takes the edit's text; false (with the message, the focus back in the edit) for no number.
    bool TakeText();

  private:
    TExtAValue *value_ = nullptr;
};
