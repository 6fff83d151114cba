// What the objects show: value texts, marks and colours, bars and histogram columns, texts,
// pictures and animations, each with a screenshot of one row of objects.
#include "HxTestSupport.h"

#include "TempProject.h"

#include "Platform/MessageBox.h"

#include "Platform/Color.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMovie>
#include <QProcess>
#include <gtest/gtest.h>
#include <functional>
#include <set>

using hxtest::Head;
using hxtest::HxFixture;

namespace {

// Tests bind several objects to these same heads, so fx.records holds one record per head: storing
// a new one replaces what an earlier object was bound with.
const TPasspHead kAnalog = Head("$00$01$01$0001");
const TPasspHead kDiscrete = Head("$00$01$01$0003");

// With warning borders at 20 % and 80 % of the range, alarm borders at 10 % and 90 %.
TPasspInfo info(const char *cipher, const char *units, float down, float up) {
    // For a range of 0 to 200 this gives warnings at 40 and 160 and alarms at 20 and 180.
    TPasspInfo i = hxtest::Info(cipher, units, down, up);
    i.DownWarningBorder = down + (up - down) * 0.2f;
    i.UpWarningBorder = down + (up - down) * 0.8f;
    i.DownAlarmBorder = down + (up - down) * 0.1f;
    i.UpAlarmBorder = down + (up - down) * 0.9f;
    return i;
}

// The box of pixels that differ from the colour at (0, 0)... or from the given background.
QRect inkBox(const QImage &image, const QColor &background) {
    // Starts as a null rectangle, which united() ignores, so the first ink pixel becomes the box.
    // With no ink the result stays null: isNull() is true, top() is 0 and bottom() is -1.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A fully transparent pixel counts as background whatever its colour. QColor::rgb()
            // leaves the alpha out, so with QColor(0, 0, 0, 0) as background an opaque black pixel
            // is skipped as well.
            if (c.alpha() == 0 || c.rgb() == background.rgb())
                continue;
            box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

// ASSERT_* needs a function returning void and leaves only this function: after a failed command
// the calling test is marked failed but carries on with its next line.
void run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    // Also false when the program could not be started, so an absent tool fails here and not at
    // the exit code.
    ASSERT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                               << p.readAllStandardError().toStdString();
}

// Pumps the event loop for a while (movies play on timers).
void pump(int ms) {
    QElapsedTimer t;
    t.start();
    // processEvents returns as soon as nothing is pending, so the outer loop is what makes the
    // wait last the full time.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

TEST(HxDisplay, ParamValueStates) {
    HxFixture fx;
    fx.knowPassport(kAnalog, info("T_WATER", "°C", 0, 120));
    struct Row {
        const char *what;
        TPassp record;
        bool known;
        QString text;
        bool tip;
    };
    // No passport is registered for this head, so the object has no units to show and the text
    // ends after the number.
    const TPasspHead unknown = Head("$00$01$01$0009");
    // The float nearest to 12.345 lies slightly above it (12.3450003), so two decimals give 12.35.
    // The rows with a bad state carry the value 5, which must not appear in the text.
    const Row rows[] = {
        {"analog", hxtest::Record(kAnalog, vtAnalog, 0, 12.345f), true, QStringLiteral("12.35 °C"), false},
        {"analog, unknown units", hxtest::Record(unknown, vtAnalog, 0, 12.345f), false, QStringLiteral("12.35"), false},
        {"discrete 0", hxtest::DiscreteRecord(kDiscrete, 0, 0), false, QStringLiteral("0"), false},
        {"discrete 1", hxtest::DiscreteRecord(kDiscrete, 0, 255), false, QStringLiteral("1"), false},
        {"43", hxtest::Record(kAnalog, vtAnalog, 43, 5), true, QStringLiteral("-"), true},
        {"77", hxtest::Record(kAnalog, vtAnalog, 77, 5), true, QStringLiteral("?"), true},
        {"252", hxtest::Record(kAnalog, vtAnalog, 252, 5), true, QStringLiteral("ОШ"), true},
        {"254", hxtest::Record(kAnalog, vtAnalog, 254, 5), true, QStringLiteral("#"), true},
    };
    std::vector<QWidget *> shown;
    int x = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TControl *v = fx.create("THxParamValue", QRect(x, 0, 90, 20));
        x += 95;
        hxtest::SetPassp(v, row.record.Head);
        // The record has to be in place before Bind, because the text is checked right after it
        // without running the event loop.
        fx.records[row.record.Head] = row.record;
        fx.records.Bind(v);
        // The objects give their shown text as the accessible name, so it can be compared exactly
        // instead of through pixels.
        EXPECT_EQ(v->accessibleName(), row.text);
        EXPECT_EQ(!v->toolTip().isEmpty(), row.tip) << v->toolTip().toStdString();
        if (row.tip) {
            // The tool tip ends with the state number, so state 43 gives the long text followed by
            // 43.
            EXPECT_EQ(v->toolTip(), QStringLiteral("Длинный текст состояния ") + QString::number(row.record.State));
        }
        shown.push_back(v);
    }
    hxtest::ScreenshotRow(shown, "HxParamValue_states");

    // The host's own marks (ErrStr.ini) are shown as the host gives them.
    fx.setMarks({QStringLiteral("НД"), QStringLiteral("НС"), QStringLiteral("..."), QStringLiteral("ERR")});
    // Runs the bad states again on new objects, which take the marks now set. The four marks stand
    // for state 43, state 77, state 254 and other bad states, in that order; 252 is the one that
    // falls to the last.
    for (const Row &row : rows) {
        if (!row.tip)
            continue;
        TControl *v = fx.create("THxParamValue");
        hxtest::SetPassp(v, row.record.Head);
        fx.records[row.record.Head] = row.record;
        fx.records.Bind(v);
        const uint8_t s = row.record.State;
        EXPECT_EQ(v->accessibleName(), s == 43 ? "НД" : s == 77 ? "НС" : s == 254 ? "..." : "ERR");
    }
    // Unbound: the first-poll mark, no tool tip; the value rounds with the decimals.
    TControl *unbound = fx.create("THxParamValue");
    // This comes after setMarks, so the expected text is the host's third mark, the same one that
    // state 254 shows.
    EXPECT_EQ(unbound->accessibleName(), QStringLiteral("..."));
    EXPECT_TRUE(unbound->toolTip().isEmpty());
    TControl *decimals = fx.create("THxParamValue");
    // 12.5 is exact in binary, so this checks how a tie is rounded: up to 13, where rounding to
    // even would give 12.
    decimals->setProperty("Decimals", 0);
    decimals->setProperty("ShowUnits", false);
    hxtest::SetPassp(decimals, kAnalog);
    fx.records[kAnalog] = hxtest::Record(kAnalog, vtAnalog, 0, 12.5f);
    fx.records.Bind(decimals);
    EXPECT_EQ(decimals->accessibleName(), QStringLiteral("13"));
}

TEST(HxDisplay, ParamValueZoneColoursAndTransparency) {
    HxFixture fx;
    std::vector<QWidget *> shown;
    // The state number itself is the index into kZoneColors. The value stays at 88.8 throughout,
    // so the colour can follow only from the state.
    for (uint8_t zone = 0; zone <= 4; ++zone) {
        SCOPED_TRACE(int(zone));
        TControl *v = fx.create("THxParamValue", QRect(0, 0, 90, 24));
        v->setProperty("AlarmColors", true);
        // value<TFont>() returns a copy, so the changed font has to be written back to take
        // effect. The same pattern is used wherever a test alters a font.
        TFont f = v->property("Font").value<TFont>();
        f.Style = fsBold;
        v->setProperty("Font", QVariant::fromValue(f));
        hxtest::SetPassp(v, kAnalog);
        fx.records[kAnalog] = hxtest::Record(kAnalog, vtAnalog, zone, 88.8f);
        fx.records.Bind(v);
        const QImage image = hxtest::Render(v);
        EXPECT_GT(hxtest::CountColor(image, platform::color::toQColor(hxtest::kZoneColors[zone].Value)), 3);
        // The zone colour must replace the font's black completely, for state 0 too.
        EXPECT_EQ(hxtest::CountColor(image, Qt::black), 0);
        shown.push_back(v);
    }
    // Without AlarmColors the font's colour; a bad state keeps the font's colour too.
    TControl *plain = fx.create("THxParamValue", QRect(0, 0, 90, 24));
    // AlarmColors is left at its default here, so state 3 must not colour the text.
    hxtest::SetPassp(plain, kAnalog);
    fx.records[kAnalog] = hxtest::Record(kAnalog, vtAnalog, 3, 88.8f);
    fx.records.Bind(plain);
    EXPECT_GT(hxtest::CountColor(hxtest::Render(plain), Qt::black), 3);
    // Transparency: the background is not painted.
    const QImage opaque = hxtest::Render(plain);
    // Pixel (1, 1) is close to the corner, away from the text, so it shows the background alone.
    EXPECT_EQ(opaque.pixelColor(1, 1), QColor(Qt::white));
    plain->setProperty("Transparent", true);
    EXPECT_EQ(hxtest::Render(plain).pixelColor(1, 1).alpha(), 0);
    shown.push_back(plain);
    hxtest::ScreenshotRow(shown, "HxParamValue_zones");
    // In set-up mode the dotted frame shows where the object is.
    fx.setAdjustMode(true);
    plain->update();
    const QImage setUp = hxtest::Render(plain);
    // The text is black too, but the outline of a 90 x 24 object has 2 * (90 + 24) - 4 = 224
    // pixels, so even one dot in three adds about 74.
    EXPECT_GT(hxtest::CountColor(setUp, Qt::black), 60);
}

TEST(HxDisplay, BarsAndHistogram) {
    HxFixture fx;
    // The passport range is 0 to 200. The bar's own default range is 0 to 100, as the row with 25
    // and a share of 0.25 shows.
    fx.knowPassport(kAnalog, info("T_WATER", "°C", 0, 200));
    const QColor bar(0, 255, 0);
    // The fill follows the value, clamped to the range; a range from the picker.
    struct Row {
        const char *what;
        float value;
        bool measuring;
        double fraction;
    };
    // 25 of 0..100 fills a quarter; -10 and 150 are clamped to nothing and to the full bar. With
    // the measuring borders 100 lies in 0..200 and fills half; in the bar's own range it would
    // fill everything.
    const Row rows[] = {{"inside", 25, false, 0.25},
                        {"below", -10, false, 0},
                        {"above", 150, false, 1},
                        {"measuring borders", 100, true, 0.5}};
    std::vector<QWidget *> shown;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TControl *b = fx.create("THxBar", QRect(0, 0, 30, 102));
        b->setProperty("UseMeasuringBorders", row.measuring);
        // Border lines and the value text would cover part of the fill and spoil the pixel count.
        b->setProperty("ShowBorders", false);
        b->setProperty("ShowValue", false);
        hxtest::SetPassp(b, kAnalog);
        fx.records[kAnalog] = hxtest::Record(kAnalog, vtAnalog, 0, row.value);
        fx.records.Bind(b);
        const int filled = hxtest::CountColor(hxtest::Render(b), bar);
        // A one-pixel frame leaves 28 x 100 of the 30 x 102 object. The value 25 should fill about
        // 700 pixels, and the tolerance of 0.02 is 56 pixels, or two rows.
        EXPECT_NEAR(filled / (28.0 * 100.0), row.fraction, 0.02);
        shown.push_back(b);
    }
    // Border lines in the zone colours, the zone colour of the bar, the value text.
    TControl *lines = fx.create("THxBar", QRect(0, 0, 30, 102));
    hxtest::SetPassp(lines, kAnalog);
    // State 2 colours the fill, so the plain green of the bar must be gone. Each border line runs
    // across the bar, which is 28 pixels wide inside, hence more than 20 pixels for each zone
    // colour.
    fx.records[kAnalog] = hxtest::Record(kAnalog, vtAnalog, 2, 170);
    fx.records.Bind(lines);
    const QImage withLines = hxtest::Render(lines);
    for (int zone = 1; zone <= 4; ++zone)
        EXPECT_GT(hxtest::CountColor(withLines, platform::color::toQColor(hxtest::kZoneColors[zone].Value)), 20)
            << zone;
    EXPECT_EQ(hxtest::CountColor(withLines, bar), 0);
    EXPECT_EQ(lines->accessibleName(), QStringLiteral("170.0"));
    shown.push_back(lines);
    // A bad state: empty, hatched, the mark.
    TControl *bad = fx.create("THxBar", QRect(0, 0, 30, 102));
    hxtest::SetPassp(bad, kAnalog);
    // The value 100 would fill the bar if the state were good; the state alone has to keep it
    // empty.
    fx.records[kAnalog] = hxtest::Record(kAnalog, vtAnalog, 77, 100);
    fx.records.Bind(bad);
    const QImage hatched = hxtest::Render(bad);
    EXPECT_EQ(hxtest::CountColor(hatched, bar), 0);
    EXPECT_GT(hxtest::CountColor(hatched, QColor(128, 128, 128)), 100);
    EXPECT_EQ(bad->accessibleName(), QStringLiteral("?"));
    shown.push_back(bad);
    // A range whose maximum is not above its minimum: empty.
    TControl *empty = fx.create("THxBar", QRect(0, 0, 30, 102));
    // Without this the passport's 0..200 would apply and 60 would fill 30 % of the bar. With both
    // limits at 50 the share would be 10 / 0, so the object must treat the range as having nothing
    // to draw.
    empty->setProperty("UseMeasuringBorders", false);
    empty->setProperty("MinValue", 50.0);
    empty->setProperty("MaxValue", 50.0);
    hxtest::SetPassp(empty, kAnalog);
    fx.records[kAnalog] = hxtest::Record(kAnalog, vtAnalog, 0, 60);
    fx.records.Bind(empty);
    EXPECT_EQ(hxtest::CountColor(hxtest::Render(empty), bar), 0);
    shown.push_back(empty);
    hxtest::ScreenshotRow(shown, "HxBar_states");

