// The main window: the mirrored toolbar, the window list's own ids, the axis limits, the legend
// and the data interval, the caption's user, and the settings restored in a new process.
#include "ASCUEaddonUnit.h"
#include "DatePickerEdit.h"
#include "DlgMeasUnits.h"
#include "FmMain.h"
#include "FmView.h"
#include "BckThread.h"
#include "FrameAscueCharts.h"
#include "LoadAnalyzerChart.h"
#include "PhysUnits.h"
#include "DlgPalette.h"
#include "Schema.h"
#include "ResetChartUnits.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"
#include "VTAscue.h"
#include "Zuzudaz_accessUnit.h"
#include "Rpt_Plugins.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/Settings.h"

#include <QLineEdit>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QPrinterInfo>
#include <QProxyStyle>
#include <QToolBar>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>

namespace {
using testing_support::LogCapture;
using testing_support::PrivateSettings;

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetChartUnits();
        DispAPI = TASCUEAddonInit{};
        form = std::make_unique<TFrmMain>();
        form->QuitConfirmation = false;
        form->resize(1100, 700);
        form->show();
    }
    void TearDown() override { form.reset(); }
    // A chart window registered as the chart building registers it.
    TFrmViewData *addChart(const QString &caption) {
        auto *w = new TFrmViewData();
        w->setWindowTitle(caption);
        form->RegisterNewChild(w);
        form->ActionListUpdate();
        return w;
    }
    std::vector<QToolButton *> mirrored() const {
        return {form->BtnSave,  form->BtnPrint,  form->BtnExcel,   form->BtnRefresh, form->BtnChart,
                form->BtnGrid,  form->BtnToHhr,  form->BtnToDay,   form->BtnToMon,   form->BtnProf,
                form->BtnBal,   form->BtnDif,    form->BtnRel,     form->BtnGrowSum, form->BtnPeretoks};
    }
    PrivateSettings settings;
    std::unique_ptr<TFrmMain> form;
};

TEST_F(MainWindow, ToolbarMirrorsTheTopChartOnly) {
    form->ActionListUpdate();
    for (QToolButton *b : mirrored())
        EXPECT_FALSE(b->isEnabled()) << b->defaultAction()->text().toStdString();
    EXPECT_EQ(form->BtnPeretoks->toolTip(), "обработка перетоков");
    EXPECT_FALSE(form->ActClose->isEnabled());

    TFrmViewData *chart = addChart("График 1");
    EXPECT_EQ(form->BtnSave->defaultAction(), GetActSave(chart));
    EXPECT_EQ(form->BtnRefresh->defaultAction(), GetActRefresh(chart));
    EXPECT_EQ(form->BtnPeretoks->defaultAction(), GetActPeretoks(chart));
    EXPECT_EQ(form->BtnRefresh->isEnabled(), GetActRefresh(chart)->isVisible() && GetActRefresh(chart)->isEnabled());
    EXPECT_TRUE(form->ActClose->isEnabled());
    EXPECT_TRUE(form->ActMinimize->isEnabled());
    EXPECT_FALSE(form->ActCascade->isEnabled());
    testing_support::grabToPng(form.get(), "LoadAnalyzer_MainWindow_chart");

    // Another kind of child on top (a poll task window): the placeholders, disabled, although a
    // chart window lies below.
    auto *task = new QWidget();
    task->setWindowTitle("Задание опроса \"Точка\" №1");
    form->RegisterNewChild(task);
    form->ActionListUpdate();
    EXPECT_EQ(form->TopChild(), task);
    for (QToolButton *b : mirrored())
        EXPECT_FALSE(b->isEnabled()) << b->defaultAction()->text().toStdString();
    EXPECT_EQ(form->BtnSave->defaultAction(), form->ActSave);
    EXPECT_TRUE(form->ActCascade->isEnabled());

    // Closing everything takes the window list's items and the separator.
    form->ActClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form->ActionListUpdate();
    EXPECT_TRUE(form->Children().isEmpty());
    int listed = 0;
    for (QAction *a : form->MnWindow->actions())
        listed += a->data().isValid() && a->data().toInt() != 0;
    EXPECT_EQ(listed, 0);
}

