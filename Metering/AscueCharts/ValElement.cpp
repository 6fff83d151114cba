/*
 * Builds ordered sets of value kinds, where an entry pairs a kind's number, kept as text, with a
 * pointer to the element that collects its figures. Several kinds can hang on one element: the
 * first is added with a new element, which is then passed on for the rest. Ownership lies in a
 * separate vector, apart from the entries, so sharing an element does not free it twice.
 */
#include "ValElement.h"

#include <algorithm>

namespace {
// The order here is the order of indexes in a default set: index 0 is kind 50 and index 6 is kind
// 74.
const int kDefaultKinds[] = {50, 51, 52, 53, 54, 55, 74, 11, 12, 13, 10, 15, 16, 17, 14, 19, 20, 21, 18, 70, 71, 72, 73};

bool tariffInRange(TSubTarif t) { return static_cast<int>(t) <= static_cast<int>(stTarif8); }
} // namespace

TValStruct::TValStruct() {
    for (int k : kDefaultKinds)
        AddTyp(k);
}

TValStruct TValStruct::Kinds(const std::vector<int> &kinds) {
    // The Empty tag picks the constructor that adds nothing; the default one would put its 23
    // kinds in front.
    TValStruct s{Empty{}};
    for (int k : kinds)
        s.AddTyp(k);
    return s;
}

TValStruct TValStruct::Tablo(const std::vector<TSubTarif> &tariffs) {
    TValStruct s{Empty{}};
    for (TSubTarif t : tariffs)
        if (tariffInRange(t))
            for (int k = tuVal_EAdirectBeginDay; k <= tuVal_ERbackBeginDay; ++k)
                s.AddTyp(GetTarifParam(k, t));
    return s;
}

TValStruct TValStruct::TabloMon(const std::vector<TSubTarif> &tariffs) {
    TValStruct s{Empty{}};
    for (TSubTarif t : tariffs)
        if (tariffInRange(t))
            for (int k = tuVal_EAdirectBeginMonth; k <= tuVal_ERbackBeginMonth; ++k)
                s.AddTyp(GetTarifParam(k, t));
    return s;
}

TValStruct TValStruct::Tablo1StDayOfMon(const std::vector<TSubTarif> &tariffs) {
    TValStruct s{Empty{}};
    // Each day kind shares an element with the month kind four above it, so k = 1 joins 117 and
    // 121, both moved to the tariff.
    for (TSubTarif t : tariffs)
        if (tariffInRange(t))
            for (int k = 0; k < 4; ++k)
                s.AddTyps({GetTarifParam(tuVal_EAdirectBeginDay + k, t), GetTarifParam(tuVal_EAdirectBeginMonth + k, t)});
    return s;
}

TValElement *TValStruct::adopt(TValElement *e) {
    // An element that is owned already must not get a second unique_ptr, which would delete it
    // twice.
    for (const auto &o : owned_)
        if (o.get() == e)
            return e;
    owned_.emplace_back(e);
    return e;
}

int TValStruct::AddTyp(int kind) {
    auto *e = new TValElement;
    // Typ is set only here, so an element shared through AddTyps keeps the kind of its first
    // entry.
    e->Typ = static_cast<uint16_t>(kind);
    return AddTyp(kind, e);
}

int TValStruct::AddTyp(int kind, TValElement *element) {
    if (!element)
        return -1;
    adopt(element);
    entries_.push_back({std::to_string(kind), element});
    return Count() - 1;
}

int TValStruct::AddTyps(const std::vector<int> &kinds) {
    if (kinds.empty())
        return -1;
    const int first = AddTyp(kinds.front());
    if (first < 0)
        return first;
    TValElement *shared = entries_[static_cast<size_t>(first)].element;
    for (size_t i = 1; i < kinds.size(); ++i)
        AddTyp(kinds[i], shared);
    return first;
}

TValElement *TValStruct::GetVal(int kind) const {
    const std::string text = std::to_string(kind);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.text == text; });
    return it == entries_.end() ? nullptr : it->element;
}

TValElement *TValStruct::GetValAt(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return entries_[static_cast<size_t>(index)].element;
}

uint16_t TValStruct::GetTyp(int index) const {
    // The index is not checked, unlike in GetValAt, and must lie in 0 to Count() - 1.
    return static_cast<uint16_t>(std::stoi(entries_[static_cast<size_t>(index)].text));
}
