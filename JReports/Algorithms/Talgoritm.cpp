/*
 * Holds the behaviour common to report algorithms: tree items, parameters, output references, the
 * XML form, drops onto template cells and the registry that creates algorithms by class name.
 * Database and interval settings come from the algorithm itself or, when inherited, from its
 * branch or report, and the parameters are then refreshed through the loaded access libraries.
 * Cells name a parameter by id or by passport depending on LinkToPsp, so a switch of that setting
 * leads to the cell texts being rewritten. References are looked up through an index that has to
 * be invalidated when parameters change. The template and grid are reached through the host set
 * with SetAlgHost, and without one the cell operations do nothing.
 */
#include "Talgoritm.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpxml.h"
#include "Treport.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/Report/Template.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>

namespace jreports {

namespace rp = platform::report;

// Items ------------------------------------------------------------------------------------------

int ItemKind(const QTreeWidgetItem *item) {
    // A null item gives 0, and so does an item whose kind was never set, because an invalid
    // QVariant converts to 0.
    return item ? item->data(0, kItemKindRole).toInt() : 0;
}

void SetItemKind(QTreeWidgetItem *item, int kind) {
    item->setData(0, kItemKindRole, kind);
}

void *ItemData(const QTreeWidgetItem *item) {
    // The pointer is kept as a plain integer without type or ownership. Only the item's kind tells
    // what it may be cast to, so kind and data must be set together.
    return item ? reinterpret_cast<void *>(item->data(0, kItemDataRole).value<quintptr>()) : nullptr;
}

void SetItemData(QTreeWidgetItem *item, const void *data) {
    item->setData(0, kItemDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

TAlgoritm *ItemAlgorithm(const QTreeWidgetItem *item) {
    const int k = ItemKind(item);
    // The range test needs the kinds from ikAlgorithm to ikCommonOut to stay contiguous and to
    // store a TAlgoritm pointer. A new kind placed between them must store one as well.
    return k >= ikAlgorithm && k <= ikCommonOut ? static_cast<TAlgoritm *>(ItemData(item)) : nullptr;
}

TAlgBranch *ItemBranch(const QTreeWidgetItem *item) {
    return ItemKind(item) == ikBranch ? static_cast<TAlgBranch *>(ItemData(item)) : nullptr;
}

int ItemImage(const QTreeWidgetItem *item) {
    const QVariant v = item ? item->data(0, kItemImageRole) : QVariant();
    // An item without an image gives -1, not the 0 that toInt would return, since 0 is itself a
    // valid index.
    return v.isValid() ? v.toInt() : -1;
}

void SetItemImage(QTreeWidgetItem *item, int index) {
    item->setData(0, kItemImageRole, index);
    // The index is stored even when there is no host to supply the picture. A negative index sets
    // an empty icon, which removes an earlier one.
    const TAlgHost *host = AlgHost();
    item->setIcon(0, host && index >= 0 ? host->TreeImage(index) : QIcon());
}

// Left to the QTreeWidgetItem destructor, the children would be deleted only after release() had
// destroyed the object this item owns.
TRpTreeItem::~TRpTreeItem() {
    // The children go first: an algorithm below a branch may still look at its branch.
    qDeleteAll(takeChildren());
    release();
}

// Both pointers are cleared, so a second call, such as the destructor's after an explicit release,
// does nothing. Without a deleter the object is let go but not destroyed.
void TRpTreeItem::release() {
    if (owned_ && deleter_)
        deleter_(owned_);
    owned_ = nullptr;
    deleter_ = nullptr;
}

// Host ---------------------------------------------------------------------------------------------

namespace {
// Returning a reference to a local static lets SetAlgHost write to it, and it is initialised on
// first use whatever the order in which other files set up their statics.
TAlgHost *&hostRef() {
    static TAlgHost *h = nullptr;
    return h;
}

// The TAlgParam constructor increments before reading, so the first Ident is 1. Being atomic, the
// counter gives distinct numbers to parameters created in different threads.
std::atomic<std::intptr_t> &paramIdents() {
    static std::atomic<std::intptr_t> n{0};
    return n;
}

// Suspends a tree's painting for a scope, resumed on every exit.
class TreeUpdates {
  public:
    // The earlier state is remembered so that scopes can nest: an inner one finds painting already
    // off and leaves it off for the outer one to resume.
    explicit TreeUpdates(QTreeWidget *tree) : tree_(tree), was_(tree && tree->updatesEnabled()) {
        if (tree_)
            tree_->setUpdatesEnabled(false);
    }
    ~TreeUpdates() {
        if (tree_ && was_)
            tree_->setUpdatesEnabled(true);
    }

  private:
    QTreeWidget *tree_;
    bool was_;
};

// Library texts arrive in code page 1251, and a null pointer becomes an empty string.
QString fromLib(const char *text) {
    return text ? platform::qFromCp1251(text) : QString();
}

bool boundaryBefore(const QString &t, qsizetype pos) {
    if (pos == 0)
        return true;
    const QChar c = t[pos - 1];
    return !(c.isLetterOrNumber() || c == u'_');
}

// Only a digit rules out a match here: "Алг1.П1" must not be found inside "Алг1.П12", while the
// point that follows it in "Алг1.П1.X" is the normal case.
bool boundaryAfter(const QString &t, qsizetype end) {
    return end >= t.size() || !t[end].isDigit();
}

// Replaces every occurrence of 'from' that no letter, digit or '_' precedes and no digit follows.
bool replaceBounded(QString &text, const QString &from, const QString &to) {
    bool changed = false;
    qsizetype pos = 0;
    // After a replacement the search goes on behind the new text, so a replacement that contains
    // 'from' is not replaced again. After a refused match it moves on by a single character.
    // 'from' must not be empty, or the search would keep matching.
    while ((pos = text.indexOf(from, pos)) >= 0) {
        if (boundaryBefore(text, pos) && boundaryAfter(text, pos + from.size())) {
            text.replace(pos, from.size(), to);
            pos += to.size();
            changed = true;
        } else {
            ++pos;
        }
    }
    return changed;
}
} // namespace

TAlgHost *AlgHost() {
    return hostRef();
}

// Only the pointer is stored, so the caller keeps ownership. Null puts the algorithms back to
// working without a host.
void SetAlgHost(TAlgHost *host) {
    hostRef() = host;
}

// The host is remembered, so the destructor undoes these steps on the same host even if SetAlgHost
// is called in between.
TCellRewriteBracket::TCellRewriteBracket() : host_(AlgHost()) {
    if (host_) {
        host_->SetSelectionHandlerAttached(false);
        host_->ReportTemplate().beginUpdate();
    }
}

// The steps are undone in reverse order: whatever endUpdate sets off in the template still finds
// the selection handler detached.
TCellRewriteBracket::~TCellRewriteBracket() {
    if (host_) {
        host_->ReportTemplate().endUpdate();
        host_->SetSelectionHandlerAttached(true);
    }
}

// Parameters and references ------------------------------------------------------------------------

TAlgParam::TAlgParam() : Ident(++paramIdents()) {}

// Id 15 gives "П15". The letter is Cyrillic, and FindParamByRef recognises a reference by id from
// it, so the two must change together.
QString ParamRefText(const TAlgParam &p) {
    return QStringLiteral("П") + QString::number(p.ParamID);
}

// Station 1, type 2, group 3 and passport 40 give "С1Т2Г3И40". The leading Cyrillic letter is what
// FindParamByRef takes as the sign of a passport reference.
QString PasspRefText(const TAlgParam &p) {
    return QStringLiteral("С%1Т%2Г%3И%4").arg(p.StnId).arg(p.PasType).arg(p.GrpId).arg(p.PspId);
}

QString TURefText(const TTU &tu) {
    return QStringLiteral("С%1К%2Т%3").arg(tu.StnId).arg(tu.JLgAddr).arg(tu.TUAddr);
}

// The form with a Latin letter: id 15 gives "P15". FindParamByRef does not accept it, since it
// tests for the Cyrillic letters.
QString ParamRefIdent(const TAlgParam &p) {
    return QStringLiteral("P") + QString::number(p.ParamID);
}

QString PasspRefIdent(const TAlgParam &p) {
    return QStringLiteral("S%1T%2G%3I%4").arg(p.StnId).arg(p.PasType).arg(p.GrpId).arg(p.PspId);
}

QString TURefIdent(const TTU &tu) {
    return QStringLiteral("S%1K%2T%3").arg(tu.StnId).arg(tu.JLgAddr).arg(tu.TUAddr);
}

// Splits at the first point: "П15.X" gives "П15" and "X", and any further point stays in outName.
// Without a point both outputs keep their values, which is why the callers pass in empty strings.
void SplitOutRef(const QString &rest, QString &paramRef, QString &outName) {
    const qsizetype point = rest.indexOf(u'.');
    if (point < 0)
        return;
    paramRef = rest.left(point);
    outName = rest.mid(point + 1);
}

// Types 1 to 10 map to images 2 to 11. Any other type gives -1, which SetItemImage shows as no
// icon.
int ParamImageIndex(int pasType) {
    return pasType >= 1 && pasType <= 10 ? pasType + 1 : -1;
}

QString ParamItemText(const TAlgParam &p) {
    return p.PasFullName.isEmpty() ? p.PasCipherName : p.PasFullName;
}

// The algorithm ------------------------------------------------------------------------------------

TAlgoritm::TAlgoritm(const TAlgClassInfo &info)
    : VisOuts(info.Outs.size(), false), VisCommonOuts(info.CmnOuts.size(), false), info_(info) {
    InitIntervalSetting(Interval);
}

// The report must not keep a pointer to a destroyed algorithm. The derived part is already gone at
// this point, so virtual calls made from RemoveAlgorithm reach only the versions of this class.
TAlgoritm::~TAlgoritm() {
    if (Report)
        Report->RemoveAlgorithm(this);
}

QVariant TAlgoritm::GetOutValue(const QString &) {
    return EmptyDataSymb;
}

// Relies on a class listing the interval's begin and end as its first two common outputs, in that
// order. For any other name it returns false and leaves the answer alone, so the caller can go on
// to its own outputs.
bool TAlgoritm::IntervalOutValue(const QString &rest, double begin, double end, QVariant &answer) const {
    const auto &cmn = GetCmnOuts();
    if (cmn.size() > 0 && rest == cmn[0].ShortName)
        answer = begin;
    else if (cmn.size() > 1 && rest == cmn[1].ShortName)
        answer = end;
    else
        return false;
    return true;
}

// The two results are independent: a known parameter with an unknown output name returns the
// parameter with out at -1, so a caller has to test both. For an unknown parameter the result is
// null and the message from FindParamByRef becomes the answer.
const TAlgParam *TAlgoritm::ResolveOutRef(const QString &rest, int &out, QVariant &answer) {
    QString ref, name, message;
    SplitOutRef(rest, ref, name);
    out = -1;
    const auto &outs = GetOuts();
    for (size_t i = 0; i < outs.size(); ++i)
        if (outs[i].ShortName == name) {
            out = static_cast<int>(i);
            break;
        }
    const TAlgParam *p = FindParamByRef(ref, message);
    if (!p)
        answer = message;
    return p;
}

QVariant TAlgoritm::NoResultValue() {
    return EmptyDataSymb;
}

// Negative codes count as errors, except -15, which passes without an entry. Each function name is
// logged once per log object, so a failure repeated over many databases gives one entry; a later,
// different error of the same function is not logged either.
void TArchiveCallLog::Check(const char *function, int32_t code) {
    if (code >= 0 || code == -15)
        return;
    const QString name = QString::fromLatin1(function);
    if (logged_.contains(name))
        return;
    logged_.insert(name);
    RegisterReportEvent(evDebug, QStringLiteral("Ошибка при вызове функции ") + name + QStringLiteral(" в алгоритме '") +
                                     alg_.AlgName + "': " + QString::fromStdString(TPRACCESS::ErrorText(code)) + "!");
}

// Makes one call per database with all of that database's parameters. If parameters 1 and 3 lie in
// A and 2 lies in B, the call runs for A with {1, 3} and then for B with {2}; the ids keep the
// order of DBParams.
void TAlgoritm::CallPerDatabase(TArchiveCallLog &log, const char *function, const TDatabaseCall &call) const {
    for (const QString &alias : GetParamAliases()) {
        // Cancelling takes effect between databases; a call that has already started runs to its
        // end.
        if (BuildCancelled)
            break;
        std::vector<int32_t> ids;
        for (const TAlgParam &p : DBParams)
            if (p.DBAlias == alias)
                ids.push_back(p.ParamID);
        if (ids.empty())
            continue;
        const std::string reader = platform::qToCp1251(alias);
        // The call receives bare pointers into reader and ids, which are valid only until it
        // returns.
        log.Check(function, call(alias, reader.c_str(), static_cast<int32_t>(ids.size()), ids.data()));
    }
}

QString TAlgoritm::GetOutRefText(const QTreeWidgetItem *item) const {
    switch (ItemKind(item)) {
    case ikOut: {
        // The parameter is found through the parent item, so an output item that is not placed
        // below one of this algorithm's parameters gives an empty text. The cast is needed because
        // the lookup returns a writable pointer; nothing is changed here.
        const TAlgParam *p = const_cast<TAlgoritm *>(this)->FindParamByItem(item->parent());
        if (!p)
            return {};
        return "[" + AlgName + "." + ParamRef(*p) + "." + item->text(0) + "]";
    }
    case ikCommonOut:
        return "[" + AlgName + "." + item->text(0) + "]";
    default:
        return {};
    }
}

// Takes the lowest free number: with X1 and X3 in use, the name becomes X2. The algorithm's own
// present name does not count as used.
void TAlgoritm::MakeUniqueName(const std::vector<TAlgoritm *> &algorithms) {
    const QString base = GetShortName();
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        const bool used = std::any_of(algorithms.begin(), algorithms.end(),
                                      [&](const TAlgoritm *a) { return a != this && a->AlgName == name; });
        if (!used) {
            AlgName = name;
            return;
        }
    }
}

void TAlgoritm::addOutChildren(QTreeWidgetItem *parent, int kind, bool common) const {
    const auto &outs = common ? GetCmnOuts() : GetOuts();
    const auto &vis = common ? VisCommonOuts : VisOuts;
    for (size_t i = 0; i < outs.size(); ++i) {
        // An output without a flag of its own counts as hidden, which covers a flag list shorter
        // than the output list.
        if (i >= vis.size() || !vis[i])
            continue;
        auto *it = new QTreeWidgetItem(parent, {outs[i].ShortName, outs[i].Caption});
        SetItemKind(it, kind);
        SetItemData(it, this);
    }
}

// With a parent the items go below it and the tree argument is not used; without one they become
// top-level items of the tree. The flag 'all' includes outputs that are not marked visible.
void TAlgoritm::AddOutItems(QTreeWidget *tree, QTreeWidgetItem *parent, bool all) const {
    const auto &outs = GetOuts();
    for (size_t i = 0; i < outs.size(); ++i) {
        if (!all && (i >= VisOuts.size() || !VisOuts[i]))
            continue;
        auto *it = parent ? new QTreeWidgetItem(parent, {outs[i].ShortName, outs[i].Caption})
                          : new QTreeWidgetItem(tree, {outs[i].ShortName, outs[i].Caption});
        SetItemKind(it, ikOut);
        SetItemData(it, this);
    }
}

void TAlgoritm::AddCmnOutItems(QTreeWidget *tree, QTreeWidgetItem *parent, bool all) const {
    const auto &outs = GetCmnOuts();
    for (size_t i = 0; i < outs.size(); ++i) {
        if (!all && (i >= VisCommonOuts.size() || !VisCommonOuts[i]))
            continue;
        auto *it = parent ? new QTreeWidgetItem(parent, {outs[i].ShortName, outs[i].Caption})
                          : new QTreeWidgetItem(tree, {outs[i].ShortName, outs[i].Caption});
        SetItemKind(it, ikCommonOut);
        SetItemData(it, this);
    }
}

void TAlgoritm::ShowInTree() {
    ShowAlgItem([this] {
        const QPalette pal = QApplication::palette();
        for (TAlgParam &p : DBParams) {
            auto *it = new QTreeWidgetItem(TreeItem, {ParamItemText(p)});
            it->setForeground(0, QColor(0, 0, 128));
            it->setBackground(0, pal.color(QPalette::Base));
            SetItemKind(it, ikParam);
            SetItemData(it, this);
            SetItemImage(it, ParamImageIndex(p.PasType));
            // FindParamByItem depends on this link. ShowAlgItem has just deleted the previous
            // items, so it must be renewed on each display.
            p.Item = it;
            AddOutItems(nullptr, it, false);
        }
    });
}

// Does the part of the display that does not depend on the class, and leaves the remaining
// children to the callback. The old child items are deleted before the callback runs, so it must
// replace any pointer still kept to them.
void TAlgoritm::ShowAlgItem(const std::function<void()> &children, bool allCommon) {
    if (!TreeItem)
        return;
    TreeUpdates updates(TreeItem->treeWidget());
    TreeItem->setText(0, AlgName);
    QFont f = TreeItem->font(0);
    f.setBold(true);
    f.setItalic(false);
    TreeItem->setFont(0, f);
    SetItemKind(TreeItem, ikAlgorithm);
    SetItemData(TreeItem, this);
    SetItemImage(TreeItem, GetImageIndex());
    qDeleteAll(TreeItem->takeChildren());
    for (int c = 1; c < TreeItem->columnCount(); ++c)
        TreeItem->setText(c, QString());
    TreeItem->setText(1, GetCaption());
    AddCmnOutItems(nullptr, TreeItem, allCommon);
    children();
}

// Writes only the settings in effect: an inherited database leaves out LinkToPsp and DBAlias, and
// the interval is stored as a period when inherited or as its own borders otherwise.
void TAlgoritm::SaveToXml(pugi::xml_node node) const {
    xml::setBool(node, "InheritDBAl", InheritDBAl);
    if (!InheritDBAl) {
        xml::setBool(node, "LinkToPsp", LinkToPsp);
        if (!LinkToPsp)
            xml::setText(node, "DBAlias", DBAlias);
    }
    xml::setBool(node, "InheritIntrv", InheritIntrv);
    if (InheritIntrv)
        SavePeriodToXml(Period, node);
    else
        SaveIntervalToXml(Interval, node);
    pugi::xml_node params = node.append_child("DBParams");
    for (const TAlgParam &p : DBParams) {
        pugi::xml_node e = params.append_child("DBParam");
        // The fields that identify a parameter depend on LinkToPsp, so LoadFromXml has to settle
        // that setting before it reads the list.
        if (LinkToPsp) {
            xml::setInt(e, "StnId", p.StnId);
            xml::setInt(e, "GrpId", p.GrpId);
            xml::setInt(e, "PspId", p.PspId);
        } else {
            xml::setInt(e, "ParamID", p.ParamID);
        }
        xml::setInt(e, "PasType", p.PasType);
        xml::setText(e, "PasCipherName", p.PasCipherName);
        xml::setText(e, "PasFullName", p.PasFullName);
        xml::setSingle(e, "UpValue", p.UpValue);
        xml::setSingle(e, "DownValue", p.DownValue);
        xml::setSingle(e, "UpDeadBand", p.UpDeadBand);
        xml::setSingle(e, "DownDeadBand", p.DownDeadBand);
    }
    SaveVisibleToXml(node);
}

// Outputs are stored by short name, not by position, so a class may gain or reorder outputs and
// existing reports still load. Renaming a ShortName loses its saved mark.
void TAlgoritm::SaveVisibleToXml(pugi::xml_node node) const {
    pugi::xml_node vis = node.append_child("VisOuts");
    for (size_t i = 0; i < GetOuts().size() && i < VisOuts.size(); ++i)
        if (VisOuts[i])
            vis.append_child("Out").text().set(GetOuts()[i].ShortName.toUtf8().constData());
    pugi::xml_node cvis = node.append_child("VisCommonOuts");
    for (size_t i = 0; i < GetCmnOuts().size() && i < VisCommonOuts.size(); ++i)
        if (VisCommonOuts[i])
            cvis.append_child("CmnOut").text().set(GetCmnOuts()[i].ShortName.toUtf8().constData());
}

namespace {
void readVisible(const pugi::xml_node &node, const char *listName, const char *itemName,
                 const std::vector<TAlgOut> &outs, std::vector<bool> &visible) {
    const pugi::xml_node list = node.child(listName);
    // Without the list element the flags stay as they are, whereas an element with no entries
    // hides every output. Names that match no output are passed over.
    if (!list)
        return;
    std::fill(visible.begin(), visible.end(), false);
    for (pugi::xml_node o = list.child(itemName); o; o = o.next_sibling(itemName)) {
        const QString text = QString::fromUtf8(o.text().get());
        for (size_t i = 0; i < outs.size() && i < visible.size(); ++i)
            if (outs[i].ShortName == text) {
                visible[i] = true;
                break;
            }
    }
}
} // namespace

void TAlgoritm::LoadFromXml(const pugi::xml_node &node, bool readName) {
    if (readName && node.attribute("AlgName"))
        AlgName = xml::text(node.attribute("AlgName"));
    xml::readBool(node, "InheritDBAl", InheritDBAl);
    if (!InheritDBAl) {
        // Reset first, so that the result does not depend on what the algorithm held before when
        // the file has no such value.
        LinkToPsp = false;
        xml::readBool(node, "LinkToPsp", LinkToPsp);
        if (!LinkToPsp)
            xml::readText(node, "DBAlias", DBAlias);
    }
    xml::readBool(node, "InheritIntrv", InheritIntrv);
    if (InheritIntrv)
        LoadPeriodFromXml(Period, node);
    else
        LoadIntervalFromXml(Interval, node);
    // The effective value, which may come from the branch or report, decides which fields are read
    // below. An inheriting algorithm therefore needs its Branch or Report set before it is loaded.
    LinkToPsp = ResolveLinkToPsp(InheritDBAl);
    if (!LinkToPsp)
        DBAlias = ResolveDBAlias(InheritDBAl);
    // The parameters are gathered in a local list, so an exception from a bad value leaves the
    // previous DBParams in place. The settings read above have been replaced by then.
    std::vector<TAlgParam> params;
    for (pugi::xml_node e = node.child("DBParams").child("DBParam"); e; e = e.next_sibling("DBParam")) {
        TAlgParam p;
        if (LinkToPsp) {
            xml::readByte(e, "StnId", p.StnId);
            xml::readByte(e, "GrpId", p.GrpId);
            // Read into a wider integer so that a value out of range can be refused; cast
            // directly, 65537 would silently become 1.
            int32_t psp = p.PspId;
            if (xml::readInt(e, "PspId", psp)) {
                if (psp < 0 || psp > 65535)
                    throw xml::EXmlValue("PspId");
                p.PspId = static_cast<uint16_t>(psp);
            }
        } else {
            p.DBAlias = DBAlias;
            xml::readInt(e, "ParamID", p.ParamID);
        }
        xml::readByte(e, "PasType", p.PasType);
        xml::readText(e, "PasCipherName", p.PasCipherName);
        xml::readText(e, "PasFullName", p.PasFullName);
        xml::readSingle(e, "UpValue", p.UpValue);
        xml::readSingle(e, "DownValue", p.DownValue);
        xml::readSingle(e, "UpDeadBand", p.UpDeadBand);
        xml::readSingle(e, "DownDeadBand", p.DownDeadBand);
        // A successful lookup overwrites the names just read from the file. If the lookup is not
        // possible, the stored names stay and the parameter can still be shown.
        if (LinkToPsp)
            RefreshParamByPassport(p);
        else
            RefreshParamByID(p);
        params.push_back(std::move(p));
    }
    DBParams = std::move(params);
    // FindParamByRef notices a changed count by itself, but with an equal count the old index
    // would pass for current and a newly loaded parameter would be missed.
    InvalidateParamIndex();
    LoadVisibleFromXml(node);
}

void TAlgoritm::LoadVisibleFromXml(const pugi::xml_node &node) {
    readVisible(node, "VisOuts", "Out", GetOuts(), VisOuts);
    readVisible(node, "VisCommonOuts", "CmnOut", GetCmnOuts(), VisCommonOuts);
}

// Enters each parameter under its id and under its passport, so both forms of reference are found
// whatever LinkToPsp says. The keys are kept beside the index to reveal a parameter that has
// changed since.
void TAlgoritm::rebuildIndex() {
    index_.clear();
    index_.reserve(static_cast<qsizetype>(DBParams.size() * 2));
    indexedKeys_.clear();
    for (int i = 0; i < static_cast<int>(DBParams.size()); ++i) {
        const TAlgParam &p = DBParams[static_cast<size_t>(i)];
        indexedKeys_.push_back(keyOf(p));
        // Among parameters with the same reference the first one wins, as it would in a search
        // from front to back.
        for (const QString &ref : {ParamRefText(p), PasspRefText(p)})
            if (!index_.contains(ref))
                index_.insert(ref, i);
    }
    indexedCount_ = DBParams.size();
    indexValid_ = true;
}

// Returns a pointer into DBParams, valid until that list is changed. The message is written only
// on failure. A reference that starts with neither of the two letters fails without a lookup.
TAlgParam *TAlgoritm::FindParamByRef(const QString &reference, QString &message) {
    const bool byId = reference.startsWith(QStringLiteral("П"));
    const bool byPassport = reference.startsWith(QStringLiteral("С"));
    if (byId || byPassport) {
        if (!indexValid_ || indexedCount_ != DBParams.size())
            rebuildIndex();
        auto lookup = [&]() -> TAlgParam * {
            const auto it = index_.constFind(reference);
            if (it == index_.constEnd() || it.value() >= static_cast<int>(DBParams.size()))
                return nullptr;
            const size_t i = static_cast<size_t>(it.value());
            TAlgParam &p = DBParams[i];
            // Unchanged since it was indexed: its reference is still the one found.
            return i < indexedKeys_.size() && keyOf(p) == indexedKeys_[i] ? &p : nullptr;
        };
        if (TAlgParam *p = lookup())
            return p;
        // The index is rebuilt only when it holds the reference but the parameter behind it has
        // changed. An unknown reference fails without a rebuild, so code that changes a
        // parameter's id or passport in place has to call InvalidateParamIndex for the new
        // reference to be found.
        if (index_.contains(reference)) {
            // A parameter changed under the index: once more over a fresh one.
            rebuildIndex();
            if (TAlgParam *p = lookup())
                return p;
        }
    }
    message = QStringLiteral("Параметр ") + reference + QStringLiteral(" в алгоритме ") + AlgName +
              QStringLiteral(" не найден");
    return nullptr;
}

TAlgParam *TAlgoritm::FindParamByItem(const QTreeWidgetItem *item) {
    // Refused here because a null item would otherwise match a parameter whose Item is null.
    if (!item)
        return nullptr;
    for (TAlgParam &p : DBParams)
        if (p.Item == item)
            return &p;
    return nullptr;
}

// Tries the text as the name of a direct child first, which covers common outputs, and only then
// as a parameter reference and an output joined by a point. If neither is found, SelectTreeItem
// gets null and the selection stays.
void TAlgoritm::FindParamItem(const QString &rest) {
    if (!TreeItem)
        return;
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < TreeItem->childCount() && !found; ++i)
        if (TreeItem->child(i)->text(0) == rest)
            found = TreeItem->child(i);
    if (!found) {
        QString ref, out, message;
        SplitOutRef(rest, ref, out);
        if (const TAlgParam *p = FindParamByRef(ref, message); p && p->Item)
            for (int i = 0; i < p->Item->childCount() && !found; ++i)
                if (p->Item->child(i)->text(0) == out)
                    found = p->Item->child(i);
    }
    SelectTreeItem(found);
}

void TAlgoritm::SelectTreeItem(QTreeWidgetItem *item) const {
    QTreeWidget *tree = item ? item->treeWidget() : nullptr;
    if (!tree)
        return;
    tree->setCurrentItem(item);
    item->setSelected(true);
    tree->scrollToItem(item);
}

bool TAlgoritm::CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = ItemKind(item);
    // An output is dropped as a single reference, while an item with children can be dropped as a
    // table. An algorithm or parameter with nothing below it has nothing to write and is refused.
    if (!item || !(item->childCount() > 0 || kind == ikOut || kind == ikCommonOut))
        return false;
    TAlgHost *host = AlgHost();
    return host && host->CellHasItemAt(pos.x(), pos.y());
}

