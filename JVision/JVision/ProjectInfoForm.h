#pragma once
// The project information window "Информация о проекте": the open project's facts and the live
// statistics of the current mimic's two polling groups, refreshed every second.
#include <QDialog>
#include <QTimer>

class QPushButton;
class QTableWidget;

class TProjectInfoForm : public QDialog {
    Q_OBJECT
  public:
    explicit TProjectInfoForm(QWidget *parent = nullptr);

    QTableWidget *InfoList = nullptr;
    QPushButton *OkButton = nullptr;
    QTimer Timer;

    // The rows of the two groups from GETINFOOPROS.
    void RefreshStatistics();
    // Caption and value of a row.
    QString Caption(int row) const;
    QString Value(int row) const;

  private:
    void addRow(const QString &caption, const QString &value = {});
    void setValue(int row, const QString &value);
    int groupRow_ = -1; // first row of the normal group's five
};

// "<s> сек <ms> мсек".
QString PollCycleText(int milliseconds);
void ShowProjectInfo();
