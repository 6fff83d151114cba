#include "MOClasses.h"

#include "CommandLine.h"
#include "DialogUtils.h"
#include "JVPaths.h"
#include "Log.h"
#include "XmlFiles.h"

#include "CommonUnits/MiscFunc.h"
#include "Platform/Log.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <algorithm>
#include <cstring>

namespace {

TJVControl *packageHost = nullptr;

// The class registry: lower-case class name -> class.
QMap<QString, const QMetaObject *> &classRegistry() {
    static QMap<QString, const QMetaObject *> registry;
    return registry;
}
// Names entered by the current registration run (forgotten at its end).
QStringList &runRegistered() {
    static QStringList names;
    return names;
}

// The action list the insert actions belong to.
QObject &insertActions() {
    static QObject *list = new QObject();
    return *list;
}

std::vector<std::unique_ptr<TMOBPL>> &packages() {
    static std::vector<std::unique_ptr<TMOBPL>> list;
    return list;
}

TMOBPL *findPackage(const QString &fileName) {
    for (auto &p : packages())
        if (p->FileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

void logLine(const QString &text) {
    platform::log::info(text.toStdString());
    WriteLog(text);
}

bool isControlClass(const QMetaObject *cls) { return cls && cls->inherits(&TControl::staticMetaObject); }

// A directory listing in name order, so that two runs over the same packages give the same list.
QStringList packageFiles(const QString &folder) {
    QDir dir(folder);
    QStringList out;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (fi.fileName().endsWith(QLatin1String(".so"), Qt::CaseInsensitive))
            out.append(fi.fileName());
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool TMOClass::LoadPackage() {
    if (!LoadMOBPL(FileName))
        return false;
    ClassRef = FindMOClassInRegistry(ClassName);
    return true;
}

void TMOClass::ReleasePackage() { ReleaseMOBPL(FileName); }

TMOClass *TMOClassList::Add(std::unique_ptr<TMOClass> cls) {
    items_.push_back(std::move(cls));
    return items_.back().get();
}

void TMOClassList::Clear() { items_.clear(); }

TMOClass *TMOClassList::Item(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

TMOClass *TMOClassList::FindByClassName(const QString &className) const {
    for (const auto &c : items_)
        if (c->ClassName.compare(className, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

TMOClass *TMOClassList::FindByID(const TGUID &id) const {
    for (const auto &c : items_)
        if (c->ID == id)
            return c.get();
    return nullptr;
}

int TMOClassList::IndexOf(const TMOClass *cls) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == cls)
            return static_cast<int>(i);
    return -1;
}

void TMOClassList::Remove(const TMOClass *cls) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == cls) {
            items_.erase(it);
            return;
        }
}

TMOClassList &LoadedMOClasses() {
    static TMOClassList list;
    return list;
}

TMOClassList &RegistrationMOClasses() {
    static TMOClassList list;
    return list;
}

void SetMOPackageHost(TJVControl *host) { packageHost = host; }
TJVControl *MOPackageHost() { return packageHost; }

const QMetaObject *FindMOClassInRegistry(const QString &className) {
    return classRegistry().value(className.toLower(), nullptr);
}

TMOClassListHooks &MOClassListHooks() {
    static TMOClassListHooks hooks;
    return hooks;
}

static void initClassResources() { Q_INIT_RESOURCE(JVision); }

QIcon MOClassIconDefault() {
    initClassResources();
    static const QIcon icon(QStringLiteral(":/JVision/MOClassIconDefault.png"));
    return icon;
}

QByteArray IconToIcoBytes(const QIcon &icon) {
    if (icon.isNull())
        return {};
    QList<QSize> sizes = icon.availableSizes();
    QSize size(32, 32);
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    for (const QSize &s : sizes)
        if (s.width() <= 48 && s.height() <= 48)
            size = s;
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    // One 32-bit image with its alpha and an empty mask, every byte written (the same icon gives
    // the same bytes, so two registration runs write the same catalogue).
    const int w = image.width(), h = image.height();
    const int maskRow = ((w + 31) / 32) * 4;
    const quint32 pixelBytes = static_cast<quint32>(w * h * 4);
    const quint32 maskBytes = static_cast<quint32>(maskRow * h);
    QByteArray bytes;
    auto put16 = [&](quint16 v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    put16(0);
    put16(1);
    put16(1);
    bytes.append(char(w >= 256 ? 0 : w)).append(char(h >= 256 ? 0 : h)).append(char(0)).append(char(0));
    put16(1);
    put16(32);
    put32(40 + pixelBytes + maskBytes);
    put32(22);
    put32(40);
    put32(static_cast<quint32>(w));
    put32(static_cast<quint32>(2 * h));
    put16(1);
    put16(32);
    put32(0);
    put32(pixelBytes + maskBytes);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            bytes.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(qAlpha(c)));
        }
    }
    bytes.append(QByteArray(static_cast<qsizetype>(maskBytes), '\0'));
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Registration callbacks

bool RegisterMOClassProc(TGUID classId, const QMetaObject *moClass, const QString &name, const QString &comments,
                         const QIcon *icon, const QString &palettePage) {
    try {
        if (!isControlClass(moClass)) {
            logLine(QStringLiteral("Класс ") + name + QStringLiteral(" не зарегистрирован: Не TControl"));
            return false;
        }
        const QString className = QString::fromLatin1(moClass->className());
        TMOClassList &list = RegistrationMOClasses();
        if (list.FindByClassName(className)) {
            logLine(className + QStringLiteral(": Класс с таким именем зарегистрирован!"));
            return false;
        }
        if (list.FindByID(classId)) {
            logLine(className + QStringLiteral(": Класс с таким ID зарегистрирован!"));
            return false;
        }
        classRegistry().insert(className.toLower(), moClass);
        runRegistered().append(className.toLower());
        auto cls = std::make_unique<TMOClass>();
        cls->ID = classId;
        cls->ClassRef = moClass;
        cls->ClassName = className;
        cls->Name = name;
        cls->Comments = comments;
        // The package's icon is valid during the call only: keep a copy of its picture.
        if (icon && !icon->isNull()) {
            const QByteArray ico = IconToIcoBytes(*icon);
            QImage image;
            if (!ico.isEmpty() && image.loadFromData(ico, "ICO"))
                cls->Icon = QIcon(QPixmap::fromImage(image));
        }
        cls->PalettePage = palettePage;
        cls->Enabled = true;
        list.Add(std::move(cls));
        return true;
    } catch (...) {
        return false;
    }
}

bool CheckMOClassProc(TGUID classId, const QMetaObject *moClass, const QString &, const QString &, const QIcon *,
                      const QString &) {
    try {
        if (!isControlClass(moClass))
            return false;
        const QString className = QString::fromLatin1(moClass->className());
        const TMOClassList &list = LoadedMOClasses();
        for (int i = 0; i < list.Count(); ++i) {
            const TMOClass *c = list.Item(i);
            if (c->ID == classId && c->ClassName.compare(className, Qt::CaseInsensitive) == 0) {
                classRegistry().insert(className.toLower(), moClass);
                return true;
            }
        }
        logLine(QStringLiteral("Класс ") + className + QStringLiteral(" ") + QString::fromStdString(classId.toStdString()) +
                QStringLiteral(" не найден в списке классов"));
        return false;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The registration run and the catalogue

namespace {

void appendClassElement(pugi::xml_node root, const TMOClass &c, const QByteArray &ico) {
    pugi::xml_node e = root.append_child("MOClass");
    e.append_attribute("ClassName").set_value(c.ClassName.toUtf8().constData());
    jv::appendTextChild(e, "PalettePage", c.PalettePage);
    jv::appendTextChild(e, "FileName", c.FileName);
    jv::appendTextChild(e, "Name", c.Name);
    jv::appendTextChild(e, "Comments", c.Comments);
    jv::appendTextChild(e, "ID", jv::guidText(c.ID));
    jv::appendTextChild(e, "Enabled", jv::boolText(c.Enabled));
    jv::appendTextChild(e, "Icon", DataToString(ico.constData(), static_cast<int>(ico.size())));
}

} // namespace

bool WriteMOClassList(const QString &path, const std::vector<TMOClass> &classes, QString *error) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("MOClassList");
    for (const TMOClass &c : classes)
        appendClassElement(root, c, IconToIcoBytes(c.Icon));
    return jv::saveXmlFile(path, doc, {}, error);
}

void TMOClassList::Reorder(const std::vector<TMOClass *> &order) {
    std::vector<std::unique_ptr<TMOClass>> next;
    next.reserve(items_.size());
    for (TMOClass *c : order)
        for (auto &item : items_)
            if (item.get() == c) {
                next.push_back(std::move(item));
                break;
            }
    for (auto &item : items_)
        if (item)
            next.push_back(std::move(item));
    items_ = std::move(next);
}

void RegisterMOClasses(const QString &folder, pugi::xml_document &document) {
    document.reset();
    pugi::xml_node root = document.append_child("MOClassList");
    RegistrationMOClasses().Clear();
    runRegistered().clear();
    std::vector<std::unique_ptr<platform::Module>> loaded;
    try {
        for (const QString &file : packageFiles(folder)) {
            try {
                QString why;
                if (!jv::packageFileTrusted(folder, file, &why)) {
                    logLine(QStringLiteral("Пакет ") + file + QStringLiteral(" не загружен: ") + why);
                    continue;
                }
                auto module = std::make_unique<platform::Module>();
                if (!module->load(QFile::encodeName(folder + file).toStdString(), platform::Module::NoDelete)) {
                    logLine(QStringLiteral("Не удалось загрузить ") + file + QStringLiteral(": ") +
                            QString::fromStdString(module->error()));
                    continue;
                }
                platform::Module *m = module.get();
                loaded.push_back(std::move(module));
                auto registerAll = m->function<TRegisterAllMnemoClassesProc>("REGISTERALLMNEMOCLASSES");
                if (!registerAll)
                    continue;
                const int before = RegistrationMOClasses().Count();
                if (!registerAll(RegisterMOClassProc, nullptr)) {
                    logLine(file + QStringLiteral(": Функция регистрации возвратила ошибку"));
                    continue;
                }
                for (int i = before; i < RegistrationMOClasses().Count(); ++i) {
                    TMOClass *c = RegistrationMOClasses().Item(i);
                    c->FileName = file;
                    appendClassElement(root, *c, IconToIcoBytes(c->Icon));
                }
            } catch (...) {
                // A package that fails is skipped.
            }
        }
    } catch (...) {
        document.reset();
        document.append_child("MOClassList");
    }
    // The run's packages end their use (they stay mapped) and its classes are forgotten.
    while (!loaded.empty())
        loaded.pop_back();
    for (const QString &name : runRegistered())
        classRegistry().remove(name);
    runRegistered().clear();
    RegistrationMOClasses().Clear();
}

QString MOClassListPath() { return jv::catalogueFolder() + QStringLiteral("MOClassList.xml"); }

bool LoadMOClassList(QString *error) {
    TMOClassList &list = LoadedMOClasses();
    qDeleteAll(insertActions().children());
    list.Clear();
    const QString folder = jv::catalogueFolder();
    const QString path = folder + QStringLiteral("MOClassList.xml");
    QDir().mkpath(folder);
    pugi::xml_document doc;
    {
        jv::FolderLock lock(folder);
        if (QFileInfo::exists(path))
            jv::loadXmlFile(path, doc);
        pugi::xml_node root = doc.document_element();
        const bool needRun = !root || !root.first_child() || std::strcmp(root.name(), "MOClassList") != 0 ||
                             jv::commandLine().hasSwitch(QStringLiteral("RegMO"));
        if (needRun) {
            RegisterMOClasses(jv::packageFolder(), doc);
            if (!jv::saveXmlFile(path, doc))
                LogError(QStringLiteral("Не удалось произвести запись в файл ") + path);
        }
    }
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node e : root.children()) {
        if (e.type() != pugi::node_element)
            continue;
        auto cls = std::make_unique<TMOClass>();
        const QString icon = OleVariantToString(jv::childValue(e, "Icon"));
        QImage image;
        const QByteArray ico = QByteArray::fromHex(icon.toLatin1());
        if (!icon.isEmpty() && image.loadFromData(ico, "ICO") && !image.isNull())
            cls->Icon = QIcon(QPixmap::fromImage(image));
        else
            cls->Icon = MOClassIconDefault();
        cls->ClassName = QString::fromUtf8(e.attribute("ClassName").value());
        cls->Name = OleVariantToString(jv::childValue(e, "Name"));
        cls->Comments = OleVariantToString(jv::childValue(e, "Comments"));
        cls->PalettePage = OleVariantToString(jv::childValue(e, "PalettePage"));
        cls->FileName = OleVariantToString(jv::childValue(e, "FileName"));
        try {
            cls->Enabled = OleVariantToBoolean(jv::childValue(e, "Enabled"));
        } catch (const EConvertError &) {
            cls->Enabled = false;
        }
        const auto id = jv::parseGuid(OleVariantToString(jv::childValue(e, "ID")));
        if (!id) {
            if (error)
                *error = QStringLiteral("'") + OleVariantToString(jv::childValue(e, "ID")) +
                         QStringLiteral("' is not a valid GUID value");
            return false;
        }
        cls->ID = *id;
        if (!jv::isPlainFileName(cls->FileName)) {
            logLine(QStringLiteral("Класс ") + cls->ClassName + QStringLiteral(" пропущен: имя файла пакета '") +
                    cls->FileName + QStringLiteral("' не является простым именем"));
            continue;
        }
        list.Add(std::move(cls));
    }
    // One insert action a class; the main window puts them into its menus and image lists.
    for (int i = 0; i < list.Count(); ++i) {
        TMOClass *cls = list.Item(i);
        cls->InsertAction = new QAction(cls->Icon, cls->Name, &insertActions());
        jv::setHint(cls->InsertAction, cls->Name + QStringLiteral("| Вставить объект '") + cls->Name +
                                           QStringLiteral("' (") + cls->Comments + QStringLiteral(")"));
        cls->InsertAction->setData(i);
        QObject::connect(cls->InsertAction, &QAction::triggered, &insertActions(), [cls] {
            if (MOClassListHooks().insertObject)
                MOClassListHooks().insertObject(cls);
        });
    }
    TMOClassListHooks &hooks = MOClassListHooks();
    if (hooks.rebuildInsertMenus)
        hooks.rebuildInsertMenus();
    if (hooks.refreshPalette)
        hooks.refreshPalette();
    if (hooks.refreshObjectsWindow)
        hooks.refreshObjectsWindow();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Packages in use

const std::vector<std::unique_ptr<TMOBPL>> &MOBPLList() { return packages(); }

bool LoadMOBPL(const QString &fileName) {
    TMOBPL *p = findPackage(fileName);
    if (!p) {
        packages().push_back(std::make_unique<TMOBPL>());
        p = packages().back().get();
        p->FileName = fileName;
    }
    if (p->Failed)
        return false;
    if (p->loaded()) {
        ++p->RefCount;
        return true;
    }
    const QString folder = jv::packageFolder();
    QString why;
    if (!jv::packageFileTrusted(folder, fileName, &why)) {
        logLine(QStringLiteral("Пакет ") + fileName + QStringLiteral(" не загружен: ") + why);
        return false;
    }
    if (!p->Module.load(QFile::encodeName(folder + fileName).toStdString(), platform::Module::NoDelete)) {
        logLine(QStringLiteral("Пакет ") + fileName + QStringLiteral(" не загружен: ") +
                QString::fromStdString(p->Module.error()));
        return false;
    }
    p->Module.keepLoaded();
    auto registerAll = p->Module.function<TRegisterAllMnemoClassesProc>("REGISTERALLMNEMOCLASSES");
    bool registered = false;
    if (registerAll) {
        try {
            registered = registerAll(CheckMOClassProc, packageHost);
        } catch (...) {
            registered = false;
        }
    }
    if (!registered) {
        p->Failed = true;
        logLine(fileName + QStringLiteral(": Функция регистрации возвратила ошибку"));
        throw EPackageError("");
    }
    p->RefCount = 1;
    if (auto init = p->Module.function<TInitMOBPLProc>("INITMOBPL")) {
        try {
            init();
        } catch (...) {
        }
    }
    return p->loaded();
}

void ReleaseMOBPL(const QString &fileName) {
    if (TMOBPL *p = findPackage(fileName))
        if (p->RefCount > 0)
            --p->RefCount;
}

bool DeinitAllMOBPLs() {
    bool ok = true;
    try {
        auto &list = packages();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            TMOBPL &p = **it;
            if (!p.loaded())
                continue;
            p.RefCount = 0;
            if (auto deinit = p.Module.function<TDeinitMOBPLProc>("DEINITMOBPL")) {
                try {
                    deinit();
                } catch (...) {
                }
            }
            p.Module.unload(); // kept mapped: only the handle is forgotten
        }
        list.clear();
        // The classes come back with the packages' next registration.
        classRegistry().clear();
    } catch (...) {
        ok = false;
    }
    return ok;
}
