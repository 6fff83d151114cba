#pragma once
// An in-memory data set: typed fields, records appended and posted, a cursor, cancelled updates.
#include "Platform/Report/ReportTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::report {

enum class FieldType { SmallInt, Integer, Word, AutoInc, Float, String, Memo, Date, Time, DateTime };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // String: the most characters kept
};

class DataSet {
  public:
    explicit DataSet(QString name = {}) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; } // DataSetOwner keeps names unique
    std::intptr_t tag() const { return m_tag; }
    void setTag(std::intptr_t tag) { m_tag = tag; }

    // Field definitions; changed only while the set is closed.
    bool addField(const QString &name, FieldType type, int size = 0);
    void clearFields();
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const FieldDef &field(int index) const { return m_fields.at(static_cast<std::size_t>(index)); }
    int fieldIndex(const QString &name) const; // any letter case; -1 when none

    // Creates the empty table from the definitions and opens it.
    void createDataSet();
    void open();
    void close();
    bool active() const { return m_active; }

    // Records. append/edit start a pending record that post stores and cancel drops.
    bool append();
    bool edit();
    bool post();
    void cancel();
    // Drops every record appended or changed since the table was created.
    void cancelUpdates();
    // False when the value cannot be stored in the field's type; the field keeps its value.
    bool setValue(int field, const CellValue &value);
    bool setValue(const QString &field, const CellValue &value);
    CellValue value(int field) const;          // of the current (or pending) record
    CellValue value(int record, int field) const; // record 0-based; Empty outside
    CellValue value(const QString &field) const;

    // Cursor.
    int recordCount() const;
    int recNo() const { return m_active && !m_records.empty() ? m_cursor + 1 : 0; } // 1-based, 0 = none
    bool setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return recordCount() == 0; }

  private:
    bool convert(const FieldDef &def, const CellValue &in, CellValue &out) const;

    QString m_name;
    std::intptr_t m_tag = 0;
    std::vector<FieldDef> m_fields;
    std::vector<std::vector<CellValue>> m_records;
    std::vector<CellValue> m_pending;
    enum class State { Browse, Insert, Edit } m_state = State::Browse;
    bool m_active = false;
    int m_cursor = 0;
    bool m_bof = true, m_eof = true;
    std::int64_t m_nextAutoInc = 1;
};

// Data sets with names unique per owner.
class DataSetOwner {
  public:
    DataSet *create(const QString &name); // null when the name is taken or empty
    bool rename(DataSet *set, const QString &name);
    DataSet *find(const QString &name) const; // any letter case
    void remove(DataSet *set);
    std::vector<DataSet *> sets() const;

  private:
    std::vector<std::unique_ptr<DataSet>> m_sets;
};

} // namespace platform::report
