// The historical trend of the History package on the demo archive, under the package tests' stand-in
// host (the HMI's own host is not there yet): two demo passports over the last minutes in the
// chart frame, the trend as a button that opens its own window, both drawn into PNG files; and the
// live trend of three demo passports fed from the acquisition server's 500 ms polling group.
#include "AcqSrvClnt.h"
#include "DemoTrendExport.h"
#include "FakeHostArchive.h"
#include "HistoryLabel.h"
#include "History_Main.h"
#include "Historyform.h"
#include "Historytrend.h"
#include "TovHistoryTrend.h"
#include "TovTrend.h"

#include "Platform/Chart/Chart.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/ModuleLoader.h"
#include "Platform/QtTexts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <pugixml.hpp>
#include <string>

namespace {
// Registration callback that main hands to RegisterAllTovClasses. It ignores all its arguments and
// answers true, so no class is turned down by this tool.
bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}
// Runs the event loop in steps of up to 20 ms until the frame has nothing left to load, or until
// ms milliseconds have passed. True means the frame came to rest, false that time ran out. A frame
// without a reader thread never counts as idle, so it takes the whole wait.
bool waitIdle(THistoryTrendFrame *f, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Idle means that the reader thread has signalled ready and that neither timer is still
        // due to start or finish a request. The first 300 ms don't count: right after a change the
        // thread can still look ready because the new request hasn't reached it yet.
        if (f->FThread && f->FThread->FReadyEvent.IsSet() && !f->tNeedUpdate->isActive() &&
            !f->tRequestCompleted->isActive() && t.elapsed() > 300)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// The live trend's demo pens: T_WATER and P_LINE against the value axis, PUMP_ON in a band.
void setUpLiveTrend(TTovTrend &t) {
    // The three arrays run in parallel: index i picks the name, unit and colour of one pen, and
    // the passport number below follows from the same index.
    const char *ciphers[3] = {"T_WATER", "P_LINE", "PUMP_ON"};
    const char *units[3] = {"°C", "бар", ""};
    const TColor colors[3] = {0x0000C0, 0xC00000, 0x008000};
    for (int i = 0; i < 3; ++i) {
        t.CreateNewSerie(false);
        // Taken anew on each pass, after the append, so the reference is not carried over a growth
        // of the list.
        SeriesPoints &s = t.FSeries.back();
        s.Name = QString::fromLatin1(ciphers[i]);
        s.MeasureUnits = QString::fromUtf8(units[i]);
        // Passport numbers count from 1, so the pens get 1, 2 and 3. T_WATER and P_LINE have the
        // same heads in addToMimic and main, and the three places must agree.
        s.Passport.Head = {0, 1, 1, static_cast<uint16_t>(i + 1)};
        // The first two pens are plotted as values; PUMP_ON gets the other type and belongs to the
        // band.
        s.Passport.ValueType = i < 2 ? 1 : 2;
        s.SeriesColor = colors[i];
        s.LineWidth = 2;
        // AssignSerie receives only the index, so the entry in FSeries is filled in completely
        // before the call.
        t.AssignSerie(i);
    }
    t.FAutomaticBorders = true;
    t.FValuePrecision = 1;
    t.FPaintDiscretBackground = true;
    t.FDiscretBackgroundColor = 0xC0C0C0;
    // Times are in days and a day has 1440 minutes, so 2.0 / 1440 is a window of two minutes.
    t.SetIntervalWidth(2.0 / 1440);
}

// Number of finished polling cycles. It is atomic because the client library may call afterCycle
// on a thread of its own while liveTrend reads the counter on the GUI thread.
std::atomic<int> gCycles{0};
// Only counts. The widget is not touched here, since Qt allows that on the GUI thread alone;
// liveTrend notices the new count and updates the trend itself.
void afterCycle(void *) { ++gCycles; }
} // namespace

