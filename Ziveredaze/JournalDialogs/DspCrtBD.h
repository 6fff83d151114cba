#pragma once
// TfrmDspCrtBD: connects the data module to an existing journal database or creates a new one
// with the full schema. The settings are the caller's to save.
#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace journaldialogs {

class TfrmDspCrtBD : public QDialog {
    Q_OBJECT
  public:
    enum Mode { ConnectDb = 0, CreateDb = 1 };
    TfrmDspCrtBD(QWidget *parent, int mode);

    QRadioButton *RdConnect, *RdCreate;  // the group RdGrp
    QRadioButton *RdBtnLoc, *RdBtnNet;
    QLabel *LblNameS;
    QLineEdit *EdNameS, *EdFileBD, *EdNameU, *EdPsw;
    QPushButton *BtnLoadFile, *BtnOk, *BtnCancel;

    // "ОК": true when the module holds the new connection (the dialog then closes with OK).
    bool Apply();

  private:
    void serverKindChanged();
    void chooseFile();
};

// The dialog with "Подключить БД" (0) or "Создать новую БД" (1) chosen; 1 when the data module now
// holds a working connection whose settings should be saved.
int ShowDspCrtBD(int mode, QWidget *parent = nullptr);

} // namespace journaldialogs