// Works from the tree, so only the outputs shown there are included. Each parameter gives one row
// with a reference per output, led by the item's text when withCodes is set, and each common
// output gives a row of one cell. Item kinds other than algorithm and parameter give no rows.
std::vector<QStringList> TAlgoritm::BuildDropTable(QTreeWidgetItem *item, bool withCodes) const {
    std::vector<QStringList> rows;
    auto paramRow = [&](QTreeWidgetItem *param) {
        QStringList row;
        if (withCodes)
            row << param->text(0);
        for (int i = 0; i < param->childCount(); ++i)
            row << GetOutRefText(param->child(i));
        rows.push_back(row);
    };
    if (ItemKind(item) == ikAlgorithm) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *c = item->child(i);
            if (ItemKind(c) == ikParam)
                paramRow(c);
            else
                rows.push_back({GetOutRefText(c)});
        }
    } else if (ItemKind(item) == ikParam) {
        paramRow(item);
    }
    return rows;
}

// The host must exist; DropOnCell has checked that before calling.
void TAlgoritm::WriteDropTable(const std::vector<QStringList> &rows, int col, int row, bool vertical) const {
    TAlgHost *host = AlgHost();
    rp::Template &t = host->ReportTemplate();
    const int sheet = host->DesignerWorksheet();
    if (sheet < 0 || sheet >= t.worksheetCount())
        return;
    rp::Worksheet &ws = t.worksheet(sheet);
    int lastCol = col, lastRow = row;
    {
        rp::Workbook::UpdateGuard guard(t);
        for (size_t r = 0; r < rows.size(); ++r)
            for (int e = 0; e < rows[r].size(); ++e) {
                // Vertical swaps the axes. Starting at column 2, row 5, the second entry of the
                // first parameter goes to column 3, row 5 normally and to column 2, row 6 when
                // vertical.
                const int c = vertical ? col + static_cast<int>(r) : col + e;
                const int w = vertical ? row + e : row + static_cast<int>(r);
                // Entries beyond the edge of the sheet are left out and do not widen the selection
                // set at the end.
                if (c >= rp::kMaxColumns || w >= rp::kMaxRows)
                    continue;
                ws.setCellValue(c, w, rp::CellValue::string(rows[r][e]));
                lastCol = std::max(lastCol, c);
                lastRow = std::max(lastRow, w);
            }
    }
    // The guard's block has ended by now, so the selection is set after the template has finished
    // its update.
    host->SetSelection(rp::Rect{col, row, lastCol, lastRow});
}