    // The histogram: one column inside, one below, one above the range, one in a bad state.
    TControl *h = fx.create("THxHistogram", QRect(0, 0, 240, 140));
    const TPasspHead heads[4] = {Head("$00$01$01$0011"), Head("$00$01$01$0012"), Head("$00$01$01$0013"),
                                 Head("$00$01$01$0014")};
    const QColor colors[4] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 0, 255), QColor(0, 255, 255)};
    // The columns are handed over as XML, the form in which the object restores its settings: the
    // head as its string, the colour as a TColor number.
    std::string xml = "<HxHistogram>";
    for (int i = 0; i < 4; ++i) {
        TPasspHeadObject o;
        o.PasspHead = heads[i];
        xml += "<Column><Passp>" + o.GetPasspHeadStr().toStdString() + "</Passp><Caption>К" + std::to_string(i + 1) +
               "</Caption><Color>" + std::to_string(platform::color::fromQColor(colors[i])) + "</Color></Column>";
    }
    xml += "</HxHistogram>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<ControlXML>" + xml + "</ControlXML>").c_str()));
    // Has to come before Bind, since the columns learn their heads from this XML. The element
    // passed is the ControlXML wrapper, with HxHistogram as its child.
    JVMOI::Supports<IMOXMLSaveRestore>(h)->SetXMLControlData(doc.document_element());
    const float values[4] = {40, -20, 300, 50};
    // The last column gets a value inside the range, so only its state 43 can leave it empty.
    for (int i = 0; i < 4; ++i)
        fx.records[heads[i]] = hxtest::Record(heads[i], vtAnalog, i == 3 ? 43 : 0, values[i]);
    // The checks below tell the columns apart by their own colours, so the zone colours must not
    // replace them.
    h->setProperty("AlarmColors", false);
    fx.records.Bind(h);
    // The texts show the values unclamped, with one decimal, while the columns are clamped. The
    // bad state gives its mark in the same list.
    EXPECT_EQ(h->accessibleName(), QStringLiteral("40.0; -20.0; 300.0; -"));
    const QImage columns = hxtest::Render(h);
    const int inside = hxtest::CountColor(columns, colors[0]);
    const int full = hxtest::CountColor(columns, colors[2]);
    EXPECT_GT(full, 0);
    // The column for 300 is clamped to full height and serves as the measure, so the test needs no
    // knowledge of the layout: 40 of 0..100 must cover 0.4 of its pixels.
    EXPECT_NEAR(double(inside) / full, 0.4, 0.05);
    EXPECT_EQ(hxtest::CountColor(columns, colors[1]), 0);
    EXPECT_EQ(hxtest::CountColor(columns, colors[3]), 0);
    testing_support::grabToPng(h, "HxHistogram");
    // Horizontal columns fill the same share.
    h->setProperty("Orientation", 1);
    const QImage across = hxtest::Render(h);
    EXPECT_NEAR(double(hxtest::CountColor(across, colors[0])) / hxtest::CountColor(across, colors[2]), 0.4, 0.05);
    testing_support::grabToPng(h, "HxHistogram_horizontal");
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    // The widget is the parent, so the counter goes with it if nobody deletes it earlier. Deleting
    // the counter first also removes the event filter.
    explicit PaintCounter(QWidget *w) : QObject(w) { w->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++count;
        // Returning true would swallow the paint event, and the widget would not be drawn.
        return false;
    }
};

