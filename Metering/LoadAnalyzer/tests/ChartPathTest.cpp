// Charts opened the way a user opens them in the program: a metering point chosen in the
// structure window, "Новый график" and the new-chart dialog's "Готово", the chart built from
// samples in a real archive (read through TPR_access.so) over the energy structure of a real
// journal database, then shown as a child of the MDI area with the view-settings page filled.
#include "ASCUEaddonUnit.h"
#include "DatePicker.h"
#include "DatePickerEdit.h"
#include "DlgMeasUnits.h"
#include "DlgNewChart.h"
#include "DlgPalette.h"
#include "FmMain.h"
#include "FmView.h"
#include "FrameAscueCharts.h"
#include "LoadAnalyzerChart.h"
#include "ModalWindow.h"
#include "PhysUnits.h"
#include "Schema.h"
#include "ResetChartUnits.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"
#include "VProfile.h"
#include "VTAscue.h"

#include "ArchiveReaderBinding.h"
#include "ArchiveTestProject.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/Format/Format.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <QColorDialog>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>


namespace {

std::string g_guid;
std::string g_name;

const char *guidOf(int32_t) { return g_guid.c_str(); }
uint8_t ratios(int32_t, int32_t *ktt, int32_t *ktn) {
    *ktt = 1;
    *ktn = 1;
    return 1;
}
const char *recordName(int32_t rec, int32_t) {
    g_name = platform::toCp1251(rec == 101 ? "Ввод 1" : rec == 102 ? "Фидер 2" : "Запись " + std::to_string(rec));
    return g_name.c_str();
}

// The archive of the metering address, its reader and one day of half-hour samples for two points.
class ChartPath : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetChartUnits();
        ASSERT_TRUE(reader.load(testing_support::binDir() + "/TPR_access.so")) << reader.error();
        auto init = reader.function<int32_t (*)(const char *, void *)>("INITIALIZE");
        deinit = reader.function<int32_t (*)()>("DEINITIALIZE");
        auto createGroup = reader.function<int32_t (*)(const char *, int32_t, const char *, uint8_t)>("R_CREATEGROUP");
        auto addParam = reader.function<TAscueAddParamFn>("R_ADDPARAM");
        ASSERT_EQ(init(archive.project.projectFile().c_str(), nullptr), 0);
        g_guid = archive.guid;
        const std::string group = platform::toCp1251("АСКУЭ");
        createGroup(g_guid.c_str(), 0, group.c_str(), 1);

        DispAPI = TASCUEAddonInit{};
        DispAPI.GetDBTPGUID = guidOf;
        DispAPI.GetKT = ratios;
        DispAPI.GetRecFieldValue = recordName;
        DispAPI.IDFieldNameTU = 7;
        DispAPI.IDFieldNameUSPD = 8;
        ASSERT_TRUE(archive_reader::bind(reader, DispAPI));
        // Point 101: i + 1 in the i-th half-hour; point 102: 10 in every half-hour.
        for (const int point : {101, 102}) {
            const TR_PasspAddr fwd{0, ASCUE_PASSP_TYPE, tuVal_Adirect, static_cast<int16_t>(point)};
            const int32_t id = addParam(g_guid.c_str(), 0, &fwd);
            ASSERT_GT(id, 0);
            ASSERT_TRUE(archive_reader::writeDay(reader, DispAPI, g_guid.c_str(), id, day,
                                                 [point](int i) { return float(point == 101 ? i + 1 : 10); }));
        }

        // The structure: substation / point "Ввод 1" (101) / point "Фидер 2" (102).
        journaldb::schema::createDatabase(db, {dir.file("journal.fdb"), "SYSDBA", {}, "WIN1251", {}});
        const int32_t sub = insert(0, "ПС Заречная", 0, 0, true);
        const int32_t in = insert(sub, "", 1, 101);
        insert(in, "", 1, 102);
        DispAPI.IBDBDisp = &db;

