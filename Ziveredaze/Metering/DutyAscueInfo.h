#pragma once
// The state of the automatic collection of readings, counted from the poll-state table USPDS.
#include <QDialog>

class QPushButton;
class QTimer;
class QTreeWidget;

class TFormDutyAscueInfo : public QDialog {
    Q_OBJECT
  public:
    explicit TFormDutyAscueInfo(QWidget *parent = nullptr);
    // Counts the controllers of the poll list again.
    void Refresh();

    QTreeWidget *ListView1;
    QPushButton *ButtonRefresh;
    QPushButton *ButtonClose;
    QTimer *Timer1;
};

// Shows the summary modally.
void ShowDutyAscueInfo(QWidget *parent = nullptr);