bool TAlgoritm::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    TAlgHost *host = AlgHost();
    if (!host || !host->CellHasItemAt(pos.x(), pos.y()))
        return false;
    const int kind = ItemKind(item);
    const int sheet = host->DesignerWorksheet();
    rp::Template &t = host->ReportTemplate();
    const int index = host->CellItemAt(pos.x(), pos.y());
    if (index < 0 || sheet < 0 || sheet >= t.worksheetCount())
        return false;
    // A copy of the cell's rectangle, so the target no longer depends on the item index once the
    // dialog below has been open.
    const rp::Rect cell = t.worksheet(sheet).range(index).rect;
    if (kind == ikOut || kind == ikCommonOut) {
        rp::Workbook::UpdateGuard guard(t);
        t.worksheet(sheet).setValue(index, rp::CellValue::string(GetOutRefText(item)));
        return true;
    }
    if (kind != ikAlgorithm && kind != ikParam)
        return false;
    const QPoint screen = host->GridToScreen(pos);
    int direction = 0;
    bool withCodes = false;
    // Any answer other than mrOk leaves the template untouched. A direction of 1 selects the
    // vertical layout.
    if (AskDropAction(screen.x(), screen.y(), !DBParams.empty(), false, direction, withCodes) != mrOk)
        return false;
    WriteDropTable(BuildDropTable(item, withCodes), cell.left, cell.top, direction == 1);
    return true;
}

