// The project tree, pop-up mimics, backgrounds, the host's mimic services, history view and the
// main window's modes, on the fixture project with the real libraries.
#include "WorkModeTest.h"

#include "JVSettings.h"
#include "MnemoPlayback.h"
#include "PopUpMnemo.h"
#include "ProjectOptions.h"
#include "Screenshot.h"

#include "Platform/MessageBox.h"

#include <QAction>
#include "Platform/ModuleLoader.h"
#include <cmath>
#include <cstring>
#include <QLabel>
#include "Platform/Settings.h"
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QMenu>
#include <QToolButton>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTest>
#include <iostream>

using namespace wmtest;

namespace {

QString mnemoFile(const WorkProject &w, int n) {
    return QString::fromStdString(w.project.path(("JVision/Mnemos/" + guidOf(n).mid(1, 36) + ".xml").toStdString()));
}

QString listFile(const WorkProject &w) {
    return QString::fromStdString(w.project.path("JVision/Mnemos/MnemoList.xml"));
}

// A list: root children A (branch: Inner (branch: M1 abc), M2 pop-up), M3, Empty (branch).
void writeList(WorkProject &w) {
    auto entry = [](int n, const char *name, bool popUp) {
        return QString("<Mnemo ID=\"%1\"><Name>%2</Name><Comments/><Engineering>False</Engineering><PopUp>%3</PopUp>"
                       "<AutoLoad>False</AutoLoad><ParamList/></Mnemo>")
            .arg(guidOf(n).mid(1, 36), QString::fromUtf8(name), popUp ? "True" : "False");
    };
    const QString list = "<MnemoList><Branch Name=\"Внешняя\"><Branch Name=\"Внутренняя\">" + entry(1, "Котёл ABC", false) +
                         "</Branch>" + entry(2, "Всплывающая", true) + "</Branch>" + entry(3, "Насосная", false) +
                         "<Branch Name=\"Пустая\"/></MnemoList>";
    w.project.writeText("JVision/Mnemos/MnemoList.xml", list.toStdString(), true);
}

void addThree(WorkProject &w) {
    w.addMimic({guidOf(1), "Котёл ABC", {{guidOf(101), "c", "$00$01$01$0001", 0}}, {}, {}});
    w.addMimic({guidOf(2), "Всплывающая", {{guidOf(201), "c", "$00$01$01$0001", 0}}, "<PopUp>True</PopUp>", {}});
    w.addMimic({guidOf(3), "Насосная", {{guidOf(301), "c", "$00$01$01$0001", 0}}, {}, {}});
    writeList(w);
}

QStringList visibleTexts() {
    QStringList out;
    for (QTreeWidgetItem *i : TreeItemsInOrder(ProjectTreeForm()->TreeView))
        out << i->text(0);
    return out;
}

TGUID gid(int n) { return *jv::parseGuid(guidOf(n)); }
int prop(QObject *o, const char *name) { return o ? o->property(name).toInt() : -1; }

} // namespace

TEST(WorkModeTree, WorkAndSetUpViewsFilterAndSearch) {
    WorkProject w;
    addThree(w);
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    TProjectTreeForm *tree = ProjectTreeForm();
    // Work mode: no pop-up mimic, no empty branch.
    EXPECT_EQ(visibleTexts(), (QStringList{"Test project", "Внешняя", "Внутренняя", "Котёл ABC", "Насосная"}));
    // The filter keeps matching names in any letter case, with their branches.
    tree->FiltrBox->setEditText("abc");
    tree->ApplyFilter();
    EXPECT_EQ(visibleTexts(), (QStringList{"Test project", "Внешняя", "Внутренняя", "Котёл ABC"}));
    tree->FiltrBox->setEditText(QString());
    tree->ApplyFilter();

    // The host's look-ups answer from the complete tree.
    QString name;
    JVControl()->GetFullMnemoName(gid(1), name);
    EXPECT_EQ(name, QStringLiteral("Внешняя\\Внутренняя\\Котёл ABC"));
    JVControl()->GetFullMnemoName(gid(3), name);
    EXPECT_EQ(name, QStringLiteral("Насосная"));
    JVControl()->GetFullMnemoName(gid(77), name);
    EXPECT_EQ(name, QStringLiteral("Нет мнемосхемы с таким идентификатором"));
    EXPECT_TRUE(JVControl()->IsPopUpMnemo(gid(2)));
    TGUID next, prev;
    JVControl()->GetNextMnemo(gid(1), next);
    EXPECT_EQ(next, gid(3)); // the pop-up and the branches are skipped
    JVControl()->GetNextMnemo(gid(3), next);
    EXPECT_EQ(next, TGUID{});
    JVControl()->GetPrevMnemo(gid(1), prev);
    EXPECT_EQ(prev, TGUID{});

    // Nothing changed: MnemoList.xml is not written at the switches.
    const QDateTime written = QFileInfo(listFile(w)).lastModified();
    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(jv::Program().AdjustMode);
    EXPECT_EQ(visibleTexts(),
              (QStringList{"Test project", "Внешняя", "Внутренняя", "Котёл ABC", "Всплывающая", "Насосная", "Пустая"}));
    // Search goes round once from the last found node.
    tree->LastFoundIndex = 5;
    tree->SearchNext("котёл");
    EXPECT_EQ(tree->TreeView->currentItem()->text(0), QStringLiteral("Котёл ABC"));
    tree->SearchNext("нет такого");
    EXPECT_EQ(tree->TreeView->currentItem()->text(0), QStringLiteral("Котёл ABC"));
    // A pop-up mimic opened from a host in set-up mode shows in the main window.
    JVControl()->GoToMnemo(gid(2));
    EXPECT_EQ(CurrentMnemo(), w.mimic(2));
    EXPECT_TRUE(PopUpMnemoList().isEmpty());
    w.form->AdjustModeActionExecute();
    ASSERT_FALSE(jv::Program().AdjustMode);
    EXPECT_EQ(QFileInfo(listFile(w)).lastModified(), written);
    EXPECT_FALSE(QFileInfo::exists(listFile(w).replace(".xml", ".~xml")));
    std::cout << "screenshot: " << testing_support::grabToPng(tree, "JVision_project_tree_floating") << std::endl;
}

