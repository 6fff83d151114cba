/*
 * Turns a message code and a text into a log line and sends it to the shared list, to a file or to
 * a message box. AddLogLine picks the target: the list while it exists and the code allows it,
 * otherwise the file if that is switched on, otherwise the box. Lines in the list carry "^clr_",
 * "^bkc_" and "^stl_" tags, which TLog later strips and keeps as separate values of its items. The
 * list and TLog each have their own mutex. The remaining functions build error texts and throw
 * them as EDriverError.
 */
#include "CfgLog.h"

#include "CfgGlobals.h"

#include "Platform/IniFile.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The position is the message code, so an entry may be changed but not inserted or removed in the
// middle without shifting the codes after it.
const char *const kPrefixes[] = {
    "",
    "Файл конфигурации имеет неверный формат. ",
    "Невозможно открыть файл конфигурации. ",
    "Ошибка при чтении файла конфигурации. ",
    "Ошибка при записи в базу данных. ",
    "Нет активных конфигураций. ",
    "Некорректная конфигурация. ",
    "Исключение при вызове функции ",
    "Не все теги добавлены коррректно. ",
    "",
    "Успешно добавлено ",
    "             Загрузка - ",
    "             Инициализация  -",
    "             Запуск процесса - ",
    "Произошел вызов процедуры ",
    "Файл не найден - ",
    "Файл проекта не найден - ",
    "^stl_2|Попытка повторного запуска",
    "Ошибка при вызове функции ",
    "Обращение к несуществующему тегу: ",
    "Невозможно удалить ",
    "Обращение к несуществующей функции ",
    "Доступ по записи запрешен -\n",
    "Невозможно создать файл -\n",
    "Необходимый модуль не найден -",
    "Warning: ",
    "",
};
// Must stay the index of the last entry above: the lookups compare with it before they read the
// array.
constexpr int kLastPrefix = 26;

// The mutex guards the other three members.
struct LogList {
    std::mutex mutex;
    bool exists = false;
    std::vector<std::string> lines;
    std::function<void(const std::string &)> eventHandler;
};

LogList &logList() {
    static LogList l;
    return l;
}

// Codes above 100 share the texts of the low ones: 118 gives 18. Code 100 itself stays 100 and has
// no prefix.
int indexOf(uint16_t code) {
    return code <= 100 ? code : code - 100;
}

// Accepts both the signed and the unsigned 32-bit range and keeps the bit pattern: 2147483653
// becomes -2147483643. Empty, unreadable or larger values give the default.
int32_t tagValue(const std::string &text, int32_t def) {
    if (text.empty())
        return def;
    auto v = platform::IniFile::parseInteger(text);
    if (!v || *v < INT32_MIN || *v > UINT32_MAX)
        return def;
    return static_cast<int32_t>(static_cast<uint32_t>(*v & 0xFFFFFFFF));
}

} // namespace

bool LogFoldHighCodes = false;
bool LogWriteToFile = false;

std::string LogCodePrefix(uint16_t code) {
    const int index = indexOf(code);
    return index > kLastPrefix ? std::string() : std::string(kPrefixes[index]);
}

std::string FormatLogLine(uint16_t code, const std::string &text) {
    const int index = indexOf(code);
    if (index > kLastPrefix)
        return "Неизвестная ошибка в устройстве " + text;
    return std::string(kPrefixes[index]) + " " + text;
}

void CreateLogList() {
    LogList &l = logList();
    std::lock_guard lock(l.mutex);
    l.exists = true;
}

void DestroyLogList() {
    LogList &l = logList();
    std::lock_guard lock(l.mutex);
    l.exists = false;
    // Lines nobody has taken yet are dropped with the list.
    l.lines.clear();
}

bool LogListExists() {
    LogList &l = logList();
    std::lock_guard lock(l.mutex);
    return l.exists;
}

std::vector<std::string> TakeLogList() {
    LogList &l = logList();
    std::lock_guard lock(l.mutex);
    // Taking and emptying happen under one lock, so a line added meanwhile is neither lost nor
    // delivered twice.
    return std::exchange(l.lines, {});
}

void SetLogEventHandler(std::function<void(const std::string &line)> handler) {
    LogList &l = logList();
    std::lock_guard lock(l.mutex);
    l.eventHandler = std::move(handler);
}

void AddLogLine(uint16_t code, const std::string &text, platform::MessageIcon style, QWidget *window) {
    int b = code;
    const int index = indexOf(code);
    // Decides whether a high code can go to the list. Code 118 stays 118 without folding and
    // misses the list even when it exists; folded to 18 it is listed.
    if (LogFoldHighCodes && code > 100)
        b = code - 100;
    std::string line = FormatLogLine(code, text);
    // An empty prefix and an empty text leave just the separating space, as with codes 0, 9 and
    // 26, and such a line is not logged.
    if (line == " ")
        return;
    LogList &l = logList();
    std::function<void(const std::string &)> handler;
    bool toList = false;
    {
        // The handler is copied under the lock and called after its release. The mutex is not
        // recursive, so a handler that logs a line itself would otherwise block.
        std::lock_guard lock(l.mutex);
        toList = l.exists && b < 100;
        handler = l.eventHandler;
    }
    if (toList) {
        if (handler) {
            // The handler gets a copy without tags and without the time; the line for the list
            // keeps its tags.
            std::string plain = line;
            ExtractLogTag(plain, "^clr_");
            ExtractLogTag(plain, "^bkc_");
            ExtractLogTag(plain, "^stl_");
            handler(plain);
        }
        line = QDateTime::currentDateTime().toString("dd.MM.yy hh:mm:ss").toStdString() + " " + line;
        // Indexes 9 to 13 and those from 60 up get no colour tag: code 10 stays plain, code 18 is
        // tagged. The tag goes in front of the time, which is no obstacle because tags are found
        // anywhere in a line.
        if (index < 60 && (index < 9 || index > 13))
            line = "^clr_255|" + line;
        std::lock_guard lock(l.mutex);
        l.lines.push_back(line);
        return;
    }
    if (LogWriteToFile) {
        WriteFileLogLine(CfgGlobals().ProgramFolder + "AcqServer.log", 2, line);
        return;
    }
    platform::showMessageBox(QString::fromUtf8("Сервер"), QString::fromStdString(line), style,
                             platform::MessageButtons::Ok, window ? window : CfgGlobals().ApplicationWindow);
}

