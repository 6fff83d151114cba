#pragma once
// The user settings: confirmations, the saving kind of chart dates, the structure tree's font and
// the number formats of the charts. Everything takes effect when the dialog closes.
#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TFrmSettings : public QDialog {
    Q_OBJECT
  public:
    // quitConfirmation and structEditConfirmation belong to the main window and its tree frame;
    // tree is the structure tree whose font the dialog edits; featureTitle names the structure.
    TFrmSettings(bool &quitConfirmation, bool &structEditConfirmation, QWidget *tree, const QString &featureTitle,
                 QWidget *parent = nullptr);
    void done(int r) override;

    QTabWidget *Pages;
    QCheckBox *CBxCfmQuit, *CBxCfmChartRefresh, *CBxCfmStructEdit;
    QComboBox *CBxInterval;
    QLineEdit *EdtFont;
    QPushButton *BtnFont, *BtnOk, *BtnCancel;
    QSpinBox *EdtSignDigPrf, *EdtFracMinPrf, *EdtFracMaxPrf;
    QSpinBox *EdtSignDigVal, *EdtFracMinVal, *EdtFracMaxVal;
    QSpinBox *EdtSignDigTbl, *EdtFracMinTbl, *EdtFracMaxTbl;
    int SelfModalResult = 0;

    // The font dialog's answer is applied as if the user had picked it (tests call it directly).
    void ApplyFont(const QFont &font);

  private:
    void chooseFont();
    void fracMinChanged();
    bool &quit_, &structEdit_;
    QWidget *tree_;
    QFont VTAscueFont;
};
