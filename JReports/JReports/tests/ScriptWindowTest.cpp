// The script window opened by the designer's script button, driven as a person would: the skeleton
// of two worksheets, OK binding the procedures, Cancel, and the placement and gutter kept.
#include "JReportsFixture.h"
#include "Rpscript.h"

#include "Platform/Report/Document.h"
#include "Platform/Report/ScriptEdit.h"
#include "Platform/Report/Template.h"
#include "Screenshot.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace jreports_test {
namespace {

namespace rp = platform::report;

class ScriptWindowTest : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        rp::Template t;
        t.addWorksheet().setTitle("Лист1");
        t.addWorksheet().setTitle("Лист2");
        writeReports({HandMadeReport(QStringLiteral("Сменный"), QString(), QString::fromUtf8(rp::saveDocument(t)))});
        EditScriptDialog = EditTemplateScript;
        start();
        ASSERT_TRUE(open("Сменный"));
        setup();
    }
    // Presses the script button; the person acts in the window, which then closes.
    void inWindow(const std::function<void(TfrmRpScript &)> &act) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<TfrmRpScript *>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            seen = true;
            act(*w);
            if (w->isVisible())
                w->reject();
        });
        main->TlBtnScript->trigger();
        EXPECT_TRUE(seen);
    }
    rp::Template &templ() { return main->vgrReportTemplate; }
};

TEST_F(ScriptWindowTest, TheSkeletonOfTwoWorksheetsBoundOnOkAndCancelChangesNothing) {
    const QString w1 = templ().worksheet(0).name(), w2 = templ().worksheet(1).name();
    const QString head = "(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)";
    const QStringList skeleton{"sub " + w1 + "_Events_AfterGenerate" + head, "", "end sub",
                               "sub " + w2 + "_Events_AfterGenerate" + head, "", "end sub"};
    // Cancel after typing: nothing bound, no script.
    inWindow([&](TfrmRpScript &w) {
        EXPECT_EQ(w.windowTitle(), "Редактор скрипта");
        EXPECT_EQ(w.BtnOk->text(), "ОК");
        EXPECT_EQ(w.BtnCncl->text(), "Отмена");
        EXPECT_EQ(w.minimumSize(), QSize(175, 140));
        EXPECT_EQ(w.vgrScriptEdit->lines(), skeleton);
        EXPECT_EQ(w.vgrScriptEdit->caretLine(), 1);
        EXPECT_EQ(w.vgrScriptEdit->caretColumn(), 0);
        QTest::keyClicks(w.vgrScriptEdit->viewport(), "x = 1");
        QTest::mouseClick(w.BtnCncl, Qt::LeftButton);
    });
    EXPECT_TRUE(templ().scriptText().isEmpty());
    EXPECT_TRUE(templ().worksheet(0).afterGenerate().isEmpty());
    // OK with the skeleton unchanged binds both worksheets and stores the text.
    inWindow([&](TfrmRpScript &w) {
        EXPECT_EQ(w.vgrScriptEdit->lines(), skeleton) << "Cancel kept nothing";
        EXPECT_FALSE(testing_support::grabToPng(&w, "JReports_script_window").empty());
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(templ().worksheet(0).afterGenerate(), w1 + "_Events_AfterGenerate");
    EXPECT_EQ(templ().worksheet(1).afterGenerate(), w2 + "_Events_AfterGenerate");
    EXPECT_EQ(templ().scriptText().split('\n').mid(0, 6).join('\n').remove('\r'), skeleton.join('\n'));
    // The script now opens as stored, and a typed line is kept on OK.
    inWindow([&](TfrmRpScript &w) {
        EXPECT_EQ(w.vgrScriptEdit->lines().mid(0, 6), skeleton);
        w.vgrScriptEdit->setCaret(1, 0);
        QTest::keyClicks(w.vgrScriptEdit->viewport(), "  WorkbookWorksheet.Cells(1, 1).Value = 1");
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(templ().scriptText().contains("  WorkbookWorksheet.Cells(1, 1).Value = 1"));
}

TEST_F(ScriptWindowTest, TheWindowReopensWhereItWasClosedWithItsGutter) {
    QRect placed;
    inWindow([&](TfrmRpScript &w) {
        EXPECT_FALSE(w.vgrScriptEdit->gutterVisible()) << "no line numbers at first";
        w.resize(500, 300);
        w.move(40, 50);
        w.vgrScriptEdit->setGutterVisible(true);
        placed = w.geometry();
        QTest::mouseClick(w.BtnCncl, Qt::LeftButton);
    });
    inWindow([&](TfrmRpScript &w) {
        EXPECT_EQ(w.size(), placed.size());
        EXPECT_EQ(w.geometry().topLeft(), placed.topLeft());
        EXPECT_TRUE(w.vgrScriptEdit->gutterVisible());
    });
}

} // namespace
} // namespace jreports_test
