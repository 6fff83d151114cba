#pragma once
// The information object's settings dialog: the record (through the record chooser), the field,
// the display mode, the window colour and the font. It works on a copy; "ОК" and "Применить"
// apply it, and the dialog reports whether anything was applied, also after a final "Отмена".
#include "JVControls.h"

#include <QDialog>
#include <cstdint>

class QFrame;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDspJInfoBtn;

class TfrmDspJInfoBtnCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmDspJInfoBtnCfg(TDspJInfoBtn *object, bool adding, QWidget *parent = nullptr);
    ~TfrmDspJInfoBtnCfg() override;

    // Settings were applied ("ОК" or "Применить").
    bool Applied() const { return applied_; }
    int32_t ChosenRecord() const { return recordId_; }
    int32_t ChosenField() const { return fieldId_; }
    TColor SampleColor() const { return colour_; }
    const TFont &WorkingFont() const { return font_; }

    QPushButton *BtnSelRec;
    QTreeWidget *ElTrRec;
    QGroupBox *RGrpInfoType;
    QRadioButton *RBtnHint;
    QRadioButton *RBtnClick;
    QFrame *PnlColor;
    QPushButton *BtnColor;
    QPushButton *BtnFont;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QPushButton *BtnApply;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void fillFields();
    void selectRecord();
    void chooseColour();
    void chooseFont();
    void showColour();
    void updateButtons();
    void apply();

    TDspJInfoBtn *object_;
    bool adding_;
    int32_t recordId_ = 0;
    int32_t fieldId_ = 0;
    TColor colour_;
    TFont font_;
    bool applied_ = false;
};