// Each child keeps its own window-list id while the tag only says which one is active.
TEST_F(MainWindow, WindowListIdsStayApartFromTheActiveTag) {
    TFrmViewData *a = addChart("A"), *b = addChart("B"), *c = addChart("C");
    const int ia = TFrmMain::ChildId(a), ib = TFrmMain::ChildId(b), ic = TFrmMain::ChildId(c);
    EXPECT_EQ(std::set<int>({ia, ib, ic}).size(), 3u);
    for (TFrmViewData *w : {a, b, c, a, c}) {
        form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        EXPECT_EQ(w->property("tag").toInt(), 1);
        for (TFrmViewData *o : {a, b, c})
            if (o != w)
                EXPECT_EQ(o->property("tag").toInt(), 0);
    }
    EXPECT_EQ(TFrmMain::ChildId(a), ia);
    // The menu: one checked item, the top one, each with its child's caption.
    c->setWindowTitle("C, переименован");
    form->MnWindowPopup();
    std::map<int, QAction *> items;
    for (QAction *it : form->MnWindow->actions())
        if (it->data().toInt() > 0)
            items[it->data().toInt()] = it;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[ic]->isChecked());
    EXPECT_FALSE(items[ia]->isChecked());
    EXPECT_EQ(items[ic]->text(), "C, переименован");
    // Choosing an item brings its child to front, also a minimised one.
    qobject_cast<QMdiSubWindow *>(b->parentWidget())->showMinimized();
    items[ib]->trigger();
    EXPECT_EQ(form->TopChild(), b);
    EXPECT_FALSE(b->parentWidget()->isMinimized());
    // Closing one removes its item only.
    b->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int left = 0;
    for (QAction *it : form->MnWindow->actions())
        left += it->data().toInt() > 0;
    EXPECT_EQ(left, 2);
    // A new child never reuses an id.
    TFrmViewData *d = addChart("D");
    EXPECT_GT(TFrmMain::ChildId(d), ic);
}

TEST_F(MainWindow, AxisLimitsAreCheckedAgainstTheOtherLimit) {
    TFrmViewData *chart = addChart("Оси");
    auto *y = chart->Chart->leftAxis();
    y->setAutomatic(false);
    y->setMinimum(10);
    y->setMaximum(20);
    form->DoOnChartChanged(chart->Chart);
    EXPECT_EQ(form->EdtYmin->text(), "10");
    EXPECT_EQ(form->EdtYmax->text(), "20");
    EXPECT_FALSE(form->CBxYMax->isChecked());
    EXPECT_FALSE(form->BtnYmax->isHidden());
    LogCapture log;
    // A maximum equal to the minimum is taken.
    EXPECT_TRUE(form->ApplyAxisLimit(form->BtnYmax, 10));
    EXPECT_EQ(y->maximum(), 10);
    EXPECT_TRUE(log.empty()) << log.all();
    // Below it: refused with the minimum in the text, the limit stays.
    EXPECT_FALSE(form->ApplyAxisLimit(form->BtnYmax, 9.5));
    EXPECT_EQ(y->maximum(), 10);
    EXPECT_TRUE(log.contains("Введенное значение максимума меньше текущего значения минимума 10")) << log.all();
    EXPECT_TRUE(form->ApplyAxisLimit(form->BtnYmin, 2.25));
    EXPECT_FALSE(form->ApplyAxisLimit(form->BtnYmin, 12));
    EXPECT_TRUE(log.contains("Введенное значение минимума больше текущего значения максимума 10")) << log.all();
    EXPECT_EQ(form->EdtYmin->text(), "2.25");
    // The time axis shows and checks dates.
    auto *x = chart->Chart->bottomAxis();
    x->setAutomatic(false);
    x->setMinimum(45000.5);
    x->setMaximum(45001.75);
    form->DoOnChartChanged(chart->Chart);
    EXPECT_EQ(form->EdtXmin->text(), "15.03.23 12:00");
    EXPECT_FALSE(form->ApplyAxisLimit(form->BtnXmin, 45002));
    EXPECT_TRUE(log.contains("Введенное значение минимума больше текущего значения максимума 16.03.23 18:00"))
        << log.all();
    // The "авто" boxes set the top chart's flags.
    form->PgCtrl->setCurrentWidget(form->PgEdit);
    QTest::mouseClick(form->CBxYMax, Qt::LeftButton, {}, QPoint(8, form->CBxYMax->height() / 2));
    EXPECT_TRUE(y->automaticMaximum());
    EXPECT_TRUE(form->BtnYmax->isHidden());
    testing_support::grabToPng(form.get(), "LoadAnalyzer_MainWindow_viewSettings");
}

