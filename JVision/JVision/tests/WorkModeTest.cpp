// The HMI's work mode against the real server, rights and events: the project open and close,
// live values through the mimics' groups, modes, switching, the tree, pop-ups, writes, the host's
// services and history view.
#include "WorkModeTest.h"

#include "AutoLoadedBpl.h"
#include "MnemoPlayback.h"
#include "PopUpMnemo.h"
#include "ProjectOptions.h"
#include "JVSettings.h"
#include "Screenshot.h"

#include "Platform/MessageBox.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>

#include <atomic>
#include <iostream>

using namespace wmtest;

namespace {

TPasspHead head(uint16_t number) { return TPasspHead{0, 1, 1, number}; }

QString settingsFile(const WorkProject &w) {
    return QString::fromStdString(w.project.path("JVision/Extensions/Settings.xml"));
}

int prop(QObject *o, const char *name) { return o ? o->property(name).toInt() : -1; }

} // namespace

TEST(WorkMode, OpenAndCloseWithTheRealLibraries) {
    WorkProject w;
    w.addMimic({guidOf(1), "Котельная", {{guidOf(101), "Пила", "$00$01$01$0001", 0}}, {}, {}});
    ASSERT_TRUE(w.startServer()) << w.server->output();
    ASSERT_FALSE(QFileInfo::exists(settingsFile(w)));
    ASSERT_TRUE(w.open());

    // The six groups, the start event with the user, the tree with its mimic, an empty store.
    EXPECT_TRUE(jv::Program().ProjectOpen);
    for (int32_t g : {jv::Program().StartStopGroup, jv::Program().DControlGroup, jv::Program().AControlGroup,
                      jv::Program().ControlGroup, jv::Program().AdjustGroup, jv::Program().DebugGroup})
        EXPECT_GE(g, 0);
    const auto started = w.waitForEvents("Zolvar_Start_Stop", 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "JVision: Программа запущена (проект \"Test project\", файл проекта \"" +
                              w.project.projectFile() + "\") / Админ");
    EXPECT_TRUE(QFileInfo::exists(settingsFile(w)));
    EXPECT_EQ(w.form->windowTitle(), QStringLiteral("Визуализация - Test project [Админ]"));
    EXPECT_EQ(MnemoList().Count(), 1);
    EXPECT_EQ(w.form->StatusGlyph(), 3);

    // Settings.xml untouched when nothing changed.
    const QDateTime before = QFileInfo(settingsFile(w)).lastModified();
    w.form->CloseProject();
    EXPECT_FALSE(jv::Program().ProjectOpen);
    EXPECT_EQ(QFileInfo(settingsFile(w)).lastModified(), before);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(w.project.path("JVision/Extensions/Settings.~xml"))));
    const auto stopped = w.waitForEvents("Zolvar_Start_Stop", 2);
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(stopped[1], "JVision: Программа закрыта (проект \"Test project\") / Админ");

    // A changed store leaves the old file as Settings.~xml.
    ASSERT_TRUE(w.open());
    ExtensionSettingsNode(QStringLiteral("TestExtension")).append_child("Value").text().set("1");
    SetExtensionSettingsModified(true);
    w.form->CloseProject();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(w.project.path("JVision/Extensions/Settings.~xml"))));
    QFile f(settingsFile(w));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<TestExtension>"));
}

TEST(WorkMode, AFailedStepClosesEverythingWithoutAStopEvent) {
    WorkProject w;
    // The picker's initialisation answers false.
    ASSERT_TRUE(w.startServer());
    CreateJVControl(std::string(VERAN_BIN_DIR) + "/testmods/none/AlarmClient.so");
    SetMOPackageHost(JVControl());
    CreateGlobVars();
    ASSERT_TRUE(LoadDarivevODE());
    ASSERT_TRUE(EventsDLL::LoadEventsDLL());
    FreeParamPicker();
    ParamPicker = new TParamPicker(std::string(VERAN_BIN_DIR) + "/testmods/jvision_picker_initfalse/");
    ASSERT_TRUE(ParamPicker->Loaded());
    ASSERT_TRUE(AcqSrvClntDLL::BindAcqSrvClnt());
    ASSERT_TRUE(TPR_access_DLL::BindTprAccess());
    w.libraries = true;
    jv::Program().FirstCopy = true;
    w.form = std::make_unique<TMainForm>();
    w.form->StartTimer.stop();
    jvtest::LogLines log;
    EXPECT_FALSE(w.form->OpenProject(QString::fromStdString(w.project.projectFile())));
    EXPECT_TRUE(log.contains("Не удалось инициализировать библиотеку работы с паспортами параметров 'ParamPicker.so'"));
    EXPECT_EQ(w.form->StatusGlyph(), 5);
    EXPECT_FALSE(jv::Program().ProjectOpen);
    EXPECT_FALSE(DarivevODEBound() && Sh_CheckAction("RunApplication", 0, 0)); // rights de-initialised
    spin(1500);
    const auto events = w.events("Zolvar_Start_Stop");
    EXPECT_TRUE(events.empty()) << events.size();
}

