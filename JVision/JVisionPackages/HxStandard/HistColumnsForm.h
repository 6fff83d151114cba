#pragma once
// The histogram's columns dialog " Столбцы гистограммы ": the list of columns (passport cipher,
// caption, colour), adding analog passports through the host's choice, removing, moving, the
// caption and the colour of the chosen column.
#include "HxHistogram.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

class THistColumnsForm : public QDialog {
    Q_OBJECT
  public:
    explicit THistColumnsForm(const QVector<THxColumn> &columns);

    QVector<THxColumn> Columns;

    QTreeWidget *ColumnList = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QPushButton *UpBtn = nullptr;
    QPushButton *DownBtn = nullptr;
    QLineEdit *CaptionEdit = nullptr;
    QPushButton *ColorBtn = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

  private:
    void AddClick();
    void DeleteClick();
    void Move(int by);
    void CaptionEdited(const QString &text);
    void ColorClick();
    void Fill(int current);
    void CurrentChanged();
    int Current() const;
};

// The dialog at the screen point; true and the edited columns on OK.
bool EditHistColumns(QVector<THxColumn> &columns, int x, int y);
