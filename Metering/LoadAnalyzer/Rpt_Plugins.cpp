/*
 * Turns shared libraries named Rpt*.so into submenus of a report menu. AddSubmenu stores the
 * host's pointers in file-level variables and hooks the menu's aboutToShow signal; on opening,
 * DoSubMenu lets FillDllList choose the plug-ins and AddSubmenus ask them for groups and reports.
 * The variables must be set first, because they are handed to the plug-ins as they are. DllList
 * only borrows its pointers: the list behind loaded() owns the libraries and is never shortened.
 */
#include "Rpt_Plugins.h"

#include "RptPlugin.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

uint8_t Allow = 1;
std::string RptProgramFolder;

namespace {

struct Plugin {
    std::string fileName;
    std::unique_ptr<platform::Module> module;
    TGetRptGroupNameFn groups = nullptr;
    TGetReportsFn reports = nullptr;
};

// Libraries stay loaded while the program runs.
std::vector<std::unique_ptr<Plugin>> &loaded() {
    // Allocated and deliberately not destroyed, so no library is unloaded at exit while menu
    // actions still hold its functions. The unique_ptr elements keep each Plugin at a fixed
    // address when the vector grows, which DllList depends on.
    static auto *list = new std::vector<std::unique_ptr<Plugin>>;
    return *list;
}
std::vector<Plugin *> DllList;
TVTAscue **FVTAscue = nullptr;
TASCUEAddonInit *FDispAPI = nullptr;
std::string FProjFile;
QWidget *FAppWindow = nullptr;

std::string programFolder() {
    const QString f = RptProgramFolder.empty() ? QCoreApplication::applicationDirPath()
                                               : QString::fromStdString(RptProgramFolder);
    // cleanPath drops a trailing slash, so appending "/" and a file name gives the same text each
    // time, as findLoaded needs.
    return QDir::cleanPath(f).toStdString();
}

std::string projectReports() {
    if (FProjFile.empty())
        return {};
    // For a project file /data/p/x.prj this gives /data/p/JReports.
    return QFileInfo(QString::fromStdString(FProjFile)).absolutePath().toStdString() + "/JReports";
}

QStringList pluginFiles(const std::string &folder) {
    QDir d(QString::fromStdString(folder));
    if (folder.empty() || !d.exists())
        return {};
    // Returns bare file names sorted by name, which fixes the order of loading and so of the
    // submenus.
    return d.entryList({"Rpt*.so"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A file of a shared folder is trusted only when it and its folder belong to root or to this user
// and nobody else may write them.
bool trusted(const std::string &path, std::string &why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = "не читается";
        return false;
    }
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
        why = "владелец — другой пользователь";
        return false;
    }
    // Mode 0755 passes, while 0775 and 0777 are refused. The reason in why is set only when the
    // function returns false.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        why = "запись разрешена другим";
        return false;
    }
    return true;
}

Plugin *findLoaded(const std::string &path) {
    // Compares path text exactly, so the same library reached by a differently written path counts
    // as another one.
    for (auto &p : loaded())
        if (p->module && p->module->path() == path)
            return p.get();
    return nullptr;
}

Plugin *take(const std::string &path, const std::string &fileName) {
    if (Plugin *p = findLoaded(path))
        return p->groups && p->reports ? p : nullptr;
    // Joins loaded() only after both functions are found. A file that fails is not remembered and
    // is tried again by the next FillDllList.
    auto p = std::make_unique<Plugin>();
    p->fileName = fileName;
    p->module = std::make_unique<platform::Module>();
    if (!p->module->load(path)) {
        platform::log::warning("Отчеты: " + path + ": " + p->module->error());
        return nullptr;
    }
    p->groups = p->module->function<TGetRptGroupNameFn>(RPT_GET_GROUP_NAME);
    p->reports = p->module->function<TGetReportsFn>(RPT_GET_REPORTS);
    if (!p->groups || !p->reports) {
        platform::log::warning("Отчеты: " + path + ": нет функций " RPT_GET_GROUP_NAME " и " RPT_GET_REPORTS);
        p->module.reset();
        return nullptr;
    }
    loaded().push_back(std::move(p));
    return loaded().back().get();
}

struct ReportLine {
    std::string caption;
    TRptProcedure procedure;
};

void appendReport(void *ctx, const char *caption, TRptProcedure procedure) {
    // The caption is converted into an own string at once, so the plug-in's buffer is not needed
    // afterwards; a null caption becomes an empty one.
    static_cast<std::vector<ReportLine> *>(ctx)->push_back({platform::fromCp1251(caption ? caption : ""), procedure});
}
void clearReports(void *ctx) { static_cast<std::vector<ReportLine> *>(ctx)->clear(); }

} // namespace