        form = std::make_unique<TFrmMain>();
        form->QuitConfirmation = false;
        form->FCaption = QStringLiteral("LoadAnalyzer - Демо");
        dialog = new TFrmNewChart(form.get());
        form->BindChartHooks(dialog);
        form->resize(1200, 760);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        if (form)
            form->MdiArea->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFrmMain::UnbindChartHooks();
        form.reset();
        DispAPI = TASCUEAddonInit{};
        if (deinit)
            deinit();
        db.detach();
        ClearPhysUnits();
    }
    int32_t insert(int32_t ref, const std::string &cap, int typ, int lnk, bool root = false) {
        const int32_t src = static_cast<int32_t>(
            fb::asInt(db.query("select GEN_ID(GEN_TREE_ID, 1) from RDB$DATABASE").front()[0]));
        db.exec("insert into TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) values (?, ?, ?, ?, ?, -1, ?, ?)",
                {int64_t{src}, int64_t{root ? src : ref}, int64_t{typ}, int64_t{lnk}, platform::toCp1251(cap),
                 int64_t{typ == 1 ? 1 : 0}, int64_t{typ == 0 ? 1 : -1}});
        return src;
    }
    // The node of the structure window's tree with this caption, its parents loaded.
    TAscueNode *node(const QString &caption, TAscueNode *from = nullptr) {
        TVTAscue *t = form->Tree;
        TAscueNode *p = from ? from : t->Model()->root();
        t->InitNode(p);
        for (const auto &c : p->Children) {
            if (t->Model()->displayText(c.get(), 0) == caption)
                return c.get();
            if (TAscueNode *f = node(caption, c.get()))
                return f;
        }
        return nullptr;
    }
    // A click on the node's row, as a person chooses a point in the structure window.
    void click(TAscueNode *n) {
        TVTAscue *t = form->Tree;
        const QModelIndex i = t->Model()->indexOf(n);
        t->scrollTo(i);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(i).center());
    }
    // "Новый график" with the dialog answered: the kind and grouping chosen, then "Готово".
    TFrmViewData *newChart(std::function<void(TFrmNewChart *)> choose) {
        const int before = static_cast<int>(form->MdiArea->subWindowList().size());
        form->ActionListUpdate();
        EXPECT_TRUE(form->ActNewChart->isEnabled());
        bool answered = false;
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *d = qobject_cast<TFrmNewChart *>(w);
            ASSERT_NE(d, nullptr);
            choose(d);
            // The sample day in both date fields, as picked from their calendars.
            for (TDragDateEdit *e : {d->DTP2, d->DTP1})
                e->setDate(QDate(2026, 3, 5));
            answered = true;
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        });
        form->ActNewChart->trigger();
        EXPECT_TRUE(answered);
        QApplication::processEvents();
        const auto subs = form->MdiArea->subWindowList();
        if (static_cast<int>(subs.size()) != before + 1)
            return nullptr;
        return qobject_cast<TFrmViewData *>(form->TopChild());
    }

    const double day = platform::format::encodeDateTime(2026, 3, 5);
    testing_support::PrivateSettings settings;
    archivedb::ArchiveTestProject archive{std::vector<archivedb::TestParam>{}};
    platform::Module reader;
    int32_t (*deinit)() = nullptr;
    testing_support::TempFolder dir;
    fb::Attachment db;
    std::unique_ptr<TFrmMain> form;
    TFrmNewChart *dialog = nullptr;
};

TEST_F(ChartPath, PointChosenInTheStructureOpensAChartOfItsArchive) {
    TAscueNode *in = node("Ввод 1");
    ASSERT_NE(in, nullptr);
    click(in);
    EXPECT_EQ(form->Tree->FocusedNode(), in);

    // A load profile of the point, half-hours of active energy.
    TFrmViewData *w = newChart([](TFrmNewChart *d) {
        if (!d->ActPrf->isChecked())
            d->Click(d->ActPrf);
        if (!d->ActHhr->isChecked())
            d->Click(d->ActHhr);
        if (!d->ActA->isChecked())
            d->Click(d->ActA);
        if (!d->ActOne->isChecked())
            d->Click(d->ActOne);
    });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(qobject_cast<QMdiSubWindow *>(w->parentWidget())->mdiArea(), form->MdiArea);
    EXPECT_EQ(w->property("tag").toInt(), 1);
    EXPECT_FALSE(w->NoData());
    ASSERT_EQ(w->Tree->Model()->rowCount(), 48);
    for (int r : {0, 10, 47})
        EXPECT_EQ(w->Tree->Model()->CellText(r, 1), w->Format(r + 1)) << r;
    // The window list, the mirrored toolbar and the view-settings page follow the new chart.
    form->ActionListUpdate();
    EXPECT_EQ(form->BtnRefresh->defaultAction(), GetActRefresh(w));
    ASSERT_GE(form->CET->topLevelItemCount(), 1);
    EXPECT_NE(form->CET->topLevelItem(0)->text(0).indexOf("Ввод 1"), -1)
        << form->CET->topLevelItem(0)->text(0).toStdString();
    EXPECT_EQ(form->DTP1->date(), QDate(2026, 3, 5));
    testing_support::grabToPng(form.get(), "LoadAnalyzer_ChartPath_profile");

    // The balance of the point and the point below it: a second child on top.
    click(in);
    TFrmViewData *b = newChart([](TFrmNewChart *d) {
        if (!d->ActGrp->isChecked())
            d->Click(d->ActGrp);
    });
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, w);
    EXPECT_FALSE(b->NoData());
    EXPECT_EQ(form->TopChild(), b);
    EXPECT_EQ(w->property("tag").toInt(), 0);
    EXPECT_EQ(form->Children().size(), 2);
    ASSERT_NE(b->VPL, nullptr);
    EXPECT_EQ(form->CET->topLevelItemCount(), static_cast<int>(b->VPL->Count()));
    form->PgCtrl->setCurrentWidget(form->PgEdit);
    testing_support::grabToPng(form.get(), "LoadAnalyzer_ChartPath_balance");
}

