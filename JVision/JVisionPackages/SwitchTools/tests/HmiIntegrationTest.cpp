// The package in the real HMI: the main window opens a project with the acquisition server and its
// simulated passports, loads SwitchTools.so from the package folder and shows a mimic with one object
// of every class; work mode, set-up mode, the editor's property command and the mimic file's round
// trip go through the program's own paths.
#include "WorkModeTest.h"

#include "MnemoEditor.h"
#include "MnemoObject.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QMetaProperty>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <iostream>

using namespace wmtest;

namespace {

// The pump's passport as text. The same string stands in kDevice and in the bus line's and the
// transformer's properties, and writeDiscrete(3, ...) addresses it by its last part, so all of
// these have to change together.
const QString kPump = QStringLiteral("$00$01$01$0003"); // the simulator's discrete passport
// Zero-based position in the voltage class list. It equals the ClassVoltageIndex value 5 in the
// objects' properties, so a colour given to this item is the one those objects draw with.
constexpr int kClassIndex = 5;                           // "Переменный 10 кВ"

// One row of the test mimic. A row's position also identifies its control: row i gets the ID
// guidOf(100 + i) and is looked up later as mimic->Objects[i].
struct Object {
    const char *className;
    const char *classId;
    // Inserted into the mimic text as it stands, without escaping, so it must already be
    // well-formed XML.
    const char *properties; // the Properties element's content
    // The name of the control's meta-object property, read back through property(). A row with a
    // passport but device false is a linked object: its picture is checked, its hint is not.
    const char *passport;   // the property bound to the pump passport, or none
    bool device;            // a switching device: state, hint and error mark from the passport
};

const char *const kDevice =
    "<UseLink>True</UseLink><IOPassport>$00$01$01$0003</IOPassport><ClassVoltageIndex>5</ClassVoltageIndex>"
    "<IOVClassIndexOn>9</IOVClassIndexOn><IOVClassIndexOff>5</IOVClassIndexOff>";

// One object of every class on the palette.
const std::vector<Object> &objects() {
    const char *d = kDevice;
    // Built on the first call and kept, so references to rows stay valid in every test. The order
    // of the rows is the order of the controls in the mimic file.
    static const std::vector<Object> list{
        {"TLLines", "{C98C38FA-33DA-49E9-92B4-3EC5149C1BCF}", "<PenWidth>3</PenWidth>", nullptr, false},
        {"TBusLine", "{81BB4701-F9AB-4702-AA43-B232E0F226A4}",
         "<UseLink>True</UseLink><Passport1>$00$01$01$0003</Passport1><ClassVoltageIndex>5</ClassVoltageIndex>"
         "<VClassIndexP1>9</VClassIndexP1>",
         "Passport1", false},
        {"TElcConnect", "{E610F9F0-6190-4E1A-B163-B6EE8316BC71}", "<ClassVoltageIndex>5</ClassVoltageIndex>", nullptr,
         false},
        {"TCutOff", "{FC378EAE-5342-4A8C-8C9A-6B2F55486A0F}", d, "IOPassport", true},
        {"TProtector", "{55F00DB1-B325-425F-BAD8-520F5EF526B4}", d, "IOPassport", true},
        {"TGround", "{7E20024B-816D-4570-9A03-82FF999C4006}", d, "IOPassport", true},
        {"TSwitch", "{2DB15DBD-D65A-4BC0-BC0B-B5B599718FCD}", d, "IOPassport", true},
        {"TTU", "{8B421A8E-7538-4A54-B502-4F5A6EED8BC0}",
         "<UseLink>True</UseLink><Passport>$00$01$01$0003</Passport><ClassVoltageIndex>5</ClassVoltageIndex>",
         "Passport", false},
        {"TKRUnone", "{2E1BACD5-982A-4111-8174-7BB220EE528A}", "<ClassVoltageIndex>5</ClassVoltageIndex>", nullptr,
         false},
        {"TKRUswitch", "{DC3E16F5-BB09-46B6-883E-B6DAD6EA9582}", d, "IOPassport", true},
    };
    return list;
}

// Compares the text of the names, not the pointers. Returns -1 for a class that is not in the
// list, which control() turns into a null pointer.
int indexOf(const char *className) {
    for (size_t i = 0; i < objects().size(); ++i)
        if (QLatin1String(objects()[i].className) == QLatin1String(className))
            return int(i);
    return -1;
}

// Lets mimicXml build a mimic without objects and inserts the controls right after its opening
// Controls tag. If that exact tag were absent, nothing would be inserted and the object count in
// show() would not match.
QString mimicText() {
    QString controls;
    for (size_t i = 0; i < objects().size(); ++i) {
        const Object &o = objects()[i];
        // The objects stand in a grid of five per row, 90 apart across and 110 down: for i = 7,
        // Left is 20 + 90 * 2 = 200 and Top is 20 + 110 * 1 = 130. All six values go into one
        // arg() call, so a percent sign inside a value is not taken for a place marker.
        controls += QStringLiteral("<Control ClassID=\"%1\"><ID>%2</ID><Left>%3</Left><Top>%4</Top><Width>60</Width>"
                                   "<Height>60</Height><Name>%5</Name><Properties>%6</Properties></Control>")
                        .arg(QLatin1String(o.classId), guidOf(int(100 + i)), QString::number(20 + 90 * int(i % 5)),
                             QString::number(20 + 110 * int(i / 5)), QLatin1String(o.className) + QLatin1Char('1'),
                             QString::fromUtf8(o.properties));
    }
    const QString empty = mimicXml({guidOf(1), QStringLiteral("Подстанция"), {}, QStringLiteral("<Width>480</Width>"), {}});
    return QString(empty).replace(QStringLiteral("<Controls>"), QStringLiteral("<Controls>") + controls);
}

// The values of the properties an object's class publishes, as text.
QString propertyValues(QObject *o) {
    QStringList out;
    const QMetaObject *meta = o->metaObject();
    // Starts after the properties of QWidget itself, so geometry, tool tip and the like do not
    // count as a change of the object.
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QVariant v = p.read(o);
        QString text = v.toString();
        // A passport property holds a pointer to an object, which toString() cannot render. For a
        // value of another type the cast gives null and the plain text stays.
        if (auto *h = v.value<TPasspHeadObject *>())
            text = h->GetPasspHeadStr();
        out << QLatin1String(p.name()) + QLatin1Char('=') + text;
    }
    return out.join(QLatin1Char('\n'));
}

