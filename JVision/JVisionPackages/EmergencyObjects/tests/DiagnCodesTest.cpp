// The diagnostic codes: the codes file on windows-1251 fixtures, the current codes of the watched
// passports, the path rules, the editing tools and the settings form.
#include "ColorSquare.h"
#include "EmoTestSupport.h"
#include "Emo_FramePasspList.h"
#include "Emo_TDiagnCodeEdit.h"
#include "Emo_TDiagnCodes.h"
#include "Emo_TDiagnCodesCfg.h"
#include "Emo_main.h"
#include "JVViewCells.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"
#include "TempAccount.h"
#include "TempProject.h"
#include "TestEnv.h"

#include "Platform/MessageBox.h"
#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <functional>
#include <sys/stat.h>

using emo_test::head;
using testing_support::LogCapture;
using testing_support::WhenModal;

namespace {

// The text in windows-1251 through iconv, as a person's editor would store it.
void writeWithIconv(const std::string &path, const std::string &utf8) {
    // The conversion is done by an outside program and not by the platform's own windows-1251
    // code, so a mistake there could not cancel itself out between writing and reading. Missing
    // folders are made first.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QProcess p;
    p.setStandardOutputFile(QString::fromStdString(path));
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                      QStringLiteral("WINDOWS-1251")});
    ASSERT_TRUE(p.waitForStarted());
    p.write(utf8.data(), qint64(utf8.size()));
    // iconv reads until the end of its input, so without closing the channel it would go on
    // waiting and waitForFinished() would fail.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    // iconv ends with an error code when a character has no place in windows-1251, so a fixture
    // with such a sign is noticed here.
    ASSERT_EQ(p.exitCode(), 0);
}

// A file that cannot be read gives an empty string, the same as an empty file.
std::string bytesOf(const std::string &path) { return platform::readFile(path).value_or(std::string()); }

std::string toCp1251(const std::string &utf8) {
    return platform::qToCp1251(QString::fromStdString(utf8));
}

// Gives each test a project folder of its own and a host whose answers about the editing right
// follow two members. Write the codes file before make(), because the object reads it there; a
// later change is seen only when it reads again.
class CodesFixture : public emo_test::HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        host.handle<void(QString &)>("GetProjectFolder",
                                     [this](QString &f) { f = QString::fromStdString(project.folder()); });
        // The package is registered again after the folder handler is in place, so its objects
        // find this test's project.
        emo::ReleaseHost();
        ASSERT_TRUE(emo::RegisterAllMnemoClasses(&emo_test::acceptAll, &host));
        // Both handlers look at the members at the time of the call, so a test can take the right
        // away or give it back while the object lives.
        host.handle<bool(const QString &, uint8_t, uint8_t)>(
            "ZuzudazCheckAction", [this](const QString &, uint8_t, uint8_t) { return mayEdit; });
        host.handle<bool(const QString &)>("ZuzudazIsActionRegistered", [this](const QString &) { return registered; });
        // Registering sets the flag that the handler above returns. A later check therefore finds
        // the action known and has no reason to register it twice.
        host.handle<bool(const QString &, const QString &, intptr_t)>(
            "ZuzudazRegisterAction", [this](const QString &, const QString &, intptr_t) {
                registered = true;
                return true;
            });
        codes = project.path("JVision/cod.dat");
    }
    // As many passports as there are values, numbered from 500. The values themselves arrive only
    // through deliver().
    std::unique_ptr<TDiagnCodes> make(std::vector<float> values = {}) {
        auto d = std::make_unique<TDiagnCodes>(&mimic);
        // Chooses the hand-made list; it has to be set before AfterRestoreProperties().
        d->PFromPasspGroup = false;
        for (size_t i = 0; i < values.size(); ++i) {
            auto e = std::make_unique<TEmoPassp>();
            e->Head->PasspHead = head(uint16_t(500 + i));
            d->Passps().push_back(std::move(e));
        }
        d->AfterRestoreProperties(false);
        d->show();
        return d;
    }
    // Writes the records first and then tells the object, which reads them through the getter. A
    // state that is not given counts as 0.
    void deliver(TDiagnCodes *d, const std::vector<float> &values, std::vector<uint8_t> states = {}) {
        for (size_t i = 0; i < values.size(); ++i)
            records.set(head(uint16_t(500 + i)), i < states.size() ? states[i] : 0, values[i]);
        d->PasspsChanged(pgNormal, records.getter(), records.errorText());
    }
    // Turns the messages into pairs, which can be compared as a whole and are printed when a check
    // fails.
    static std::vector<std::pair<int32_t, QString>> rows(const TListDCMessages &l) {
        std::vector<std::pair<int32_t, QString>> out;
        for (const auto &m : l)
            out.emplace_back(m.Code, m.Text);
        return out;
    }
    testing_support::TempProject project;
    std::string codes;
    bool mayEdit = true;
    bool registered = false;
};

// Five codes out of order after a heading line. Sorted they are 1, 2, 3, 5 and 1A, so code 26 with
// its two-line message ends up at index 4.
const std::string kFive = "Коды устройства\n#0001\nПуск\n#0002\nОстанов\n#001A\nАвария\nпитания\n#0005\nПять\n#0003\nТри\n";