TEST(WorkModeTree, EditingTheTreeInSetUpMode) {
    WorkProject w;
    addThree(w);
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    TProjectTreeForm *tree = ProjectTreeForm();
    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(jv::Program().AdjustMode);
    auto select = [&](const QString &text) {
        for (QTreeWidgetItem *i : TreeItemsInOrder(tree->TreeView))
            if (i->text(0) == text) {
                tree->TreeView->setCurrentItem(i);
                return i;
            }
        return static_cast<QTreeWidgetItem *>(nullptr);
    };

    // Copy: the marker and the file as it stands on disk.
    select("Насосная");
    tree->CopySelected();
    QFile f(mnemoFile(w, 3));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("<!-- JVision Mnemo -->") + QString::fromUtf8(f.readAll()));

    // A paste whose dialog is cancelled, and a paste of a broken text, leave no file behind.
    const int files = QDir(QString::fromStdString(w.project.path("JVision/Mnemos"))).entryList({"*.xml"}).size();
    TProjectTreeForm::MnemoPropertiesDialog() = [](TMnemo *, bool) { return false; };
    EXPECT_TRUE(tree->PasteFromClipboard());
    {
        // The failed paste tells why, and the tree is as it was.
        jvtest::LogLines log;
        QTreeWidgetItem *before = select("Насосная");
        QGuiApplication::clipboard()->setText("<!-- JVision Mnemo --><Mnemo><Name>x</Name><Broken");
        EXPECT_FALSE(tree->PasteFromClipboard());
        EXPECT_TRUE(log.contains("Не удалось вставить мнемосхему из буфера обмена: текст в буфере обмена не является "
                                 "мнемосхемой"));
        EXPECT_EQ(tree->TreeView->currentItem(), before);
        EXPECT_EQ(MnemoList().Count(), 3);
    }
    // A well-formed mimic above 16 MiB is refused before parsing.
    {
        jvtest::LogLines log;
        QGuiApplication::clipboard()->setText("<!-- JVision Mnemo --><Mnemo><Name>Большая</Name><Comments>" +
                                              QString(16 * 1024 * 1024, 'x') + "</Comments></Mnemo>");
        EXPECT_FALSE(tree->PasteFromClipboard());
        EXPECT_TRUE(log.contains("Слишком большой текст в буфере обмена"));
        EXPECT_EQ(MnemoList().Count(), 3);
    }
    EXPECT_EQ(QDir(QString::fromStdString(w.project.path("JVision/Mnemos"))).entryList({"*.xml"}).size(), files);
    // A confirmed paste: a copy with a new ID and its own file.
    tree->TreeView->setCurrentItem(select("Насосная"));
    tree->CopySelected();
    TProjectTreeForm::MnemoPropertiesDialog() = [](TMnemo *, bool) { return true; };
    EXPECT_TRUE(tree->PasteFromClipboard());
    EXPECT_TRUE(select("Копия Насосная"));
    EXPECT_EQ(MnemoList().Count(), 4);
    TProjectTreeForm::MnemoPropertiesDialog() = {};

    // Drag and drop rules: not the root, not into its own subtree.
    QTreeWidgetItem *outer = select("Внешняя"), *inner = select("Внутренняя"), *root = tree->TreeView->topLevelItem(0);
    EXPECT_FALSE(tree->CanDrop(root, outer));
    EXPECT_FALSE(tree->CanDrop(outer, inner));
    EXPECT_FALSE(tree->CanDrop(inner, outer)); // the node just before it
    QTreeWidgetItem *pump = select("Насосная");
    ASSERT_TRUE(tree->CanDrop(pump, inner));
    tree->DropOn(pump, inner);
    EXPECT_EQ(pump->parent(), inner);

    // Delete: with the question answered No nothing goes; without the question at once.
    JVSettings().MnemoDeleteConfirm = true;
    select("Насосная");
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    tree->DeleteSelected();
    EXPECT_TRUE(QFileInfo::exists(mnemoFile(w, 3)));
    JVSettings().MnemoDeleteConfirm = false;
    select("Насосная");
    tree->DeleteSelected();
    EXPECT_FALSE(QFileInfo::exists(mnemoFile(w, 3)));
    EXPECT_FALSE(select("Насосная"));
    // Cut: on the clipboard and out of the tree.
    select("Котёл ABC");
    tree->CutSelected();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("<!-- JVision Mnemo -->"));
    EXPECT_FALSE(select("Котёл ABC"));
    JVSettings().MnemoDeleteConfirm = true;
    platform::clearMessageAnswers();

    // Back to work mode: the list and its copy are written.
    w.form->AdjustModeActionExecute();
    EXPECT_TRUE(QFileInfo::exists(listFile(w).replace(".xml", ".~xml")));
    QFile list(listFile(w));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray text = list.readAll();
    EXPECT_TRUE(text.contains("Копия Насосная"));
    EXPECT_FALSE(text.contains("Котёл ABC"));
    const auto adjust = w.waitForEvents("Zolvar_Adjust", 4);
    EXPECT_GE(adjust.size(), 4u);
}

