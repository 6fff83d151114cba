// The bus and line element as the HMI drives it: its stored properties, the look its passports give
// it (seen in its drawing, sampled pixel by pixel, and in its hint), and its property form driven as
// a person would.
#include "BusLine.h"
#include "FormBusLine.h"
#include "SwitchToolsTestSupport.h"

#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMetaProperty>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Both heads belong to station 0 and differ in the last number alone, 3 and 4. The form tests read
// these numbers back in "LabelID", and the picker handler of BusLineFormTest answers for station
// 0, so another station here would leave the form without passport names.
const TPasspHead kFeed = swtest::Head(0, 1, 1, 3);
const TPasspHead kBreak = swtest::Head(0, 1, 1, 4);
// Ground of the error mark. The tests sample it in the bottom right corner of the element, where
// the red text of the mark does not reach.
const QColor kSilver(192, 192, 192);

// The default colours of the voltage classes the tests use.
QColor ClassColor(int index) {
    // The numbers are voltage class indexes as SetClassVoltageIndex and its siblings take them. An
    // index without a colour here records a failure but does not stop the test, and the invalid
    // QColor it returns then fails the comparison too. A new test with another class needs its
    // colour added first.
    switch (index) {
    case 5:
        return QColor(51, 52, 153);
    case 8:
        return QColor(255, 85, 85);
    case 9:
        return QColor(1, 170, 0);
    case 13:
        return QColor(170, 0, 0);
    case 17:
        return QColor(86, 255, 85);
    default:
        ADD_FAILURE() << "no colour for class " << index;
        return {};
    }
}

// The image starts transparent and the widget's own background is left out of the rendering, so a
// pixel the element did not draw keeps alpha 0. The dash test relies on this to tell a gap from a
// drawn pixel. The image takes the size the widget has before it paints.
QImage Render(QWidget *w) {
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The element painted twice (the first paint fixes its thickness) and the image of the second.
QImage Paint(QWidget *w) {
    // This first image is dropped because the element may change its size while painting: a
    // horizontal bar of 40 x 30 with a bus width of 5 becomes 40 x 5. The second call then makes
    // its image in the final size, and pixel positions near the edges are valid.
    Render(w);
    return Render(w);
}

// A mimic with the package registered with the fake host; the host's short mark for any error is
// "ОШ".
class BusLineTest : public swtest::HostFixture {
  protected:
    // Statuses 0 to 4 get an empty mark and higher ones get the error mark, the same border the
    // look table of PassportsDecideTheLook uses: status 3 keeps the present look, status 43 or 77
    // turns the element into an error.
    void SetUp() override {
        HostFixture::SetUp();
        host_.handle<void(uint8_t, QString &)>("GetShortErrorString", [](uint8_t code, QString &text) {
            text = code <= 4 ? QString() : QStringLiteral("ОШ");
        });
        registerHost();
        mimic_ = std::make_unique<QWidget>();
        mimic_->resize(400, 300);
        mimic_->show();
    }
    // The elements are children of the mimic and are destroyed with it, so this happens while the
    // host fixture is still up.
    void TearDown() override {
        mimic_.reset();
        HostFixture::TearDown();
    }

    // The mimic owns the new element. A test may still delete it earlier, as the table tests do
    // after a row, because Qt then takes it out of its parent.
    TBusLine *NewLine(QRect geometry = QRect(10, 10, 40, 1)) {
        auto *line = new TBusLine(mimic_.get());
        line->setGeometry(geometry);
        line->show();
        return line;
    }
    // A linked horizontal bar, 40 pixels long and 4 thick, with a distinct colour per look.
    TBusLine *NewBar() {
        // Class 8 is the normal look, 9 the de-energized one and 13 the broken one, so one sampled
        // pixel tells which look was drawn. The line type for a break is set to solid because its
        // default is a dash: with dashes of three widths, 12 pixels here, the sampled pixel 20
        // would fall into the first gap, 12 to 23.
        TBusLine *c = NewLine(QRect(10, 10, 40, 4));
        c->SetBusWidth(4);
        c->SetClassVoltageIndex(8);
        c->SetVClassIndexP1(9);
        c->SetVClassIndexP2(13);
        c->SetLineTypeP2(TBusLine::ltSolid);
        c->SetUseLink(true);
        c->GetPassport1()->PasspHead = kFeed;
        c->GetPassport2()->PasspHead = kBreak;
        return c;
    }
    // Opens the element in work mode as the HMI does.
    void Open(TBusLine *line) {
        // The element hands over its passports here according to its present settings, so the
        // link, the use of passport 2 and the refused heads in records_ have to be set before this
        // call.
        line->AddAllPasspsToGroups(records_.AddProc());
        line->SetWorkMode();
    }
    // Values put into records_ reach the element at this call and not when they are set, so a test
    // can change both passports and deliver them as one poll.
    void Deliver(TBusLine *line) { line->PasspsChanged(pgNormal, records_.GetState(), records_.GetErrorText()); }

    swtest::Records records_;
    std::unique_ptr<QWidget> mimic_;
};

// The class as the registration table gives it, for the round trip.
testing_support::PackageUnderTest::Class BusLineClass() {
    testing_support::PackageUnderTest::Class cls;
    cls.id = TGUID::parse("{81BB4701-F9AB-4702-AA43-B232E0F226A4}");
    cls.meta = &TBusLine::staticMetaObject;
    cls.name = QStringLiteral("Шина, Линия");
    return cls;
}

} // namespace

