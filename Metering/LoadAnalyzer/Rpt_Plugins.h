#pragma once
// The report menu of LoadAnalyzer, filled from the report plug-ins (RptPlugin.h) of the project's
// JReports folder and of the program folder.
#include <cstdint>
#include <string>

class QMenu;
class QWidget;
class TVTAscue;
struct TASCUEAddonInit;

// Reports allowed; the plug-ins get its address and may change it.
extern uint8_t Allow;
// Folder searched after the project's JReports folder; the program folder unless set.
extern std::string RptProgramFolder;

// Binds the report menu: disabled, then enabled when the project file exists and a plug-in file
// is there; its first openings load the plug-ins and add their groups and reports.
void AddSubmenu(QMenu *menu, TVTAscue **tree, TASCUEAddonInit *api, const std::string &projectFile,
                QWidget *appWindow = nullptr);
bool IfAnyReport();
// Loads the plug-ins anew (already loaded libraries stay loaded); how many were taken.
int FillDllList();
void AddSubmenus(QMenu *menu);
void DoSubMenu(QMenu *menu);
