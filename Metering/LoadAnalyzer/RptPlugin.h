/* Report plug-ins of LoadAnalyzer: files "Rpt*.so" in <project folder>/JReports/ and in the
 * program folder, each exporting GetRptGroupName and GetReports with these C signatures.
 * Plug-ins are built with the same compiler, Qt and AscueTree as the program. */
#ifndef RPT_PLUGIN_H
#define RPT_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A report: called with no arguments when its menu item is clicked. */
typedef void (*TRptProcedure)(void);

/* The report list the host hands to GetReports. Append adds one report (caption in
 * windows-1251); Clear empties the list, which the host does not do between groups. */
typedef struct TRptList {
    void *Context;
    void (*Append)(void *context, const char *caption, TRptProcedure procedure);
    void (*Clear)(void *context);
} TRptList;

/* The plug-in's report groups: windows-1251 lines separated by line feeds, owned by the plug-in. */
typedef const char *(*TGetRptGroupNameFn)(void);

/* Fills list with the reports of one group.
 *   tree        address of the host's TVTAscue reference (TVTAscue **)
 *   api         the host API record (TASCUEAddonInit *)
 *   projectFile full name of the project file (UTF-8)
 *   allow       the host's flag: reports allowed while it is not 0; the plug-in may change it
 *   appWindow   the application's main window (QWidget *), may be null */
typedef void (*TGetReportsFn)(TRptList *list, const char *group, void *tree, void *api, const char *projectFile,
                              uint8_t *allow, void *appWindow);

#define RPT_GET_GROUP_NAME "GetRptGroupName"
#define RPT_GET_REPORTS "GetReports"

#ifdef __cplusplus
}
#endif

#endif
