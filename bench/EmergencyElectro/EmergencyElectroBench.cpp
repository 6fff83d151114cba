// The emergency and electrical objects under load, in one run (offscreen):
//  - a codes file of 10 000 codes read into the codes list and written back (the object's reading
//    and its safe replace) beside reading and writing the same lines with plain file I/O;
//  - the current codes rebuilt for 500 watched passports whose values all change, beside a bare
//    loop copying the same records through the same callback;
//  - a mimic of 200 objects of both packages (bars, curves of 20 points, codes objects, power
//    vectors, phase diagrams, metering points) at their own sizes, side by side as a designer lays
//    them out (none covering another, all shown), every passport changed, per cycle of the host's 500 ms poll: the
//    main-thread time of the notifications and the repaints they cause (target under 5 ms) beside
//    the bare copy loop of the same records; beside them, for information, the time to fill each
//    object's rectangle once (the least a repaint of every object writes), the same cycles with
//    every paint event of the objects swallowed (what the notifications and Qt's own repaint work
//    take without any object drawing) and the time to fill the opaque objects' rectangles once.
// Prints the figures and ratios over several runs. Run: build/bin/emergencyelectro_bench.
// EMO_BENCH_KINDS=1 also prints each kind's notification time and the repaint time of a cycle;
// EMO_BENCH_ONLY=<0..5> fills the mimic with one kind (bar, curve, codes, vector, phases, metering point);
// EMO_BENCH_LAYOUT=stacked piles the objects on a 160 x 60 grid of a 1600 x 1200 mimic instead, each
// covering its neighbours (the layout of the first figures);
// EMO_BENCH_CYCLES=<n> runs n cycles instead of 10 (for a profiler); EMO_BENCH_SHOT=<file.png> saves the
// mimic's picture after the cycles.
#include "AllPowerVector.h"
#include "Emo_TBarWithSets.h"
#include "Emo_TDiagnCodes.h"
#include "Emo_TValuesCurve.h"
#include "Emo_main.h"
#include "EtMain.h"
#include "JVisionFakeHost.h"
#include "PhaseDiagram.h"
#include "RatioRuns.h"
#include "TempProject.h"
#include "etTU.h"

#include "Platform/SafeFile.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