// The live trend in work mode on the acquisition server's values of the demo passports, polled every
// 500 ms for the given seconds (a chart recorder: each pen runs on to the right edge), drawn to a PNG.
int liveTrend(const char *project, const QString &out, int seconds) {
    // Declared before the trend and the records, so it is destroyed after them and the entry
    // points bound below stay usable for the whole function.
    platform::Module lib;
    if (!lib.load("AcqSrvClnt.dll")) {
        std::fprintf(stderr, "AcqSrvClnt not loaded: %s\n", lib.error().c_str());
        return 1;
    }
    // decltype takes the exact signatures from the library's header without calling or linking the
    // functions; the addresses come from bindAll.
    decltype(&INITIALIZE) init = nullptr;
    decltype(&DEINITIALIZE) deinit = nullptr;
    decltype(&CREATEGROUP2) createGroup = nullptr;
    decltype(&ADDPASSPORT) add = nullptr;
    decltype(&RESUMEGROUP) resume = nullptr;
    decltype(&COPYPASSPORTSTATE) copy = nullptr;
    // Fills the six pointers and returns the names it could not find. None of the pointers is
    // called unless that list is empty.
    auto missing = platform::bindAll(lib, {{"INITIALIZE", true, platform::slotOf(init)},
                                           {"DEINITIALIZE", true, platform::slotOf(deinit)},
                                           {"CREATEGROUP2", true, platform::slotOf(createGroup)},
                                           {"ADDPASSPORT", true, platform::slotOf(add)},
                                           {"RESUMEGROUP", true, platform::slotOf(resume)},
                                           {"COPYPASSPORTSTATE", true, platform::slotOf(copy)}});
    if (!missing.empty()) {
        std::fprintf(stderr, "AcqSrvClnt lacks %s\n", missing.front().c_str());
        return 1;
    }
    TAcqSrvClntInit params{0, project, lib.path().c_str()};
    // A negative result means failure. Once this has succeeded, the function has no early return
    // before deinit, so start and stop stay paired.
    if (init(0, &params) < 0) {
        std::fprintf(stderr, "the client library of the acquisition server did not start\n");
        return 1;
    }
    TTovTrend trend(nullptr);
    trend.resize(760, 360);
    setUpLiveTrend(trend);
    trend.SetWorkMode();
    trend.show();
    QApplication::processEvents();
    // The host's normal group: one record per pen, the handle is the record's number.
    std::vector<TPasspState> records(trend.FSeries.size());
    size_t next = 0;
    // Called with the head of a passport the trend wants polled; it fills the next free record and
    // returns that record's number, counted from 1, as the handle. The first call fills records[0]
    // and returns 1, the third fills records[2] and returns 3. Zero is kept for a null handle,
    // which is also the answer when the records run out.
    trend.AddAllPasspsToGroups([&records, &next](const TPasspHead &head, TPasGroup) -> TPasspHandle {
        if (next >= records.size())
            return nullptr;
        records[next].Head = head;
        records[next].State = psNotPolledYet;
        return reinterpret_cast<TPasspHandle>(++next);
    });
    // The group is created first, then gets its records, and is resumed last, so polling starts
    // with all pens in place. The library receives the addresses of the vector's elements, so
    // records must not grow or shrink from here until deinit.
    const int group = createGroup(0, 500, nullptr, nullptr, &afterCycle);
    for (TPasspState &r : records)
        add(0, group, &r);
    resume(0, group);
    // Turns a handle back into its record: 3 gives records[2], while 0 and numbers above the size
    // are refused before they can be used as an index. The state is fetched through the library's
    // copy function rather than read from the record, which a polling cycle may be writing at that
    // moment.
    const TCBGetPasspState get = [&](TPasspHandle h, TPassp &state) {
        const auto k = reinterpret_cast<uintptr_t>(h);
        if (k == 0 || k > records.size())
            return false;
        return copy(0, &records[k - 1], &state) >= 0;
    };
    QElapsedTimer t;
    t.start();
    int seen = 0, updates = 0;
    // With seconds at 0, which atoi also returns for text that is not a number, the loop is
    // skipped and the picture shows the trend without updates.
    while (t.elapsed() < seconds * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        // Cycles are merged: if the counter goes from 4 to 6 during one pause, the trend is
        // updated once and seen becomes 6. The printed number of updates can therefore be lower
        // than the number of cycles.
        if (gCycles.load() == seen)
            continue;
        seen = gCycles.load();
        trend.PasspsChanged(pgNormal, get, [](TPasspHandle) { return QString(); });
        ++updates;
    }
    // Stops the client before the records and the trend go out of scope. The events processed next
    // bring the widget up to date for the picture.
    deinit(0);
    QApplication::processEvents();
    const QString png = out + QStringLiteral("/Live_trend.png");
    trend.grab().save(png);
    std::printf("  live trend: %d updates in %d s; legend:", updates, seconds);
    for (int i = 0; i < trend.Chart()->seriesCount(); ++i)
        std::printf(" [%s, %d points]", trend.Chart()->series(i)->title().toUtf8().constData(),
                    trend.Chart()->series(i)->count());
    std::printf("\n  the live trend: %s\n", png.toUtf8().constData());
    return 0;
}