TEST_F(CodesFixture, ReadsTheFileFormat) {
    // failedLine counts from 1, and 0 means that the file was read to its end.
    struct Case {
        const char *what;
        std::string text;
        std::vector<std::pair<int32_t, QString>> list;
        int failedLine;
    };
    const std::vector<Case> cases = {
        {"a heading gives no entry", "Заголовок\r\n#0001\r\nПервый\r\n", {{1, QStringLiteral("Первый")}}, 0},
        {"#1a", "#1a\nА\n", {{26, QStringLiteral("А")}}, 0},
        {"#001A", "#001A\rА\r", {{26, QStringLiteral("А")}}, 0},
        {"blanks around", " #001A \t\nА", {{26, QStringLiteral("А")}}, 0},
        {"two's complement", "#FFFFFFFF\nМинус один\n", {{-1, QStringLiteral("Минус один")}}, 0},
        {"code line after code line", "#0002\n#0001\nОдин\n", {{1, QStringLiteral("Один")}, {2, QString()}}, 0},
        {"empty lines: leading dropped, inner and trailing kept", "#0001\n\nА\n\nБ\n\n",
         {{1, QStringLiteral("А\r\n\r\nБ\r\n")}}, 0},
        {"#00G1 stops the reading", "#0003\nТри\n#00G1\nПлохо\n#0004\nЧетыре\n", {{3, QStringLiteral("Три")}}, 3},
        {"a lone #", "#0003\nТри\n#\n", {{3, QStringLiteral("Три")}}, 3},
        {"more than 32 bits", "#100000000\nА\n", {}, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        writeWithIconv(codes, k.text);
        TListDCMessages list;
        const emo::CodesRead r = emo::ReadCodesFile(QString::fromStdString(codes), list);
        EXPECT_TRUE(r.present);
        EXPECT_EQ(r.failedLine, k.failedLine);
        EXPECT_EQ(rows(list), k.list);
    }
    TListDCMessages list;
    // A missing file is reported through the present flag and not as a failed line.
    EXPECT_FALSE(emo::ReadCodesFile(QString::fromStdString(project.path("JVision/none.dat")), list).present);
}

TEST_F(CodesFixture, SavesUnchangedAsTheExpectedBytes) {
    // Adds a negative code and a code without any message to the five.
    writeWithIconv(codes, kFive + "#FFFFFFFF\nМинус\n#0007\n");
    auto d = make();
    d->SetPMinCntDigits(4);
    ASSERT_TRUE(d->FilePresent);
    ASSERT_EQ(d->AllCodes.size(), 7u);
    // The codes are ordered as signed numbers, so FFFFFFFFh comes before 1.
    EXPECT_EQ(d->AllCodes.front().Code, -1);
    ASSERT_TRUE(d->SaveCodes(false));
    // Saving brings the file into one form: the heading is gone, the codes are sorted, lines end
    // in CR LF and a code without a message is followed by an empty line. Four digits are a
    // minimum, so -1 still takes all eight.
    const std::string expected = toCp1251("#FFFFFFFF\r\nМинус\r\n#0001\r\nПуск\r\n#0002\r\nОстанов\r\n#0003\r\nТри\r\n"
                                          "#0005\r\nПять\r\n#0007\r\n\r\n#001A\r\nАвария\r\nпитания\r\n");
    EXPECT_EQ(bytesOf(codes), expected);
    TListDCMessages again;
    emo::ReadCodesFile(QString::fromStdString(codes), again);
    // Reading the saved file back gives the same list, including the empty message of code 7.
    EXPECT_EQ(rows(again), rows(d->AllCodes));
    // With no minimum the leading zeros disappear and 26 is written as #1A.
    d->SetPMinCntDigits(0);
    ASSERT_TRUE(d->SaveCodes(false));
    EXPECT_NE(bytesOf(codes).find("#1A\r\n"), std::string::npos);
}

TEST_F(CodesFixture, APartlyReadFileIsNotSavedOver) {
    writeWithIconv(codes, "#0003\nТри\n#00G1\nПлохо\n#0004\nЧетыре\n");
    const std::string before = bytesOf(codes);
    // The capture starts before make(), because the warning about the bad line is logged while the
    // object reads the file.
    LogCapture log;
    auto d = make();
    EXPECT_TRUE(d->FilePresent);
    EXPECT_EQ(d->LastRead.failedLine, 3);
    EXPECT_TRUE(log.contains("прочитан только до строки 3"));
    d->AllCodes.push_back({9, QStringLiteral("Девять")});
    d->actSave->setEnabled(true);
    EXPECT_FALSE(d->SaveCodes(false));
    EXPECT_TRUE(log.contains("Коды диагностики - Ошибка!: Ошибка при сохранении кодов диагностики:\nфайл"));
    EXPECT_EQ(bytesOf(codes), before);
    // The edit is still unsaved, so the action stays available.
    EXPECT_TRUE(d->actSave->isEnabled());
}

TEST_F(CodesFixture, CurrentCodes) {
    writeWithIconv(codes, "#0000\nНорма\n#0005\nПять\n#000C\nДвенадцать\n");
    struct Case {
        const char *what;
        std::vector<float> values;
        std::vector<uint8_t> states;
        bool outNull, outError;
        std::vector<std::pair<int32_t, QString>> rows;
    };
    const QString err = QStringLiteral("По одному или нескольким параметрам обнаружена ошибка!");
    const QString undef = QStringLiteral("Неопределённый код диагностики");
    // A value is cut towards zero, so 5.7 and 5.2 are one code 5 and -3.9 is -3. The error row
    // carries code 0 and comes once however many passports are bad; it also takes the place of a
    // genuine 0. 4294967040 fits a float exactly and wraps to -256. A code that the file lacks is
    // still shown, with a fixed text.
    const std::vector<Case> cases = {
        {"5.7 and 5.2 give one row 5", {5.7f, 5.2f}, {}, true, true, {{5, QStringLiteral("Пять")}}},
        {"-3.9 gives -3", {-3.9f}, {}, true, true, {{-3, undef}}},
        {"0 without null values", {0.0f}, {}, false, true, {}},
        {"0 with null values", {0.0f}, {}, true, true, {{0, QStringLiteral("Норма")}}},
        {"error row and 12", {1.0f, 12.0f}, {77, 0}, true, true, {{0, err}, {12, QStringLiteral("Двенадцать")}}},
        {"error row keeps 0 out", {1.0f, 0.0f}, {77, 0}, true, true, {{0, err}}},
        {"no error row without POutError", {1.0f, 12.0f}, {77, 0}, true, false, {{12, QStringLiteral("Двенадцать")}}},
        {"4294967040 is FFFFFF00h", {4294967040.0f}, {}, true, true, {{-256, undef}}},
        {"NaN is no code", {std::nanf("")}, {}, true, true, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        auto d = make(k.values);
        // Both options have to be set before the delivery, since that is when the rows are worked
        // out.
        d->POutNullVals = k.outNull;
        d->POutError = k.outError;
        d->SetWorkMode();
        d->AddAllPasspsToGroups(records.adder());
        deliver(d.get(), k.values, k.states);
        EXPECT_EQ(rows(d->CurCodes), k.rows);
    }
    // The file missing: the not-found row (and the error row).
    QFile::remove(QString::fromStdString(codes));
    // The object is made after the file was removed, so it never had a list. The good value 3
    // gives no row of its own then: only the not-found row with code -1 and the error row for
    // state 77 remain.
    auto d = make({3.0f, 1.0f});
    d->SetWorkMode();
    d->AddAllPasspsToGroups(records.adder());
    deliver(d.get(), {3.0f, 1.0f}, {0, 77});
    EXPECT_EQ(rows(d->CurCodes),
              (std::vector<std::pair<int32_t, QString>>{
                  {-1, QStringLiteral("Файл кодов диагностики \"") + QString::fromStdString(codes) +
                           QStringLiteral("\" не найден!")},
                  {0, err}}));
    testing_support::grabToPng(d.get(), "EmergencyObjects_codes_notfound");
}

// New values that give the same codes leave the table alone; other codes reset it and show them.
TEST_F(CodesFixture, TheTableIsRefreshedOnlyWhenTheCodesChange) {
    writeWithIconv(codes, "#0005\nПять\n#000C\nДвенадцать\n");
    auto d = make({5.7f});
    d->SetWorkMode();
    d->AddAllPasspsToGroups(records.adder());
    // A refresh resets the model, or changes the rows in place when as many stay.
    QSignalSpy resetSpy(d->VT->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changeSpy(d->VT->model(), &QAbstractItemModel::dataChanged);
    // Either signal counts as one refresh, so the test does not depend on which way the model
    // chose.
    auto refreshes = [&] { return resetSpy.count() + changeSpy.count(); };
    deliver(d.get(), {5.7f});
    EXPECT_EQ(refreshes(), 1); // the first delivery after the work mode always shows
    struct Step {
        float value;
        int refreshes;
        std::vector<std::pair<int32_t, QString>> rows;
    };
    // The count is a running total. 5.2 still gives code 5 and leaves it at 1, 12.9 raises it to
    // 2, 12.1 is the same code 12, and 5.0 makes it 3.
    for (const Step &k : std::vector<Step>{{5.2f, 1, {{5, QStringLiteral("Пять")}}},
                                           {12.9f, 2, {{12, QStringLiteral("Двенадцать")}}},
                                           {12.1f, 2, {{12, QStringLiteral("Двенадцать")}}},
                                           {5.0f, 3, {{5, QStringLiteral("Пять")}}}}) {
        SCOPED_TRACE(k.value);
        deliver(d.get(), {k.value});
        EXPECT_EQ(refreshes(), k.refreshes);
        EXPECT_EQ(rows(d->CurCodes), k.rows);
        ASSERT_EQ(d->VT->model()->rowCount(), 1);
        EXPECT_EQ(d->VT->model()->index(0, 1).data().toString(), k.rows[0].second);
        // The row height has to fit the new message too, also when the row was changed in place
        // and the model was not reset.
        EXPECT_EQ(d->VT->rowHeight(0), d->RowHeightOf(0));
    }
    // The work mode again: shown whatever the codes.
    d->SetWorkMode();
    // Taken after the change of mode, so only what the delivery itself causes is counted. The
    // value gives the same code 5 as before.
    const int before = refreshes();
    deliver(d.get(), {5.0f});
    EXPECT_GT(refreshes(), before);
    EXPECT_EQ(d->VT->model()->rowCount(), 1);
}

// New codes in place of as many shown bring a list the user scrolled back to its top.
TEST_F(CodesFixture, ARefreshShowsTheListFromItsTop) {
    std::string file;
    for (int c = 1; c <= 14; ++c)
        file += "#" + std::to_string(c) + "\nКод " + std::to_string(c) + "\n";
    writeWithIconv(codes, file);
    // The two sets start at 1 and at 3 and have twelve different values each. The number of rows
    // stays the same, which is the case where a refresh in place would leave the scroll position
    // alone.
    std::vector<float> first, second;
    for (int i = 0; i < 12; ++i) {
        first.push_back(float(i + 1));
        second.push_back(float(i + 3));
    }
    auto d = make(first);
    d->resize(300, 120);
    d->SetWorkMode();
    d->AddAllPasspsToGroups(records.adder());
    deliver(d.get(), first);
    // The scroll bar knows its range only after the pending layout has run.
    QCoreApplication::processEvents();
    QScrollBar *bar = d->VT->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0); // more rows than the list shows
    bar->setValue(bar->maximum());
    deliver(d.get(), second);
    ASSERT_EQ(d->VT->model()->rowCount(), 12);
    EXPECT_EQ(d->VT->model()->index(0, 1).data().toString(), QStringLiteral("Код 3"));
    EXPECT_EQ(bar->value(), bar->minimum());
    // The row found at the top edge confirms that the list itself moved and not just the scroll
    // bar.
    EXPECT_EQ(d->VT->indexAt(QPoint(1, 1)).row(), 0);
}

TEST_F(CodesFixture, CodeColumnAndValues) {
    // The second argument is a minimum width: shorter codes are filled with zeros and longer ones
    // are never cut. A negative code appears as its 32-bit pattern.
    EXPECT_EQ(emo::HexCode(26, 0) + "h", QStringLiteral("1Ah"));
    EXPECT_EQ(emo::HexCode(26, 4) + "h", QStringLiteral("001Ah"));
    EXPECT_EQ(emo::HexCode(-1, 4) + "h", QStringLiteral("FFFFFFFFh"));
    EXPECT_EQ(emo::HexCode(255, 4), QStringLiteral("00FF"));
    struct V {
        double value;
        bool ok;
        int32_t code;
    };
    // Values up to 4294967295 are taken as 32-bit patterns, so the largest becomes -1. Numbers far
    // outside that range, NaN and infinity give no code, and the output is then not looked at.
    for (const V &k : std::vector<V>{{5.7, true, 5},
                                     {-3.9, true, -3},
                                     {4294967040.0, true, -256},
                                     {4294967295.0, true, -1},
                                     {1e19, false, 0},
                                     {-1e19, false, 0},
                                     {std::nan(""), false, 0},
                                     {INFINITY, false, 0}}) {
        int32_t c = 0;
        EXPECT_EQ(emo::CodeFromValue(k.value, c), k.ok) << k.value;
        if (k.ok)
            EXPECT_EQ(c, k.code) << k.value;
    }
    writeWithIconv(codes, kFive);
    auto d = make({26.0f});
    d->SetPHexCodeFormat(true);
    d->SetPMinCntDigits(12);
    // The setter limits the number of digits to 9.
    EXPECT_EQ(d->PMinCntDigits(), 9);
    d->SetPMinCntDigits(4);
    d->SetWorkMode();
    d->AddAllPasspsToGroups(records.adder());
    deliver(d.get(), {26.0f});
    EXPECT_EQ(d->VT->model()->index(0, 0).data().toString(), QStringLiteral("001Ah"));
    // The list keeps CR LF inside a message, while the model gives the text for display with a
    // plain line feed.
    EXPECT_EQ(d->VT->model()->index(0, 1).data().toString(), QStringLiteral("Авария\nпитания"));
    // The message takes two lines, and the row grows with it beyond the default height.
    EXPECT_GT(d->VT->rowHeight(0), TframeDiagnCodes::kDefaultRowHeight);
    testing_support::grabToPng(d.get(), "EmergencyObjects_codes_current");
}

// Cells copied from the pictures kept of them look as cells drawn each time: one row and several,
// wrapped texts, after the codes changed, the list of all codes, on both image formats.
TEST_F(CodesFixture, CellsFromTheirPicturesLookAsDrawnOnes) {
    writeWithIconv(codes, kFive);
    auto d = make({5.7f, 26.0f, 1.0f});
    d->resize(300, 160);
    d->SetWorkMode();
    d->AddAllPasspsToGroups(records.adder());
    auto check = [&](const char *what) {
        SCOPED_TRACE(what);
        // Each format gets a reference drawn without kept pictures and then two renderings with
        // them: the first has to make the pictures, the second can copy them.
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            auto shot = [&](bool kept) {
                JVMOI::SetViewCellsKept(kept);
                QImage img(d->size(), format);
                // A new QImage has undefined contents. Filling it gives both pictures the same
                // background wherever the object does not paint.
                img.fill(Qt::magenta);
                d->render(&img);
                return img;
            };
            const QImage drawn = shot(false);
            EXPECT_EQ(shot(true), drawn); // the pictures made
            EXPECT_EQ(shot(true), drawn); // and copied
        }
        // The switch applies to the whole process, so it is turned on again for whatever runs
        // next.
        JVMOI::SetViewCellsKept(true);
    };
    deliver(d.get(), {5.7f, 26.0f, 1.0f});
    ASSERT_EQ(d->VT->model()->rowCount(), 3);
    check("three codes");
    deliver(d.get(), {3.0f});
    check("one code");
    // Shows the list of all codes in place of the current ones.
    d->SetViewIndex(1);
    check("all codes");
}

TEST_F(CodesFixture, OnlyAllRegistersNothingAndShowsTheList) {
    writeWithIconv(codes, kFive);
    auto d = make({1.0f});
    // The type is changed after make() has already restored the object, so the restore step is run
    // again to apply it.
    d->SetPTypeOut(TDiagnCodes::dcOnlyAll);
    d->AfterRestoreProperties(false);
    int added = 0;
    // Counts the requests and gives out no handle. One passport is in the list, so zero calls
    // shows that this type leaves it out.
    d->AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup) {
        ++added;
        return TPasspHandle(nullptr);
    });
    EXPECT_EQ(added, 0);
    // With only one list to show, the choice between the current codes and all codes is hidden.
    EXPECT_FALSE(d->RdGrpOutAllMessages->isVisibleTo(d.get()));
    EXPECT_TRUE(d->ShowAll);
    EXPECT_EQ(d->VT->model()->rowCount(), 5);
    testing_support::grabToPng(d.get(), "EmergencyObjects_codes_all");
}

