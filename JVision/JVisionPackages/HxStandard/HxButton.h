#pragma once
// "Кнопка": goes to a mimic, closes the pop-up mimic it stands on, writes a value into a passport
// (with a question first) or opens the control dialog of its passport.
#include "HxControl.h"

class QPushButton;

class THxButton : public THxPasspControl, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust)
    Q_PROPERTY(QString Caption MEMBER Caption NOTIFY PropertyChanged)
    Q_PROPERTY(TFont Font MEMBER Font NOTIFY PropertyChanged)
    Q_PROPERTY(bool Flat MEMBER Flat NOTIFY PropertyChanged)
    Q_PROPERTY(THxButtonKind Kind MEMBER Kind NOTIFY PropertyChanged)
    Q_PROPERTY(QString MnemoID MEMBER MnemoID NOTIFY PropertyChanged)
    Q_PROPERTY(double Value MEMBER Value NOTIFY PropertyChanged)
    Q_PROPERTY(bool Confirm MEMBER Confirm NOTIFY PropertyChanged)
  public:
    enum THxButtonKind { bkGoToMnemo, bkClosePopUp, bkWriteValue, bkControlDialog };
    Q_ENUM(THxButtonKind)

    Q_INVOKABLE explicit THxButton(QWidget *owner);

    QString Caption = QStringLiteral("Кнопка");
    TFont Font = DefaultFont();
    bool Flat = false;
    THxButtonKind Kind = bkGoToMnemo;
    QString MnemoID; // a braced GUID
    double Value = 1;
    bool Confirm = true;

    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    std::vector<std::pair<const char *, QString>> PropertyTable() const override;
    void PropertiesChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    void Clicked();
    void WriteValue();
    void UpdateInput();

    QPushButton *button_;
};

inline constexpr TGUID kHxButtonId = TGUID::parse("{F2E6889A-1407-42C3-AFAC-B5A02B5E5766}");
