// The preview widget with its multi-page chooser, the page set-up and print set-up dialogs,
// driven as a person would and looked at in screenshots.
#include "ReportFixtures.h"
#include "UiSupport.h"

#include "Platform/Report/PageSetupDialog.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/WorkbookPreview.h"

#include "Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace platform::report;
namespace fmt = platform::format;

namespace {

// The events report formed with enough events for several pages per worksheet.
struct FormedEvents {
    fixtures::EventsReport report;
    Workbook formed;
    FormedEvents() {
        for (int d = 0; d < 10; ++d)
            for (int e = 0; e < 12; ++e) {
                report.events.append();
                report.events.setValue("NGrp", CellValue::integer(1 + e % 3));
                report.events.setValue("Date", CellValue::dateTime(fmt::encodeDateTime(2024, 4, 1 + d)));
                report.events.setValue("Col2", CellValue::number(fmt::encodeDateTime(1899, 12, 30, e, e, e, e)));
                report.events.setValue("Col7", CellValue::string(QStringLiteral("Событие %1").arg(e)));
                report.events.post();
            }
        EXPECT_TRUE(generate(report.request(formed)).ok());
    }
};

// Scroll bars show or hide through queued events: they run before the picture is taken.
void shot(QWidget *w, const char *name) {
    QCoreApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(w, name).empty()) << name;
}

} // namespace

// Each scale mode and a 2 x 2 pages grid, with the zoom each works out; screenshots looked at.
TEST(Preview, ScaleModesAndMultiPage) {
    FormedEvents fe;
    WorkbookPreview preview;
    preview.resize(900, 700);
    preview.show();
    QSignalSpy scale(&preview, &WorkbookPreview::scaleChanged);
    preview.setWorkbook(&fe.formed);
    ASSERT_EQ(preview.activeWorksheet(), 0);
    preview.setActiveWorksheet(1); // the events, landscape
    ASSERT_GT(preview.pageCount(), 4);
    const QSizeF paper = preview.pageLayout()->paper;
    auto view = [&] {
        QCoreApplication::processEvents(); // scroll bars come and go, the viewport with them
        return preview.viewport()->size();
    };

    preview.setScalePercent(100);
    EXPECT_EQ(preview.scaleMode(), WorkbookPreview::ScalePercent);
    EXPECT_DOUBLE_EQ(preview.scalePercent(), 100);
    EXPECT_NEAR(preview.pageRect(0).width(), paper.width(), 1.5);
    shot(&preview, "preview-percent-100");

    preview.setScaleMode(WorkbookPreview::ScalePageWidth);
    EXPECT_NEAR(preview.pageRect(0).width(), view().width() - 24, 1.5);
    shot(&preview, "preview-page-width");

    preview.setScaleMode(WorkbookPreview::ScaleWholePage);
    const QSize wholeView = view();
    QRect whole = preview.pageRect(0);
    EXPECT_TRUE(preview.viewport()->rect().contains(whole));
    EXPECT_TRUE(whole.width() >= wholeView.width() - 26 || whole.height() >= wholeView.height() - 26);
    shot(&preview, "preview-whole-page");

    preview.setScaleMode(WorkbookPreview::ScaleTwoPages);
    view();
    EXPECT_TRUE(preview.viewport()->rect().contains(preview.pageRect(0)));
    EXPECT_TRUE(preview.viewport()->rect().contains(preview.pageRect(1)));
    EXPECT_EQ(preview.pageRect(0).top(), preview.pageRect(1).top());
    EXPECT_LT(preview.pageRect(0).right(), preview.pageRect(1).left());
    shot(&preview, "preview-two-pages");

    preview.setMultiPage(2, 2);
    EXPECT_EQ(preview.scaleMode(), WorkbookPreview::ScaleMultiPage);
    view();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(preview.viewport()->rect().contains(preview.pageRect(i))) << i;
    EXPECT_EQ(preview.pageRect(0).top(), preview.pageRect(1).top());
    EXPECT_EQ(preview.pageRect(0).left(), preview.pageRect(2).left());
    EXPECT_GT(preview.pageRect(2).top(), preview.pageRect(0).bottom());
    shot(&preview, "preview-2x2-pages");
    EXPECT_GE(scale.count(), 2); // page width and two pages worked out other zooms

    // The percent mode again, as a stored setting restores it.
    preview.setProperty("scaleMode", 0);
    preview.setProperty("scalePercent", 150.0);
    EXPECT_DOUBLE_EQ(preview.scalePercent(), 150);
}