// Pixels of the error mark's red (its text is antialiased).
int countRed(const QImage &image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The comparison adds 0 or 1. A pixel (200, 60, 60) counts, while (255, 128, 128), a
            // red edge blended half with white, does not.
            n += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return n;
}

// Counts exact matches only. The mask drops the alpha byte, so just red, green and blue are
// compared.
int countColour(const QImage &image, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
}

// Renders the widget into an image of one fixed format, so two pictures of a control can be
// compared directly and pixels read as plain RGB.
QImage picture(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A stored colour (0x00BBGGRR) as a pixel.
QRgb pixelOf(uint32_t stored) { return qRgb(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF); }

// True only when the call succeeds and the host also answers "OK"; either one alone is not enough.
bool writeDiscrete(uint16_t number, bool value) {
    TPassp p{};
    p.Head = TPasspHead{0, 1, 1, number};
    p.ValueType = 2;
    // The value travels in the first byte; the others stay zero from the initialisation above.
    p.Value.Bytes[0] = value ? 1 : 0;
    QString result;
    return JVControl()->WritePassport(&p, result) && result == QStringLiteral("OK");
}

// Every test gets its own project, server and main window. The package link, the options and the
// mimic file are put in place before the server starts and the project opens.
class HmiPackage : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString target = QStringLiteral(SWITCHTOOLS_FILE);
        // A link to the built library, not a copy. QFile::link does not overwrite, so this also
        // fails if the name is already taken.
        ASSERT_TRUE(QFile::link(target, w.packages->packageFolder() + QStringLiteral("SwitchTools.so")));
        w.writeOptions("PollingPeriod=200");
        w.project.makeFolder("JVision/Extensions");
        w.project.writeText(mimicFile().toStdString(), mimicText().toStdString(), true);
        ASSERT_TRUE(w.startServer()) << w.server->output();
        ASSERT_TRUE(w.open());
        show();
    }

    // Finds the mimic in the open project and shows it through the project tree. As the last step
    // of SetUp, a fatal failure here keeps the test body from running.
    void show() {
        mimic = w.mimic(1);
        ASSERT_TRUE(mimic);
        ProjectTreeForm()->TryShowMnemo(mimic->ID);
        ASSERT_TRUE(mimic->IsLoaded());
        ASSERT_TRUE(mimic->LoadErrors.isEmpty()) << mimic->LoadErrors.join("\n").toStdString();
        // Equal sizes are what allow the tests to use one index for both lists.
        ASSERT_EQ(mimic->Objects.size(), objects().size());
    }

    // Closes and opens the same project while the server keeps running, so files changed on disk
    // are read again. Control pointers taken before the call have to be fetched again after it.
    void reopen() {
        w.form->CloseProject();
        ASSERT_TRUE(w.open());
        show();
    }

    // The file is named by the GUID without its braces: mid(1, 36) skips the opening brace and
    // takes the 36 characters up to the closing one.
    QString mimicFile() const { return "JVision/Mnemos/" + guidOf(1).mid(1, 36) + ".xml"; }
    // The mimic file without its edit time, which every save renews.
    std::string readMimic() const {
        return testing_support::mimicTextWithoutEditTime(
            QString::fromStdString(w.project.path(mimicFile().toStdString())));
    }
    TControl *control(const char *className) const {
        const int i = indexOf(className);
        return i < 0 ? nullptr : mimic->Objects[size_t(i)]->Control;
    }

    WorkProject w;
    // Not owned here; show() sets it again after each open.
    TMnemo *mimic = nullptr;
};

} // namespace