TEST_F(CodesFixture, PathRules) {
    const QString p = QStringLiteral("/srv/proj/");
    struct Case {
        const char *name;
        const char *full;
        bool usable;
    };
    // Backslashes become slashes and a relative name is joined to the project folder. Once the ..
    // parts are resolved it must still lie inside that folder to be usable. An absolute path is
    // usable outside it as well. Drive letters and network shares are converted but never usable.
    // The full path is returned in each case.
    for (const Case &k : std::vector<Case>{{"JVision\\cod.dat", "/srv/proj/JVision/cod.dat", true},
                                           {"JVision/other.dat", "/srv/proj/JVision/other.dat", true},
                                           {"..\\..\\etc\\passwd", "/etc/passwd", false},
                                           {"JVision/../../x.dat", "/srv/x.dat", false},
                                           {"/var/codes/cod.dat", "/var/codes/cod.dat", true},
                                           {"C:\\Codes\\cod.dat", "C:/Codes/cod.dat", false},
                                           {"\\\\server\\share\\cod.dat", "//server/share/cod.dat", false}}) {
        // Starts as the opposite of the expected answer, so a call that does not set it fails the
        // check.
        bool usable = !k.usable;
        EXPECT_EQ(emo::ResolveCodesPath(QString::fromUtf8(k.name), p, &usable), QString::fromUtf8(k.full)) << k.name;
        EXPECT_EQ(usable, k.usable) << k.name;
    }
    auto d = make();
    EXPECT_EQ(d->PDCFileName(), QStringLiteral("JVision\\cod.dat"));
    // An absolute path inside the project is stored relative to it, so the setting still holds
    // when the project is moved to another folder.
    d->SetPDCFileName(QString::fromStdString(project.path("JVision/b.dat")));
    EXPECT_EQ(d->PDCFileName(), QStringLiteral("JVision/b.dat"));
    // A name that leaves the project reads as missing and is never written.
    writeWithIconv(project.path("../outside.dat"), "#0001\nА\n");
    d->SetPDCFileName(QStringLiteral("..\\outside.dat"));
    // Reads the codes again under the new name.
    d->ApplyView();
    EXPECT_FALSE(d->FilePresent);
    LogCapture log;
    // The save action is enabled by hand, so the refusal that follows comes from the path and not
    // from a lack of changes.
    d->actSave->setEnabled(true);
    EXPECT_FALSE(d->SaveCodes(false));
    EXPECT_EQ(bytesOf(project.path("../outside.dat")), toCp1251("#0001\nА\n"));
    // The file lies beside the project folder and not in it, so the test removes it itself.
    QFile::remove(QString::fromStdString(project.path("../outside.dat")));
}

