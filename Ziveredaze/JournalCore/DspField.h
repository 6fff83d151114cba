#pragma once
// The journal field family: one object per field of a journal, holding the value of one record at a
// time (the record's XML_ATTRIBUTES element keeps the values of all its fields), the factory by
// DOC_FIELDS.DATA_TYPE, the field list of a journal with its loaders, the planner prefill record and
// the key filter of the record editors.
#include "Platform/Format/Format.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QByteArray>

class TDM;
namespace fb {
class Transaction;
}

namespace pugi {
class xml_node;
class xml_document;
}
class TVTDXML;
class QTreeWidget;

namespace journalcore {

// The journal's own format settings: "," decimal separator, "dd.mm.yyyy", ":" and the Russian
// month names, whatever the process's settings are.
const platform::format::FormatSettings &journalFormat();
// The moment the filters take as "now" (the local clock unless a test sets another).
std::function<double()> &filterClock();

// A parameter of the process-parameter archive as the chooser gives it.
struct ParamChoice {
    std::string alias;
    int32_t paramId = 0;
    std::string cipher;
};

// What the deliverables that carry the family differ in, beside the data module's profile; each
// fills it once at its start (useRightsOf..., useParamChooserOf... below), never by build switches.
struct CoreProfile {
    // The journals program offers fieldlist_t::FillTree; the packages do not.
    bool fillTreeOffered = false;
    // The journals program also registers read errors of references as user events.
    bool errorEvents = false;
    // Rights: whether the current user may do the named action; none: never granted.
    std::function<bool(const std::string &action, bool askLogin, bool interactive)> checkAction;
    // The archive-parameter chooser: one parameter, the current alias and id as the first choice.
    // Answers the archive reader's result: the number chosen (the first in 'chosen'), -8 when the
    // user cancelled, another negative number on an error. None: the field offers no choice.
    std::function<int32_t(const std::string &alias, int32_t paramId, ParamChoice &chosen)> selectDBParam;
    // The message shown for a chooser error (a negative result other than -8).
    std::function<std::string(int32_t code)> selectDBParamError;
};
CoreProfile &coreProfile();

// Whether the current user may do the action, by the profile's rights source (false without one).
bool checkAction(const std::string &action, bool askLogin = false, bool interactive = true);

// The id of the record whose fields the record editors are loading (they set it just before the
// fields' LoadFromNode); 0 for a record not stored yet or when none is being loaded.
int32_t &recordBeingLoaded();

// Reads of the database made to resolve references (the display texts of referenced records),
// counted since the start of the process.
uint64_t referenceReads();

} // namespace journalcore

class TDspJRecRefField;
class TDspExtRefField;
class TZuzudaz;
class TPRACCESS;
class IJVZuzudaz2;
class IJVTPR_access;

namespace journalcore {

// The rights source and the archive-parameter chooser of each deliverable.
// The journals program and DutyDbAccess: the rights binding (its CheckAction with the window as
// the owner of its prompts, GETUSERNAME as the current user of the data module's profile).
void useRightsOfBinding(TZuzudaz *rights, intptr_t window);
// DispatcherPkg: the host's rights interface, asked at every use (none: nothing granted, no user).
void useRightsOfHost(std::function<IJVZuzudaz2 *()> host);
// The journals program: SELECTDBPARAMS of the archive reader's binding; its error texts.
void useParamChooserOfBinding(TPRACCESS *binding);
// DispatcherPkg: SelectDBParams of the host's archive interface, asked at every use (none: no
// choice, no message).
void useParamChooserOfHost(std::function<IJVTPR_access *()> host);
// DutyDbAccess: no choice.
void useNoParamChooser();

// The record choosers of the journals program, filled by the deliverable that has them; while
// one is missing, the reference field's Edit returns 2.
struct RecordChoosers {
    // The single-record chooser on the journal of refFieldId with recordId selected (0: none);
    // after 1 recordId is the chosen record and displayText its display text.
    std::function<int(int32_t refFieldId, int32_t &recordId, std::string &displayText)> EditJRecRef;
    // The several-records editor on the field's references; after 1 it has stored its list into the
    // field (Ids and the shown Value).
    std::function<int(TDspJRecRefField &field)> EditJRecRefs;
};
RecordChoosers &recordChoosers();

// The external references window of a record (the field's RecordId and RefFieldId); none: the
// external-reference field opens nothing.
std::function<void(TDspExtRefField &field, bool viewOnly)> &showExternalRefs();

} // namespace journalcore

class TDspField {
  public:
    TDspField();
    virtual ~TDspField();
    TDspField(const TDspField &) = delete;
    TDspField &operator=(const TDspField &) = delete;