double millis(const std::function<void()> &f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void printRuns(const char *what, const bench::RatioRuns &r, const char *unit) {
    std::vector<double> v = r.values;
    std::sort(v.begin(), v.end());
    std::printf("%-62s median %9.3f %s  (", what, r.median(), unit);
    for (size_t i = 0; i < v.size(); ++i)
        std::printf("%s%.3f", i ? " " : "", v[i]);
    std::printf(")\n");
}

// Host records by key, handed out as handles and copied by the state callback.
struct Records {
    std::map<uint32_t, TPassp> byKey;
    std::vector<TPassp *> all;
    static uint32_t key(const TPasspHead &h) { return uint32_t(h.PasspType) << 24 | uint32_t(h.GroupID) << 16 | h.PasspID; }
    TCBAddPasspToGroup adder() {
        return [this](const TPasspHead &h, TPasGroup) {
            auto [it, fresh] = byKey.try_emplace(key(h));
            if (fresh) {
                it->second.Head = h;
                it->second.ValueType = 1;
                all.push_back(&it->second);
            }
            return reinterpret_cast<TPasspHandle>(&it->second);
        };
    }
    static TCBGetPasspState getter() {
        return [](TPasspHandle h, TPassp &s) {
            s = *reinterpret_cast<const TPassp *>(h);
            return true;
        };
    }
    // New values stamped with the cycle's time (a FILETIME), half a second apart.
    void step(int cycle) {
        const int64_t time = 134'000'000'000'000'000LL + int64_t(cycle) * 5'000'000;
        int i = 0;
        for (TPassp *r : all) {
            r->State = 0;
            r->Time = time;
            r->Value.AsFloat = float(50 + ((i++ * 7 + cycle * 13) % 40));
        }
    }
    // The reference: every record copied once through the callback.
    double copyAll() {
        const TCBGetPasspState get = getter();
        TPassp sink{};
        double sum = 0;
        for (TPassp *r : all) {
            get(reinterpret_cast<TPasspHandle>(r), sink);
            sum += sink.Value.AsFloat;
        }
        return sum;
    }
};

// The bar, the vectors and the phase diagram are transparent paint boxes: the mimic's background
// shows through them. The curve, the codes and the metering point cover their rectangles.
bool isPaintBox(const QWidget *o) {
    return qobject_cast<const TBarWithSets *>(o) || qobject_cast<const TAllPowerVector *>(o) ||
           qobject_cast<const TPhaseDiagram *>(o);
}

struct SwallowPaint : QObject {
    bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::Paint; }
};

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::TempProject project("Нагрузка");
    testing_support::FakeHost host;
    host.handle<void(QString &)>("GetProjectFolder", [&](QString &f) { f = QString::fromStdString(project.folder()); });
    host.answer("ZuzudazCheckAction", true);
    host.answer("ZuzudazIsActionRegistered", true);
    auto accept = [](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
        return true;
    };
    if (!emo::RegisterAllMnemoClasses(accept, &host) || !et::RegisterAllMnemoClasses(accept, &host)) {
        std::fprintf(stderr, "registration failed\n");
        return 1;
    }
    // Metering points: every point's passports by name, numbered by point and slot.
    host.handle<void(int32_t, uint8_t, uint16_t, uint8_t, QString &)>(
        "GetJLogicTUName", [](int32_t, uint8_t, uint16_t point, uint8_t, QString &name) {
            name = QStringLiteral("Контроллеры\\Нагрузка\\УСПД\\Точка %1").arg(point);
        });
    host.handle<int32_t(const QString &, TPasspHead *)>("GetPasspByFullPath", [](const QString &path, TPasspHead *h) {
        const int slash = int(path.lastIndexOf(QLatin1Char('\\')));
        const int space = int(path.lastIndexOf(QLatin1Char(' '), slash));
        const int point = path.mid(space + 1, slash - space - 1).toInt();
        const QString name = path.mid(slash + 1);
        for (int s = 0; s < 32; ++s)
            if (TTUTableFrame::SlotName(s) == name) {
                *h = TPasspHead{1, 223, 5, uint16_t(point * 32 + s)};
                return 1;
            }
        return 0;
    });
    const int runs = 5;

    // 1. The codes file.
    TListDCMessages codes;
    for (int i = 1; i <= 10000; ++i)
        codes.push_back({i, QStringLiteral("Сообщение кода %1\r\nвторая строка").arg(i)});
    const QByteArray bytes = emo::CodesFileBytes(codes, 4);
    const std::string file = project.path("JVision/cod.dat");
    project.writeBytes("JVision/cod.dat", std::string_view(bytes.constData(), size_t(bytes.size())));
    const std::string plainFile = project.path("JVision/plain.dat");
    bench::RatioRuns loadSave, plainRuns, ratio1;
    for (int r = 0; r < runs; ++r) {
        const double object = millis([&] {
            TListDCMessages list;
            emo::ReadCodesFile(QString::fromStdString(file), list);
            const QByteArray out = emo::CodesFileBytes(list, 4);
            platform::replaceFile(file, std::string_view(out.constData(), size_t(out.size())));
        });
        const double plain = millis([&] {
            std::ifstream in(file, std::ios::binary);
            std::vector<std::string> lines;
            for (std::string l; std::getline(in, l);)
                lines.push_back(l);
            std::ofstream out(plainFile, std::ios::binary | std::ios::trunc);
            for (const std::string &l : lines)
                out << l << '\n';
        });
        loadSave.values.push_back(object);
        plainRuns.values.push_back(plain);
        ratio1.values.push_back(object / plain);
    }
    printRuns("codes file, 10 000 codes: read and saved", loadSave, "ms");
    printRuns("same lines, plain getline and write", plainRuns, "ms");
    printRuns("ratio", ratio1, "x");

    // 2. The current codes of 500 passports.
    {
        TDiagnCodes d(nullptr);
        d.PFromPasspGroup = false;
        for (int i = 0; i < 500; ++i) {
            auto e = std::make_unique<TEmoPassp>();
            e->Head->PasspHead = TPasspHead{1, 1, 7, uint16_t(i + 1)};
            d.Passps().push_back(std::move(e));
        }
        d.AfterRestoreProperties(false);
        d.resize(372, 191);
        d.show();
        Records rec;
        d.AddAllPasspsToGroups(rec.adder());
        d.SetWorkMode();
        bench::RatioRuns rebuild, copy, ratio;
        for (int r = 0; r < runs; ++r) {
            rec.step(r);
            const double t = millis([&] { d.PasspsChanged(pgNormal, rec.getter(), {}); });
            double sink = 0;
            const double c = millis([&] {
                for (int k = 0; k < 100; ++k)
                    sink += rec.copyAll();
            }) / 100;
            rebuild.values.push_back(t);
            copy.values.push_back(c);
            ratio.values.push_back(t / c);
            if (sink < 0)
                std::printf("%f", sink);
        }
        std::printf("current codes: %zu rows\n", d.CurCodes.size());
        printRuns("current codes rebuilt for 500 passports", rebuild, "ms");
        printRuns("bare copy of the 500 records", copy, "ms");
        printRuns("ratio", ratio, "x");
    }

    // 3. A mimic of 200 objects.
    {
        QWidget mimic;
        const bool stacked = qEnvironmentVariable("EMO_BENCH_LAYOUT") == QLatin1String("stacked");
        mimic.resize(1600, 1200);
        std::vector<QWidget *> objects;
        std::vector<IMOPassp *> passp;
        Records rec;
        int n = 0;
        auto head = [&](int i) { return TPasspHead{1, 1, uint8_t(1 + i / 60000), uint16_t(1 + i % 60000)}; };
        for (int i = 0; i < 200; ++i) {
            const int kind = qEnvironmentVariableIsSet("EMO_BENCH_ONLY") ? qEnvironmentVariableIntValue("EMO_BENCH_ONLY") : i % 6;
            TControl *c = nullptr;
            if (kind == 0) {
                auto *b = new TBarWithSets(&mimic);
                b->PSetsFromPasspGroup = false;
                b->PPasspCurHeadObj()->PasspHead = head(n++);
                for (int k = 0; k < 3; ++k) {
                    auto e = std::make_unique<TBWSPassp>();
                    e->Head->PasspHead = head(n++);
                    b->SetPoints().push_back(std::move(e));
                }
                c = b;
            } else if (kind == 1) {
                auto *v = new TValuesCurve(&mimic);
                for (int k = 0; k < 20; ++k) {
                    auto p = std::make_unique<TCurvePoint>();
                    p->Passp.Head->PasspHead = head(n++);
                    v->Points.push_back(std::move(p));
                }
                c = v;
            } else if (kind == 2) {
                auto *d = new TDiagnCodes(&mimic);
                d->PFromPasspGroup = false;
                auto e = std::make_unique<TEmoPassp>();
                e->Head->PasspHead = head(n++);
                d->Passps().push_back(std::move(e));
                c = d;
            } else if (kind == 3) {
                auto *pv = new TAllPowerVector(&mimic);
                pv->P().SetHead(head(n++));
                pv->Q().SetHead(head(n++));
                c = pv;
            } else if (kind == 4) {
                auto *pd = new TPhaseDiagram(&mimic);
                for (TETPassp *s : pd->Slots())
                    s->SetHead(head(n++));
                c = pd;
            } else {
                auto *tu = new TetTU(&mimic);
                tu->PStationID = 1;
                tu->PJLogicAddr = 5;
                tu->PTUAddr = uint16_t(1 + i);
                c = tu;
            }
            if (stacked)
                c->move((i % 10) * 160, (i / 10) * 60);
            JVMOI::Supports<IMOProperties>(c)->AfterRestoreProperties(false);
            objects.push_back(c);
            passp.push_back(JVMOI::Supports<IMOPassp>(c));
        }
        if (!stacked) {
            // Side by side in rows, none covering another, at their own sizes.
            const int rowWidth = 3200;
            int x = 0, y = 0, rowHeight = 0;
            for (QWidget *o : objects) {
                if (x > 0 && x + o->width() > rowWidth) {
                    x = 0;
                    y += rowHeight;
                    rowHeight = 0;
                }
                o->move(x, y);
                x += o->width();
                rowHeight = std::max(rowHeight, o->height());
            }
            mimic.resize(rowWidth, y + rowHeight);
        }
        mimic.show();
        for (size_t i = 0; i < objects.size(); ++i) {
            passp[i]->AddAllPasspsToGroups(rec.adder());
            JVMOI::Supports<IMOAdjust>(objects[i])->SetWorkMode();
        }
        QApplication::processEvents();
        bench::RatioRuns cycle, copy, ratio, floor;
        // The floor beside it: each object's rectangle filled once in a picture of the mimic's size, as
        // little as a repaint of every object writes.
        QImage floorImage(mimic.size(), QImage::Format_RGB32);
        floorImage.fill(Qt::white);
        const int cycles = qEnvironmentVariableIsSet("EMO_BENCH_CYCLES") ? qEnvironmentVariableIntValue("EMO_BENCH_CYCLES") : runs * 2;
        for (int r = 0; r < cycles; ++r) {
            rec.step(r + 1);
            const double t = millis([&] {
                for (IMOPassp *p : passp)
                    p->PasspsChanged(pgNormal, rec.getter(), [](TPasspHandle) { return QString(); });
                QApplication::processEvents(); // the repaints the changes asked for
            });
            double sink = 0;
            const double c = millis([&] {
                for (int k = 0; k < 100; ++k)
                    sink += rec.copyAll();
            }) / 100;
            if (r < 1)
                continue; // the first cycle builds the series
            if (qEnvironmentVariableIsSet("EMO_BENCH_KINDS")) {
                double kinds[6] = {0, 0, 0, 0, 0, 0};
                rec.step(r + 100);
                for (size_t i = 0; i < passp.size(); ++i)
                    kinds[i % 6] += millis([&] { passp[i]->PasspsChanged(pgNormal, rec.getter(), {}); });
                const double paint = millis([] { QApplication::processEvents(); });
                std::printf("kinds: bar %.2f curve %.2f codes %.2f vector %.2f phases %.2f points %.2f paint %.2f ms\n",
                            kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5], paint);
            }
            cycle.values.push_back(t);
            copy.values.push_back(c);
            ratio.values.push_back(t / c);
            if (sink < 0)
                std::printf("%f", sink);
        }
        auto fillOnce = [&](int r, bool opaqueOnly) {
            return millis([&] {
                QPainter p(&floorImage);
                for (QWidget *o : objects)
                    if (!opaqueOnly || !isPaintBox(o))
                        p.fillRect(o->geometry(), QColor(r % 2 ? 0x40 : 0x80, 0x80, 0x80));
            });
        };
        bench::RatioRuns opaqueFloor, bare;
        for (int r = 0; r < int(cycle.values.size()); ++r) {
            floor.values.push_back(fillOnce(r, false));
            opaqueFloor.values.push_back(fillOnce(r, true));
        }
        if (qEnvironmentVariableIsSet("EMO_BENCH_SHOT"))
            mimic.grab().save(qEnvironmentVariable("EMO_BENCH_SHOT"));
        // The same cycles with no object drawing anything: every paint event of the objects and
        // their child widgets is swallowed, so what is left is the notifications and Qt's own
        // repaint work for the same updates (regions, the mimic's background under the
        // transparent objects).
        SwallowPaint swallow;
        for (QWidget *o : objects) {
            o->installEventFilter(&swallow);
            for (QWidget *w : o->findChildren<QWidget *>())
                w->installEventFilter(&swallow);
        }
        for (int r = 0; r < int(cycle.values.size()) + 1; ++r) {
            rec.step(cycles + r + 1);
            const double t = millis([&] {
                for (IMOPassp *p : passp)
                    p->PasspsChanged(pgNormal, rec.getter(), [](TPasspHandle) { return QString(); });
                QApplication::processEvents();
            });
            if (r > 0)
                bare.values.push_back(t);
        }
        std::printf("mimic: 200 objects, %zu passports, %s, %d x %d\n", rec.all.size(),
                    stacked ? "stacked" : "side by side", mimic.width(), mimic.height());
        printRuns("one 500 ms cycle: notifications and repaints", cycle, "ms");
        std::printf("%-62s %s (target under 5 ms in 4 runs of 5)\n", "", cycle.met(5.0, bench::Goal::AtMost) ? "met" : "not met");
        printRuns("bare copy of the same records", copy, "ms");
        printRuns("ratio", ratio, "x");
        printRuns("floor (information): every object's rectangle filled once", floor, "ms");
        printRuns("the cycle with no object drawing (information)", bare, "ms");
        printRuns("the opaque objects' rectangles filled once (information)", opaqueFloor, "ms");
    }
    emo::ReleaseHost();
    et::DeinitPackage();
    et::ReleaseHost();
    return 0;
}
