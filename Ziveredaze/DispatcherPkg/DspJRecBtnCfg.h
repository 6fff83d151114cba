#pragma once
// The record button's settings dialog: the record (through the record chooser), the caption
// source (a free text or a field of the record) and the look. It works on a copy and applies it
// on "ОК".
#include "JVControls.h"

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDspJRecBtn;

class TfrmDspJRecBtnCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmDspJRecBtnCfg(TDspJRecBtn *button, QWidget *parent = nullptr);
    ~TfrmDspJRecBtnCfg() override;

    // Something was changed in the dialog, or what it applies differs from the object.
    bool Changed() const;
    int32_t ChosenRecord() const { return recordId_; }
    int32_t ChosenField() const { return fieldId_; }
    const TFont &WorkingFont() const { return font_; }

    QLabel *LblId;
    QPushButton *BtnSelRec;
    QRadioButton *RBtnFree;
    QRadioButton *RBtnField;
    QLineEdit *EdText;
    QTreeWidget *ElTrRecord;
    QCheckBox *ChBoxHint;
    QLineEdit *EdHint;
    QCheckBox *ChBoxFlat;
    QCheckBox *ChBoxTransparent;
    QPushButton *BtnFont;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

  private:
    void showRecord();
    void fillFields();
    void sourceChanged();
    void fieldFocused(QTreeWidgetItem *item);
    void selectRecord();
    void chooseFont();
    void updateOk();
    void apply();
    bool differs() const;

    TDspJRecBtn *button_;
    int32_t recordId_ = 0;
    int32_t fieldId_ = 0;
    TFont font_;
    bool changed_ = false;
};
