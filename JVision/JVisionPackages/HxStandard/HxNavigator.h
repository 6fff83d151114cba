/*
 * Declares the navigator: its stored settings, the host notifications it reacts to and the three
 * buttons it owns. Setting a property or receiving a mode or show notification leads to the
 * private Refresh, which brings buttons and caption in line with the host. The target of a button
 * is not stored but asked for when needed.
 */
#pragma once
// "Навигатор": buttons to the previous mimic of the project's tree, to a home mimic and to the
// next one, and the name of the mimic it stands on.
#include "HxControl.h"

class QToolButton;

class THxNavigator : public THxControl, public IMOAdjust, public IMOMnemoShowHide {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOMnemoShowHide)
    Q_PROPERTY(QString HomeMnemo MEMBER HomeMnemo NOTIFY PropertyChanged)
    Q_PROPERTY(THxNavButtons Buttons READ GetButtons WRITE SetButtons)
    Q_PROPERTY(bool ShowCaption MEMBER ShowCaption NOTIFY PropertyChanged)
    Q_PROPERTY(bool Flat MEMBER Flat NOTIFY PropertyChanged)
    Q_PROPERTY(TColor Color MEMBER Color NOTIFY PropertyChanged)
    Q_PROPERTY(TFont Font MEMBER Font NOTIFY PropertyChanged)
  public:
    // Separate bits, so any combination of buttons can be stored in Buttons.
    enum THxNavButton { nbPrev = 0x1, nbHome = 0x2, nbNext = 0x4 };
    Q_DECLARE_FLAGS(THxNavButtons, THxNavButton)
    Q_FLAG(THxNavButtons)

    Q_INVOKABLE explicit THxNavigator(QWidget *owner);

    // When it names no existing mimic, the home button is disabled in work mode.
    QString HomeMnemo; // a braced GUID
    THxNavButtons Buttons = THxNavButtons(nbPrev | nbHome | nbNext);
    bool ShowCaption = true;
    bool Flat = true;
    TColor Color = int32_t(0x8000000F); // clBtnFace
    TFont Font = DefaultFont();

    THxNavButtons GetButtons() const { return Buttons; }
    // Calls PropertiesChanged directly because this property, unlike the others, has no notify
    // signal to do it.
    void SetButtons(THxNavButtons v) {
        Buttons = v;
        PropertiesChanged();
    }

    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // Refreshes when the mimic is shown and ignores hiding.
    void MnemoShow(bool shown) override;

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    std::vector<std::pair<const char *, QString>> PropertyTable() const override;
    void PropertiesChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    // The argument is the button's index in buttons_, not a THxNavButton bit.
    void Go(int which);
    TGUID Target(int which);
    void Refresh();
    void Arrange();

    // Children of the navigator, so Qt deletes them with it.
    QToolButton *buttons_[3];
    // Filled by Refresh, so that painting does not have to ask the host for the name.
    QString caption_;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(THxNavigator::THxNavButtons)

inline constexpr TGUID kHxNavigatorId = TGUID::parse("{19898FCF-810E-43A8-A60A-B6E3399D8105}");
