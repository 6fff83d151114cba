#pragma once
// The window in which a historical trend shown as a button opens its chart.
#include <QWidget>

class THistoryTrendFrame;

class THistoryTrendForm : public QWidget {
    Q_OBJECT
  public:
    explicit THistoryTrendForm(QWidget *owner = nullptr);
    ~THistoryTrendForm() override;

    THistoryTrendFrame *HistoryTrendFrame1 = nullptr;

    // The keys of the trend window (also used by the tests).
    bool HandleKey(int key, Qt::KeyboardModifiers mods);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
