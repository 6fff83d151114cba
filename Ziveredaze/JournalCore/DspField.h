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
#include <vector>

#include <QByteArray>

namespace pugi {
class xml_node;
}
class TVTDXML;
class QTreeWidget;

namespace journalcore {

// The journal's own format settings: "," decimal separator, "dd.mm.yyyy", ":" and the Russian
// month names, whatever the process's settings are.
const platform::format::FormatSettings &journalFormat();
// The moment the filters take as "now" (the local clock unless a test sets another).
std::function<double()> &filterClock();

// What the deliverables that carry the family differ in, beside the data module's profile; each
// fills it once at its start.
struct CoreProfile {
    // The journals program offers fieldlist_t::FillTree; the packages do not.
    bool fillTreeOffered = false;
};
CoreProfile &coreProfile();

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
