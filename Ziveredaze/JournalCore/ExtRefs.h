#pragma once
// External references of a record: the records of another journal whose reference field holds the
// record's id. The rules of a reference list (record ids joined by ","), the reading of the
// referencing records and the writes that add, remove and create references. Every change is
// written into the referencing records; the referenced record is not touched. The windows over
// these live with the journals frame.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fb {
class Transaction;
}

namespace journalcore {

// Whether the id is an element of the list; a single-reference field looks at the first element
// only. Elements that are not numbers are skipped.
bool IsRefInList(const std::string &list, int32_t id, bool multiple);
// Several references: the id appended after a "," unless it is listed already. One reference: the
// list becomes the id.
std::string AddRefInList(const std::string &list, int32_t id, bool multiple);
// Several references: the id removed with one neighbouring ",", the other elements in their order.
// One reference: empty.
std::string DelRefFromList(const std::string &list, int32_t id, bool multiple);

// The value attribute of a reference field ("F" and the id).
std::string RefAttrName(int32_t refFieldId);

// Every record of the journal is read and tested here: each whose XML_ATTRIBUTES root holds the
// record id in the reference field's value is handed to found with its id and blob, in the order
// the database gives them. Records without XML, or whose XML does not parse, are passed over.
// Raises on a database error.
void ForEachReferencingRecord(fb::Transaction &tr, int32_t journalId, int32_t refFieldId, int32_t recordId,
                              bool multiple,
                              const std::function<void(int32_t id, const std::string &blob)> &found);

// The record id added to the reference field of each record (in order, all in one transaction,
// USER_NAME emptied); records without XML are passed over. 0 when done; -1 when not connected or
// on an error (shown, nothing changed).
int AddExternalRefs(const std::vector<int32_t> &recordIds, int32_t refFieldId, int32_t recordId, bool multiple);
// The record id removed from the reference field of each record holding it (the attribute goes
// when the list becomes empty; USER_NAME emptied). 0 when done; -1 as above.
int DelExternalRefs(const std::vector<int32_t> &recordIds, int32_t refFieldId, int32_t recordId, bool multiple);

} // namespace journalcore

// A new record of the journal whose reference field refers to the record, stored by the current
// user and opened in the record editor: its id once the user confirmed (the poll-state row of a
// controller record is written only then), -1 when nothing was created (cancelled, not connected,
// failed; a failure is shown unless quiet).
int32_t CreateReferencingRecord(int32_t journalId, int32_t refFieldId, int32_t recordId, bool quiet);
