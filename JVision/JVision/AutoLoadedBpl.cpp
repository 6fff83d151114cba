/*
 * Builds the list of extension packages from an XML file and carries each one through load, start,
 * notification and end. LoadAutoLoadedBplList reads the file, or has RegisterAutoLoadedBpls probe
 * the package folder and write a new one. For an entry the order is LoadPackage, InitExtension,
 * any number of Notify calls, DeinitExtension, UnloadPackage. A started package may also take the
 * alarm or trend role, which DeinitExtension gives back. Exceptions from a package's entry points
 * are caught, so one extension does not stop the others.
 */
#include "AutoLoadedBpl.h"

#include "AlarmUnit.h"
#include "CommandLine.h"
#include "JVPaths.h"
#include "Log.h"
#include "TrendUnit.h"
#include "XmlFiles.h"

#include "CommonUnits/MiscFunc.h"
#include "Platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

// Entries are held by unique_ptr, so a Module keeps its address when the vector grows; the alarm
// binding stores that address.
TAutoLoadedBPLList &AutoLoadedBPLs() {
    static TAutoLoadedBPLList list;
    return list;
}

bool TAutoLoadedBPL::LoadPackage() {
    if (Module.isLoaded())
        return true;
    try {
        const QString folder = jv::packageFolder();
        QString why;
        // Checked before the load, because loading a shared library already runs its initialisers.
        if (!jv::packageFileTrusted(folder, FileName, &why)) {
            platform::log::warning((QStringLiteral("Расширение ") + FileName + QStringLiteral(" не загружено: ") + why)
                                       .toStdString());
            WriteLog(QStringLiteral("Расширение ") + FileName + QStringLiteral(" не загружено: ") + why);
            return false;
        }
        // Folder and name are joined without a separator, so the folder must end with one. The
        // name goes to the loader in the file system's encoding.
        Module.load(QFile::encodeName(folder + FileName).toStdString(), platform::Module::NoDelete);
    } catch (...) {
    }
    return Module.isLoaded();
}

bool TAutoLoadedBPL::InitExtension(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu) {
    if (!Module.isLoaded())
        return false;
    auto init = Module.function<TInitAutoLoadedBplProc>("INITAUTOLOADEDBPL");
    if (!init)
        return false;
    // Zeroed, so an extension that writes nothing leaves an empty text. The text is dropped here;
    // the registration run is what stores it.
    unsigned char description[256] = {};
    bool ok = false;
    try {
        ok = init(host, plugInsMenu, adjustMenu, description);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return false;
    // Set only after a successful start; until then Notify finds null and does nothing.
    NotifyEntry = Module.function<TNotifyAutoLoadedBplProc>("NOTIFYAUTOLOADEDBPL");
    // Only a module with this export is offered; BindAlarmExtension itself ignores the offer when
    // another module holds the role.
    if (Module.symbol("INITALARMCBPROC"))
        BindAlarmExtension(&Module);
    if (!TrendBound())
        BindTrend(&Module);
    return true;
}

void TAutoLoadedBPL::Notify(int32_t code) {
    if (!NotifyEntry)
        return;
    try {
        NotifyEntry(code);
    } catch (...) {
    }
}

void TAutoLoadedBPL::DeinitExtension() {
    if (!Module.isLoaded())
        return;
    if (auto deinit = Module.function<TDeinitAutoLoadedBplProc>("DEINITAUTOLOADEDBPL")) {
        try {
            deinit();
        } catch (...) {
        }
    }
    // Cleared even when the extension's own function threw, so no later notification reaches it.
    // The roles are released after that function, which can still count on them while it runs.
    NotifyEntry = nullptr;
    if (Module.symbol("INITALARMCBPROC"))
        UnbindAlarmExtension(&Module);
    UnbindTrend(&Module);
}

void TAutoLoadedBPL::UnloadPackage() {
    // Dropped before the unload, since the pointer leads into the module.
    NotifyEntry = nullptr;
    Module.unload();
}

void NotifyAutoLoadedBpls(int32_t code) {
    for (auto &e : AutoLoadedBPLs())
        e->Notify(code);
}

QString AutoLoadedBplListPath() { return jv::catalogueFolder() + QStringLiteral("AutoLoadedBplList.xml"); }

// Trial-starts the .so files of the folder and records those that accept. A file that fails to
// load or refuses costs a warning, and the run goes on with the next one.
void RegisterAutoLoadedBpls(const QString &folder, pugi::xml_node root) {
    QDir dir(folder);
    std::vector<std::unique_ptr<platform::Module>> loaded;
    // Sorted by name, which fixes the order of the file and with it the order of notification.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString file = fi.fileName();
        if (!file.endsWith(QLatin1String(".so"), Qt::CaseInsensitive))
            continue;
        try {
            QString why;
            if (!jv::packageFileTrusted(folder, file, &why)) {
                WriteLog(QStringLiteral("Пакет ") + file + QStringLiteral(" не загружен: ") + why);
                platform::log::warning(
                    (QStringLiteral("Пакет ") + file + QStringLiteral(" не загружен: ") + why).toStdString());
                continue;
            }
            auto module = std::make_unique<platform::Module>();
            if (!module->load(QFile::encodeName(folder + file).toStdString(), platform::Module::NoDelete))
                throw std::runtime_error(module->error());
            platform::Module *m = module.get();
            // Ownership moves to the vector while m stays valid, because the Module itself does
            // not move. The modules are kept until the whole folder has been tried.
            loaded.push_back(std::move(module));
            auto init = m->function<TInitAutoLoadedBplProc>("INITAUTOLOADEDBPL");
            if (!init)
                continue; // an object package
            unsigned char description[256] = {};
            bool ok = false;
            try {
                // Null host and menus: the extension is started here only to learn whether it
                // accepts and how it describes itself.
                ok = init(nullptr, nullptr, nullptr, description);
            } catch (...) {
                ok = false;
            }
            if (!ok)
                throw std::runtime_error("Функция инициализации возвратила ошибку");
            pugi::xml_node e = root.append_child("AutoLoadedBpl");
            e.append_attribute("FileName").set_value(file.toUtf8().constData());
            jv::appendTextChild(e, "Description", JVMOI::Description(description));
            jv::appendTextChild(e, "Enabled", jv::boolText(true));
            // The entry is already written, so an exception while ending the trial does not remove
            // it.
            if (auto deinit = m->function<TDeinitAutoLoadedBplProc>("DEINITAUTOLOADEDBPL")) {
                try {
                    deinit();
                } catch (...) {
                }
            }
        } catch (const std::exception &ex) {
            ShowWarning(QStringLiteral("Ошибка при регистрации автозагружаемой библиотеки ") + file +
                        QStringLiteral(" : ") + QStringLiteral("\n\r") + QString::fromUtf8(ex.what()));
        }
    }
    // Last loaded goes first; clearing the vector would not promise that order.
    while (!loaded.empty())
        loaded.pop_back();
}

