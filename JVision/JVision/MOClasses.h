#pragma once
// Mimic-object classes and object packages: the class catalogue MOClassList.xml, the registration
// run that rebuilds it, the loading of a package when one of its classes is first needed, and the
// class registry (class name -> meta-object) the packages' classes are resolved through.
#include "JVMOI.h"
#include "Platform/ModuleLoader.h"

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <vector>

class QAction;
class QObject;

// A package that cannot be loaded or whose registration failed (the text may be empty).
class EPackageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One class of the catalogue.
class TMOClass {
  public:
    TGUID ID;
    // The class; empty until its package was loaded in this run of the program.
    const QMetaObject *ClassRef = nullptr;
    QString ClassName;
    QString Name;
    QString Comments;
    QIcon Icon;
    QString PalettePage;
    QString FileName; // the package file, without folder
    bool Enabled = true;
    QAction *InsertAction = nullptr; // owned by the unit's action list
    int NameCounter = 0;             // default names while a mimic is read

    // LoadMOBPL(FileName), then the class reference by ClassName from the class registry.
    // False when the package is not usable; EPackageError when its registration fails.
    bool LoadPackage();
    void ReleasePackage();
};

class TMOClassList {
  public:
    TMOClass *Add(std::unique_ptr<TMOClass> cls);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TMOClass *Item(int index) const;
    // First entry of that class name (any letter case); nullptr when none.
    TMOClass *FindByClassName(const QString &className) const;
    TMOClass *FindByID(const TGUID &id) const;
    int IndexOf(const TMOClass *cls) const;
    void Remove(const TMOClass *cls);
    // The same classes in the given order (every class of the list exactly once).
    void Reorder(const std::vector<TMOClass *> &order);

  private:
    std::vector<std::unique_ptr<TMOClass>> items_;
};

// The catalogue read at project opening, used everywhere else.
TMOClassList &LoadedMOClasses();
// Filled only during a registration run.
TMOClassList &RegistrationMOClasses();

// The host handed to REGISTERALLMNEMOCLASSES when a package is loaded for use.
void SetMOPackageHost(TJVControl *host);
TJVControl *MOPackageHost();

// The class registry: the classes the packages registered in this run of the program.
const QMetaObject *FindMOClassInRegistry(const QString &className);

// What the other windows do when the catalogue was read: the insert menus, the palette and the
// objects window rebuild themselves from LoadedMOClasses() (set by the main window).
struct TMOClassListHooks {
    std::function<void()> rebuildInsertMenus;
    std::function<void()> refreshPalette;
    std::function<void()> refreshObjectsWindow;
    std::function<void(TMOClass *)> insertObject; // an insert action was run
};
TMOClassListHooks &MOClassListHooks();

// The catalogue file in the catalogue folder.
QString MOClassListPath();
// Reads the catalogue (rebuilding it first when it is missing, empty, has another root or the
// RegMO switch is given) into LoadedMOClasses(). False and the text when an ID of it is not a
// braced GUID (the classes read before it stay).
bool LoadMOClassList(QString *error = nullptr);
// The registration run over the packages of folder, filling document.
void RegisterMOClasses(const QString &folder, pugi::xml_document &document);

// The registration callbacks of the two kinds of run.
bool RegisterMOClassProc(TGUID classId, const QMetaObject *moClass, const QString &name, const QString &comments,
                         const QIcon *icon, const QString &palettePage);
bool CheckMOClassProc(TGUID classId, const QMetaObject *moClass, const QString &name, const QString &comments,
                      const QIcon *icon, const QString &palettePage);

// Object packages in use.
struct TMOBPL {
    QString FileName;
    platform::Module Module;
    int RefCount = 0;
    bool Failed = false; // its use-pass registration failed: not usable in this run
    bool loaded() const { return Module.isLoaded(); }
};
const std::vector<std::unique_ptr<TMOBPL>> &MOBPLList();

// Counts the package up, loading and registering it first. False when the file cannot be loaded
// (or is not trusted) and for a package whose registration failed earlier in the run;
// EPackageError with an empty text when its registration fails now.
bool LoadMOBPL(const QString &fileName);
void ReleaseMOBPL(const QString &fileName);
// Project close: DEINITMOBPL of every loaded package (last first), then the list is emptied; the
// modules stay mapped. False when a step other than DEINITMOBPL failed.
bool DeinitAllMOBPLs();

// Writes the classes, in their order, as the catalogue file path (replaced whole); false and the
// reason on failure.
bool WriteMOClassList(const QString &path, const std::vector<TMOClass> &classes, QString *error = nullptr);

// The default class icon.
QIcon MOClassIconDefault();
// The icon as the bytes of an .ico file (the largest size up to 48 pixels, else 32).
QByteArray IconToIcoBytes(const QIcon &icon);
