#pragma once
// Algorithm classes of the tests: a common information with its six outputs, and classes whose
// runs, reliability, outputs, parameters and dialog answers a test scripts by algorithm name.
#include "Talgoritm.h"

#include <QMap>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jreports_test {

using namespace jreports;

// What the algorithms of a test do; one set for the process, reset by each fixture.
struct TestScript {
    std::map<QString, std::function<void()>> execute; // by AlgName
    std::map<QString, double> reliability;
    std::map<QString, QMap<QString, QVariant>> outs; // designation to value
    int configureAnswer = 1;
    std::function<void(const QString &name)> afterGenerate;
    std::vector<std::string> journal; // "Execute A", "AfterGenerate A <sheets>", "ClearResults A", "Configure A"
    void reset() { *this = TestScript(); }
};
TestScript &script();

class TTestAlg : public TAlgoritm {
  public:
    explicit TTestAlg(const TAlgClassInfo &info);
    std::vector<QString> Params;
    QString Setting;

    int Configure(bool isNew) override;
    void ShowInTree() override;
    void MakeUniqueName(const std::vector<TAlgoritm *> &algorithms) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(const pugi::xml_node &node, bool readName) override;
    void Execute() override;
    double GetReliability() const override;
    QVariant GetOutValue(const QString &designation) override;
    void FindParamItem(const QString &designation) override;
    bool CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void ClearResults() override;
    void AfterGenerate(platform::report::Workbook &formed) override;
    void RefreshDBAlias() override;
    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    int ParamCount() const override { return static_cast<int>(Params.size()); }
    void MoveParam(int from, int to) override;
};

class TTestCommonInfo : public TTestAlg {
  public:
    explicit TTestCommonInfo(const TAlgClassInfo &info) : TTestAlg(info) {}
    TBuildFacts Facts;
    bool HasFacts = false;
    bool NoData = true; // while set, outputs give EmptyDataSymb
    void ShowInTree() override;
    void SetBuildFacts(const TBuildFacts &facts) override;
    std::optional<double> FormedBegin() const override;
    QVariant GetOutValue(const QString &designation) override;
};

// "TCommonInfo" ("ОбщаяИнфо"), "TArifm" ("Арифм") and "TParamInfo" ("ИнфоПарам").
void RegisterTestClasses(TAlgClassRegistry &registry);

} // namespace jreports_test