// The paints the widget gets for a change once the event loop has run.
int paintsAfter(QWidget *w, const std::function<void()> &change) {
    // Paints already queued before the change would be counted too, so the caller must let the
    // event loop settle first.
    auto *counter = new PaintCounter(w);
    change();
    // A change only schedules a repaint, and one pass may post work for the next, hence several
    // passes. Qt may merge several updates into one paint, so the number matters less than whether
    // it is zero.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const int n = counter->count;
    delete counter;
    return n;
}

TEST(HxDisplay, ValuesAndBarsRepaintOnlyWhenWhatTheyShowChanges) {
    HxFixture fx;
    fx.knowPassport(kAnalog, info("T_WATER", "°C", 0, 200));
    for (const char *cls : {"THxParamValue", "THxBar"}) {
        SCOPED_TRACE(cls);
        const bool bar = std::string(cls) == "THxBar";
        TControl *c = fx.create(cls, QRect(10, 10, 40, 100));
        // Without zone colours, state 2 would leave a value object with the same text in the same
        // colour, and the warning step would have nothing to repaint.
        c->setProperty("AlarmColors", true);
        hxtest::SetPassp(c, kAnalog);
        // A reference into the fixture's records: the steps below change the stored record in
        // place, and Deliver then passes on its current content.
        TPassp &r = fx.records[kAnalog];
        r = hxtest::Record(kAnalog, vtAnalog, 0, 40);
        fx.records.Bind(c);
        // Creating and binding the object queue paints of their own; they must be gone before the
        // first step is counted.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        struct Step {
            const char *what;
            std::function<void()> change;
            bool repaint;
        };
        // The steps build on one another, so their order matters. Going from 60 to 60.001 keeps
        // the text at two decimals, 60.00, yet moves the bar's value; "good again" is a change
        // only because the state was 77 before it.
        const Step steps[] = {
            {"a new time", [&] { r.Time += 10000000; }, false},
            {"a new value", [&] { r.Value.AsFloat = 60; }, true},
            {"a new time again", [&] { r.Time += 10000000; }, false},
            // The value object shows the same text; the bar's fill follows the value itself.
            {"a value that rounds to the same text", [&] { r.Value.AsFloat = 60.001f; }, bar},
            {"a warning state", [&] { r.State = 2; }, true},
            {"a bad state", [&] { r.State = 77; }, true},
            {"the same bad state, a new time", [&] { r.Time += 10000000; }, false},
            {"good again", [&] { r.State = 0; }, true},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            const int paints = paintsAfter(c, [&] {
                // Changing the record alone does not reach the object; Deliver does, and both must
                // happen while the paints are being counted.
                step.change();
                fx.records.Deliver(c);
            });
            EXPECT_EQ(paints > 0, step.repaint) << paints;
        }
        delete c;
    }
}

