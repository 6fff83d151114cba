/*
 * Algorithm classes for the tests whose behaviour is set from outside through one shared
 * TestScript. Calls such as Execute and ClearResults add a line to its journal, so a test can
 * check which were made and in what order, while answers, reliabilities and output values are
 * looked up in it by algorithm name. RegisterTestClasses enters the classes in a registry, whose
 * factories make the objects. Tree items point back to their algorithm, and ShowInTree,
 * FindParamItem and GetOutRefText all rely on the item texts it sets.
 */
#include "TestAlgorithms.h"

#include "Rpglobals.h"
#include "Rpmain.h"
#include "Treport.h"

#include "Platform/Report/WorkbookGrid.h"

#include <QFont>

namespace jreports_test {

namespace rp = platform::report;

// Made on the first call and kept until the process ends, so entries stay from one test to the
// next unless they are cleared.
TestScript &script() {
    static TestScript s;
    return s;
}

namespace {
void log(const QString &text) {
    script().journal.push_back(text.toStdString());
}
// The parent given to the constructor owns the item; the algorithm is only pointed to.
QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text, int kind, TAlgoritm *a, const QString &comment = {}) {
    auto *i = new QTreeWidgetItem(parent, {text, comment});
    SetItemKind(i, kind);
    SetItemData(i, a);
    return i;
}
} // namespace

TTestAlg::TTestAlg(const TAlgClassInfo &info) : TAlgoritm(info) {}

// Journals for example "Configure Арифм1 new" and gives the scripted answer; no dialog is opened.
int TTestAlg::Configure(bool isNew) {
    log(QStringLiteral("Configure %1 %2").arg(AlgName, isNew ? "new" : "old"));
    return script().configureAnswer;
}

// Builds the children anew: takeChildren detaches the old ones and qDeleteAll frees them, so a
// second call makes no duplicates, but pointers to earlier child items become invalid. TreeItem
// must be set before.
void TTestAlg::ShowInTree() {
    TreeItem->setText(0, AlgName);
    TreeItem->setText(1, ClassInfo().Caption);
    QFont f = TreeItem->font(0);
    f.setBold(true);
    TreeItem->setFont(0, f);
    SetItemKind(TreeItem, ikAlgorithm);
    SetItemData(TreeItem, this);
    qDeleteAll(TreeItem->takeChildren());
    child(TreeItem, "Итог", ikCommonOut, this, "Итог по алгоритму");
    for (const QString &p : Params) {
        QTreeWidgetItem *pi = child(TreeItem, p, ikParam, this);
        child(pi, "Значение", ikOut, this, "Значение параметра");
    }
}

// Takes the lowest free number: with Арифм1 and Арифм3 present the result is Арифм2. If this
// object is in the list itself, its present name counts as taken too.
void TTestAlg::MakeUniqueName(const std::vector<TAlgoritm *> &algorithms) {
    for (int n = 1;; ++n) {
        const QString name = ClassInfo().ShortName + QString::number(n);
        bool used = false;
        for (const TAlgoritm *a : algorithms)
            used = used || a->AlgName == name;
        if (!used) {
            AlgName = name;
            return;
        }
    }
}

// Writes the setting and the parameters in their order; the name is not written here. The
// temporary UTF-8 buffers live until the end of each statement, by which time pugixml has copied
// them.
void TTestAlg::SaveToXml(pugi::xml_node node) const {
    node.append_attribute("Setting") = Setting.toUtf8().constData();
    pugi::xml_node ps = node.append_child("DBParams");
    for (const QString &p : Params)
        ps.append_child("DBParam").append_attribute("PasFullName") = p.toUtf8().constData();
}

// The present name stays when readName is false or the attribute is missing. A missing Setting
// reads as empty, and the old parameters are dropped first, so a repeated load replaces them.
void TTestAlg::LoadFromXml(const pugi::xml_node &node, bool readName) {
    if (readName && node.attribute("AlgName"))
        AlgName = QString::fromUtf8(node.attribute("AlgName").value());
    Setting = QString::fromUtf8(node.attribute("Setting").value());
    Params.clear();
    for (pugi::xml_node p = node.child("DBParams").first_child(); p; p = p.next_sibling())
        Params.push_back(QString::fromUtf8(p.attribute("PasFullName").value()));
}

// The journal line comes before the scripted action, so it stands even if the action throws, and
// ahead of what the action logs.
void TTestAlg::Execute() {
    log("Execute " + AlgName);
    if (auto it = script().execute.find(AlgName); it != script().execute.end())
        it->second();
}

// An algorithm without an entry counts as fully reliable, 1.0.
double TTestAlg::GetReliability() const {
    const auto it = script().reliability.find(AlgName);
    return it == script().reliability.end() ? 1.0 : it->second;
}

// Without a scripted value the output is the symbol for missing data from the settings.
QVariant TTestAlg::GetOutValue(const QString &designation) {
    const auto it = script().outs.find(AlgName);
    if (it != script().outs.end() && it->second.contains(designation))
        return it->second.value(designation);
    return EmptyDataSymb;
}

// One part, as in "Итог", is looked for among the direct children; two, as in "Давление.Значение",
// one level deeper. Other counts find nothing.
void TTestAlg::FindParamItem(const QString &designation) {
    const QStringList parts = designation.split('.');
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < TreeItem->childCount() && !found; ++i) {
        QTreeWidgetItem *c = TreeItem->child(i);
        if (parts.size() == 1 && c->text(0) == parts[0])
            found = c;
        else if (parts.size() == 2 && c->text(0) == parts[0])
            for (int j = 0; j < c->childCount(); ++j)
                if (c->child(j)->text(0) == parts[1])
                    found = c->child(j);
    }
    // With no match, or an item that is in no tree, the selection stays as it was.
    if (found && TreeItem->treeWidget()) {
        TreeItem->treeWidget()->setCurrentItem(found);
        TreeItem->treeWidget()->scrollToItem(found);
    }
}

