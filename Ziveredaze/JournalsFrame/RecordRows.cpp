/*
 * Stores the loaded rows in load order and, separately, the full texts of values whose cells are
 * shortened. The two stores do not know each other: removing rows leaves their long texts in place
 * until the caller removes those too. Texts are found by a number packed from record and field id,
 * and the textual names are translated to that number first.
 */
#include "RecordRows.h"

const QString &RecordRow::text(int column) const {
    static const QString empty;
    // The static empty string lets a reference be returned for a negative column or a row with
    // fewer texts.
    return column >= 0 && column < texts.size() ? texts[column] : empty;
}

RecordRow &RecordRows::add() {
    rows_.push_back(std::make_unique<RecordRow>());
    RecordRow &r = *rows_.back();
    // A counter rather than the row count: after deletions the order stays unique.
    r.loadOrder = ++nextOrder_;
    return r;
}

void RecordRows::clear() {
    rows_.clear();
    // Numbering may restart at 1 only because no older row is left.
    nextOrder_ = 0;
}

QString LongValueList::nameOf(int32_t recordId, int32_t fieldId) {
    return QStringLiteral("Id%1F%2").arg(recordId).arg(fieldId);
}

bool LongValueList::parseName(const QString &name, int32_t &recordId, int32_t &fieldId) {
    if (!name.startsWith(QLatin1String("Id")))
        return false;
    // For "Id125F7" the F is at index 5, so the parts are "125" and "7".
    const int f = name.indexOf(QLatin1Char('F'), 2);
    if (f < 0)
        return false;
    bool ok1 = false, ok2 = false;
    const int r = name.mid(2, f - 2).toInt(&ok1);
    const int d = name.mid(f + 1).toInt(&ok2);
    // On failure the output arguments keep their earlier values.
    if (!ok1 || !ok2)
        return false;
    recordId = r;
    fieldId = d;
    return true;
}

bool LongValueList::contains(int32_t recordId, int32_t fieldId) const {
    return values_.contains(key(recordId, fieldId));
}

// The pointer leads into the hash, so use it before the next change to the list.
const QString *LongValueList::find(int32_t recordId, int32_t fieldId) const {
    const auto it = values_.constFind(key(recordId, fieldId));
    return it == values_.constEnd() ? nullptr : &it.value();
}

QString LongValueList::value(int32_t recordId, int32_t fieldId) const {
    const QString *v = find(recordId, fieldId);
    return v ? *v : QString();
}

const QString *LongValueList::findByName(const QString &name) const {
    int32_t r = 0, f = 0;
    return parseName(name, r, f) ? find(r, f) : nullptr;
}

void LongValueList::set(int32_t recordId, int32_t fieldId, const QString &value) {
    values_.insert(key(recordId, fieldId), value);
}

void LongValueList::setOrRemove(int32_t recordId, int32_t fieldId, const QString &value) {
    if (value.isEmpty())
        remove(recordId, fieldId);
    else
        set(recordId, fieldId, value);
}

void LongValueList::remove(int32_t recordId, int32_t fieldId) { values_.remove(key(recordId, fieldId)); }

void LongValueList::removeRecords(const QSet<int32_t> &recordIds) {
    if (recordIds.isEmpty())
        return;
    for (auto it = values_.begin(); it != values_.end();) {
        // The record id is the upper half of the key: 125 and 7 are stored as (125 << 32) | 7, and
        // the shift gives 125 back.
        if (recordIds.contains(int32_t(it.key() >> 32)))
            it = values_.erase(it);
        else
            ++it;
    }
}

void LongValueList::clear() { values_.clear(); }
