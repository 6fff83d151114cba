#pragma once
// TfrmEditWorkbook ("Редактирование рапорта"): the designer frame on a formed workbook, always
// editable, without the band and script buttons; the clipboard keys reach the frame's actions
// before the controls see them (not while a cell is edited in place).
#include <QDialog>

class QPushButton;

namespace platform::report {
class Workbook;
}

namespace jreports {

class TfrmGridDesigner;

class TfrmEditWorkbook : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmEditWorkbook(QWidget *parent = nullptr);
    ~TfrmEditWorkbook() override;
    static constexpr int kHelpContext = 11;

    TfrmGridDesigner *Grid;
    QPushButton *BtnOk, *BtnCncl;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void unlisten();
    platform::report::Workbook *listened_ = nullptr;
    int listener_ = 0;
};

// The preview's "Редактировать": the dialog on the workbook with the caption; true for OK. The
// caller keeps or restores the workbook by the answer.
bool EditFormedWorkbook(platform::report::Workbook &workbook, const QString &caption, QWidget *parent);

} // namespace jreports
