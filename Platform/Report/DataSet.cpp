/*
 * Keeps a table of typed values in memory, with one cursor and at most one pending record.
 * append() and edit() fill m_pending, setValue() changes it through convert(), and post() moves it
 * into m_records. The cursor moves post a pending record first, so stepping away stores it. m_bof
 * and m_eof are flags set by those moves, not computed from the cursor. DataSetOwner holds sets
 * under names that are compared without regard to letter case.
 */
#include "DataSet.h"

#include <cmath>
#include <limits>

namespace platform::report {

bool DataSet::addField(const QString &name, FieldType type, int size) {
    if (m_active || name.isEmpty() || fieldIndex(name) >= 0)
        return false;
    // A String field keeps at least one character, so a size of 0 or less becomes 1; other types
    // store 0.
    m_fields.push_back(FieldDef{name, type, type == FieldType::String ? std::max(1, size) : 0});
    return true;
}

// Records go with the fields because each record is a row of values addressed by field index.
void DataSet::clearFields() {
    if (m_active)
        close();
    m_fields.clear();
    m_records.clear();
    m_nextAutoInc = 1;
}

int DataSet::fieldIndex(const QString &name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void DataSet::createDataSet() {
    m_records.clear();
    m_nextAutoInc = 1;
    m_state = State::Browse;
    open();
}

void DataSet::open() {
    m_active = true;
    // Browse must be set before first(), which would otherwise post a record left pending.
    m_state = State::Browse;
    first();
}

// A pending record is dropped here, not posted. Stored records stay and show again after open(),
// though recordCount() gives 0 meanwhile.
void DataSet::close() {
    m_active = false;
    m_state = State::Browse;
    m_pending.clear();
    m_bof = m_eof = true;
}

bool DataSet::append() {
    if (!m_active)
        return false;
    // A record still pending is stored first, so two append() calls in a row keep the first
    // record.
    if (m_state != State::Browse && !post())
        return false;
    m_pending.assign(m_fields.size(), CellValue());
    m_state = State::Insert;
    return true;
}

bool DataSet::edit() {
    if (!m_active || m_records.empty())
        return false;
    // A record being appended is already editable, so it stays the pending one.
    if (m_state == State::Insert)
        return true;
    m_pending = m_records[static_cast<std::size_t>(m_cursor)];
    m_state = State::Edit;
    return true;
}

bool DataSet::post() {
    if (!m_active)
        return false;
    if (m_state == State::Insert) {
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].type == FieldType::AutoInc)
                m_pending[i] = CellValue::integer(m_nextAutoInc);
        // The counter moves once per posted record, whatever the number of AutoInc fields; a
        // cancelled append uses up no number.
        ++m_nextAutoInc;
        m_records.push_back(std::move(m_pending));
        m_cursor = static_cast<int>(m_records.size()) - 1;
        m_bof = m_eof = false;
    } else if (m_state == State::Edit) {
        m_records[static_cast<std::size_t>(m_cursor)] = std::move(m_pending);
    }
    m_pending.clear();
    m_state = State::Browse;
    return true;
}

// append() leaves the cursor alone, so after a cancelled append the record that was current is
// current again.
void DataSet::cancel() {
    m_pending.clear();
    m_state = State::Browse;
}

void DataSet::cancelUpdates() {
    cancel();
    m_records.clear();
    m_nextAutoInc = 1;
    m_cursor = 0;
    m_bof = m_eof = true;
}

// Turns a value into the form the field stores; out is written only on success. Empty fits every
// type.
bool DataSet::convert(const FieldDef &def, const CellValue &in, CellValue &out) const {
    if (in.isEmpty()) {
        out = CellValue();
        return true;
    }
    auto numberOf = [&](double &d) {
        if (in.kind() == CellValue::Kind::String) {
            QString t = in.toStringRef().trimmed();
            // A decimal comma is read as a point, so "3,5" gives 3.5.
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            d = t.toDouble(&ok);
            return ok && std::isfinite(d);
        }
        if (in.kind() == CellValue::Kind::Boolean) {
            d = in.toBool() ? 1 : 0;
            return true;
        }
        d = in.toDouble();
        return std::isfinite(d);
    };
    // An Integer value is compared exactly. Others are cut toward zero before the range check, so
    // 65535.7 fits a Word as 65535 and -0.5 becomes 0.
    auto integerIn = [&](std::int64_t lo, std::int64_t hi) {
        double d = 0;
        if (in.kind() == CellValue::Kind::Integer) {
            std::int64_t i = in.toInteger();
            if (i < lo || i > hi)
                return false;
            out = CellValue::integer(i);
            return true;
        }
        if (!numberOf(d))
            return false;
        d = std::trunc(d);
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi))
            return false;
        out = CellValue::integer(static_cast<std::int64_t>(d));
        return true;
    };
    switch (def.type) {
    case FieldType::SmallInt:
        return integerIn(-32768, 32767);
    case FieldType::Integer:
    case FieldType::AutoInc:
        return integerIn(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    case FieldType::Word:
        return integerIn(0, 65535);
    case FieldType::Float: {
        double d = 0;
        if (!numberOf(d))
            return false;
        out = CellValue::number(d);
        return true;
    }
    case FieldType::String:
    case FieldType::Memo: {
        QString s;
        if (in.kind() == CellValue::Kind::String)
            s = in.toStringRef();
        else if (in.kind() == CellValue::Kind::Integer)
            s = QString::number(in.toInteger());
        else if (in.kind() == CellValue::Kind::Boolean)
            s = in.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else
            s = QString::number(in.toDouble(), 'g', 15);
        if (def.type == FieldType::String && s.size() > def.size)
            s.truncate(def.size);
        out = CellValue::string(s);
        return true;
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        // Text is refused for the date types; it is not parsed. For a value of 45000.75 a Date
        // keeps 45000 and a Time keeps 0.75.
        if (in.kind() == CellValue::Kind::String)
            return false;
        double d = in.toDouble();
        if (!std::isfinite(d))
            return false;
        if (def.type == FieldType::Date)
            d = std::trunc(d);
        else if (def.type == FieldType::Time)
            d = std::fabs(d - std::trunc(d));
        out = CellValue::dateTime(d);
        return true;
    }
    }
    return false;
}

