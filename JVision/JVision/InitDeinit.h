#pragma once
// The life of the HMI process: the units start in a fixed order (log, host and ErrStr.ini, global
// objects, splash, the database client check, StartApplication), then the forms and the event
// loop; on any end, also after an exit code, the units end in reverse and the code is returned.
#include <QString>

class QApplication;

namespace jv {

// Exit codes of the start.
enum TExitCode : int {
    ecOk = 0,
    ecNoProject = 1,
    ecCriticalSection = 2, // unused: the lock cannot fail to be made
    ecSecondCopy = 3,
    ecProjectOpen = 5,
    ecZuzudaz = 6,
    ecEvents = 7,
    ecParamPicker = 8,
    ecAcqSrvClnt = 9,
    ecXml = 10,
    ecTprAccess = 11,
    ecFirebird = 13,
};

// The whole program: returns its exit code.
int RunJVision(QApplication &app);

// The start of the start-up unit: 0, or the exit code it ended with.
int StartApplication();
// Its end (always, when it started).
void FinishApplication();

// The help file of the program.
QString HelpFile();
// The help file of the F1 command (an object's own while its settings window is open).
void SetHelpFile(const QString &path);
// Ends the event loop with this code (a step of the start timer that fails).
void EndProgram(int code);

} // namespace jv
