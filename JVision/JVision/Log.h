#pragma once
// The program log of the HMI and its standard message boxes. The log is the first unit to start
// and the last to end: JVision.log in $XDG_STATE_HOME/VERAN/ (the program folder is read-only to
// operators), UTF-8, one entry a line: date and time, " : ", the text. It is written only with the
// switch Log or the setting Log; a file larger than LogLimit bytes is started anew.
#include <QString>
#include <cstdint>


// Start of the unit: reads Log and LogLimit, opens the file when asked to.
void InitLogUnit();
// End of the unit: the closing separator, then Log and LogLimit written back.
void FinishLogUnit();

// Writes the entry and flushes it; false while the log is inactive or on an I/O error.
bool WriteLog(const QString &text);
// "Ошибка! - " + text in the log, then ShowError(text).
void LogError(const QString &text);
// "Ошибка! - " + text + " (" + place + ")" in the log; no message box.
void LogErrorAt(const QString &text, const QString &place);
// Modal boxes with the captions "Визуализация: Ошибка!" and "Визуализация: Предупреждение".
void ShowError(const QString &text);
void ShowWarning(const QString &text);
// The text as an event of the group Zolvar_Debug (opened at project open), then ShowError.
void DebugEventError(const QString &text);
// The group DebugEventError writes to; -1 while none is open.
extern int32_t DebugEventsGroup;

// The per-user values of the log (key "Software\VERAN\JVision").
extern bool LogSetting;
extern int64_t LogLimitSetting;
bool LogActive();
QString LogFilePath();
