#pragma once
// The report builder's read-only journal fields: one small class per data kind it understands, each
// turning the stored value of one field of one record into the text shown in the record lists and
// copied into report data sets, with what a record-list column needs. The journals program has its
// own, editing family under the same class names; this one lives in namespace jreports.
//
// FieldTextCache keeps the whole texts of memo fields and the icon bytes of the records shown in
// the record lists; it exists only while the journal record values dialog does.
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

namespace jreports {

enum class TDspSortKind { Text, Integer, Float, DateTime, Date, Time };
enum class TDspColumnStyle { Text, OwnerDraw };

// Journal data kinds (DOC_FIELDS.DATA_TYPE) this family knows.
enum : int {
    dkInteger = 8,
    dkFloat = 10,
    dkDate = 12,
    dkTime = 13,
    dkDateTime = 35,
    dkString = 37,
    dkMemo = 38,
    dkDocument = 39,
    dkIcon = 100,
    dkDBParam = 101,
    dkPicture = 261,
};

// The archive parameter link of a parameter field; this read-only family never fills it.
struct TDspDBParam {
    QString DBAlias;
    int32_t ParamID = 0;
};

class TDspField {
  public:
    virtual ~TDspField() = default;
    int Id = 0;
    int DataType = 0;
    int Width = 100;
    QString TypeName;
    TDspSortKind SortKind = TDspSortKind::Text;
    TDspColumnStyle ColumnStyle = TDspColumnStyle::Text;
    bool KeepsFullText = false;
    QString Text;
    QString FullText;
    std::unique_ptr<TDspDBParam> DBParam;

    // The attribute (or child element) "F" + Id of a record's root element; clears both texts first.
    virtual void LoadFromNode(const pugi::xml_node &root);
    // Memo fields: Text from FieldTextCache for the record when it holds an entry.
    virtual void LoadCachedText(int32_t recordId) { (void)recordId; }

    QString AttrName() const { return QStringLiteral("F") + QString::number(Id); }

  protected:
    TDspField(int dataType, const char *typeName, TDspSortKind sort = TDspSortKind::Text);
};

class TDspIntField : public TDspField {
  public:
    TDspIntField() : TDspField(dkInteger, "Целый", TDspSortKind::Integer) {}
};
class TDspFloatField : public TDspField {
  public:
    TDspFloatField() : TDspField(dkFloat, "Вещественный", TDspSortKind::Float) {}
};
class TDspDateField : public TDspField {
  public:
    TDspDateField() : TDspField(dkDate, "Дата", TDspSortKind::Date) {}
};
class TDspTimeField : public TDspField {
  public:
    TDspTimeField() : TDspField(dkTime, "Время", TDspSortKind::Time) {}
};
class TDspDateTimeField : public TDspField {
  public:
    TDspDateTimeField() : TDspField(dkDateTime, "Дата и время", TDspSortKind::DateTime) {}
};
class TDspStringField : public TDspField {
  public:
    TDspStringField() : TDspField(dkString, "Строка") {}
};
class TDspMemoField : public TDspField {
  public:
    TDspMemoField();
    void LoadFromNode(const pugi::xml_node &root) override;
    void LoadCachedText(int32_t recordId) override;
};
class TDspDocField : public TDspField {
  public:
    TDspDocField() : TDspField(dkDocument, "Документ") {}
    void LoadFromNode(const pugi::xml_node &root) override;
};
class TDspPictField : public TDspField {
  public:
    TDspPictField() : TDspField(dkPicture, "Изображение") {}
    void LoadFromNode(const pugi::xml_node &root) override;
};
class TDspIconField : public TDspField {
  public:
    TDspIconField();
    void LoadFromNode(const pugi::xml_node &root) override;
};
class TDspDBParField : public TDspField {
  public:
    TDspDBParField();
    void LoadFromNode(const pugi::xml_node &root) override;
};

// A new field of the kind; none for a kind this family does not know.
std::unique_ptr<TDspField> CreateDspField(int dataType);

// "Id" + record id + "F" + field id -> text.
class TFieldTextCache {
  public:
    static QString Key(int32_t recordId, int fieldId);
    void Put(int32_t recordId, int fieldId, const QString &text); // an empty text removes the entry
    bool Get(int32_t recordId, int fieldId, QString &text) const;
    QString Value(int32_t recordId, int fieldId) const;
    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }

  private:
    QHash<QString, QString> entries_;
};
extern TFieldTextCache *FieldTextCache;

} // namespace jreports

namespace jreports {

// Value texts of the journals read in the journal format (never the process locale): integers,
// floating values with "," (or ".") as the decimal separator, dates "dd.mm.yyyy" or "dd.mm.yy",
// times "hh:nn" or "hh:nn:ss", a date and a time together. False when the text does not convert.
bool DspTextToInt(const QString &text, int32_t &out);
bool DspTextToFloat(const QString &text, double &out);
bool DspTextToDateTime(const QString &text, double &out);

} // namespace jreports