TEST_F(BusLineTest, PropertyListsNamePropertiesAndTheStoredListAddsTheSecondDashColour) {
    TBusLine *c = NewLine();
    TMOPropList published, stored;
    c->GetPublishedMOPropList(published);
    c->GetStoredMOPropList(stored);
    // An assertion that ends the test, because the loop below reads both lists with the same
    // index. The stored list has to repeat the published one in the same order and add one entry
    // at its end.
    ASSERT_EQ(stored.Count(), published.Count() + 1);
    for (int i = 0; i < published.Count(); ++i)
        EXPECT_EQ(stored.GetItem(i)->Name, published.GetItem(i)->Name);
    EXPECT_EQ(stored.GetItem(stored.Count() - 1)->Name, QStringLiteral("VClassIndexP3"));
    for (int i = 0; i < stored.Count(); ++i) {
        const QByteArray name = stored.GetItem(i)->Name.toLatin1();
        // The lists name properties by text, so a misspelt name would compile and then not be
        // found. Here it gives index -1 and fails with that name.
        const int index = c->metaObject()->indexOfProperty(name.constData());
        ASSERT_GE(index, 0) << name.constData();
        EXPECT_TRUE(c->metaObject()->property(index).isReadable()) << name.constData();
        EXPECT_FALSE(stored.GetItem(i)->Text.isEmpty());
    }
}

TEST_F(BusLineTest, SurvivesSaveLoadSave) {
    const auto cls = BusLineClass();
    // A new element with its defaults.
    const auto fresh = testing_support::saveLoadSave(cls, {});
    // Equal texts show that loading and saving again loses nothing, but a setting missing from
    // both would pass as well. The search for single elements below closes that gap and also pins
    // the defaults.
    EXPECT_EQ(fresh.first, fresh.second);
    for (const char *element :
         {"<DrawDirection>ddHorizontal</DrawDirection>", "<BusWidth>1</BusWidth>", "<ValueP1Set>True</ValueP1Set>",
          "<LineTypeP2>ltDash</LineTypeP2>", "<BasicLineType>ltSolid</BasicLineType>", "<UsePassp2>False</UsePassp2>",
          "<Width>40</Width>", "<Height>1</Height>"})
        EXPECT_NE(fresh.first.find(element), std::string::npos) << element << "\n" << fresh.first;
    // Every setting changed.
    const auto changed = testing_support::saveLoadSave(cls, [](TControl *control) {
        // The helper passes a plain TControl, hence the cast. The values differ from the defaults
        // checked above, such as width 7 against 1, since a setting lost in loading would
        // otherwise come back as its default and go unnoticed.
        auto *c = qobject_cast<TBusLine *>(control);
        ASSERT_TRUE(c);
        c->SetDrawDirection(TBusLine::ddVertical);
        c->SetUseLink(true);
        c->SetBusWidth(7);
        c->GetPassport1()->PasspHead = kFeed;
        // The last number is larger than a byte on purpose. The head is stored in hexadecimal, two
        // digits for the first three fields and four for the last, so this one must read
        // $02$01$05$0104.
        c->GetPassport2()->PasspHead = swtest::Head(2, 1, 5, 0x104);
        c->SetValueP1Set(false);
        c->SetValueP2Set(false);
        c->SetBasicLineType(TBusLine::ltDash);
        c->SetLineTypeP1(TBusLine::ltClrDash);
        c->SetLineTypeP2(TBusLine::ltSolid);
        c->SetClassVoltageIndex(5);
        c->SetVClassIndexP1(6);
        c->SetVClassIndexP2(7);
        c->SetUsePassp2(true);
        c->SetIsHideInPrint(true);
        c->SetVClassIndexP3(25);
    });
    EXPECT_EQ(changed.first, changed.second);
    for (const char *element :
         {"<DrawDirection>ddVertical</DrawDirection>", "<BusWidth>7</BusWidth>",
          "<Passport1>$00$01$01$0003</Passport1>", "<Passport2>$02$01$05$0104</Passport2>",
          "<ValueP2Set>False</ValueP2Set>", "<LineTypeP1>ltClrDash</LineTypeP1>", "<VClassIndexP3>25</VClassIndexP3>",
          "<IsHideInPrint>True</IsHideInPrint>", "<UsePassp2>True</UsePassp2>"})
        EXPECT_NE(changed.first.find(element), std::string::npos) << element << "\n" << changed.first;
}

