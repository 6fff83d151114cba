#pragma once
// The viewer's options dialog: the follow-mode refresh period, the print settings and the
// single running copy.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace jev {

struct TJEvsOptions {
    int RefreshT = 5000; // milliseconds
    bool PrintGrps = false;
    int PrintFormat = 0; // 0 "А4", 1 "А3"
    bool OneCopy = true;
};

class TfrmOptions : public QDialog {
    Q_OBJECT
  public:
    TfrmOptions(TJEvsOptions &settings, QWidget *parent = nullptr);

    QLineEdit *EdTRefresh;
    QCheckBox *ChBoxPrintGrps;
    QComboBox *CBoxFormat;
    QCheckBox *ChBoxOneCopy;
    QPushButton *BtnOk;
    QPushButton *BtnCncl;

    // Longest period the timer takes, in seconds (its milliseconds fit 32 bits).
    static constexpr long long kMaxPeriodSeconds = 2147483;

    void BtnOkClick();

  private:
    TJEvsOptions &settings_;
};

// Shows the dialog modally; the settings change only on OK. Returns the dialog's result.
int ShowOptionsDialog(TJEvsOptions &settings, QWidget *parent = nullptr);

} // namespace jev