    int32_t Id = 0;
    std::string Name;
    int32_t DataType = 0;
    int32_t Width = 100;
    std::string TypeName;
    uint8_t ColumnKind = 1; // 1 text, 2 integer, 3 float, 4 date-time, 5 date, 6 time
    uint8_t HeaderStyle = 0;
    int16_t AutoComplete = 0;
    int32_t DirFolderId = 0;
    int32_t DirFieldId = 0;
    std::vector<int32_t> LinkedFields;
    int32_t RefFieldId = 0;
    bool MultiRef = false;
    bool HasExtraText = false;
    bool DirAllowed = true;
    bool Filterable = true;
    bool Importable = true;
    bool Referable = true;
    bool ListReadOnly = false;
    bool HasEditor = true;
    int32_t Access = 0;
    bool OwnFilter = false;
    bool NotNull = false;
    std::string Value;
    std::string ExtraText;
    bool SettingsChanged = false;
    bool SettingsStored = false;
    std::string OwnFilterText;

    // The name of the value attribute (and of a value child element): "F" and the id.
    std::string AttrName() const;

    // Value from the navigator positioned on the record's XML_ATTRIBUTES root; ExtraText emptied.
    virtual void LoadFromNav(int32_t recordId, TVTDXML &nav);
    // The full, editable value from the record's element.
    virtual void LoadFromNode(const pugi::xml_node &node);
    // A key-only value turned into its display text; inTransaction: open a transaction of its own.
    virtual void Resolve(bool ownTransaction);
    // The modal editor: 1 accepted, anything else nothing changed; 2 without an editor.
    virtual int Edit(bool readOnly);
    virtual bool IsValidText(const std::string &text);
    // Writes the value into the element being built (the value attribute, also when empty).
    virtual void SaveToNode(pugi::xml_node &node);
    virtual void Clear();
    // Raises journalfilters::ConversionError for a value or bound that does not convert.
    virtual bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end);
    virtual bool AfterRecordStored(int32_t recordId);
    virtual bool HasValue();

  protected:
    // Sets the value attribute, adding it when absent.
    void setAttribute(pugi::xml_node &node, const std::string &text) const;
    // AttrName() of the current Id, made again only when Id changed.
    const std::string &attrNameOfId() const;

  private:
    mutable std::string attrName_;
    mutable int32_t attrNameId_ = 0;
    mutable bool attrNameMade_ = false;
};

class TDspIntField : public TDspField {
  public:
    TDspIntField();
    bool IsValidText(const std::string &text) override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
};

class TDspFloatField : public TDspField {
  public:
    TDspFloatField();
    bool IsValidText(const std::string &text) override;
    void SaveToNode(pugi::xml_node &node) override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
};

// The three date and time types share their behaviour; only the value text differs.
class TDspDateTimeBase : public TDspField {
  public:
    int Edit(bool readOnly) override;
    bool IsValidText(const std::string &text) override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
    // The value text of a moment for this type.
    std::string TextOf(double moment) const;
};

class TDspDateField : public TDspDateTimeBase {
  public:
    TDspDateField();
};
class TDspTimeField : public TDspDateTimeBase {
  public:
    TDspTimeField();
};
class TDspDateTimeField : public TDspDateTimeBase {
  public:
    TDspDateTimeField();
};

class TDspStringField : public TDspField {
  public:
    TDspStringField();
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
};

class TDspMemoField : public TDspField {
  public:
    TDspMemoField();
    // A text with a line feed lists as its first line and "...", the whole text in ExtraText.
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    int Edit(bool readOnly) override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
};

// ---- document, icon, picture, row colour ----

// A rich-text document (DATA_TYPE 39): the bytes in the stream, "<Документ>" as the value.
class TDspDocField : public TDspField {
  public:
    TDspDocField();
    QByteArray Stream;
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
    void Clear() override;
    bool HasValue() override;
};

// An icon and its description (DATA_TYPE 100): a child element with "Icon" (hexadecimal) and
// "Description".
class TDspIconField : public TDspField {
  public:
    TDspIconField();
    QByteArray Stream;
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
    void Clear() override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
    bool HasValue() override;
};

// A picture (DATA_TYPE 261): the stream holds the stored component text, "<Изображение>" as the
// value. A text that does not convert fails LoadFromNode with the reader's error.
class TDspPictField : public TDspField {
  public:
    TDspPictField();
    QByteArray Stream;
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
    void Clear() override;
    bool HasValue() override;
};

// The colour of the record's row and its description (DATA_TYPE 130): a child element with
// "Color" (a colour name or "$" and eight hexadecimal digits) and "Description"; ExtraText holds
// the colour.
class TDspRecColorField : public TDspField {
  public:
    TDspRecColorField();
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
};

// ---- references, archive parameter, files ----

// A parameter of the process-parameter archive (the Data of DATA_TYPE 101).
struct TDBParam {
    std::string DBAlias;
    int32_t ParamID = 0;
    std::string Cipher;
};

// A reference to a parameter of the archive (DATA_TYPE 101): a child element with "DBAlias",
// "ParamID" and "Cipher"; the cipher is the value.
class TDspDBParField : public TDspField {
  public:
    TDspDBParField();
    TDBParam Param;
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    // The profile's archive-parameter chooser (2 without one).
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
    void Clear() override;
};

