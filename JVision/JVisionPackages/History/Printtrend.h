#pragma once
// Printing a copy of a historical trend, or saving a picture of it.
#include "JVMOI.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

class TTovHistoryTrend;
class QPrinter;

class TPrintForm : public QDialog {
    Q_OBJECT
  public:
    explicit TPrintForm(QWidget *parent = nullptr);

    QWidget *OptionsPanel;
    QComboBox *PrintStyleBox;
    QRadioButton *rgColorStyle[3];
    QPushButton *btnPrint, *btnSave;
    TTovHistoryTrend *Copy = nullptr; // the trend shown, owned by the caller

    void btnPrintClick();
    void btnSaveClick();
    void rgColorStyleClick(int index);
    // Renders the form onto the printer with the scaling of PrintStyleBox.
    void PrintTo(QPrinter &printer);
    // The picture of the form's client area, saved as a bitmap file.
    bool SaveTo(const QString &fileName);

    // Tests: how the print and save dialogs answer (empty: the real dialogs).
    static std::function<bool(QPrinter &)> PrintDialogHook;
    static std::function<QString(const QString &folder)> SaveDialogHook;

  private:
    void prepare();
    void restore();
    QSize savedSize_;
};

// Prints a copy of the trend for [begin, end] (UTC).
void PrintHistoryTrend(TTovHistoryTrend *trend, TDateTime begin, TDateTime end);
// Builds the copy (the caller owns it) as PrintHistoryTrend does.
TTovHistoryTrend *CopyTrendForPrinting(TTovHistoryTrend *trend, QWidget *owner);
// The form PrintHistoryTrend shows while it is open (tests drive it through this).
extern TPrintForm *ActivePrintForm;
