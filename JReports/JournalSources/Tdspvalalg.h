#pragma once
// "ЗначОперЖурн": the values the dispatcher's journals held at one moment: for each configured pair
// of a journal and a value field, the record whose moment field is the latest one not after the set
// moment gives that field's value. Its configuration dialog and the value dialog.
#include "Framemoment.h"
#include "Talgoritm.h"

#include <QDialog>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <vector>

class QAction;
class QComboBox;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace jreports {

struct TDspValParam {
    int32_t JrnlId = 0;
    QString JrnlDescrp;
    int32_t MomFieldId = 0;
    QString MomFieldDescrp;
    int32_t ValFieldId = 0;
    QString ValFieldDescrp;
    QString Value;
    // The name of its output: journal name + "_" + field name.
    QString OutName() const { return JrnlDescrp + QStringLiteral("_") + ValFieldDescrp; }
};

class TDspValAlg : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TDspValAlg();

    double MomentTime = 0;
    TMomentSetting Moment;
    std::vector<TDspValParam> DspValParams;

    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    void ShowInTree() override;
    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void ClearResults() override {}
    void UpdateCellRefs() override {}
    void RefreshDBAlias() override {}
};

// Edits one value in TfrmDspValCfgAdd with a journal data module of its own; 1 for OK, 2 otherwise
// (no settings file, no connection, or Cancel).
int EditDspValParam(TDspValParam &value, bool adding);

// Marks of a list that behave as radio buttons: drawn as such, one marked line at most.
class TRadioItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class TfrmDspValCfgAdd : public QDialog {
    Q_OBJECT
  public:
    TfrmDspValCfgAdd(TDspValParam &value, bool adding, QWidget *parent = nullptr);
    QComboBox *CmbBoxJrnl;
    QTreeWidget *ElTrFieldMom, *ElTrFieldVal;
    QPushButton *BtnOk, *BtnCncl;
    int HelpContext = 84;

    void FormShow();
    void CmbBoxJrnlChange();
    void UpdateButtons();
    void BtnOkClick();
    // The marked line of a list, or none.
    static QTreeWidgetItem *MarkedItem(QTreeWidget *list);

  private:
    void readJournals();
    void markOnly(QTreeWidget *list, QTreeWidgetItem *item);
    TDspValParam &value_;
    bool adding_;
    bool marking_ = false;
};

// The value list: a line dropped onto another takes that line's place.
class TDspValList : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TDspValList(QWidget *parent = nullptr);
    // Moves the line to the position of the target line.
    void MoveLine(QTreeWidgetItem *line, QTreeWidgetItem *target);

  protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class TfrmDspValAlgCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmDspValAlgCfg(TDspValAlg &algorithm, bool adding, QWidget *parent = nullptr);
    TDspValAlg &Algorithm;
    QTabWidget *PgCtrl;
    QWidget *TabMoment, *TabJrnls;
    TfrmMoment *fMoment;
    QToolBar *ToolBar;
    QAction *actAddVal, *actDelVal, *actEditVal;
    TDspValList *ElTrJrnls;
    QPushButton *BtnOk, *BtnCncl;
    int HelpContext = 84;

    static TDspValParam &LineValue(QTreeWidgetItem *line);
    void fMomentTimerTimer();
    void actAddValExecute();
    void actDelValExecute();
    void actEditValExecute();
    void UpdateActions();
    void BtnOkClick();

  private:
    QTreeWidgetItem *addLine(const TDspValParam &value, int index);
    static void showLine(QTreeWidgetItem *line);
};

} // namespace jreports