// A new chart takes the page's appearance: legend, background, line width and the font of its
// legend, title and value-axis title.
TEST_F(MainWindow, NewChartTakesTheAppearanceOfThePage) {
    form->RGrLegend->button(2)->setChecked(true);
    form->EdtColor->setProperty("color", QColor("#eef4ff"));
    form->EdtLine->setValue(4);
    QFont f("DejaVu Serif");
    f.setItalic(true);
    form->EdtFont->setFont(f);
    form->EdtFont->setProperty("tag", 13);
    form->EdtFont->setText("DejaVu Serif, 13");
    auto *w = new TFrmViewData();
    form->FormatNewChild(w);
    TChart *c = w->Chart;
    EXPECT_TRUE(c->legend()->visible());
    EXPECT_EQ(c->legend()->alignment(), platform::chart::LegendAlignment::Top);
    EXPECT_EQ(c->color(), QColor("#eef4ff"));
    EXPECT_EQ(w->VPL->LineWidth(), 4);
    for (const QFont &g : {c->legend()->font(), c->title()->font(), c->leftAxis()->titleFont()}) {
        EXPECT_EQ(g.family(), "DejaVu Serif");
        EXPECT_EQ(g.pointSize(), 13);
        EXPECT_TRUE(g.italic());
    }
    // "нет" leaves the legend hidden.
    form->RGrLegend->button(4)->setChecked(true);
    auto *hidden = new TFrmViewData();
    form->FormatNewChild(hidden);
    EXPECT_FALSE(hidden->Chart->legend()->visible());
    delete w;
    delete hidden;
}

TEST_F(MainWindow, LegendAndDataInterval) {
    TFrmViewData *a = addChart("A"), *b = addChart("B");
    // "нет" hides the top chart's legend; with Ctrl every chart follows.
    form->LegendClicked(4, false);
    EXPECT_FALSE(b->Chart->legend()->visible());
    EXPECT_TRUE(a->Chart->legend()->visible());
    form->LegendClicked(4, true);
    EXPECT_FALSE(a->Chart->legend()->visible());
    form->LegendClicked(2, false);
    EXPECT_TRUE(b->Chart->legend()->visible());
    EXPECT_EQ(b->Chart->legend()->alignment(), platform::chart::LegendAlignment::Top);
    EXPECT_FALSE(a->Chart->legend()->visible());

    // A begin date after the end moves the end date, and the top chart's interval takes both.
    const QDate today = QDate::currentDate();
    form->DTP2->setDate(today.addDays(-10));
    form->DTP1->setDate(today.addDays(-3));
    b->Interval->SetDate1(DateToDay(today.addDays(-30)));
    b->Interval->SetDate2(DateToDay(today.addDays(-20)));
    int requeries = 0;
    b->Interval->OnChanged = [&](TInterval *) { ++requeries; };
    form->DatePicked(form->DTP1, false);
    EXPECT_EQ(form->DTP2->date(), today.addDays(-3));
    EXPECT_EQ(b->Interval->Date1(), DateToDay(today.addDays(-3)));
    EXPECT_EQ(b->Interval->Date2(), DateToDay(today.addDays(-3)));
    EXPECT_EQ(requeries, 1);
    // The end date before the begin moves the begin date.
    form->DTP2->setDate(today.addDays(-5));
    form->DatePicked(form->DTP2, false);
    EXPECT_EQ(form->DTP1->date(), today.addDays(-5));
    EXPECT_EQ(b->Interval->Date1(), DateToDay(today.addDays(-5)));
    EXPECT_EQ(requeries, 2);
}

// Every toolbar button has its picture, the mirrored ones also while they drive a chart; the
// structure window takes the desktop's menu font; the printer action follows the installed printers.
TEST_F(MainWindow, PicturesFontsAndPrinter) {
    TFrmViewData *chart = addChart("График");
    for (QAction *a : form->ToolBar->actions()) {
        if (a->isSeparator())
            continue;
        QWidget *w = form->ToolBar->widgetForAction(a);
        auto *b = qobject_cast<QToolButton *>(w);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
    }
    EXPECT_EQ(form->BtnRefresh->defaultAction(), GetActRefresh(chart));
    EXPECT_FALSE(form->BtnRefresh->icon().isNull());
    EXPECT_EQ(form->WndStruct->font(), QApplication::font("QMenu"));
    EXPECT_EQ(form->FrameAscue->StatusBar->font(), QApplication::font("QStatusBar"));
    form->UpdatePrinterAction();
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_FALSE(form->ActPrinter->isEnabled());
        EXPECT_EQ(form->ActPrinter->toolTip(), "принтер: не найден");
    } else {
        EXPECT_TRUE(form->ActPrinter->isEnabled());
        EXPECT_TRUE(form->ActPrinter->toolTip().startsWith("принтер: "));
    }
    testing_support::grabToPng(form.get(), "LoadAnalyzer_MainWindow_toolbar");
    // The menus draw the items of disabled actions themselves.
    EXPECT_NE(qobject_cast<QProxyStyle *>(form->MnService->style()), nullptr);
    EXPECT_EQ(form->MnService->style(), form->MnWindow->style());
    form->MnService->popup(form->mapToGlobal(QPoint(100, 30)));
    QTest::qWait(50);
    testing_support::grabToPng(form->MnService, "LoadAnalyzer_MainWindow_serviceMenu");
    form->MnService->hide();
}

