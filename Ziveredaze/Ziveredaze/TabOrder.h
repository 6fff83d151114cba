#pragma once
// The tab order of the record form designer's bound controls: a list in tab order, moved with
// the up and down buttons or by dragging; "ОК" applies it.
#include <QDialog>
#include <QList>
#include <QPointer>

class QListWidget;
class QPushButton;
class QToolButton;
class TfrmEditDesigner;

class TfrmTabOrder : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmTabOrder(TfrmEditDesigner *designer, QWidget *parent = nullptr);
    QListWidget *LstControls;
    QToolButton *BtnUp, *BtnDown;
    QPushButton *BtnOk, *BtnCancel;

    // The listed controls in list order.
    QList<QWidget *> Controls() const;
    void MoveSelected(int step);
    // Gives each listed control the tab position of its index.
    void Apply();

  private:
    void updateButtons();
    TfrmEditDesigner *designer_;
};