// Cuts the first such tag out of the line and returns its value: "^stl_2|Abc" with "^stl_" returns
// "2" and leaves "Abc". If no "|" follows in time, the line stays as it was and the result is
// empty, just as for a missing tag.
std::string ExtractLogTag(std::string &line, const std::string &tag) {
    const size_t p = line.find(tag);
    if (p == std::string::npos)
        return {};
    // The "|" within the 21 characters that follow the "^".
    const size_t last = std::min(line.size(), p + 22);
    for (size_t q = p + 1; q < last; ++q) {
        if (line[q] != '|')
            continue;
        std::string value = line.substr(p + tag.size(), q - p - tag.size());
        line.erase(p, q - p + 1);
        return value;
    }
    return {};
}

TLog &TLog::Instance() {
    static TLog log;
    return log;
}

// Moves the lines into items and leaves the caller's vector empty.
void TLog::AddLines(std::vector<std::string> &lines) {
    if (lines.empty())
        return;
    std::lock_guard lock(mutex_);
    for (std::string &line : lines) {
        TLogItem item;
        // The three calls shorten the line one after another, so Text has to be taken last. A
        // missing or unreadable tag gives the default passed here.
        item.Color = tagValue(ExtractLogTag(line, "^clr_"), 0);
        item.BkColor = tagValue(ExtractLogTag(line, "^bkc_"), static_cast<int32_t>(0x80000005u));
        item.Style = tagValue(ExtractLogTag(line, "^stl_"), 0);
        item.Text = line;
        items_.push_back(std::move(item));
    }
    lines.clear();
    trim();
}

void TLog::AddLogListLines() {
    // The list's lock is released before TLog's is taken, so the two are not held together here.
    std::vector<std::string> lines = TakeLogList();
    AddLines(lines);
}

void TLog::AddItem(const TLogItem &item) {
    std::lock_guard lock(mutex_);
    items_.push_back(item);
    trim();
}

// The caller must hold mutex_. Beyond MaxLines the older half goes at once, 5 of 11 items for
// instance, so that a full log does not shift its items for each new line.
void TLog::trim() {
    if (items_.size() > MaxLines)
        items_.erase(items_.begin(), items_.begin() + static_cast<long>(items_.size() / 2));
}

std::vector<TLog::TLogItem> TLog::Items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

size_t TLog::Count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

void TLog::Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
}

void RaiseMessage(const std::string &text, int helpContext) {
    throw EDriverError(text, helpContext);
}

std::string SystemErrorText(int code) {
    char buffer[256];
    // The GNU form returns the text, which need not lie in the buffer, so the returned pointer is
    // used.
    const char *text = strerror_r(code, buffer, sizeof(buffer));
    std::string t = text ? text : "";
    // A code the C library does not know is shown in hex instead: 100000 gives "Error Code -
    // 0x000186A0".
    if (t.empty() || t.rfind("Unknown error", 0) == 0) {
        char hex[32];
        std::snprintf(hex, sizeof(hex), "Error Code - 0x%08X", static_cast<unsigned>(code));
        return hex;
    }
    return t;
}

void RaiseSystemError(int code) {
    // Code 0 means the current errno, so call this directly after the failing call, before another
    // one can change errno.
    throw EDriverError(SystemErrorText(code == 0 ? errno : code), 0);
}

void RaiseDriverError(uint16_t code, const std::string &text) {
    throw EDriverError(FormatLogLine(code, text), -1);
}

bool AppendTextToFile(const std::string &file, const std::string &text) {
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // A partial write counts as a failure too.
    return f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

void WriteFileLogLine(const std::string &file, int kind, const std::string &text) {
    std::string line;
    // Kind 1 writes the text as it is and kind 2 puts the time in front. With another kind, or
    // kind 1 and an empty text, the line stays empty and nothing is written.
    if (kind == 1)
        line = text;
    else if (kind == 2)
        line = QDateTime::currentDateTime().toString("dd.MM hh:mm:ss").toStdString() + ": " + text;
    if (line.empty())
        return;
    AppendTextToFile(file, line + "\r\n");
}

platform::MessageAnswer ErrorRetryBox(const std::string &prefix, const std::string &errorText) {
    std::string rest = errorText;
    // The first line of the error text gives way to the prefix: "A\nB" is shown as the prefix
    // followed by "B". A text of a single line is kept whole.
    const size_t nl = rest.find('\n');
    if (nl != std::string::npos)
        rest = rest.substr(nl + 1);
    return platform::askMessageBox(QString::fromUtf8("Ошибка"), QString::fromStdString(prefix + rest),
                                   platform::MessageIcon::Error, platform::MessageButtons::RetryCancel,
                                   CfgGlobals().ApplicationWindow, platform::MessageAnswer::Cancel);
}

platform::MessageAnswer ErrorRetryBox(const std::string &prefix, const std::exception &error) {
    return ErrorRetryBox(prefix, std::string(error.what()));
}
