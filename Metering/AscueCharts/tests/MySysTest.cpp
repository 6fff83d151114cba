// The utility routines: string and command-line searches, day counts, exception texts, the MDI
// desktop file, allocator counts and the text form of an object with its bounds.
#include "MySys.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

namespace {

TEST(MySys, SearchesDaysAndExceptionTexts) {
    EXPECT_EQ(SearchPrm("Port COM2 9600", "port", 1), " COM2");
    EXPECT_EQ(SearchPrm("Port COM2 9600", "port", 2), " COM2 9600");
    EXPECT_EQ(SearchPrm("Port COM2 9600", "port", 0), "port");
    EXPECT_EQ(SearchPrm("Port COM2 9600", "baud", 1), "");
    const QStringList args{"prog", "-fC:\\My", "Data", "x"};
    EXPECT_EQ(SearchParam("-f", 2, &args), "C:\\My Data ");
    EXPECT_EQ(SearchParam("-f", 0, &args), "-fC:\\My");
    EXPECT_EQ(SearchParam("-q", 1, &args), "");
    EXPECT_EQ(DaysSinceTill(1.9, 3.2), 1);
    EXPECT_EQ(DaysSinceTill(3.2, 1.9), -1);
    EXPECT_EQ(MinInteger({5, -2, 7}), -2);
    EXPECT_THROW(MinInteger({}), std::invalid_argument);
    EXPECT_EQ(RusExceptionMsg(std::bad_alloc()), "Нехватка динамической памяти.");
    EXPECT_EQ(RusExceptionMsg(EStackFault("x")), "Ошибка стека.");
    EXPECT_EQ(RusExceptionMsg(std::runtime_error("своё")), "своё");
    EXPECT_TRUE(IsOLEObjectInstalled("Excel.Application"));
    EXPECT_FALSE(IsOLEObjectInstalled("Word.Application"));
    EXPECT_FALSE(IsOLEObjectLaunched("Excel.Application"));
    EXPECT_DOUBLE_EQ(FloatToDate(DateToFloat(45000.25)), 45000.25);
}

TEST(MySys, ExecProgRunsNoShell) {
    QTemporaryDir dir;
    const QString marker = dir.filePath("made by shell");
    // A shell would create the file; a program started with its arguments only gets them as texts.
    EXPECT_TRUE(ExecProg("/bin/echo 'a; touch " + marker + "'"));
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(ExecProg(dir.filePath("no-such-program")));
}

TEST(MySys, MemAvailShowsDifferencesFromTheSecondCall) {
    const QString first = MemAvailText();
    EXPECT_TRUE(first.startsWith("Память ОС:\n\r"));
    EXPECT_TRUE(first.contains("Динамическая память приложения:"));
    EXPECT_FALSE(first.contains(" ("));
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.emplace_back(new char[100000]);
    const QString second = MemAvailText();
    EXPECT_TRUE(second.contains("TotalAllocated")) << second.toStdString();
    EXPECT_TRUE(second.contains(" (")) << second.toStdString();
}

TEST(MySys, MdiDesktopSkipsClosedWindows) {
    QTemporaryDir dir;
    const QString file = dir.filePath("desk.ini");
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto add = [&](const QString &name, QRect g) {
        auto *w = area.addSubWindow(new QWidget);
        w->setObjectName(name);
        w->show();
        w->setGeometry(g);
        return w;
    };
    auto *a = add("ChartA", {10, 20, 300, 200});
    auto *b = add("ChartB", {50, 60, 320, 220});
    area.setActiveSubWindow(a);
    SaveMDIDesktop(&area, file);
    delete b; // no longer open
    a->setGeometry(0, 0, 100, 100);
    auto *c = add("ChartC", {5, 5, 100, 100});
    LoadMDIDesktop(&area, file);
    EXPECT_EQ(a->geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(c->geometry(), QRect(5, 5, 100, 100));
    EXPECT_EQ(area.activeSubWindow(), a);
    EXPECT_THROW(LoadMDIDesktop(&area, dir.filePath("none.ini")), std::runtime_error);
}

TEST(MySys, ComponentTextFormAndItsBounds) {
    QTemporaryDir dir;
    QWidget form;
    form.setObjectName("Form1");
    auto *edit = new QLineEdit(&form);
    edit->setObjectName("Edit1");
    edit->setText("строка 'в кавычках'\nвторая");
    edit->setReadOnly(true);
    const QString file = dir.filePath("form.txt");
    SaveComponentToTextFile(&form, file);
    edit->setText("");
    edit->setReadOnly(false);
    LoadComponentFromTextFile(&form, file);
    EXPECT_EQ(edit->text(), "строка 'в кавычках'\nвторая");
    EXPECT_TRUE(edit->isReadOnly());
    // Undeclared properties are not set; too deep a file and a broken one are refused.
    QFile f(dir.filePath("evil.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("object Form1: QWidget\n  noSuchProperty = 'x'\nend\n");
    f.close();
    LoadComponentFromTextFile(&form, f.fileName());
    EXPECT_FALSE(form.property("noSuchProperty").isValid());
    QByteArray deep;
    for (int i = 0; i < 70; ++i)
        deep += "object X: QObject\n";
    QFile d(dir.filePath("deep.txt"));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(deep);
    d.close();
    EXPECT_THROW(LoadComponentFromTextFile(&form, d.fileName()), std::runtime_error);
    QFile big(dir.filePath("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.resize(17 * 1024 * 1024);
    big.close();
    EXPECT_THROW(LoadComponentFromTextFile(&form, big.fileName()), std::runtime_error);
    DeleteComponents(&form);
    EXPECT_TRUE(form.children().isEmpty());
}

TEST(MySys, ClipboardOfAnEditableView) {
    QWidget form;
    auto *view = new QTableView(&form);
    QStandardItemModel model(2, 2);
    model.setItem(0, 0, new QStandardItem("abc"));
    view->setModel(&model);
    form.show();
    view->setFocus();
    QApplication::setActiveWindow(&form);
    view->setCurrentIndex(model.index(0, 0));
    QTest::qWait(20);
    if (QApplication::focusWidget() != view)
        GTEST_SKIP() << "no focus in this session";
    int key = Qt::Key_C;
    MyClipboard(&form, key, Qt::ControlModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");
    view->setCurrentIndex(model.index(1, 1));
    key = Qt::Key_V;
    MyClipboard(&form, key, Qt::ControlModifier);
    EXPECT_EQ(model.index(1, 1).data().toString(), "abc");
    key = Qt::Key_X;
    MyClipboard(&form, key, Qt::ControlModifier | Qt::AltModifier); // not exactly Ctrl: nothing
    EXPECT_EQ(key, Qt::Key_X);
}

} // namespace
