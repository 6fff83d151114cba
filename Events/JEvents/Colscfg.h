#pragma once
// The columns dialog of the event list: which columns are shown and in which order.
#include <QDialog>
#include <QListWidget>

class QHeaderView;
class QToolButton;

namespace jev {

// The check list: Space toggles the selected row, rows move by dragging.
class TColsCheckList : public QListWidget {
    Q_OBJECT
  public:
    explicit TColsCheckList(QWidget *parent = nullptr);

  signals:
    void rowsMoved();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class TfrmColsCfg : public QDialog {
    Q_OBJECT
  public:
    // The rows from the header's columns in display order (text, column index, visibility).
    TfrmColsCfg(QHeaderView *header, QWidget *parent = nullptr);

    TColsCheckList *ChLstCols;
    QToolButton *TlBtnUp;
    QToolButton *TlBtnDown;
    QPushButton *BtnOk;
    QPushButton *BtnCncl;

    void UpdateMoveButtons();
    void TlBtnUpClick();
    void TlBtnDownClick();
    // Applies the rows to the header: order and visibility.
    void BtnOkClick();

    static constexpr int kColumnRole = Qt::UserRole;

  private:
    void moveRow(int from, int to);
    QHeaderView *header_;
};

} // namespace jev