// Has to run after LinkToPsp has taken its new value, because that value decides which form of
// reference is replaced by which.
void TAlgoritm::UpdateCellRefs() {
    TAlgHost *host = AlgHost();
    if (!host || DBParams.empty() || AlgName.isEmpty())
        return;
    std::vector<std::pair<QString, QString>> forms;
    forms.reserve(DBParams.size());
    const QString prefix = AlgName + ".";
    for (const TAlgParam &p : DBParams) {
        const QString id = prefix + ParamRefText(p), psp = prefix + PasspRefText(p);
        // The first text is the form no longer in use and the second the current one: once
        // LinkToPsp is true, "Алг1.П15" turns into "Алг1.С1Т2Г3И40".
        forms.emplace_back(LinkToPsp ? id : psp, LinkToPsp ? psp : id);
    }
    TCellRewriteBracket bracket;
    rp::Template &t = host->ReportTemplate();
    for (int s = 0; s < t.worksheetCount(); ++s) {
        rp::Worksheet &ws = t.worksheet(s);
        for (int i = 0; i < ws.rangeCount(); ++i) {
            const rp::CellValue &v = ws.range(i).value;
            // Cells that do not contain the algorithm's name are skipped here, before a copy is
            // made and every parameter is tried on it.
            if (v.kind() != rp::CellValue::Kind::String || !v.toStringRef().contains(AlgName))
                continue;
            QString text = v.toStringRef();
            bool changed = false;
            // The call stands to the left of || so that it runs for every form. The other way
            // round, the first replacement would stop the rest, and a formula with two parameters
            // would be converted only in part.
            for (const auto &[from, to] : forms)
                changed = replaceBounded(text, from, to) || changed;
            if (changed)
                ws.setValue(i, rp::CellValue::string(text));
        }
    }
}

