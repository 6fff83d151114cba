// Load and save of one mimic with 500, 2 000 and 5 000 objects of the test package (XML, object
// creation, property restore; set-up mode) beside a plain pugixml parse and write of the same file
// and the bare construction of the same widgets; the rebuild of MnemoList.xml over 1 000 mimic
// files beside reading their heads with pugixml alone. Prints the times, the cost per object and
// the ratios (best of several rounds).
#include "BenchPackage.h"
#include "Globals.h"
#include "JVPaths.h"
#include "JVisionFakeHost.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "XmlFiles.h"

#include "Platform/SafeFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>

namespace {

// Runs f the given number of times and returns the shortest run in milliseconds, so that a round
// slowed by other load on the machine does not count. With rounds at 0 the start value 1e300 comes
// back.
double bestMs(int rounds, const std::function<void()> &f) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// The first index is the object kind, i % 3, that mimicText also hands to properties(). The two
// must keep the same order, or one class's properties end up under another class's ClassID.
const char *kClasses[3][2] = {{"{6F1A0C2E-3B44-4D5A-9E61-7A8B9C0D1E2F}", "TTestAllTypes"},
                              {"{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}", "TTestLamp"},
                              {"{C2D3E4F5-A6B7-4C8D-9E0F-1A2B3C4D5E6F}", "TTestScaled"}};

// Returns the class-specific tail of a Control element. ControlData and ControlXML follow the
// closed Properties element as its siblings. For kind 0 and i = 300 the text holds Int 300, Real
// 75 and a Passp that ends in 012C.
std::string properties(int kind, int i) {
    std::ostringstream p;
    if (kind == 0)
        p << "<Properties><Bool>True</Bool><Int>" << i << "</Int><Real>" << i * 0.25 << "</Real><Text>Объект " << i
          << "</Text><Alignment>taCenter</Alignment><Options>toFirst,toThird</Options><Color>255</Color>"
             "<Font.Charset>204</Font.Charset><Font.Color>0</Font.Color><Font.Name>Arial</Font.Name><Font.Size>10"
             "</Font.Size><Font.Style>fsBold</Font.Style><Passp>$01$01$00$"
          << QString::asprintf("%04X", i % 65535).toStdString()
          << "</Passp></Properties><ControlData Data=\"00FF7FA5\" />";
    else if (kind == 1)
        p << "<Properties><Caption>Лампа " << i << "</Caption><OnColor>65280</OnColor><Lit>False</Lit></Properties>";
    else
        p << "<Properties><Kind>skRound</Kind><Ratio>1.5</Ratio></Properties><ControlXML Mode=\"m\" />";
    return p.str();
}

// Builds a whole mimic as UTF-8 text. The object IDs are created anew on each call, so two calls
// with the same count differ in their IDs, while the text up to the first Control is identical.
std::string mimicText(int objects) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Mnemo ID=\"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}\"><Name>Bench"
         "</Name><BkColor>1</BkColor><Engineering>False</Engineering><Width>8000</Width><Height>8000</Height>"
         "<Controls>";
    // Objects lie in a grid of 80 columns, 100 apart across and 60 apart down. Object 4999 falls
    // in column 39, row 62, so at Left 3900 and Top 3720, which is still inside the 8000 x 8000
    // mimic.
    for (int i = 0; i < objects; ++i) {
        const int kind = i % 3;
        x << "<Control ClassID=\"" << kClasses[kind][0] << "\"><ID>"
          << QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString() << "</ID><Left>" << (i % 80) * 100
          << "</Left><Top>" << (i / 80) * 60 << "</Top><Width>40</Width><Height>20</Height><Name>O" << i << "</Name>"
          << properties(kind, i) << "</Control>";
    }
    x << "</Controls><Groups/></Mnemo>";
    return x.str();
}

} // namespace

