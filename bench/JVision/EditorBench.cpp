// The editor of set-up mode, in one run on a mimic of the test package:
//  - select all on 5 000 objects and move the selection by ten pixels with the mouse (the
//    designer's pass, then the editor's modified handler with its undo step) beside setting the
//    same controls' geometry in a bare loop;
//  - undo of a delete of 2 000 objects beside loading the same objects from a mimic file.
// Prints the times and the ratios (best of several rounds).
#include "BenchPackage.h"
#include "Globals.h"
#include "JVPaths.h"
#include "JVisionFakeHost.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "MnemoEditor.h"
#include "MnemoObject.h"

#include "Platform/SafeFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>

namespace {

// Gives the shortest of the rounds, the one least disturbed by other work on the machine. Each
// round calls before() outside the timing to set up what f() uses up. With no rounds the starting
// value 1e300 would come back.
double bestMs(int rounds, const std::function<void()> &before, const std::function<void()> &f) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        before();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// Lamps of the test package on a grid, 20 x 10 pixels each.
std::string mimicText(int objects) {
    std::ostringstream x;
    x << "<Mnemo ID=\"{3F2504E0-4F89-41D3-9A0C-0305E82C3302}\"><Name>Bench</Name><BkColor>1</BkColor>"
         "<Engineering>False</Engineering><Width>4000</Width><Height>4000</Height><Controls>";
    // A hundred lamps to a row, 30 pixels apart across and 15 down, so none overlap: i = 250
    // stands at left 1500, top 30. Even 5 000 of them end at row 49, top 735, well inside the 4000
    // x 4000 mimic.
    for (int i = 0; i < objects; ++i)
        x << "<Control ClassID=\"{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}\"><ID>"
          << QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString() << "</ID><Left>" << (i % 100) * 30
          << "</Left><Top>" << (i / 100) * 15 << "</Top><Width>20</Width><Height>10</Height><Name>Л" << i
          << "</Name><Properties><Caption>Лампа " << i << "</Caption><OnColor>65280</OnColor><Lit>False</Lit>"
          << "</Properties></Control>";
    x << "</Controls><Groups/></Mnemo>";
    return x.str();
}

std::unique_ptr<TMnemo> loadMimic(const QString &file) {
    auto m = std::make_unique<TMnemo>(TGUID{});
    // LoadFromXML takes no argument, so the file name has to be set before it is called.
    m->FileName = file;
    m->LoadFromXML();
    m->Scale = 1;
    m->resize(4000, 4000);
    return m;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    testing_support::FakeHost host;
    if (!loadBenchPackage(dir, host))
        return 1;
    QDir().mkpath(dir.path() + "/Mnemos");
    // The file name is the ID written by mimicText, without its braces. Both parts of the
    // benchmark write their own content to this one file.
    const QString file = dir.path() + "/Mnemos/3F2504E0-4F89-41D3-9A0C-0305E82C3302.xml";
    int rc = 0;

    {
        platform::replaceFile(QFile::encodeName(file).toStdString(), mimicText(5000));
        std::unique_ptr<TMnemo> m = loadMimic(file);
        // The mimic is made current before the editor is created and synchronised. The editor is
        // declared after m and is therefore destroyed before it.
        SetCurrentMnemo(m.get());
        TMnemoEditor editor(nullptr);
        editor.Sync();
        m->show();
        editor.Designer.selectAll();
        // With a partial selection the designer would move fewer objects than the figure claims,
        // so the program stops here.
        if (editor.SelectedObjects().size() != 5000) {
            std::fprintf(stderr, "%d of 5000 selected\n", int(editor.SelectedObjects().size()));
            return 1;
        }
        const QList<QWidget *> controls = editor.SelectedControls();
        // The point is in the coordinates of the controls' parent, while the mouse events go to
        // the mimic.
        const QPoint grip = controls.front()->geometry().center();
        const double designer = bestMs(5, [] {}, [&] {
            QTest::mousePress(m.get(), Qt::LeftButton, {}, grip);
            QTest::mouseMove(m.get(), grip + QPoint(10, 0));
            QTest::mouseRelease(m.get(), Qt::LeftButton, {}, grip + QPoint(10, 0));
        });
        // The same controls are moved by the same distance with setGeometry alone, going on from
        // where the designer left them.
        const double bare = bestMs(5, [] {}, [&] {
            for (QWidget *w : controls)
                w->setGeometry(w->x() + 10, w->y(), w->width(), w->height());
        });
        // Five drags must have left five undo steps and carried the first object at least 5 * 10 =
        // 50 pixels. As the test follows the bare loop, it also shows that the loop added no step.
        // A failure changes the exit code, but the figures are still printed.
        if (m->Undo.Count() != 5 || editor.SelectedObjects().front()->BaseLeft < 50)
            rc = 1;
        std::printf("Select all and move by 10 px, 5000 objects, best of 5, ms\n");
        std::printf("  designer pass with its undo step: %8.1f\n  bare geometry loop:               %8.1f\n"
                    "  ratio designer : bare             %8.2f\n",
                    designer, bare, designer / bare);
        editor.Designer.clearSelection();
        m->hide();
        SetCurrentMnemo(nullptr);
    }
    {
        platform::replaceFile(QFile::encodeName(file).toStdString(), mimicText(2000));
        std::unique_ptr<TMnemo> m = loadMimic(file);
        SetCurrentMnemo(m.get());
        TMnemoEditor editor(nullptr);
        editor.Sync();
        // The selection and the delete are the untimed preparation and only the undo is measured.
        // Each undo brings the objects back, which gives the next round something to delete.
        const double undo = bestMs(
            3,
            [&] {
                editor.Designer.selectAll();
                editor.Delete();
            },
            [&] { editor.Undo(); });
        // After the last undo all 2 000 objects must be back, otherwise the time was not that of a
        // full restore.
        if (m->Objects.size() != 2000)
            rc = 1;
        std::unique_ptr<TMnemo> other;
        // The previous mimic is released before the clock starts; otherwise the assignment would
        // destroy it within the timed part.
        const double load = bestMs(3, [&] { other.reset(); }, [&] { other = loadMimic(file); });
        std::printf("\nDelete of 2000 objects undone beside loading them from the mimic file, best of 3, ms\n");
        std::printf("  undo of the delete:   %8.1f\n  load from the file:   %8.1f\n  ratio undo : load     %8.2f\n",
                    undo, load, undo / load);
        // The loaded copy is destroyed here, while the package host is still set.
        other.reset();
        SetCurrentMnemo(nullptr);
    }
    // The host is a local of main, so it is withdrawn before it goes out of scope.
    SetMOPackageHost(nullptr);
    return rc;
}
