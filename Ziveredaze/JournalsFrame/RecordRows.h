#pragma once
// The rows of a journal's record list: one per record, made by the row loader, shown by the list
// model, read by the calendar views and the printing code. A row lives at a fixed address from
// its creation until the rows are cleared, so views may keep pointers to it.
//
// The long value list: the full texts of the values a cell shows shortened (memo, document,
// icon, reference texts), keyed by record id and field id; its names read "Id" + record id + "F"
// + field id (for example "Id125F7").
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct RecordRow {
    int32_t recordId = 0;  // DOC_RECORDS.ID
    int32_t loadOrder = 0; // 1 for the first row added, counting up; undoing a sort restores it
    QStringList texts;     // one per column; index 0 belongs to the hidden column
    int32_t colour = -1;   // row colour (0x00BBGGRR); only a positive value colours the row
    uint8_t mark = 0;      // work mark of the duplicate search

    // The text of a column, empty outside the list.
    const QString &text(int column) const;
};

// The rows in load order, at stable addresses.
class RecordRows {
  public:
    // A new row at the end: load order = the number of rows including it, colour -1.
    RecordRow &add();
    void clear();
    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    RecordRow &at(size_t i) { return *rows_[i]; }
    const RecordRow &at(size_t i) const { return *rows_[i]; }
    // The rows the predicate picks go; the others keep their addresses and load orders.
    template <class Pred> void removeIf(Pred pred) {
        size_t k = 0;
        for (size_t i = 0; i < rows_.size(); ++i)
            if (!pred(static_cast<const RecordRow &>(*rows_[i])))
                rows_[k++] = std::move(rows_[i]);
        rows_.resize(k);
    }

  private:
    std::vector<std::unique_ptr<RecordRow>> rows_;
    int32_t nextOrder_ = 0;
};

class LongValueList {
  public:
    static QString nameOf(int32_t recordId, int32_t fieldId);
    // Record and field of a name "Id<rec>F<field>"; false for any other text.
    static bool parseName(const QString &name, int32_t &recordId, int32_t &fieldId);

    bool contains(int32_t recordId, int32_t fieldId) const;
    // The value, or nullptr when there is none.
    const QString *find(int32_t recordId, int32_t fieldId) const;
    QString value(int32_t recordId, int32_t fieldId) const;
    // By name, for the printing code's look-ups.
    const QString *findByName(const QString &name) const;
    void set(int32_t recordId, int32_t fieldId, const QString &value);
    // Set, or removed when the text is empty.
    void setOrRemove(int32_t recordId, int32_t fieldId, const QString &value);
    void remove(int32_t recordId, int32_t fieldId);
    // Every entry of these records.
    void removeRecords(const QSet<int32_t> &recordIds);
    void clear();
    int size() const { return static_cast<int>(values_.size()); }

  private:
    static quint64 key(int32_t recordId, int32_t fieldId) {
        return (quint64(quint32(recordId)) << 32) | quint32(fieldId);
    }
    QHash<quint64, QString> values_;
};