TEST_F(CodesFixture, EditingTools) {
    writeWithIconv(codes, kFive);
    auto d = make();
    // An operator sees no tools.
    mayEdit = false;
    QTest::mouseClick(d->RdBtnAll, Qt::LeftButton);
    EXPECT_TRUE(d->ShowAll);
    EXPECT_FALSE(d->ToolBarEditCodes->isVisibleTo(d.get()));
    EXPECT_TRUE(registered) << "the right is registered at the first check";
    EXPECT_EQ(host.callsOf("ZuzudazRegisterAction").size(), 1u);
    EXPECT_EQ(host.callsOf("ZuzudazRegisterAction")[0].args.at(1), QStringLiteral("\"Редактирование кодов диагностики\""));
    // An administrator does.
    mayEdit = true;
    // Going to the current codes and back to all codes makes the object ask for the right again,
    // now with the other answer.
    QTest::mouseClick(d->RdBtnCurrent, Qt::LeftButton);
    QTest::mouseClick(d->RdBtnAll, Qt::LeftButton);
    EXPECT_TRUE(d->ToolBarEditCodes->isVisibleTo(d.get()));
    // The count is still one: the second check found the action registered.
    EXPECT_EQ(host.callsOf("ZuzudazRegisterAction").size(), 1u);
    testing_support::grabToPng(d.get(), "EmergencyObjects_codes_edit");

    // Adding 26 when it exists: the warning, the row selected, nothing to save.
    LogCapture log;
    // The editor is modal and holds up trigger() until it closes, so the answer has to be prepared
    // beforehand.
    WhenModal add26([](QWidget *w) {
        auto *f = qobject_cast<emo::TfrmEditDiagnCode *>(w);
        ASSERT_TRUE(f);
        QTest::keyClicks(f->EdCode, QStringLiteral("26"));
        f->MemoMessage->setPlainText(QStringLiteral("Дубль"));
        QTest::mouseClick(f->BtnOk, Qt::LeftButton);
    });
    d->actAddCode->trigger();
    EXPECT_TRUE(add26.ran());
    EXPECT_TRUE(log.contains("Коды диагностики - Внимание!: Заданный код уже существует!"));
    // Code 26 is the last of the sorted five, hence row 4. The object leads the user to the entry
    // that already exists.
    EXPECT_EQ(d->SelectedRows(), std::vector<int>{4});
    EXPECT_FALSE(d->actSave->isEnabled());

    // An edit confirmed without touching the text: the old text had no final line break, so the
    // memo's text differs and the list counts as changed; the same edit again changes nothing.
    d->SelectRow(0);
    auto confirm = [](QWidget *w) { QTest::mouseClick(qobject_cast<emo::TfrmEditDiagnCode *>(w)->BtnOk, Qt::LeftButton); };
    {
        WhenModal ok(confirm);
        d->actEditCode->trigger();
    }
    EXPECT_TRUE(d->actSave->isEnabled());
    EXPECT_EQ(d->AllCodes[0].Text, QStringLiteral("Пуск\r\n"));
    // Cleared by hand, so that the second edit alone decides whether the action is enabled
    // afterwards.
    d->actSave->setEnabled(false);
    {
        WhenModal ok(confirm);
        d->actEditCode->trigger();
    }
    EXPECT_FALSE(d->actSave->isEnabled());

    // Deleting two of five and saving writes three.
    d->SelectRow(1);
    // Select without Clear adds this row to the one already chosen. Rows 1 and 3 are codes 2 and
    // 5, so 1, 3 and 26 remain.
    d->VT->selectionModel()->select(d->VT->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The deletion asks first. The answer is queued before the action runs, as the question is put
    // inside it.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    d->actDelCodes->trigger();
    EXPECT_EQ(d->AllCodes.size(), 3u);
    EXPECT_TRUE(d->actSave->isEnabled());
    d->actSave->trigger();
    EXPECT_FALSE(d->actSave->isEnabled());
    TListDCMessages saved;
    emo::ReadCodesFile(QString::fromStdString(codes), saved);
    EXPECT_EQ(saved.size(), 3u);

    // Switching back with unsaved edits asks; No reads the file again.
    d->AllCodes.push_back({77, QStringLiteral("Лишний")});
    // An enabled save action is how the object knows of unsaved edits, so a change made directly
    // in the list has to set it.
    d->actSave->setEnabled(true);
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    QTest::mouseClick(d->RdBtnCurrent, Qt::LeftButton);
    EXPECT_TRUE(log.contains("Коды диагностики - Внимание!: Список кодов диагностики объекта \"Коды диагностики\" был изменён!"));
    // The three codes saved above are back and the added 77 is gone.
    EXPECT_EQ(d->AllCodes.size(), 3u);
    EXPECT_FALSE(d->actSave->isEnabled());
}

// Unsaved edits of the codes list are offered for saving when the object enters set-up mode, when
// the mimic is hidden and when the table goes back to the current codes: Yes writes the file, No
// reads it again.
TEST_F(CodesFixture, UnsavedEditsAreOfferedForSaving) {
    using platform::MessageAnswer;
    struct Case {
        const char *what;
        std::function<void(TDiagnCodes *)> act;
        bool asks;
        MessageAnswer answer;
        bool written;
    };
    const std::vector<Case> cases = {
        {"set-up mode, Yes", [](TDiagnCodes *d) { d->SetAdjustMode(); }, true, MessageAnswer::Yes, true},
        {"set-up mode, No", [](TDiagnCodes *d) { d->SetAdjustMode(); }, true, MessageAnswer::No, false},
        {"the mimic hidden, Yes", [](TDiagnCodes *d) { d->MnemoShow(false); }, true, MessageAnswer::Yes, true},
        {"the mimic hidden, No", [](TDiagnCodes *d) { d->MnemoShow(false); }, true, MessageAnswer::No, false},
        {"the mimic shown", [](TDiagnCodes *d) { d->MnemoShow(true); }, false, MessageAnswer::Yes, false},
        {"back to the current codes, Yes", [](TDiagnCodes *d) { QTest::mouseClick(d->RdBtnCurrent, Qt::LeftButton); },
         true, MessageAnswer::Yes, true},
    };
    const std::string question = "Коды диагностики - Внимание!: Список кодов диагностики объекта";
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Written again for every case, because an answer of Yes leaves six codes in the file.
        writeWithIconv(codes, kFive);
        auto d = make();
        QTest::mouseClick(d->RdBtnAll, Qt::LeftButton);
        ASSERT_TRUE(d->Editable());
        // The unsaved edit: one more code and the save action enabled, as the editing tools would
        // leave them.
        d->AllCodes.push_back({9, QStringLiteral("Девять")});
        d->actSave->setEnabled(true);
        LogCapture log;
        // An answer is queued only where a question is expected. One that nobody takes would wait
        // for the next case.
        if (k.asks)
            platform::queueMessageAnswer(k.answer);
        k.act(d.get());
        EXPECT_EQ(log.contains(question), k.asks);
        TListDCMessages onDisk;
        emo::ReadCodesFile(QString::fromStdString(codes), onDisk);
        // Yes leaves six codes both in the file and in the list, No five in both. Without a
        // question the file keeps five, the list keeps its sixth and the save action stays
        // enabled, so the edit is still pending.
        EXPECT_EQ(onDisk.size(), k.written ? 6u : 5u);
        EXPECT_EQ(d->AllCodes.size(), k.asks && !k.written ? 5u : 6u);
        EXPECT_EQ(d->actSave->isEnabled(), !k.asks);
    }
    // Nothing changed: nothing is asked.
    writeWithIconv(codes, kFive);
    // A new object without edits goes through the same two steps.
    auto d = make();
    LogCapture log;
    d->SetAdjustMode();
    d->MnemoShow(false);
    EXPECT_FALSE(log.contains(question));
}

