#pragma once
// The window of one archive parameter's description.
#include <QDialog>

class QPushButton;
class QTreeWidget;
struct TDBParamInfoRec;

namespace jreports {

class TfrmParamInfo : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmParamInfo(const TDBParamInfoRec &info, QWidget *parent = nullptr);
    QTreeWidget *LstView;
    QPushButton *BtnOk;
    static constexpr int HelpContext = 41;
};

// Shows the description modally.
void ShowArchiveParamInfo(const TDBParamInfoRec &info);

} // namespace jreports