// The texts are drawn in the font and the scale of their last change.
TEST(HxDisplay, ValueTextsFollowTheFontAndTheScale) {
    HxFixture fx;
    for (const char *cls : {"THxParamValue", "THxBar"}) {
        SCOPED_TRACE(cls);
        TControl *c = fx.create(cls, QRect(0, 0, 120, 60));
        // Both classes get the same settings. A property that a class does not declare does no
        // harm, as Qt then just adds a dynamic one.
        c->setProperty("ShowUnits", false);
        c->setProperty("ShowBorders", false);
        c->setProperty("Color", QVariant::fromValue(TColor(0xFFFFFF)));
        hxtest::SetPassp(c, kAnalog);
        fx.records[kAnalog] = hxtest::Record(kAnalog, vtAnalog, 0, 0);
        fx.records.Bind(c);
        // The text's height in black ink.
        auto textHeight = [&] {
            // Looks for dark pixels and leaves out the outermost row and column on each side,
            // where a frame would be mistaken for text. Pure green has a qGray of 255 * 16 / 32 =
            // 127, above the limit of 64, so a green fill does not count as ink.
            const QImage image = hxtest::Render(c);
            int top = -1, bottom = -1;
            for (int y = 1; y < image.height() - 1; ++y)
                for (int x = 1; x < image.width() - 1; ++x)
                    if (qGray(image.pixel(x, y)) < 64) {
                        if (top < 0)
                            top = y;
                        bottom = y;
                    }
            return top < 0 ? 0 : bottom - top + 1;
        };
        const int normal = textHeight();
        EXPECT_GT(normal, 5);
        TFont f = c->property("Font").value<TFont>();
        f.Size = 20;
        c->setProperty("Font", QVariant::fromValue(f));
        const int big = textHeight();
        // Doubling the size should about double the height; one and a half times leaves room for
        // rounding to whole pixels.
        EXPECT_GT(big, normal * 3 / 2);
        f.Size = 10;
        c->setProperty("Font", QVariant::fromValue(f));
        // Size 10 is the default, so the height must return exactly. A text layout kept from size
        // 20 would show up here.
        EXPECT_EQ(textHeight(), normal);
        JVMOI::Supports<IMOResize>(c)->ScaleChanged(2);
        EXPECT_GT(textHeight(), normal * 3 / 2);
        // A new value at that scale, then the scale back.
        fx.records[kAnalog].Value.AsFloat = 8;
        // The new text is laid out while the scale is 2, so it must take the current scale and not
        // the one at creation.
        fx.records.Deliver(c);
        EXPECT_GT(textHeight(), normal * 3 / 2);
        // The scale is absolute, not a factor on the previous one: 1 after 2 brings back the first
        // height, where a relative factor would leave the text doubled.
        JVMOI::Supports<IMOResize>(c)->ScaleChanged(1);
        EXPECT_EQ(textHeight(), normal);
        delete c;
    }
}