// The two demo trends as mimic objects: a chart frame following the current time and a button that
// opens its own window, appended to the mimic file (which grows to hold them).
int addToMimic(const char *file) {
    pugi::xml_document doc;
    if (!doc.load_file(file)) {
        std::fprintf(stderr, "%s cannot be read\n", file);
        return 1;
    }
    pugi::xml_node mnemo = doc.child("Mnemo");
    pugi::xml_node controls = mnemo.child("Controls");
    // Everything new goes below the present mimic with a gap of 10. With a Height of 560, also the
    // default when the element is absent, top is 570: the frame fills 570 to 870, the button 880
    // to 910 and the live trend 920 to 1180.
    const int top = mnemo.child("Height").text().as_int(560) + 10;
    // Configures a temporary control, never shown, and lets it write its own ControlXML, so the
    // settings are stored in the control's own format. A view of 0 gives the frame, 1 the button;
    // the rest is the same for both. The geometry goes into the surrounding Control element, not
    // into the temporary control.
    auto add = [&](const char *id, const char *name, int view, int left, int y, int w, int h) {
        TTovHistoryTrend t(nullptr);
        t.FViewMode = static_cast<uint8_t>(view);
        t.FButtonCaption = QStringLiteral("Тренд котельной");
        t.WatchMode = true;
        t.FTrendEnd = THistoryTrendFrame::NowUTC();
        // A span of ten minutes that ends now, in days.
        t.FTrendBegin = t.FTrendEnd - 10.0 / 1440;
        t.FBordersMargins = 1;
        // Creates the panel that FPanels[0] refers to below, so it has to come before the series
        // are added.
        t.AddPanel(QStringLiteral("Котельная"), QStringLiteral("Температура и давление"));
        const char *ciphers[2] = {"T_WATER", "P_LINE"};
        for (int i = 0; i < 2; ++i) {
            SeriesPoints s;
            s.Name = QString::fromLatin1(ciphers[i]);
            s.Passport.Head = {0, 1, 1, static_cast<uint16_t>(i + 1)};
            s.Passport.ValueType = 1;
            s.BindToPassport = true;
            s.SeriesColor = i == 0 ? 0x0000C0 : 0xC00000;
            s.ForePaint = false;
            t.FPanels[0].Series.push_back(s);
            // One axis entry is added along with each series, which keeps both lists the same
            // length and in the same order.
            t.FPanels[0].CustomAxises.emplace_back();
        }
        t.FPanels[0].LeftAxisesStyle = lasHorizontal;
        pugi::xml_node c = controls.append_child("Control");
        c.append_attribute("ClassID").set_value("{6A67B8FF-5963-45BD-A05C-E8CC64CA87DE}");
        c.append_child("ID").text().set(id);
        c.append_child("Left").text().set(left);
        c.append_child("Top").text().set(y);
        c.append_child("Width").text().set(w);
        c.append_child("Height").text().set(h);
        c.append_child("Name").text().set(name);
        t.GetXMLControlData(c.append_child("ControlXML"));
    };
    add("{D0000001-0000-4000-8000-000000000090}", "Тренд котельной", 0, 20, top, 760, 300);
    add("{D0000001-0000-4000-8000-000000000091}", "Кнопка тренда", 1, 20, top + 310, 200, 30);
    // The live trend of T_WATER, P_LINE and PUMP_ON (a chart recorder in work mode).
    {
        // Uses the same set-up as liveTrend, so the stored control and the --live picture have the
        // same pens. It stays out of work mode because only its settings are wanted.
        TTovTrend live(nullptr);
        setUpLiveTrend(live);
        pugi::xml_node c = controls.append_child("Control");
        c.append_attribute("ClassID").set_value("{0E6A59AE-F48C-4F32-9873-DA507CC18D4A}");
        c.append_child("ID").text().set("{D0000001-0000-4000-8000-000000000092}");
        c.append_child("Left").text().set(20);
        c.append_child("Top").text().set(top + 350);
        c.append_child("Width").text().set(760);
        c.append_child("Height").text().set(260);
        c.append_child("Name").text().set("Оперативный тренд котельной");
        live.GetXMLControlData(c.append_child("ControlXML"));
    }
    // A history label beside the button: the average of T_WATER over the current hour.
    {
        THistoryLabel label(nullptr);
        label.FDBAlias = QStringLiteral("Архив котельной");
        // Alias and parameter number are fixed here because this mode opens no archive; main takes
        // both from the first series of a loaded trend.
        label.FDBParamID = 1;
        label.FIntervalValue = 2; // hour
        label.FIntervalType = 0;  // current, so far
        label.FCalcValueType = 0; // average
        label.SetLabelStyle(7);
        label.SetTransparentBackGround(false);
        label.SetBackGroundColor(0xF0F0E0);
        TFont font;
        font.Name = QStringLiteral("DejaVu Sans");
        font.Size = 10;
        label.SetLabelFont(font);
        pugi::xml_node c = controls.append_child("Control");
        c.append_attribute("ClassID").set_value("{D9DE4662-DC38-4DC0-ADC6-7D9C440C03F9}");
        c.append_child("ID").text().set("{D0000001-0000-4000-8000-000000000093}");
        c.append_child("Left").text().set(240);
        // Left 240 clears the button, which ends at 220, and the offset of 314 with a height of 24
        // centres the label on the button's 30.
        c.append_child("Top").text().set(top + 314);
        c.append_child("Width").text().set(460);
        c.append_child("Height").text().set(24);
        c.append_child("Name").text().set("Средняя температура за час");
        label.GetXMLControlData(c.append_child("ControlXML"));
    }
    // The live trend ends at top + 610, so this leaves a margin of 10: a mimic of height 560
    // becomes 1190.
    mnemo.child("Height").text().set(top + 620);
    // Up to here only the document in memory has changed, so a failed read leaves the file as it
    // was. UTF-8 is set explicitly and suits the Cyrillic names added above.
    if (!doc.save_file(file, "  ", pugi::format_default, pugi::encoding_utf8)) {
        std::fprintf(stderr, "%s cannot be written\n", file);
        return 1;
    }
    std::printf("  the mimic holds a historical trend of T_WATER and P_LINE, a button opening it in a window, a "
                "live trend of T_WATER, P_LINE and PUMP_ON and a history label of T_WATER's average over the hour\n");
    return 0;
}

