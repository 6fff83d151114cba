/*
 * Keeps the data sets that hold result rows and ties them to the template's bands and aliases.
 * TExAlgoritm has one set per parameter, found by a tag equal to the parameter's Ident, while free
 * functions serve algorithms with a single set. Sets normally belong to the host's registry, and
 * bands refer to them by name, so they must exist before a drop can bind them. Drops on the sheet
 * and the dialog at the end both lead to a detail band bound to such a set.
 */
#include "Texalgoritm.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Treport.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace jreports {

namespace rp = platform::report;

namespace {
// Set only on parameter rows of the band dialog; a row without it stands for the algorithm itself.
constexpr int kParamIdentRole = Qt::UserRole + 4;

// Returns null when the sheet index is out of range, so callers test the result before using it.
rp::Worksheet *designerSheet(TAlgHost &host) {
    rp::Template &t = host.ReportTemplate();
    const int s = host.DesignerWorksheet();
    return s >= 0 && s < t.worksheetCount() ? &t.worksheet(s) : nullptr;
}

// The horizontal band covering the selection's rows, else the vertical one covering its columns.
int bandAt(const rp::Worksheet &ws, const rp::Rect &sel) {
    // A negative result means that neither direction has a band there.
    const int h = ws.horizontalBandCovering(sel.top, sel.bottom);
    return h >= 0 ? h : ws.verticalBandCovering(sel.left, sel.right);
}
} // namespace

// Makes the name unique by adding a number from 2 upwards: Set, then Set_2, then Set_3. The
// registry owns the new set; without a host or a name the result is null.
rp::DataSet *CreateResultDataSet(const QString &name) {
    TAlgHost *host = AlgHost();
    if (!host || name.isEmpty())
        return nullptr;
    rp::DataSetOwner &owner = host->ResultDataSets();
    QString candidate = name;
    for (int n = 2; owner.find(candidate); ++n)
        candidate = name + "_" + QString::number(n);
    return owner.create(candidate);
}

// Falls back to a set held by the caller's unique_ptr when the registry cannot supply one. Whether
// that pointer is filled tells the caller what to pass as own to the two functions below.
rp::DataSet *MakeSingleResultSet(const QString &name, std::unique_ptr<rp::DataSet> &own) {
    if (rp::DataSet *set = CreateResultDataSet(name))
        return set;
    own = std::make_unique<rp::DataSet>(name);
    return own.get();
}

// A registered set is renamed through its owner, which looks sets up by name; a private one is
// renamed directly.
void RenameSingleResultSet(rp::DataSet *set, bool own, const QString &name) {
    if (!set || set->name() == name)
        return;
    if (AlgHost() && !own)
        AlgHost()->ResultDataSets().rename(set, name);
    else
        set->setName(name);
}

// Only a registered set is removed here, since a private one stays with its unique_ptr. Both
// references are nulled in either case, so a second call does nothing.
void FreeSingleResultSet(rp::DataSet *&set, bool own, rp::AliasNode *&alias) {
    TAlgHost *host = AlgHost();
    if (set && !own && host)
        host->ResultDataSets().remove(set);
    set = nullptr;
    if (alias && host)
        host->Aliases().remove(alias);
    alias = nullptr;
}

void CloseResultSet(rp::DataSet *set) {
    if (set && set->active()) {
        set->cancelUpdates();
        set->close();
    }
}

// Puts a detail band and a data band over the same span: columns left..right when vertical, rows
// top..bottom otherwise. A class that is not registered is skipped. Only the detail band is bound
// to the set.
void FillDetailBand(int left, int top, int right, int bottom, bool vertical, rp::DataSet *dataSet) {
    TAlgHost *host = AlgHost();
    if (!host || !designerSheet(*host))
        return;
    rp::Template &t = host->ReportTemplate();
    const int sheet = host->DesignerWorksheet();
    const rp::BandOrientation o = vertical ? rp::BandOrientation::Vertical : rp::BandOrientation::Horizontal;
    const int start = vertical ? left : top, end = vertical ? right : bottom;
    rp::Workbook::UpdateGuard guard(t);
    for (const QString &cls : {rp::kDetailBandClass, rp::kDataBandClass}) {
        if (!rp::BandClassRegistry::find(cls))
            continue;
        const int band = t.addBand(sheet, cls, o, start, end);
        if (band >= 0 && cls == rp::kDetailBandClass && dataSet)
            t.worksheet(sheet).setBandDataSet(band, dataSet->name());
    }
}