TEST(HxDisplay, TextAlignmentAndWordWrap) {
    HxFixture fx;
    std::vector<QWidget *> shown;
    std::vector<QRect> boxes;
    // In this order the boxes run left, centre, right: value 2 is centred and value 1 is
    // right-aligned. The checks below index the boxes by position, not by alignment value.
    for (int alignment : {0, 2, 1}) {
        TControl *t = fx.create("THxText", QRect(0, 0, 150, 24));
        t->setProperty("Caption", QStringLiteral("Котельная"));
        t->setProperty("Transparent", false);
        t->setProperty("Alignment", alignment);
        // With Transparent off the object paints a white ground, so whatever is not white is text.
        boxes.push_back(inkBox(hxtest::Render(t), Qt::white));
        shown.push_back(t);
    }
    EXPECT_LT(boxes[0].left(), 5);
    EXPECT_GT(boxes[2].right(), 145);
    EXPECT_NEAR((boxes[1].left() + boxes[1].right()) / 2.0, 75, 3);
    // Word wrap puts a long caption on several lines; without it one line is kept.
    TControl *wrapped = fx.create("THxText", QRect(0, 0, 110, 70));
    wrapped->setProperty("Caption", QStringLiteral("Температура воды в подающем трубопроводе"));
    wrapped->setProperty("Transparent", false);
    wrapped->setProperty("WordWrap", true);
    wrapped->setProperty("FrameVisible", true);
    // With the frame on, the ink box is the whole object and says nothing about the text. The text
    // is therefore measured again with the frame off.
    const QRect twoLines = inkBox(hxtest::Render(wrapped), Qt::white);
    wrapped->setProperty("FrameVisible", false);
    const QRect textWrapped = inkBox(hxtest::Render(wrapped), Qt::white);
    wrapped->setProperty("WordWrap", false);
    const QRect textSingle = inkBox(hxtest::Render(wrapped), Qt::white);
    EXPECT_GT(textWrapped.height(), 2 * textSingle.height());
    EXPECT_EQ(twoLines, QRect(0, 0, 110, 70)); // the frame
    // Wrapping and frame are switched back on for the screenshot.
    wrapped->setProperty("WordWrap", true);
    wrapped->setProperty("FrameVisible", true);
    shown.push_back(wrapped);
    // Layout: top and bottom.
    TControl *top = fx.create("THxText", QRect(0, 0, 100, 60));
    // No caption is set, so the test relies on a new object showing some text. Without ink the box
    // would be null: its top of 0 would still pass the first check, but its bottom of -1 would
    // fail the second.
    top->setProperty("Transparent", false);
    top->setProperty("Layout", 0);
    EXPECT_LT(inkBox(hxtest::Render(top), Qt::white).top(), 8);
    top->setProperty("Layout", 2);
    EXPECT_GT(inkBox(hxtest::Render(top), Qt::white).bottom(), 50);
    shown.push_back(top);
    hxtest::ScreenshotRow(shown, "HxText");
}

class HxPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder string is expected to end with a slash, as names are appended to it directly.
        // FileName values are resolved against this images folder.
        images_ = QString::fromStdString(project_.folder()) + "JVision/Images/";
        QDir().mkpath(images_);
        const QString folder = QString::fromStdString(project_.folder());
        // Must be in place before a picture looks for its file. The folder is captured by value,
        // so the handler does not depend on this function's local variable.
        fx_.host().handle<void(QString &)>("GetProjectFolder", [folder](QString &f) { f = folder; });
    }
    QString image(const QString &name) const { return images_ + name; }

    // Declared before the fixture so that it is destroyed after it: the objects are gone before
    // the project folder they read from.
    testing_support::TempProject project_;
    HxFixture fx_;
    QString images_;
};

TEST_F(HxPictures, FormatsTransparencyAndMissingFiles) {
    run("convert", {"-size", "20x10", "xc:red", image("red.pcx")});
    run("python3", {QStringLiteral(PICTURE_TOOLS), "wmf", image("shapes.wmf")});
    // The corners are inclusive, so this is a 10 x 10 blue square in the middle of a 20 x 20
    // picture that is otherwise transparent.
    run("convert", {"-size", "20x20", "xc:none", "-fill", "blue", "-draw", "rectangle 5,5 14,14", image("alpha.png")});
    // This bitmap has no alpha channel; the same square lies on lime, which has to act as the
    // transparent colour.
    run("convert",
        {"-size", "20x20", "xc:lime", "-fill", "blue", "-draw", "rectangle 5,5 14,14", "BMP3:" + image("key.bmp")});
    QFile emf(image("drawing.emf"));
    ASSERT_TRUE(emf.open(QIODevice::WriteOnly));
    // 80 bytes made of the signature alone. An EMF header has its signature at byte 40, which
    // falls on a repeat here, but no drawing follows from the rest.
    emf.write(QByteArray(" EMF", 4).repeated(20));
    emf.close();

    struct Row {
        const char *file;
        bool drawn;
    };
    const Row rows[] = {{"red.pcx", true}, {"shapes.wmf", true},   {"alpha.png", true},
                        {"key.bmp", true}, {"drawing.emf", false}, {"missing.png", false}};
    std::vector<QWidget *> shown;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        TControl *p = fx_.create("THxPicture", QRect(0, 0, 64, 64));
        p->setProperty("FileName", QString::fromLatin1(row.file));
        p->setProperty("Transparent", true);
        const QRect ink = inkBox(hxtest::Render(p), QColor(0, 0, 0, 0));
        EXPECT_EQ(!ink.isNull(), row.drawn);
        shown.push_back(p);
    }
    hxtest::ScreenshotRow(shown, "HxPicture_work");
    // PNG with alpha: outside the square the mimic shows through; the key colour of a bitmap too.
    const QImage alpha = hxtest::Render(static_cast<QWidget *>(shown[2]));
    EXPECT_EQ(alpha.pixelColor(32, 32), QColor(Qt::blue));
    EXPECT_EQ(alpha.pixelColor(23, 23).alpha(), 0);
    const QImage keyed = hxtest::Render(static_cast<QWidget *>(shown[3]));
    EXPECT_EQ(keyed.pixelColor(32, 32), QColor(Qt::blue));
    EXPECT_EQ(keyed.pixelColor(23, 23).alpha(), 0);
    shown[3]->setProperty("Transparent", false);
    EXPECT_EQ(hxtest::Render(shown[3]).pixelColor(23, 23), QColor(0, 255, 0));
    // Stretched to the object's size.
    shown[0]->setProperty("Stretch", true);
    shown[0]->setProperty("Proportional", false);
    // The source is 20 x 10. Keeping its proportions would fill only 64 x 32, so every pixel being
    // red proves that both directions are stretched separately.
    EXPECT_EQ(hxtest::CountColor(hxtest::Render(shown[0]), Qt::red), 64 * 64);
    // In set-up mode a file that cannot be shown puts its name into the frame.
    fx_.setAdjustMode(true);
    for (QWidget *w : shown)
        JVMOI::Supports<IMOAdjust>(w)->SetAdjustMode();
    EXPECT_FALSE(inkBox(hxtest::Render(shown[4]), QColor(0, 0, 0, 0)).isNull());
    EXPECT_FALSE(shown[4]->toolTip().isEmpty());
    EXPECT_GT(hxtest::CountColor(hxtest::Render(shown[5]), Qt::darkGray, 40), 10);
    hxtest::ScreenshotRow(shown, "HxPicture_setup");
}

