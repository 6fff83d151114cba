/*
 * Answers lookups of functions, constants, classes and members by name, and fills the tables
 * behind them. Most tables are keyed by nameKey, so letter case does not matter, and class lookups
 * walk two chains: ancestors outside, namesakes inside. LibraryBuilder writes straight into the
 * private tables of one Library; a declaration text passes through parseDeclaration and
 * typeFromName into a Signature, which is stored beside its native callable. String lists kept
 * next to the hashes remember the order of adding, which QHash does not keep. An ancestor has to
 * be added before the class that names it.
 */
#include "Library.h"

#include "Lexer.h"
#include "Parsers.h"

namespace platform::script {

// Counts the parameters up to the first one with a default value, so (a; b; c = 1) gives 2. A
// parameter without a default that follows one with a default is not counted.
int Signature::required() const {
    int n = 0;
    for (const ParamInfo &p : params) {
        if (p.defaultValue)
            break;
        ++n;
    }
    return n;
}

// ----- classes

const PropertyInfo *ClassInfo::findProperty(const QString &key) const {
    // The key must already have gone through nameKey, since it is not lowered here. All namesakes
    // of a class are searched before its ancestor, so a host class wins over the library class it
    // stands in for, and both win over inherited members. The result points into the hash and is
    // good only until that table changes.
    for (const ClassInfo *c = this; c; c = c->ancestor) {
        for (const ClassInfo *s = c; s; s = s->namesake) {
            auto it = s->props_.constFind(key);
            if (it != s->props_.constEnd())
                return &it.value();
        }
    }
    return nullptr;
}

// Searches in the same order as findProperty and also expects a lowered key. Methods live in their
// own table, so a property and a method with the same key can both be found, and the caller's
// order of asking decides which one counts.
const MethodInfo *ClassInfo::findMethod(const QString &key) const {
    for (const ClassInfo *c = this; c; c = c->ancestor) {
        for (const ClassInfo *s = c; s; s = s->namesake) {
            auto it = s->methods_.constFind(key);
            if (it != s->methods_.constEnd())
                return &it.value();
        }
    }
    return nullptr;
}

// A class inherits from itself, and null gives false. Names are compared as well as addresses,
// because a host class and a library class of the same name are two ClassInfo objects that must
// count as one class. The inner loop starts at the first namesake because c itself has just been
// compared.
bool ClassInfo::inheritsFrom(const ClassInfo *other) const {
    if (!other)
        return false;
    for (const ClassInfo *c = this; c; c = c->ancestor) {
        if (c == other || nameKey(c->name) == nameKey(other->name))
            return true;
        for (const ClassInfo *s = c->namesake; s; s = s->namesake)
            if (s == other)
                return true;
    }
    return false;
}

// Compares names along the ancestor chain only; namesakes share the name of the class they hang
// on, so walking them would find nothing more.
bool ClassInfo::inheritsFrom(const QString &className) const {
    QString k = nameKey(className);
    for (const ClassInfo *c = this; c; c = c->ancestor)
        if (nameKey(c->name) == k)
            return true;
    return false;
}

// The nearest class that sets a name wins over its ancestors. The name comes back as it was
// written, so it needs nameKey before it goes to findProperty.
QString ClassInfo::defaultPropertyName() const {
    for (const ClassInfo *c = this; c; c = c->ancestor)
        for (const ClassInfo *s = c; s; s = s->namesake)
            if (!s->defaultProperty.isEmpty())
                return s->defaultProperty;
    return {};
}

// Walks the same chains as construct, so true here means that construct will find a constructor to
// call. Keep the two searches alike.
bool ClassInfo::hasConstructor() const {
    for (const ClassInfo *c = this; c; c = c->ancestor)
        for (const ClassInfo *s = c; s; s = s->namesake)
            if (s->constructor)
                return true;
    return false;
}

// Runs the nearest constructor found, but hands it *this and not the class that owns it. An
// inherited constructor thus learns which class the script asked for. With no constructor on
// either chain a ScriptError names the class.
Value ClassInfo::construct(CallContext &ctx, std::vector<Value> &args) const {
    for (const ClassInfo *c = this; c; c = c->ancestor)
        for (const ClassInfo *s = c; s; s = s->namesake)
            if (s->constructor)
                return s->constructor(ctx, *this, args);
    throw ScriptError(QStringLiteral("Объект класса %1 нельзя создать").arg(name));
}

void ClassInfo::addProperty(PropertyInfo p) {
    QString k = nameKey(p.name);
    // The test has to come before the insert, or the key would already be there. A name enters the
    // order list once, when either table first gets it, so a redefinition replaces the entry but
    // keeps its place and first spelling.
    if (!props_.contains(k) && !methods_.contains(k))
        order_.push_back(p.name);
    props_.insert(k, std::move(p));
}

// The key is taken while m is still whole, because m is moved into the table at the end. Otherwise
// this follows addProperty, including the shared order list.
void ClassInfo::addMethod(MethodInfo m) {
    QString k = nameKey(m.sig.name);
    if (!props_.contains(k) && !methods_.contains(k))
        order_.push_back(m.sig.name);
    methods_.insert(k, std::move(m));
}

QStringList ClassInfo::memberNames() const { return order_; }

// ----- library

const FunctionInfo *Library::findFunction(const QString &name, const QString &language) const {
    QString k = nameKey(name);
    // The table of the given language is asked first, so its version hides a common function of
    // the same name. The language string must match exactly, letter case included, unlike the
    // function name. An empty or unknown language falls through to the common table.
    if (!language.isEmpty()) {
        auto ov = overlays_.constFind(language);
        if (ov != overlays_.constEnd()) {
            auto it = ov->constFind(k);
            if (it != ov->constEnd())
                return &it.value();
        }
    }
    auto it = functions_.constFind(k);
    return it == functions_.constEnd() ? nullptr : &it.value();
}

const Value *Library::findConstant(const QString &name) const {
    auto it = constants_.constFind(nameKey(name));
    return it == constants_.constEnd() ? nullptr : &it.value();
}

// The pointer is borrowed: the library owns the class, so the caller must keep the library alive
// while using it.
const ClassInfo *Library::findClass(const QString &name) const {
    auto it = classes_.constFind(nameKey(name));
    return it == classes_.constEnd() ? nullptr : it.value().get();
}

bool Library::isRefused(const QString &name) const { return refused_.contains(nameKey(name)); }

QStringList Library::functionNames() const { return functionOrder_; }
// Common functions come first in the order of adding, then the ones that exist for this language
// alone. A function present in both tables is listed once. The added names follow the hash, so
// their order is not fixed.
QStringList Library::functionNames(const QString &language) const {
    QStringList names = functionOrder_;
    auto it = overlays_.find(language);
    if (it != overlays_.end())
        for (const FunctionInfo &f : *it)
            if (!functions_.contains(nameKey(f.sig.name)))
                names.push_back(f.sig.name);
    return names;
}

QStringList Library::classNames() const { return classOrder_; }

bool Library::isUnitName(const QString &name) const {
    for (const QString &u : units_)
        if (u.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

LibraryBuilder::LibraryBuilder(const QString &profileName) : lib_(std::make_shared<Library>()) {
    lib_->profile_ = profileName;
}

namespace {
// Turns a heading text and a callable into one entry. A text that does not parse raises
// std::logic_error carrying the text and the parser's message, so a half-filled entry is not
// returned.
FunctionInfo makeFunction(const QString &declaration, NativeFunction fn) {
    FunctionInfo f;
    QString err;
    if (!parseDeclaration(declaration, f.sig, &err))
        throw std::logic_error(("bad library declaration: " + declaration + ": " + err).toStdString());
    f.fn = std::move(fn);
    // natives see 64-bit integers and check their own ranges
    for (ParamInfo &p : f.sig.params)
        if (p.type.kind == TypeKind::Int32 || p.type.kind == TypeKind::Byte || p.type.kind == TypeKind::Word)
            p.type.kind = TypeKind::Integer;
    // The result is widened like the parameters: a function declared with an Integer parameter and
    // a Byte result ends up with TypeKind::Integer for both.
    if (f.sig.result.kind == TypeKind::Int32 || f.sig.result.kind == TypeKind::Byte ||
        f.sig.result.kind == TypeKind::Word)
        f.sig.result.kind = TypeKind::Integer;
    return f;
}
} // namespace

void LibraryBuilder::addFunction(const QString &declaration, NativeFunction fn, bool variadic) {
    FunctionInfo f = makeFunction(declaration, std::move(fn));
    // Set after parsing, because parseDeclaration replaces the whole Signature and a flag set
    // earlier would be lost.
    f.sig.variadic = variadic;
    QString k = nameKey(f.sig.name);
    // Adding a name again replaces the function but leaves its first spelling and position in the
    // list.
    if (!lib_->functions_.contains(k))
        lib_->functionOrder_.push_back(f.sig.name);
    lib_->functions_.insert(k, std::move(f));
}

// The language's table is created on first use. The name does not go into functionOrder_;
// functionNames(language) picks it up from the table itself.
void LibraryBuilder::addLanguageFunction(const QString &language, const QString &declaration, NativeFunction fn) {
    FunctionInfo f = makeFunction(declaration, std::move(fn));
    lib_->overlays_[language].insert(nameKey(f.sig.name), std::move(f));
}

void LibraryBuilder::addConstant(const QString &name, const Value &value) { lib_->constants_.insert(nameKey(name), value); }

// Returns the existing class when the name is known, so a later call can extend it. The reference
// stays good while more classes are added, because the hash holds shared pointers and not the
// objects.
ClassInfo &LibraryBuilder::addClass(const QString &name, const QString &ancestor) {
    QString k = nameKey(name);
    auto it = lib_->classes_.find(k);
    if (it == lib_->classes_.end()) {
        auto c = std::make_shared<ClassInfo>();
        c->name = name;
        it = lib_->classes_.insert(k, c);
        lib_->classOrder_.push_back(name);
    }
    // An empty ancestor leaves an earlier one in place. An ancestor name that is not registered
    // yet gives a null pointer, which cuts the chain, so base classes go first.
    if (!ancestor.isEmpty())
        it.value()->ancestor = findClass(ancestor);
    return *it.value();
}

ClassInfo *LibraryBuilder::findClass(const QString &name) {
    auto it = lib_->classes_.find(nameKey(name));
    return it == lib_->classes_.end() ? nullptr : it.value().get();
}

void LibraryBuilder::addRefusedName(const QString &name) { lib_->refused_.insert(nameKey(name), true); }
void LibraryBuilder::addUnit(const QString &name) { lib_->units_.push_back(name); }

// Hands out the builder's own object and not a copy, so everything must be added before the result
// is shared for reading.
std::shared_ptr<const Library> LibraryBuilder::build() { return lib_; }

// Integer types stay as declared here; the widening of makeFunction applies to plain functions and
// not to methods.
void LibraryBuilder::method(ClassInfo &cls, const QString &declaration, NativeMethod fn) {
    MethodInfo m;
    QString err;
    if (!parseDeclaration(declaration, m.sig, &err))
        throw std::logic_error(("bad method declaration: " + declaration + ": " + err).toStdString());
    m.fn = std::move(fn);
    cls.addMethod(std::move(m));
}

void LibraryBuilder::property(ClassInfo &cls, const QString &name, const QString &type, NativeGetter get,
                              NativeSetter set) {
    PropertyInfo p;
    p.name = name;
    // A name that typeFromName does not know is taken as a class name. The class need not exist at
    // this point, so classes can refer to each other in any order.
    if (!typeFromName(type, p.type)) {
        p.type.kind = TypeKind::Object;
        p.type.className = type;
    }
    p.get = std::move(get);
    p.set = std::move(set);
    cls.addProperty(std::move(p));
}

void LibraryBuilder::indexedProperty(ClassInfo &cls, const QString &name, const QString &type, int indexCount,
                                     NativeIndexedGetter get, NativeIndexedSetter set) {
    PropertyInfo p;
    p.name = name;
    if (!typeFromName(type, p.type)) {
        p.type.kind = TypeKind::Object;
        p.type.className = type;
    }
    // Only the indexed pair is filled; get and set stay empty, so access without an index has no
    // callable here.
    p.indexCount = indexCount;
    p.indexedGet = std::move(get);
    p.indexedSet = std::move(set);
    cls.addProperty(std::move(p));
}

void LibraryBuilder::event(ClassInfo &cls, const QString &name, NativeGetter get, NativeSetter set) {
    PropertyInfo p;
    p.name = name;
    // The flag is what tells an event from a plain property. No type is given, so the type keeps
    // its default.
    p.isEvent = true;
    p.get = std::move(get);
    p.set = std::move(set);
    cls.addProperty(std::move(p));
}

// ----- declarations

bool typeFromName(const QString &nameIn, TypeRef &out) {
    // Several script names share one kind. Cardinal, longword and dword go to the 64-bit kind,
    // since values up to 4294967295 do not fit a signed 32-bit one. The spelling from the
    // declaration is kept in the type's name.
    QString n = nameIn.toLower();
    TypeRef t;
    t.name = nameIn;
    if (n == u"integer" || n == u"longint" || n == u"int" || n == u"smallint" || n == u"shortint" ||
        n == u"long" || n == u"short")
        t.kind = TypeKind::Int32;
    else if (n == u"int64" || n == u"cardinal" || n == u"longword" || n == u"dword")
        t.kind = TypeKind::Integer;
    else if (n == u"byte")
        t.kind = TypeKind::Byte;
    else if (n == u"word")
        t.kind = TypeKind::Word;
    else if (n == u"boolean" || n == u"bool" || n == u"wordbool" || n == u"longbool")
        t.kind = TypeKind::Boolean;
    else if (n == u"single" || n == u"float")
        t.kind = TypeKind::Single;
    else if (n == u"double" || n == u"extended" || n == u"real" || n == u"currency")
        t.kind = TypeKind::Double;
    else if (n == u"string" || n == u"ansistring" || n == u"widestring" || n == u"shortstring")
        t.kind = TypeKind::String;
    else if (n == u"char" || n == u"widechar" || n == u"ansichar")
        t.kind = TypeKind::Char;
    else if (n == u"tdatetime" || n == u"tdate" || n == u"ttime")
        t.kind = TypeKind::DateTime;
    else if (n == u"pointer")
        t.kind = TypeKind::Pointer;
    else if (n == u"variant" || n == u"olevariant" || n == u"array")
        t.kind = n == u"array" ? TypeKind::Array : TypeKind::Variant;
    else
        return false;
    // The output is written on success only, so callers can fill in their own fallback after
    // false.
    out = t;
    return true;
}

bool parseDeclaration(const QString &text, Signature &out, QString *error) {
    try {
        // In the tree, kids[0] of the heading holds the parameters and kids[1] the result type.
        // Each parameter has its type in kids[0] and its default in kids[1], with an Empty node
        // where the text has none.
        ast::NodeP r = parsePascalHeading(text);
        Signature sig;
        sig.name = r->text;
        sig.isFunction = (r->flags & ast::fFunction) != 0;
        // No type at all means variant, which is also what a procedure gets as its result. An
        // unknown name becomes an object type of that class and is not an error.
        auto typeOf = [](const ast::Node *t, TypeRef &tr) -> bool {
            if (!t || t->kind == ast::K::Empty) {
                tr = TypeRef::variant();
                return true;
            }
            if (t->text == u"array") {
                tr.kind = TypeKind::Array;
                tr.name = QStringLiteral("array");
                return true;
            }
            if (typeFromName(t->text, tr))
                return true;
            tr.kind = TypeKind::Object;
            tr.className = t->text;
            tr.name = t->text;
            return true;
        };
        for (const auto &p : r->kids[0]->kids) {
            ParamInfo pi;
            pi.name = p->text;
            typeOf(p->kids[0].get(), pi.type);
            pi.mode = (p->flags & ast::fVar) ? ParamMode::Var : (p->flags & ast::fConst) ? ParamMode::Const
                                                                                        : ParamMode::Value;
            const ast::Node &d = *p->kids[1];
            if (d.kind == ast::K::Literal) {
                pi.defaultValue = d.value;
            } else if (d.kind == ast::K::Unary && d.op == ast::Op::Neg && d.kids[0]->kind == ast::K::Literal) {
                // A negative default arrives as a minus sign over a literal and is folded here: -1
                // is stored as the integer -1, and -1.5 as a double.
                Value v = d.kids[0]->value;
                pi.defaultValue = v.type() == ValueType::Integer ? Value(-v.rawInt()) : Value(-v.toDouble());
            } else if (d.kind == ast::K::Name && (d.text.compare(u"null", Qt::CaseInsensitive) == 0)) {
                pi.defaultValue = Value::null();
            } else if (d.kind == ast::K::Name && (d.text.compare(u"true", Qt::CaseInsensitive) == 0 ||
                                                  d.text.compare(u"false", Qt::CaseInsensitive) == 0)) {
                pi.defaultValue = Value(d.text.compare(u"true", Qt::CaseInsensitive) == 0);
            } else if (d.kind != ast::K::Empty) {
                // Anything but a literal, a negated literal, null, true or false is refused,
                // because a default is stored as a finished value and there is no running script
                // to evaluate it.
                if (error)
                    *error = QStringLiteral("Значение по умолчанию должно быть константой");
                return false;
            }
            // "array" parameters (Format's Args) take what they are given
            if (pi.type.kind == TypeKind::Array)
                pi.type = TypeRef::variant();
            sig.params.push_back(std::move(pi));
        }
        typeOf(r->kids[1].get(), sig.result);
        // Assigned last, so a failed parse leaves the caller's signature as it was.
        out = std::move(sig);
        return true;
    } catch (const CompileFailure &f) {
        if (error)
            *error = f.message;
        return false;
    }
}

} // namespace platform::script
