// The widget-free classes: TObject, Exception, TStrings and TStringList, TComponent, and in the
// HMI profile the streams, whose files lie inside the engine's file root.
#include "CoreClasses.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"
#include "Runtime.h"
#include "StdText.h"

#include <QBuffer>
#include <QFile>
#include <QVariant>

#include <algorithm>

namespace platform::script {

namespace {

using Args = std::vector<Value>;
// Caps whole-file text reads, the byte counts accepted by Read and ReadString, and one CopyFrom
// transfer. It is 64 MiB, and a size exactly at the limit still passes.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
// Bounds how far a write may carry a memory stream, and how large a file such a stream may load.
constexpr qint64 kMaxMemoryStream = 64 * 1024 * 1024;

// Turns a script reference into the C++ class a handler needs. A reference whose object is null
// and one of another class both end in the same ScriptError, so handlers can use the result
// without a null test.
template <class T> T *self(ObjectRef &r) {
    T *t = dynamic_cast<T *>(r.object.data());
    if (!t)
        throw ScriptError(QStringLiteral("Объект не поддерживает эту операцию"));
    return t;
}

// List storage behind TStringList. The index methods do no range check of their own; indexes that
// come from a script go through checkIndex first.
class StringListObject : public ScriptStrings {
  public:
    QStringList items;
    // While this is set, add relies on items already being in case-insensitive order, which is why
    // the Sorted setter sorts as soon as it turns the flag on.
    bool sorted = false;
    int count() const override { return static_cast<int>(items.size()); }
    QString get(int i) const override { return items[i]; }
    void set(int i, const QString &s) override { items[i] = s; }
    void insert(int i, const QString &s) override { items.insert(i, s); }
    void remove(int i) override { items.removeAt(i); }
    void clear() override { items.clear(); }
    int add(const QString &s) override {
        if (!sorted)
            return ScriptStrings::add(s);
        // Finds the first item not less than s, so a duplicate is kept and lands before its
        // equals: adding "B" to "a", "b" inserts at 1 and returns 1. The comparison must stay the
        // same as in sort, or the binary search would run over a differently ordered list.
        auto it = std::lower_bound(items.begin(), items.end(), s,
                                   [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        int i = static_cast<int>(it - items.begin());
        items.insert(i, s);
        return i;
    }
    void sort() {
        // Stable, so strings that differ only in case keep their relative order.
        std::stable_sort(items.begin(), items.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
};

// Common object of file and memory streams. It owns the device, so destroying the object also
// closes the file or drops the buffer.
class StreamObject : public QObject {
  public:
    std::unique_ptr<QIODevice> dev;
    // Set together with a QBuffer in dev by the TMemoryStream constructor. It switches on the size
    // limit in checkGrow.
    bool memory = false;
};

// Gate for file names given by a script: the engine resolves the name or refuses it, and callers
// open only the resolved path. The name is cut to 256 characters in the error so that a huge
// argument does not produce a huge message.
QString filePath(CallContext &ctx, const Value &name) {
    QString path;
    QString given = name.toString(ctx.formatSettings());
    if (!ctx.engine().resolveFilePath(given, path))
        throw ScriptError(QStringLiteral("Доступ к файлу запрещён: %1").arg(given.left(256)));
    return path;
}

QString readTextFile(CallContext &ctx, const Value &name) {
    QString path = filePath(ctx, name);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ScriptError(QStringLiteral("Не удалось открыть файл: %1").arg(name.toString(ctx.formatSettings())));
    // Tested before readAll so that an oversized file is refused without being loaded.
    if (f.size() > kMaxFileBytes)
        throw ScriptError(QStringLiteral("Слишком большой файл: %1").arg(name.toString(ctx.formatSettings())));
    QByteArray bytes = f.readAll();
    std::string_view sv(bytes.constData(), static_cast<size_t>(bytes.size()));
    // Bytes that form valid UTF-8 are decoded as such, and anything else is taken as CP1251. Pure
    // ASCII is valid UTF-8 and reads the same either way.
    QString text = platform::isValidUtf8(sv) ? QString::fromUtf8(bytes) : platform::qFromCp1251(sv);
    // The script string limit applies to the decoded length, which can be smaller than the byte
    // count, so it is checked only after decoding.
    ctx.checkStringLength(text.size());
    return text;
}

// Output is UTF-8 whatever the source was, so a CP1251 list that is loaded and saved again changes
// encoding.
void writeTextFile(CallContext &ctx, const Value &name, const QString &text) {
    // Must stay alive through the replaceFile call, because the string_view only points into it.
    const QByteArray bytes = text.toUtf8();
    if (!platform::replaceFile(QFile::encodeName(filePath(ctx, name)).toStdString(),
                               std::string_view(bytes.constData(), size_t(bytes.size()))))
        throw ScriptError(QStringLiteral("Не удалось записать файл: %1").arg(name.toString(ctx.formatSettings())));
}

// Accepts CRLF, LF and lone CR as line ends. A final line end closes the last line instead of
// opening an empty one: "a\r\nb\r\n" gives "a", "b", and empty text gives no lines.
QStringList splitLines(const QString &text) {
    QString t = text;
    // CRLF has to be folded before lone CR; in the other order one CRLF would become two breaks
    // and add an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList l = t.split(u'\n');
    if (!l.isEmpty() && l.back().isEmpty())
        l.removeLast();
    return l;
}

// Joins items with commas, quoting those that setCommaText could not otherwise read back whole. An
// inner quote is doubled, so a"b becomes "a""b". An empty item is written as "", which keeps a
// list holding one empty string distinct from an empty list.
QString commaText(const ScriptStrings &s) {
    QStringList out;
    for (int i = 0; i < s.count(); ++i) {
        QString v = s.get(i);
        if (v.isEmpty() || v.contains(u',') || v.contains(u' ') || v.contains(u'"'))
            v = u'"' + QString(v).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        out << v;
    }
    return out.join(u',');
}

// Replaces the list with the parsed items. Two commas in a row yield an empty item, while a comma
// at the very end adds none: "a,,b," gives "a", "", "b". Items go in through add, so a sorted list
// places them by order rather than by position in the text.
void setCommaText(ScriptStrings &s, const QString &text) {
    s.clear();
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == u' ')
            ++i;
        QString item;
        if (i < text.size() && text[i] == u'"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == u'"') {
                    // A doubled quote stands for one literal quote and the item goes on; a single
                    // quote ends it. For "a""b" the loop collects a, then one quote, then b.
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Moves to the separating comma, so text between a closing quote and that comma is not
            // part of the item.
            while (i < text.size() && text[i] != u',')
                ++i;
        } else {
            while (i < text.size() && text[i] != u',' && text[i] != u' ')
                item += text[i++];
            while (i < text.size() && text[i] != u',')
                ++i;
        }
        s.add(item);
        if (i < text.size() && text[i] == u',')
            ++i;
    }
}

// Validates a script index and narrows it to int. With three items 0 to 2 pass, and 3 passes only
// with allowEnd, which Insert uses to append.
int checkIndex(const ScriptStrings &s, const Value &v, bool allowEnd = false) {
    int64_t i = v.toInt();
    // Compared as a 64-bit value before the cast, so a huge index is rejected instead of wrapping
    // into range.
    if (i < 0 || i > s.count() || (!allowEnd && i == s.count()))
        throw ScriptError(QStringLiteral("Индекс списка вне границ: %1").arg(i));
    return static_cast<int>(i);
}

} // namespace

// Default for lists without an order of their own: append, then report the last index.
// StringListObject falls back to it while unsorted.
int ScriptStrings::add(const QString &s) {
    insert(count(), s);
    return count() - 1;
}

// Ends the last line with CRLF too, which splitLines drops again, so text followed by setText
// gives back the same lines when none of them contains a line break and the list is not sorted.
QString ScriptStrings::text() const {
    QString out;
    for (int i = 0; i < count(); ++i)
        out += get(i) + QStringLiteral("\r\n");
    return out;
}

// Goes through the virtual add, so a sorted list reorders the incoming lines.
void ScriptStrings::setText(const QString &t) {
    clear();
    for (const QString &l : splitLines(t))
        add(l);
}

Value makeException(CallContext &ctx, const QString &message) {
    return Value::ownedObject(ctx.findClass(QStringLiteral("Exception")), new ScriptExceptionObject(message));
}

// Gives a readable message for any raised value, not just an exception object. Other objects yield
// their class name, arrays, routines and classes their type name, and plain values their formatted
// text.
QString exceptionMessageOf(const Value &v, const platform::format::FormatSettings &fs) {
    if (v.type() == ValueType::Object) {
        if (auto *e = dynamic_cast<ScriptExceptionObject *>(v.qobject()))
            return e->message;
        const ObjectRef *r = v.objectRef();
        return r->cls ? r->cls->name : QStringLiteral("Object");
    }
    if (v.type() == ValueType::Array || v.type() == ValueType::Routine || v.type() == ValueType::Class)
        return Value::typeName(v.type());
    return v.toString(fs);
}

// Looks the object up among those the engine created. A QPointer turns null when its object dies,
// so a new object at a reused address cannot match a stale entry. For the same reason object must
// not be null here, as it would match a dead entry.
bool engineOwns(const Engine &engine, const QObject *object) {
    for (const QPointer<QObject> &o : engine.d->created)
        if (o.data() == object)
            return true;
    return false;
}

// Destroys what the script may destroy and reports whether it did or has scheduled it. An object
// held by the reference's keeper goes at once, one listed in the engine's created objects goes
// later, and null or host objects give false.
bool freeScriptObject(Engine &engine, ObjectRef &ref) {
    QObject *o = ref.object.data();
    if (!o)
        return false;
    if (ref.keeper && ref.keeper->object.data() == o) {
        delete o;
        return true;
    }
    if (!engineOwns(engine, o))
        return false; // objects of the host stay
    // Deletion is deferred, so the widget is hidden now to make Free take visible effect
    // immediately.
    if (o->isWidgetType())
        o->setProperty("visible", false);
    // its own handler may be running: it goes when control is back in the event loop
    o->deleteLater();
    return true;
}

// Registers the classes with parents ahead of the classes that name them. Without hmiProfile the
// file methods and stream classes are entered as refused names instead.
void addCoreClasses(LibraryBuilder &b, bool hmiProfile) {
    using LB = LibraryBuilder;
    ClassInfo &object = b.addClass("TObject", QString());
    // The result is dropped, so Free on nil or on a host object quietly does nothing.
    LB::method(object, "procedure Free", [](CallContext &c, ObjectRef &r, Args &) {
        freeScriptObject(c.engine(), r);
        return Value();
    });
    // Reads the class from the reference and never touches the object itself.
    LB::method(object, "function ClassName: String", [](CallContext &, ObjectRef &r, Args &) {
        return Value(r.cls ? r.cls->name : QString());
    });

    ClassInfo &exc = b.addClass("Exception", "TObject");
    // The message is optional; Create without arguments leaves it empty.
    exc.constructor = [](CallContext &, const ClassInfo &cls, Args &a) {
        QString msg = a.empty() ? QString() : a[0].toString();
        return Value::ownedObject(&cls, new ScriptExceptionObject(msg));
    };
    LB::property(
        exc, "Message", "String",
        [](CallContext &, ObjectRef &r) { return Value(self<ScriptExceptionObject>(r)->message); },
        [](CallContext &c, ObjectRef &r, const Value &v) { self<ScriptExceptionObject>(r)->message = v.toString(c.formatSettings()); });

    ClassInfo &persistent = b.addClass("TPersistent", "TObject");
    ClassInfo &strings = b.addClass("TStrings", "TPersistent");
    // Must match the name of the indexed property registered below.
    strings.defaultProperty = QStringLiteral("Strings");
    // Both limits are tested before the list changes. The returned index is the real position,
    // which in a sorted list need not be the last.
    LB::method(strings, "function Add(const S: string): Integer", [](CallContext &c, ObjectRef &r, Args &a) {
        auto *s = self<ScriptStrings>(r);
        c.checkStringLength(a[0].rawString().size());
        if (s->count() >= 16 * 1024 * 1024)
            throw ScriptError(QStringLiteral("Превышен размер списка"));
        return Value(s->add(a[0].rawString()));
    });
    LB::method(strings, "procedure Insert(Index: Integer; const S: string)", [](CallContext &, ObjectRef &r, Args &a) {
        auto *s = self<ScriptStrings>(r);
        s->insert(checkIndex(*s, a[0], true), a[1].rawString());
        return Value();
    });
    LB::method(strings, "procedure Delete(Index: Integer)", [](CallContext &, ObjectRef &r, Args &a) {
        auto *s = self<ScriptStrings>(r);
        s->remove(checkIndex(*s, a[0]));
        return Value();
    });
    LB::method(strings, "procedure Clear", [](CallContext &, ObjectRef &r, Args &) {
        self<ScriptStrings>(r)->clear();
        return Value();
    });
    // Linear search ignoring case, also in a sorted list. It returns the first match, or -1 if
    // there is none.
    LB::method(strings, "function IndexOf(const S: string): Integer", [](CallContext &, ObjectRef &r, Args &a) {
        auto *s = self<ScriptStrings>(r);
        for (int i = 0; i < s->count(); ++i)
            if (s->get(i).compare(a[0].rawString(), Qt::CaseInsensitive) == 0)
                return Value(i);
        return Value(-1);
    });
    LB::property(strings, "Count", "Integer",
                 [](CallContext &, ObjectRef &r) { return Value(self<ScriptStrings>(r)->count()); });
    LB::indexedProperty(
        strings, "Strings", "String", 1,
        [](CallContext &, ObjectRef &r, Args &i) {
            auto *s = self<ScriptStrings>(r);
            return Value(s->get(checkIndex(*s, i[0])));
        },
        [](CallContext &c, ObjectRef &r, Args &i, const Value &v) {
            auto *s = self<ScriptStrings>(r);
            s->set(checkIndex(*s, i[0]), v.toString(c.formatSettings()));
        });
    LB::property(
        strings, "Text", "String", [](CallContext &, ObjectRef &r) { return Value(self<ScriptStrings>(r)->text()); },
        [](CallContext &c, ObjectRef &r, const Value &v) { self<ScriptStrings>(r)->setText(v.toString(c.formatSettings())); });
    LB::property(
        strings, "CommaText", "String", [](CallContext &, ObjectRef &r) { return Value(commaText(*self<ScriptStrings>(r))); },
        [](CallContext &c, ObjectRef &r, const Value &v) { setCommaText(*self<ScriptStrings>(r), v.toString(c.formatSettings())); });
    if (hmiProfile) {
        LB::method(strings, "procedure LoadFromFile(const FileName: string)", [](CallContext &c, ObjectRef &r, Args &a) {
            self<ScriptStrings>(r)->setText(readTextFile(c, a[0]));
            return Value();
        });
        LB::method(strings, "procedure SaveToFile(const FileName: string)", [](CallContext &c, ObjectRef &r, Args &a) {
            writeTextFile(c, a[0], self<ScriptStrings>(r)->text());
            return Value();
        });
    } else {
        b.addRefusedName("LoadFromFile");
        b.addRefusedName("SaveToFile");
    }

    ClassInfo &list = b.addClass("TStringList", "TStrings");
    list.constructor = [](CallContext &, const ClassInfo &cls, Args &) {
        return Value::ownedObject(&cls, new StringListObject);
    };
    LB::method(list, "procedure Sort", [](CallContext &, ObjectRef &r, Args &) {
        self<StringListObject>(r)->sort();
        return Value();
    });
    LB::property(
        list, "Sorted", "Boolean", [](CallContext &, ObjectRef &r) { return Value(self<StringListObject>(r)->sorted); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            auto *l = self<StringListObject>(r);
            l->sorted = v.toBool();
            // Existing items must be in order before the next add does its binary search. Clearing
            // the flag leaves the current order as it is.
            if (l->sorted)
                l->sort();
        });
    (void)persistent;

    ClassInfo &component = b.addClass("TComponent", "TPersistent");
    LB::property(
        component, "Name", "String", [](CallContext &, ObjectRef &r) { return Value(r.object->objectName()); },
        [](CallContext &c, ObjectRef &r, const Value &v) { r.object->setObjectName(v.toString(c.formatSettings())); });
    // Tag lives in a dynamic Qt property, so it needs no field in the object's class. If it was
    // never set, the empty QVariant converts to 0.
    LB::property(
        component, "Tag", "Integer",
        [](CallContext &, ObjectRef &r) { return Value(static_cast<int64_t>(r.object->property("scriptTag").toLongLong())); },
        [](CallContext &, ObjectRef &r, const Value &v) { r.object->setProperty("scriptTag", QVariant::fromValue<qlonglong>(v.toInt())); });

    if (!hmiProfile) {
        for (const char *n : {"TFileStream", "TMemoryStream", "TStream"})
            b.addRefusedName(QString::fromLatin1(n));
        return;
    }

    // ----- streams
    b.addConstant("fmCreate", Value(int64_t(0xFF00)));
    b.addConstant("fmOpenRead", Value(int64_t(0)));
    b.addConstant("fmOpenWrite", Value(int64_t(1)));
    b.addConstant("fmOpenReadWrite", Value(int64_t(2)));
    // The share values lie above the two access bits, so the TFileStream constructor masks them
    // out when it chooses an open mode.
    b.addConstant("fmShareExclusive", Value(int64_t(0x10)));
    b.addConstant("fmShareDenyWrite", Value(int64_t(0x20)));
    b.addConstant("fmShareDenyNone", Value(int64_t(0x40)));
    b.addConstant("soFromBeginning", Value(int64_t(0)));
    b.addConstant("soFromCurrent", Value(int64_t(1)));
    b.addConstant("soFromEnd", Value(int64_t(2)));

    ClassInfo &stream = b.addClass("TStream", "TObject");
    // Gives handlers an open device or a script error. The lambda holds no state and is captured
    // by value, so handlers do not depend on this function's locals.
    auto dev = [](ObjectRef &r) -> QIODevice & {
        auto *s = self<StreamObject>(r);
        if (!s->dev)
            throw ScriptError(QStringLiteral("Поток закрыт"));
        return *s->dev;
    };
    // Call before writing, so that a refused write leaves the stream unchanged. It counts from the
    // position, not the size, because overwriting existing bytes needs no room: 10 bytes short of
    // the limit, a write of 10 passes and one of 11 fails. File streams are not limited here.
    auto checkGrow = [](ObjectRef &r, qint64 adding) {
        auto *s = self<StreamObject>(r);
        if (s->memory && s->dev->pos() + adding > kMaxMemoryStream)
            throw ScriptError(QStringLiteral("Превышен размер потока в памяти"));
    };
    // Assignments are clamped to the stream: 500 on a 100-byte stream moves to 100, and a negative
    // value to 0.
    LB::property(
        stream, "Position", "Integer", [dev](CallContext &, ObjectRef &r) { return Value(dev(r).pos()); },
        [dev](CallContext &, ObjectRef &r, const Value &v) { dev(r).seek(std::clamp<int64_t>(v.toInt(), 0, dev(r).size())); });
    LB::property(stream, "Size", "Integer", [dev](CallContext &, ObjectRef &r) { return Value(dev(r).size()); });
    // The result counts UTF-8 bytes, not characters: six Cyrillic letters give 12.
    LB::method(stream, "function WriteString(const S: string): Integer", [dev, checkGrow](CallContext &, ObjectRef &r, Args &a) {
        QByteArray bytes = a[0].rawString().toUtf8();
        checkGrow(r, bytes.size());
        return Value(dev(r).write(bytes));
    });
    LB::method(stream, "function Write(const Buffer: string; Count: Integer): Integer",
               [dev, checkGrow](CallContext &, ObjectRef &r, Args &a) {
                   // Count limits characters before encoding, while the result is in bytes: three
                   // Cyrillic letters give 6. A negative Count writes nothing.
                   QByteArray bytes = a[0].rawString().left(static_cast<qsizetype>(std::max<int64_t>(0, a[1].toInt()))).toUtf8();
                   checkGrow(r, bytes.size());
                   return Value(dev(r).write(bytes));
               });
    LB::method(stream, "function ReadString(Count: Integer): String", [dev](CallContext &c, ObjectRef &r, Args &a) {
        // Count is in bytes here, and the string may hold fewer characters after decoding.
        int64_t n = std::clamp<int64_t>(a[0].toInt(), 0, kMaxFileBytes);
        QString s = QString::fromUtf8(dev(r).read(n));
        c.checkStringLength(s.size());
        return Value(s);
    });
    LB::method(stream, "function Read(var Buffer: string; Count: Integer): Integer", [dev](CallContext &c, ObjectRef &r, Args &a) {
        int64_t n = std::clamp<int64_t>(a[1].toInt(), 0, kMaxFileBytes);
        QByteArray bytes = dev(r).read(n);
        QString s = QString::fromUtf8(bytes);
        c.checkStringLength(s.size());
        // Hands the text back through the var parameter; the function result is the number of
        // bytes read, not the string length.
        a[0] = Value(s);
        return Value(static_cast<int64_t>(bytes.size()));
    });
    LB::method(stream, "function Seek(Offset: Integer; Origin: Word): Integer", [dev](CallContext &, ObjectRef &r, Args &a) {
        QIODevice &d = dev(r);
        // Origin 1 counts from the current position, 2 from the end, and other values from the
        // start. On a 100-byte stream, offset -10 from the end lands on 90, and -200 is clamped to
        // 0.
        int64_t base = a[1].toInt() == 1 ? d.pos() : a[1].toInt() == 2 ? d.size() : 0;
        d.seek(std::clamp<int64_t>(base + a[0].toInt(), 0, d.size()));
        return Value(d.pos());
    });
    LB::method(stream, "function CopyFrom(Source: TStream; Count: Integer): Integer",
               [dev, checkGrow](CallContext &c, ObjectRef &r, Args &a) {
                   ObjectRef *src = a[0].objectRef();
                   if (!src || !src->object)
                       throw ScriptError(QStringLiteral("Обращение к несуществующему объекту (nil)"));
                   QIODevice &from = dev(*src);
                   int64_t n = a[1].toInt();
                   // Zero or a negative Count means the whole source, rewound first; a positive
                   // one starts at the source's current position. With 100 bytes and position 40,
                   // Count 0 takes all 100 and Count 10 takes bytes 40 to 49.
                   if (n <= 0) {
                       from.seek(0);
                       n = from.size();
                   }
                   n = std::min<int64_t>(n, kMaxFileBytes);
                   QByteArray bytes = from.read(n);
                   // Checked against the bytes really read, which may be fewer than asked for. By
                   // now the source position has already moved, even if the check fails.
                   checkGrow(r, bytes.size());
                   (void)c;
                   return Value(dev(r).write(bytes));
               });

    ClassInfo &file = b.addClass("TFileStream", "TStream");
    file.constructor = [](CallContext &c, const ClassInfo &cls, Args &a) {
        if (a.empty())
            throw ScriptError(QStringLiteral("Не хватает параметров: TFileStream.Create"));
        QString path = filePath(c, a[0]);
        // Without a mode argument the file is opened for reading only.
        int64_t mode = a.size() > 1 ? a[1].toInt() : 0;
        auto f = std::make_unique<QFile>(path);
        QIODevice::OpenMode m;
        // Tested first because the low bits of fmCreate are zero and would otherwise select
        // read-only. Share bits do not disturb the later tests: 0x22 & 3 is 2, which opens for
        // reading and writing.
        if ((mode & 0xFF00) == 0xFF00)
            m = QIODevice::ReadWrite | QIODevice::Truncate;
        else if ((mode & 3) == 1)
            m = QIODevice::WriteOnly;
        else if ((mode & 3) == 2)
            m = QIODevice::ReadWrite;
        else
            m = QIODevice::ReadOnly;
        // On failure the unique_ptr frees the QFile; the stream object is created only after a
        // successful open.
        if (!f->open(m))
            throw ScriptError(QStringLiteral("Не удалось открыть файл: %1").arg(a[0].toString(c.formatSettings())));
        auto *s = new StreamObject;
        s->dev = std::move(f);
        return Value::ownedObject(&cls, s);
    };

    ClassInfo &mem = b.addClass("TMemoryStream", "TStream");
    mem.constructor = [](CallContext &, const ClassInfo &cls, Args &) {
        auto *s = new StreamObject;
        auto buf = std::make_unique<QBuffer>();
        buf->open(QIODevice::ReadWrite);
        s->dev = std::move(buf);
        s->memory = true;
        return Value::ownedObject(&cls, s);
    };
    LB::method(mem, "procedure Clear", [](CallContext &, ObjectRef &r, Args &) {
        auto *s = self<StreamObject>(r);
        // The cast relies on the TMemoryStream constructor, which always installs a QBuffer.
        auto *buf = static_cast<QBuffer *>(s->dev.get());
        // QBuffer ignores setData while open, so it must be closed first. Reopening also puts the
        // position back to 0.
        buf->close();
        buf->setData(QByteArray());
        buf->open(QIODevice::ReadWrite);
        return Value();
    });
    // Replaces the contents and leaves the position at 0. Open and size errors are raised before
    // the buffer is touched, so the old contents survive them.
    LB::method(mem, "procedure LoadFromFile(const FileName: string)", [](CallContext &c, ObjectRef &r, Args &a) {
        auto *s = self<StreamObject>(r);
        QFile f(filePath(c, a[0]));
        if (!f.open(QIODevice::ReadOnly))
            throw ScriptError(QStringLiteral("Не удалось открыть файл: %1").arg(a[0].toString(c.formatSettings())));
        if (f.size() > kMaxMemoryStream)
            throw ScriptError(QStringLiteral("Слишком большой файл: %1").arg(a[0].toString(c.formatSettings())));
        auto *buf = static_cast<QBuffer *>(s->dev.get());
        buf->close();
        buf->setData(f.readAll());
        buf->open(QIODevice::ReadWrite);
        return Value();
    });
    // Writes the whole buffer whatever the current position is, and does not move that position.
    LB::method(mem, "procedure SaveToFile(const FileName: string)", [](CallContext &c, ObjectRef &r, Args &a) {
        auto *s = self<StreamObject>(r);
        const QByteArray &bytes = static_cast<QBuffer *>(s->dev.get())->data();
        if (!platform::replaceFile(QFile::encodeName(filePath(c, a[0])).toStdString(),
                                   std::string_view(bytes.constData(), size_t(bytes.size()))))
            throw ScriptError(QStringLiteral("Не удалось записать файл: %1").arg(a[0].toString(c.formatSettings())));
        return Value();
    });
}

} // namespace platform::script