// Navigation and the allowed queries at the first and the last page; signals on every change;
// worksheet tabs; the page count follows the workbook; mouse tools.
TEST(Preview, NavigationAllowedQueriesAndTools) {
    FormedEvents fe;
    WorkbookPreview preview;
    preview.resize(800, 600);
    preview.show();
    QSignalSpy page(&preview, &WorkbookPreview::activePageChanged);
    QSignalSpy sheet(&preview, &WorkbookPreview::activeWorksheetChanged);
    QSignalSpy count(&preview, &WorkbookPreview::pageCountChanged);
    QSignalSpy print(&preview, &WorkbookPreview::printRequested);
    QSignalSpy setup(&preview, &WorkbookPreview::pageSetupRequested);
    using A = WorkbookPreview::Action;

    EXPECT_FALSE(preview.isActionAllowed(A::Print)); // nothing bound
    EXPECT_FALSE(preview.isActionAllowed(A::NextPage));
    preview.setWorkbook(&fe.formed);
    auto *tabs = preview.findChild<QTabBar *>();
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "События");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(preview.activeWorksheet(), 1);
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(sheet.last().at(0).toInt(), 1);
    const int n = preview.pageCount();
    ASSERT_GT(n, 2);

    EXPECT_EQ(preview.activePage(), 0);
    EXPECT_FALSE(preview.isActionAllowed(A::FirstPage));
    EXPECT_FALSE(preview.isActionAllowed(A::PriorPage));
    EXPECT_TRUE(preview.isActionAllowed(A::NextPage));
    EXPECT_TRUE(preview.isActionAllowed(A::LastPage));
    EXPECT_TRUE(preview.isActionAllowed(A::Print));
    EXPECT_TRUE(preview.isActionAllowed(A::PageSetup));
    page.clear();
    preview.nextPage();
    EXPECT_EQ(preview.activePage(), 1);
    EXPECT_TRUE(preview.isActionAllowed(A::PriorPage));
    preview.lastPage();
    EXPECT_EQ(preview.activePage(), n - 1);
    EXPECT_TRUE(preview.isActionAllowed(A::FirstPage));
    EXPECT_TRUE(preview.isActionAllowed(A::PriorPage));
    EXPECT_FALSE(preview.isActionAllowed(A::NextPage));
    EXPECT_FALSE(preview.isActionAllowed(A::LastPage));
    preview.nextPage(); // stays
    EXPECT_EQ(preview.activePage(), n - 1);
    preview.firstPage();
    EXPECT_EQ(preview.activePage(), 0);
    ASSERT_EQ(page.count(), 3);
    EXPECT_EQ(page.at(1).at(0).toInt(), n - 1);

    preview.requestPrint();
    preview.requestPageSetup();
    EXPECT_EQ(print.count(), 1);
    EXPECT_EQ(setup.count(), 1);

    // A page set-up that halves the paper height gives more pages, announced once.
    count.clear();
    PageProperties p = fe.formed.worksheet(1).page();
    p.height /= 2;
    fe.formed.worksheet(1).setPage(p);
    ASSERT_EQ(count.count(), 1);
    EXPECT_GT(count.last().at(0).toInt(), n);

    // Zoom in on a click keeps the percent mode; hand drag scrolls.
    preview.setScaleMode(WorkbookPreview::ScaleWholePage);
    const double before = preview.scalePercent();
    preview.setMouseTool(WorkbookPreview::ToolZoomIn);
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, preview.pageRect(0).center());
    EXPECT_EQ(preview.scaleMode(), WorkbookPreview::ScalePercent);
    EXPECT_NEAR(preview.scalePercent(), before * 1.25, 0.01);
    preview.setMouseTool(WorkbookPreview::ToolZoomOut);
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_NEAR(preview.scalePercent(), before, 0.01);
    preview.setScalePercent(200);
    preview.setMouseTool(WorkbookPreview::ToolHand);
    const int v = preview.verticalScrollBar()->value();
    QTest::mousePress(preview.viewport(), Qt::LeftButton, {}, QPoint(400, 400));
    QMouseEvent move(QEvent::MouseMove, QPointF(380, 300), preview.viewport()->mapToGlobal(QPointF(380, 300)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(preview.viewport(), &move);
    QTest::mouseRelease(preview.viewport(), Qt::LeftButton, {}, QPoint(380, 300));
    EXPECT_EQ(preview.verticalScrollBar()->value(), v + 100);

    // Unbinding leaves nothing allowed but the tool choice.
    preview.setWorkbook(nullptr);
    EXPECT_EQ(preview.pageCount(), 0);
    EXPECT_FALSE(preview.isActionAllowed(A::Print));
    EXPECT_FALSE(preview.isActionAllowed(A::ZoomWholePage));
}

// The multi-page chooser's captions and its choice.
TEST(Preview, MultiPageChooserCaptions) {
    FormedEvents fe;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new MultiPageButton(&window);
    button->setToolTip(QStringLiteral("Несколько страниц"));
    auto *preview = new WorkbookPreview(&window);
    layout->addWidget(button);
    layout->addWidget(preview);
    window.resize(900, 700);
    window.show();
    preview->setWorkbook(&fe.formed);
    button->setPreview(preview);
    QSignalSpy chosen(button, &MultiPageButton::pagesChosen);

    QTest::mouseClick(button, Qt::LeftButton);
    QWidget *popup = button->popup();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(button->popupCaption(), "Закрыть");
    // Cells are 22 x 28 with 4 pixel gaps from (4, 4): the third column, second row.
    QTest::mouseMove(popup, QPoint(4 + 2 * 26 + 10, 4 + 32 + 10));
    EXPECT_EQ(button->popupCaption(), "Страниц: 3 x 2");
    shot(popup, "preview-multipage-chooser");
    QTest::mouseMove(popup, QPoint(popup->width() / 2, popup->height() - 5));
    EXPECT_EQ(button->popupCaption(), "Закрыть");
    QTest::mouseMove(popup, QPoint(4 + 1 * 26 + 10, 4 + 10));
    EXPECT_EQ(button->popupCaption(), "Страниц: 2 x 1");
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(4 + 1 * 26 + 10, 4 + 10));
    EXPECT_FALSE(popup->isVisible());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    EXPECT_EQ(chosen.at(0).at(1).toInt(), 1);
    EXPECT_EQ(preview->scaleMode(), WorkbookPreview::ScaleMultiPage);
    EXPECT_EQ(preview->multiPageColumns(), 2);
    EXPECT_EQ(preview->multiPageRows(), 1);

    // A click on "Закрыть" closes without a choice.
    button->showPopup();
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(popup->width() / 2, popup->height() - 5));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(chosen.count(), 1);
    shot(&window, "preview-with-chooser");
}