bool DataSet::setValue(int field, const CellValue &value) {
    if (m_state == State::Browse || field < 0 || field >= fieldCount())
        return false;
    if (m_fields[static_cast<std::size_t>(field)].type == FieldType::AutoInc)
        return false;
    // Converting into a local value leaves the pending record untouched when the conversion fails.
    CellValue v;
    if (!convert(m_fields[static_cast<std::size_t>(field)], value, v))
        return false;
    m_pending[static_cast<std::size_t>(field)] = std::move(v);
    return true;
}

bool DataSet::setValue(const QString &field, const CellValue &value) { return setValue(fieldIndex(field), value); }

CellValue DataSet::value(int field) const {
    if (!m_active || field < 0 || field >= fieldCount())
        return {};
    if (m_state != State::Browse)
        return m_pending[static_cast<std::size_t>(field)];
    if (m_records.empty())
        return {};
    return m_records[static_cast<std::size_t>(m_cursor)][static_cast<std::size_t>(field)];
}

// Reads stored records only, so during an edit this gives the old values while value(field) gives
// the pending ones.
CellValue DataSet::value(int record, int field) const {
    if (!m_active || record < 0 || record >= recordCount() || field < 0 || field >= fieldCount())
        return {};
    return m_records[static_cast<std::size_t>(record)][static_cast<std::size_t>(field)];
}

CellValue DataSet::value(const QString &field) const { return value(fieldIndex(field)); }

int DataSet::recordCount() const { return m_active ? static_cast<int>(m_records.size()) : 0; }

bool DataSet::setRecNo(int recNo) {
    // The range is checked before posting: with three stored records and a fourth being appended,
    // 4 is refused and the append stays pending.
    if (!m_active || recNo < 1 || recNo > recordCount())
        return false;
    if (m_state != State::Browse)
        post();
    m_cursor = recNo - 1;
    m_bof = m_eof = false;
    return true;
}

// Posting comes first because post() moves the cursor and clears both flags for an appended
// record.
void DataSet::first() {
    if (m_state != State::Browse)
        post();
    m_cursor = 0;
    m_bof = true;
    m_eof = recordCount() == 0;
}

void DataSet::last() {
    if (m_state != State::Browse)
        post();
    m_cursor = std::max(0, recordCount() - 1);
    m_eof = true;
    m_bof = recordCount() == 0;
}

// Past the last record the cursor stays where it is and m_eof is set. With two records, the first
// call after first() reaches record 2 and the second sets m_eof, which ends a loop on eof().
void DataSet::next() {
    if (m_state != State::Browse)
        post();
    if (m_cursor + 1 < recordCount()) {
        ++m_cursor;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void DataSet::prior() {
    if (m_state != State::Browse)
        post();
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

// The list owns the set. Its address stays the same as the list grows, because the list holds
// pointers.
DataSet *DataSetOwner::create(const QString &name) {
    if (name.isEmpty() || find(name))
        return nullptr;
    m_sets.push_back(std::make_unique<DataSet>(name));
    return m_sets.back().get();
}

bool DataSetOwner::rename(DataSet *set, const QString &name) {
    if (!set || name.isEmpty())
        return false;
    DataSet *other = find(name);
    // Finding the set itself is no clash, so a rename may change just the letter case.
    if (other && other != set)
        return false;
    set->setName(name);
    return true;
}

DataSet *DataSetOwner::find(const QString &name) const {
    for (const auto &s : m_sets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

// Destroys the set, so pointers from create(), find() or sets() to it end here. A set not in the
// list changes nothing.
void DataSetOwner::remove(DataSet *set) {
    std::erase_if(m_sets, [set](const auto &p) { return p.get() == set; });
}

std::vector<DataSet *> DataSetOwner::sets() const {
    std::vector<DataSet *> out;
    for (const auto &s : m_sets)
        out.push_back(s.get());
    return out;
}

} // namespace platform::report
