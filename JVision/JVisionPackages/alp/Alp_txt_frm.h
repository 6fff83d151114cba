/*
 * Declares a modal dialog that edits working copies of a TAlpTxt's settings and writes them back
 * only on Apply or OK.
 */
#pragma once
// The property dialog of the message object.
#include "Alp_txt.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

class TfrmAlrmTxt : public QDialog {
    Q_OBJECT
  public:
    TfrmAlrmTxt(TAlpTxt *object, bool adding);
    ~TfrmAlrmTxt() override;
    // Shows the dialog modally at (x + 2, y + 2); whether settings were applied.
    static bool Edit(TAlpTxt *object, bool adding, int x, int y);

    void ShowPassport();
    void ShowFontText();
    void Something();
    void Apply();

    QCheckBox *Transparent = nullptr;
    QLabel *BkSample = nullptr;
    QPushButton *BkChange = nullptr;
    QLabel *TextSample = nullptr;
    QPushButton *TextColorChange = nullptr;
    QLabel *FontText = nullptr;
    QPushButton *FontChange = nullptr;
    QCheckBox *AutoSize = nullptr;
    QGroupBox *AlignGroup = nullptr;
    QComboBox *HAlign = nullptr;
    QComboBox *VAlign = nullptr;
    QLineEdit *TxtEdit = nullptr;
    QLabel *TypeValue = nullptr;
    QLabel *IdValue = nullptr;
    QLabel *CipherValue = nullptr;
    QLabel *NameValue = nullptr;
    QPushButton *ChoosePassport = nullptr;
    QPushButton *InfoButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *ApplyButton = nullptr;

    // Result reported by Edit; also set when a passport is picked or a new object is confirmed.
    bool ChangedFlag = false;
    // Working copies: choices made in the host dialogs land here and reach the object in Apply.
    TPasspHead Passport{};
    TColor BkColor = 0xFFFFFF;
    // Held apart from Font, so picking a font does not replace the chosen colour.
    TColor TextColor = 0;
    TFont Font;

  private:
    void Fill();
    // The edited object, not owned; it must outlive the dialog.
    TAlpTxt *object_;
    bool adding_;
    // True while Fill sets the widgets, so that Something ignores their signals.
    bool filling_ = false;
};