// The page set-up dialog: paper, orientation, margins, scale or fit, read back from its controls.
TEST(PageSetup, EditsPageProperties) {
    PageProperties start; // A4 portrait, 10 mm margins, 100 %
    PageSetupDialog dialog(start);
    dialog.show();
    auto *paper = dialog.findChild<QComboBox *>("paper");
    auto *landscape = dialog.findChild<QRadioButton *>("landscape");
    auto *fit = dialog.findChild<QRadioButton *>("fitToPageWidth");
    auto *percent = dialog.findChild<QSpinBox *>("scalePercent");
    auto *left = dialog.findChild<QDoubleSpinBox *>("marginLeft");
    ASSERT_TRUE(paper && landscape && fit && percent && left);
    EXPECT_EQ(paper->currentText(), "A4");
    EXPECT_EQ(dialog.properties(), start);
    shot(&dialog, "page-setup-dialog");

    paper->setCurrentIndex(paper->findText("A3"));
    EXPECT_EQ(dialog.properties().width, 2970);
    EXPECT_EQ(dialog.properties().height, 4200);
    landscape->setChecked(true);
    EXPECT_EQ(dialog.properties().width, 4200);
    EXPECT_EQ(dialog.properties().height, 2970);
    EXPECT_EQ(paper->currentText(), "A3");
    left->setValue(25.5);
    percent->setValue(80);
    EXPECT_EQ(dialog.properties().marginLeft, 255);
    EXPECT_EQ(dialog.properties().scalePercent, 80);
    EXPECT_FALSE(dialog.properties().fitToPageWidth);
    fit->setChecked(true);
    EXPECT_TRUE(dialog.properties().fitToPageWidth);
    EXPECT_FALSE(percent->isEnabled());

    // A size typed in that no paper has is "Другой"; the orientation follows it.
    auto *width = dialog.findChild<QDoubleSpinBox *>("paperWidth");
    width->setValue(100);
    EXPECT_EQ(paper->currentText(), "Другой");
    EXPECT_TRUE(dialog.findChild<QRadioButton *>("portrait")->isChecked());

    // editPageSetup writes the worksheet only on OK.
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<PageSetupDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->findChild<QRadioButton *>("landscape")->setChecked(true);
        d->reject();
    });
    EXPECT_FALSE(editPageSetup(ws));
    EXPECT_EQ(ws.page().orientation(), Orientation::Portrait);
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<PageSetupDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->findChild<QRadioButton *>("landscape")->setChecked(true);
        d->accept();
    });
    EXPECT_TRUE(editPageSetup(ws));
    EXPECT_EQ(ws.page().orientation(), Orientation::Landscape);
    EXPECT_EQ(ws.page().width, 2970);
}