void LoadAutoLoadedBplList(TAutoLoadedBPLList &list, const QString &packageFolder) {
    const QString folder = jv::catalogueFolder();
    const QString path = folder + QStringLiteral("AutoLoadedBplList.xml");
    try {
        QDir().mkpath(folder);
        pugi::xml_document doc;
        {
            // The lock covers reading and rewriting as one step; the entries are then taken from
            // the document in memory, after its release.
            jv::FolderLock lock(folder);
            if (QFileInfo::exists(path))
                jv::loadXmlFile(path, doc);
            pugi::xml_node root = doc.document_element();
            // A missing or unreadable root, a different root name or the RegAL switch leads to a
            // rebuild. It starts from an empty document, so earlier Enabled values are lost and
            // each found extension is written as enabled.
            if (!root || std::strcmp(root.name(), "AutoLoadedBplList") != 0 ||
                jv::commandLine().hasSwitch(QStringLiteral("RegAL"))) {
                doc.reset();
                RegisterAutoLoadedBpls(packageFolder, doc.append_child("AutoLoadedBplList"));
                // A failed save is only logged: this run still uses the list just built.
                if (!jv::saveXmlFile(path, doc))
                    LogError(QStringLiteral("Не удалось произвести запись в файл ") + path);
            }
        }
        for (pugi::xml_node e : doc.document_element().children()) {
            if (e.type() != pugi::node_element)
                continue;
            auto bpl = std::make_unique<TAutoLoadedBPL>();
            bpl->FileName = QString::fromUtf8(e.attribute("FileName").value());
            bpl->Description = OleVariantToString(jv::childValue(e, "Description"));
            try {
                bpl->Enabled = OleVariantToBoolean(jv::childValue(e, "Enabled"));
            } catch (const EConvertError &) {
                // A value that cannot be converted disables this one entry and does not abandon
                // the list.
                bpl->Enabled = false;
            }
            // LoadPackage appends the name to the package folder, so a name holding a path could
            // lead out of it; such an entry is left out of the list.
            if (!jv::isPlainFileName(bpl->FileName)) {
                WriteLog(QStringLiteral("Расширение '") + bpl->FileName +
                         QStringLiteral("' пропущено: имя файла не является простым именем"));
                platform::log::warning(("Расширение '" + bpl->FileName.toStdString() +
                                        "' пропущено: имя файла не является простым именем"));
                continue;
            }
            list.push_back(std::move(bpl));
        }
    } catch (const std::exception &ex) {
        // Entries added before the exception stay in the list.
        ShowError(QStringLiteral("Ошибка при составлении списка автозагружаемых BPL-ок\n\r(") +
                  QString::fromUtf8(ex.what()) + QStringLiteral(")"));
    }
}
