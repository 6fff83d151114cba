#pragma once
// "Список событий": the registered events of the chosen events databases within the interval
// that pass the chosen groups, zones, event types and clients, one row each in a data set the
// template walks through a detail band; after generation each event's row gets the font style
// and colours of its group. The event model is loaded once per process.
#include "Talgoritm.h"

#include "Jevstypes.h"

#include <memory>
#include <vector>

namespace platform::report {
class AliasNode;
class DataSet;
} // namespace platform::report

namespace jreports {

class TAlgListEvents : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TAlgListEvents();
    ~TAlgListEvents() override;

    double RangeBeg = 0, RangeEnd = 0; // local
    platform::report::DataSet *EventsSet = nullptr;
    platform::report::AliasNode *AliasNode = nullptr;
    uint8_t SortType = 0; // 0 ascending, 1 descending
    std::vector<evs::TDBEvents *> DBs;
    std::vector<evs::TEvsGroup *> Groups;
    std::vector<evs::TEvsZone *> Zones;
    std::vector<int> EvtTypes;
    std::vector<evs::TEvsClntAlias *> Clients;
    bool PaintAllRows = true;
    int32_t BegPaintPos = 1, EndPaintPos = 1;

    // The process's event model (loaded at the first construction; null when it could not be made).
    static evs::TEvsConfig *Model();
    // The zone (kinds 3 and 4) of the station and zone number anywhere in the tree, or null.
    static evs::TEvsZone *FindZone(evs::TListEvsZones &zones, int station, int zone);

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
    void RefreshDBAlias() override {}
    void FindParamItem(const QString &) override {}
    platform::report::DataSet *SingleResultDataSet() const override { return EventsSet; }

    void BuildResultSet();
    QString DataSetName() const;
    // Reloads the categories and groups of each chosen database and merges them into the model.
    void ReloadGroups() const;

  private:
    std::unique_ptr<platform::report::DataSet> ownSet_; // without a host
};

int ConfigureListEvents(TAlgListEvents &algorithm, bool adding);

} // namespace jreports