// The mimic's zoom scales the columns, the font, the fixed row height and the view choice's height.
TEST_F(CodesFixture, ScaleChangedScalesTheTable) {
    writeWithIconv(codes, kFive);
    auto d = make();
    d->SetPAutoLineHeight(false);
    d->SetPLineHeight(20);
    d->ScaleChanged(1.5);
    EXPECT_EQ(d->VT->columnWidth(0), 60);
    EXPECT_EQ(d->VT->columnWidth(1), 427);
    TFont scaled = d->PGridFont();
    // The scaled size is cut to a whole number: 9 would become 13, not 13.5.
    scaled.Size = int(scaled.Size * 1.5);
    EXPECT_EQ(d->VT->font(), scaled.toQFont());
    EXPECT_EQ(d->RdGrpOutAllMessages->maximumHeight(), 49);
    // Switches to all codes, because row 4 there is code 26 with its message of two lines.
    d->SetViewIndex(1);
    ASSERT_EQ(d->VT->model()->rowCount(), 5);
    EXPECT_EQ(d->VT->rowHeight(4), 30) << "the fixed height scaled, also for a two-line message";
}

TEST_F(CodesFixture, CodeEditorRefusesHashAndReadsHexadecimal) {
    struct Case {
        const char *what;
        bool hex;
        QString typed;
        QString message;
        bool accepted;
        int32_t code;
        // The part of the error text to look for; it is null for input that has to be accepted.
        const char *error;
    };
    // A hexadecimal code is taken as a 32-bit pattern, so FFFFFF00 is -256. Decimal input loses
    // its letters: 1A2 becomes 12. Code 0 is refused in both forms. A # could not be told from the
    // start of a code line in the file, and a sign outside windows-1251 could not be stored. The
    // message names the sign, also one that takes two UTF-16 units.
    const std::vector<Case> cases = {
        {"hexadecimal 1A", true, QStringLiteral("1a"), QStringLiteral("Текст"), true, 26, nullptr},
        {"hexadecimal above 7FFFFFFF is negative", true, QStringLiteral("FFFFFF00"), QStringLiteral("Т"), true, -256,
         nullptr},
        {"hexadecimal 0", true, QStringLiteral("0"), QStringLiteral("Т"), false, 0, "Недопустимый код!"},
        {"decimal letters are dropped", false, QStringLiteral("1A2"), QStringLiteral("Т"), true, 12, nullptr},
        {"decimal 0", false, QStringLiteral("0"), QStringLiteral("Т"), false, 0, "Недопустимый код!"},
        {"a # in the message", false, QStringLiteral("5"), QStringLiteral("Код #5"), false, 0, "\"#\""},
        {"a sign windows-1251 lacks", false, QStringLiteral("6"), QStringLiteral("Сопротивление 5 Ом\nили 5 Ω"), false,
         0, "\"Ω\""},
        {"a character beyond 16 bits", false, QStringLiteral("6"), QStringLiteral("Авария \U0001F525"), false, 0,
         "\"\U0001F525\""},
        {"signs windows-1251 has pass", false, QStringLiteral("7"), QStringLiteral("Ёмкость № 3 — 45 °C ± 1"), true, 7,
         nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        LogCapture log;
        // Recorded inside the modal answer, since the form is closed once EditDiagnCode() returns.
        bool stayedOpen = false;
        WhenModal answer([&](QWidget *w) {
            auto *f = qobject_cast<emo::TfrmEditDiagnCode *>(w);
            ASSERT_TRUE(f);
            QTest::keyClicks(f->EdCode, k.typed);
            f->MemoMessage->setPlainText(k.message);
            if (k.accepted && !k.hex)
                testing_support::grabToPng(f, "EmergencyObjects_code_edit");
            QTest::mouseClick(f->BtnOk, Qt::LeftButton);
            stayedOpen = f->isVisible();
            // A refused form stays open, and the call would not return. Cancel ends it, and the
            // result is then false.
            if (stayedOpen)
                QTest::mouseClick(f->BtnCncl, Qt::LeftButton);
        });
        int32_t code = 0;
        QString text;
        EXPECT_EQ(emo::EditDiagnCode(true, code, text, k.hex, 4), k.accepted);
        EXPECT_EQ(stayedOpen, !k.accepted);
        if (k.accepted) {
            EXPECT_EQ(code, k.code);
            // The text comes back with a final line break, even when the message typed in had
            // none.
            EXPECT_EQ(text, k.message + QStringLiteral("\r\n"));
        } else {
            // The heading and the reason are looked for separately, so the wording between them is
            // left open.
            EXPECT_TRUE(log.contains(std::string("Коды диагностики - Ошибка!: ")) && log.all().find(k.error) != std::string::npos)
                << log.all();
        }
    }
}

TEST_F(CodesFixture, SettingsForm) {
    writeWithIconv(codes, kFive);
    auto d = make({1.0f});
    emo::TfrmDiagnCodesCfg form(d.get(), false);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства объекта \"Коды диагностики\""));
    EXPECT_FALSE(form.BtnApply->isEnabled());
    // The form shows the full path, although the object keeps the name relative to the project.
    EXPECT_EQ(form.EdDCFileName->text(), QString::fromStdString(codes));
    // The number of digits means something only for hexadecimal codes, so the field follows that
    // box and is disabled while it is off.
    EXPECT_FALSE(form.RxSpEdMinCntDigits->isEnabled());
    testing_support::grabToPng(&form, "EmergencyObjects_codes_cfg");
    form.ChBoxHexCodeFormat->click();
    EXPECT_TRUE(form.RxSpEdMinCntDigits->isEnabled());
    EXPECT_TRUE(form.LblMinCntDigits->isEnabled());
    EXPECT_TRUE(form.BtnApply->isEnabled());
    form.ChBoxHexCodeFormat->click();
    EXPECT_FALSE(form.RxSpEdMinCntDigits->isEnabled());
    // Turning the automatic height off brings up the field for a fixed one.
    form.ChBoxAutoLineHeight->click();
    EXPECT_TRUE(form.RxSpEdBaseLineHeight->isVisibleTo(&form));
    form.RxSpEdBaseLineHeight->setValue(30);
    // Apply writes the settings to the object and leaves the form open; the row height follows at
    // once.
    QTest::mouseClick(form.BtnApply, Qt::LeftButton);
    EXPECT_FALSE(d->PAutoLineHeight());
    EXPECT_EQ(d->PLineHeight(), 30);
    EXPECT_EQ(d->RowHeightOf(0), 30);

    // The codes file deleted: OK shows the message and the form stays.
    QFile::remove(QString::fromStdString(codes));
    LogCapture log;
    QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    EXPECT_TRUE(log.contains("Коды диагностики - Ошибка!: Файл \"" + codes + "\"\nне найден!"));
    // A result of 0 means that OK did not accept the form.
    EXPECT_EQ(form.result(), 0);
}

