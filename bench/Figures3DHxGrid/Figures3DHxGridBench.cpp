// The 3-D figures under load, in one run (offscreen):
//  - every figure kind rendered at 100, 300 and 1000 pixels a side with 16 and 100 slices and
//    stacks, beside clearing and reading back an empty frame of the same size (the off-screen
//    context's fixed cost, the strongest honest reference: no rendering can avoid it);
//  - a mimic of 50 primitives restored (ControlXML read and the first rendering of each);
//  - a model of 100 000 triangles loaded and rendered beside assimp's import of the same file
//    alone.
//  - the parameter table: one fill of 1 000 and of 5 000 value cells as a share of the 500 ms
//    polling period, beside writing the same values straight into the report layer's model (the
//    strongest honest reference: the cells must be written anyway); a blink tick with 100 alarming
//    cells; forming a 5 000-term template beside the layer's engine with a hook that does nothing;
//    each without a template script and with one whose procedures each write and colour a cell.
// Each figure is the median of several runs with the least and the largest.
// Run: build/bin/figures3d_hxgrid_bench.
#include "GridMain.h"
#include "Importunit.h"
#include "JVisionFakeHost.h"
#include "MainFigures3D.h"
#include "PrimitiveUnit.h"
#include "TempProject.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "Platform/Report/Engine.h"
#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

using namespace figures3d;

