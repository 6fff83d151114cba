/*
 * Connects a program to the archive library: it fills a set of function pointers, starts the
 * library for a project and shuts it down again. The constructor does all of this through the base
 * class, which reaches the overrides here for binding, starting and the wording and handling of
 * failures. The variant chosen at construction decides which functions are bound, what INITIALIZE
 * receives and how a failure is reported. Callers then use the pointers directly, so they need to
 * know which ones their variant has.
 */
#include "Tpracs.h"

TPRACCESS::TPRACCESS(TPRACCESSVariant variant, const std::string &projectFile, uint8_t messageMode,
                     void *criticalSection, const std::string &folder, QWidget *window,
                     const std::string &appTitle)
    : TModuleShell("TPR_access.dll", projectFile, appTitle, window), Variant(variant), CriticalSection(criticalSection) {
    // MessageMode and the folder must be set before Connect, which already needs them to find the
    // library and report a failure.
    MessageMode = messageMode;
    if (!folder.empty())
        SetLibraryFolder(folder);
    // Called here and not from the base constructor: there the overrides of this class would not
    // be reached yet, and the null initialisers of the pointers would run afterwards and wipe what
    // was bound.
    Connect();
}

// Once this body ends, the base destructor can no longer reach the override, so the library has to
// be shut down here. The qualified name states that this class's version runs.
TPRACCESS::~TPRACCESS() {
    TPRACCESS::DeinitModule();
}

// Pairs each exported name with the pointer it fills. Pointers outside the variant's table stay
// null: SELECTDBPARAMSEX is bound only for ReportBuilder, SELECTDBPARAMS and the R_ functions only
// for the other variants. A new function needs a member and an entry in every table that should
// offer it.
bool TPRACCESS::BindFunctions() {
    std::vector<TModuleExport> table;
    if (Variant == TPRACCESSVariant::ReportBuilder) {
        table = {Export("INITIALIZE", true, INITIALIZE),
                 Export("SELECTDB", true, SELECTDB),
                 Export("GETDBINFO", true, GETDBINFO),
                 Export("SELECTDBPARAMSEX", true, SELECTDBPARAMSEX),
                 Export("GETDBPARAMINFO", true, GETDBPARAMINFO),
                 Export("GETDBPARAMSDATAUTC", true, GETDBPARAMSDATAUTC),
                 Export("GETDBPARAMSINTEGRAL", true, GETDBPARAMSINTEGRAL),
                 Export("GETDBPARAMSINTEGRALUTC", true, GETDBPARAMSINTEGRALUTC),
                 Export("GETDBPARAMTIMESTATUTC", true, GETDBPARAMTIMESTATUTC),
                 Export("GETDBPARAMDERANGESTATUTC", true, GETDBPARAMDERANGESTATUTC),
                 Export("DEINITIALIZE", true, DEINITIALIZE),
                 Export("LOCALTIMETOUTC", true, LOCALTIMETOUTC),
                 Export("UTCTOLOCALTIME", true, UTCTOLOCALTIME),
                 Export("GETDBPARAMSONESAMPLEUTC", true, GETDBPARAMSONESAMPLEUTC),
                 Export("GETDBPARAMSONESAMPLEEXUTC", true, GETDBPARAMSONESAMPLEEXUTC),
                 Export("GETDBPARAMBYPASSPEX", true, GETDBPARAMBYPASSPEX)};
    } else {
        // The journals' and the metering programs' eighteen.
        table = {Export("INITIALIZE", true, INITIALIZE),
                 Export("DEINITIALIZE", true, DEINITIALIZE),
                 Export("SELECTDB", true, SELECTDB),
                 Export("GETDBINFO", true, GETDBINFO),
                 Export("SELECTDBPARAMS", true, SELECTDBPARAMS),
                 Export("GETDBPARAMINFO", true, GETDBPARAMINFO),
                 Export("GETDBPARAMSDATA", true, GETDBPARAMSDATA),
                 Export("GETDBPARAMSDATAUTC", true, GETDBPARAMSDATAUTC),
                 Export("GETDBPARAMSONESAMPLE", true, GETDBPARAMSONESAMPLE),
                 Export("GETDBPARAMSONESAMPLEUTC", true, GETDBPARAMSONESAMPLEUTC),
                 Export("GETDBPARAMSLASTSAMPLEUTC", true, GETDBPARAMSLASTSAMPLEUTC),
                 Export("LOCALTIMETOUTC", true, LOCALTIMETOUTC),
                 Export("UTCTOLOCALTIME", true, UTCTOLOCALTIME),
                 Export("R_GETPARAMID", true, R_GETPARAMID),
                 Export("R_ADDPARAM", true, R_ADDPARAM),
                 Export("R_CREATEGROUP", true, R_CREATEGROUP),
                 Export("R_SETPARAMINFO", true, R_SETPARAMINFO),
                 Export("R_ADDSAMPLESUTC", true, R_ADDSAMPLESUTC)};
    }
    return BindTable(table);
}

