/*
 * Drives an object package through its exported entry points and compares what its objects save.
 * Registration runs twice: the constructor's pass collects the classes, and the pass with the host
 * accepts only those collected. The registration callbacks are plain functions, so each pass
 * reaches the class list through a file-level pointer that is set just around the call. The round
 * trip works on one collected class, which it registers with the HMI's class list for as long as
 * its objects live.
 */
#include "PackageTestKit.h"

#include "MOClasses.h"
#include "Mnemo.h"

#include "Platform/SafeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <regex>
#include <sstream>

namespace testing_support {

namespace {

// Null outside the constructor's registration call, which makes collect refuse a class; being
// shared by the whole process, it allows one pass at a time.
std::vector<PackageUnderTest::Class> *collecting = nullptr;

bool collect(TGUID id, const QMetaObject *cls, const QString &name, const QString &comments, const QIcon *icon,
             const QString &page) {
    // Only TControl descendants are taken, so create can build and cast whatever find returns.
    if (!collecting || !cls || !cls->inherits(&TControl::staticMetaObject))
        return false;
    collecting->push_back({id, cls, name, comments, page, icon && !icon->isNull()});
    return true;
}

const std::vector<PackageUnderTest::Class> *accepting = nullptr;

bool accept(TGUID id, const QMetaObject *cls, const QString &, const QString &, const QIcon *, const QString &) {
    if (!accepting || !cls)
        return false;
    // Both the ID and the class name must agree; names are compared as text, not by meta-object
    // address.
    for (const auto &c : *accepting)
        if (c.id == id && QString::fromLatin1(c.meta->className()) == QString::fromLatin1(cls->className()))
            return true;
    return false;
}

std::string elementText(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "  ", pugi::format_indent);
    return out.str();
}

} // namespace

PackageUnderTest::PackageUnderTest(const std::string &file) {
    if (!module_.load(file, platform::Module::NoDelete))
        return;
    // classes_ holds pointers to meta-objects inside the package, so its code and data must stay
    // mapped.
    module_.keepLoaded();
    auto registerAll = module_.function<TRegisterAllMnemoClassesProc>("REGISTERALLMNEMOCLASSES");
    if (!registerAll)
        return;
    collecting = &classes_;
    registered_ = registerAll(collect, nullptr);
    collecting = nullptr;
}

const PackageUnderTest::Class *PackageUnderTest::find(const QString &className) const {
    for (const Class &c : classes_)
        if (QString::fromLatin1(c.meta->className()) == className)
            return &c;
    return nullptr;
}

bool PackageUnderTest::registerWithHost(TJVControl *host) {
    auto registerAll = module_.function<TRegisterAllMnemoClassesProc>("REGISTERALLMNEMOCLASSES");
    if (!registerAll)
        return false;
    accepting = &classes_;
    const bool ok = registerAll(accept, host);
    accepting = nullptr;
    // Initialisation follows only an accepted registration; a package without INITMOBPL still
    // counts as registered.
    if (ok)
        if (auto init = module_.function<TInitMOBPLProc>("INITMOBPL"))
            init();
    return ok;
}

void PackageUnderTest::deinit() {
    if (auto deinit = module_.function<TDeinitMOBPLProc>("DEINITMOBPL"))
        deinit();
}

TControl *PackageUnderTest::create(const QString &className, QWidget *owner) const {
    const Class *c = find(className);
    if (!c)
        return nullptr;
    // newInstance needs an invokable constructor taking a QWidget pointer and gives null when
    // there is none; the cast then yields null as well, and deleting null does nothing.
    QObject *o = c->meta->newInstance(Q_ARG(QWidget *, owner));
    TControl *control = qobject_cast<TControl *>(o);
    if (!control)
        delete o;
    return control;
}

RoundTrip saveLoadSave(const PackageUnderTest::Class &cls, const std::function<void(TControl *)> &setUp) {
    RoundTrip result;
    auto entry = std::make_unique<TMOClass>();
    entry->ID = cls.id;
    entry->ClassRef = cls.meta;
    entry->ClassName = QString::fromLatin1(cls.meta->className());
    entry->Name = cls.name;
    entry->FileName = QStringLiteral("package-under-test");
    // The list takes over the entry, and the raw pointer it returns serves both objects below and
    // the removal at the end.
    TMOClass *registered = LoadedMOClasses().Add(std::move(entry));
    {
        // This scope destroys the mimic and its objects before the class entry they refer to is
        // removed.
        TMnemo mimic(TGUID::create());
        pugi::xml_document first;
        pugi::xml_node controls = first.append_child("Controls");
        {
            TMnemoObject object(registered, &mimic);
            object.BaseLeft = 12;
            object.BaseTop = 34;
            object.BaseWidth = object.Control->width();
            object.BaseHeight = object.Control->height();
            object.Name = QStringLiteral("Объект 1");
            if (setUp)
                setUp(object.Control);
            object.SaveToXML(controls);
        }
        result.first = elementText(controls.first_child());
        pugi::xml_document second;
        pugi::xml_node controls2 = second.append_child("Controls");
        {
            // setUp is not applied here, so a property missing from the saved element shows up as
            // a difference between first and second.
            TMnemoObject fresh(registered, &mimic);
            fresh.LoadFromXML(controls.first_child(), true);
            fresh.SaveToXML(controls2);
        }
        result.second = elementText(controls2.first_child());
    }
    LoadedMOClasses().Remove(registered);
    return result;
}

bool copyDemoMimics(const QString &jvisionFolder) {
    const QString source = QString(VERAN_SOURCE_DIR) + "/demo/data/JVision";
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // mid keeps the slash after the source folder, so a file in a subfolder lands in the same
        // subfolder of the copy.
        const QString copy = jvisionFolder + file.mid(source.size());
        QDir().mkpath(QFileInfo(copy).absolutePath());
        // QFile::copy never overwrites, so a file already present in the target makes the whole
        // copy fail.
        if (!QFile::copy(file, copy))
            return false;
    }
    return true;
}

std::string mimicTextWithoutEditTime(const QString &path) {
    // Matches up to the next tag, so an element holding 45000.5 and an empty one both become the
    // same self-closed element.
    static const std::regex re("<LastEditTime>[^<]*</LastEditTime>");
    const std::string text = platform::readFile(QFile::encodeName(path).toStdString()).value_or(std::string());
    return std::regex_replace(text, re, "<LastEditTime/>");
}

} // namespace testing_support