// Chooses one of three modes and returns 0 on success, 1 on failure and 2 on wrong usage. The two
// switches are tested first because "--mimic file" also has the three arguments that would satisfy
// the general form.
int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--mimic") {
        // Has to be set before QApplication is constructed, since the constructor loads the
        // platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        platform::installQtTranslations();
        return addToMimic(argv[2]);
    }
    if (argc == 5 && std::string(argv[1]) == "--live") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        platform::installQtTranslations();
        return liveTrend(argv[2], QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: DemoHistoryTrend <project file> <output folder> [minutes]\n"
                             "       DemoHistoryTrend --mimic <mimic file>\n"
                             "       DemoHistoryTrend --live <project file> <output folder> <seconds>\n");
        return 2;
    }
    // Unlike the two modes above, this one respects a platform chosen by the caller and falls back
    // to offscreen only when none is set.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    platform::ensureFirebirdEnvironment();
    QApplication app(argc, argv);
    platform::installQtTranslations();
    const QString out = QString::fromLocal8Bit(argv[2]);
    const double minutes = argc > 3 ? std::atof(argv[3]) : 5;
    // The host is declared before the archive and both before the trend; destruction runs in
    // reverse, so neither disappears while the trend still exists.
    testing_support::FakeHost host;
    testing_support::FakeHostArchive archive(host, argv[1]);
    if (!archive.ok()) {
        std::fprintf(stderr, "archive reader: %s\n", archive.error().c_str());
        return 1;
    }
    if (!RegisterAllTovClasses(acceptAll, &host))
        return 1;
    TTovHistoryTrend trend(nullptr);
    trend.resize(760, 420);
    trend.FButtonCaption = QStringLiteral("Тренд котельной");
    trend.FTrendEnd = THistoryTrendFrame::NowUTC();
    // Minutes to days: the default of 5 gives 5 / 1440, about 0.0035.
    trend.FTrendBegin = trend.FTrendEnd - minutes / 1440;
    trend.FBordersMargins = 1;
    trend.ShowPoints = false;
    trend.SetTrendViewMode(0);
    trend.show();
    QApplication::processEvents();
    TPassp ps[2]{};
    ps[0].Head = {0, 1, 1, 1}; // T_WATER
    ps[0].ValueType = 1;
    ps[1].Head = {0, 1, 1, 2}; // P_LINE
    ps[1].ValueType = 1;
    if (!trend.New_Passport(ps, 2, false)) {
        std::fprintf(stderr, "the passports could not be added\n");
        return 1;
    }
    // Changed on the control first; ApplySettings then carries it over to the frame, which already
    // exists. FPanels[0] relies on New_Passport having succeeded.
    trend.FPanels[0].LeftAxisesStyle = lasHorizontal;
    trend.Frame()->ApplySettings(&trend);
    THistoryTrendFrame *f = trend.Frame();
    // A timeout does not end the run: the pictures are still written, and the line on the archive
    // calls says that the reader is still busy.
    const bool idle = waitIdle(f, 30000);
    f->RedrawCursorValues();
    // Chart and panel keep separate lists, so the loop ends with the shorter one.
    for (int i = 0; i < f->Chart->seriesCount() && i < static_cast<int>(f->ActivePanel()->Series.size()); ++i) {
        const SeriesPoints &s = f->ActivePanel()->Series[static_cast<size_t>(i)];
        std::printf("  series %s (%s): %d points from the archive %s, parameter %d\n", s.Name.toUtf8().constData(),
                    s.FullName.toUtf8().constData(), f->Chart->series(i)->count(), s.DBName.toUtf8().constData(),
                    s.DBParamID);
    }
    std::printf("  archive calls of the reader thread: %zu%s\n", archive.requests().size(), idle ? "" : " (still busy)");
    // Puts the cursor in the middle of the plot, for instance at 400 between 60 and 740, before
    // the repaint and the grab.
    f->SetCursorX((f->Chart->plotRect().left() + f->Chart->plotRect().right()) / 2);
    f->Chart->scheduleRepaint();
    QApplication::processEvents();
    const QString framePng = out + QStringLiteral("/History_trend.png");
    trend.grab().save(framePng);
    std::printf("  the trend frame: %s\n", framePng.toUtf8().constData());
    demoTrendExport(host, f, QString::fromLocal8Bit(argv[1]));
    // The label below reads the first series' parameter: taken now, since the frame hands its panels
    // to the trend's own window when the trend becomes a button.
    QString labelAlias;
    // Stays -1 when the panel has no series, and then the label part at the end is skipped.
    int labelParam = -1;
    if (const TSeriesPanel *p = f->ActivePanel(); p && !p->Series.empty()) {
        labelAlias = p->Series[0].DBAlias;
        labelParam = p->Series[0].DBParamID;
    }
    std::fflush(stdout);
    // The same trend as a button: its own window.
    trend.SetTrendViewMode(1);
    trend.OnHistoryButtonClick();
    if (!TrendFormList().empty()) {
        THistoryTrendForm *w = TrendFormList()[0].Form;
        // The window has a frame of its own that loads its data separately, hence a second wait.
        // Its result is not used, so the picture is taken after 30 seconds at the latest.
        waitIdle(w->HistoryTrendFrame1, 30000);
        const QString windowPng = out + QStringLiteral("/History_trend_window.png");
        w->grab().save(windowPng);
        std::printf("  the trend's own window: %s\n", windowPng.toUtf8().constData());
    }
    // A history label: the average of T_WATER over the current hour, asked of the archive.
    if (labelParam >= 0) {
        // Parent of the label and declared before it, so the label is destroyed first and leaves
        // its parent's child list; a QWidget deletes the children it still has.
        QWidget mimic;
        mimic.resize(460, 60);
        THistoryLabel label(&mimic);
        label.move(10, 18);
        label.FDBAlias = labelAlias;
        label.FDBParamID = labelParam;
        label.FIntervalValue = 2; // hour
        label.FIntervalType = 0;  // current, so far
        label.FCalcValueType = 0; // average
        label.SetLabelStyle(7);
        label.SetTransparentBackGround(false);
        label.SetBackGroundColor(0xF0F0E0);
        TFont font;
        font.Name = QStringLiteral("DejaVu Sans");
        font.Size = 10;
        label.SetLabelFont(font);
        label.SetWorkMode();
        QElapsedTimer t;
        t.start();
        // A caption that contains # is taken as not yet filled in. Events must be processed for
        // the answer to arrive; after 20 seconds the label is drawn with whatever caption it has.
        while (label.Caption().contains(QLatin1Char('#')) && t.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        mimic.show();
        QApplication::processEvents();
        const QString labelPng = out + QStringLiteral("/History_label.png");
        mimic.grab().save(labelPng);
        std::printf("  history label: %s\n  the label: %s\n", label.Caption().toUtf8().constData(),
                    labelPng.toUtf8().constData());
        // Takes the label out of work mode while it and its parent still exist.
        label.SetAdjustMode();
    }
    // Called while the trend, the archive and the host are still alive, as they are destroyed only
    // when main returns.
    FinalizeHistoryPackage();
    return 0;
}
