// The field of the files attached to a record: the value shows "Файлы"; the files are rows of
// FILES, handled by the files window and its pending list.
#include "DspField.h"

#include "FormFiles.h"

#include "CommonUnits/VTDXML.h"

#include <pugixml.hpp>

namespace {
int32_t storedOrNone(int32_t id) { return id > 0 ? id : -1; }
} // namespace

TDspFilesField::TDspFilesField() {
    DataType = 111;
    TypeName = "Файлы";
    ListReadOnly = true;
    Filterable = false;
    Importable = false;
}

void TDspFilesField::LoadFromNav(int32_t recordId, TVTDXML &) {
    Value = "Файлы";
    ExtraText.clear();
    RecordId = storedOrNone(recordId);
}

void TDspFilesField::LoadFromNode(const pugi::xml_node &node) {
    TDspField::LoadFromNode(node);
    RecordId = storedOrNone(journalcore::recordBeingLoaded());
}

int TDspFilesField::Edit(bool readOnly) {
    // The record editor hands over the record's id in Id for this call.
    RecordId = storedOrNone(Id);
    journalcore::EditRecordFiles(RecordId, readOnly);
    return 1;
}

void TDspFilesField::Clear() { journalcore::ClearDialogFiles(); }

bool TDspFilesField::AfterRecordStored(int32_t recordId) {
    RecordId = storedOrNone(recordId);
    return journalcore::StoreDialogFiles(recordId);
}

bool TDspFilesField::HasValue() { return journalcore::RecordHasFiles(RecordId); }