TEST(WorkModeTree, PopUpMimics) {
    WorkProject w;
    w.addMimic({guidOf(1), "Окно", {{guidOf(101), "c", "$00$01$01$0001", 0}}, "<PopUp>True</PopUp>", {}});
    w.addMimic({guidOf(2), "По центру", {}, "<PopUp>True</PopUp><ScreenCenter>True</ScreenCenter>", {}});
    w.addMimic({guidOf(3), "Во весь экран", {}, "<PopUp>True</PopUp><PopUpMax>True</PopUpMax>", {}});
    w.addMimic({guidOf(4), "Пропавшая", {}, "<PopUp>True</PopUp>", {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    JVControl()->GoToMnemo(gid(1));
    ASSERT_EQ(PopUpMnemoList().size(), 1);
    TPopUpMnemoForm *form = PopUpMnemoList().first();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Окно"));
    EXPECT_EQ(form->size(), QSize(400, 300));
    std::cout << "screenshot: " << testing_support::grabToPng(form, "JVision_popup_mimic") << std::endl;
    // Opened again: only raised.
    JVControl()->GoToMnemo(gid(1));
    EXPECT_EQ(PopUpMnemoList().size(), 1);
    form->move(40, 50);
    JVControl()->ClosePopUpMnemo(gid(1));
    EXPECT_TRUE(PopUpMnemoList().isEmpty());
    EXPECT_FALSE(w.mimic(1)->IsLoaded());
    pugi::xml_node place = ExtensionSettingsNode("PopUpMnemos").child(("GUID_" + guidOf(1).mid(1, 36)).toUtf8().constData());
    ASSERT_TRUE(place);
    EXPECT_EQ(place.child("L").text().as_int(), 40);
    EXPECT_EQ(place.child("T").text().as_int(), 50);
    JVControl()->GoToMnemo(gid(1));
    EXPECT_EQ(PopUpMnemoList().first()->pos(), QPoint(40, 50));
    JVControl()->CloseAllPopUpMnemosExcept(TGUID{});

    // Centred ones never store a place.
    JVControl()->GoToMnemo(gid(2));
    JVControl()->ClosePopUpMnemo(gid(2));
    EXPECT_FALSE(ExtensionSettingsNode("PopUpMnemos").child(("GUID_" + guidOf(2).mid(1, 36)).toUtf8().constData()));
    // Full screen, above the maximum scale.
    JVControl()->GoToMnemo(gid(3));
    ASSERT_EQ(PopUpMnemoList().size(), 1);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_DOUBLE_EQ(w.mimic(3)->Scale, std::min(screen.width() / 400.0, screen.height() / 300.0));
    JVControl()->CloseAllPopUpMnemosExcept(TGUID{});
    // A file that does not load: the errors window once, no pop-up window left.
    TMnemo *bad = MnemoList().Find(gid(4));
    ASSERT_TRUE(bad);
    QFile::remove(mnemoFile(w, 4)); // the file went after the open
    delete LastMnemoLoadErrorsForm();
    JVControl()->GoToMnemo(gid(4));
    EXPECT_TRUE(PopUpMnemoList().isEmpty());
    ASSERT_TRUE(LastMnemoLoadErrorsForm());
    std::cout << "screenshot: " << testing_support::grabToPng(LastMnemoLoadErrorsForm(), "JVision_load_errors") << std::endl;
}

// A 24-bit PCX of the picture: three planes a line, run-length coded.
static void writePcx24(const QString &path, const QImage &img) {
    QByteArray out(128, '\0');
    auto put16 = [&](int at, int v) {
        out[at] = char(v & 0xFF);
        out[at + 1] = char(v >> 8);
    };
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(8, img.width() - 1);
    put16(10, img.height() - 1);
    out[65] = 3;
    const int bytesPerLine = (img.width() + 1) & ~1;
    put16(66, bytesPerLine);
    put16(68, 1);
    for (int y = 0; y < img.height(); ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < bytesPerLine; ++x) {
                const QRgb p = x < img.width() ? img.pixel(x, y) : 0;
                const uchar b = uchar(plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p));
                if (b >= 0xC0)
                    out += char(0xC1);
                out += char(b);
            }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out);
}

TEST(WorkModeTree, Backgrounds) {
    WorkProject w;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 10));
    w.project.makeFolder("JVision/Backgrounds");
    picture.save(QString::fromStdString(w.project.path("JVision/Backgrounds/fon.jpg")), "JPG", 100);
    w.project.writeText("JVision/Backgrounds/fon.emf", " EMF", false);
    writePcx24(QString::fromStdString(w.project.path("JVision/Backgrounds/fon.pcx")), picture);
    QProcess wmf;
    wmf.start("python3", {PICTURE_TOOLS, "wmf", QString::fromStdString(w.project.path("JVision/Backgrounds/fon.wmf"))});
    ASSERT_TRUE(wmf.waitForFinished(60000) && wmf.exitCode() == 0);
    w.addMimic({guidOf(1), "Фон", {}, "<BkFileName>fon.jpg</BkFileName>", {}});
    w.addMimic({guidOf(2), "Растянутый", {}, "<BkFileName>fon.jpg</BkFileName><StretchBk>True</StretchBk>", {}});
    w.addMimic({guidOf(3), "Мозаика", {}, "<BkFileName>fon.jpg</BkFileName><TileBk>True</TileBk>", {}});
    w.addMimic({guidOf(4), "EMF", {}, "<BkFileName>fon.emf</BkFileName>", {}});
    w.addMimic({guidOf(5), "Чужой путь", {}, "<BkFileName>../../Project.vpr</BkFileName>", {}});
    w.addMimic({guidOf(6), "PCX", {}, "<BkFileName>fon.pcx</BkFileName>", {}});
    w.addMimic({guidOf(7), "WMF", {}, "<BkFileName>fon.wmf</BkFileName>", {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    auto pixel = [](TMnemo *m, int x, int y) { return QColor(m->Buffer.pixel(x, y)); };
    auto reddish = [](QColor c) { return c.red() > 150 && c.green() < 80; };
    auto show = [&](int n) {
        ProjectTreeForm()->TryShowMnemo(gid(n));
        return w.mimic(n);
    };
    // Centred: red in the middle, the white mimic colour at the corner.
    TMnemo *m = show(1);
    EXPECT_TRUE(reddish(pixel(m, 200, 150)));
    EXPECT_EQ(pixel(m, 2, 2), QColor(Qt::white));
    m = show(2);
    EXPECT_TRUE(reddish(pixel(m, 2, 2)));
    m = show(3);
    EXPECT_TRUE(reddish(pixel(m, 2, 2)));
    EXPECT_TRUE(reddish(pixel(m, 398, 298)));
    // EMF is refused with the loader's text; a path out of the folder takes the failure path.
    jvtest::LogLines log;
    m = show(4);
    EXPECT_TRUE(log.contains("Ошибка при загрузке фонового изображения ("));
    EXPECT_TRUE(m->BkPicture.isNull());
    EXPECT_EQ(pixel(m, 200, 150), QColor(Qt::white));
    m = show(5);
    EXPECT_TRUE(m->BkPicture.isNull());
    // PCX by the project's reader, WMF drawn at its own size (200 x 100: red box left, blue
    // ellipse right), both centred.
    m = show(6);
    EXPECT_EQ(m->BkPicture.size(), QSize(40, 30));
    EXPECT_TRUE(reddish(pixel(m, 200, 150)));
    EXPECT_EQ(pixel(m, 2, 2), QColor(Qt::white));
    m = show(7);
    ASSERT_EQ(m->BkPicture.size(), QSize(200, 100));
    EXPECT_TRUE(reddish(pixel(m, 150, 150)));
    const QColor blue = pixel(m, 250, 150);
    EXPECT_TRUE(blue.blue() > 150 && blue.red() < 80) << blue.name().toStdString();
    EXPECT_EQ(pixel(m, 2, 2), QColor(Qt::white));
}

TEST(WorkModeTree, HostServicesAndPlayback) {
    WorkProject w;
    w.writeOptions("DisablePlayback=0\r\nPlaybackAny=0\r\nPlaybackPasspHead=$00$01$01$0001");
    w.addMimic({guidOf(1), "A", {{guidOf(101), "c", "$00$01$01$0001", 0}}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    T_JVControl *host = JVControl();
    ProjectTreeForm()->TryShowMnemo(gid(1));
    TMnemo *m = w.mimic(1);
    QObject *c = w.counter(m, 0);
    ASSERT_TRUE(waitFor([&] { return prop(c, "LastState") == 0; }));

    // A settings node is made on first access; the folder ends with "/".
    pugi::xml_node node;
    host->GetSettingsXMLNodeIntf("Новое", node);
    EXPECT_TRUE(node);
    QString folder;
    host->GetProjectFolder(folder);
    EXPECT_TRUE(folder.endsWith('/'));
    // Only a group this process opened may be cleared, never the program's own.
    EXPECT_FALSE(host->ClearUserEventsGroup(jv::Program().ControlGroup));
    EXPECT_FALSE(host->ClearUserEventsGroup(12345));
    const int32_t mine = host->OpenUserEventsGroup("ObjectGroup", "Группа объекта");
    ASSERT_GE(mine, 0);
    EXPECT_TRUE(host->ClearUserEventsGroup(mine));

    // Playback through the host leaves the program's history-view flag alone.
    host->SetPlaybackDateTime(jv::NowDateTime());
    EXPECT_EQ(m->PlaybackThread(), nullptr);
    host->StartPlaybackMode();
    EXPECT_FALSE(host->IsPlaybackMode());
    ASSERT_NE(m->PlaybackThread(), nullptr);
    // The project has no archive: every passport is missing there (252).
    ASSERT_TRUE(waitFor([&] { return prop(c, "LastState") == 252; }));
    EXPECT_EQ(prop(c, "PlaybackChanges"), 1);
    host->StopPlaybackMode();
    EXPECT_EQ(m->PlaybackThread(), nullptr);
    TPassp s{};
    jv::copyRecordState(m->Records().Active().front(), s);
    EXPECT_TRUE(s.State == 254 || s.State == 0);
    ASSERT_TRUE(waitFor([&] { return prop(c, "LastState") == 0; }));

    // Without PlaybackAny and no sample of the reference passport, history view is not entered.
    w.form->PlaybackModeActionExecute();
    EXPECT_FALSE(jv::Program().PlaybackMode);
    EXPECT_FALSE(w.form->PlaybackModeAction->isChecked());
}

TEST(WorkModeTree, ModesAndCommands) {
    WorkProject w;
    w.writeOptions("DisableSomeHotKeysInWorkMode=1");
    w.addMimic({guidOf(1), "A", {}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    ProjectTreeForm()->TryShowMnemo(gid(1));
    TMnemo *m = w.mimic(1);
    // F3, F7, F8, F9 and F10 have no keys in work mode, and have them in set-up mode.
    EXPECT_TRUE(w.form->ProjectTreeAction->shortcut().isEmpty());
    EXPECT_TRUE(w.form->MagnifierToolBarAction->shortcut().isEmpty());
    // Zoom at scale 1 without scroll bars: out and 100% disabled, in enabled.
    w.form->UpdateZoomActions();
    EXPECT_DOUBLE_EQ(m->Scale, 1.0);
    EXPECT_TRUE(w.form->ZoomInAction->isEnabled());
    EXPECT_FALSE(w.form->ZoomOutAction->isEnabled());
    EXPECT_FALSE(w.form->Zoom100Action->isEnabled());
    EXPECT_TRUE(w.form->ZoomFitAction->isEnabled());
    w.form->Zoom(0);
    EXPECT_DOUBLE_EQ(m->Scale, 1.5);
    EXPECT_EQ(w.form->CurrentScaleLabel->text(), QStringLiteral("150%"));
    w.form->Zoom(2);
    EXPECT_DOUBLE_EQ(m->Scale, 1.0);

    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(jv::Program().AdjustMode);
    EXPECT_EQ(w.form->ProjectTreeAction->shortcut(), QKeySequence("F3"));
    EXPECT_TRUE(w.form->windowTitle().contains(" (Режим настройки)"));
    // Leaving set-up mode with unsaved changes and Cancel keeps set-up mode.
    m->Modified = true;
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    w.form->AdjustModeActionExecute();
    EXPECT_TRUE(jv::Program().AdjustMode);
    m->Modified = false;
    w.form->AdjustModeActionExecute();
    EXPECT_FALSE(jv::Program().AdjustMode);
    const auto adjust = w.waitForEvents("Zolvar_Adjust", 2);
    ASSERT_GE(adjust.size(), 2u);
    EXPECT_EQ(adjust[0], "Программа переведена в режим настройки / Админ");
    EXPECT_EQ(adjust[1], "Программа возвращена в рабочий режим / Админ");

    // The close query: no during the start, a question while a write waits.
    jv::Program().StartupComplete = false;
    EXPECT_FALSE(w.form->CloseQuery());
    jv::Program().StartupComplete = true;
    jv::Program().WriteInProgress = true;
    platform::clearMessageAnswers();
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    const int asked = platform::messageBoxesAsked();
    EXPECT_FALSE(w.form->CloseQuery());
    EXPECT_EQ(platform::messageBoxesAsked(), asked + 1);
    jv::Program().WriteInProgress = false;
    platform::clearMessageAnswers();
}

TEST(WorkModeTree, AMinimisedWindowStartsNormal) {
    WorkProject w;
    w.addMimic({guidOf(1), "A", {}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    w.form->showMinimized();
    w.form->close();
    platform::RegistryKey key(QString::fromLatin1(kJVisionRegistryKey) + "\\MainWindow");
    EXPECT_EQ(key.readInteger("ShowState", -1), 1);
    w.form.reset();
    w.form = std::make_unique<TMainForm>();
    w.form->StartTimer.stop();
    EXPECT_FALSE(w.form->windowState() & Qt::WindowMinimized);
}

TEST(WorkModeHost, ArchiveCallsReachTheReaderAsGiven) {
    CreateJVControl(std::string(VERAN_BIN_DIR) + "/testmods/none/AlarmClient.so");
    ASSERT_TRUE(TPR_access_DLL::BindTprAccessFrom(std::string(VERAN_BIN_DIR) + "/testmods/jvision_tpr_record/TPR_access.so"));
    platform::Module stub;
    ASSERT_TRUE(stub.load(std::string(VERAN_BIN_DIR) + "/testmods/jvision_tpr_record/TPR_access.so"));
    auto last = stub.function<int32_t (*)(int32_t)>("STUBLASTCALL");
    ASSERT_TRUE(last);
    // A controller passport reaches the reader with its group.
    const TPasspHead controller{0, 222, 9, 6};
    TDBParamRef ref{nullptr, 0};
    JVControl()->GetDBParamByPasspEx(&controller, ref);
    EXPECT_EQ(last(-1), 9);
    // The 15 sample bytes and a 16th of 0.
    TArchiveSample sample;
    std::memset(&sample, 0xAB, sizeof sample);
    EXPECT_EQ(JVControl()->AddSampleUTC("БД", 1, 46000.5, sample), 0);
    EXPECT_EQ(last(0), 0xAB);
    EXPECT_EQ(last(14), 0xAB);
    EXPECT_EQ(last(15), 0);
    TPR_access_DLL::UnbindTprAccess();
    FreeJVControl();
}

TEST(WorkModeTree, HistoryViewAndTheDockedTree) {
    WorkProject w;
    w.writeOptions("DisablePlayback=0\r\nPlaybackAny=1\r\nPlaybackToolBarVisible=1");
    w.addMimic({guidOf(1), "A", {{guidOf(101), "c", "$00$01$01$0001", 0}}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    ProjectTreeForm()->TryShowMnemo(gid(1));
    TMnemo *m = w.mimic(1);
    QObject *c = w.counter(m, 0);
    ASSERT_TRUE(waitFor([&] { return prop(c, "LastState") == 0; }));
    w.form->PlaybackModeActionExecute();
    ASSERT_TRUE(jv::Program().PlaybackMode);
    EXPECT_TRUE(JVControl()->IsPlaybackMode());
    EXPECT_TRUE(w.form->PlaybackBackAction->isEnabled());
    ASSERT_TRUE(waitFor([&] { return prop(c, "LastState") == 252; }));
    // A moment in the future becomes now.
    const double now = jv::NowDateTime();
    w.form->SetPlaybackMoment(now + 1);
    EXPECT_LE(jv::Program().PlaybackMoment, jv::NowDateTime());
    EXPECT_GE(jv::Program().PlaybackMoment, now);
    std::cout << "screenshot: " << testing_support::grabToPng(w.form.get(), "JVision_history_view") << std::endl;
    // Leaving: the records say "not polled yet" until the next poll answers.
    w.form->PlaybackModeActionExecute();
    EXPECT_FALSE(jv::Program().PlaybackMode);
    ASSERT_TRUE(waitFor([&] { return prop(c, "LastState") == 0; }));

    ProjectTreeForm()->Dock(true);
    w.form->ToggleProjectTree(true);
    EXPECT_EQ(ProjectTreeForm()->parentWidget(), w.form->RightPanel);
    EXPECT_TRUE(w.form->RightPanel->isVisible());
    EXPECT_TRUE(ProjectTreeForm()->TreeView->currentItem()->font(0).bold());
    std::cout << "screenshot: " << testing_support::grabToPng(w.form.get(), "JVision_project_tree_docked") << std::endl;
    ProjectTreeForm()->Dock(false);
}

TEST(WorkModeTree, RebootRequestAndAMimicOfSizeZero) {
    WorkProject w;
    w.addMimic({guidOf(1), "Ноль", {}, "<Width>0</Width><Height>0</Height>", {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    // A fit of a mimic whose file says 0 x 0 takes 1 x 1 as its base size.
    ProjectTreeForm()->TryShowMnemo(gid(1));
    TMnemo *m = w.mimic(1);
    ASSERT_EQ(CurrentMnemo(), m);
    m->SetScale(0);
    EXPECT_TRUE(std::isfinite(m->Scale));
    EXPECT_GT(m->Scale, 0);

    // The reboot: refused with the close, kept when the close goes ahead; logind is never called here.
    int calls = 0;
    RebootCall() = [&calls] {
        ++calls;
        return true;
    };
    jv::Program().WriteInProgress = true;
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    JVControl()->RebootWindows();
    EXPECT_FALSE(w.form->RebootRequested);
    EXPECT_TRUE(w.form->isVisible());
    jv::Program().WriteInProgress = false;
    platform::clearMessageAnswers();
    JVControl()->RebootWindows();
    EXPECT_TRUE(w.form->RebootRequested);
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_EQ(calls, 0); // only after the program has ended
    EXPECT_TRUE(RebootSystem());
    EXPECT_EQ(calls, 1);
    RebootCall() = [] { return false; };
}

TEST(WorkModeTree, BottomDockSiteZoomMenuHintAndTabs) {
    WorkProject w;
    w.addMimic({guidOf(1), "Большая", {}, "<Width>2000</Width><Height>1500</Height>", {}});
    w.addMimic({guidOf(2), "Вторая", {}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    TMainForm *f = w.form.get();
    ProjectTreeForm()->TryShowMnemo(gid(1));
    TMnemo *m = w.mimic(1);
    ASSERT_EQ(CurrentMnemo(), m);
    ASSERT_DOUBLE_EQ(m->Scale, 1.0);

    // The zoom menu of the mimic area zooms around the point where it was opened.
    QWidget *viewport = f->ScrollBox->viewport();
    auto rightClick = [&](QPoint at) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &e);
    };
    rightClick(QPoint(100, 80));
    ASSERT_TRUE(f->ScalePopupMenu->isVisible());
    const QList<QAction *> items = f->ScalePopupMenu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), f->ZoomInAction->text());
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[2]->isEnabled()); // already 100%
    items[0]->trigger();
    f->ScalePopupMenu->hide();
    EXPECT_DOUBLE_EQ(m->Scale, 1.5);
    // The mimic point under (100, 80) comes to the middle of the area.
    EXPECT_NEAR(f->ScrollBox->horizontalScrollBar()->value(), std::max(0.0, 150 - viewport->width() * 0.5), 1);
    EXPECT_NEAR(f->ScrollBox->verticalScrollBar()->value(), std::max(0.0, 120 - viewport->height() * 0.5), 1);
    // A second zoom around a point further in shows that the point counts, not the middle.
    f->ScrollBox->horizontalScrollBar()->setValue(0);
    f->ScrollBox->verticalScrollBar()->setValue(0);
    rightClick(QPoint(300, 200));
    ASSERT_TRUE(f->ScalePopupMenu->isVisible());
    f->ScalePopupMenu->actions()[0]->trigger();
    f->ScalePopupMenu->hide();
    EXPECT_DOUBLE_EQ(m->Scale, 2.0);
    EXPECT_NEAR(f->ScrollBox->horizontalScrollBar()->value(), std::max(0.0, 300 / 1.5 * 2 - viewport->width() * 0.5), 1);
    EXPECT_NEAR(f->ScrollBox->verticalScrollBar()->value(), std::max(0.0, 200 / 1.5 * 2 - viewport->height() * 0.5), 1);
    // No zoom menu in set-up mode.
    f->AdjustModeActionExecute();
    ASSERT_TRUE(jv::Program().AdjustMode);
    rightClick(QPoint(100, 80));
    EXPECT_FALSE(f->ScalePopupMenu->isVisible());
    f->AdjustModeActionExecute();
    ASSERT_FALSE(jv::Program().AdjustMode);
    EXPECT_TRUE(f->updatesEnabled());

    // A command's hint shows in the message panel after one blank.
    f->ZoomInAction->showStatusText(f->ScrollBox);
    EXPECT_EQ(f->StatusPanel->text(), QStringLiteral(" ") + f->ZoomInAction->statusTip());

    // The bottom dock site opens with its first page at the stored height, with its splitter.
    EXPECT_FALSE(f->BottomDockSitePanel->isVisible());
    f->BottomDockSite->addTab(new QLabel("страница"), "Страница");
    ASSERT_TRUE(f->BottomDockSitePanel->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(f->BottomDockSitePanel->height(), JVSettings().BottomDockSiteHeight);
    QSplitterHandle *handle = f->BottomSplitter->handle(1);
    ASSERT_TRUE(handle && handle->isVisible());
    // Maximise, then back to the minimum; the minimise button.
    QTest::mouseClick(f->BottomMaxMinButton, Qt::LeftButton);
    EXPECT_EQ(f->BottomDockSitePanel->height(), ProjectOptions().MaxBottomDockSiteHeight);
    QTest::mouseClick(f->BottomMaxMinButton, Qt::LeftButton);
    EXPECT_EQ(f->BottomDockSitePanel->height(), ProjectOptions().MinBottomDockSiteHeight);
    QTest::mouseClick(f->BottomMaxMinButton, Qt::LeftButton);
    QTest::mouseClick(f->BottomMinButton, Qt::LeftButton);
    EXPECT_EQ(f->BottomDockSitePanel->height(), ProjectOptions().MinBottomDockSiteHeight);
    // Dragging the splitter 100 pixels up stores the new height.
    const int before = f->BottomDockSitePanel->height();
    auto mouse = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(handle->mapToGlobal(local)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    mouse(QEvent::MouseButtonPress, QPoint(5, 2), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(5, 2 - 100), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(5, 2 - 100), Qt::NoButton);
    EXPECT_EQ(f->BottomDockSitePanel->height(), before + 100);
    EXPECT_EQ(JVSettings().BottomDockSiteHeight, before + 100);
    std::cout << "screenshot: " << testing_support::grabToPng(f, "JVision_bottom_dock_site") << std::endl;
    // Never higher than the client area.
    f->SetBottomDockHeight(100000);
    EXPECT_LT(f->BottomDockSitePanel->height(), f->BottomSplitter->height());
    // The last page leaving closes the site.
    delete f->BottomDockSite->widget(0);
    f->LayoutBottomDock();
    EXPECT_FALSE(f->BottomDockSitePanel->isVisible());
    // A fixed site: the smallest height, no splitter, no buttons.
    ProjectOptions().FixedBottomDockSiteHeight = true;
    f->BottomDockSite->addTab(new QLabel("страница"), "Страница");
    QCoreApplication::processEvents();
    EXPECT_EQ(f->BottomDockSitePanel->height(), ProjectOptions().MinBottomDockSiteHeight);
    EXPECT_FALSE(handle->isEnabled());
    EXPECT_EQ(f->BottomSplitter->handleWidth(), 0);
    EXPECT_FALSE(f->BottomMaxMinButton->isVisible());
    ProjectOptions().FixedBottomDockSiteHeight = false;

    // Choosing a tab of the hidden mimic strip shows its mimic.
    f->MnemoTabControl->setTabData(f->MnemoTabControl->addTab("Вторая"), guidOf(2));
    emit f->MnemoTabControl->tabBarClicked(0);
    EXPECT_TRUE(waitFor([&] { return CurrentMnemo() == w.mimic(2); }));
}
