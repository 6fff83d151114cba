#pragma once
// Small helpers shared by the events library, the events server and the viewer.
#include "Platform/MessageBox.h"

#include <cstdint>
#include <mutex>
#include <functional>
#include <string>

class QTreeWidgetItem;

namespace evs {

// Display texts of event types (1..15) and alarm priorities (1..5); empty for others.
std::string EventTypeText(int8_t type);
std::string PriorityText(int8_t priority);

// Standard message box flags and answers, by their stored values.
using platform::MB_OK;
using platform::MB_YESNOCANCEL;
using platform::MB_YESNO;
using platform::MB_ICONERROR;
using platform::MB_ICONQUESTION;
using platform::MB_ICONWARNING;
using platform::MB_ICONINFORMATION;
using platform::MB_DEFBUTTON2;
using platform::IDOK;
using platform::IDCANCEL;
using platform::IDYES;
using platform::IDNO;
// Message box captioned "События - " + caption.
int EvsMessageBox(const std::string &text, const std::string &caption, unsigned flags);
// A program whose boxes follow a rule of its own (the report builder serving a client shows none)
// sets where the model's boxes go; empty: the box itself.
using EvsMessageBoxHandler = std::function<int(const std::string &text, const std::string &caption, unsigned flags)>;
void SetEvsMessageBoxHandler(EvsMessageBoxHandler handler);

// Database server date (days from 17.11.1858) and time (1/10000 s) <-> TDateTime.
constexpr int kIBDateOffset = 15018;
constexpr double kIBTicksPerDay = 864000000.0;
double IBDateTimeToDateTime(int32_t date, uint32_t time);
void DateTimeToIBDateTime(double dateTime, int32_t &date, uint32_t &time);

// Stored passwords: every windows-1251 byte XORed with the system-wide key byte of the shared
// unit ScramblePassword. On UTF-8 text: the scrambled bytes given back as UTF-8, the form in which
// the files (UTF-8 XML, windows-1251 INI read as UTF-8) hold it.
std::string ScramblePassword(const std::string &utf8);

// Null-safe critical section.
using CritSect = std::recursive_mutex;
inline void EnterCS(CritSect *cs) {
    if (cs)
        cs->lock();
}
inline void LeaveCS(CritSect *cs) {
    if (cs)
        cs->unlock();
}

// Check-box tree rules of the viewer (column 0; grayed = partially checked).
void CheckChildren(QTreeWidgetItem *item);
void UpdateParentsCheck(QTreeWidgetItem *item);

} // namespace evs