TEST_F(BusLineTest, RestoreLimitsWidthAndVoltageClass) {
    struct Row {
        int width, cls;
        int wantWidth, wantCls;
    };
    // Width is held to 1 to 100 and the class to at most 25. The first row exceeds both upper
    // limits, the second sits exactly on them and must stay as it is, and the third raises a width
    // of 0 to 1.
    const Row rows[] = {{200, 40, 100, 25}, {100, 25, 100, 25}, {0, 3, 1, 3}, {12, 0, 12, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.width);
        TBusLine *c = NewLine();
        // Values are written through the property system without a limit check in between, and
        // AfterRestoreProperties is the step that has to bring them into range.
        c->setProperty("BusWidth", row.width);
        c->setProperty("ClassVoltageIndex", row.cls);
        c->AfterRestoreProperties(false);
        EXPECT_EQ(c->GetBusWidth(), row.wantWidth);
        EXPECT_EQ(c->GetClassVoltageIndex(), row.wantCls);
        // Whatever was read, the dashes end.
        c->SetBasicLineType(TBusLine::ltDash);
        Paint(c);
        // A new element is horizontal, so its bus width shows as its height once painted.
        EXPECT_EQ(c->height(), row.wantWidth);
    }
}

TEST_F(BusLineTest, PassportsDecideTheLook) {
    struct Step {
        int p1state, p1value;
        int p2state = -1, p2value = 0; // -1: passport 2 keeps its record
    };
    // The look values are the class indexes NewBar sets, which lets the test pass a look straight
    // to ClassColor. kError is no class and is tested against the silver ground instead.
    enum Look { kNormal = 8, kOff = 9, kBroken = 13, kError = -1 };
    struct Row {
        const char *what;
        bool usePassp2;
        bool valueP1Set;
        std::vector<Step> steps;
        int look;
        const char *hint;
    };
    // Steps are delivered in order and the look is checked after the last one. In "status 1 to 4
    // keeps the look" the first step gives value 0, de-energized; the second brings value 1 with
    // status 3, whose value is not taken, so the look stays de-energized. With passport 2 in use,
    // its error or its break value goes before what passport 1 says, and the hint then carries the
    // text of passport 2, even "status 0" for a break.
    const Row rows[] = {
        {"not answered yet", false, true, {}, kError, "Параметр ещё не опрошен"},
        {"first poll pending", false, true, {{254, 0}}, kError, "status 254"},
        {"energized", false, true, {{0, 1}}, kNormal, ""},
        {"de-energized", false, true, {{0, 0}}, kOff, ""},
        {"energized at 0", false, false, {{0, 0}}, kNormal, ""},
        {"passport 1 in error", false, true, {{77, 1}}, kError, "status 77"},
        {"error clears", false, true, {{77, 1}, {0, 1}}, kNormal, ""},
        {"status 1 to 4 keeps the look", false, true, {{0, 0}, {3, 1}}, kOff, ""},
        {"status 1 to 4 keeps the error", false, true, {{77, 1}, {2, 1}}, kError, "status 77"},
        {"broken", true, true, {{0, 1, 0, 1}}, kBroken, "status 0"},
        {"not broken: passport 1 decides", true, true, {{0, 0, 0, 0}}, kOff, ""},
        {"passport 2 in error", true, true, {{0, 1, 43, 1}}, kError, "status 43"},
        {"passport 2 status 3: passport 1 decides", true, true, {{0, 1, 3, 1}}, kNormal, ""},
        {"break mended", true, true, {{0, 1, 0, 1}, {0, 1, 0, 0}}, kNormal, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Fresh records for each row, so that the count of added passports starts at zero and a
        // passport without a step counts as not answered yet.
        records_ = swtest::Records{};
        TBusLine *c = NewBar();
        c->SetUsePassp2(row.usePassp2);
        c->SetValueP1Set(row.valueP1Set);
        Open(c);
        // Passport 2 is polled only when its use is switched on, although NewBar gives it a head
        // in both cases.
        EXPECT_EQ(records_.added.size(), row.usePassp2 ? 2u : 1u);
        for (const Step &s : row.steps) {
            records_.Set(kFeed, s.p1state, s.p1value);
            if (s.p2state >= 0)
                records_.Set(kBreak, s.p2state, s.p2value);
            Deliver(c);
        }
        const QImage image = Paint(c);
        // Ends the test on a wrong height, since the error pixel (39, 3) is the last one of a 40 x
        // 4 image and would lie outside a thinner one.
        ASSERT_EQ(c->height(), 4);
        if (row.look == kError)
            EXPECT_EQ(image.pixelColor(39, 3), kSilver);
        else
            EXPECT_EQ(image.pixelColor(20, 1), ClassColor(row.look));
        EXPECT_EQ(c->toolTip(), QString::fromUtf8(row.hint));
        delete c;
    }
}

TEST_F(BusLineTest, RefusedPassportsAndNoLink) {
    {
        SCOPED_TRACE("passport 1 refused: the reason stays, values change nothing");
        records_ = swtest::Records{};
        // Must be set before Open, because the refusal is given while the element adds its
        // passports. The good value delivered afterwards must not replace the reason for the
        // refusal.
        records_.refused = {kFeed};
        TBusLine *c = NewBar();
        Open(c);
        records_.Set(kFeed, 0, true);
        Deliver(c);
        EXPECT_EQ(Paint(c).pixelColor(39, 3), kSilver);
        EXPECT_EQ(c->toolTip(), QStringLiteral("Паспорт не удалось добавить в группу опроса"));
    }
    {
        SCOPED_TRACE("passport 2 refused");
        records_ = swtest::Records{};
        records_.refused = {kBreak};
        TBusLine *c = NewBar();
        c->SetUsePassp2(true);
        Open(c);
        // Passport 1 is answered and energized here, so the silver ground can come only from the
        // refused passport 2.
        records_.Set(kFeed, 0, true);
        Deliver(c);
        EXPECT_EQ(Paint(c).pixelColor(39, 3), kSilver);
        EXPECT_EQ(c->toolTip(), QStringLiteral("Паспорт не удалось добавить в группу опроса"));
    }
    {
        SCOPED_TRACE("without the link nothing is polled and the normal look shows");
        records_ = swtest::Records{};
        TBusLine *c = NewBar();
        // The heads stay set, and with the link off they must be ignored. With the link on, an
        // element without answers shows the error mark; here it shows its normal class and no
        // hint.
        c->SetUseLink(false);
        Open(c);
        EXPECT_TRUE(records_.added.empty());
        Deliver(c);
        EXPECT_EQ(Paint(c).pixelColor(20, 1), ClassColor(8));
        EXPECT_TRUE(c->toolTip().isEmpty());
    }
    {
        SCOPED_TRACE("set-up mode shows the normal look again");
        records_ = swtest::Records{};
        TBusLine *c = NewBar();
        Open(c);
        // Value 0 gives the de-energized look of class 9 first, so the class 8 seen after
        // SetAdjustMode proves that the polled state was put aside.
        records_.Set(kFeed, 0, false);
        Deliver(c);
        c->SetAdjustMode();
        EXPECT_EQ(Paint(c).pixelColor(20, 1), ClassColor(8));
    }
}

TEST_F(BusLineTest, DrawsDashesColoursAndKeepsItsThickness) {
    // A dash and a gap are each three bus widths long, and a dash is drawn only where it fits
    // whole. With width 3 and length 40 the dashes cover 0 to 8 and 18 to 26; the next would cover
    // 36 to 44, so the pixels from 27 to the end stay a gap of 13. The two-colour type fills the
    // gaps, this tail included, with the second colour.
    struct Row {
        const char *what;
        TBusLine::TDrawDirection direction;
        QSize size;
        int busWidth;
        TBusLine::TLineType type;
        int look;            // 0 normal (class 8), 2 de-energized, 3 broken: the look's type and class
        int lookClass;       // VClassIndexP1 or VClassIndexP2
        const char *pattern; // along the bar, a pixel a character: '#' bar colour, '2' second colour, '.' none
        QSize after;
    };
    // clang-format off
    const Row rows[] = {
        {"solid", TBusLine::ddHorizontal, {40, 30}, 5, TBusLine::ltSolid, 0, 0,
         "########################################", {40, 5}},
        {"dashes of 9", TBusLine::ddHorizontal, {40, 3}, 3, TBusLine::ltDash, 0, 0,
         "#########.........#########.............", {40, 3}},
        {"two-colour dash", TBusLine::ddHorizontal, {40, 3}, 3, TBusLine::ltClrDash, 0, 0,
         "#########222222222#########2222222222222", {40, 3}},
        {"vertical dashes", TBusLine::ddVertical, {20, 24}, 2, TBusLine::ltDash, 0, 0,
         "######......######......", {2, 24}},
        {"de-energized", TBusLine::ddHorizontal, {40, 2}, 2, TBusLine::ltDash, 2, 9,
         "######......######......######..........", {40, 2}},
        {"broken, two colours", TBusLine::ddHorizontal, {40, 2}, 2, TBusLine::ltClrDash, 3, 13,
         "######222222######222222######2222222222", {40, 2}},
        {"de-energized class beyond the table", TBusLine::ddHorizontal, {40, 2}, 2, TBusLine::ltSolid, 2, 40,
         "########################################", {40, 2}},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        records_ = swtest::Records{};
        TBusLine *c = NewLine(QRect(QPoint(0, 0), row.size));
        c->SetDrawDirection(row.direction);
        c->SetBusWidth(row.busWidth);
        c->SetClassVoltageIndex(8);
        c->SetVClassIndexP3(17);
        // For the other looks the basic type stays solid, so a dash in the image can come only
        // from the type that belongs to the look under test.
        c->SetBasicLineType(row.look == 0 ? row.type : TBusLine::ltSolid);
        if (row.look == 2) {
            c->SetVClassIndexP1(row.lookClass);
            c->SetLineTypeP1(row.type);
        } else if (row.look == 3) {
            c->SetVClassIndexP2(row.lookClass);
            c->SetLineTypeP2(row.type);
            c->SetUsePassp2(true);
            c->GetPassport2()->PasspHead = kBreak;
        }
        if (row.look != 0) {
            c->SetUseLink(true);
            c->GetPassport1()->PasspHead = kFeed;
            Open(c);
            // Value 0 on passport 1 means de-energized and value 1 on passport 2 means a break.
            // Rows with look 2 do not use passport 2, so its record has no effect there; in rows
            // with look 3 both conditions hold and the break must win.
            records_.Set(kFeed, 0, false);
            records_.Set(kBreak, 0, true);
            Deliver(c);
        }
        const QImage image = Paint(c);
        EXPECT_EQ(c->size(), row.after);
        const bool horizontal = row.direction == TBusLine::ddHorizontal;
        // Class indexes beyond 25 have no entry in the colour table and are drawn black. The
        // setter accepts such a value, as the row with 40 shows, so drawing has to cope with it.
        const QColor bar = row.look == 0        ? ClassColor(8)
                           : row.lookClass > 25 ? QColor(Qt::black)
                                                : ClassColor(row.lookClass);
        const QString pattern = QString::fromLatin1(row.pattern);
        for (int i = 0; i < pattern.size(); ++i) {
            SCOPED_TRACE(i);
            // Every pixel across the bar.
            for (int k = 0; k < row.busWidth; ++k) {
                // i runs along the bar and k across it, so a vertical bar swaps the two
                // coordinates.
                const QColor got = horizontal ? image.pixelColor(i, k) : image.pixelColor(k, i);
                if (pattern[i] == '#')
                    EXPECT_EQ(got, bar);
                else if (pattern[i] == '2')
                    EXPECT_EQ(got, ClassColor(17));
                else
                    EXPECT_EQ(got.alpha(), 0);
            }
        }
        delete c;
    }
}

TEST_F(BusLineTest, ErrorMarkAndTheLooksSideBySide) {
    // The error mark: silver under the host's short mark in red.
    records_ = swtest::Records{};
    // No value is delivered, so the element shows the error of an unanswered passport. Its bus
    // width is still 1, and a normal look would shrink the height from 14 to 1; the error mark
    // must leave it alone, which is why a single Render is enough here.
    TBusLine *error = NewLine(QRect(0, 0, 40, 14));
    error->SetUseLink(true);
    error->GetPassport1()->PasspHead = kFeed;
    Open(error);
    const QImage mark = Render(error);
    EXPECT_EQ(error->size(), QSize(40, 14)) << "the error mark keeps the size";
    EXPECT_EQ(mark.pixelColor(39, 13), kSilver);
    // The thresholds leave room for smoothed text edges. Silver has red 192, above 160, but also
    // green 192, so the ground is not counted.
    int red = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            red += mark.pixelColor(x, y).red() > 160 && mark.pixelColor(x, y).green() < 100;
    EXPECT_GT(red, 8);

    // A strip of every look for a person to look at.
    QWidget strip;
    strip.resize(300, 40);
    strip.setAutoFillBackground(true);
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Window, Qt::white);
    strip.setPalette(pal);
    int x = 8;
    for (TBusLine::TLineType type : {TBusLine::ltSolid, TBusLine::ltDash, TBusLine::ltClrDash}) {
        auto *c = new TBusLine(&strip);
        c->setGeometry(x, 8, 60, 3);
        c->SetBusWidth(3);
        c->SetClassVoltageIndex(8);
        c->SetVClassIndexP3(17);
        c->SetBasicLineType(type);
        x += 70;
    }
    auto *vertical = new TBusLine(&strip);
    vertical->setGeometry(x, 4, 4, 32);
    vertical->SetDrawDirection(TBusLine::ddVertical);
    vertical->SetBusWidth(4);
    vertical->SetClassVoltageIndex(5);
    // The strip now owns the error element and destroys it at the end of the test. Changing the
    // parent hides a widget, hence the show() below. After three steps of 70 from 8, x is 218, so
    // the mark lies from 238 to 277, inside the strip's 300 pixels.
    error->setParent(&strip);
    error->move(x + 20, 20);
    error->show();
    Render(&strip);
    const std::string path = testing_support::grabToPng(&strip, "SwitchTools_BusLine_looks");
    EXPECT_FALSE(path.empty());
}