namespace {

struct Spread {
    double low, median, high;
};

Spread measure(int runs, const std::function<void()> &f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return {t.front(), t[t.size() / 2], t.back()};
}

bool accept(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

// A sphere-like mesh of about the given number of triangles, written as an OBJ.
void writeModel(const QString &path, int triangles) {
    const int n = static_cast<int>(std::sqrt(triangles / 2.0));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    std::ostringstream s;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double lat = M_PI * i / n - M_PI / 2, lon = 2 * M_PI * j / n;
            s << "v " << std::cos(lat) * std::cos(lon) << ' ' << std::sin(lat) << ' ' << std::cos(lat) * std::sin(lon)
              << '\n';
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j + 1, b = a + 1, c = a + n + 1, d = c + 1;
            s << "f " << a << ' ' << b << ' ' << d << "\nf " << a << ' ' << d << ' ' << c << '\n';
        }
    f.write(QByteArray::fromStdString(s.str()));
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::TempProject project;
    project.makeFolder("JVision/GLScene");
    const QString folder = QString::fromStdString(project.folder());
    testing_support::FakeHost host;
    host.handle<void(QString &)>("GetProjectFolder", [&](QString &f) { f = folder; });
    RegisterAllFigures3DClasses(&accept, &host);
    const int runs = 7;

    std::printf("Figures3D: render times in ms, median [least .. largest] of %d runs\n", runs);
    std::printf("%-10s %5s %4s %26s %26s %7s\n", "kind", "side", "s&s", "figure", "empty frame", "ratio");
    for (int side : {100, 300, 1000}) {
        QString why;
        const Spread empty = measure(runs, [&] { scene3d::Renderer::instance().renderEmpty(side, &why); });
        for (int quality : {16, 100})
            for (uint8_t kind = 0; kind < 10; ++kind) {
                TFigureProps p;
                p.FigureType = kind;
                p.Slices = p.Stacks = quality;
                TAdditionalOptions o;
                QImage picture;
                const Spread t = measure(runs, [&] {
                    GLRenderClass->render_primitive(side, side, p, o, picture, QRect(0, 0, side, side), &why);
                });
                std::printf("%-10s %5d %4d %8.2f [%6.2f .. %6.2f] %8.2f [%6.2f .. %6.2f] %7.2f\n",
                            FigNameToStr(kind).toLatin1().constData(), side, quality, t.median, t.low, t.high,
                            empty.median, empty.low, empty.high, t.median / empty.median);
            }
    }

    // A mimic of 50 primitives: the ControlXML of each read and its first picture rendered.
    QWidget mimic;
    std::vector<std::string> elements;
    for (int i = 0; i < 50; ++i) {
        TFigures3DBase o(&mimic);
        o.Figures[0].FigureType = static_cast<uint8_t>(i % 10);
        pugi::xml_document doc;
        o.GetXMLControlData(doc.append_child("ControlXML"));
        std::ostringstream s;
        doc.save(s);
        elements.push_back(s.str());
    }
    const Spread load = measure(runs, [&] {
        std::vector<std::unique_ptr<TFigures3DBase>> objects;
        for (const std::string &e : elements) {
            pugi::xml_document doc;
            doc.load_string(e.c_str());
            auto o = std::make_unique<TFigures3DBase>(&mimic);
            o->resize(100, 100);
            o->SetXMLControlData(doc.child("ControlXML"));
            o->AfterRestoreProperties(false);
            objects.push_back(std::move(o));
        }
    });
    std::printf("\nFigures3D: a mimic of 50 primitives (100 x 100) restored: %.1f ms [%.1f .. %.1f], %.2f ms an object\n",
                load.median, load.low, load.high, load.median / 50);

    // A 100 000-triangle model: the object's load and rendering beside assimp's import alone.
    const QString obj = folder + "JVision/GLScene/big.obj";
    writeModel(obj, 100000);
    QString model = "big.obj";
    const QString tds = folder + "JVision/GLScene/big.3ds";
    QProcess exporter;
    exporter.start("assimp", {"export", obj, tds});
    if (exporter.waitForFinished(120000) && exporter.exitCode() == 0 && QFile::exists(tds))
        model = "big.3ds";
    const QString modelPath = folder + "JVision/GLScene/" + model;
    size_t triangles = 0;
    const Spread importOnly = measure(5, [&] {
        Assimp::Importer importer;
        const aiScene *s = importer.ReadFile(QFile::encodeName(modelPath).constData(),
                                             aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                                 aiProcess_PreTransformVertices | aiProcess_JoinIdenticalVertices |
                                                 aiProcess_SortByPType | aiProcess_GenUVCoords);
        triangles = 0;
        if (s)
            for (unsigned i = 0; i < s->mNumMeshes; ++i)
                triangles += s->mMeshes[i]->mNumFaces;
    });
    TFigures3DFreeForm freeForm(&mimic);
    freeForm.resize(300, 300);
    freeForm.Props.ImportFile = model;
    freeForm.Props.Up = {0, 1, 0};
    freeForm.Props.Direction = {0, 0, 1};
    freeForm.Props.Scale = {1, 1, 1};
    const Spread loadRender = measure(5, [&] { freeForm.RenderingToBitamap(freeForm.Props); });
    std::printf("Figures3D: %s, %zu triangles: loaded and rendered at 300 x 300 %.1f ms [%.1f .. %.1f]; assimp's "
                "import alone %.1f ms [%.1f .. %.1f]; ratio %.2f\n",
                model.toLatin1().constData(), triangles, loadRender.median, loadRender.low, loadRender.high,
                importOnly.median, importOnly.low, importOnly.high, loadRender.median / importOnly.median);
    ReleaseFigures3DHost();

    // The parameter table.
    testing_support::FakeHost gridHost;
    gridHost.handle<uint8_t(const TPasspHead *)>("GetPasspValueType", [](const TPasspHead *) -> uint8_t { return 1; });
    gridHost.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *, TPasspInfo *i) {
        i->Cipher = "X";
        i->UpMeasuringBorder = 100;
        return true;
    });
    hxgrid::RegisterHxGridClass(&accept, &gridHost);
    std::printf("\nHxGrid: times in ms, median [least .. largest] of %d runs\n", runs);
    // The script's procedures: after forming, a title cell; after every filling, a coloured cell.
    const QString script = QStringLiteral(
        "Sub TemplateWorksheet1_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)\n"
        "  WorkbookWorksheet.Cells(11, 0).Value = \"Котельная\"\n"
        "End Sub\n"
        "Sub TemplateWorksheet1_AfterSetPasspValues(ByVal WorkbookWorksheet)\n"
        "  WorkbookWorksheet.Cells(11, 1).Value = WorkbookWorksheet.Cells(0, 0).Value\n"
        "  WorkbookWorksheet.Cells(11, 1).Font.Color = 255\n"
        "End Sub\n");
    for (bool withScript : {false, true})
    for (int cells : {1000, 5000}) {
        const char *kind = withScript ? "with script" : "no script";
        THxGrid g(&mimic);
        g.UseScript = withScript;
        if (withScript)
            g.ReportTemplate.setScriptText(script);
        platform::report::Worksheet &t = g.ReportTemplate.worksheet(0);
        for (int i = 0; i < cells; ++i)
            t.setCellValue(i % 10, i / 10,
                           platform::report::CellValue::string(QStringLiteral("[С0Т1Г1И%1.З.Ф]").arg(i % 60000 + 1)));
        const Spread generate = measure(3, [&] { g.AfterRestoreProperties(false); });
        g.SetWorkMode();
        std::vector<TPassp> records(cells);
        size_t next = 0;
        g.AddAllPasspsToGroups([&](const TPasspHead &h, TPasGroup) {
            records[next].Head = h;
            return reinterpret_cast<TPasspHandle>(++next);
        });
        float v = 0;
        auto get = [&](TPasspHandle h, TPassp &s) {
            s = records[reinterpret_cast<uintptr_t>(h) - 1];
            return true;
        };
        const Spread fill = measure(runs, [&] {
            v += 1;
            for (TPassp &r : records) {
                r.State = static_cast<uint8_t>(static_cast<int>(v) % 5);
                r.Value.AsFloat = v;
            }
            g.PasspsChanged(pgNormal, get, [](TPasspHandle) { return QString(); });
        });
        if (withScript) {
            // Both procedures ran: the title after forming, the copied value after the last filling.
            const auto *title = g.Workbook.worksheet(0).rangeAt(11, 0);
            const auto *copy = g.Workbook.worksheet(0).rangeAt(11, 1);
            const auto *first = g.Workbook.worksheet(0).rangeAt(0, 0);
            if (!title || !copy || !first || !(copy->value == first->value)) {
                std::fprintf(stderr, "HxGrid: the template script did not run\n");
                return 1;
            }
        }
        // The reference: the same values written straight into the formed workbook's cells.
        const Spread direct = measure(runs, [&] {
            v += 1;
            platform::report::Workbook::UpdateGuard update(g.Workbook);
            platform::report::Worksheet &sheet = g.Workbook.worksheet(0);
            for (int i = 0; i < cells; ++i)
                sheet.setCellValue(i % 10, i / 10, platform::report::CellValue::number(v));
        });
        std::printf("HxGrid (%s): %d value cells: fill %.2f ms [%.2f .. %.2f] = %.1f %% of the 500 ms period; "
                    "values straight into the model %.2f ms [%.2f .. %.2f]; ratio %.2f\n",
                    kind, cells, fill.median, fill.low, fill.high, fill.median / 5, direct.median, direct.low, direct.high,
                    fill.median / direct.median);
        // A blink tick with 100 alarming cells.
        if (cells == 1000) {
            int n = 0;
            for (const auto &p : g.Passps())
                p->Alarming = n++ < 100;
            const Spread blink = measure(runs, [&] {
                g.SetBlinkPhase(!g.BlinkPhase());
                g.SetPasspValues();
            });
            std::printf("HxGrid (%s): a blink tick of 1 000 cells, 100 alarming: %.2f ms [%.2f .. %.2f]\n", kind,
                        blink.median, blink.low, blink.high);
        }
        if (cells == 5000) {
            platform::report::Workbook target;
            const Spread engine = measure(3, [&] {
                platform::report::GenerateRequest r;
                r.templ = &g.ReportTemplate;
                r.target = &target;
                r.hook = [](const QString &, platform::report::CellValue &) {};
                platform::report::generate(r);
            });
            std::printf("HxGrid (%s): forming a 5 000-term template %.1f ms [%.1f .. %.1f]; the engine with a hook "
                        "that does nothing %.1f ms [%.1f .. %.1f]; ratio %.2f\n",
                        kind, generate.median, generate.low, generate.high, engine.median, engine.low, engine.high,
                        generate.median / engine.median);
        }
    }
    hxgrid::ReleaseHxGridHost();
    return 0;
}
