#pragma once
// The settings dialog of the journal button: text, hint, look, font and the journal it opens.
#include <QDialog>
#include <cstdint>

class TDspJBtn;

class TfrmDspJBtnCfg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDspJBtnCfg(TDspJBtn &button, QWidget *parent = nullptr);

    // The dialog at the screen point, modal; true when it was closed with "ОК" and changed something.
    static bool Edit(TDspJBtn &button, int32_t x, int32_t y);

  private:
    TDspJBtn &button_;
};
