// The simulator driver as a host sees it: its dialogs driven as a person would, automatic
// creation through the host's callbacks, history with its gaps, the multi-tag entry points.
#include "DriverTestSupport.h"

#include "Platform/FileTime.h"
#include "Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace cfgtest;

namespace {

// Runs f on the next modal window the driver opens, then presses OK (or Cancel).
void onNextDialog(const std::function<void(QWidget *)> &f) {
    // The driver call that follows blocks in its dialog's own event loop, so the action has to be
    // queued beforehand. The timer then fires inside that loop, 50 ms later, with the dialog
    // already modal. The lambda keeps a copy of f, because onNextDialog has long returned by then.
    QTimer::singleShot(50, [f] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        f(w);
    });
}

// The click is handled synchronously. It closes the dialog, which lets the driver call waiting
// behind it return to the test.
void press(QWidget *dialog, QDialogButtonBox::StandardButton button) {
    auto *box = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    box->button(button)->click();
}

class Sim : public ::testing::Test {
  protected:
    void SetUp() override {
        program.addDriver("SimDriver", "Drivers/Sim/SimDriver.so");
        // The path has backslashes here and forward slashes in addDriver, so loading relies on
        // both forms reaching the same library.
        ASSERT_TRUE(m.InitializeLibrary("Drivers\\Sim\\SimDriver.so"));
    }
    // Returns the handle ADDDEVICE gives. The name is converted to CP1251 before encoding, and b
    // keeps the encoded block alive for the duration of the call.
    int32_t device(const std::string &name) {
        const std::string b = simdriver::encodeDevice(platform::toCp1251(name));
        return m.F.ADDDEVICE(0, b.data());
    }
    // Adds one tag and returns its handle. ADDTAGS delivers handles through an array, here a
    // single int; h starts at -1 so that a call that fills in nothing does not look like handle 0.
    int32_t tag(int32_t dev, const simdriver::TagBlock &b) {
        const std::string bytes = simdriver::encodeTag(b);
        int32_t h = -1;
        m.F.ADDTAGS(0, dev, 1, bytes.data(), &h);
        return h;
    }

    // The order of these members matters: host is built from the paths of program and project, and
    // m holds a pointer into host. Destruction runs in reverse, so the module goes before the host
    // it points to, and the folders go last.
    testing_support::TempProject project;
    ProgramFolder program;
    TestHost host{program.path(), project.folder() + "AcqServer/DevLibCfg"};
    MODULE m{&host.host};
};

