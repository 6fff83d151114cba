#pragma once
// The chooser of a series kind: 1 line, 2 fast line, 3 area, 4 point.
#include <QDialog>
#include <QToolButton>

class TSeriesKindsForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSeriesKindsForm(QWidget *parent = nullptr);
    QToolButton *Kinds[4];
    QPushButton *OkButton, *CancelButton;
    int Chosen() const;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void update();
};

bool SelectSeriesType(unsigned char &kind);
// The picture of a kind (0 none, 1..4).
QIcon SeriesKindIcon(int kind);