TEST_F(HxPictures, FileNamesOutsideTheImagesFolderDrawNothing) {
    run("convert", {"-size", "20x20", "xc:red", QString::fromStdString(project_.folder()) + "x.png"});
    run("convert", {"-size", "20x20", "xc:red", image("inside.png")});
    // The link itself lies in the images folder, its target does not, so looking at the name alone
    // is not enough to decide this case.
    ASSERT_TRUE(QFile::link(QString::fromStdString(project_.folder()) + "x.png", image("link.png")));
    for (const QString &name : {QStringLiteral("../x.png"), QString::fromStdString(project_.folder()) + "x.png",
                                QStringLiteral("link.png"), QStringLiteral(".."), QStringLiteral("..\\x.png")}) {
        SCOPED_TRACE(name.toStdString());
        TControl *p = fx_.create("THxPicture", QRect(0, 0, 64, 64));
        p->setProperty("FileName", name);
        EXPECT_EQ(hxtest::CountColor(hxtest::Render(p), Qt::red), 0);
    }
    TControl *inside = fx_.create("THxPicture", QRect(0, 0, 64, 64));
    inside->setProperty("FileName", QStringLiteral("inside.png"));
    // Counter-check: 20 x 20 = 400 red pixels show that a permitted file is drawn in this same
    // set-up, so the zeros above do not come from pictures failing altogether.
    EXPECT_EQ(hxtest::CountColor(hxtest::Render(inside), Qt::red), 400);
}

TEST_F(HxPictures, AnimationPlaysStopsAndFades) {
    // Three frames of 16 x 16, each lasting two hundredths of a second, repeated without end.
    // Frame numbers count from 0, so stop frame 2 is the blue one.
    run("convert", {"-delay", "2", "-size", "16x16", "xc:red", "xc:lime", "xc:blue", "-loop", "0", image("pump.gif")});
    std::vector<QWidget *> shown;
    // Each call replaces the shared kDiscrete record before binding its own object. The movie's
    // state is checked only after SetWorkMode, which follows Bind.
    auto make = [&](uint8_t state, uint8_t byte) {
        TControl *a = fx_.create("THxAnimation", QRect(0, 0, 32, 32));
        a->setProperty("FileName", QStringLiteral("pump.gif"));
        a->setProperty("StopFrame", 2);
        hxtest::SetPassp(a, kDiscrete);
        fx_.records[kDiscrete] = hxtest::DiscreteRecord(kDiscrete, state, byte);
        fx_.records.Bind(a);
        JVMOI::Supports<IMOAdjust>(a)->SetWorkMode();
        shown.push_back(a);
        return a;
    };
    // 1: plays (the frames change).
    TControl *playing = make(0, 1);
    QMovie *movie = playing->findChild<QMovie *>();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->state(), QMovie::Running);
    std::set<int> frames;
    QElapsedTimer t;
    t.start();
    // Ends as soon as three different frame numbers were seen. A full cycle takes about 60 ms, so
    // the two seconds matter only on a slow machine or when the movie stands still.
    while (t.elapsed() < 2000 && frames.size() < 3) {
        pump(5);
        frames.insert(movie->currentFrameNumber());
    }
    EXPECT_EQ(frames.size(), 3u);
    // 0: stands at the stop frame, fully drawn.
    TControl *stopped = make(0, 0);
    QMovie *still = stopped->findChild<QMovie *>();
    ASSERT_NE(still, nullptr);
    EXPECT_NE(still->state(), QMovie::Running);
    EXPECT_EQ(still->currentFrameNumber(), 2);
    EXPECT_EQ(hxtest::Render(stopped).pixelColor(16, 16), QColor(Qt::blue));
    // 77: the stop frame at half opacity.
    TControl *faded = make(77, 1);
    EXPECT_NE(faded->findChild<QMovie *>()->state(), QMovie::Running);
    const QColor half = hxtest::Render(faded).pixelColor(16, 16);
    // Half of 255 is not a whole number: 127 or 128 gives 0.498 or 0.502, both within the
    // tolerance.
    EXPECT_NEAR(half.alphaF(), 0.5, 0.02);
    hxtest::ScreenshotRow(shown, "HxAnimation_work");
    // The value changes to 1: it plays; the mimic hidden: it stops again.
    fx_.records[kDiscrete] = hxtest::DiscreteRecord(kDiscrete, 0, 1);
    // The pointer in still is used from here on, so the object has to keep the same QMovie when a
    // value arrives or the mimic is hidden.
    fx_.records.Deliver(stopped);
    EXPECT_EQ(still->state(), QMovie::Running);
    JVMOI::Supports<IMOMnemoShowHide>(stopped)->MnemoShow(false);
    EXPECT_NE(still->state(), QMovie::Running);
    // pwZero plays at 0; set-up mode stops every movie.
    stopped->setProperty("PlayWhen", 2);
    JVMOI::Supports<IMOMnemoShowHide>(stopped)->MnemoShow(true);
    EXPECT_NE(still->state(), QMovie::Running);
    fx_.setAdjustMode(true);
    JVMOI::Supports<IMOAdjust>(playing)->SetAdjustMode();
    EXPECT_NE(movie->state(), QMovie::Running);
    hxtest::ScreenshotRow(shown, "HxAnimation_setup");
}

