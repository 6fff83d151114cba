#pragma once
// Base of the library bindings: loads a shared object by file name, binds its exports from a table
// of (name, required), initialises it and reports failures by the binding's message mode.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/ModuleLoader.h"

class QWidget;

// Raised by a binding in message mode 2 (and by bindings whose callers expect an exception).
class EModuleShell : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One export of a binding table.
struct TModuleExport {
    const char *Name;
    bool Required;
    void **Slot;
};
template <class F> TModuleExport Export(const char *name, bool required, F &fn) {
    return {name, required, platform::slotOf(fn)};
}

// Message modes of a binding.
enum : uint8_t {
    mmMessageBox = 0, // message box with the error icon owned by the binding's window
    mmErrorList = 1,  // text appended to the binding's error list
    mmRaise = 2,      // text raised as EModuleShell
    mmSilent = 3,     // nothing
};

class TModuleShell {
  public:
    // The library path becomes the program folder + the platform form of the file name.
    TModuleShell(const std::string &libraryFileName, const std::string &projectFile, const std::string &appTitle = {},
                 QWidget *window = nullptr, const std::string &appName = {});
    virtual ~TModuleShell();
    TModuleShell(const TModuleShell &) = delete;
    TModuleShell &operator=(const TModuleShell &) = delete;

    // Loads the library (once), binds it and initialises it. True when connected.
    bool Connect();

    // Takes the library from another folder instead of the program folder.
    void SetLibraryFolder(const std::string &folder);
    // Window handle handed to the exports (the address of the binding's window).
    intptr_t WindowHandle() const { return reinterpret_cast<intptr_t>(Window); }
    // Names of required exports that the last bind did not find.
    const std::vector<std::string> &MissingNames() const { return Missing; }

    std::string LibraryFileName; // file name as callers name it ("Zuzudaz.dll": the file Zuzudaz.so)
    std::string LibraryPath;     // full path of the platform's file
    std::string ProjectFile;
    std::string AppTitle; // caption of the binding's message boxes
    QWidget *Window = nullptr;
    std::string AppName; // the events binding passes it as the group password
    uint8_t MessageMode = mmMessageBox;
    bool Connected = false;
    bool Initialised = false;
    platform::Module Library;
    std::string LastError;
    std::vector<std::string> ErrorList;

    // Failure texts of Connect.
    static const char *const TextLoadFailed;
    static const char *const TextMissingFunctions;
    static const char *const TextInitFailed;

  protected:
    enum class Failure { Load, Bind, Init };

    // True when every required export was found.
    virtual bool BindFunctions() = 0;
    // Base: clears the initialised flag.
    virtual void DeinitModule();
    // Base: sets the initialised flag.
    virtual void InitModule();

    // Text of a failure; bindings with texts of their own override it.
    virtual std::string FailureText(Failure failure) const;
    // How a failure is reported; the message mode unless a binding says otherwise.
    virtual uint8_t FailureMode(Failure failure) const;
    // Entry that message mode 1 appends to the error list for a failure text.
    virtual std::string ErrorListEntry(const std::string &text) const { return text; }
    // Whether the library is freed when binding fails (the pointers found so far are cleared then).
    virtual bool FreeOnBindFailure() const { return false; }

    // Binds a table; true when no required name is missing. Missing names are logged.
    bool BindTable(const std::vector<TModuleExport> &table);
    // Reports a text by the given mode and keeps it as the last error.
    void ReportError(const std::string &text, uint8_t mode);
    // Frees the library and clears every slot of the last bound table.
    void FreeLibrary();

    // Texts at the C-export boundary: UTF-8 -> windows-1251, windows-1251 (may be null) -> UTF-8.
    static std::string ToLib(const std::string &utf8);
    static std::string FromLib(const char *cp1251);

    // A file name in a text: the platform's form.
    std::string LibraryDisplayName() const { return platform::platformFileName(LibraryFileName); }

  private:
    std::vector<std::string> Missing;
    std::vector<void **> BoundSlots;
};
