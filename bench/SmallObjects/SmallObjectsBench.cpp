// The small mimic objects under load, in one run (offscreen, the real client library initialised
// on a project whose server does not answer):
//  - a signal tree over 1 000, 10 000 and 100 000 passports of one group (a scripted picker): the
//    time of one scroll step (the refresh of the polled set and the repaint of the view) beside the
//    number of visible rows; the cost should follow the visible rows, not the tree's size;
//  - 500 seven-segment indicators and 500 dials, every value changed, per pass of the host's 10 ms
//    timer: the main-thread time (the updates, the indicators' own repaints and the event loop's
//    turn that paints the dials) beside a bare loop copying the same records through the same
//    callback (the strongest honest reference: the copies the objects cannot avoid).
// Prints the figures and ratios over several runs. Run: build/bin/smallobjects_bench.
#include "JVisionFakeHost.h"
#include "RatioRuns.h"
#include "Segd_TSegDisplay.h"
#include "SignalTreeUnit.h"
#include "StateLampUnit.h"
#include "FreePort.h"
#include "TempProject.h"

#include "AcqSrvClnt.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QEvent>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times one call on the steady clock, which is not affected by changes of the system time.
double millis(const std::function<void()> &f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Counts the paint events of a widget (the benchmark shows that the repaints it times happened).
class PaintCounter : public QObject {
  public:
    int paints = 0;
    // Returning false lets the event go on to the widget, so counting doesn't suppress the
    // painting.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The project's alarm colours as the HMI's host answers them (the fake host records every call,
// which would be timed with the objects).
class AlarmColours : public IJVProjectInfo {
  public:
    // The three getters leave their output strings as they were; only the colour below is
    // answered.
    void GetProjectFileName(QString &) override {}
    void GetProjectName(QString &) override {}
    void GetProjectFolder(QString &) override {}
    // Each nonzero kind gets the same colour and zero gets the other, with no recording on the
    // way.
    TColor GetAlarmColor(uint8_t kind) override { return TColor(kind ? 0x0000FF : 0x008000); }
};

// Takes the vector by value, so sorting doesn't disturb the caller's order of runs. For an even
// count it returns the upper of the two middle values: with 20 passes, the 11th smallest. An empty
// vector gives 0.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One group of n passports, as the picker hands them out.
struct FlatPicker {
    int n = 0;
    std::vector<TPassp> records;
    // Points into records, so it has to be rebuilt whenever that vector is reassigned, as fill
    // does.
    std::vector<TPassp *> pointers;
    std::vector<int32_t> images;
    // The passport handler captures this object's address, so the picker must stay where it is for
    // as long as the host may call it.
    void install(testing_support::FakeHost &host) {
        host.handle<bool(const QString &)>("SetBrowsePos", [](const QString &) { return true; });
        // Answers that there are no subgroups, which leaves a single flat group.
        host.handle<int32_t(int32_t &, TPickerTreeItem *&)>("EnumGroup", [](int32_t &count, TPickerTreeItem *&out) {
            count = 0;
            out = nullptr;
            return 0;
        });
        host.handle<int32_t(int32_t &, TPassp **&, int32_t *&)>("EnumPassp",
                                                               [this](int32_t &count, TPassp **&out, int32_t *&img) {
                                                                   // Hands out the picker's own arrays without copying
                                                                   // them. They hold good until the next fill, which
                                                                   // may reallocate them.
                                                                   count = n;
                                                                   out = pointers.data();
                                                                   img = images.data();
                                                                   return 0;
                                                               });
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *i) {
            i->Cipher = QStringLiteral("P%1").arg(h->PasspID);
            return true;
        });
    }
    void fill(int count) {
        n = count;
        // The records get their full size before any address is taken, since growing the vector
        // later would move them.
        records.assign(n, TPassp{});
        pointers.clear();
        images.assign(n, 0);
        for (int i = 0; i < n; ++i) {
            // The last field is 16 bits wide and can't number 100 000 passports alone, so the
            // index is split in blocks of 60 000. Index 59 999 gives 1 and 60 000, index 60 000
            // gives 2 and 1, and index 99 999 gives 2 and 40 000.
            records[i].Head = TPasspHead{0, 1, uint8_t(1 + i / 60000), uint16_t(i % 60000 + 1)};
            records[i].ValueType = vtAnalog;
            pointers.push_back(&records[i]);
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    // Set before the application object exists, because Qt picks its platform plugin there. Unlike
    // a default, this replaces a value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::TempProject project;
    const uint16_t port = testing_support::freeUdpPortPair();
    project.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) + "\r\nTimeOut=300");
    // The library has to be loaded before it can be initialised. Either failure ends the program
    // with code 1, before anything is measured.
    if (!AcqSrvClnt::LoadAcqSrvClntDLL(testing_support::binDir())) {
        std::fprintf(stderr, "the client library does not load\n");
        return 1;
    }
    // The init structure holds bare character pointers into these strings, so they are kept as
    // named variables and not as temporaries.
    const std::string file = project.projectFile(), library = testing_support::binDir() + "/AcqSrvClnt.so";
    const AcqSrvClnt::TAcqSrvClntInit init{0, file.c_str(), library.c_str()};
    if (AcqSrvClnt::InitAcqSrvClnt(0, &init) != 0) {
        std::fprintf(stderr, "the client library does not initialise\n");
        return 1;
    }
    testing_support::FakeHost host;
    host.answer("IsAdjustMode", false);
    host.handle<TColor(uint8_t)>("GetAlarmColor", [](uint8_t z) { return TColor(z ? 0x0000FF : 0x008000); });
    FlatPicker picker;
    picker.install(host);
    // The tree's unit reaches its host through these globals, so they are set before the first
    // tree is created.
    signaltree::ParamPicker = host.GetInterface<IJVParamPicker6>();
    signaltree::PasspErrors = host.GetInterface<IJVPasspErrors2>();
    signaltree::ModeInfo = host.GetInterface<IJVModeInfo>();

    std::printf("Signal tree: one scroll step (refresh of the polled set and repaint)\n");
    std::vector<double> perStep;
    constexpr int kRuns = 5;
    // The order matters for the ratio below, which divides the last size's figure by the first's.
    for (int size : {1000, 10000, 100000}) {
        // Refilling is possible here because the tree of the previous size was destroyed at the
        // end of its loop pass.
        picker.fill(size);
        QWidget mimic;
        mimic.resize(400, 500);
        // Declared after its parent, so it is destroyed first. In the other order the parent's
        // destructor would try to delete an object on the stack.
        TSignalTree tree(&mimic);
        tree.resize(300, 400);
        tree.PPasspGroupName = QStringLiteral("Все");
        mimic.show();
        // Several turns of the event loop let the showing and layout finish before the tree is set
        // up and timed.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        tree.AfterRestoreProperties(false);
        tree.SetWorkMode();
        QScrollBar *bar = tree.VTPassports->verticalScrollBar();
        PaintCounter counter;
        // A scroll area paints on its viewport, so the filter belongs there and not on the view
        // itself.
        tree.VTPassports->viewport()->installEventFilter(&counter);
        std::vector<double> runs;
        // The runs continue from where the previous one left the scroll bar, which makes 500 steps
        // for each size. The scroll bar itself limits the value to its maximum.
        for (int r = 0; r < kRuns; ++r) {
            std::vector<double> steps;
            for (int s = 0; s < 100; ++s) {
                steps.push_back(millis([&] {
                    bar->setValue(bar->value() + 1);
                    // repaint() paints at once, whereas update() would leave the painting to a
                    // later turn of the event loop, outside the measured time.
                    tree.VTPassports->viewport()->repaint();
                }));
            }
            // The median step, converted from milliseconds to microseconds.
            runs.push_back(medianOf(steps) * 1000);
        }
        std::printf("  %6d passports, %zu visible rows: %.1f us per step (runs:", size, tree.VisiblePassports().size(),
                    medianOf(runs));
        for (double v : runs)
            std::printf(" %.1f", v);
        std::printf("; %d repaints)\n", counter.paints);
        perStep.push_back(medianOf(runs));
    }
    // Compares 100 times as many passports with the smallest tree: 30 us against 25 us would give
    // 1.20 and meet the target.
    const double treeRatio = perStep.back() / perStep.front();
    std::printf("  100 000 / 1 000 passports: %.2f (target at most 1.5: %s)\n", treeRatio,
                treeRatio <= 1.5 ? "met" : "not met");

    // Indicators.
    AlarmColours colours;
    // Both units borrow the address of a local object, so it has to exist as long as their widgets
    // may ask for colours.
    segd::ProjectInfo = &colours;
    statelamp::ProjectInfo = &colours;
    constexpr int kObjects = 500;
    QWidget window;
    window.resize(1600, 1000);
    // The first 500 records belong to the indicators and the next 500 to the dials. Their
    // addresses serve as handles, so the vector must not be resized from here on.
    std::vector<TPassp> records(2 * kObjects);
    std::vector<TSegDisplay *> segs;
    std::vector<TStateLamp *> lamps;
    for (int i = 0; i < kObjects; ++i) {
        auto *s = new TSegDisplay(&window);
        // Twenty objects to a row: number 45 lands in column 5 of row 2, at x 390 and y 60. The 25
        // rows of indicators take 750 pixels, so the dials can start at 760.
        s->move((i % 20) * 78, (i / 20) * 30);
        s->SetWorkMode();
        // The callback ignores the head and group it is given, so whatever passports the object
        // asks about resolve to its one record.
        s->AddAllPasspsToGroups(
            [&records, i](const TPasspHead &, TPasGroup) { return reinterpret_cast<TPasspHandle>(&records[i]); });
        segs.push_back(s);
        auto *l = new TStateLamp(&window);
        l->move((i % 20) * 78, 760 + (i / 20) * 8);
        l->SetWorkMode();
        l->AddAllPasspsToGroups([&records, i](const TPasspHead &, TPasGroup) {
            return reinterpret_cast<TPasspHandle>(&records[kObjects + i]);
        });
        lamps.push_back(l);
    }
    window.show();
    // The first showing is worked off here, so its paints don't land in the first measured pass.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    PaintCounter windowPaints;
    segs.front()->installEventFilter(&windowPaints);
    // Turns a handle back into a record and copies it out. An address outside the vector gives
    // false and leaves the output untouched. The bare loop uses this same callback, which keeps
    // the comparison fair.
    const TCBGetPasspState getState = [&records](TPasspHandle h, TPassp &out) {
        const auto *r = reinterpret_cast<const TPassp *>(h);
        if (r < records.data() || r >= records.data() + records.size())
            return false;
        out = *r;
        return true;
    };
    const TCBGetPasspErrorString errorText = [](TPasspHandle) { return QString(); };
    int pass = 0;
    // Gives each record a value that differs from the last one, since the step of 7 is taken
    // modulo 100. Record 0 gets 7 in pass 1 and 14 in pass 2. Without a real change the objects
    // might have nothing to redraw.
    auto change = [&] {
        ++pass;
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].State = 0;
            records[i].ValueType = vtAnalog;
            records[i].Value.AsFloat = float((pass * 7 + i) % 100);
        }
    };
    bench::RatioRuns ratios;
    std::vector<double> objectTimes, bareTimes;
    for (int r = 0; r < kRuns; ++r) {
        std::vector<double> objects, bare;
        for (int p = 0; p < 20; ++p) {
            // Kept outside the clock, as writing the records is the benchmark's own work and not
            // the objects'.
            change();
            objects.push_back(millis([&] {
                for (TSegDisplay *s : segs)
                    s->PasspsChanged(pgNormal, getState, errorText);
                for (TStateLamp *l : lamps)
                    l->PasspsChanged(pgNormal, getState, errorText);
                // The event loop's turn: the dials' deferred repaints (the indicators painted at once).
                QApplication::processEvents();
            }));
            // The records change once more before the bare loop, so an object pass sees values
            // moved by 14 since its previous one, still different modulo 100.
            change();
            // The volatile sum keeps the compiler from dropping copies whose results would
            // otherwise go unused.
            volatile float sink = 0;
            bare.push_back(millis([&] {
                TPassp copy{};
                for (size_t i = 0; i < records.size(); ++i) {
                    getState(reinterpret_cast<TPasspHandle>(&records[i]), copy);
                    sink = sink + copy.Value.AsFloat;
                }
            }));
        }
        objectTimes.push_back(medianOf(objects));
        bareTimes.push_back(medianOf(bare));
        // The floor on the divisor guards against a bare time that the clock measured as zero.
        ratios.values.push_back(objectTimes.back() / std::max(bareTimes.back(), 1e-6));
    }
    // Each kind alone (the other kind's values unchanged).
    auto alone = [&](bool indicators) {
        // The event loop's turn is timed here as well, so the figure includes deferred repaints
        // and can be set beside the combined one.
        std::vector<double> t;
        for (int p = 0; p < 20; ++p) {
            change();
            t.push_back(millis([&] {
                if (indicators)
                    for (TSegDisplay *s : segs)
                        s->PasspsChanged(pgNormal, getState, errorText);
                else
                    for (TStateLamp *l : lamps)
                        l->PasspsChanged(pgNormal, getState, errorText);
                QApplication::processEvents();
            }));
        }
        return medianOf(t);
    };
    const double segsAlone = alone(true), lampsAlone = alone(false);
    // The drawing alone: each object's drawing on a canvas over one image, no widgets.
    auto drawingOnly = [&](bool indicators) {
        // One image is reused for all the objects and isn't cleared in between, so only the
        // drawing itself is measured. The records aren't changed during these passes either.
        QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> t;
        for (int p = 0; p < 20; ++p)
            t.push_back(millis([&] {
                for (int i = 0; i < kObjects; ++i) {
                    // Made per object, since an image accepts one active painter at a time. The
                    // canvas is declared after it and so is gone before the painter ends.
                    QPainter painter(&image);
                    platform::gdi::PainterCanvas canvas(painter);
                    if (indicators)
                        segs[i]->PaintOn(canvas);
                    else
                        lamps[i]->PaintOn(canvas);
                }
            }));
        return medianOf(t);
    };
    const double segsDrawing = drawingOnly(true), lampsDrawing = drawingOnly(false);
    std::printf("500 seven-segment indicators and 500 dials, every value changed, per pass:\n");
    std::printf("  the 500 indicators alone: %.2f ms, the 500 dials alone: %.2f ms\n", segsAlone, lampsAlone);
    std::printf("  their drawing alone on one image: indicators %.2f ms, dials %.2f ms\n", segsDrawing, lampsDrawing);
    std::printf("  objects with their repaints: %.2f ms (runs:", medianOf(objectTimes));
    for (double v : objectTimes)
        std::printf(" %.2f", v);
    std::printf(")\n  bare copies of the records: %.4f ms (runs:", medianOf(bareTimes));
    for (double v : bareTimes)
        std::printf(" %.4f", v);
    std::printf(")\n  %s\n", bench::runsText("objects / bare copies", ratios, "%.0f").c_str());
    // Judged on the median over the runs: 8 ms would be met, 12 ms not met.
    std::printf("  one pass inside the 10 ms timer period: %s\n", medianOf(objectTimes) <= 10 ? "met" : "not met");
    // The client is shut down before its library is unloaded, the reverse of the start.
    AcqSrvClnt::DeinitAcqSrvClnt(0);
    AcqSrvClnt::FreeAcqSrvClntDLL();
    return 0;
}