TEST_F(HxPictures, SettingsWindowCopiesTheChosenPictureIntoTheProject) {
    const QString outside = QString::fromStdString(project_.folder()) + "elsewhere/";
    QDir().mkpath(outside);
    run("convert", {"-size", "8x8", "xc:red", outside + "valve.png"});
    // A plain file copy takes over the source's permissions, and the project would then hold a
    // picture that its owner cannot overwrite.
    QFile::setPermissions(outside + "valve.png", QFile::ReadOwner); // a read-only source
    QString answer;
    QString startFolder;
    // Stands in for the file dialog: an empty answer means cancel, otherwise the answer is the
    // chosen path. The start folder is stored first, so it is known after a cancel too. The
    // handler refers to local variables and must not be called once the test has ended.
    fx_.host().handle<bool(QString &, const QString &, const QString &, const QString &)>(
        "SelectImage", [&](QString &file, const QString &, const QString &, const QString &folder) {
            startFolder = folder;
            if (answer.isEmpty())
                return false;
            file = answer;
            return true;
        });
    fx_.setAdjustMode(true);
    TControl *p = fx_.create("THxPicture", QRect(0, 0, 32, 32));
    auto *adjust = JVMOI::Supports<IMOAdjust>(p);
    // Cancelled: nothing changes.
    EXPECT_FALSE(adjust->ShowEditWindow(true, 0, 0));
    EXPECT_EQ(QDir(startFolder).canonicalPath(), QDir(images_).canonicalPath());
    // A file elsewhere is copied under its own name, readable and writable by its owner.
    answer = outside + "valve.png";
    EXPECT_TRUE(adjust->ShowEditWindow(false, 0, 0));
    EXPECT_EQ(p->property("FileName").toString(), QStringLiteral("valve.png"));
    const QFileInfo copied(image("valve.png"));
    ASSERT_TRUE(copied.exists());
    EXPECT_TRUE(copied.permissions() & QFile::ReadOwner);
    EXPECT_TRUE(copied.permissions() & QFile::WriteOwner);
    // Another file of that name: the question; No keeps the project's file.
    const QString second = QString::fromStdString(project_.folder()) + "second/";
    QDir().mkpath(second);
    run("convert", {"-size", "8x8", "xc:blue", second + "valve.png"});
    answer = second + "valve.png";
    hxtest::LogCapture log;
    // The answer has to be queued before the call that asks, as nobody is there to press a button.
    // Each question below gets its own queued answer.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    EXPECT_FALSE(adjust->ShowEditWindow(false, 0, 0));
    EXPECT_TRUE(log.contains("Файл \"valve.png\" уже есть в папке рисунков проекта. Заменить его?"));
    fx_.setAdjustMode(false);
    p->update();
    // Red is the first picture: the refused blue one has neither overwritten the file nor reached
    // the object.
    EXPECT_GT(hxtest::CountColor(hxtest::Render(p), Qt::red), 0);
    // Yes replaces it, and the object shows the new picture.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    EXPECT_TRUE(adjust->ShowEditWindow(false, 0, 0));
    // The FileName stays "valve.png" and only the file's content differs, so the object must load
    // the picture again even though its name has not changed.
    EXPECT_GT(hxtest::CountColor(hxtest::Render(p), Qt::blue), 0);
    // A file of the images folder itself is taken as it is.
    run("convert", {"-size", "8x8", "xc:lime", image("inside.png")});
    answer = image("inside.png");
    // No answer is queued because no question is expected: the file is already where it belongs.
    EXPECT_TRUE(adjust->ShowEditWindow(false, 0, 0));
    EXPECT_EQ(p->property("FileName").toString(), QStringLiteral("inside.png"));
    // valve.png and inside.png: replacing and choosing in place must leave no extra copies behind.
    EXPECT_EQ(QDir(images_).entryList(QDir::Files).size(), 2);
}