TEST_F(BusLineTest, HiddenOnlyWhileItsMimicPrints) {
    // isVisible() also depends on the parent, which SetUp has shown. With the option off,
    // BeforePrint must leave the element visible; AfterPrint must end with it visible in both
    // cases.
    for (bool hide : {false, true}) {
        TBusLine *c = NewLine();
        c->SetIsHideInPrint(hide);
        c->BeforePrint();
        EXPECT_EQ(c->isVisible(), !hide);
        c->AfterPrint();
        EXPECT_TRUE(c->isVisible());
    }
}

// ---------------------------------------------------------------------------------------------
// The property form.

namespace {

// A missing child is reported by name and returned as null without stopping the test. A null
// parent is accepted, so ClassCombo can chain two lookups and still give a readable failure.
template <class T> T *Child(QWidget *w, const char *name) {
    T *c = w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!c)
        ADD_FAILURE() << "no child " << name;
    return c;
}

// The combo of a voltage class frame of the form.
QComboBox *ClassCombo(QWidget *form, const char *frame) {
    // The class frames each hold a combo of the same name, so the frame has to be found first; a
    // search from the form could return the combo of another frame.
    return Child<QComboBox>(Child<QWidget>(form, frame), "CBVClass");
}

// As a person does: open the list, move to the item, take it.
void Pick(QComboBox *combo, int index) {
    // An assertion here leaves this helper and not the calling test, so later steps of the caller
    // still run after a failed pick.
    ASSERT_TRUE(combo);
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    view->setCurrentIndex(combo->model()->index(index, 0));
    // The key goes to the open list, not to the combo. Return takes the current item and closes
    // the list, so the form gets the same signals as from a person's choice, which setCurrentIndex
    // on the combo would not fully give.
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(combo->currentIndex(), index);
}

