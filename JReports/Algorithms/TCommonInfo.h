#pragma once
// "ОбщаяИнфо": the facts of the report's build (its interval, total reliability, start, duration
// and user) for template cells. It queries nothing and stores nothing in the template; the build
// hands it its values after every other algorithm ran.
#include "Talgoritm.h"

namespace jreports {

struct TResComInfo {
    int32_t NoData = -1;
    double Begin = 0, End = 0;
    double TotalReliability = 0;
    double FormedAt = 0;
    int32_t Duration = 0;
    QString UserName;
};

class TCommonInfo : public TAlgoritm {
  public:
    static const TAlgClassInfo &Info();
    TCommonInfo();
    TResComInfo Res;

    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    void MakeUniqueName(const std::vector<TAlgoritm *> &algorithms) override;
    void ShowInTree() override;
    int Configure(bool isNew) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    QVariant GetOutValue(const QString &rest) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void UpdateCellRefs() override {}
    void RefreshDBAlias() override {}
    void SetBuildFacts(const TBuildFacts &facts) override;
    std::optional<double> FormedBegin() const override;
};

} // namespace jreports
