#pragma once
// "Выборка переключений": the switchings of discrete archive parameters within the interval, one
// row per leading or falling edge (and, when asked, per change to or from unreliable), merged in
// time order into one data set the template walks through a detail band; after generation the
// rows carrying its markers get their colour and font.
#include "RowMarkers.h"
#include "Talgoritm.h"

#include "DA_Types.h"

#include <QFont>
#include <memory>
#include <vector>

namespace platform::report {
class AliasNode;
class DataSet;
} // namespace platform::report

namespace jreports {

// One parameter's settings, then its run state.
struct TSSCfgParam {
    TAlgParam *Param = nullptr;
    bool IgnoreErrors = true;
    bool OutOnLeadingEdge = true;
    QString TxtLeadingEdge;
    bool OutOnFallingEdge = true;
    QString TxtFallingEdge;
    bool OutOnFromError = false;
    QString TxtFromError;
    bool OutOnToError = false;
    QString TxtToError;
    bool MarkColor = false;
    int32_t RowColor = kNoColor;
    bool MarkFont = false;
    TRowFontMarker Font{QStringLiteral("Arial"), 10, false, false, false, false, 0};
    QString GrpText;
    // Run state.
    int32_t SampleCount = 0;
    TParamDataRecord LastSample{};

    // The settings only (neither the parameter nor the run state).
    void CopySettings(const TSSCfgParam &from);
};

struct TSSResultRec {
    TAlgParam *Param = nullptr;
    double SwitchTime = 0; // UTC
    uint8_t Quality = 0;
    int32_t NewState = 0;
    QString RowText;
};

class TSwitchSelection : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TSwitchSelection();
    ~TSwitchSelection() override;

    platform::report::AliasNode *AliasNode = nullptr;
    double QueryBegin = 0, QueryEnd = 0;
    double UtcBegin = 0, UtcEnd = 0;
    bool MarkAllRows = true;
    int32_t BegMarkPos = 1, EndMarkPos = 1;
    std::vector<TSSCfgParam> SSCfgParams;
    std::vector<TSSResultRec> Transitions;
    platform::report::DataSet *ResultSet = nullptr;

    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    void ShowInTree() override;
    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    bool CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void ClearResults() override;
    void AfterGenerate(platform::report::Workbook &formed) override;
    void UpdateCellRefs() override {}

    // The data set's columns and name, the alias node and its ten fields.
    void RebuildDataSet();
    // The data set's name for the algorithm's name.
    QString DataSetName() const;
    // n default entries taking the settings of the first old ones; entry i bound to DBParams[i].
    void ResizeSSCfgParams(size_t n);
    void FillResultSet();
    void FreeTransitions() { Transitions.clear(); }

    // The archive's callbacks (public for the library's C callbacks).
    bool StoreInitialState(const QString &alias, const TSampleRecord &answer);
    bool DetectTransition(const QString &alias, const TParamDataRecord &sample);

  private:
    void QueryInitialStates(bool ignore, const QString &alias);
    TSSCfgParam *entryOf(const QString &alias, int32_t paramId);
    std::unique_ptr<platform::report::DataSet> ownSet_; // without a host
};

// The dialog (modal result 1 for OK, 2 for Cancel).
int ConfigureSwitchSelection(TSwitchSelection &algorithm, bool adding);

} // namespace jreports
