// The project open and close of the main window: the work mode's (projects, the main window's
// commands, the project tree). Until it is there no project opens and the start ends with
// exit code 5.
#include "MainForm.h"

#include "Log.h"

bool TMainForm::OpenProject(const QString &projectFile) {
    WriteLog(QStringLiteral("Проект не открыт: ") + projectFile);
    return false;
}

void TMainForm::CloseProject() {}