bool IfAnyReport() {
    return !pluginFiles(projectReports()).isEmpty() || !pluginFiles(programFolder()).isEmpty();
}

int FillDllList() {
    DllList.clear();
    std::vector<std::string> names;
    const std::string project = projectReports();
    if (!project.empty()) {
        std::string why;
        // The folder is checked only if it holds plug-in files, so an absent or empty one causes
        // no warning.
        const bool folderOk = pluginFiles(project).isEmpty() || trusted(project, why);
        for (const QString &f : pluginFiles(project)) {
            const std::string path = project + "/" + f.toStdString();
            // When the folder is refused, the file check is not evaluated, so why still holds the
            // folder's reason for each warning.
            if (!folderOk || !trusted(path, why)) {
                platform::log::warning("Отчеты: " + path + " пропущен, " + (folderOk ? "файл: " : "папка: ") + why);
                continue;
            }
            if (Plugin *p = take(path, f.toStdString())) {
                DllList.push_back(p);
                // Only names actually taken are recorded. If the project's copy is skipped or
                // fails to load, the file of the same name in the program folder is still used.
                names.push_back(f.toStdString());
            }
        }
    }
    const std::string program = programFolder();
    for (const QString &f : pluginFiles(program)) {
        if (std::find(names.begin(), names.end(), f.toStdString()) != names.end())
            continue; // the project's copy of this plug-in is taken
        if (Plugin *p = take(program + "/" + f.toStdString(), f.toStdString()))
            if (std::find(DllList.begin(), DllList.end(), p) == DllList.end())
                DllList.push_back(p);
    }
    return static_cast<int>(DllList.size());
}

void AddSubmenus(QMenu *menu) {
    for (Plugin *p : DllList) {
        if (!p->groups)
            continue;
        const char *g = p->groups();
        const QStringList groups =
            QString::fromStdString(platform::fromCp1251(g ? g : "")).split('\n', Qt::SkipEmptyParts);
        std::vector<ReportLine> reports; // not emptied between groups: a plug-in clears it itself
        for (QString group : groups) {
            // Accepts CRLF lists too: "A\r\nB" gives the groups "A" and "B".
            group.remove('\r');
            if (group.isEmpty())
                continue;
            // Created before the plug-in is asked, so a group without reports still appears, as an
            // empty submenu.
            QMenu *sub = menu->addMenu(group);
            if (!p->reports)
                continue;
            // This record lives for one call only, so a plug-in must not keep its address.
            TRptList list{&reports, appendReport, clearReports};
            const std::string g1251 = platform::toCp1251(group.toStdString());
            p->reports(&list, g1251.c_str(), FVTAscue, FDispAPI, FProjFile.c_str(), &Allow, FAppWindow);
            // If the first group appends X and the second appends Y without calling Clear, the
            // second submenu shows both X and Y.
            for (const ReportLine &r : reports) {
                QAction *a = sub->addAction(QString::fromStdString(r.caption));
                // Copied because the reports vector is gone by the time the item is clicked.
                const TRptProcedure proc = r.procedure;
                QObject::connect(a, &QAction::triggered, a, [proc] {
                    if (proc)
                        proc();
                });
            }
        }
    }
}

void DoSubMenu(QMenu *menu) {
    // Exactly one action means only the placeholder is there. Once groups are added the count is
    // higher and later openings return here; if nothing was found, the next opening searches
    // again.
    if (!menu || menu->actions().size() != 1)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        FillDllList();
        AddSubmenus(menu);
    } catch (...) {
        // The override cursor is a stack in Qt, so it must be popped on the exception path as
        // well.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void AddSubmenu(QMenu *menu, TVTAscue **tree, TASCUEAddonInit *api, const std::string &projectFile,
                QWidget *appWindow) {
    if (!menu)
        return;
    // Disabled first, so that each early return below leaves the menu disabled.
    menu->menuAction()->setEnabled(false);
    if (!tree || !api || projectFile.empty() || !QFileInfo::exists(QString::fromStdString(projectFile)))
        return;
    FVTAscue = tree;
    FDispAPI = api;
    FProjFile = projectFile;
    FAppWindow = appWindow;
    if (menu->actions().isEmpty())
        menu->addSeparator(); // the menu's own first item
    // Looks at file names only and loads nothing, so an enabled menu may still turn out to have no
    // reports.
    menu->menuAction()->setEnabled(IfAnyReport());
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { DoSubMenu(menu); });
}
