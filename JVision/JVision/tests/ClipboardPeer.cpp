// One running copy of the HMI's editor for the clipboard test between processes: it opens a mimic
// file in set-up mode with the test packages, then either copies every object and serves the
// clipboard until its input closes ("copy"), or pastes what the clipboard holds and saves the
// mimic ("paste"). Prints one line of what it did.
#include "Globals.h"
#include "JVPaths.h"
#include "JVisionFakeHost.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "MnemoEditor.h"
#include "MnemoObject.h"
#include "XmlFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    jv::setPackageFolder(QString::fromLocal8Bit(argv[2]));
    jv::setCatalogueFolder(QString::fromLocal8Bit(argv[3]));
    testing_support::FakeHost host;
    SetMOPackageHost(&host);
    jv::Program().AdjustMode = true;
    if (!LoadMOClassList())
        return 3;
    const QString file = QString::fromLocal8Bit(argv[4]);
    pugi::xml_document doc;
    if (!jv::loadXmlFile(file, doc))
        return 4;
    auto mimic = std::make_unique<TMnemo>(*jv::parseGuid(QString::fromUtf8(doc.document_element().attribute("ID").value())));
    mimic->FileName = file;
    if (!mimic->LoadFromXML())
        return 5;
    mimic->Scale = 1;
    mimic->resize(mimic->Width, mimic->Height);
    SetCurrentMnemo(mimic.get());
    int rc = 0;
    {
        TMnemoEditor editor(nullptr);
        editor.Sync();
        mimic->show();
        if (mode == QLatin1String("copy")) {
            editor.Designer.selectAll();
            editor.Copy();
            std::printf("copied %d\n", int(editor.SelectedObjects().size()));
            std::fflush(stdout);
            // Serves the clipboard until the test closes the input (or 30 s pass).
            QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
            QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
                char c;
                if (::read(STDIN_FILENO, &c, 1) <= 0)
                    app.quit();
            });
            QTimer::singleShot(30000, &app, &QApplication::quit);
            app.exec();
        } else {
            // The clipboard of the other copy arrives through the event loop.
            for (int i = 0; i < 200 && !editor.CanPaste(); ++i) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                ::usleep(10000);
            }
            const size_t before = mimic->Objects.size();
            editor.Paste();
            const size_t after = mimic->Objects.size();
            std::printf("pasted %d", int(after - before));
            for (size_t i = before; i < after; ++i)
                std::printf(" [%s]", mimic->Objects[i]->Name.toUtf8().constData());
            std::printf("\n");
            rc = after > before && mimic->SaveToXML() ? 0 : 6;
        }
    }
    SetCurrentMnemo(nullptr);
    mimic.reset();
    DeinitAllMOBPLs();
    SetMOPackageHost(nullptr);
    return rc;
}