// Brings the parameters into line after a change of the database settings here or at a level
// above. The old LinkToPsp is kept for comparison, since the cells need rewriting only when the
// form of reference has switched.
void TAlgoritm::RefreshDBAlias() {
    const bool old = LinkToPsp;
    LinkToPsp = ResolveLinkToPsp(InheritDBAl);
    if (!LinkToPsp)
        DBAlias = ResolveDBAlias(InheritDBAl);
    for (TAlgParam &p : DBParams) {
        if (LinkToPsp) {
            RefreshParamByPassport(p);
        } else {
            // The alias has to be set first, because RefreshParamByID looks the id up in the
            // database it names.
            p.DBAlias = DBAlias;
            RefreshParamByID(p);
        }
    }
    InvalidateParamIndex();
    if (LinkToPsp != old)
        UpdateCellRefs();
}

// 'to' is the final position, as the insertion happens after the removal: moving 0 to 2 in A, B, C
// gives B, C, A. Positions out of range are ignored. The count stays the same, so the index must
// be invalidated explicitly.
void TAlgoritm::MoveParam(int from, int to) {
    const int n = static_cast<int>(DBParams.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // Copied out first, because erase would invalidate a reference into the list.
    TAlgParam p = DBParams[static_cast<size_t>(from)];
    DBParams.erase(DBParams.begin() + from);
    DBParams.insert(DBParams.begin() + to, p);
    InvalidateParamIndex();
}

// The flag is an argument, so a caller can ask what either choice would give without changing the
// algorithm. An inherited value comes from the branch, which applies its own flag in turn, or else
// from the report; with neither present the algorithm's own value serves.
bool TAlgoritm::ResolveLinkToPsp(bool inherit) const {
    if (!inherit)
        return LinkToPsp;
    if (Branch)
        return Branch->ResolveLinkToPsp(Branch->InheritDBAl);
    return Report ? Report->LinkToPsp : LinkToPsp;
}

// Follows the same path as ResolveLinkToPsp, so given the same flag the alias and the link mode
// come from the same level.
QString TAlgoritm::ResolveDBAlias(bool inherit) const {
    if (!inherit)
        return DBAlias;
    if (Branch)
        return Branch->ResolveDBAlias(Branch->InheritDBAl);
    return Report ? Report->DBAlias : DBAlias;
}

// Adds this level's name and, when inheriting, its period, then passes the chain upward until a
// level with an interval of its own supplies the borders. The periods therefore stand in order
// from the innermost level outwards.
void TAlgoritm::BuildIntervalChain(bool inherit, TIntChain &chain) const {
    chain.Names.append(AlgName);
    if (!inherit) {
        chain.Borders = Interval;
        return;
    }
    chain.Periods.push_back(Period);
    if (Branch)
        Branch->BuildIntervalChain(Branch->InheritIntrv, chain);
    else
        AppendReportToChain(Report, chain);
}

// The chain is built anew for each call, so a change in a branch or the report takes effect
// without any notice to the algorithm.
void TAlgoritm::GetIntervalBounds(double &begin, double &end) const {
    TIntChain chain;
    BuildIntervalChain(InheritIntrv, chain);
    ChainBounds(chain, InheritIntrv, begin, end);
}

void TAlgoritm::RefreshParamByID(TAlgParam &p) const {
    if (!TprAccess || !TprAccess->GETDBPARAMINFO)
        return;
    TDBParamInfoRec info{};
    const std::string alias = platform::qToCp1251(p.DBAlias);
    // Zero means success. On any other code the parameter keeps the values it had, such as the
    // names read from the file.
    if (TprAccess->GETDBPARAMINFO(alias.c_str(), p.ParamID, &info) != 0)
        return;
    p.StnId = info.StationID;
    p.PasType = info.PasspType;
    p.GrpId = info.GroupID;
    p.PspId = info.PasspID;
    p.PasTypeName = fromLib(info.PasspTypeName);
    p.PasCipherName = fromLib(info.Cipher);
    p.PasFullName = fromLib(info.FullName);
}

// Makes two independent lookups: one for the names, the other for the database alias and id. Each
// is skipped if its library or function is not there, and a failed one leaves its fields as they
// were.
void TAlgoritm::RefreshParamByPassport(TAlgParam &p) const {
    if (ParamPicker && ParamPicker->Loaded() && ParamPicker->SPGETPASSPORTINFORMATION) {
        TPasspState state{};
        state.Head = {p.StnId, p.PasType, p.GrpId, p.PspId};
        TPassportInfo info{};
        // Here a non-zero result means success, the opposite of the database calls below.
        if (ParamPicker->SPGETPASSPORTINFORMATION(&state, &info) != 0) {
            p.PasTypeName = fromLib(info.PasspTypeName);
            p.PasCipherName = fromLib(info.Cipher);
            p.PasFullName = fromLib(info.ParamName);
        }
    }
    if (TprAccess && TprAccess->GETDBPARAMBYPASSPEX) {
        TDBParamRef ref{};
        if (TprAccess->GETDBPARAMBYPASSPEX(p.StnId, p.PasType, p.GrpId, p.PspId, &ref) == 0) {
            p.DBAlias = fromLib(ref.DBName);
            p.ParamID = ref.ParamID;
        }
    }
}

QStringList TAlgoritm::GetParamAliases() const {
    QStringList out;
    if (DBParams.empty())
        return out;
    // Without passport links the load and RefreshDBAlias give every parameter the algorithm's
    // alias, so the first one speaks for all. Linked parameters may lie in different databases: A,
    // B, A gives A, B.
    if (!LinkToPsp)
        return {DBParams.front().DBAlias};
    for (const TAlgParam &p : DBParams)
        if (!out.contains(p.DBAlias))
            out.append(p.DBAlias);
    return out;
}

// Metering points ------------------------------------------------------------------------------------

void TAlgoritm::SaveTUsToXml(const TListTUs &list, pugi::xml_node node) {
    pugi::xml_node tus = node.append_child("TUs");
    for (const TTU &tu : list) {
        pugi::xml_node e = tus.append_child("TU");
        xml::setInt(e, "StnId", tu.StnId);
        xml::setInt(e, "JLgAddr", tu.JLgAddr);
        xml::setInt(e, "TUAddr", tu.TUAddr);
    }
}

// The list is cleared and filled in place, so after an exception it holds the points read up to
// then, unlike the parameters in LoadFromXml.
void TAlgoritm::LoadTUsFromXml(TListTUs &list, const pugi::xml_node &node) {
    list.clear();
    for (pugi::xml_node e = node.child("TUs").first_child(); e; e = e.next_sibling()) {
        // Takes every child element whatever its name and passes over comments and text between
        // them.
        if (e.type() != pugi::node_element)
            continue;
        TTU tu;
        xml::readByte(e, "StnId", tu.StnId);
        xml::readByte(e, "JLgAddr", tu.JLgAddr);
        int32_t addr = tu.TUAddr;
        if (xml::readInt(e, "TUAddr", addr)) {
            // Checked before the narrowing cast, which would otherwise turn 65536 into address 0.
            if (addr < 0 || addr > 65535)
                throw xml::EXmlValue("TUAddr");
            tu.TUAddr = static_cast<uint16_t>(addr);
        }
        RefreshTUNames(tu);
        list.push_back(std::move(tu));
    }
}

TTU *TAlgoritm::FindTUByItem(TListTUs &list, const QTreeWidgetItem *item) {
    for (TTU &tu : list)
        if (item && tu.Item == item)
            return &tu;
    return nullptr;
}

// Compares the text built from each point, so the reference must have exactly the form that
// TURefText gives. The message is set only when nothing matches, and an empty reference counts as
// not found.
TTU *TAlgoritm::FindTUByRef(TListTUs &list, const QString &reference, QString &message) {
    if (!reference.isEmpty())
        for (TTU &tu : list)
            if (TURefText(tu) == reference)
                return &tu;
    message = QStringLiteral("ТУ ") + reference + QStringLiteral(" не найдена");
    return nullptr;
}

// The last argument selects the short name with 0 and the full name with 1. Until the picker
// library is loaded, the names stay as they are.
void TAlgoritm::RefreshTUNames(TTU &tu) {
    if (!ParamPicker || !ParamPicker->Loaded())
        return;
    tu.TUName = QString::fromStdString(ParamPicker->GetJLogicTUName(tu.StnId, tu.JLgAddr, tu.TUAddr, 0));
    tu.TUFullName = QString::fromStdString(ParamPicker->GetJLogicTUName(tu.StnId, tu.JLgAddr, tu.TUAddr, 1));
}

// Registry ---------------------------------------------------------------------------------------------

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

// Only stores the function; no class is registered until initialise() runs.
void TAlgClassRegistry::setInitialiser(Initialiser i) {
    initialiser() = std::move(i);
}

// Starts from an empty registry, so it can be called again without leaving entries of an earlier
// run.
void TAlgClassRegistry::initialise() {
    clear();
    if (initialiser())
        initialiser()(*this);
}

// A class name registered twice replaces the earlier entry in its place, so names stay unique and
// the order of the others is kept.
void TAlgClassRegistry::registerClass(const TAlgClassInfo &info, TAlgFactory factory) {
    for (Entry &e : entries_)
        if (e.info.ClassName == info.ClassName) {
            e = {info, std::move(factory)};
            return;
        }
    entries_.push_back({info, std::move(factory)});
}

// The pointer leads into the registry's own list, so do not keep it across a later registerClass
// or clear.
const TAlgClassInfo *TAlgClassRegistry::find(const QString &className) const {
    for (const Entry &e : entries_)
        if (e.info.ClassName == className)
            return &e.info;
    return nullptr;
}

// Null stands both for an unknown class name and for a class registered with an empty factory.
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
    // The class name is listed separately because it cannot be derived from the action name: the
    // last row pairs actAddTListEvents with TAlgListEvents.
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
// Takes the class name from the element, so it is still known although no such class exists here.
// No outputs are listed, so there are none to show or to resolve.
TAlgClassInfo unknownInfo(const pugi::xml_node &e) {
    TAlgClassInfo info;
    info.ClassName = QString::fromUtf8(e.attribute("ClassName").value());
    info.Caption = QStringLiteral("Неизвестный алгоритм");
    info.ImageIndex = -1;
    return info;
}
} // namespace

// The whole element is copied into a document of the algorithm's own, so its contents remain
// available after the source document is gone.
TUnknownAlgoritm::TUnknownAlgoritm(const pugi::xml_node &element) : TAlgoritm(unknownInfo(element)) {
    element_.append_copy(element);
    AlgName = QString::fromUtf8(element.attribute("AlgName").value());
}

QString TUnknownAlgoritm::ClassName() const {
    return ClassInfo().ClassName;
}

// The node is a handle into that document and is valid only as long as this algorithm exists.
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

// The function is taken out before it is called, so a second call, or one made from within the
// function itself, finds nothing left to run.
void FreeEventModelLists() {
    if (auto f = std::exchange(eventModelListsFree(), nullptr))
        f();
}

// Replaces a function set earlier without calling it.
void SetEventModelListsFree(std::function<void()> free) {
    eventModelListsFree() = std::move(free);
}

} // namespace jreports