// Relies on the order of the item kinds: those from ikOut upwards are taken as outputs.
bool TTestAlg::CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const auto info = RpMain->vgrWorkbookGrid->pointInfo(pos);
    return info.kind == rp::WorkbookGrid::PointKind::Cell && ItemKind(item) >= ikOut;
}

// Only the place is checked here, the kind of item in CanDropOnCell. The reference goes into the
// left top cell of the rectangle found.
bool TTestAlg::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const auto info = RpMain->vgrWorkbookGrid->pointInfo(pos);
    rp::Worksheet *ws = RpMain->vgrWorkbookGrid->activeSheet();
    if (info.kind != rp::WorkbookGrid::PointKind::Cell || !ws)
        return false;
    ws->setCellValue(info.rect.left, info.rect.top, rp::CellValue::string(GetOutRefText(item)));
    return true;
}

void TTestAlg::ClearResults() {
    log("ClearResults " + AlgName);
}

void TTestAlg::AfterGenerate(rp::Workbook &formed) {
    log(QStringLiteral("AfterGenerate %1 %2").arg(AlgName).arg(formed.worksheetCount()));
    // The hook is optional, and calling an empty std::function would throw.
    if (script().afterGenerate)
        script().afterGenerate(AlgName);
}

void TTestAlg::RefreshDBAlias() {
    log("RefreshDBAlias " + AlgName);
}

// Gives "[Арифм1.Итог]" for a common output and "[Арифм1.Давление.Значение]" for one of a
// parameter; other items give an empty text.
QString TTestAlg::GetOutRefText(const QTreeWidgetItem *item) const {
    if (ItemKind(item) == ikCommonOut)
        return "[" + AlgName + "." + item->text(0) + "]";
    if (ItemKind(item) == ikOut)
        return "[" + AlgName + "." + item->parent()->text(0) + "." + item->text(0) + "]";
    return {};
}

// The target index counts after the removal: moving 0 to 2 in A, B, C leaves B, C and then gives
// B, C, A. Both indexes must lie within the list, as neither is checked.
void TTestAlg::MoveParam(int from, int to) {
    const QString p = Params[static_cast<size_t>(from)];
    Params.erase(Params.begin() + from);
    Params.insert(Params.begin() + to, p);
}

void TTestCommonInfo::ShowInTree() {
    TreeItem->setText(0, AlgName);
    TreeItem->setText(1, ClassInfo().Caption);
    SetItemKind(TreeItem, ikAlgorithm);
    SetItemData(TreeItem, this);
    qDeleteAll(TreeItem->takeChildren());
    // These texts are the designations GetOutValue compares with, so a change here needs the same
    // change there.
    for (const char *o : {"ДатаВремяНач", "ДатаВремяКон", "ОбщийКД", "ДатаВремяФорм", "ДлитФорм(мсек)", "ИмяПольз"})
        child(TreeItem, QString::fromUtf8(o), ikCommonOut, this);
}

// New facts also end the no-data state, which otherwise hides each value in GetOutValue.
void TTestCommonInfo::SetBuildFacts(const TBuildFacts &facts) {
    Facts = facts;
    HasFacts = true;
    NoData = false;
}

// Empty until facts have been set once, so a caller can tell "not formed yet" from a real time.
std::optional<double> TTestCommonInfo::FormedBegin() const {
    return HasFacts ? std::optional<double>(Facts.Begin) : std::nullopt;
}

// The no-data state is tested first and wins even over an unknown designation.
QVariant TTestCommonInfo::GetOutValue(const QString &designation) {
    if (NoData)
        return EmptyDataSymb;
    if (designation == QStringLiteral("ДатаВремяНач"))
        return Facts.Begin;
    if (designation == QStringLiteral("ДатаВремяКон"))
        return Facts.End;
    if (designation == QStringLiteral("ОбщийКД"))
        return Facts.Reliability;
    if (designation == QStringLiteral("ДатаВремяФорм"))
        return Facts.FormationTime;
    if (designation == QStringLiteral("ДлитФорм(мсек)"))
        return Facts.Duration;
    if (designation == QStringLiteral("ИмяПольз"))
        return Facts.UserName;
    return QStringLiteral("Некорректный выход алгоритма");
}

namespace {
TAlgClassInfo classInfo(const char *className, const char *shortName, const char *caption, int image) {
    TAlgClassInfo i;
    i.ClassName = QString::fromUtf8(className);
    i.ShortName = QString::fromUtf8(shortName);
    i.Caption = QString::fromUtf8(caption);
    i.ImageIndex = image;
    return i;
}
} // namespace

// The factories outlive this function, so each lambda holds its own copy of the class data.
// TTestAlg serves two class names, which differ only in that data.
void RegisterTestClasses(TAlgClassRegistry &registry) {
    const TAlgClassInfo common = classInfo("TCommonInfo", "ОбщаяИнфо", "Общая информация", 12);
    registry.registerClass(common, [common] { return std::make_unique<TTestCommonInfo>(common); });
    const TAlgClassInfo arifm = classInfo("TArifm", "Арифм", "Арифметическая обработка", 13);
    registry.registerClass(arifm, [arifm] { return std::make_unique<TTestAlg>(arifm); });
    const TAlgClassInfo info = classInfo("TParamInfo", "ИнфоПарам", "Информация о параметрах", 14);
    registry.registerClass(info, [info] { return std::make_unique<TTestAlg>(info); });
}

} // namespace jreports_test
