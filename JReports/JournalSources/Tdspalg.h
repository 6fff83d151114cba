#pragma once
// "ОперЖурнал": chosen records of one dispatcher journal as the rows of a detail band (row number
// and one column per chosen field); a field that refers to an archive parameter gives the archive
// values nearest to two moments set relative to the report interval. Its configuration dialog, the
// record list (TfrmJRecs) and the record selection dialog over the journal's saved filters.
#include "Framemoment.h"
#include "Talgoritm.h"

#include "CommonUnits/DA_Types.h"

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <memory>
#include <vector>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace platform::report {
class AliasNode;
class DataSet;
} // namespace platform::report

namespace jreports {

class TDspField;

struct TDspParam {
    int32_t IdField = 0;
    QString DscrpField;
    int32_t DataType = 0;
    bool operator==(const TDspParam &) const = default;
};

class TDspAlg : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TDspAlg();
    // Frees the result data set and removes the alias node.
    ~TDspAlg() override;

    platform::report::AliasNode *AliasNode = nullptr;
    platform::report::DataSet *ResultSet = nullptr;
    double Moment1Time = 0, Moment2Time = 0;
    double Moment1UTC = 0, Moment2UTC = 0;
    TMomentSetting Moment1, Moment2;
    int32_t SearchPeriod = 60; // minutes, 0 without limit
    int32_t IdJrnl = 0;
    std::vector<TDspParam> DspFields;
    std::vector<int32_t> DspJRecs;

    // "DspAlg" + what follows the short name in AlgName.
    QString DataSetName() const;
    void RebuildDataSet();
    // One record's XML into the pending row.
    void FillRecordRow(const std::string &xml);
    // The nearest reliable sample of an answer into the row's columns of the field for moment n.
    void StoreNearestValue(const TSampleRecord &answer, int32_t fieldId, int n);

    void ShowInTree() override;
    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    void FindParamItem(const QString &rest) override;
    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    bool CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void ClearResults() override;
    void UpdateCellRefs() override {}
    void RefreshDBAlias() override {}
    platform::report::DataSet *SingleResultDataSet() const override { return ResultSet; }

  private:
    std::unique_ptr<platform::report::DataSet> ownSet_; // without a host
};

// The archive reader's callback: the answer copied into the user record; false once the build is
// cancelled.
uint8_t CopyOneSample(void *user, const TSampleRecord *answer);

// With a journal data module of its own: the dialog's modal result (1 OK, 2 otherwise).
int ConfigureDspAlg(TDspAlg &algorithm, bool adding);

// The record list -----------------------------------------------------------------------------------

// How the list compares two texts of a column.
int CompareDspTexts(const QString &a, const QString &b, int sortKind);
// An icon from its hexadecimal text (an odd last digit dropped), read bounded; null when it does not load.
QPixmap IconFromHex(const QString &hex);

class TJRecsTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TJRecsTree(QWidget *parent = nullptr);
    // The field of each column (none for the first).
    std::vector<TDspField *> Fields;
    int SortColumn = 1;
    int SortMode = 0; // 0 none, 1 ascending, 2 descending
    TDspField *FieldOf(int column) const;
    int32_t RecordId(const QTreeWidgetItem *item) const;
    // The hint of a cell: its text when it does not fit, a memo's whole text; empty for none.
    QString LineHint(QTreeWidgetItem *item, int column);
    // The icon of a record's icon field (decoded once).
    QPixmap Icon(int32_t recordId, int fieldId);
    void ForgetIcons() { icons_.clear(); }

  protected:
    bool viewportEvent(QEvent *event) override;

  private:
    QHash<QString, QPixmap> icons_;
};

// Grid lines, 18-pixel rows, and the icon columns: icon 3 pixels in, text 18 pixels further.
class TJRecsDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class TfrmJRecs : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmJRecs(QWidget *parent = nullptr);
    TJRecsTree *ElTrJRecs;

    // Back to no columns and no items, the sort column the second.
    void Clear();
    // The first column of width 0.
    void AddFirstColumn();
    int AddColumn(TDspField *field, const QString &caption, const QString &hint, bool visible);
    // The columns of another list, every one visible, none sorted.
    void CopyColumns(const TfrmJRecs &from);
    // An item of the record with an empty text per column.
    QTreeWidgetItem *AddRecord(int32_t recordId);
    // The column texts from a record's XML (in the current module's XML document) and the cache.
    static void FillItem(TJRecsTree *list, QTreeWidgetItem *item, const std::string &xml);
    // Sorts when the sort column is a field column with a direction.
    void SortList();
    void HeaderClicked(int column);
};

// One saved filter of the dialog.
struct TDocFilter {
    int32_t IdDocField = 0;
    int32_t DataType = 0;
    int32_t FilterType = 0;
    std::string FilterXml;
};
// The hint's value part: " 'Beg'" for kinds 1 to 6, "\nс 'Beg' по 'End'" for 7.
QString FilterValueText(const TDocFilter &filter);

class TfrmDspAlgCfg;

class TfrmSelJRecs : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmSelJRecs(QWidget *parent = nullptr);
    QTreeWidget *ElTrFilters;
    TfrmJRecs *JRecs;
    QPushButton *BtnOk, *BtnCncl;
    int32_t JournalId = 0;

    static TDocFilter &FilterOf(QTreeWidgetItem *item);
    void FormShow();
    void ReloadRecords();
    // The filter set of the ticked filters into the module's XML document; false when none is ticked.
    bool BuildFiltersXml();
    // The filter set as handed to the database (UTF-8, no declaration); empty when none is ticked.
    std::string FiltersXmlText();
    void BtnOkClick();

  private:
    void readFilters();
    bool loading_ = false;
};

// "Добавить" of the configuration dialog: the selection dialog on the current module.
int ShowSelJRecsDialog();

class TfrmDspAlgCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmDspAlgCfg(TDspAlg &algorithm, bool adding, QWidget *parent = nullptr);
    ~TfrmDspAlgCfg() override;
    TDspAlg &Algorithm;
    bool Adding;
    QTabWidget *PgCtrl;
    QWidget *TabMoments, *TabJrnl;
    TfrmMoment *fMoment1, *fMoment2;
    QSpinBox *RxSpEdPeriod;
    QComboBox *CmbBoxJrnl;
    QTreeWidget *ElTrFields;
    TfrmJRecs *JRecs;
    QPushButton *BitBtnAddJR, *BitBtnDelJR;
    QPushButton *BtnOk, *BtnCncl;

    void FormShow();
    void fMoment1TimerTimer();
    void CmbBoxJrnlChange();
    void LoadSelectedRecords();
    void UpdateButtons();
    void BitBtnAddJRClick();
    void BitBtnDelJRClick();
    void BtnOkClick();
    static TDspField *FieldOfItem(QTreeWidgetItem *item);

  private:
    void readJournals();
    void fieldChecked(QTreeWidgetItem *item);
    std::unique_ptr<class TFieldTextCache> cache_;
    TfrmDspAlgCfg *previous_;
};
extern TfrmDspAlgCfg *frmDspAlgCfg;

} // namespace jreports