// Decides whether a drop would be accepted, without changing the sheet. Outside any band it is
// allowed, since DropOnSetBand can create one; inside a band only a detail band qualifies.
bool TAlgoritm::CanDropOnSetBand(const QPoint &pos, const rp::DataSet *set, bool band) const {
    TAlgHost *host = AlgHost();
    if (!host || !host->CellHasItemAt(pos.x(), pos.y()))
        return false;
    if (!band)
        return true;
    rp::Worksheet *ws = designerSheet(*host);
    if (!ws)
        return false;
    const int b = bandAt(*ws, host->LastSelection());
    if (b < 0)
        return true;
    const rp::Band &found = ws->bands()[static_cast<size_t>(b)];
    if (found.className != rp::kDetailBandClass)
        return false;
    // A band already bound accepts only its own set, with names compared regardless of case. With
    // a null set only an unbound band will do.
    return found.dataSet.isEmpty() || (set && found.dataSet.compare(set->name(), Qt::CaseInsensitive) == 0);
}

// Makes sure a suitable band exists, then writes the references. An existing band decides the
// direction, and a new one takes it from the user's answer.
bool TAlgoritm::DropOnSetBand(const QPoint &pos, rp::DataSet *set, bool band, const QStringList &refs, bool several) const {
    TAlgHost *host = AlgHost();
    if (!host || !host->CellHasItemAt(pos.x(), pos.y()))
        return false;
    rp::Worksheet *ws = designerSheet(*host);
    if (!ws)
        return false;
    const rp::Rect sel = host->LastSelection();
    bool vertical = false;
    if (band) {
        const int b = bandAt(*ws, sel);
        if (b >= 0) {
            const rp::Band &found = ws->bands()[static_cast<size_t>(b)];
            vertical = found.orientation == rp::BandOrientation::Vertical;
            // Dropping onto a detail band binds it to the set, replacing an earlier binding.
            if (found.className == rp::kDetailBandClass && set) {
                rp::Workbook::UpdateGuard guard(host->ReportTemplate());
                ws->setBandDataSet(b, set->name());
            }
        } else if (set) {
            const QPoint screen = host->GridToScreen(pos);
            int direction = 0;
            bool codes = false;
            // The question comes before anything is written, so cancelling leaves the template as
            // it was.
            if (AskDropAction(screen.x(), screen.y(), false, true, direction, codes) != mrOk)
                return false;
            vertical = direction == 1;
            FillDetailBand(sel.left, sel.top, sel.right, sel.bottom, vertical, set);
        }
    }
    // The sheet is looked up again because a dialog may have run and a band may have been added
    // since the first lookup.
    ws = designerSheet(*host);
    const int index = ws ? ws->ensureRange(sel) : -1;
    if (index < 0)
        return false;
    // Several references go out as one table record from the range's top-left cell, laid along the
    // band's direction. Otherwise only the first is written, and an empty list gives an empty
    // string.
    if (several) {
        const rp::Rect cell = ws->range(index).rect;
        WriteDropTable({refs}, cell.left, cell.top, vertical);
        return true;
    }
    rp::Workbook::UpdateGuard guard(host->ReportTemplate());
    ws->setValue(index, rp::CellValue::string(refs.value(0)));
    return true;
}

TExAlgoritm::TExAlgoritm(const TAlgClassInfo &info) : TAlgoritm(info) {}