TEST_F(Sim, DialogsOwnedByTheWindowTheyAreHanded) {
    ::unsetenv("VERAN_NO_MESSAGE_BOXES");
    QWidget owner;
    owner.setWindowTitle("Окно конфигуратора");
    owner.show();
    // The same handle goes into the calls below; a dialog whose parentWidget is &owner shows that
    // the driver turned it back into this very widget.
    const TMddWindow w = WindowHandle(&owner);

    // A new device named in its dialog; Cancel makes none.
    onNextDialog([&](QWidget *d) {
        EXPECT_EQ(d->objectName(), "SimDeviceDialog");
        EXPECT_EQ(d->parentWidget(), &owner);
        d->findChild<QLineEdit *>("name")->setText(QString::fromUtf8("Котёл №2"));
        EXPECT_FALSE(testing_support::grabToPng(d, "SimDriver_new_device").empty());
        press(d, QDialogButtonBox::Ok);
    });
    const int32_t dev = m.F.NEWDEVICE(w);
    ASSERT_GE(dev, 0);
    EXPECT_EQ(FromDriverText(m.F.GETNAMEDEVICE(w, dev)), "Котёл №2");
    onNextDialog([&](QWidget *d) { press(d, QDialogButtonBox::Cancel); });
    // -1 marks the cancelled dialog. The process window further down still lists a single row, for
    // the one tag of the first device.
    EXPECT_EQ(m.F.NEWDEVICE(w), -1);

    // A new tag: the signal and its range.
    onNextDialog([&](QWidget *d) {
        EXPECT_EQ(d->objectName(), "SimTagDialog");
        auto *signal = d->findChild<QComboBox *>("signal");
        // findText gives -1 for a missing entry, which would clear the selection, so this text
        // must match the driver's list exactly.
        signal->setCurrentIndex(signal->findText(QString::fromUtf8("Уставка")));
        d->findChild<QDoubleSpinBox *>("initial")->setValue(12.5);
        EXPECT_FALSE(testing_support::grabToPng(d, "SimDriver_new_tag").empty());
        press(d, QDialogButtonBox::Ok);
    });
    const int32_t t = m.F.NEWTAG(w, dev, MDD_TAG_ANALOG);
    ASSERT_GE(t, 0);
    TTagValue v{};
    ASSERT_EQ(m.F.READTAG(w, dev, t, &v), 0);
    EXPECT_FLOAT_EQ(v.Value.AsFloat, 12.5f);
    TTagInfo info{};
    m.F.GETINFOTAG(w, dev, t, &info);
    // A set point can be written; the multi-tag test below shows the opposite case, a ramp whose
    // write ends in MDD_E_BADRIGHTS.
    EXPECT_EQ(info.WriteAccess, 1);
    EXPECT_EQ(FromDriverText(m.F.GETDESCRTAG(w, dev, t)), "Аналоговый тег: уставка");

    // Its configuration changed in the tag dialog; unchanged answers non-zero.
    onNextDialog([&](QWidget *d) {
        d->findChild<QDoubleSpinBox *>("initial")->setValue(30);
        press(d, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(m.F.CONFIGTAG(w, dev, t), 0);
    // OK is pressed without an edit, so the non-zero answer comes from comparing the settings and
    // not from how the dialog was closed.
    onNextDialog([&](QWidget *d) { press(d, QDialogButtonBox::Ok); });
    EXPECT_NE(m.F.CONFIGTAG(w, dev, t), 0);

    // The library's switches edited as text come back through GETCONFIGLIB.
    onNextDialog([&](QWidget *d) {
        EXPECT_EQ(d->objectName(), "SimLibraryDialog");
        d->findChild<QPlainTextEdit *>("switches")->setPlainText("historyStep=30");
        EXPECT_FALSE(testing_support::grabToPng(d, "SimDriver_library").empty());
        press(d, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(m.F.CONFIGLIB(w), 0);
    TMddBlob b{};
    ASSERT_EQ(m.F.GETCONFIGLIB(w, &b), 0);
    // The string is built from Data and Size, so the check does not depend on a terminating zero.
    EXPECT_EQ(std::string(static_cast<const char *>(b.Data), size_t(b.Size)), "historyStep=30");

    // The process window lists the tags; the about box.
    onNextDialog([&](QWidget *d) {
        EXPECT_EQ(d->objectName(), "SimProcessDialog");
        auto *table = d->findChild<QTableWidget *>("tags");
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rowCount(), 1);
        EXPECT_EQ(table->item(0, 0)->text(), QString::fromUtf8("Котёл №2"));
        EXPECT_FALSE(testing_support::grabToPng(d, "SimDriver_process").empty());
        press(d, QDialogButtonBox::Close);
    });
    m.F.WINDOWINFOPROCESS(w);
    onNextDialog([&](QWidget *d) {
        // The about box is a QMessageBox, which offers its buttons itself, so it is clicked
        // directly and not through press.
        auto *box = qobject_cast<QMessageBox *>(d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), "SimAboutBox");
        box->button(QMessageBox::Ok)->click();
    });
    m.F.ABOUTLIB(w);
    ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 1);
}

// What the automatic creation reports.
struct Reports {
    // The host's callbacks are plain function pointers with no context argument, so the lines they
    // record have to be static. They outlive a call, hence the clear before each run that is
    // counted.
    static inline std::vector<std::string> lines;
    static int32_t addDevice(int32_t h, const char *name) {
        lines.push_back("D " + std::to_string(h) + " " + FromDriverText(name));
        return 0;
    }
    static int32_t addTagDescr(int32_t, int32_t type, const char *group, const char *name, const char *descr) {
        lines.push_back("T " + std::to_string(type) + " " + FromDriverText(group) + " " + FromDriverText(name) + " " +
                        FromDriverText(descr));
        return 0;
    }
};

TEST(SimAutoCreate, DevicesAndTheirTagsThroughTheHostsCallbacks) {
    ProgramFolder program;
    program.addDriver("SimDriver", "Drivers/Sim/SimDriver.so");
    testing_support::TempProject project;
    TestHost host(program.path(), project.folder() + "AcqServer/DevLibCfg");
    host.host.AddDevice = &Reports::addDevice;
    host.host.AddTagDescr = &Reports::addTagDescr;
    // The suffix 3 is the library number given to InitializeConfig below. The block must be on
    // disk before that call for autoDevices=2 to take effect.
    writeLibraryBlock(project.folder() + "AcqServer/DevLibCfg3", "autoDevices=2");
    MODULE m(&host.host);
    ASSERT_TRUE(m.InitializeConfig(ServerConfig{true, 3, "Авто", "Drivers\\Sim\\SimDriver.so", ""}));
    Reports::lines.clear();
    EXPECT_EQ(m.F.AUTOCREATEDEVICES(0), 0);
    // Two devices with one line for the device and five for its tags: 2 * (1 + 5) = 12. Device 1
    // is therefore at index 0 and device 2 at index 6.
    ASSERT_EQ(Reports::lines.size(), 12u);
    EXPECT_EQ(Reports::lines[0], "D 1 Имитатор 1");
    EXPECT_EQ(Reports::lines[1], "T 1 Аналоговые Пила Аналоговый тег: пила");
    EXPECT_EQ(Reports::lines[4], "T 2 Дискретные Меандр Дискретный тег: меандр");
    EXPECT_EQ(Reports::lines[6], "D 2 Имитатор 2");
    Reports::lines.clear();
    // Creating tags for device 2 alone reports its five tags without a device line; the unknown
    // device 99 gives a negative result.
    EXPECT_EQ(m.F.AUTOCREATETAGS(0, 2), 0);
    EXPECT_EQ(Reports::lines.size(), 5u);
    EXPECT_LT(m.F.AUTOCREATETAGS(0, 99), 0);
}

TEST_F(Sim, HistoryHasAGapInTheLastMinuteOfEveryTen) {
    const int32_t dev = device("История");
    const int32_t ramp = tag(dev, analog(simdriver::Ramp, 0, 600));
    // From 13:05 to 13:25 UTC of a day: points every minute, bad from 13:09 to 13:09:59 and 13:19.
    const int64_t from = platform::fileTimeFromUnixMs(1767013500000LL); // 2025-12-29 13:05:00 UTC
    // File times count 100 ns units, 10,000,000 to the second. Twenty minutes with both ends
    // included make the 21 points expected below.
    const int64_t to = from + 20 * 60 * 10000000LL;
    TTagValue *points = nullptr;
    TMddFreePoints release = nullptr;
    // The driver allocates the points and hands back the function that frees them; they must be
    // released through it, after the last access.
    const int32_t n = m.F.READHISTORYTAG2(0, dev, ramp, from, to, &points, &release);
    ASSERT_EQ(n, 21);
    ASSERT_NE(release, nullptr);
    std::vector<int> bad;
    for (int i = 0; i < n; ++i) {
        const double seconds = double(points[i].Time - platform::kFileTimeAtUnixEpoch) / 1e7;
        if (points[i].Status != 0) {
            bad.push_back(i);
            EXPECT_EQ(points[i].Status, 1);
        } else {
            // The ramp climbs from 0 to 600 in 60 s, ten units a second: 30 s into a minute gives
            // 300, a whole minute gives 0.
            EXPECT_NEAR(points[i].Value.AsFloat, std::fmod(seconds, 60.0) * 10, 1e-2);
        }
    }
    // Index i is 13:05 plus i minutes, so 4 is 13:09 and 14 is 13:19.
    EXPECT_EQ(bad, (std::vector<int>{4, 14})) << "13:09 and 13:19";
    release(points);
    EXPECT_EQ(m.GetErrorText(1), "Нет связи с устройством (имитация) (МДД \"SimDriver.so\")");

    TTagValue at{};
    // Time is an input here: the record carries the moment asked for and receives the answer.
    at.Time = from + 4 * 60 * 10000000LL + 30 * 10000000LL; // 13:09:30
    ASSERT_EQ(m.F.READHISTORYTAG(0, dev, ramp, &at), 0);
    EXPECT_EQ(at.Status, 1);

    // Several tags at once: the points say their item.
    const int32_t toggle = tag(dev, discrete(simdriver::Toggle));
    TMDDTag items[3]{};
    // Results start as "not processed", so an item the driver passed over would stand out from one
    // it answered.
    items[0] = {dev, ramp, {}, int32_t(MDD_E_NOTPROCESSED)};
    items[1] = {dev, toggle, {}, int32_t(MDD_E_NOTPROCESSED)};
    items[2] = {dev, 777, {}, int32_t(MDD_E_NOTPROCESSED)};
    TMddHistoryPoint *multi = nullptr;
    int32_t count = 0;
    EXPECT_EQ(uint32_t(m.F.MULTIREADHISTORYTAGS2(0, 3, items, from, from + 5 * 60 * 10000000LL, &multi, &count, &release)),
              MDD_S_FALSE);
    // Five minutes with both ends give 6 points a tag, and two valid tags give 12. The points lie
    // tag after tag, so the second item starts at index 6. Unknown tag 777 adds no points, but
    // turns the overall result into MDD_S_FALSE.
    ASSERT_EQ(count, 12);
    EXPECT_EQ(multi[0].Item, 0);
    EXPECT_EQ(multi[6].Item, 1);
    EXPECT_EQ(multi[6].Value.Type, MDD_TAG_DISCRETE);
    EXPECT_EQ(uint32_t(items[2].Result), MDD_E_INVALIDHANDLE);
    release(multi);
}

TEST_F(Sim, MultiTagReadsAndWritesGiveEachItemItsResult) {
    const int32_t dev = device("Группа");
    const int32_t set = tag(dev, analog(simdriver::SetPoint, 0, 100, 5));
    const int32_t ramp = tag(dev, analog(simdriver::Ramp));
    TMDDTag items[3]{};
    items[0] = {dev, set, {}, 0};
    items[0].Value.Type = MDD_TAG_ANALOG;
    items[0].Value.Value.AsFloat = 77;
    items[1] = {dev, ramp, {}, 0};
    items[1].Value.Type = MDD_TAG_ANALOG;
    items[2] = {dev, 999, {}, 0};
    EXPECT_EQ(uint32_t(m.F.MULTIWRITETAGS(0, 3, items)), MDD_S_FALSE);
    EXPECT_EQ(uint32_t(items[0].Result), MDD_S_OK);
    EXPECT_EQ(uint32_t(items[1].Result), MDD_E_BADRIGHTS);
    EXPECT_EQ(uint32_t(items[2].Result), MDD_E_INVALIDHANDLE);
    // The count is 2, which leaves out the unknown tag 999, so the overall result is MDD_S_OK this
    // time.
    EXPECT_EQ(uint32_t(m.F.MULTIREADTAGS(0, 2, items)), MDD_S_OK);
    EXPECT_FLOAT_EQ(items[0].Value.Value.AsFloat, 77.0f);
    // The item was zeroed before the calls, so a positive time shows that it was filled in.
    EXPECT_GT(items[1].Value.Time, 0);
    // The value written is what the tag's block holds now.
    TMddBlob b{};
    ASSERT_EQ(m.F.GETCONFIGTAG(0, dev, set, &b), 0);
    simdriver::TagBlock back;
    ASSERT_TRUE(simdriver::decodeTag(b.Data, back));
    // The tag was created with 5, so 77 here comes from the write.
    EXPECT_FLOAT_EQ(back.initial, 77.0f);
}

} // namespace
