#pragma once
// The property form of the bus and line element: edits a working copy of the element's settings
// and writes it back on "Применить" or "Ok".
#include "BusLine.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabBar;
class QWidget;

namespace switchtools {

class TFrameBottom1;
class TFrameCBVoltClass;
class TSelectPasspFrame;

class TFormBusLine : public QDialog {
    Q_OBJECT
  public:
    // Modal results.
    enum { mrOk = 1, mrCancel = 2 };

    explicit TFormBusLine(TBusLine *element, QWidget *parent = nullptr);
    ~TFormBusLine() override;

    TBusLine *Element() const { return element_; }
    const TBusLineSettings &WorkingCopy() const { return work_; }

    QComboBox *CBDirection;
    QComboBox *CBBasicType;
    QSpinBox *RxSEBusWidth;
    TFrameCBVoltClass *FrameCBVoltClass1;
    QCheckBox *CheckBoxUseLink;
    QTabBar *TabControl1;
    QWidget *TabPage;
    TSelectPasspFrame *SelectPasspFrame1;
    QCheckBox *ChBUseOutOrder;
    QGroupBox *GBAdds;
    QComboBox *CBLineType;
    TFrameCBVoltClass *FrameCBVoltClass2;
    TFrameCBVoltClass *FrameCBVoltClass3;
    TFrameBottom1 *FrameBottom11;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
    QPushButton *ButtonApply;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void LoadControls();
    void SomethingChanged();
    void WriteGroupCaption();
    void LineTypeChanged();
    void TabChanged(int index);
    void StorePage(int page);
    void LoadPage(int page);
    void EnablePage();
    void UseLinkClick();
    void ShowPassportPages(bool on);
    void UseOutOrderClick();
    void ApplyClick();
    void OkClick();

    TBusLine *element_;
    TBusLineSettings work_;
    int page_ = 0;
    bool loading_ = true;
};

} // namespace switchtools