TEST(WorkMode, LiveValuesThroughTheMimicsGroups) {
    WorkProject w;
    w.writeOptions("PollingPeriod=200");
    MimicSpec a{guidOf(1), "A", {}, {}, {}};
    a.counters = {{guidOf(101), "Нормальный", "$00$01$01$0001", 0},
                  {guidOf(102), "Быстрый", "$00$01$01$0001", 1},
                  {guidOf(103), "Оба", "$00$01$01$0002", 2}};
    w.addMimic(a);
    w.addMimic({guidOf(2), "B", {{guidOf(201), "Упрямый", "$00$01$01$0001", 1, true}}, {}, {}});
    w.addMimic({guidOf(3), "C", {{guidOf(301), "Вечный", "$00$01$01$0001", 0}}, "<NeverStop>True</NeverStop>", {}});
    ASSERT_TRUE(w.startServer()) << w.server->output();
    ASSERT_TRUE(w.open());

    TMnemo *ma = w.mimic(1);
    ASSERT_TRUE(ma);
    ProjectTreeForm()->TryShowMnemo(ma->ID);
    ASSERT_EQ(CurrentMnemo(), ma);
    EXPECT_TRUE(w.form->StatusPanel->text().startsWith(QStringLiteral(" Мнемосхема загружена за ")));
    QObject *normal = w.counter(ma, 0), *fast = w.counter(ma, 1), *both = w.counter(ma, 2);
    // Values arrive in both groups; the fast group far more often.
    ASSERT_TRUE(waitFor([&] { return prop(normal, "NormalCount") >= 3 && prop(normal, "LastState") == 0; }));
    ASSERT_TRUE(waitFor([&] { return prop(fast, "FastCount") >= 20; }));
    EXPECT_GT(prop(fast, "FastCount"), prop(normal, "NormalCount"));
    EXPECT_EQ(prop(normal, "FastCount"), 0);
    EXPECT_EQ(prop(fast, "NormalCount"), 0);
    // One record per passport: the two objects of passport 1 share it, "both" gets its own twice.
    EXPECT_EQ(normal->property("NormalRecord"), fast->property("FastRecord"));
    EXPECT_EQ(both->property("NormalRecord"), both->property("FastRecord"));
    EXPECT_EQ(ma->Records().ActiveCount(), 2);
    EXPECT_NEAR(both->property("LastValue").toDouble(), 20.0, 1e-6);

    // Hidden by a switch: the groups stop (no more hand-overs) unless an object refuses or NeverStop.
    ProjectTreeForm()->TryShowMnemo(w.mimic(2)->ID);
    ASSERT_EQ(CurrentMnemo(), w.mimic(2));
    EXPECT_FALSE(ma->Timer.isActive());
    spin(300);
    const int frozen = prop(fast, "FastCount");
    spin(600);
    EXPECT_EQ(prop(fast, "FastCount"), frozen);
    ProjectTreeForm()->TryShowMnemo(w.mimic(3)->ID);
    EXPECT_TRUE(w.mimic(2)->Timer.isActive()); // its object refuses to stop
    const int stubborn = prop(w.counter(w.mimic(2), 0), "FastCount");
    EXPECT_TRUE(waitFor([&] { return prop(w.counter(w.mimic(2), 0), "FastCount") > stubborn + 5; }));
    ProjectTreeForm()->TryShowMnemo(ma->ID);
    EXPECT_TRUE(w.mimic(3)->Timer.isActive()); // NeverStop
    const int eternal = prop(w.counter(w.mimic(3), 0), "NormalCount");
    EXPECT_TRUE(waitFor([&] { return prop(w.counter(w.mimic(3), 0), "NormalCount") > eternal; }));

    // Set-up mode retires the records (the objects' handles answer false), work mode binds anew.
    const QVariant oldRecord = normal->property("NormalRecord");
    jv::Program().AdjustMode = true;
    ma->SetMode(true);
    TPassp s{};
    EXPECT_FALSE(ma->GetPasspState(reinterpret_cast<TPasspHandle>(oldRecord.toULongLong()), s));
    EXPECT_EQ(ma->Records().ActiveCount(), 0);
    jv::Program().AdjustMode = false;
    ma->SetMode(false);
    EXPECT_EQ(ma->Records().ActiveCount(), 2);
    EXPECT_NE(normal->property("NormalRecord"), oldRecord);
    const int n = prop(normal, "NormalCount");
    EXPECT_TRUE(waitFor([&] { return prop(normal, "NormalCount") > n && normal->property("GotState").toBool(); }));

    // Unloaded and loaded again: the hand-overs reach the new objects of both groups.
    ma->Unload();
    ASSERT_TRUE(ma->Load());
    QObject *normalAgain = w.counter(ma, 0), *fastAgain = w.counter(ma, 1);
    ASSERT_TRUE(normalAgain && fastAgain);
    EXPECT_TRUE(waitFor([&] { return prop(fastAgain, "FastCount") >= 5 && fastAgain->property("GotState").toBool(); }));
    EXPECT_TRUE(waitFor([&] { return prop(normalAgain, "NormalCount") >= 2 && prop(normalAgain, "LastState") == 0; }));

    std::cout << "screenshot: " << testing_support::grabToPng(w.form.get(), "JVision_work_mode") << std::endl;
}

