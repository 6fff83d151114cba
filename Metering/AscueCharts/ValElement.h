#pragma once
// A set of value kinds of a metering point with their minimum, maximum and average, filled by
// the statistics read of VrDbAPI. Several entries may share one element.
#include "ASCUEaddonUnit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TValElement {
    uint16_t Typ = 0;
    float Avr = 0, Min = 0, Max = 0;
    int32_t PId = 0;
    int32_t Cnt = 0;
};
static_assert(sizeof(TValElement) == 24);

class TValStruct {
  public:
    // The default set of instantaneous kinds.
    TValStruct();
    // One entry with its own element per kind, in order.
    static TValStruct Kinds(const std::vector<int> &kinds);
    // Readings at the beginning of the day (116..119) for each tariff of ordinal 0..8.
    static TValStruct Tablo(const std::vector<TSubTarif> &tariffs);
    // Readings at the beginning of the month (120..123).
    static TValStruct TabloMon(const std::vector<TSubTarif> &tariffs);
    // Beginning of the day and of the month as pairs sharing one element.
    static TValStruct Tablo1StDayOfMon(const std::vector<TSubTarif> &tariffs);

    TValStruct(TValStruct &&) = default;
    TValStruct &operator=(TValStruct &&) = default;

    int AddTyp(int kind);
    int AddTyp(int kind, TValElement *element); // element owned by this set already, or adopted
    int AddTyps(const std::vector<int> &kinds);

    TValElement *GetVal(int kind) const; // first entry of that kind, or nullptr
    TValElement *GetValAt(int index) const;
    uint16_t GetTyp(int index) const;
    const std::string &Text(int index) const { return entries_[static_cast<size_t>(index)].text; }
    int Count() const { return static_cast<int>(entries_.size()); }

  private:
    struct Entry {
        std::string text;
        TValElement *element;
    };
    struct Empty {};
    explicit TValStruct(Empty) {}
    TValElement *adopt(TValElement *e);
    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<TValElement>> owned_;
};
