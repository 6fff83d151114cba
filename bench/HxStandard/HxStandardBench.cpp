// One polling pass over a large mimic of standard objects, in one run (offscreen):
//  - 2 000 value objects and 500 bars, every value changed: PasspsChanged of each object, the
//    events the cycle posted, then the repaint of the mimic window with all of them;
//  - beside drawing the same texts and rectangles into a QImage directly (the strongest honest
//    reference: no objects, no widgets, only the painting);
//  - the same pass with only the passports' times changed, where nothing shown changes.
// Prints the times, the ratio of five runs beside its target (at most 2) and the time per object; the pass must stay well inside the 500 ms
// polling period. Run: build/bin/hxstandard_bench. HX_BENCH_SHOT=<prefix> saves the mimic's picture and the
// direct drawing as <prefix>-objects.png and <prefix>-direct.png after the runs.
#include "JVisionFakeHost.h"
#include "PackageTestKit.h"
#include "RatioRuns.h"

#include "Platform/Format/Format.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <list>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kValues = 2000;
constexpr int kBars = 500;
constexpr int kPasses = 20;

double millis(const std::function<void()> &f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double medianOf(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Median of several runs.
double median(int runs, const std::function<void(int)> &pass) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(millis([&] { pass(i); }));
    return medianOf(std::move(t));
}

// Medians of two kinds of pass taken in turn, so that a burst of load on the shared machine
// falls on both.
std::pair<double, double> medians(int runs, const std::function<void(int)> &a, const std::function<void(int)> &b) {
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        ta.push_back(millis([&] { a(i); }));
        tb.push_back(millis([&] { b(i); }));
    }
    return {medianOf(std::move(ta)), medianOf(std::move(tb))};
}

QRect placeOf(int i, bool bar) {
    if (bar)
        return QRect(10 + (i % 50) * 36, 900 + (i / 50) * 126, 30, 120);
    return QRect(10 + (i % 20) * 90, 10 + (i / 20) * 22, 80, 20);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::PackageUnderTest package(HXSTANDARD_FILE);
    testing_support::FakeHost host;
    host.answer("IsAdjustMode", false);
    host.handle<TColor(uint8_t)>("GetAlarmColor", [](uint8_t zone) { return TColor(zone ? 0x0000FF : 0x008000); });
    if (!package.registered() || !package.registerWithHost(&host)) {
        std::printf("the package could not be registered: %s\n", package.error().c_str());
        return 1;
    }

    QWidget mimic;
    mimic.resize(1820, 2200);
    struct Bound {
        TControl *control;
        IMOPassp *passp;
        TPassp state;
    };
    std::list<Bound> objects;
    for (int i = 0; i < kValues + kBars; ++i) {
        const bool bar = i >= kValues;
        TControl *c = package.create(bar ? "THxBar" : "THxParamValue", &mimic);
        c->setGeometry(placeOf(bar ? i - kValues : i, bar));
        c->setProperty("ShowUnits", false);
        TPasspHead head{0, 1, 1, static_cast<uint16_t>(i + 1)};
        JVMOI::Supports<IMOChangePassp>(c)->SetPassp(&head, vtAnalog);
        TPassp s{};
        s.Head = head;
        s.ValueType = vtAnalog;
        objects.push_back({c, JVMOI::Supports<IMOPassp>(c), s});
    }
    mimic.show();
    QCoreApplication::processEvents();
    const TCBGetPasspState getState = [](TPasspHandle h, TPassp &out) {
        out = reinterpret_cast<const Bound *>(h)->state;
        return true;
    };
    for (Bound &b : objects)
        b.passp->AddAllPasspsToGroups(
            [&b](const TPasspHead &, TPasGroup) { return reinterpret_cast<TPasspHandle>(&b); });
    const TCBGetPasspErrorString noText = [](TPasspHandle) { return QString(); };

    // The pass: new values for every passport, PasspsChanged of every object, the repaint.
    auto pass = [&](int n) {
        int i = 0;
        for (Bound &b : objects) {
            b.state.Value.AsFloat = static_cast<float>((i++ * 7 + n * 13) % 100) + 0.5f;
            b.state.State = static_cast<uint8_t>(n % 2);
            b.state.Time += 5000000;
        }
        for (Bound &b : objects)
            b.passp->PasspsChanged(pgNormal, getState, noText);
        // What the event loop runs after the cycle (the objects' posted work), then the paint.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        mimic.repaint();
    };
    pass(-1);
    // The same pass with only the times new: nothing shown changes, so nothing is repainted.
    auto timesOnly = [&](int) {
        for (Bound &b : objects)
            b.state.Time += 5000000;
        for (Bound &b : objects)
            b.passp->PasspsChanged(pgNormal, getState, noText);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(&mimic, QEvent::UpdateRequest);
    };

    // The reference: the same texts and rectangles into an image.
    QImage image(mimic.size(), QImage::Format_ARGB32_Premultiplied);
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 10;
    const QFont font = f.toQFont();
    auto direct = [&](int n) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(192, 192, 192));
        p.setFont(font);
        for (int i = 0; i < kValues; ++i) {
            const QRect r = placeOf(i, false);
            const double v = static_cast<float>((i * 7 + n * 13) % 100) + 0.5f;
            p.fillRect(r, Qt::white);
            p.setPen(n % 2 ? Qt::red : Qt::darkGreen);
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromStdString(platform::format::formatFloat("0.00", v)));
        }
        for (int i = 0; i < kBars; ++i) {
            const QRect r = placeOf(i, true);
            const double v = static_cast<float>(((kValues + i) * 7 + n * 13) % 100) + 0.5f;
            p.fillRect(r, Qt::white);
            const int h = static_cast<int>(r.height() * v / 100);
            p.fillRect(QRect(r.left(), r.bottom() - h, r.width(), h), Qt::green);
            p.setPen(Qt::gray);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, QString::fromStdString(platform::format::formatFloat("0.0", v)));
        }
    };
    direct(-1);
    // Five runs, each the objects' passes and the direct drawings in turn (medians of their passes).
    double objectsMs = 0, directMs = 0;
    const bench::RatioRuns ratio = bench::measure(5, [&] {
        // The test host keeps every call it answered; a run starts without the last run's.
        host.clearCalls();
        std::tie(objectsMs, directMs) = medians(kPasses, pass, direct);
        return objectsMs / directMs;
    });

    const int total = kValues + kBars;
    std::printf("PasspsChanged pass over %d value objects and %d bars, every value changed, with the repaint: "
                "%.1f ms (%.1f us per object)\n",
                kValues, kBars, objectsMs, objectsMs * 1000 / total);
    std::printf("the same texts and rectangles drawn into a QImage directly: %.1f ms (%.1f us per object)\n", directMs,
                directMs * 1000 / total);
    std::printf("the same pass with only the times changed: %.1f ms\n", median(kPasses, timesOnly));
    std::printf("share of the 500 ms polling period: %.0f %% (last run)\n", objectsMs / 500 * 100);
    bench::printRatio("ratio objects / direct", ratio, 2, bench::Goal::AtMost);
    if (const QString shot = qEnvironmentVariable("HX_BENCH_SHOT"); !shot.isEmpty()) {
        pass(0);
        direct(0);
        mimic.grab().save(shot + QStringLiteral("-objects.png"));
        image.save(shot + QStringLiteral("-direct.png"));
    }
    package.registerWithHost(&host);
    return 0;
}
