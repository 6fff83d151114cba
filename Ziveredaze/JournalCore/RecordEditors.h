#pragma once
// The one way into a journal record: ShowJournalRecordEditor opens the journal's designed form when
// it has one (DOC_TYPES.FORM_EDIT) and the value list otherwise. The editors never write a record
// row: on 1 they hand back the record's new XML_ATTRIBUTES text, which the caller stores with its
// own columns and then runs the fields' after-store operations.
//
// Also here: what the editors need of the journals program (its journal window for printing, its
// several-records frame) as interfaces the program fills, and the process-wide switch
// ShowNestedDirR.
#include <QByteArray>
#include <QFrame>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TDspField;
class TDspJRecRefField;
class TVTDXML;

namespace journalcore {

// The journal window that opened an editor, as the designed form prints through it.
class JournalWindowLink {
  public:
    virtual ~JournalWindowLink() = default;
    // The entries of its print-template list (CBoxPrintTmpls): caption and template id.
    virtual std::vector<std::pair<std::string, int32_t>> PrintTemplates() const = 0;
    // Its print-with-template operation: loads the template, fills the report from the journal's
    // current record selection and shows the preview.
    virtual void PrintWithTemplate(int32_t templateId) = 0;
};

// The record-references frame (TfrmEdJRecRefs of the journals program) as the designed form uses it.
class RecordRefsFrame : public QFrame {
    Q_OBJECT
  public:
    using QFrame::QFrame;
    int32_t RefFieldId = 0;
    // Its place and look from the DsnControl element under the navigator's cursor.
    virtual void ReadLayout(const TVTDXML &nav) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    // The field's references into the list, and the list back into the field.
    virtual void LoadRefs(TDspJRecRefField &field) = 0;
    virtual void StoreRefs(TDspJRecRefField &field) = 0;
};
// Whether the designed form offers printing: the journal database access package never prints and
// sets it off at its start (the print button is then hidden).
bool &designedFormPrints();

// Makes the frame; the journals program sets it. None: "TfrmEdJRecRefs" elements create nothing.
std::function<RecordRefsFrame *()> &recordRefsFrameFactory();

} // namespace journalcore

// Records of nested reference-book folders are offered (the element chooser for every
// reference-book field): set by each deliverable at its database set-up; true until then.
extern bool ShowNestedDirR;

// Opens the record in the designed form or the value list; journalId -1: the record's journal.
// 1 confirmed (output holds the XML), 2 otherwise, -1 when the journal does not exist (after the
// message). In view mode output may be null.
int32_t ShowJournalRecordEditor(bool view, bool add, bool insert, QByteArray *output, int32_t journalId,
                                int32_t recordId, journalcore::JournalWindowLink *journalWindow = nullptr);

// The value list of a record (no designed form).
int32_t ShowValueListEditor(bool view, bool add, bool insert, QByteArray *output, int32_t journalId,
                            int32_t recordId);

// The designed form of a record.
int32_t ExecuteDesignedRecordForm(bool view, bool add, bool insert, QByteArray *output, int32_t journalId,
                                  int32_t recordId, journalcore::JournalWindowLink *journalWindow = nullptr);

// The reference-book element chooser: 1 when an element was chosen (text, for icon and colour
// fields the second text, and the element's id), 2 otherwise.
int32_t SelectDirElement(int32_t folderId, int32_t dirFieldId, std::string &text, std::string &secondText,
                         int32_t &elementId);

namespace journalcore {
// The sorted distinct values of a reference-book field in a folder (the editors' pick lists).
// Raises on a database error.
std::vector<std::string> DirPickList(int32_t folderId, int32_t dirFieldId);
// The record's new XML from the stored one (or "<XML_ATTRIBUTES/>"): every field saves into it,
// so what other fields and other writers stored stays.
std::string RecordXmlFrom(const std::string &storedBlob, const std::vector<TDspField *> &fields);
// A loaded reference shown in an editor: the first record's display text, " (...)" after it for
// two or more; the list of ids stays as loaded. Inside the caller's transaction.
void ShowReference(TDspJRecRefField &field);
} // namespace journalcore
