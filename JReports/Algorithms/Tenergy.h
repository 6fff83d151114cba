#pragma once
// "Энергия": the energy registers of metering points read from the archive at the begin and the
// end of the interval, the month-start values derived from them, the differences, the
// transformer ratios and the consumption.
#include "Talgoritm.h"

#include "CommonUnits/DA_Types.h"

#include <array>
#include <vector>

namespace jreports {

struct TEnergyValue {
    bool Valid = false;
    float Value = 0;
};

struct TResEnergy {
    const TTU *TU = nullptr; // compared, never followed
    std::array<TEnergyValue, 35> Values{};
};

struct TTUDBParam {
    bool Found = false;
    QString DBAlias;
    int32_t ParamID = 0;
};

struct TTUEParams {
    const TTU *TU = nullptr;
    std::array<TTUDBParam, 12> Channels{};
};

struct TTagForCBEnergy {
    class TEnergy *Alg = nullptr;
    QString DBAlias;
    double SearchDays = 0;
    bool AtBegin = true;
    double Moment = 0; // UTC
};

// The passport names of the twelve registers under a metering point, by channel.
extern const char *const EnergyChannelNames[12];

// The passport of a metering point's channel bound in the archive (the point's full path, "\"
// and the channel's name); false when the picker or the archive does not know it.
bool BindTUChannel(const TTU &tu, const QString &channel, TTUDBParam &out);

class TEnergy : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TEnergy();

    double RangeBegin = 0, RangeEnd = 0; // local
    TListTUs TUs;
    int32_t SearchPeriod = 100; // hours, 0 without limit
    std::vector<TResEnergy> Results;
    std::vector<TTUEParams> TUParams;

    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    void ShowInTree() override;
    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    void FindParamItem(const QString &rest) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void UpdateCellRefs() override {}
    void RefreshDBAlias() override {}

    // One row of the archive's answer; false stops the delivery.
    bool EnergySampleCallback(const TTagForCBEnergy &tag, const TSampleRecord &record);
};

// The dialog (modal result 1 for OK, 2 for Cancel).
int ConfigureEnergy(TEnergy &algorithm, bool adding);

// Shared by the metering-point algorithms: the tree of the points with their visible outputs, the
// item search, the drop with the points as rows.
void ShowTUsInTree(TAlgoritm &alg, TListTUs &tus);
void FindTUOutItem(TAlgoritm &alg, TListTUs &tus, const QString &rest);

} // namespace jreports