// The steps of the tree's statistics pass on the structure window's status bar.
TEST_F(MainWindow, StatisticsPassIndicator) {
    const auto &step = form->FrameAscue->BackThread()->OnNextStep;
    ASSERT_TRUE(step);
    const struct {
        uint32_t step;
        const char *msg, *indicator, *hint, *text;
    } rows[] = {{1, "", "–", "", ""},
                {6, "", "\\", "", ""},
                {0, "", " ", "процедура статистического анализа завершена", ""},
                {0xFFFFFFFFu, "нет связи с архивом", "e", "процедура статистического анализа вызвала ошибку",
                 "нет связи с архивом"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.step);
        step(r.step, r.msg);
        EXPECT_EQ(form->FrameAscue->StatusIndicator->text().toStdString(), r.indicator);
        if (*r.hint)
            EXPECT_EQ(form->FrameAscue->StatusBar->toolTip().toStdString(), r.hint);
        EXPECT_EQ(form->FrameAscue->StatusText->text().toStdString(), r.text);
    }
}

TEST_F(MainWindow, UserChangeReachesTheCaption) {
    form->FCaption = "LoadAnalyzer - Проект";
    OnUserChanged = [this](const std::string &u) { form->OnUserChanged(QString::fromStdString(u)); };
    const std::string name = platform::qToCp1251(QStringLiteral("Оператор"));
    Sh_CB_UserChange(name.c_str());
    OnUserChanged = nullptr;
    EXPECT_EQ(form->windowTitle(), "LoadAnalyzer - Проект [Оператор]");
}

// The report plug-ins' menu of the main window, filled from the project's JReports folder: a
// report runs, and the menu is disabled once the plug-in blocks it.
TEST(MainWindowReports, PluginMenuAndItsBlock) {
    namespace fs = std::filesystem;
    PrivateSettings settings;
    ResetChartUnits();
    testing_support::TempProject project;
    testing_support::TempFolder program;
    const fs::path jreports = fs::path(project.folder()) / "JReports";
    fs::create_directories(jreports);
    fs::copy_file(testing_support::binDir() + "/rpt-test/RptTest.so", jreports / "RptTest.so");
    const fs::perms safe = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(jreports / "RptTest.so", safe);
    fs::permissions(jreports, safe);
    RptProgramFolder = program.path();
    SetVeranProjectFile(project.projectFile());
    DispAPI = TASCUEAddonInit{};
    Allow = 1;
    {
        TFrmMain form;
        form.QuitConfirmation = false;
        form.show();
        form.ActionListUpdate();
        EXPECT_TRUE(form.MnReports->menuAction()->isVisible());
        EXPECT_TRUE(form.MnReports->isEnabled());
        emit form.MnReports->aboutToShow(); // the menu opened
        QAction *report = nullptr;
        for (QAction *g : form.MnReports->actions())
            if (g->menu() && g->text() == "Группа А")
                for (QAction *r : g->menu()->actions())
                    if (r->text() == "Отчет: Группа А")
                        report = r;
        ASSERT_NE(report, nullptr);
        report->trigger();
        EXPECT_EQ(Allow, 0); // the test plug-in blocks the menu from its report
        form.ActionListUpdate();
        EXPECT_FALSE(form.MnReports->isEnabled());
    }
    Allow = 1;
    SetVeranProjectFile({});
    RptProgramFolder.clear();
}

// A tree root is restored only for the database it was stored for.
TEST(MainWindowTree, RootOfAnotherDatabaseIsIgnored) {
    PrivateSettings settings;
    testing_support::TempFolder dir;
    fb::Attachment db;
    journaldb::schema::createDatabase(db, {dir.file("journal.fdb"), "SYSDBA", {}, "WIN1251", {}});
    db.exec("insert into TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) values (7, 7, 0, 0, ?, -1, 0, 1)",
            {platform::toCp1251("Подстанция")});
    DispAPI = TASCUEAddonInit{};
    DispAPI.IBDBDisp = &db;
    for (const auto &[stored, expected] : std::vector<std::pair<std::string, int>>{{"other.fdb", 0}, {db.database(), 7}}) {
        SCOPED_TRACE(stored);
        {
            QSettings store(platform::RegistryKey::settingsFile(), QSettings::IniFormat);
            store.setValue("Software/VERAN/LoadAnalyzer/MainForm/DB", QString::fromStdString(stored));
            store.setValue("Software/VERAN/LoadAnalyzer/MainForm/RootValue", 7);
        }
        TFrmMain form;
        form.QuitConfirmation = false;
        form.FCaption = "LoadAnalyzer - П";
        form.RestoreSettings();
        form.DrawCaption();
        EXPECT_EQ(form.Tree->RootValue(), expected);
        if (expected)
            EXPECT_EQ(form.windowTitle().toStdString(), "LoadAnalyzer - П [] :  cтруктурная группа \"Подстанция\"");
    }
    DispAPI = TASCUEAddonInit{};
    db.detach();
}

