#pragma once
// The configurator's log writer and error reporting: AddLogLine turns a message code and a text
// into a line with the code's prefix; lines below code 100 go to the log list (and from there to
// TLog), codes of 100 and above become message boxes captioned "Сервер". The error helpers raise
// EDriverError with formatted texts. Texts are UTF-8.
#include "Platform/MessageBox.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

// The host's exception. Help context -1 marks a text that is already formatted: the driver-call
// guard passes it on unchanged.
class EDriverError : public std::runtime_error {
  public:
    explicit EDriverError(const std::string &text, int helpContext = 0)
        : std::runtime_error(text), HelpContext(helpContext) {}
    int HelpContext;
};

// An index outside one of the host's checked arrays.
class EArrayIndexError : public std::out_of_range {
  public:
    EArrayIndexError(long index, size_t size)
        : std::out_of_range("index " + std::to_string(index)), Index(index), Size(size) {}
    long Index;
    size_t Size;
};

// The element of a vector at i, or EArrayIndexError.
template <class V> auto &checkedAt(V &v, long i) {
    if (i < 0 || static_cast<size_t>(i) >= v.size())
        throw EArrayIndexError(i, v.size());
    return v[static_cast<size_t>(i)];
}

// The prefix of a message code: index = the code up to 100, the code - 100 above; an index above
// 26 has none (the line then reads "Неизвестная ошибка в устройстве " + text).
std::string LogCodePrefix(uint16_t code);
// The line of a code and a text without date or colour: prefix + " " + text.
std::string FormatLogLine(uint16_t code, const std::string &text);

// Switches of the writer, off in the configurator: treat codes above 100 as their index below
// 100; append what would be a message box to <program folder>AcqServer.log.
extern bool LogFoldHighCodes;
extern bool LogWriteToFile;

// The log list of the main window (lines with date and tags). Exists from CreateLogList on.
void CreateLogList();
void DestroyLogList();
bool LogListExists();
// Takes the lines out of the log list.
std::vector<std::string> TakeLogList();

// Receives the lines that the log registers as events (tags removed), as the main window's
// LogConfiguratorEvent does; none by default.
void SetLogEventHandler(std::function<void(const std::string &line)> handler);

void AddLogLine(uint16_t code, const std::string &text, platform::MessageIcon style = platform::MessageIcon::Error,
                QWidget *window = nullptr);

// Value of the first tag ("^clr_", "^bkc_", "^stl_") of the line, removed from it; "" when the line
// has none whose "|" lies within the 21 characters after its "^".
std::string ExtractLogTag(std::string &line, const std::string &tag);

// The process's log store: the lines shown, with their colours, at most MaxLines.
class TLog {
  public:
    struct TLogItem {
        int32_t Color = 0;
        int32_t BkColor = static_cast<int32_t>(0x80000005u); // the window colour
        int32_t Style = 0;                                   // 1 bold, 2 italic, 4 underline, 8 strike-out
        std::string Text;
        std::string LibraryFile; // the driver that wrote it through its log callback
    };

    static TLog &Instance();

    // Appends the lines of the list (their tags give colours and style) and empties it; halves the
    // store when it grows beyond MaxLines.
    void AddLines(std::vector<std::string> &lines);
    // Takes the log list's lines.
    void AddLogListLines();
    void AddItem(const TLogItem &item);
    std::vector<TLogItem> Items() const;
    size_t Count() const;
    void Clear();

    size_t MaxLines = 5000;

  private:
    void trim();
    mutable std::mutex mutex_;
    std::vector<TLogItem> items_;
};

[[noreturn]] void RaiseMessage(const std::string &text, int helpContext = 0);
// code 0: the calling thread's last error (errno).
[[noreturn]] void RaiseSystemError(int code = 0);
// The line of the code (as AddLogLine forms it) with help context -1.
[[noreturn]] void RaiseDriverError(uint16_t code, const std::string &text);
// The system's text of an error code, "Error Code - 0x%08X" when it has none.
std::string SystemErrorText(int code);

// Appends the text to the file, creating it.
bool AppendTextToFile(const std::string &file, const std::string &text);
// kind 0 nothing, 1 the text, 2 "dd.mm hh:nn:ss: " + the text; followed by CR LF.
void WriteFileLogLine(const std::string &file, int kind, const std::string &text);

// "Ошибка" box with Retry and Cancel: prefix + the error's text after its first line feed. Without
// a person to answer, Cancel: a failure that stays never loops.
platform::MessageAnswer ErrorRetryBox(const std::string &prefix, const std::exception &error);
platform::MessageAnswer ErrorRetryBox(const std::string &prefix, const std::string &errorText);
