#include "Talgoritm.h"

#include "Rpglobals.h"
#include "Treport.h"

#include <QFont>
#include <algorithm>
#include <sstream>

namespace jreports {

int ItemKind(const QTreeWidgetItem *item) {
    return item ? item->data(0, kItemKindRole).toInt() : 0;
}

void SetItemKind(QTreeWidgetItem *item, int kind) {
    item->setData(0, kItemKindRole, kind);
}

void *ItemData(const QTreeWidgetItem *item) {
    return item ? reinterpret_cast<void *>(item->data(0, kItemDataRole).value<quintptr>()) : nullptr;
}

void SetItemData(QTreeWidgetItem *item, const void *data) {
    item->setData(0, kItemDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

TAlgoritm *ItemAlgorithm(const QTreeWidgetItem *item) {
    const int k = ItemKind(item);
    return k >= ikAlgorithm && k <= ikCommonOut ? static_cast<TAlgoritm *>(ItemData(item)) : nullptr;
}

TAlgBranch *ItemBranch(const QTreeWidgetItem *item) {
    return ItemKind(item) == ikBranch ? static_cast<TAlgBranch *>(ItemData(item)) : nullptr;
}

TRpTreeItem::~TRpTreeItem() {
    // The children go first: an algorithm below a branch may still look at its branch.
    qDeleteAll(takeChildren());
    release();
}

void TRpTreeItem::release() {
    if (owned_ && deleter_)
        deleter_(owned_);
    owned_ = nullptr;
    deleter_ = nullptr;
}

TAlgoritm::TAlgoritm(const TAlgClassInfo &info) : info_(info) {
    InitIntervalSetting(Interval);
}

TAlgoritm::~TAlgoritm() {
    if (Report)
        Report->RemoveAlgorithm(this);
}

QVariant TAlgoritm::GetOutValue(const QString &) {
    return EmptyDataSymb;
}

TAlgClassRegistry &TAlgClassRegistry::instance() {
    static TAlgClassRegistry r;
    return r;
}

namespace {
TAlgClassRegistry::Initialiser &initialiser() {
    static TAlgClassRegistry::Initialiser i;
    return i;
}
std::function<void()> &eventModelListsFree() {
    static std::function<void()> f;
    return f;
}
} // namespace

void TAlgClassRegistry::setInitialiser(Initialiser i) {
    initialiser() = std::move(i);
}

void TAlgClassRegistry::initialise() {
    clear();
    if (initialiser())
        initialiser()(*this);
}

void TAlgClassRegistry::registerClass(const TAlgClassInfo &info, TAlgFactory factory) {
    for (Entry &e : entries_)
        if (e.info.ClassName == info.ClassName) {
            e = {info, std::move(factory)};
            return;
        }
    entries_.push_back({info, std::move(factory)});
}

const TAlgClassInfo *TAlgClassRegistry::find(const QString &className) const {
    for (const Entry &e : entries_)
        if (e.info.ClassName == className)
            return &e.info;
    return nullptr;
}

std::unique_ptr<TAlgoritm> TAlgClassRegistry::create(const QString &className) const {
    for (const Entry &e : entries_)
        if (e.info.ClassName == className)
            return e.factory ? e.factory() : nullptr;
    return nullptr;
}

void TAlgClassRegistry::clear() {
    entries_.clear();
}

const std::vector<TAddActionClass> &AddActionClasses() {
    static const std::vector<TAddActionClass> classes = {
        {"actAddTArifm", "TArifm", "Арифметическая обработка"},
        {"actAddTParamInfo", "TParamInfo", "Информация о параметрах"},
        {"actAddTTimeStats", "TTimeStats", "Временная статистика"},
        {"actAddTMomentValue", "TMomentValue", "Мгновенные значения"},
        {"actAddTDataParam", "TDataParam", "Выборка значений"},
        {"actAddTDerangeStat", "TDerangeStat", "Выборка нарушений"},
        {"actAddTSwitchSelection", "TSwitchSelection", "Выборка переключений"},
        {"actAddTValueList", "TValueList", "Таблица значений"},
        {"actAddTAverageTable", "TAverageTable", "Таблица средних"},
        {"actAddTDspAlg", "TDspAlg", "Оперативный журнал"},
        {"actAddTDspValAlg", "TDspValAlg", "Значения оперативного журнала"},
        {"actAddTEnergy", "TEnergy", "Энергия"},
        {"actAddTElectricIntervals", "TElectricIntervals", "Интервалы"},
        {"actAddTListEvents", "TAlgListEvents", "Список событий"},
    };
    return classes;
}

namespace {
TAlgClassInfo unknownInfo(const pugi::xml_node &e) {
    TAlgClassInfo info;
    info.ClassName = QString::fromUtf8(e.attribute("ClassName").value());
    info.Caption = QStringLiteral("Неизвестный алгоритм");
    info.ImageIndex = -1;
    return info;
}
} // namespace

TUnknownAlgoritm::TUnknownAlgoritm(const pugi::xml_node &element) : TAlgoritm(unknownInfo(element)) {
    element_.append_copy(element);
    AlgName = QString::fromUtf8(element.attribute("AlgName").value());
}

QString TUnknownAlgoritm::ClassName() const {
    return ClassInfo().ClassName;
}

const pugi::xml_node TUnknownAlgoritm::Element() const {
    return element_.document_element();
}

void TUnknownAlgoritm::ShowInTree() {
    if (!TreeItem)
        return;
    TreeItem->setText(0, AlgName);
    TreeItem->setText(1, QStringLiteral("Неизвестный алгоритм (") + ClassName() + ")");
    QFont f = TreeItem->font(0);
    f.setItalic(true);
    TreeItem->setFont(0, f);
    TreeItem->setForeground(0, Qt::gray);
    SetItemKind(TreeItem, ikAlgorithm);
    SetItemData(TreeItem, this);
}

void FreeEventModelLists() {
    if (auto f = std::exchange(eventModelListsFree(), nullptr))
        f();
}

void SetEventModelListsFree(std::function<void()> free) {
    eventModelListsFree() = std::move(free);
}

} // namespace jreports