// The settings of one process, read back by another. Each step runs in its own process over the
// case's own settings folder.
std::string runChild(const std::string &test, const QString &config) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VERAN_NO_MESSAGE_BOXES", "1");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QString::fromStdString("--gtest_filter=LoadAnalyzerChild." + test)});
    EXPECT_TRUE(p.waitForFinished(120000));
    const std::string out = p.readAll().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out;
    return out;
}

std::string valueLine(const std::string &out) {
    const size_t at = out.find("VALUES ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

TEST(MainWindowSettings, RestoredInANewProcess) {
    testing_support::TempFolder config;
    const QString dir = QString::fromStdString(config.path());
    runChild("Save", dir);
    const int today = static_cast<int>(DateToDay(QDate::currentDate()));
    EXPECT_EQ(valueLine(runChild("Restore", dir)),
              "VALUES tag=2 line=5 legend=4 color=#123456 font=DejaVu Serif,13,bold quit=0 digits=5 tree=15 input=" +
                  std::to_string(today) + " unit=МВт");
    // The input date was today, so it is stored as 0 (and read as today above).
    QSettings store(dir + "/VERAN/registry.ini", QSettings::IniFormat);
    EXPECT_EQ(store.value("Software/VERAN/LoadAnalyzer/DlgInput/DlgInputDate").toString(), "0");
    // Another day is kept as its day number.
    store.setValue("Software/VERAN/LoadAnalyzer/DlgInput/DlgInputDate", 45000);
    store.sync();
    EXPECT_NE(valueLine(runChild("Restore", dir)).find(" input=45000 "), std::string::npos);
}

TEST(LoadAnalyzerChild, Save) {
    ClearPhysUnits();
    InitChartUnits();
    InitMeasUnitsStrings();
    TFrmMain form;
    form.show();
    form.DockStruct(2);
    form.EdtLine->setValue(5);
    form.RGrLegend->button(4)->click();
    form.EdtColor->setProperty("color", QColor("#123456"));
    QFont f("DejaVu Serif");
    f.setPointSize(13);
    f.setBold(true);
    form.EdtFont->setFont(f);
    form.EdtFont->setProperty("tag", 13);
    form.EdtFont->setText("DejaVu Serif, 13");
    form.QuitConfirmation = false;
    GvPrdSignificantDigits = 5;
    QFont tf = form.Tree->font();
    tf.setPointSize(15);
    form.Tree->setFont(tf);
    form.FDlgInputDate = DateToDay(QDate::currentDate()) + 0.5;
    // A unit of the user's own for active power.
    PPhysUnits mw = TPhysUnits::Create("кВт", "МВт", 1000);
    ASSERT_TRUE(mw);
    *MainMeasUnits[4] = mw;
    InitMeasUnitsStrings();
    form.close();
}

TEST(LoadAnalyzerChild, Restore) {
    ClearPhysUnits();
    InitChartUnits();
    InitMeasUnitsStrings();
    TFrmMain form;
    form.show();
    form.RestoreSettings();
    const QFont f = form.EdtFont->font();
    std::printf("VALUES tag=%d line=%d legend=%d color=%s font=%s,%d,%s quit=%d digits=%d tree=%d input=%d unit=%s\n",
                form.StructTag(), form.EdtLine->value(), form.RGrLegend->checkedId(),
                form.EdtColor->property("color").value<QColor>().name().toStdString().c_str(),
                f.family().toStdString().c_str(), form.EdtFont->property("tag").toInt(), f.bold() ? "bold" : "plain",
                form.QuitConfirmation ? 1 : 0, GvPrdSignificantDigits, form.Tree->font().pointSize(),
                static_cast<int>(std::floor(form.FDlgInputDate)),
                *MainMeasUnits[4] ? (*MainMeasUnits[4])->Capt().c_str() : "-");
    std::fflush(stdout);
}

} // namespace
