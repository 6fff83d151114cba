#pragma once
// Metering in the journals: the field types that describe controllers (USPD) and metering points
// (TU) and show meter readings, the readings analysis state they obey, and the read-only look-ups
// among the metering records. Main thread only; the database work goes through the data module DM.
#include "DspField.h"
#include "Jlogic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

class TParamPicker;
class TPRACCESS;

namespace platform::report {
class AliasManager;
}

namespace journalcore {

// ---- readings analysis state (one per process) ----

// What the readings fields show: 0 nothing, 1 date of the newest reading, 2 readings on IndDate1,
// 3 consumption between IndDate1 and IndDate2, 4 readings on both dates, 5 number of readings.
extern int IndProcessMode;
extern double IndDate1; // TDateTime
extern double IndDate2;
// The product of the record's ratios while the mode is 3; the row loader sets it to 1 before
// each record.
extern int KtProduct;

// The readings of a list: while an object lives (main thread), the readings fields read through
// one read-only transaction of its own, taken at the first record and committed when the object
// goes, instead of a transaction of the second kind per record. The texts are the same; a record
// whose query fails rolls that transaction back and the next record starts another.
class ReadingsBatch {
  public:
    ReadingsBatch();
    ~ReadingsBatch();
    ReadingsBatch(const ReadingsBatch &) = delete;
    ReadingsBatch &operator=(const ReadingsBatch &) = delete;
    static ReadingsBatch *current();

    struct Impl;
    Impl &impl() { return *d_; }

  private:
    std::unique_ptr<Impl> d_;
    ReadingsBatch *outer_;
};

// The captions of the modes 0..5, as the analysis dialog lists them.
const std::vector<std::string> &indProcessModeCaptions();

// The libraries the metering texts call into; each is optional (not loaded: the plain texts).
struct MeteringLibraries {
    // GETJLOGICNAME of the passport picker: the name of the maker's controller.
    std::function<std::string(uint8_t station, uint8_t controller)> jlogicName;
    // GETJLOGICTUNAME: the name of a point of the maker's controller.
    std::function<std::string(uint8_t station, uint8_t controller, uint16_t point, int32_t flag)> jlogicTuName;
    // SELECTJLOGIC: the maker's controller chosen in the project (in: the current one).
    std::function<bool(uint8_t &station, uint8_t &controller)> selectJlogic;
    // SELECTJLOGICTU: a point of that controller (in: the current one).
    std::function<bool(uint8_t station, uint8_t controller, uint16_t &point)> selectJlogicTu;
    // GETDBINFO of the archive reader: true and the database's name for a known alias.
    std::function<bool(const std::string &alias, std::string &name)> dbName;
    // SELECTDB(alias, 0, 255) of the archive reader: the chosen alias, empty when cancelled.
    std::function<std::string(const std::string &alias)> selectDb;
    // The archive reader itself, for the archive-data test; null when not loaded.
    TPRACCESS *archive = nullptr;
};
MeteringLibraries &meteringLibraries();
// Fill the entries from the bindings (null or not loaded: the entries are emptied).
void useParamPickerOf(TParamPicker *picker);
void useArchiveReaderOf(TPRACCESS *reader);

// The dialogs the field types and the metering dialogs open; where an entry is set it replaces
// the built-in dialog.
struct MeteringDialogs {
    // The controller dialog on the record's descriptor; 1 after OK with the descriptor changed.
    std::function<int(int32_t recordId, bool readOnly, JLOGIC_USPD &uspd)> editUspd;
    // The metering-point dialog: the point's controller (TypeUSPD 0 when none), the point's type,
    // address text, password and constant (-1: none chosen); 1 after OK with all four changed.
    std::function<int(int32_t recordId, const JLOGIC_USPD &uspd, bool readOnly, int32_t &typeTu,
                      std::string &address, std::string &password, int32_t &constant)>
        editTu;
    // The readings list of the record (its view flag: readOnly).
    std::function<void(int32_t recordId, bool readOnly)> showReadings;
    // The controller poll test with the values on screen; none: the built-in one.
    std::function<void(int32_t recordId, const JLOGIC_USPD &uspd)> pollTest;
    // The archive-data test of a point; none: the built-in one.
    std::function<void(int32_t pointRecordId, int32_t value, const std::string &uspdName, const std::string &tuName,
                       const std::string &dbRef)>
        testArchive;
};
MeteringDialogs &meteringDialogs();

// The built-in dialogs (MeteringForms.cpp, MeteringReadings.cpp).
int EditUspdDialog(int32_t recordId, bool readOnly, JLOGIC_USPD &uspd);
int EditTuDialog(int32_t recordId, const JLOGIC_USPD &uspd, bool readOnly, int32_t &typeTu, std::string &address,
                 std::string &password, int32_t &constant);
void ShowReadingsList(int32_t recordId, bool readOnly);

// Text members of the descriptors: the text cut to the member (at a character boundary).
void setDescriptorText(char *member, size_t size, const std::string &text);
std::string descriptorText(const char *member, size_t size);

} // namespace journalcore