// Finds the parameter's set by tag or creates it, then redefines its fields. Searching by tag
// rather than by name lets an existing set be renamed when LinkToPsp switches between passport and
// parameter number.
rp::DataSet *TExAlgoritm::MakeParamDataSet(const TAlgParam &p, const QString &prefix,
                                           const std::vector<TBandField> &fields) {
    const QString name = prefix + (LinkToPsp ? PasspRefIdent(p) : QString::number(p.ParamID));
    rp::DataSet *d = DataSetOf(p);
    if (!d)
        d = AddDataSet(name, p);
    else if (d->name() != name && AlgHost())
        AlgHost()->ResultDataSets().rename(d, name);
    if (!d)
        return nullptr;
    // The set is closed before its fields change and closed again after creation, so callers get a
    // defined but inactive set. ReopenDataSets opens it.
    d->close();
    d->clearFields();
    for (const TBandField &f : fields)
        d->addField(QString::fromLatin1(f.Name), f.Type, f.Size);
    d->createDataSet();
    d->close();
    return d;
}

void TExAlgoritm::ReopenDataSets() {
    for (rp::DataSet *d : DataSets) {
        d->close();
        d->createDataSet();
        d->open();
    }
}

// Brings sets and aliases in line with the current parameters in two passes. The first matches old
// sets by name and refreshes their tags; it must come first, because the second finds sets by tag
// and would otherwise miss those whose Ident has changed.
void TExAlgoritm::UpdateParamDataSets(const QString &prefix, const std::vector<TBandField> &fields) {
    TAlgHost *h = AlgHost();
    if (!h)
        return;
    if (!AliasNode)
        AliasNode = &h->Aliases().addRoot(AlgName);
    AliasNode->deleteChildren();
    AliasNode->setAlias(AlgName);
    // The index moves on only when a set is kept, since erasing brings the next one into the same
    // position.
    for (size_t i = 0; i < DataSets.size();) {
        rp::DataSet *d = DataSets[i];
        const TAlgParam *owner = nullptr;
        // Both name forms are accepted, so a set survives a change of LinkToPsp and is renamed in
        // the second pass.
        for (const TAlgParam &p : DBParams)
            if (d->name() == prefix + PasspRefIdent(p) || d->name() == prefix + QString::number(p.ParamID)) {
                owner = &p;
                break;
            }
        if (owner) {
            d->setTag(owner->Ident);
            ++i;
        } else {
            h->ResultDataSets().remove(d);
            DataSets.erase(DataSets.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (const TAlgParam &p : DBParams) {
        rp::DataSet *d = MakeParamDataSet(p, prefix, fields);
        if (!d)
            continue;
        rp::AliasNode &n = AliasNode->addChild(ParamRef(p), rp::AliasType::Folder);
        // Fields and outputs are paired by position and the shorter list ends the loop, so the
        // field list must follow the order of GetOuts().
        for (size_t f = 0; f < fields.size() && f < GetOuts().size(); ++f)
            n.addDataField(GetOuts()[f].ShortName, d->name() + "." + fields[f].Name);
    }
}

TExAlgoritm::~TExAlgoritm() {
    FreeDataSets();
    if (AliasNode)
        if (TAlgHost *host = AlgHost())
            host->Aliases().remove(AliasNode);
    AliasNode = nullptr;
}

// The registry owns the sets, so they are removed there. Without a host only the pointers are
// dropped.
void TExAlgoritm::FreeDataSets() {
    TAlgHost *host = AlgHost();
    for (rp::DataSet *d : DataSets)
        if (host)
            host->ResultDataSets().remove(d);
    DataSets.clear();
}

rp::DataSet *TExAlgoritm::DataSetOf(const TAlgParam &param) const {
    for (rp::DataSet *d : DataSets)
        if (d->tag() == param.Ident)
            return d;
    return nullptr;
}

// The tag is set at once so that DataSetOf can find the new set.
rp::DataSet *TExAlgoritm::AddDataSet(const QString &name, const TAlgParam &param) {
    rp::DataSet *d = CreateResultDataSet(name);
    if (d) {
        d->setTag(param.Ident);
        DataSets.push_back(d);
    }
    return d;
}

// The inner braces set a band field's reference apart from the plain bracketed form. Items other
// than outputs are left to the base class.
QString TExAlgoritm::GetOutRefText(const QTreeWidgetItem *item) const {
    if (ItemKind(item) != ikOut)
        return TAlgoritm::GetOutRefText(item);
    const TAlgParam *p = const_cast<TExAlgoritm *>(this)->FindParamByItem(item->parent());
    if (!p)
        return {};
    return "[{" + AlgName + "." + ParamRef(*p) + "." + item->text(0) + "}]";
}

TAlgParam *TExAlgoritm::paramOfItem(QTreeWidgetItem *item) {
    if (ItemKind(item) == ikParam)
        return FindParamByItem(item);
    if (ItemKind(item) == ikOut)
        return FindParamByItem(item->parent());
    return nullptr;
}

// A parameter can be dropped only if it has outputs below it. Common outputs need just a cell,
// while the others also need either no band or a detail band that is unbound or belongs to the
// same parameter.
bool TExAlgoritm::CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    if (!((kind == ikParam && item->childCount() > 0) || kind == ikOut || kind == ikCommonOut))
        return false;
    TAlgHost *host = AlgHost();
    if (!host || !host->CellHasItemAt(pos.x(), pos.y()))
        return false;
    if (kind == ikCommonOut)
        return true;
    const TAlgParam *param = paramOfItem(item);
    rp::Worksheet *ws = designerSheet(*host);
    if (!param || !ws)
        return false;
    const int b = bandAt(*ws, host->LastSelection());
    if (b < 0)
        return true;
    const rp::Band &band = ws->bands()[static_cast<size_t>(b)];
    if (band.className != rp::kDetailBandClass)
        return false;
    if (band.dataSet.isEmpty())
        return true;
    const rp::DataSet *d = host->ResultDataSets().find(band.dataSet);
    // A band naming a set that is not registered is accepted, and the drop then binds it anew.
    return !d || d->tag() == param->Ident;
}

bool TExAlgoritm::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    if (kind != ikParam && kind != ikOut && kind != ikCommonOut)
        return false;
    bool band = kind == ikParam;
    if (kind == ikOut) {
        const auto &outs = GetOuts();
        for (size_t i = 0; i < outs.size(); ++i)
            if (outs[i].ShortName == item->text(0)) {
                // The leading outputs, up to GetBandOutsCount(), vary by row and need a band. With
                // a count of 3, index 2 needs one and index 3 goes into a plain cell.
                band = static_cast<int>(i) < GetBandOutsCount();
                break;
            }
    }
    // Without a band no set is passed on, so the drop does not touch any binding.
    const TAlgParam *param = band ? paramOfItem(item) : nullptr;
    QStringList refs;
    if (kind == ikParam)
        for (int i = 0; i < item->childCount(); ++i)
            refs << GetOutRefText(item->child(i));
    else
        refs << GetOutRefText(item);
    return DropOnSetBand(pos, param ? DataSetOf(*param) : nullptr, band, refs, kind == ikParam);
}

void TExAlgoritm::ClearResults() {
    for (rp::DataSet *d : DataSets)
        if (d->active()) {
            // A pending edit is dropped before closing. The set stays registered, so bands and
            // aliases that name it still work.
            d->cancel();
            d->close();
        }
}

void TExAlgoritm::UpdateCellRefs() {
    TAlgoritm::UpdateCellRefs();
    UpdateBandAliases();
}

// The detail-band dialog ---------------------------------------------------------------------------

TfrmAddDetailBand::TfrmAddDetailBand(QWidget *parent) : QDialog(parent) {
    setObjectName("frmAddDetailBand");
    setWindowTitle(QStringLiteral("Добавить DetailBand"));
    auto *lay = new QVBoxLayout(this);
    auto *prompt = new QLabel(QStringLiteral("Выберите элемент, которому будет соответствовать бэнд:"), this);
    ElTrAlgs = new QTreeWidget(this);
    ElTrAlgs->setObjectName("ElTrAlgs");
    ElTrAlgs->setHeaderHidden(true);
    ElTrAlgs->setColumnCount(1);
    lay->addWidget(prompt);
    lay->addWidget(ElTrAlgs, 1);
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCncl, false));
    BtnOk->setObjectName("BtnOk");
    BtnCncl->setObjectName("BtnCncl");
    BtnOk->setEnabled(false);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmAddDetailBand::BtnOkClick);
    connect(ElTrAlgs, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { BtnOk->setEnabled(current != nullptr); });
    resize(320, 300);
    // Without a report the list stays empty and OK stays disabled.
    if (!CurrentReport)
        return;
    static const QStringList single = {"TSwitchSelection", "TValueList", "TAverageTable"};
    for (TAlgoritm *a : CurrentReport->Algoritms) {
        auto *ex = dynamic_cast<TExAlgoritm *>(a);
        // Listed are three classes by name and those whose direct parent class is TExAlgoritm; a
        // deeper descendant would not appear by itself.
        const bool listed = single.contains(a->ClassName()) ||
                            (ex && a->ClassInfo().ParentClass == QStringLiteral("TExAlgoritm"));
        if (!listed)
            continue;
        auto *root = new QTreeWidgetItem(ElTrAlgs, {a->AlgName});
        SetItemData(root, a);
        SetItemImage(root, ItemImage(a->TreeItem));
        if (ex)
            for (const TAlgParam &p : a->DBParams) {
                auto *c = new QTreeWidgetItem(root, {ParamItemText(p)});
                SetItemData(c, a);
                SetItemImage(c, ParamImageIndex(p.PasType));
                // The Ident is stored rather than a pointer, and BtnOkClick searches the
                // parameters for it again.
                c->setData(0, kParamIdentRole, QVariant::fromValue(static_cast<qlonglong>(p.Ident)));
            }
        root->setExpanded(true);
    }
    // The dialog opens with nothing chosen, so OK becomes available only after a selection.
    ElTrAlgs->setCurrentItem(nullptr);
    BtnOk->setEnabled(false);
}

