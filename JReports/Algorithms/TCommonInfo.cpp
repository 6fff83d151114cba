/*
 * Offers facts about the whole report build as outputs, without any query of its own. The flag
 * Res.NoData steers it: Execute sets it to -1, SetBuildFacts fills the values and sets it to 0,
 * and GetOutValue and FormedBegin give nothing useful before that. SetBuildFacts must therefore
 * come after Execute in a build. The rest fits the algorithm into the tree and the designer under
 * a fixed name with nothing to configure.
 */
#include "TCommonInfo.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"

#include "Platform/Report/Template.h"

#include <QFont>
#include <QTreeWidget>

namespace jreports {

namespace rp = platform::report;

const TAlgClassInfo &TCommonInfo::Info() {
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TCommonInfo");
        i.ShortName = QStringLiteral("ОбщаяИнфо");
        i.Caption = QStringLiteral("Общая информация по рапорту");
        i.ImageIndex = 12;
        // GetOutValue compares names by position in this list, so the order here decides which
        // fact a name returns.
        i.Outs = {{"ДатаВремяНач", "Начальные дата и время"},
                  {"ДатаВремяКон", "Конечные дата и время"},
                  {"ОбщийКД", "Общий КД по рапорту"},
                  {"ДатаВремяФорм", "Дата и время формирования рапорта"},
                  {"ДлитФорм(мсек)", "Длительность формирования рапорта (мсек)"},
                  {"ИмяПольз", "Имя пользователя, сформировавшего рапорт"}};
        return i;
    }();
    return info;
}

TCommonInfo::TCommonInfo() : TAlgoritm(Info()) {
    AlgName = Info().ShortName;
    std::fill(VisOuts.begin(), VisOuts.end(), true);
}

// An item reading "ИмяПольз" gives "[ОбщаяИнфо.ИмяПольз]". Items that are not outputs give empty
// text.
QString TCommonInfo::GetOutRefText(const QTreeWidgetItem *item) const {
    const int kind = ItemKind(item);
    if (kind != ikOut && kind != ikCommonOut)
        return {};
    return "[" + AlgName + "." + item->text(0) + "]";
}

// The list of algorithms is ignored: the name stays fixed, so references to it in cells remain
// valid.
void TCommonInfo::MakeUniqueName(const std::vector<TAlgoritm *> &) {
    AlgName = Info().ShortName;
}

void TCommonInfo::ShowInTree() {
    if (!TreeItem)
        return;
    QTreeWidget *tree = TreeItem->treeWidget();
    // Remembers whether updates were on, so that a caller who had switched them off does not find
    // them on again afterwards.
    const bool updates = tree && tree->updatesEnabled();
    if (tree)
        tree->setUpdatesEnabled(false);
    TreeItem->setText(0, AlgName);
    TreeItem->setText(1, GetCaption());
    QFont f = TreeItem->font(0);
    f.setBold(false);
    f.setItalic(true);
    TreeItem->setFont(0, f);
    SetItemKind(TreeItem, ikAlgorithm);
    SetItemData(TreeItem, this);
    SetItemImage(TreeItem, GetImageIndex());
    // takeChildren hands over ownership, so the old items are deleted here. Without this step each
    // call would add the outputs once more.
    qDeleteAll(TreeItem->takeChildren());
    AddOutItems(nullptr, TreeItem, false);
    if (tree && updates)
        tree->setUpdatesEnabled(true);
}

// There is nothing to ask, so the call reports acceptance without opening a window.
int TCommonInfo::Configure(bool) {
    return mrOk;
}

// Saving and loading are empty on purpose of the override: the base class versions are not called,
// so no settings pass through the XML.
void TCommonInfo::SaveToXml(pugi::xml_node) const {}

void TCommonInfo::LoadFromXml(const pugi::xml_node &, bool) {}

void TCommonInfo::Execute() {
    // Makes the facts of an earlier build unavailable until SetBuildFacts delivers new ones.
    Res.NoData = -1;
}

QVariant TCommonInfo::GetOutValue(const QString &rest) {
    if (Res.NoData != 0)
        return EmptyDataSymb;
    const auto &outs = GetOuts();
    if (rest == outs[0].ShortName)
        return Res.Begin;
    if (rest == outs[1].ShortName)
        return Res.End;
    if (rest == outs[2].ShortName)
        return Res.TotalReliability;
    if (rest == outs[3].ShortName)
        return Res.FormedAt;
    if (rest == outs[4].ShortName)
        return QVariant::fromValue<qint32>(Res.Duration);
    if (rest == outs[5].ShortName)
        return Res.UserName;
    return QStringLiteral("Некорректный выход алгоритма");
}

// A single output replaces the content of the cell under the pointer with its reference. The
// algorithm item itself writes a table of references to all its children, starting at that cell.
// Returns false when nothing was written.
bool TCommonInfo::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    TAlgHost *host = AlgHost();
    if (!host || !host->CellHasItemAt(pos.x(), pos.y()))
        return false;
    const int kind = ItemKind(item);
    const int index = host->CellItemAt(pos.x(), pos.y());
    rp::Template &t = host->ReportTemplate();
    const int sheet = host->DesignerWorksheet();
    // Both indexes come from the designer and may be negative when there is no cell or sheet to
    // drop on.
    if (index < 0 || sheet < 0 || sheet >= t.worksheetCount())
        return false;
    if (kind == ikOut || kind == ikCommonOut) {
        // The guard lives until the return and so covers the change of the cell.
        rp::Workbook::UpdateGuard guard(t);
        t.worksheet(sheet).setValue(index, rp::CellValue::string(GetOutRefText(item)));
        return true;
    }
    if (kind != ikAlgorithm)
        return false;
    const rp::Rect cell = t.worksheet(sheet).range(index).rect;
    const QPoint screen = host->GridToScreen(pos);
    int direction = 0;
    bool codes = false;
    // Leaving the question without mrOk ends the drop with the template untouched.
    if (AskDropAction(screen.x(), screen.y(), false, false, direction, codes) != mrOk)
        return false;
    // One reference per output item, one row of the table each: down or along as chosen.
    QStringList refs;
    for (int i = 0; i < item->childCount(); ++i)
        refs << GetOutRefText(item->child(i));
    WriteDropTable({refs}, cell.left, cell.top, direction == 1);
    return true;
}

void TCommonInfo::SetBuildFacts(const TBuildFacts &facts) {
    Res.Begin = facts.Begin;
    Res.End = facts.End;
    Res.TotalReliability = facts.Reliability;
    Res.FormedAt = facts.FormationTime;
    Res.Duration = facts.Duration;
    Res.UserName = facts.UserName;
    // From here on GetOutValue returns the values instead of EmptyDataSymb.
    Res.NoData = 0;
}

// An empty optional keeps "not built yet" apart from a begin that happens to be 0.
std::optional<double> TCommonInfo::FormedBegin() const {
    return Res.NoData == 0 ? std::optional<double>(Res.Begin) : std::nullopt;
}

} // namespace jreports
