/*
 * Keeps the groups of a mimic's objects, stores them as XML and puts their members' controls on
 * the mimic or takes them off. Members are weak pointers to controls owned elsewhere, so a
 * destroyed control leaves a null entry in the list. Bind gets a connected group its record from
 * the mimic, ShowForWork sets the starting visibility, and UpdateVisibility changes it when the
 * polled truth or state differs from the remembered pair. The free functions at the end serve the
 * grouping commands and find groups by the controls they contain.
 */
#include "MOGroups.h"

#include "Mnemo.h"
#include "MnemoObject.h"
#include "XmlFiles.h"

#include "CommonUnits/MiscFunc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cuts a fixed-width field out of the text; from counts from 1. A leading $ selects hexadecimal,
// otherwise the field is decimal: "$0A" gives 10, "12" gives 12. An empty, malformed or absent
// field gives 0 instead of an error.
long hexField(const QString &text, int from, int count) {
    QString piece = text.mid(from - 1, count).trimmed();
    bool ok = false;
    const long v = piece.startsWith(QLatin1Char('$')) ? piece.mid(1).toLong(&ok, 16) : piece.toLong(&ok, 10);
    return ok ? v : 0;
}

// The widths are part of the format, because ReadGroups cuts the text by position. In
// $01$02$03$0004$05 the fields start at characters 1, 4, 7, 10 and 15.
QString passpText(const TPasspHead &h, uint8_t kind) {
    return QString::asprintf("$%02X$%02X$%02X$%04X$%02X", h.StationID, h.PasspType, h.GroupID, h.PasspID, kind);
}

std::function<QPoint(QPoint)> &clientToScreen() {
    static std::function<QPoint(QPoint)> mapping;
    return mapping;
}

// A group holds controls while the XML holds object IDs; this linear search leads from the one to
// the other when groups are written.
TMnemoObject *objectOfControl(const TMnemoObjectList &objects, const QWidget *control) {
    for (const auto &o : objects)
        if (o->Control == control)
            return o.get();
    return nullptr;
}

} // namespace

TMOGroup::TMOGroup() : ID(TGUID::create()) {}

bool TMOGroup::Contains(const QWidget *control) const {
    for (const auto &m : Members)
        if (m == control)
            return true;
    return false;
}

TMOGroup::Bounds TMOGroup::GetBounds() const {
    Bounds b;
    // The edges start at the opposite extremes so that the first member replaces them. Members at
    // left 10, width 20 and left 50, width 5 give Left 10 and Width 45.
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    bool any = false;
    for (const auto &m : Members) {
        const TMnemoObject *o = TMnemoObject::Of(m);
        if (!o)
            continue;
        any = true;
        left = std::min(left, o->BaseLeft);
        top = std::min(top, o->BaseTop);
        right = std::max(right, o->BaseLeft + o->BaseWidth);
        bottom = std::max(bottom, o->BaseTop + o->BaseHeight);
    }
    // Without a single known object the bounds stay zero; the extremes must not reach the
    // subtraction.
    if (any) {
        b.Left = left;
        b.Top = top;
        b.Width = right - left;
        b.Height = bottom - top;
    }
    return b;
}

void TMOGroup::Bind(TMnemo *mnemo) {
    if (!Connected || !mnemo)
        return;
    Record = mnemo->AddPasspToGroup(Passp, pgNormal);
    // The start pair for the comparison in UpdateVisibility. A first poll that gives just this
    // pair changes nothing, so the visibility set by ShowForWork stands until something differs.
    RememberedValue = ValueKind == pt_Analog ? 1 : 0;
    RememberedState = psNotPolledYet;
}

void TMOGroup::UpdateVisibility(TMnemo *mnemo) {
    if (!Connected || !Record || !mnemo)
        return;
    TPassp state{};
    if (!mnemo->GetPasspState(Record, state))
        return;
    // Byte 20 is the discrete value; for any other kind it is only the lowest byte of the float,
    // whose own truth counts.
    const bool one = ValueKind == pt_Discret ? state.Value.Bytes[0] != 0 : state.Value.AsFloat != 0.0f;
    // The truth is compared, not the number: an analogue value going from 3.5 to 7.2 stays 1 and
    // moves no control.
    const uint8_t value = one ? 1 : 0;
    const uint8_t code = state.State;
    if (value == RememberedValue && code == RememberedState)
        return;
    RememberedValue = value;
    RememberedState = code;
    // A state code above 4 counts as an error and overrides the value. With VisibleWhen 1 a zero
    // value shows the group at state 3 but hides it at state 5; VisibleWhen 2 shows it at 5
    // whatever the value is.
    const bool visible = (VisibleWhen == 2 && code > 4) || (VisibleWhen == 0 && one && code <= 4) ||
                         (VisibleWhen == 1 && !one && code <= 4);
    for (const auto &m : Members) {
        if (!m)
            continue;
        if (visible)
            mnemo->PutOnMimic(m);
        else
            mnemo->TakeOffMimic(m);
    }
}