TEST_F(HmiPackage, EveryClassLoadsFromThePackageFolder) {
    for (size_t i = 0; i < objects().size(); ++i) {
        SCOPED_TRACE(objects()[i].className);
        TControl *c = mimic->Objects[i]->Control;
        ASSERT_TRUE(c);
        EXPECT_EQ(QLatin1String(c->metaObject()->className()), QLatin1String(objects()[i].className));
        if (const char *passport = objects()[i].passport) {
            // Null when the property is missing or has another type, so the assertion below covers
            // both cases.
            auto *head = c->property(passport).value<TPasspHeadObject *>();
            ASSERT_TRUE(head);
            EXPECT_EQ(head->GetPasspHeadStr(), kPump);
        }
    }
    EXPECT_TRUE(jvtest::mappedInProcess("SwitchTools.so"));
}

TEST_F(HmiPackage, BoundPassportsDriveStatePictureHintAndErrorMark) {
    std::vector<TControl *> bound, linked;
    for (size_t i = 0; i < objects().size(); ++i)
        if (objects()[i].device)
            bound.push_back(mimic->Objects[i]->Control);
        else if (objects()[i].passport)
            linked.push_back(mimic->Objects[i]->Control);
    // True once every device's hint ends with the given text. It is polled, because values arrive
    // from the server in their own time.
    auto hintsEndWith = [&](const QString &end) {
        for (TControl *c : bound)
            if (!c->toolTip().endsWith(end))
                return false;
        return true;
    };
    // The simulator starts the pump at 0: every device shows "off" with its value in the hint.
    ASSERT_TRUE(waitFor([&] { return hintsEndWith(QStringLiteral(" (0)")); }, 20000))
        << bound.front()->toolTip().toStdString();
    // Reference pictures, stored in the order of the controls so that index i compares a control
    // with itself.
    std::vector<QImage> off;
    for (TControl *c : bound)
        off.push_back(picture(c));
    std::vector<QImage> linkedOff;
    for (TControl *c : linked)
        linkedOff.push_back(picture(c));
    std::cout << "screenshot: " << testing_support::grabToPng(w.form.get(), "SwitchTools_hmi_work_off") << std::endl;

    // The passport written to 1 through the host: "on", another picture.
    ASSERT_TRUE(writeDiscrete(3, true));
    ASSERT_TRUE(waitFor([&] { return hintsEndWith(QStringLiteral(" (1)")); }, 20000))
        << bound.front()->toolTip().toStdString();
    // Only the devices' hints were waited for. The extra time lets the pictures follow, including
    // those of the linked objects, which the wait does not look at.
    spin(300);
    for (size_t i = 0; i < bound.size(); ++i) {
        SCOPED_TRACE(bound[i]->metaObject()->className());
        EXPECT_NE(picture(bound[i]), off[i]);
    }
    // The bus line and the transformer show the value too.
    for (size_t i = 0; i < linked.size(); ++i) {
        SCOPED_TRACE(linked[i]->metaObject()->className());
        EXPECT_NE(picture(linked[i]), linkedOff[i]);
    }
    std::cout << "screenshot: " << testing_support::grabToPng(w.form.get(), "SwitchTools_hmi_work_on") << std::endl;

    // The server gone: the error status reaches every device, its hint the host's error text,
    // its picture the red error mark.
    w.stopServer();
    // An error hint is one that is not empty and ends in neither value. The check for empty
    // matters after set-up mode, where hints are cleared: without it the wait would succeed before
    // the error came back.
    auto allInError = [&] {
        for (TControl *c : bound)
            if (c->toolTip().isEmpty() || c->toolTip().endsWith(QStringLiteral(" (1)")) ||
                c->toolTip().endsWith(QStringLiteral(" (0)")))
                return false;
        return true;
    };
    ASSERT_TRUE(waitFor(allInError, 30000)) << bound.front()->toolTip().toStdString();
    spin(300);
    for (TControl *c : bound) {
        SCOPED_TRACE(c->metaObject()->className());
        EXPECT_GT(countRed(picture(c)), 0);
    }
    std::cout << "screenshot: " << testing_support::grabToPng(w.form.get(), "SwitchTools_hmi_work_error")
              << std::endl;

    // Set-up mode: no hints; back in work mode the error returns.
    w.form->AdjustModeActionExecute();
    // The same action switches set-up mode on and off, so the flag is checked after each call.
    ASSERT_TRUE(jv::Program().AdjustMode);
    spin(300);
    for (TControl *c : bound) {
        SCOPED_TRACE(c->metaObject()->className());
        EXPECT_TRUE(c->toolTip().isEmpty());
    }
    std::cout << "screenshot: " << testing_support::grabToPng(w.form.get(), "SwitchTools_hmi_setup") << std::endl;
    w.form->AdjustModeActionExecute();
    ASSERT_FALSE(jv::Program().AdjustMode);
    // The server is still stopped, so only the error can come back, not a value.
    EXPECT_TRUE(waitFor(allInError, 30000)) << bound.front()->toolTip().toStdString();
}