void ClickTab(QTabBar *tabs, int index) {
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

void Click(QWidget *form, const char *name) {
    auto *b = Child<QAbstractButton>(form, name);
    ASSERT_TRUE(b);
    // A disabled button swallows a click without a word, so this check makes the cause visible.
    ASSERT_TRUE(b->isEnabled()) << name;
    // The click lands 6 pixels from the left edge because a check box or radio button reacts on
    // its indicator and text only; the centre of a wide one may be empty space.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The form's own size, taller only where the controls need it; nothing squeezed.
void ExpectLinkedSize(QWidget *form) {
    EXPECT_EQ(form->width(), 267);
    EXPECT_GE(form->height(), 425);
    for (const char *name : {"SelectPasspFrame1", "GBAdds", "FrameBottom11"}) {
        auto *w = Child<QWidget>(form, name);
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
    }
}

void TypeWidth(QWidget *form, const char *digits) {
    auto *width = Child<QSpinBox>(form, "RxSEBusWidth");
    width->setFocus();
    // Selecting the old number makes the digits replace it. Without this, typing 6 into a field
    // that holds 4 would add a digit instead of giving 6.
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, digits);
}

} // namespace

class BusLineFormTest : public BusLineTest {
  protected:
    void SetUp() override {
        BusLineTest::SetUp();
        // The picker knows every passport of station 0.
        host_.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *i) {
            // Other stations and null pointers count as unknown passports. The names are built
            // from the number, so choosing passport 33 must show "Фидер 33" in the form.
            if (!h || !i || h->StationID != 0)
                return false;
            i->StationName = QStringLiteral("Центральная");
            i->PasspTypeName = QStringLiteral("Дискретный");
            i->Cipher = QStringLiteral("Q%1").arg(h->PasspID);
            i->ParamName = QStringLiteral("Фидер %1").arg(h->PasspID);
            return true;
        });
    }
    // The element's settings window, answered by the person.
    bool Edit(TBusLine *c, const std::function<void(QWidget *)> &person) {
        // The answer has to be in place before ShowEditWindow, which returns only after the window
        // closes; the person's steps must therefore end with Ok or Cancel. The check of ran()
        // catches a window that did not open, when the expectations inside would be skipped
        // silently.
        testing_support::WhenModal answer(person);
        const bool result = c->ShowEditWindow(false, 100, 100);
        EXPECT_TRUE(answer.ran());
        return result;
    }
    // The host's passport choice answers with that head.
    void AnswerChoice(const TPasspHead &head) {
        // The host gets a pointer to choice_, which in turn points to chosen_. Both are members of
        // the fixture so that they still exist when the form asks, after this method has returned.
        chosen_ = head;
        choice_ = {&chosen_};
        host_.answer<TPasspHeadPtrList *>("SelectPassp", &choice_);
    }
    TPasspHead chosen_{};
    TPasspHeadPtrList choice_;
};

