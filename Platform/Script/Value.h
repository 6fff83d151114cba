#pragma once
// Values of the script interpreter: one variant type for all four languages, with the
// conversion rules of Languages.md.
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class QObject;

namespace platform::format {
struct FormatSettings;
}

namespace platform::script {

class ClassInfo;
class Value;
struct RoutineRef;

enum class ValueType : uint8_t {
    Empty,   // unassigned
    Null,    // null, nil, Nothing
    Boolean,
    Integer, // 64-bit
    Double,
    String,
    Date,    // TDateTime: days since 1899-12-30
    Object,  // a host object or an object the script created
    Array,   // dynamic array (shared, as Pascal's dynamic arrays)
    Pointer, // opaque unsigned 64-bit number
    Routine, // a script procedure as a value (event handlers)
    Class,   // a class as a value (TForm in TForm.Create)
};

// The error a script sees and may catch (raise, a failed conversion, a bad index...).
class ScriptError : public std::runtime_error {
  public:
    explicit ScriptError(const QString &message, int line = 0, int column = 0)
        : std::runtime_error(message.toStdString()), message_(message), line_(line), column_(column) {}
    const QString &message() const { return message_; }
    int line() const { return line_; }
    int column() const { return column_; }
    void setPosition(int line, int column) {
        line_ = line;
        column_ = column;
    }
    bool hasPosition() const { return line_ > 0; }
    // What a script raised or threw, when it was a value of its own (raise E, throw 5).
    std::shared_ptr<Value> payload;

  private:
    QString message_;
    int line_;
    int column_;
};

// A real result as the floating point unit raises it: an infinite one is an overflow, one that is
// no number an invalid operation. Every real operator and real function passes its result here.
double checkedReal(double r);

// Deletes the object when the last reference to it goes, unless it was deleted before (Free).
struct ObjectKeeper {
    QPointer<QObject> object;
    explicit ObjectKeeper(QObject *o) : object(o) {}
    ~ObjectKeeper();
};

// One reference to an object: its script class and the object. The pointer is weak: a deleted
// object reads as freed. Objects the script owns by reference count carry a keeper.
struct ObjectRef {
    const ClassInfo *cls = nullptr;
    QPointer<QObject> object;
    std::shared_ptr<ObjectKeeper> keeper;
};

struct ArrayData {
    std::vector<Value> items;
    int64_t low = 0; // index of items[0]
};

class Value {
  public:
    Value() = default;
    Value(bool b) : type_(ValueType::Boolean) { u_.b = b; }
    Value(int i) : type_(ValueType::Integer) { u_.i = i; }
    Value(int64_t i) : type_(ValueType::Integer) { u_.i = i; }
    Value(long long i) : type_(ValueType::Integer) { u_.i = static_cast<int64_t>(i); }
    Value(double d) : type_(ValueType::Double) { u_.d = d; }
    Value(const QString &s) : type_(ValueType::String), str_(s) {}
    Value(QString &&s) : type_(ValueType::String), str_(std::move(s)) {}
    Value(const char *s) : type_(ValueType::String), str_(QString::fromUtf8(s)) {}

    static Value null() {
        Value v;
        v.type_ = ValueType::Null;
        return v;
    }
    static Value date(double d) {
        Value v(d);
        v.type_ = ValueType::Date;
        return v;
    }
    static Value pointer(uint64_t p) {
        Value v;
        v.type_ = ValueType::Pointer;
        v.u_.p = p;
        return v;
    }
    static Value object(std::shared_ptr<ObjectRef> ref);
    // A reference to an object the caller keeps alive (host objects, owned widgets).
    static Value object(const ClassInfo *cls, QObject *object);
    // An object deleted when the last script reference to it goes.
    static Value ownedObject(const ClassInfo *cls, QObject *object);
    static Value array(std::shared_ptr<ArrayData> a);
    static Value array(std::vector<Value> items, int64_t low = 0);
    static Value routine(std::shared_ptr<RoutineRef> r);
    static Value classRef(const ClassInfo *cls);

