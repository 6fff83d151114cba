#pragma once
// Small routines of the metering windows: MDI desktop files, command-line and string searches,
// the clipboard of an editable item view, exception texts, allocator counts, the text form of an
// object with its properties and children, and the spreadsheet question of the exports.
#include <QString>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <vector>

class QMdiArea;
class QObject;
class QWidget;

// Exception kinds of RusExceptionMsg (the memory exhaustion kind is std::bad_alloc).
class EOutOfResources : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class EInvalidPointer : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class EGPFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class EStackFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class EPageFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class EInvalidOpCode : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The desktop file: sections ActiveMDI, MDIChilds and one per child (Top, Left, Height, Width).
// File errors raise std::runtime_error.
void SaveMDIDesktop(QMdiArea *area, const QString &FileName);
void LoadMDIDesktop(QMdiArea *area, const QString &FileName);

// True for "Excel.Application": the spreadsheet writer is part of the program.
bool IsOLEObjectInstalled(const QString &ProgID);
// No automation objects run here.
bool IsOLEObjectLaunched(const QString &ProgID);

QString SearchPrm(const QString &S, const QString &Prm, uint16_t N);
QString SearchParam(const QString &Prm, uint16_t N, const QStringList *arguments = nullptr);

// Copy, paste and cut of the current cell of an editable item view with the focus (Key becomes 0).
void MyClipboard(QWidget *Sender, int &Key, Qt::KeyboardModifiers Shift);
// Posts one key event per character to the control.
void InlineString(QWidget *Control, const QString &S);
// Starts a program without a shell: the command line is split into the program and its arguments.
bool ExecProg(const QString &CommandLine, Qt::WindowState WindowState = Qt::WindowNoState);
// Processes events for at least the given time; the milliseconds that passed.
uint32_t Delay(uint32_t Milliseconds);
QString RusExceptionMsg(const std::exception &E);
// The application's handler of exceptions that reach the event loop.
void MyOnException(const QObject *Sender, const std::exception &E);
// The same for an object that is not a component (its class name).
void MyOnException(const char *ClassName, const std::exception &E);
int32_t MinInteger(const std::vector<int32_t> &values);
int32_t DaysSinceTill(double Since, double Till);
// The allocator counts in an information box (differences since the last call in brackets).
void ShowMemAvail();
QString MemAvailText();
inline double DateToFloat(double d) { return d; }
inline double FloatToDate(double f) { return f; }
// This process's own top-level windows only.
bool FindApplication(const QString &Caption);
QWidget *GetAppWnd(const QString &Caption);
void DeleteComponents(QObject *Form);
// The text form of an object: its name, its declared properties and its owned children. Loading
// sets declared properties only and refuses files over 16 MiB or deeper than 64 levels.
void SaveComponentToTextFile(const QObject *Component, const QString &FileName);
void LoadComponentFromTextFile(QObject *Component, const QString &FileName);