// The print set-up dialog opens without any printer installed (a PDF file stands in); its copies,
// current page and range go into the engine, and printing follows them.
TEST(PrintSetup, ChoicesGoIntoTheEngine) {
    FormedEvents fe;
    const QString pdf = uitest::sampleFolder() + "/print-setup.pdf";
    QFile::remove(pdf);
    PrintEngine engine(QStringLiteral("Печать событий"));
    engine.setOutputFileName(pdf);
    const int pages = workbookPageCount(fe.formed);
    {
        PrintSetupDialog setup(engine, pages);
        setup.dialog()->show();
        shot(setup.dialog(), "print-setup-dialog");
        auto *copies = setup.dialog()->findChild<QSpinBox *>("copies");
        auto *current = setup.dialog()->findChild<QRadioButton *>("printCurrentPage");
        auto *collate = setup.dialog()->findChild<QCheckBox *>("collate");
        ASSERT_TRUE(copies && current && collate);
        EXPECT_TRUE(current->isEnabled());
        copies->setValue(2);
        current->setChecked(true);
        setup.dialog()->accept();
        setup.apply();
    }
    EXPECT_FALSE(engine.autoDefaultPrinter());
    EXPECT_EQ(engine.outputFileName(), pdf);
    EXPECT_EQ(engine.properties().copies, 2);
    EXPECT_EQ(engine.properties().range, PrintRange::CurrentPage);

    // As the preview windows do: the current page once per copy.
    QString error;
    ASSERT_TRUE(engine.printPage(fe.formed, 1, 1, &error)) << error.toStdString();
    EXPECT_EQ(uitest::pdfPageCount(pdf), 2);

    // A page range chosen in the dialog.
    QFile::remove(pdf);
    {
        PrintSetupDialog setup(engine, pages);
        EXPECT_EQ(setup.printer()->copyCount(), 2); // the dialog starts from the engine
        setup.dialog()->show();
        setup.dialog()->findChild<QSpinBox *>("copies")->setValue(1);
        setup.dialog()->findChild<QRadioButton *>("printRange")->setChecked(true);
        setup.dialog()->findChild<QSpinBox *>("to")->setValue(3);
        setup.dialog()->findChild<QSpinBox *>("from")->setValue(2);
        setup.dialog()->accept();
        setup.apply();
    }
    EXPECT_EQ(engine.properties().range, PrintRange::PageRange);
    EXPECT_EQ(engine.properties().fromPage, 2);
    EXPECT_EQ(engine.properties().toPage, 3);
    ASSERT_TRUE(engine.printWorkbook(fe.formed, &error)) << error.toStdString();
    EXPECT_EQ(uitest::pdfPageCount(pdf), 2);
}
