// A report plug-in for the tests: two groups, one report a group; it never clears the list.
#include "RptPlugin.h"

#include "Platform/Cp1251.h"

#include <string>

namespace {
struct State {
    int getReportsCalls = 0;
    int reportCalls = 0;
    void *tree = nullptr, *api = nullptr;
    std::string projectFile;
    uint8_t *allow = nullptr;
};
State g_state;

void report() {
    ++g_state.reportCalls;
    if (g_state.allow)
        *g_state.allow = 0; // a report may block the menu
}
} // namespace

extern "C" {
__attribute__((visibility("default"))) const char *GetRptGroupName() {
    static const std::string groups = platform::toCp1251("Группа А\r\nГруппа Б");
    return groups.c_str();
}

__attribute__((visibility("default"))) void GetReports(TRptList *list, const char *group, void *tree, void *api,
                                                       const char *projectFile, uint8_t *allow, void *) {
    ++g_state.getReportsCalls;
    g_state.tree = tree;
    g_state.api = api;
    g_state.projectFile = projectFile ? projectFile : "";
    g_state.allow = allow;
    const std::string caption = platform::toCp1251("Отчет: ") + (group ? group : "");
    list->Append(list->Context, caption.c_str(), report);
}

// For the test: calls of GetReports and of the report, and the last arguments.
__attribute__((visibility("default"))) void RptTestState(int *getReports, int *reports, void **tree, void **api,
                                                         const char **projectFile) {
    *getReports = g_state.getReportsCalls;
    *reports = g_state.reportCalls;
    *tree = g_state.tree;
    *api = g_state.api;
    *projectFile = g_state.projectFile.c_str();
}
}