int main(int argc, char **argv) {
    // Qt reads the platform name while QApplication is constructed, so this has to be set first;
    // the run then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    testing_support::FakeHost host;
    if (!loadBenchPackage(dir, host))
        return 1;

    std::printf("Mimic load and save (set-up mode), best of 3 rounds, ms\n");
    std::printf("%8s %9s %9s %9s %9s %9s %10s %10s %9s %9s\n", "objects", "load", "save", "parse", "write", "widgets",
                "load/obj", "save/obj", "load:ref", "save:ref");
    for (int n : {500, 2000, 5000}) {
        const QString file = dir.path() + "/Mnemos/3F2504E0-4F89-41D3-9A0C-0305E82C3301.xml";
        QDir().mkpath(dir.path() + "/Mnemos");
        platform::replaceFile(QFile::encodeName(file).toStdString(), mimicText(n));
        // Kept so that the save rounds below can put the generated text back.
        const std::string original = platform::readFile(QFile::encodeName(file).toStdString()).value();
        std::unique_ptr<TMnemo> loaded;
        // The mimic of the round before is destroyed first, so two never exist at once. The last
        // one stays in loaded for the save rounds.
        const double load = bestMs(3, [&] {
            loaded.reset();
            loaded = std::make_unique<TMnemo>(TGUID{});
            loaded->FileName = file;
            loaded->LoadFromXML();
        });
        // A load that dropped objects would look fast, so the run ends here unless all n objects
        // arrived.
        if (static_cast<int>(loaded->Objects.size()) != n) {
            std::fprintf(stderr, "%d of %d objects loaded\n", static_cast<int>(loaded->Objects.size()), n);
            return 1;
        }
        // Each round restores the generated file after saving, so every round starts from the same
        // file and the plain parse below reads the same text as the load did.
        const double save = bestMs(3, [&] {
            loaded->SaveToXML();
            platform::replaceFile(QFile::encodeName(file).toStdString(), original);
        });
        // Shared by the two measurements below: the parse must run first, because the write saves
        // the tree it left here.
        pugi::xml_document doc;
        const double parse = bestMs(3, [&] { jv::loadXmlFile(file, doc); });
        const double write = bestMs(3, [&] { jv::saveXmlFile(file, doc); });
        // The same widgets made and placed without the file: the class's constructor, a name, the
        // parent.
        const double widgets = bestMs(3, [&] {
            // Parent of all widgets of the round; its destructor deletes them at the end of the
            // lambda, inside the timed span.
            QWidget owner;
            for (int i = 0; i < n; ++i) {
                const TMOClass *cls = LoadedMOClasses().Item(i % 3);
                // newInstance finds only constructors marked Q_INVOKABLE, here one that takes a
                // QWidget pointer.
                QObject *o = cls->ClassRef->newInstance(Q_ARG(QWidget *, &owner));
                static_cast<QWidget *>(o)->setGeometry((i % 80) * 100, (i / 80) * 60, 40, 20);
                o->setObjectName(QStringLiteral("O%1").arg(i));
            }
        });
        loaded.reset();
        // Milliseconds times 1000 over n gives microseconds per object: 50 ms for 500 objects is
        // 100 us. The load is set against parse plus widgets, the save against the plain write
        // alone.
        std::printf("%8d %9.1f %9.1f %9.1f %9.1f %9.1f %8.1f us %8.1f us %9.2f %9.2f\n", n, load, save, parse, write,
                    widgets, load * 1000 / n, save * 1000 / n, load / (parse + widgets), save / write);
    }

    // The mimic list rebuilt from 1 000 mimic files.
    const QString mnemos = dir.path() + "/list/";
    QDir().mkpath(mnemos);
    for (int i = 0; i < 1000; ++i) {
        // The ID goes without braces into the file name; the Mnemo attribute below adds them by
        // hand.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        std::ostringstream x;
        // The head is written here and the objects are borrowed from mimicText(20). The offset is
        // searched in a second generated text, which works because everything before the first
        // Control is the same in both.
        x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Mnemo ID=\"{" << id.toStdString() << "}\"><Name>Мнемосхема " << i << "</Name><Comments>к " << i
          << "</Comments><BkColor>1</BkColor><Engineering>False</Engineering><Width>800</Width><Height>600</Height>"
             "<PopUp>False</PopUp><AutoLoad>False</AutoLoad><ParamList><JLPar>$01$01$00$0001</JLPar><JLPar>"
             "$01$DE$02$00A0</JLPar></ParamList><Controls>"
          << mimicText(20).substr(mimicText(20).find("<Control ")); // ends the mimic itself
        platform::replaceFile(QFile::encodeName(mnemos + id + ".xml").toStdString(), x.str());
    }
    pugi::xml_document list;
    // All three rounds fill the same document. The exit check expects exactly 1000 entries, so a
    // rebuild that added to the old content would give 3000 and fail.
    const double rebuild = bestMs(3, [&] { RebuildMnemoList(mnemos, list); });
    int heads = 0;
    // The counter restarts in each round, so the value checked at the end belongs to the last one.
    const double plain = bestMs(3, [&] {
        heads = 0;
        for (const QString &f : QDir(mnemos).entryList({"*.xml"}, QDir::Files, QDir::Name)) {
            pugi::xml_document d;
            if (!d.load_file(QFile::encodeName(mnemos + f).constData()))
                continue;
            pugi::xml_node root = d.document_element();
            // Adds 1 only for a file with both a non-empty Name and a ParamList.
            heads += !root.child("Name").text().empty() && root.child("ParamList");
        }
    });
    // With 1000 files, the total in milliseconds is also the microseconds per file, so rebuild is
    // printed twice without conversion.
    std::printf("\nMnemoList.xml rebuilt over 1000 mimic files: %.1f ms (%.1f us a file); heads read with pugixml "
                "alone: %.1f ms; ratio %.2f\n",
                rebuild, rebuild, plain, rebuild / plain);
    // host is a local of main, so the global setting is cleared while the object still exists.
    SetMOPackageHost(nullptr);
    // The exit code is 0 only if the plain reading and the rebuilt list both account for all 1000
    // files.
    return heads == 1000 && list.document_element().select_nodes("Mnemo").size() == 1000 ? 0 : 1;
}