TEST(WorkMode, GroupVisibilityFollowsADiscreteValue) {
    WorkProject w;
    w.writeOptions("PollingPeriod=200");
    // Passport 3 is discrete 0: a group shown "at zero" (1) is visible, "at one" (0) hidden.
    const QString groups =
        "<Group ID=\"" + guidOf(901) + "\"><Name>Г1</Name><Connected>True</Connected><Passp>$00$01$01$0003</Passp>"
        "<VisibleWhen>1</VisibleWhen><DownAnValue>0</DownAnValue><UpAnValue>0</UpAnValue><HideInDesign>False</HideInDesign>"
        "<Control ID=\"" + guidOf(101) + "\"/></Group>"
        "<Group ID=\"" + guidOf(902) + "\"><Name>Г2</Name><Connected>True</Connected><Passp>$00$01$01$0003</Passp>"
        "<VisibleWhen>0</VisibleWhen><DownAnValue>0</DownAnValue><UpAnValue>0</UpAnValue><HideInDesign>False</HideInDesign>"
        "<Control ID=\"" + guidOf(102) + "\"/></Group>"
        "<Group ID=\"" + guidOf(903) + "\"><Name>Г3</Name><Connected>True</Connected><Passp>$00$01$01$0003</Passp>"
        "<VisibleWhen>2</VisibleWhen><DownAnValue>0</DownAnValue><UpAnValue>0</UpAnValue><HideInDesign>False</HideInDesign>"
        "<Control ID=\"" + guidOf(103) + "\"/></Group>";
    w.addMimic({guidOf(1), "A", {{guidOf(101), "При нуле", "$00$01$01$0001", 0}, {guidOf(102), "При единице", "$00$01$01$0001", 0},
                                 {guidOf(103), "При ошибке", "$00$01$01$0001", 0}}, {}, groups});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    TMnemo *m = w.mimic(1);
    ProjectTreeForm()->TryShowMnemo(m->ID);
    auto *atZero = qobject_cast<QWidget *>(w.counter(m, 0));
    auto *atOne = qobject_cast<QWidget *>(w.counter(m, 1));
    auto *atError = qobject_cast<QWidget *>(w.counter(m, 2));
    ASSERT_TRUE(waitFor([&] { return m->IsOnMimic(atZero) && !m->IsOnMimic(atOne) && !m->IsOnMimic(atError); }));
    // The server stopped: no connection (77) shows only the "at error" group.
    w.stopServer();
    ASSERT_TRUE(waitFor([&] { return m->IsOnMimic(atError) && !m->IsOnMimic(atZero) && !m->IsOnMimic(atOne); }, 20000));
    TPassp s{};
    ASSERT_TRUE(m->GetPasspState(m->Groups.Item(2)->Record, s));
    EXPECT_GT(s.State, 4);
    // Set-up mode retires the records (254): every object stands on the mimic. Back in work mode
    // the fresh records (254 until answered, then 77) show the "at error" group again.
    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(jv::Program().AdjustMode);
    EXPECT_TRUE(m->IsOnMimic(atZero) && m->IsOnMimic(atOne) && m->IsOnMimic(atError));
    w.form->AdjustModeActionExecute();
    ASSERT_FALSE(jv::Program().AdjustMode);
    ASSERT_TRUE(waitFor([&] { return m->IsOnMimic(atError) && !m->IsOnMimic(atZero) && !m->IsOnMimic(atOne); }, 20000));
    // The server back: the value rules again.
    ASSERT_TRUE(w.startServer());
    EXPECT_TRUE(waitFor([&] { return m->IsOnMimic(atZero) && !m->IsOnMimic(atOne) && !m->IsOnMimic(atError); }, 30000));
}