// A save that cannot write keeps the old file: run in a child process as an account that may
// not write the folder (the parent test below).
TEST(EmoCodesChild, SaveThatCannotWrite) {
    // The variable carries the path of the file and also marks the child process. In an ordinary
    // run it is empty and the test skips itself.
    const QByteArray path = qgetenv("EMO_CODES_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "run by EmoCodesSave.AReadOnlyFolderKeepsTheOldFile";
    testing_support::FakeHost host;
    // The folder of the file stands in as the project folder, so the path counts as lying inside
    // the project.
    const QString folder = QFileInfo(QString::fromUtf8(path)).path() + QStringLiteral("/");
    host.handle<void(QString &)>("GetProjectFolder", [&](QString &f) { f = folder; });
    // The right to edit is granted and known, so a refused right cannot be the reason why the save
    // fails.
    host.answer("ZuzudazCheckAction", true);
    host.answer("ZuzudazIsActionRegistered", true);
    ASSERT_TRUE(emo::RegisterAllMnemoClasses(&emo_test::acceptAll, &host));
    TDiagnCodes d(nullptr);
    d.SetPDCFileName(QString::fromUtf8(path));
    d.ApplyView();
    ASSERT_EQ(d.AllCodes.size(), 5u);
    // Removes one of the five codes, so a save that did go through would change the file and the
    // parent would see it.
    d.AllCodes.pop_back();
    d.actSave->setEnabled(true);
    EXPECT_FALSE(d.SaveCodes(false));
    EXPECT_TRUE(d.actSave->isEnabled());
    // The host is a local object, so the package has to let go of it before the test returns.
    emo::ReleaseHost();
}

TEST(EmoCodesSave, AReadOnlyFolderKeepsTheOldFile) {
    // A second account is needed because permission bits do not hold back root, as which the tests
    // may be run.
    testing_support::TempAccount account;
    ASSERT_TRUE(account.made());
    testing_support::TempFolder folder;
    const std::string file = folder.file("cod.dat");
    writeWithIconv(file, kFive);
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    // With modes 0755 and 0644 the other account can read the file but write neither it nor its
    // folder. These bytes have to be the same at the end.
    const std::string before = bytesOf(file);
    QProcess child;
    // Has to come before start(), as the account applies to the process when it is launched.
    account.adopt(child);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EMO_CODES_FILE"), QString::fromStdString(file));
    env.insert(QStringLiteral("VERAN_NO_MESSAGE_BOXES"), QStringLiteral("1"));
    // The home folder of the parent's user may be closed to the other account, and the two
    // variables removed below would point to that user's folders as well.
    env.insert(QStringLiteral("HOME"), QString::fromStdString(folder.path()));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    child.setProcessEnvironment(env);
    // Both output streams arrive in one text, so the message is found whichever of them it was
    // written to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again, limited by the filter to the child test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EmoCodesChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Коды диагностики - Ошибка!: Ошибка при сохранении кодов диагностики:")))
        << out.toStdString();
    // A skipped test also ends with exit code 0. Without this check a variable that did not reach
    // the child would look like success.
    EXPECT_FALSE(out.contains(QStringLiteral("SKIPPED"))) << out.toStdString();
    EXPECT_EQ(bytesOf(file), before);
}

TEST(EmoRoundTrip, DiagnCodes) {
    testing_support::PackageUnderTest package(EMERGENCYOBJECTS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    testing_support::FakeHost host;
    host.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = QStringLiteral("/srv/project/"); });
    ASSERT_TRUE(package.registerWithHost(&host));
    const auto *cls = package.find(QStringLiteral("TDiagnCodes"));
    ASSERT_TRUE(cls);
    // Both sources of passports are saved, since only the hand-made list writes a part of its own.
    for (bool fromGroup : {false, true}) {
        const auto trip = testing_support::saveLoadSave(*cls, [&](TControl *c) {
            c->setProperty("PFromPasspGroup", fromGroup);
            c->setProperty("PPasspGroupName", QStringLiteral("Паспорта\\Коды"));
            c->setProperty("PDCFileName", QStringLiteral("JVision\\codes\\cod2.dat"));
            // The options are set to fixed values and compared through the text of the two saves,
            // not one by one.
            c->setProperty("PHexCodeFormat", true);
            c->setProperty("PMinCntDigits", 6);
            c->setProperty("POutNullVals", false);
            // The value is wrapped as the enumeration type. The last check shows that it is saved
            // by its name and not as a number.
            c->setProperty("PTypeOut", QVariant::fromValue(TDiagnCodes::dcOnlyCur));
            // The list of passports is no property, so it is passed in as ControlXML, as loading a
            // file would do.
            if (!fromGroup) {
                pugi::xml_document doc;
                auto list = doc.append_child("ControlXML").append_child("Passps");
                list.append_child("Passp").text().set("$01$01$02$0021");
                list.append_child("Passp").text().set("$01$01$02$0022");
                JVMOI::Supports<IMOXMLSaveRestore>(c)->SetXMLControlData(doc.child("ControlXML"));
            }
        });
        EXPECT_FALSE(trip.first.empty());
        EXPECT_EQ(trip.first, trip.second);
        // The two booleans have to differ: the list is in the text only when the passports do not
        // come from a group.
        EXPECT_NE(trip.first.find("<Passps>") != std::string::npos, fromGroup) << trip.first;
        EXPECT_NE(trip.first.find("dcOnlyCur"), std::string::npos) << trip.first;
    }
}

} // namespace