    ValueType type() const { return type_; }
    bool isEmpty() const { return type_ == ValueType::Empty; }
    bool isNull() const { return type_ == ValueType::Null; }
    bool isNumber() const {
        return type_ == ValueType::Integer || type_ == ValueType::Double || type_ == ValueType::Date;
    }
    bool isString() const { return type_ == ValueType::String; }
    bool isObject() const { return type_ == ValueType::Object; }
    bool isArray() const { return type_ == ValueType::Array; }
    // Null, nil or an object that was freed.
    bool isNilObject() const;

    // Raw access; the caller checks type() first.
    bool rawBool() const { return u_.b; }
    int64_t rawInt() const { return u_.i; }
    double rawDouble() const { return u_.d; }
    uint64_t rawPointer() const { return u_.p; }
    const QString &rawString() const { return str_; }
    // Appends to a string value in place (the caller checks type() == String).
    void appendString(const QString &s) { str_.append(s); }
    ObjectRef *objectRef() const { return type_ == ValueType::Object ? static_cast<ObjectRef *>(heap_.get()) : nullptr; }
    std::shared_ptr<ObjectRef> sharedObjectRef() const;
    ArrayData *arrayData() const { return type_ == ValueType::Array ? static_cast<ArrayData *>(heap_.get()) : nullptr; }
    std::shared_ptr<ArrayData> sharedArray() const;
    RoutineRef *routineRef() const {
        return type_ == ValueType::Routine ? static_cast<RoutineRef *>(heap_.get()) : nullptr;
    }
    std::shared_ptr<RoutineRef> sharedRoutine() const;
    const ClassInfo *classInfo() const { return type_ == ValueType::Class ? u_.cls : nullptr; }
    // The object, or nullptr (not an object, nil, freed).
    QObject *qobject() const;

    // Conversions by the rules of Languages.md; a value that does not convert raises ScriptError.
    bool toBool() const;
    int64_t toInt() const;  // reals round half to even
    double toDouble() const;
    uint64_t toPointer() const;
    QString toString(const platform::format::FormatSettings &fs) const;
    QString toString() const; // with the process-wide settings

    // The type's name in messages ("Integer", "String"...).
    static QString typeName(ValueType t);

  private:
    ValueType type_ = ValueType::Empty;
    union {
        bool b;
        int64_t i;
        double d;
        uint64_t p;
        const ClassInfo *cls;
    } u_{};
    QString str_;
    std::shared_ptr<void> heap_; // ObjectRef, ArrayData or RoutineRef by type_
};

// Declared types of variables, parameters, properties and results. Assignment to a typed place
// converts by the one rule set of Languages.md.
enum class TypeKind : uint8_t {
    Variant, // no conversion
    Integer, // 64-bit
    Int32,   // Integer, Longint, int: wraps to 32 bits
    Byte,    // low 8 bits
    Word,    // low 16 bits
    Boolean,
    Single,
    Double,
    String,
    Char,    // a string of one character
    DateTime,
    Pointer,
    Object,  // a class reference (className names it)
    Array,
};

struct TypeRef {
    TypeKind kind = TypeKind::Variant;
    QString className;                 // Object: the class; Array: empty
    std::shared_ptr<const TypeRef> element; // Array: element type (null: variant)
    std::vector<std::pair<int64_t, int64_t>> bounds; // static array bounds, empty for dynamic
    QString name;                      // as written

    static TypeRef variant() { return {}; }
    static TypeRef of(TypeKind k) {
        TypeRef t;
        t.kind = k;
        return t;
    }
};

// The value converted for a place of type t. Objects, arrays and routines pass unchanged into
// Variant, Object and Array places.
Value convertTo(const Value &v, const TypeRef &t, const platform::format::FormatSettings &fs);
// The initial value of a variable of type t (0, "", False, nil, an array of the static bounds).
Value defaultValue(const TypeRef &t);

// Number parsing shared by the conversions and StrToFloat: "." and "," both accepted as the
// decimal separator, an exponent, "$"/"0x"/"&H" hexadecimal integers. False when the text is no number.
bool parseNumber(const QString &text, Value &out);

// Real to text: the general form with 15 significant digits, the decimal separator of fs.
QString formatReal(double d, const platform::format::FormatSettings &fs);

// Round half to even, the variant rule of the Pascal runtime; false when out of range.
bool roundToInt(double d, int64_t &out);

} // namespace platform::script