TEST_F(HmiPackage, TheSavedMimicLoadsAndSavesTheSame) {
    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(MnemoEditor());
    ASSERT_TRUE(MnemoEditor()->SaveCurrentMnemo());
    // The first save turns the handwritten XML into the program's own form. The round trip is
    // therefore judged between two saves, not against mimicText().
    const std::string once = readMimic();
    for (const Object &o : objects())
        EXPECT_NE(once.find(std::string("ClassID=\"") + o.classId), std::string::npos) << o.className;
    EXPECT_NE(once.find("<IOPassport>$00$01$01$0003</IOPassport>"), std::string::npos);

    reopen();
    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(MnemoEditor());
    ASSERT_TRUE(MnemoEditor()->SaveCurrentMnemo());
    EXPECT_EQ(readMimic(), once);
}

TEST_F(HmiPackage, ThePropertyCommandOpensTheClassForm) {
    // Stopped so that the handlers set below answer the property form themselves.
    w.modalCanceller.stop();
    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(jv::Program().AdjustMode);
    TMnemoEditor *editor = MnemoEditor();
    ASSERT_TRUE(editor);
    // A person changes one value of the form (the line's width, the cell's position, the link to
    // the passport or the voltage class), then answers with the button.
    auto answer = [](const char *button) {
        return [button](QWidget *dialog) {
            // findChild gives null for a control the form lacks, so one handler serves the forms
            // of all classes. The first one found, in the order of the branches below, is the only
            // one changed.
            auto *width = dialog->findChild<QSpinBox *>(QStringLiteral("RxSpinEditLineWidth"));
            auto *position = dialog->findChild<QComboBox *>(QStringLiteral("CBPos"));
            auto *link = dialog->findChild<QCheckBox *>(QStringLiteral("CheckBoxUseLink"));
            auto *voltage = dialog->findChild<QComboBox *>(QStringLiteral("CBVClass"));
            if (width)
                width->stepUp();
            else if (position)
                position->setCurrentIndex((position->currentIndex() + 1) % position->count());
            else if (link) // on its box, as a wide row's middle may be empty
                QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
            else if (voltage)
                QTest::keyClick(voltage, voltage->currentIndex() + 1 < voltage->count() ? Qt::Key_Down : Qt::Key_Up);
            else
                ADD_FAILURE() << "nothing to change in " << dialog->windowTitle().toStdString();
            auto *b = dialog->findChild<QPushButton *>(QLatin1String(button));
            ASSERT_TRUE(b);
            QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    for (const Object &o : objects()) {
        const char *className = o.className;
        SCOPED_TRACE(className);
        TControl *c = control(className);
        ASSERT_TRUE(c);
        // Cleared for each object, since accepting the previous object's form has set it.
        mimic->Modified = false;
        // The property command works on the selection; the short wait lets the action become
        // enabled for it.
        editor->Designer.setSelection({c});
        spin(200);
        ASSERT_TRUE(w.form->ObjectPropAction->isEnabled());
        const QString before = propertyValues(c);
        {
            // Set up before the trigger, because trigger() does not return until the modal form
            // closes. ran() then shows that a form really opened, and the block ends this handler
            // before the next one is made.
            testing_support::WhenModal cancel(answer("ButtonCancel"));
            w.form->ObjectPropAction->trigger();
            EXPECT_TRUE(cancel.ran());
        }
        // The form's value was changed before Cancel was pressed, so equal texts mean that the
        // change was dropped. Comparing standard strings keeps a failure message readable.
        EXPECT_EQ(propertyValues(c).toStdString(), before.toStdString());
        EXPECT_FALSE(mimic->Modified);
        {
            testing_support::WhenModal ok(answer("ButtonOk"));
            w.form->ObjectPropAction->trigger();
            EXPECT_TRUE(ok.ran());
        }
        EXPECT_NE(propertyValues(c), before);
        EXPECT_TRUE(mimic->Modified);
    }
}

TEST_F(HmiPackage, AVoltageClassColourFromTheProjectShowsOnTheNextOpen) {
    // Stored with red in the low byte: 0x00993433 is the pixel red 0x33, green 0x34, blue 0x99.
    const uint32_t standard = 0x00993433; // the class's built-in colour
    const uint32_t mine = 0x00123456;
    TControl *cell = control("TKRUnone");
    ASSERT_TRUE(cell);
    // Shows that the built-in colour is in the picture at first; without this the zero count at
    // the end would prove nothing.
    EXPECT_GT(countColour(picture(cell), pixelOf(standard)), 0);

    // Writes items 0 to 5 with colours as decimal numbers. Only the last, the class in use, gets
    // the new colour, as "1193046"; the others share a third colour, so taking the wrong item
    // would be noticed.
    std::string file = "<VoltageClassList>";
    for (int i = 0; i <= kClassIndex; ++i)
        file += "<Item Color=\"" + std::to_string(i == kClassIndex ? mine : 0x00FFCF00) + "\">Класс " +
                std::to_string(i) + "</Item>";
    file += "</VoltageClassList>";
    w.project.writeText("JVision/Extensions/SwitchTools.xml", file, true);
    reopen();
    // Fetched again, because reopening has loaded the mimic anew.
    cell = control("TKRUnone");
    ASSERT_TRUE(cell);
    const QImage now = picture(cell);
    EXPECT_GT(countColour(now, pixelOf(mine)), 0);
    // No pixel of the built-in colour may remain: the project's colour replaces it throughout the
    // cell.
    EXPECT_EQ(countColour(now, pixelOf(standard)), 0);
}