TEST(WorkMode, SwitchingTheLimitAndTheHistory) {
    WorkProject w;
    for (int i = 1; i <= 4; ++i)
        w.addMimic({guidOf(i), QString("M%1").arg(i), {{guidOf(100 + i), "c", "$00$01$01$0001", 0}},
                    i == 4 ? "<NeverUnload>True</NeverUnload>" : "", {}});
    ASSERT_TRUE(w.startServer());
    JVSettings().MaxLoadedMnemoQuan = 2;
    ASSERT_TRUE(w.open());
    TProjectTreeForm *tree = ProjectTreeForm();
    for (int i : {1, 2, 3})
        tree->TryShowMnemo(w.mimic(i)->ID);
    EXPECT_FALSE(w.mimic(1)->IsLoaded());
    EXPECT_TRUE(w.mimic(2)->IsLoaded());
    EXPECT_TRUE(w.mimic(3)->IsLoaded());
    // The NeverUnload one is never chosen.
    tree->TryShowMnemo(w.mimic(4)->ID);
    tree->TryShowMnemo(w.mimic(1)->ID);
    EXPECT_TRUE(w.mimic(4)->IsLoaded());
    // Nothing is unloaded while a write waits.
    jv::Program().WriteInProgress = true;
    tree->TryShowMnemo(w.mimic(2)->ID);
    tree->TryShowMnemo(w.mimic(3)->ID);
    int loaded = 0;
    for (int i = 1; i <= 4; ++i)
        loaded += w.mimic(i)->IsLoaded();
    EXPECT_EQ(loaded, 4);
    jv::Program().WriteInProgress = false;

    // 30 openings keep the last 25; back then a new opening drops the entries ahead.
    for (int k = 0; k < 30; ++k)
        tree->TryShowMnemo(w.mimic(1 + k % 3)->ID);
    EXPECT_EQ(MnemoHistory().size(), 25);
    EXPECT_EQ(tree->HistoryIndex, 24);
    EXPECT_TRUE(w.form->BackAction->isEnabled());
    EXPECT_FALSE(w.form->ForwardAction->isEnabled());
    w.form->BackAction->trigger();
    w.form->BackAction->trigger();
    EXPECT_EQ(tree->HistoryIndex, 22);
    EXPECT_TRUE(w.form->ForwardAction->isEnabled());
    tree->TryShowMnemo(w.mimic(4)->ID);
    EXPECT_EQ(MnemoHistory().size(), 24);
    EXPECT_FALSE(w.form->ForwardAction->isEnabled());
    JVSettings().MaxLoadedMnemoQuan = 5;
}

TEST(WorkMode, EngineeringMimicsNeedTheRight) {
    WorkProject w(false);
    w.addMimic({guidOf(1), "Инж", {}, "<Engineering>True</Engineering>", {}});
    ASSERT_TRUE(w.startServer());
    // The operator may run the program (RunApplication is granted to every user by default).
    ASSERT_TRUE(w.open());
    ProjectTreeForm()->TryShowMnemo(w.mimic(1)->ID);
    EXPECT_EQ(CurrentMnemo(), nullptr);
    EXPECT_FALSE(w.mimic(1)->IsLoaded());
}