void TMOGroup::ShowForWork(TMnemo *mnemo) {
    // A group with a record starts hidden and waits for a poll to show it. A connected group that
    // got no record is treated as being in error, so it is shown just when VisibleWhen is 2.
    const bool on = !Connected || (!Record && VisibleWhen == 2);
    for (const auto &m : Members) {
        if (!m)
            continue;
        if (on)
            mnemo->PutOnMimic(m);
        else
            mnemo->TakeOffMimic(m);
    }
}

void TMOGroup::ShowForSetUp(TMnemo *mnemo) {
    for (const auto &m : Members) {
        if (!m)
            continue;
        if (HideInDesign)
            mnemo->TakeOffMimic(m);
        else
            mnemo->PutOnMimic(m);
    }
}

// ---------------------------------------------------------------------------------------------

TMOGroup *TMOGroupList::Add(std::unique_ptr<TMOGroup> group) {
    // The groups live on the heap, so the returned pointer survives growth of the vector; it ends
    // when the group is deleted.
    items_.push_back(std::move(group));
    return items_.back().get();
}

void TMOGroupList::Delete(int index) {
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

std::unique_ptr<TMOGroup> TMOGroupList::Take(int index) {
    if (index < 0 || index >= Count())
        return nullptr;
    // Moved out first, so that erasing the emptied slot does not destroy the group.
    std::unique_ptr<TMOGroup> g = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    return g;
}

TMOGroup *TMOGroupList::Item(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void TMOGroupList::ClearCopyMarks() {
    for (auto &g : items_)
        g->CopyMark = false;
}

QString TMOGroupList::FreshName() const {
    // Ends at the latest one past the number of groups. With "Группа 1" and "Группа 3" in the list
    // the result is "Группа 2".
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("Группа ") + QString::number(i);
        const bool taken = std::any_of(items_.begin(), items_.end(), [&](const auto &g) {
            return g->Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!taken)
            return name;
    }
}

void TMOGroupList::ReadGroups(pugi::xml_node groups, const TMnemoObjectList &objects) {
    items_.clear();
    for (pugi::xml_node e : groups.children("Group")) {
        TMOGroup *g = Add(std::make_unique<TMOGroup>());
        try {
            const auto id = jv::parseGuid(QString::fromUtf8(e.attribute("ID").value()));
            // Caught by this group's own handler: the group is left without members, the closing
            // loop drops it, and the next groups are still read.
            if (!id)
                throw EConvertError("'" + std::string(e.attribute("ID").value()) + "' is not a valid GUID value");
            g->ID = *id;
            g->Name = OleVariantToString(jv::childValue(e, "Name"));
            g->Connected = OleVariantToBoolean(jv::childValue(e, "Connected"));
            if (g->Connected) {
                const QString t = jv::childText(e, "Passp");
                g->Passp.StationID = static_cast<uint8_t>(hexField(t, 1, 3));
                g->Passp.PasspType = static_cast<uint8_t>(hexField(t, 4, 3));
                g->Passp.GroupID = static_cast<uint8_t>(hexField(t, 7, 3));
                g->Passp.PasspID = static_cast<uint16_t>(hexField(t, 10, 5));
                g->ValueKind = static_cast<uint8_t>(hexField(t, 15, 3));
                // A failure among these three keeps the rest at their defaults.
                const auto when = jv::parseInteger(jv::childText(e, "VisibleWhen"));
                const auto down = jv::parseReal(jv::childText(e, "DownAnValue"));
                const auto up = jv::parseReal(jv::childText(e, "UpAnValue"));
                if (when && *when >= 0 && *when <= 255) {
                    g->VisibleWhen = static_cast<uint8_t>(*when);
                    if (down) {
                        g->DownAnValue = static_cast<float>(*down);
                        if (up)
                            g->UpAnValue = static_cast<float>(*up);
                    }
                }
            }
            // Has its own handler so that an unreadable flag does not abandon the group before its
            // Control elements are read; without members it would be dropped.
            try {
                g->HideInDesign = OleVariantToBoolean(jv::childValue(e, "HideInDesign"));
            } catch (const EConvertError &) {
                g->HideInDesign = false;
            }
            for (pugi::xml_node c : e.children("Control")) {
                const auto mid = jv::parseGuid(QString::fromUtf8(c.attribute("ID").value()));
                if (!mid)
                    continue;
                for (const auto &o : objects)
                    if (o->ID == *mid) {
                        g->Members.append(o->Control);
                        break;
                    }
            }
        } catch (...) {
            // What was read stays.
        }
    }
    // Runs from the end because Delete shifts the later items down.
    for (int i = Count() - 1; i >= 0; --i) {
        TMOGroup *g = Item(i);
        if (g->Members.isEmpty())
            Delete(i);
        else if (g->Name.isEmpty())
            g->Name = FreshName();
    }
}

void TMOGroupList::WriteGroups(pugi::xml_node groups, const TMnemoObjectList &objects, bool onlyMarked) const {
    for (const auto &g : items_) {
        if (onlyMarked && !g->CopyMark)
            continue;
        pugi::xml_node e = groups.append_child("Group");
        try {
            e.append_attribute("ID").set_value(jv::guidText(g->ID).toUtf8().constData());
            jv::appendTextChild(e, "Name", g->Name);
            if (g->Connected) {
                jv::appendTextChild(e, "Connected", jv::boolText(true));
                jv::appendTextChild(e, "Passp", passpText(g->Passp, g->ValueKind));
                jv::appendTextChild(e, "VisibleWhen", QString::number(g->VisibleWhen));
                jv::appendTextChild(e, "DownAnValue", jv::realText(g->DownAnValue));
                jv::appendTextChild(e, "UpAnValue", jv::realText(g->UpAnValue));
            }
            jv::appendTextChild(e, "HideInDesign", jv::boolText(g->HideInDesign));
            for (const auto &m : g->Members)
                if (const TMnemoObject *o = objectOfControl(objects, m))
                    e.append_child("Control").append_attribute("ID").set_value(
                        jv::guidText(o->ID).toUtf8().constData());
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------------------------------------

bool AllSelectedInOneGroup(const TControlSelection &selection, const TMOGroupList &groups) {
    // all_of is true for an empty range, so without this test an empty selection would count as
    // lying in the first group.
    if (selection.isEmpty())
        return false;
    for (int i = 0; i < groups.Count(); ++i) {
        const TMOGroup *g = groups.Item(i);
        if (std::all_of(selection.begin(), selection.end(), [&](QWidget *c) { return g->Contains(c); }))
            return true;
    }
    return false;
}

void UngroupSelection(const TControlSelection &selection, TMOGroupList &groups) {
    // Deletes the whole group, including members that are not selected. The loop runs backwards so
    // that a deletion skips no group.
    for (int i = groups.Count() - 1; i >= 0; --i) {
        const TMOGroup *g = groups.Item(i);
        if (std::any_of(selection.begin(), selection.end(), [&](QWidget *c) { return g->Contains(c); }))
            groups.Delete(i);
    }
}

void GroupSelection(const TControlSelection &selection, TMOGroupList &groups) {
    if (selection.size() < 2)
        return;
    // Comes before the naming, so that names of the dissolved groups are free again: regrouping
    // the members of the sole "Группа 1" gives "Группа 1" once more.
    UngroupSelection(selection, groups);
    auto g = std::make_unique<TMOGroup>();
    for (QWidget *c : selection)
        g->Members.append(c);
    g->Name = groups.FreshName();
    groups.Add(std::move(g));
}

int GroupIndexOf(const QWidget *control, const TMOGroupList &groups) {
    for (int i = 0; i < groups.Count(); ++i)
        if (groups.Item(i)->Contains(control))
            return i;
    return -1;
}

bool AnyGroupFullySelected(const TControlSelection &selection, const TMOGroupList &groups) {
    for (int i = 0; i < groups.Count(); ++i) {
        const TMOGroup *g = groups.Item(i);
        // The reverse of AllSelectedInOneGroup: the group must lie inside the selection. A group
        // without members is excluded, as all_of would accept it.
        if (!g->Members.isEmpty() && std::all_of(g->Members.begin(), g->Members.end(), [&](const QPointer<QWidget> &m) {
                return selection.contains(m.data());
            }))
            return true;
    }
    return false;
}

void SetMnemoClientToScreen(std::function<QPoint(QPoint)> mapping) { clientToScreen() = std::move(mapping); }

QPoint MnemoPointToScreen(QPoint p) { return clientToScreen() ? clientToScreen()(p) : p; }