// The rows of the view-settings page edit the top chart's profiles.
TEST_F(ChartPath, ViewSettingsRowsEditTheTopChart) {
    click(node("Ввод 1"));
    // Both flow directions: the reverse series has no samples.
    TFrmViewData *w = newChart([](TFrmNewChart *d) {
        if (!d->ActHhr->isChecked())
            d->Click(d->ActHhr);
        if (!d->ActPrfDir->isChecked())
            d->Click(d->ActPrfDir);
    });
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->VPL->UniDir());
    form->PgCtrl->setCurrentWidget(form->PgEdit);
    QApplication::processEvents();
    ASSERT_EQ(form->CET->topLevelItemCount(), 1);
    QTreeWidgetItem *row = form->CET->topLevelItem(0);
    TVProfil *p = w->VPL->Items(0);
    ASSERT_FALSE(p->IsEmpty_1());
    ASSERT_TRUE(p->IsEmpty_2());
    EXPECT_FALSE(form->CET->isColumnHidden(2));
    EXPECT_FALSE(form->CET->isColumnHidden(3));
    auto at = [&](int column) {
        const QRect r = form->CET->visualItemRect(row);
        return QPoint(form->CET->header()->sectionViewportPosition(column) + form->CET->header()->sectionSize(column) / 2,
                      r.center().y());
    };
    QWidget *vp = form->CET->viewport();

    // Column 1 hides and shows the series with data; column 2 leaves the empty one alone.
    ASSERT_TRUE(p->Visible_1());
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(1));
    EXPECT_FALSE(p->Visible_1());
    EXPECT_FALSE(row->data(0, Qt::UserRole + 1).toBool());
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(1));
    EXPECT_TRUE(p->Visible_1());
    const bool second = p->Visible_2();
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(2));
    EXPECT_EQ(p->Visible_2(), second);
    EXPECT_FALSE(row->isSelected()); // clicks beside column 0 do not move the focus

    // Column 0 highlights the profile, a second click takes the highlight away.
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(0));
    EXPECT_TRUE(p->Highlighted());
    EXPECT_TRUE(row->isSelected());
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(0));
    EXPECT_FALSE(p->Highlighted());
    EXPECT_FALSE(row->isSelected());

    // A double click on the colour: the dialog starts from the profile's colour.
    const QColor old = platform::color::toQColor(static_cast<platform::color::TColor>(p->Color()));
    QColor started;
    testing_support::WhenModal colour([&](QWidget *d) {
        auto *c = qobject_cast<QColorDialog *>(d);
        ASSERT_NE(c, nullptr);
        started = c->currentColor();
        c->setCurrentColor(QColor("#1e90c8"));
        c->accept();
    });
    QTest::mouseDClick(vp, Qt::LeftButton, {}, at(3));
    EXPECT_TRUE(colour.ran());
    EXPECT_EQ(started, old);
    EXPECT_EQ(platform::color::toQColor(static_cast<platform::color::TColor>(p->Color())), QColor("#1e90c8"));
    row = form->CET->topLevelItem(0); // the rows are made again for a changed profile
    EXPECT_EQ(row->data(0, Qt::UserRole + 5).value<QColor>(), QColor("#1e90c8"));

    // A new caption renames the profile.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, at(0));
    auto *editor = vp->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Ввод 1 (ТП-3)");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits the editor's text from its queue
    EXPECT_EQ(p->Caption(), "Ввод 1 (ТП-3)");
    row = form->CET->topLevelItem(0);
    EXPECT_EQ(row->text(0), "Ввод 1 (ТП-3)");
    EXPECT_TRUE(p->Highlighted());
    testing_support::grabToPng(form.get(), "LoadAnalyzer_ChartPath_viewSettingsRows");
}

} // namespace