TEST_F(BusLineFormTest, OpensOnTheElementAndOkWritesEveryPage) {
    TBusLine *c = NewBar();
    const bool ok = Edit(c, [&](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства элемента \"Шина, Линия\""));
        ExpectLinkedSize(form);
        auto *apply = Child<QPushButton>(form, "ButtonApply");
        EXPECT_FALSE(apply->isEnabled());
        auto *tabs = Child<QTabBar>(form, "TabControl1");
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(Child<QLabel>(form, "LabelID")->text(), QStringLiteral("3"));
        auto *group = Child<QGroupBox>(form, "GBAdds");
        // The title names the value opposite to the energizing one. Passport 1 is energized at 1
        // by default, so the group describes value 0, and the title turns to 1 once "RadioButton0"
        // is clicked.
        EXPECT_EQ(group->title(), QStringLiteral(" При 0 (если не запитана) "));
        EXPECT_FALSE(Child<QWidget>(form, "ChBUseOutOrder")->isVisible());
        testing_support::grabToPng(form, "SwitchTools_FormBusLine_passport1");

        // The common settings.
        Pick(Child<QComboBox>(form, "CBDirection"), 1);
        EXPECT_TRUE(apply->isEnabled());
        TypeWidth(form, "6");
        Pick(ClassCombo(form, "FrameCBVoltClass1"), 5);
        // Page 1: the value "0" energizes, a two-colour dash.
        Click(form, "RadioButton0");
        EXPECT_EQ(group->title(), QStringLiteral(" При 1 (если не запитана) "));
        auto *type = Child<QComboBox>(form, "CBLineType");
        // Page 1 offers three line types and page 2 two, without the two-colour dash. The combo
        // for the second colour follows the chosen type and so appears at index 2 on page 1 and is
        // hidden on page 2.
        EXPECT_EQ(type->count(), 3);
        EXPECT_FALSE(Child<QWidget>(form, "FrameCBVoltClass3")->isVisible());
        Pick(type, 2);
        EXPECT_TRUE(Child<QWidget>(form, "FrameCBVoltClass3")->isVisible());
        Pick(ClassCombo(form, "FrameCBVoltClass2"), 10);
        Pick(ClassCombo(form, "FrameCBVoltClass3"), 11);
        testing_support::grabToPng(form, "SwitchTools_FormBusLine_twocolour");
        // Page 2: off until "Использовать" is ticked; another passport.
        ClickTab(tabs, 1);
        EXPECT_EQ(group->title(), QStringLiteral(" При разрыве "));
        EXPECT_EQ(type->count(), 2);
        EXPECT_FALSE(Child<QWidget>(form, "FrameCBVoltClass3")->isVisible());
        EXPECT_TRUE(Child<QWidget>(form, "ChBUseOutOrder")->isVisible());
        EXPECT_EQ(Child<QLabel>(form, "LabelID")->text(), QStringLiteral("4"));
        EXPECT_FALSE(Child<QWidget>(form, "ChoosePasspBitBtn")->isEnabled());
        EXPECT_FALSE(type->isEnabled());
        testing_support::grabToPng(form, "SwitchTools_FormBusLine_passport2_off");
        Click(form, "ChBUseOutOrder");
        EXPECT_TRUE(Child<QWidget>(form, "ChoosePasspBitBtn")->isEnabled());
        EXPECT_TRUE(type->isEnabled());
        // Group 2 differs from the old group 1, so the checks after Ok show that the whole head
        // was taken over and not just its number.
        AnswerChoice(swtest::Head(0, 1, 2, 33));
        Click(form, "ChoosePasspBitBtn");
        EXPECT_EQ(Child<QLabel>(form, "LabelID")->text(), QStringLiteral("33"));
        EXPECT_EQ(Child<QLabel>(form, "LabelName")->text(), QStringLiteral("Фидер 33"));
        Click(form, "RadioButton0");
        Pick(type, 0);
        Pick(ClassCombo(form, "FrameCBVoltClass2"), 12);
        testing_support::grabToPng(form, "SwitchTools_FormBusLine_passport2");
        // Back on page 1 its own settings show again.
        ClickTab(tabs, 0);
        // Both pages share one set of controls, so changing the tab has to store the page being
        // left and load the other. Page 2 was given type 0 and class 12; finding 2 and 10 here
        // shows that they did not spill over into page 1.
        EXPECT_EQ(Child<QLabel>(form, "LabelID")->text(), QStringLiteral("3"));
        EXPECT_EQ(type->currentIndex(), 2);
        EXPECT_EQ(ClassCombo(form, "FrameCBVoltClass2")->currentIndex(), 10);
        EXPECT_TRUE(Child<QRadioButton>(form, "RadioButton0")->isChecked());
        Click(form, "ChBHideInPrint");
        Click(form, "ButtonOk");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(c->GetDrawDirection(), TBusLine::ddVertical);
    EXPECT_EQ(c->GetBusWidth(), 6);
    EXPECT_EQ(c->GetClassVoltageIndex(), 5);
    EXPECT_FALSE(c->GetValueP1Set());
    EXPECT_EQ(c->GetLineTypeP1(), TBusLine::ltClrDash);
    EXPECT_EQ(c->GetVClassIndexP1(), 10);
    EXPECT_EQ(c->GetVClassIndexP3(), 11);
    EXPECT_TRUE(c->GetUsePassp2());
    EXPECT_EQ(c->GetPassport1()->PasspHead.PasspID, 3);
    EXPECT_EQ(c->GetPassport2()->PasspHead.PasspID, 33);
    EXPECT_EQ(c->GetPassport2()->PasspHead.GroupID, 2);
    EXPECT_FALSE(c->GetValueP2Set());
    EXPECT_EQ(c->GetLineTypeP2(), TBusLine::ltSolid);
    EXPECT_EQ(c->GetVClassIndexP2(), 12);
    EXPECT_TRUE(c->GetIsHideInPrint());
    EXPECT_TRUE(c->GetUseLink());
}