// A parameter row yields that parameter's set and a single-set algorithm yields its own. The root
// row of a TExAlgoritm yields none, so its band is added unbound. The band is horizontal over the
// selected rows.
void TfrmAddDetailBand::BtnOkClick() {
    QTreeWidgetItem *item = ElTrAlgs->currentItem();
    TAlgHost *host = AlgHost();
    if (!item || !host || !designerSheet(*host))
        return;
    auto *a = static_cast<TAlgoritm *>(ItemData(item));
    rp::DataSet *d = nullptr;
    if (auto *ex = dynamic_cast<TExAlgoritm *>(a)) {
        const QVariant ident = item->data(0, kParamIdentRole);
        if (ident.isValid())
            for (const TAlgParam &p : ex->DBParams)
                if (p.Ident == static_cast<std::intptr_t>(ident.toLongLong()))
                    d = ex->DataSetOf(p);
    } else if (a) {
        d = a->SingleResultDataSet();
    }
    const rp::Rect sel = host->LastSelection();
    if (rp::BandClassRegistry::find(rp::kDetailBandClass)) {
        rp::Template &t = host->ReportTemplate();
        rp::Workbook::UpdateGuard guard(t);
        const int sheet = host->DesignerWorksheet();
        const int band = t.addBand(sheet, rp::kDetailBandClass, rp::BandOrientation::Horizontal, sel.top, sel.bottom);
        if (band >= 0 && d)
            t.worksheet(sheet).setBandDataSet(band, d->name());
    }
    done(mrOk);
}

// Any other way of closing, Escape included, is reported as mrCancel, so callers have two results
// to handle.
int AskDetailBand() {
    TfrmAddDetailBand dlg(RpMain);
    const int r = dlg.exec();
    return r == mrOk ? mrOk : mrCancel;
}

} // namespace jreports
