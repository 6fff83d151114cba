#pragma once
// "Список активных алармов": the window an alarm button opens, holding one alarm table. Closing it
// only hides it (the next click shows it again).
#include <QWidget>

class TAlp;
class TFrame1;

class TFrmAlmList : public QWidget {
    Q_OBJECT
  public:
    explicit TFrmAlmList(TAlp *object);
    TFrame1 *Frame() const { return frame_; }

  protected:
    void closeEvent(class QCloseEvent *event) override;
    void keyPressEvent(class QKeyEvent *event) override;

  private:
    TFrame1 *frame_;
};
