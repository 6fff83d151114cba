// A stand-in for the metering add-on AscueCharts.so: records every start (a copy of the record it
// was given) and every event, answers its start with the result the test sets and shows a small
// window listing what it received. Built also without one of its entry points.
#include "CommonUnits/ASCUEaddonUnit.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

// Everything received is kept in globals that live as long as the loaded library, so the run count
// and the events add up across starts and no export clears them. A start is counted and its record
// copied before the window is redrawn, because the window's text is built from those globals. An
// event is stored in any case but only refreshes a window that is already there. The AscueDouble
// exports read or set the same globals and have C names, so they can be looked up by string.
#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Event {
    uint8_t code;
    int32_t value;
    void *reserved;
};

int32_t g_runs = 0;
int32_t g_runResult = 0;
TASCUEAddonInit g_record{};
std::vector<Event> g_events;
// Becomes null by itself when the window is deleted, so the next start builds a new window instead
// of using a dead pointer.
QPointer<QWidget> g_window;

QString describe(const TASCUEAddonInit &r) {
    return QStringLiteral("Запусков: %1\nEditMode: %2\nIDJrnlUSPD: %3\nIDJrnlTU: %4\nIDFieldNameUSPD: %5\n"
                          "IDFieldNameTU: %6\nIDFieldRefUSPD: %7\nIBDBDisp: %8\nShowDocRecord: %9\nСобытий: %10")
        .arg(g_runs)
        .arg(r.EditMode)
        .arg(r.IDJrnlUSPD)
        .arg(r.IDJrnlTU)
        .arg(r.IDFieldNameUSPD)
        .arg(r.IDFieldNameTU)
        .arg(r.IDFieldRefUSPD)
        .arg(r.IBDBDisp ? QStringLiteral("есть") : QStringLiteral("нет"))
        .arg(r.ShowDocRecord ? QStringLiteral("есть") : QStringLiteral("нет"))
        .arg(g_events.size());
}

void showWindow() {
    // Without an application object no widget may be created; the start is still counted and its
    // record kept.
    if (!qApp)
        return;
    if (!g_window) {
        g_window = new QWidget(nullptr, Qt::Window);
        g_window->setObjectName(QStringLiteral("AscueAddonDouble"));
        g_window->setWindowTitle(QStringLiteral("АСКУЭ (тестовая библиотека)"));
        auto *layout = new QVBoxLayout(g_window);
        auto *label = new QLabel(g_window);
        label->setObjectName(QStringLiteral("Received"));
        layout->addWidget(label);
        g_window->resize(320, 240);
    }
    g_window->findChild<QLabel *>(QStringLiteral("Received"))->setText(describe(g_record));
    g_window->show();
    g_window->raise();
}

} // namespace

#ifndef WITHOUT_RUN
// A null record is stored as a zeroed one. Pointers inside a record are copied as they are, not
// what they point to.
DOUBLE_EXPORT int32_t RunAscueChartsAddon(TASCUEAddonInit *record) {
    ++g_runs;
    g_record = record ? *record : TASCUEAddonInit{};
    showWindow();
    return g_runResult;
}
#endif

#ifndef WITHOUT_EVENT
DOUBLE_EXPORT int32_t EventAscueChartsAddon(uint8_t code, int32_t value, void *reserved) {
    g_events.push_back({code, value, reserved});
    if (g_window)
        showWindow();
    return -1;
}
#endif

// What the double received, for the tests.
DOUBLE_EXPORT int32_t AscueDoubleRuns() { return g_runs; }
DOUBLE_EXPORT void AscueDoubleRecord(TASCUEAddonInit *out) { *out = g_record; }
DOUBLE_EXPORT void AscueDoubleSetRunResult(int32_t result) { g_runResult = result; }
DOUBLE_EXPORT int32_t AscueDoubleEventCount() { return static_cast<int32_t>(g_events.size()); }
DOUBLE_EXPORT void AscueDoubleEventAt(int32_t i, uint8_t *code, int32_t *value, void **reserved) {
    // at() throws for an index past the last event; a negative i turns into a huge size_t and
    // throws as well.
    const Event &e = g_events.at(static_cast<size_t>(i));
    *code = e.code;
    *value = e.value;
    *reserved = e.reserved;
}
DOUBLE_EXPORT QWidget *AscueDoubleWindow() { return g_window.data(); }
DOUBLE_EXPORT void AscueDoubleCloseWindow() { delete g_window.data(); }