TEST_F(BusLineFormTest, CancelDiscardsAndApplyKeeps) {
    struct Row {
        const char *what;
        bool apply;
        bool ok;
        int width; // afterwards
    };
    // NewBar starts with width 4 and the person types 9. The result of the window tells only
    // whether Ok closed it: in the second row it is false although Apply has already written the
    // 9.
    const Row rows[] = {
        {"cancel", false, false, 4},
        {"apply, then cancel", true, false, 9},
        {"ok after apply", true, true, 9},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TBusLine *c = NewBar();
        const bool result = Edit(c, [&](QWidget *form) {
            TypeWidth(form, "9");
            if (row.apply) {
                Click(form, "ButtonApply");
                // Apply writes the settings at once, while the window stays open, and goes grey
                // until the next change.
                EXPECT_FALSE(Child<QWidget>(form, "ButtonApply")->isEnabled());
                EXPECT_EQ(c->GetBusWidth(), 9);
            }
            // A change after Apply: Cancel drops it, Ok keeps it.
            Pick(Child<QComboBox>(form, "CBDirection"), 1);
            Click(form, row.ok ? "ButtonOk" : "ButtonCancel");
        });
        EXPECT_EQ(result, row.ok);
        EXPECT_EQ(c->GetBusWidth(), row.width);
        EXPECT_EQ(c->GetDrawDirection(), row.ok ? TBusLine::ddVertical : TBusLine::ddHorizontal);
        delete c;
    }
}