// ---- the field types ----

// Meter readings of the record (150): nothing stored; the text of the analysis mode.
class TDspIndField : public TDspField {
  public:
    TDspIndField();
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    // The readings list; 1.
    int Edit(bool readOnly) override;
    // The readings text of a mode for a record (what LoadFromNav puts into Value).
    static std::string ReadingsText(int32_t recordId, int mode);
};

// A transformation ratio (151), stored as text; multiplies KtProduct in mode 3.
class TDspKTField : public TDspField {
  public:
    TDspKTField();
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
};

// The readings of the second date (152): shown in mode 4 only.
class TDspInd2Field : public TDspField {
  public:
    TDspInd2Field();
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
};

// The controller descriptor (153): the child element ASCUE_USPD.
class TDspUSPDField : public TDspField {
  public:
    TDspUSPDField();
    JLOGIC_USPD Uspd{};
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
};

// The metering-point descriptor (154): the child element ASCUE_TU.
class TDspTUField : public TDspField {
  public:
    TDspTUField();
    JLOGIC_TU Tu{};
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
};

// The record's archive database (200): the attribute DB_TP of the record element.
class TDspDBField : public TDspField {
  public:
    TDspDBField();
    std::string DbRef;
    void LoadFromNav(int32_t recordId, TVTDXML &nav) override;
    void LoadFromNode(const pugi::xml_node &node) override;
    int Edit(bool readOnly) override;
    void SaveToNode(pugi::xml_node &node) override;
    bool MatchFilter(int32_t kind, const std::string &begin, const std::string &end) override;
};

// The controller display text of a descriptor (what the 153 field lists).
std::string UspdDisplayText(const JLOGIC_USPD &uspd, bool hasPhone);

// ---- operations on the metering records ----

// The two analysis dates as the print templates' aliases "TROVEL_Date1" and "TROVEL_Date2".
void AddReportDateAliases(platform::report::AliasManager &aliases);
// The descriptor of the controller that the metering point refers to.
bool ReadUSPDOfTU(int32_t pointRecordId, JLOGIC_USPD &uspd);
// Writes the poll-state row (USPDS) of a controller record from its stored attribute document:
// true only when a row was inserted or updated.
bool CreateUSPDSRow(int32_t recordId, const QByteArray &stream);

// ---- look-ups ----

// The metering point's name, or one of the fixed texts.
std::string GetDefaultNameTU(int32_t pointRecordId);
// The names, display values and ids of the record's fields (external references left out); ids
// stay empty for a record without attributes. 0, or -1 on any error (lists then cleared).
int GetRecordFields(int32_t recordId, std::vector<std::string> &names, std::vector<std::string> &values,
                    std::vector<std::optional<int32_t>> &ids);
// The display value of one field of the record.
std::string GetRecFieldValue(int32_t recordId, int32_t fieldId);
// The metering points whose controller reference is that controller: 0, or -1.
int GetListTUfromUSPD(int32_t uspdRecordId, std::vector<int32_t> &list);
// DB_TP of the point's controller; empty when none.
std::string GetDBTPGUID(int32_t pointRecordId);
// The point's ratios (1 when a field is empty or does not evaluate); true when both are >= 0.
bool GetKT(int32_t pointRecordId, int32_t &ktt, int32_t &ktn);
int32_t GetIdUSPDbyIdTU(int32_t pointRecordId);
int32_t GetIdPotrByIdTU(int32_t pointRecordId);
// Whether the user has edit access to a field of the controller (true) or point (false) journal.
bool UserCanAddUSPDorTU(bool uspdJournal, const std::string &userName);
// The root attribute DB_TP of the record; empty when missing or on any error.
std::string GetRecordDBTP(int32_t recordId);