void TPRACCESS::InitModule() {
    // Cleared first, so that only a result of 0 from this very call leaves the flag set.
    Initialised = false;
    ProjectLib = ProjectFile; // a path goes as the file system's bytes, as the library opens it
    // The other variants pass null even when the constructor was given a critical section.
    void *cs = Variant == TPRACCESSVariant::ReportBuilder ? CriticalSection : nullptr;
    int32_t r = platform::guardedCall("INITIALIZE", "TPR_access", int32_t(-666),
                                      [&] { return INITIALIZE(ProjectLib.c_str(), cs); });
    Initialised = r == 0;
}

// Can be called repeatedly: the first call clears Initialised, so a later one, such as the
// destructor's, does not reach DEINITIALIZE again. A library whose INITIALIZE failed is not
// deinitialised either. The result of DEINITIALIZE is dropped.
void TPRACCESS::DeinitModule() {
    if (Initialised && DEINITIALIZE)
        platform::guardedCall("DEINITIALIZE", "TPR_access", int32_t(-666), [&] { return DEINITIALIZE(); });
    Initialised = false;
    Connected = false;
}

std::string TPRACCESS::FailureText(Failure failure) const {
    const std::string name = LibraryDisplayName();
    switch (failure) {
    case Failure::Load:
        return "Ошибка при загрузке библиотеки " + name + "!";
    case Failure::Bind:
        return "Отсутствие необходимых функций в библиотеке \"" + name + "\"!";
    case Failure::Init:
        // The variants differ only in the dash before the library name.
        return Variant == TPRACCESSVariant::ReportBuilder ? "Ошибка при инициализации библиотеки - " + name
                                                          : "Ошибка при инициализации библиотеки " + name;
    }
    return {};
}

// For MeterPolling a load failure raises and a failed start stays silent whatever mode was given,
// but a binding failure still follows MessageMode. With mmMessageBox the three cases give mmRaise,
// mmSilent and mmMessageBox. The other variants use MessageMode throughout.
uint8_t TPRACCESS::FailureMode(Failure failure) const {
    if (Variant == TPRACCESSVariant::MeterPolling) {
        if (failure == Failure::Load)
            return mmRaise;
        if (failure == Failure::Init)
            return mmSilent;
    }
    return MessageMode;
}

std::string TPRACCESS::ErrorText(int32_t code) {
    switch (code) {
    case -1:
        return "При инициализации передан неправильный файл проекта";
    case -2:
        return "Не удалось деинициализировать библиотеку при попытке повторной инициализации";
    case -3:
        return "Ошибка при инициализации клиента Firebird";
    case -4:
        return "Библиотека не была инициализирована";
    case -5:
        return "Неправильные входные параметры";
    case -6:
        return "В проекте не найдена база данных с указанным псевдонимом";
    case -7:
        return "Не удалось получить конфигурационную информацию из базы данных";
    case -8:
        return "Пользователь не стал выбирать параметры в диалоге выбора параметра из базы данных";
    case -9:
        return "Не удалось получить информацию о параметрах в базе данных";
    case -10:
        return "В базе данных не найден параметр с указанным идентификатором";
    case -11:
        return "Не удалось присоединиться к базе данных";
    case -12:
        return "База данных не поддерживает данную функцию (старая версия БД)";
    case -13:
        return "Ошибка при выполнении запроса к базе данных";
    case -14:
        return "Функция в базе данных вернула ошибку";
    case -15:
        return "Передача информации из базы данных прервана по инициативе вызывающей программы";
    case -33:
        return "Не удалось найти параметр в БД, соответствующий переданному паспорту";
    case -666:
        return "Неизвестная ошибка";
    // 0 and unlisted codes end here, so a caller that shows the text must handle an empty one
    // itself.
    default:
        return {};
    }
}