TEST_F(BusLineFormTest, LinkBoxFoldsThePassportPagesAndALineTypeChangeIsKept) {
    TBusLine *c = NewBar();
    // With the link off the window opens folded to 177 pixels in height, without the tabs. Ticking
    // the box brings the passport pages back and counts as a change.
    c->SetUseLink(false);
    const bool ok = Edit(c, [&](QWidget *form) {
        EXPECT_EQ(form->size(), QSize(267, 177));
        EXPECT_FALSE(Child<QWidget>(form, "TabControl1")->isVisible());
        testing_support::grabToPng(form, "SwitchTools_FormBusLine_unlinked");
        Click(form, "CheckBoxUseLink");
        ExpectLinkedSize(form);
        EXPECT_TRUE(Child<QWidget>(form, "TabControl1")->isVisible());
        EXPECT_TRUE(Child<QWidget>(form, "ButtonApply")->isEnabled());
        Click(form, "ButtonApply");
        // Only the line type of the page changes: Ok must keep it.
        Pick(Child<QComboBox>(form, "CBLineType"), 1);
        EXPECT_TRUE(Child<QWidget>(form, "ButtonApply")->isEnabled());
        Click(form, "ButtonOk");
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(c->GetUseLink());
    EXPECT_EQ(c->GetLineTypeP1(), TBusLine::ltDash);
}