// The referenced records (the Data of DATA_TYPE 102), in stored order.
struct TJRecRef {
    std::vector<int32_t> Ids;
};

// A display text already read for a referenced record.
struct ref_info_t {
    std::string Key; // the record id as text
    std::string Display;
    int32_t Id = -1; // the ResolvedId of that read
};

// A reference to records of another journal (DATA_TYPE 102): the value attribute holds the ids
// joined by ","; shown by the value of the field RefFieldId in the referenced record.
class TDspJRecRefField : public TDspField {
  public:
    TDspJRecRefField();
    ~TDspJRecRefField() override;
    int32_t ResolvedId = -1;
    std::vector<ref_info_t> RefCache;
    TJRecRef Refs;

    void LoadFromNode(const pugi::xml_node &node) override;
    // A single record id in Value turned into that record's display text.
    void Resolve(bool ownTransaction) override;
    // Resolve through RefCache: -1 for an empty value, 0 from the cache, 1 read.
    int ResolveCached(bool ownTransaction);
    // A stored id list in Value turned into the display texts of its records.
    void ResolveList(bool ownTransaction);
    // The display text of one record through the cache (Value is kept): for the choosers' lists.
    std::string DisplayTextOf(int32_t recordId, bool ownTransaction);
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
    void Clear() override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
    bool HasValue() override;

  private:
    // Value := the display text of the record (the value of RefFieldId in it), in the transaction.
    void readDisplayText(fb::Transaction &tr, int32_t recordId);
    // The RefCache entry of that key (compared without case), or null.
    const ref_info_t *cachedRef(const std::string &key);
    // The upper-cased keys of RefCache and their first positions; rebuilt when RefCache changed
    // size behind it.
    std::unordered_map<std::string, size_t> cacheIndex_;
    size_t indexed_ = 0;
    bool indexStale_ = false;
    std::unique_ptr<TVTDXML> nav_;
    bool failed_ = false; // the last Resolve with its own transaction failed
};

// The records of another journal that refer to this record (DATA_TYPE 103): stores nothing.
class TDspExtRefField : public TDspField {
  public:
    TDspExtRefField();
    int32_t RecordId = 0; // the record being edited, 0 when it has none yet
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    // The external references window; always 2.
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
};

// The files attached to the record (DATA_TYPE 111): "Файлы" in lists, the rows of FILES.
class TDspFilesField : public TDspField {
  public:
    TDspFilesField();
    int32_t RecordId = -1; // the record of the last Edit or load, -1 for none / not stored
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    // The files window for the record whose id the editor put in Id; returns 1.
    int Edit(bool readOnly) override;
    void Clear() override;
    bool AfterRecordStored(int32_t recordId) override;
    bool HasValue() override;
};

// A record blob (XML_ATTRIBUTES of a record, XML_FIELD of a reference-book record) into a
// document: by its declared encoding when it has one, else UTF-8 when the bytes are valid UTF-8,
// else windows-1251 (the records of the Windows workstations). False with the parser's reason.
namespace journalcore {
bool LoadRecordBlob(const std::string &bytes, pugi::xml_document &doc, std::string &error);
// An element as a record blob: UTF-8, no XML declaration.
std::string RecordBlobText(const pugi::xml_node &element);
} // namespace journalcore

// A new field of the class of a DATA_TYPE code, or none for a code the family does not know.
std::unique_ptr<TDspField> TDspFieldFactory(int32_t dataType);

// The key filter of the record editors' text boxes: the key, or 0 when the type refuses it.
char16_t FilterFieldKey(const TDspField &field, char16_t key);

struct planner_info_t {
    bool Active = false;
    int32_t DateFieldId = 0;
    double Date = 0;
    int32_t TextFieldId = 0;
    std::string Text;
    std::string TextExtra;
};
extern planner_info_t PlannerInfo;
// Whether references to other journals may be edited now.
extern bool JRecRefEditEnabled;

struct fieldlist_t {
    enum AccessKind : uint8_t { AccessHidden = 1, AccessView = 2, AccessEdit = 4 };

    fieldlist_t();
    ~fieldlist_t();
    fieldlist_t(const fieldlist_t &) = delete;
    fieldlist_t &operator=(const fieldlist_t &) = delete;

    std::string ErrorText;
    std::string JournalName;
    uint8_t AccessKinds = 0;
    int32_t JournalId = -1;
    QByteArray WorkStream;
    std::vector<TDspField *> Fields;
    bool ReadName = false;
    bool UseUserSettings = true;

    // 0 loaded, 1 the database is not connected, 2 failed (ErrorText). Appends: Clear first.
    int Load(int32_t journalId);
    void Clear();
    size_t Count() const { return Fields.size(); }
    void ClearValues();
    // Journals program only (coreProfile().fillTreeOffered): the fields as items of the tree; true
    // after a failure shown in a message box.
    bool FillTree(int32_t journalId, QTreeWidget *tree, bool attach);
};
