// The parameter table in the real HMI: the main window opens a project with the acquisition server
// and TagCalc on loopback, loads HxGrid.so from the package folder and shows a mimic with a table
// of the set-point passport; a double click on its value cell opens the write dialog, the value
// goes through the host to the server and comes back in the cell; set-up mode shows the still
// picture.
#include "WorkModeTest.h"

#include "MnemoObject.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/WorkbookGrid.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <cmath>
#include <iostream>

using namespace wmtest;
using platform::report::CellValue;
using platform::report::Rect;

namespace {

const char *const kGridClass = "{3136F339-E195-4424-BBF2-968BA6314F82}";

// The table's stored template: the set-point's cipher and value, the pump's value.
QString templateHex() {
    platform::report::Template t;
    platform::report::Worksheet &ws = t.addWorksheet();
    ws.setName(QStringLiteral("TemplateWorksheet1"));
    ws.setTitle(QStringLiteral("Лист1"));
    ws.setColumnWidth(0, 1500);
    ws.setColumnWidth(1, 1500);
    ws.setCellValue(0, 0, CellValue::string(QStringLiteral("[С0Т1Г1И2.Ш]")));
    ws.setCellValue(1, 0, CellValue::string(QStringLiteral("[С0Т1Г1И2.З]")));
    ws.setCellValue(0, 1, CellValue::string(QStringLiteral("[С0Т1Г1И3.Ш]")));
    ws.setCellValue(1, 1, CellValue::string(QStringLiteral("[С0Т1Г1И3.З]")));
    t.setActiveWorksheet(0);
    return QString::fromLatin1(platform::report::saveDocument(t).toHex().toUpper());
}

QString mimicText() {
    const QString control =
        QStringLiteral("<Control ClassID=\"%1\"><ID>%2</ID><Left>20</Left><Top>20</Top><Width>240</Width>"
                       "<Height>80</Height><Name>HxGrid1</Name><Properties><Menu>True</Menu>"
                       "<WriteParam>True</WriteParam><ParamInfo>True</ParamInfo></Properties>"
                       "<ControlData Data=\"%3\"/></Control>")
            .arg(QLatin1String(kGridClass), guidOf(100), templateHex());
    const QString empty = mimicXml({guidOf(1), QStringLiteral("Таблица"), {}, {}, {}});
    return QString(empty).replace(QStringLiteral("<Controls>"), QStringLiteral("<Controls>") + control);
}

class HmiTable : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::link(QStringLiteral(HXGRID_FILE), w.packages->packageFolder() + QStringLiteral("HxGrid.so")));
        w.writeOptions("PollingPeriod=200");
        w.project.makeFolder("JVision/Extensions");
        w.project.writeText("JVision/Mnemos/" + guidOf(1).mid(1, 36).toStdString() + ".xml", mimicText().toStdString(),
                            true);
        ASSERT_TRUE(w.startServer()) << w.server->output();
        ASSERT_TRUE(w.open());
        mimic = w.mimic(1);
        ASSERT_TRUE(mimic);
        ProjectTreeForm()->TryShowMnemo(mimic->ID);
        ASSERT_TRUE(mimic->IsLoaded());
        ASSERT_TRUE(mimic->LoadErrors.isEmpty()) << mimic->LoadErrors.join("\n").toStdString();
        ASSERT_EQ(mimic->Objects.size(), 1u);
        table = mimic->Objects[0]->Control;
        ASSERT_TRUE(table);
        ASSERT_EQ(QLatin1String(table->metaObject()->className()), QLatin1String("THxGrid"));
        grid = table->findChild<platform::report::WorkbookGrid *>(QStringLiteral("WorkbookGrid"));
        box = table->findChild<QScrollArea *>(QStringLiteral("WBGScrollBox"));
        ASSERT_TRUE(grid && box);
    }

    // The shown text of a cell of the formed table.
    QString cell(int col, int row) const {
        if (!grid->workbook() || grid->workbook()->worksheetCount() == 0)
            return {};
        const auto *r = grid->workbook()->worksheet(0).rangeAt(col, row);
        if (!r)
            return {};
        return r->value.kind() == CellValue::Kind::String ? r->value.toStringRef()
                                                           : QString::number(r->value.toDouble());
    }
    QPoint cellPoint(int col, int row) const {
        return grid->viewport()->mapTo(box->viewport(), grid->cellRect(Rect::cell(col, row)).center());
    }

    WorkProject w;
    TMnemo *mimic = nullptr;
    QWidget *table = nullptr;
    platform::report::WorkbookGrid *grid = nullptr;
    QScrollArea *box = nullptr;
};

} // namespace

TEST_F(HmiTable, AValueWrittenFromACellReachesTheServerAndComesBack) {
    // Polled from the server: the set-point's cipher and value.
    ASSERT_TRUE(waitFor([&] { return cell(1, 0) == QStringLiteral("20"); }, 20000)) << cell(1, 0).toStdString();
    EXPECT_EQ(cell(0, 0), QStringLiteral("W1"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("D1"));
    // A double click on the value opens the analog write dialog with the polled value.
    double shown = -1;
    testing_support::WhenModal write([&](QWidget *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("AUprForm"));
        auto *spin = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("RxSpinEdit"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("OKBtn"));
        ASSERT_TRUE(spin && ok);
        shown = spin->value();
        EXPECT_EQ(spin->decimals(), 3);
        spin->setValue(55.5);
        testing_support::grabToPng(dialog, "HxGrid_hmi_write_dialog");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, cellPoint(1, 0));
    ASSERT_TRUE(waitFor([&] { return write.ran(); }));
    EXPECT_DOUBLE_EQ(shown, 20.0);
    // The host wrote it (its control event) and the server's value comes back in the cell.
    const auto events = w.waitForEvents("Zolvar_Control", 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.back().substr(0, events.back().find(" (")), "В паспорт \"W1\" записано значение 55.5");
    EXPECT_TRUE(waitFor([&] { return cell(1, 0) == QStringLiteral("55.5"); }, 20000)) << cell(1, 0).toStdString();
    testing_support::grabToPng(w.form.get(), "HxGrid_hmi_work_mode");
}

TEST_F(HmiTable, SetUpModeShowsTheStillPicture) {
    ASSERT_TRUE(waitFor([&] { return cell(1, 0) == QStringLiteral("20"); }, 20000));
    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(jv::Program().AdjustMode);
    QApplication::processEvents();
    auto *picture = table->findChild<QLabel *>(QStringLiteral("Snapshot"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(box->widget(), picture);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(grid->isVisible());
    // The placeholder of the value, painted into the picture.
    EXPECT_EQ(cell(1, 0), QStringLiteral("0"));
    EXPECT_EQ(picture->pixmap().size(), grid->size());
    // The cipher's and the placeholder's text are in it.
    const QImage image = picture->pixmap().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
    testing_support::grabToPng(w.form.get(), "HxGrid_hmi_setup_mode");
    w.form->AdjustModeActionExecute();
    ASSERT_FALSE(jv::Program().AdjustMode);
    EXPECT_EQ(table->findChild<QLabel *>(QStringLiteral("Snapshot")), nullptr);
    EXPECT_EQ(box->widget(), grid);
    EXPECT_TRUE(waitFor([&] { return cell(1, 0) == QStringLiteral("20"); }, 20000)) << cell(1, 0).toStdString();
}
