// The gate valve: registration through the loaded package, the state table with the inversion, the
// error picture and the redraw after it, the picture setters and the shared cache with real picture
// files, the settings window and the round trip through the HMI's mimic code.
#include "FormShutterCfg.h"
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "TestEnv.h"
#include "PackageTestKit.h"
#include "Screenshot.h"
#include "ShutterUnit.h"

#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVariant>
#include <gtest/gtest.h>
#include <mutex>

using shutter::BuiltInName;
using shutter::PictureCache;
using testing_support::FakeHost;
using testing_support::LogCapture;
using testing_support::WhenModal;

namespace {

// The two heads differ only in PasspID. The fake host and bind both tell the passports apart by
// 0x10.
const TPasspHead kHead0{1, 1, 0, 0x0010};
const TPasspHead kHead1{1, 1, 0, 0x0011};

// Has the signature of the host's registration callback and ignores its arguments; refuseAll is
// its opposite, for the case where the host declines the class.
bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}
bool refuseAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return false;
}

// Runs an external tool and waits up to 60 seconds. The ASSERT macros need a void function and
// leave only this helper, so after a failure the calling test goes on with the failure recorded.
void run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
}

// Gives each test a temporary project folder, a fake host that reports it, and a parent window for
// the valves. A test makes a valve with make, connects it with bind and then feeds it states with
// deliver. The valves are owned by the fixture, not by the test.
class ShutterFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(project.isValid());
        // Must match the path that ImageFolder builds from the reported project folder, or the
        // picture files made by the tests would not be found.
        images = project.path() + "/JVision/Images/";
        ASSERT_TRUE(QDir().mkpath(images));
        const QString folder = project.path() + "/";
        // The folder is captured by value because the handler is called long after SetUp has
        // returned.
        host.handle<void(QString &)>("GetProjectFolder", [folder](QString &f) { f = folder; });
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *i) {
            i->PasspTypeName = QStringLiteral("Дискретный");
            i->Cipher = h->PasspID == 0x10 ? QStringLiteral("PUMP_ON") : QStringLiteral("VALVE");
            i->ParamName = QStringLiteral("Задвижка");
            return true;
        });
        // Publishes the project service before any valve exists, so the first picture setter can
        // already read from the folder.
        ASSERT_TRUE(shutter::RegisterAllClasses(&acceptAll, &host));
        mimic.resize(300, 200);
        mimic.show();
    }
    void TearDown() override {
        // The valves go first: the last one frees the shared cache, so the next test does not
        // inherit names cached from this folder. The service pointers are dropped next, before the
        // fake host is destroyed with the fixture.
        objects.clear();
        shutter::ReleaseHost();
        // The dialog set by a test may refer to that test's local variables, so it must not
        // outlive the test.
        shutter::SetPictureDialog(nullptr);
    }
    // The returned pointer stays valid while the vector grows, since the vector holds owning
    // pointers and not the objects. It ends with objects.clear().
    TClassShutter *make() {
        objects.push_back(std::make_unique<TClassShutter>(&mimic));
        TClassShutter *s = objects.back().get();
        s->Head0 = kHead0;
        s->Head1 = kHead1;
        s->show();
        return s;
    }
    void bind(TClassShutter *s) {
        s->AddAllPasspsToGroups([this](const TPasspHead &h, TPasGroup) {
            // The address of a record serves as its handle. The handles stay good through all
            // deliveries because deliver refills the same two members.
            return reinterpret_cast<TPasspHandle>(h.PasspID == 0x10 ? &rec0 : &rec1);
        });
    }
    // Fills both records and hands them over in a direct call, so the result can be checked as
    // soon as it returns. The extra time is in units of 100 ns: 10 * 10000000 is ten seconds.
    void deliver(TClassShutter *s, uint8_t state0, uint8_t v0, uint8_t state1, uint8_t v1, int64_t time = 0) {
        rec0 = {};
        rec0.Head = kHead0;
        rec0.ValueType = vtDiscrete;
        rec0.State = state0;
        rec0.Value.AsByte = v0;
        rec0.Time = 133000000000000000LL + time;
        // Takes over the value type and time, so both passports carry the same moment; head, state
        // and value are then set separately.
        rec1 = rec0;
        rec1.Head = kHead1;
        rec1.State = state1;
        rec1.Value.AsByte = v1;
        s->PasspsChanged(
            pgNormal,
            [this](TPasspHandle h, TPassp &out) {
                if (h == reinterpret_cast<TPasspHandle>(&rec0))
                    out = rec0;
                else if (h == reinterpret_cast<TPasspHandle>(&rec1))
                    out = rec1;
                else
                    return false;
                return true;
            },
            [this](TPasspHandle h) {
                return h == reinterpret_cast<TPasspHandle>(&rec0) ? QStringLiteral("текст 1") : QStringLiteral("текст 2");
            });
    }
    // Picture fixtures in the image folder (or elsewhere).
    QString makeGif(const QString &path, const char *colour = "lime") {
        // The small black square covers pixels 2 to 5 in both directions. The rest keeps the given
        // colour, so samples such as (10,10) or (15,12) tell which file was read.
        run("convert", {"-size", "20x16", QString("xc:") + colour, "-fill", "black", "-draw", "rectangle 2,2 5,5", path});
        return path;
    }

    QTemporaryDir project;
    QString images;
    FakeHost host;
    QWidget mimic;
    TPassp rec0{}, rec1{};
    // Declared last and therefore destroyed first, before the parent window, even if a test stops
    // early.
    std::vector<std::unique_ptr<TClassShutter>> objects;
};

TEST(ShutterPackage, RegistersItsClassWhateverTheHostAnswersAndNeedsThreeServices) {
    testing_support::PackageUnderTest package(SHUTTER_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 1u);
    const auto &c = package.classes().front();
    EXPECT_EQ(c.id, TGUID::parse("{1AFD5261-F467-4E1F-A886-D0CC0A7F0566}"));
    EXPECT_STREQ(c.meta->className(), "TClassShutter");
    EXPECT_EQ(c.name, QStringLiteral("Задвижка"));
    EXPECT_EQ(c.comments, QStringLiteral("Ввод параметров задвижки"));
    EXPECT_EQ(c.palettePage, QStringLiteral("Дополнительные"));
    EXPECT_TRUE(c.hasIcon);
    // The null identifier stands for refusing nothing. Each of the other rows withholds one
    // service, and any single one missing must make the registration false.
    const std::vector<std::pair<TGUID, bool>> cases = {
        {TGUID(), true}, {IJVProjectInfo::IID, false}, {IJVParamPicker::IID, false}, {IJVTransparency::IID, false}};
    for (const auto &[refused, result] : cases) {
        // A new host for each row, so that refusals do not add up.
        FakeHost host;
        if (!refused.isNull())
            host.refuse(refused);
        EXPECT_EQ(package.registerWithHost(&host), result) << refused.toString().toStdString();
    }
    // A class the host refused: still true.
    EXPECT_TRUE(shutter::RegisterAllClasses(&refuseAll, nullptr));
}

TEST_F(ShutterFixture, TheStateTableWithAndWithoutInversion) {
    struct Case {
        uint8_t v0, v1;
        bool inver;
        int position;
    };
    // In the second row 1 and 0 are inverted to 0 and 1, which is position 1. The last row shows
    // that any value but zero counts as set: 7 and 0 give position 2, as 1 and 0 do.
    const std::vector<Case> cases = {{1, 0, false, 2}, {1, 0, true, 1}, {0, 0, true, 3}, {0, 0, false, 0},
                                     {0, 1, false, 1}, {1, 1, false, 3}, {1, 1, true, 0}, {7, 0, false, 2}};
    for (const Case &c : cases) {
        TClassShutter *s = make();
        s->SetInver(c.inver);
        bind(s);
        // Puts the error picture up and marks the last values as unknown, so each row must cause a
        // redraw, including 0 and 0 without inversion.
        s->SetWorkMode();
        EXPECT_EQ(s->ShownName(), BuiltInName(shutter::kError));
        EXPECT_FALSE(s->PictureTransparent());
        EXPECT_EQ(s->Hint(), QStringLiteral("Значение еще не было получено"));
        deliver(s, 0, c.v0, 0, c.v1);
        EXPECT_EQ(s->ShownName(), BuiltInName(c.position)) << int(c.v0) << int(c.v1) << c.inver;
        // Work mode had switched transparency off; the good state brings back the object's own
        // setting, which is on by default.
        EXPECT_TRUE(s->PictureTransparent());
        EXPECT_FALSE(s->ShowHint());
    }
}

TEST_F(ShutterFixture, EqualValuesKeepThePictureWhileTheHintFollowsTheTime) {
    TClassShutter *s = make();
    bind(s);
    s->SetWorkMode();
    deliver(s, 0, 1, 0, 0);
    // The assignment count reveals a redraw even when the same picture would be assigned again,
    // which a comparison of names could not.
    const int n = s->PictureAssignments();
    const QString hint = s->Hint();
    EXPECT_TRUE(hint.startsWith(QStringLiteral("Параметр 1: "))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral(" (1)  Параметр 2: "))) << hint.toStdString();
    EXPECT_TRUE(hint.endsWith(QStringLiteral(" (0)")));
    // The values are equal, so PasspsChanged returns after renewing the hint and before
    // ShowPicture.
    deliver(s, 0, 1, 0, 0, 10 * 10000000LL); // ten seconds later
    EXPECT_EQ(s->PictureAssignments(), n);
    EXPECT_NE(s->Hint(), hint);
    // The fast group changes nothing.
    s->PasspsChanged(pgFast, [](TPasspHandle, TPassp &) { return true; }, {});
    EXPECT_EQ(s->PictureAssignments(), n);
}

TEST_F(ShutterFixture, AnyStatusButZeroShowsTheErrorPictureAndTheNextGoodStateRedraws) {
    TClassShutter *s = make();
    bind(s);
    s->SetWorkMode();
    deliver(s, 0, 0, 0, 0); // the first good state replaces the error picture even for 0/0
    EXPECT_EQ(s->ShownName(), BuiltInName(0));
    deliver(s, 1, 0, 0, 0); // status 1 is bad here
    EXPECT_TRUE(s->ShowHint());
    // The error texts come from the two handles, so this also checks that each passport is asked
    // for its own text.
    EXPECT_EQ(s->Hint(), QStringLiteral("Параметр 1: текст 1\nПараметр 2: текст 2"));
    EXPECT_EQ(s->ShownName(), BuiltInName(shutter::kError));
    EXPECT_FALSE(s->PictureTransparent());
    EXPECT_FALSE(s->AutoSize());
    // The marker values are what make the next delivery of 0 and 0 count as a change.
    EXPECT_EQ(s->LastState0().Value.Bytes[0], 255);
    EXPECT_EQ(s->LastState1().Value.Bytes[0], 127);
    deliver(s, 0, 0, 0, 0); // the same values as before the error: drawn again
    EXPECT_EQ(s->ShownName(), BuiltInName(0));
    EXPECT_FALSE(s->ShowHint());
    // A state that cannot be read changes nothing.
    const int n = s->PictureAssignments();
    s->PasspsChanged(pgNormal, [](TPasspHandle, TPassp &) { return false; }, {});
    EXPECT_EQ(s->PictureAssignments(), n);
}

TEST_F(ShutterFixture, PictureSettersTakeBareNamesOfTheImageFolderOnly) {
    makeGif(images + "open.gif", "lime");
    makeGif(images + "x.gif", "red");
    QDir().mkpath(project.path() + "/srv");
    makeGif(project.path() + "/srv/x.gif", "blue"); // never read: only the image folder counts
    TClassShutter *s = make();
    struct Case {
        const char *value;
        const char *stored;
        bool builtInPicture;
    };
    // The first three rows are cut to the part after the last separator. The next three leave
    // nothing usable and take the built-in name of position 2. The last keeps its own name but
    // gets a copy of the built-in picture.
    const std::vector<Case> cases = {
        {"C:\\pics\\open.gif", "open.gif", false},
        {"../x.gif", "x.gif", false},
        {"/srv/x.gif", "x.gif", false},
        {"..", "полностью открыт", true},
        {"sub/.", "полностью открыт", true},
        {"", "полностью открыт", true},
        {"missing.gif", "missing.gif", true},
    };
    PictureCache *cache = PictureCache::Instance();
    for (const Case &c : cases) {
        s->SetFN_OTKR(QString::fromUtf8(c.value));
        EXPECT_EQ(s->GetFN_OTKR(), QString::fromUtf8(c.stored)) << c.value;
        // Looked up anew in each round, because a setter that adds a file can move the cached
        // pictures.
        const shutter::TPicture *p = cache->Find(s->GetFN_OTKR());
        ASSERT_NE(p, nullptr) << c.value;
        EXPECT_EQ(p->Image == cache->At(2)->Image, c.builtInPicture) << c.value;
    }
    // The file in the image folder is red and the one in srv is blue, so red proves that the
    // directory part of the value was ignored.
    EXPECT_EQ(cache->Find("x.gif")->Image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(cache->FileLoads(), 3); // open.gif, x.gif, missing.gif: each once
}

TEST_F(ShutterFixture, EveryFormatIsReadAndAnEmfTakesTheFallback) {
    run("convert", {"-size", "20x16", "xc:lime", "-fill", "blue", "-draw", "rectangle 4,4 9,9", "BMP3:" + images + "k.bmp"});
    run("convert", {"-size", "20x16", "xc:yellow", images + "j.jpg"});
    run("convert", {"-size", "20x16", "xc:yellow", images + "p.pcx"});
    makeGif(images + "g.gif");
    run("python3", {QStringLiteral(PICTURE_TOOLS), "wmf", images + "w.wmf"});
    QFile emf(images + "e.emf");
    ASSERT_TRUE(emf.open(QIODevice::WriteOnly));
    // These 80 bytes are no real metafile; the name must still be entered in the cache, with the
    // picture of position 0.
    emf.write(QByteArray(" EMF", 4).repeated(20));
    emf.close();
    TClassShutter *s = make();
    PictureCache *cache = PictureCache::Instance();
    const std::vector<std::pair<const char *, bool>> cases = {{"k.bmp", true}, {"j.jpg", true}, {"p.pcx", true},
                                                              {"g.gif", true}, {"w.wmf", true}, {"e.emf", false}};
    // The second member of a pair tells whether the file itself is expected; if not, the cached
    // image must equal the built-in one.
    for (const auto &[name, read] : cases) {
        s->SetFN_SRED(QString::fromLatin1(name));
        const shutter::TPicture *p = cache->Find(QString::fromLatin1(name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Image != cache->At(0)->Image, read) << name;
    }
    // A bitmap drawn transparent loses its bottom-left colour.
    const shutter::TPicture *bmp = cache->Find("k.bmp");
    EXPECT_TRUE(bmp->Bitmap);
    const QImage t = bmp->Transparent();
    // The corner has the lime of the bottom-left pixel and is cleared, while (6,6) lies in the
    // blue rectangle from 4 to 9 and stays opaque.
    EXPECT_EQ(qAlpha(t.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(t.pixel(6, 6)), 255);
    // A JPEG is not marked as a bitmap, so its own bottom-left pixel must come back unchanged.
    EXPECT_EQ(cache->Find("j.jpg")->Transparent().pixel(0, 15), cache->Find("j.jpg")->Image.pixel(0, 15));
    // Set-up mode shows the middle picture; auto size takes its size.
    s->SetAutoSiz(false);
    s->SetAutoSiz(true);
    s->SetAdjustMode();
    // The fallback is stored under the file's name, so ShowPicture finds an entry that is not
    // empty and reports this name, not the built-in one.
    EXPECT_EQ(s->ShownName(), QStringLiteral("e.emf"));
    EXPECT_EQ(s->size(), QSize(28, 28)); // the fallback's size
    s->SetFN_SRED("k.bmp");
    // Needed because the setter alone stores the name without showing its picture.
    s->SetAdjustMode();
    EXPECT_EQ(s->size(), QSize(20, 16));
}

TEST_F(ShutterFixture, AMissingFileStaysTheBuiltInPictureUntilTheLastObjectGoes) {
    TClassShutter *a = make();
    TClassShutter *b = make();
    a->SetFN_AVAR("late.gif");
    b->SetFN_AVAR("late.gif");
    // The second valve finds the name that the first one entered, so the failed read is not
    // repeated.
    EXPECT_EQ(PictureCache::Instance()->FileLoads(), 1);
    EXPECT_EQ(PictureCache::InstanceCount(), 2);
    // The file appears too late for this cache: the third valve still gets the fallback stored
    // under the name.
    makeGif(images + "late.gif");
    TClassShutter *c = make();
    c->SetFN_AVAR("late.gif");
    EXPECT_EQ(PictureCache::Instance()->Find("late.gif")->Image, PictureCache::Instance()->At(3)->Image);
    // Ends a, b and c together with the cache. The next valve starts a new one, which reads the
    // file that now exists.
    objects.clear();
    EXPECT_EQ(PictureCache::InstanceCount(), 0);
    EXPECT_EQ(PictureCache::Instance(), nullptr);
    TClassShutter *d = make();
    d->SetFN_AVAR("late.gif");
    EXPECT_NE(PictureCache::Instance()->Find("late.gif")->Image, PictureCache::Instance()->At(3)->Image);
}

TEST_F(ShutterFixture, SettingsWindowRowsInversionDefaultsAndCopies) {
    makeGif(images + "here.gif");
    const QString outside = project.path() + "/elsewhere";
    QDir().mkpath(outside);
    makeGif(outside + "/new.gif", "red");
    // Same name as the file in the image folder but another colour, so the question about
    // overwriting can be judged by a pixel.
    makeGif(outside + "/here.gif", "blue");
    TClassShutter *s = make();
    s->SetShDefault(true);
    shutter::TFormShutterCfg form(s, false);
    form.FormShow();
    EXPECT_EQ(form.FrameSelPasp0->Caption->text(), QStringLiteral("Паспорт 1 параметра"));
    EXPECT_EQ(form.FrameSelPasp1->LblCipher->text(), QStringLiteral("VALVE"));
    auto row = [&](int i) {
        const QTreeWidgetItem *it = form.ListViewCfg->topLevelItem(i);
        return it->text(1) + it->text(2) + " " + it->text(3);
    };
    EXPECT_EQ(row(0), QStringLiteral("00 среднее положение"));
    EXPECT_EQ(row(1), QStringLiteral("01 полностью закрыт"));
    EXPECT_EQ(row(2), QStringLiteral("10 полностью открыт"));
    EXPECT_EQ(row(3), QStringLiteral("11 аварийное состояние"));
    form.CheckBoxInv->click();
    EXPECT_EQ(row(0).left(2), QStringLiteral("11"));
    EXPECT_EQ(row(3).left(2), QStringLiteral("00"));
    EXPECT_EQ(form.ComboBoxPicFile->itemText(0), QStringLiteral("here.gif"));
    EXPECT_EQ(form.ComboBoxPicFile->count(), 5);
    EXPECT_FALSE(form.ButtonSelFile->isEnabled());
    EXPECT_FALSE(form.ComboBoxPicFile->isEnabled());
    form.CheckBoxDefault->click();
    EXPECT_TRUE(form.ButtonSelFile->isEnabled());
    // A file from elsewhere is copied into the image folder under its base name.
    QString chosen = outside + "/new.gif";
    // Captures the path by reference; assigning another file to it below changes what the next
    // ChooseFile receives.
    shutter::SetPictureDialog([&](QWidget *, const QString &) { return chosen; });
    form.SelectRow(2);
    form.ChooseFile();
    EXPECT_TRUE(QFile::exists(images + "new.gif"));
    EXPECT_EQ(QFile::permissions(images + "new.gif") & (QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(row(2).mid(3), QStringLiteral("new.gif"));
    EXPECT_EQ(form.ComboBoxPicFile->currentText(), QStringLiteral("new.gif"));
    // One that is there already: the question decides.
    chosen = outside + "/here.gif";
    // "No" has to come first: it must leave the lime file in place, and "Yes" then replaces that
    // file with the blue one.
    for (bool yes : {false, true}) {
        LogCapture log;
        // Removes answers left from the previous round, so the queued one is the answer this
        // question gets.
        platform::clearMessageAnswers();
        platform::queueMessageAnswer(yes ? platform::MessageAnswer::Yes : platform::MessageAnswer::No);
        form.SelectRow(1);
        form.ChooseFile();
        EXPECT_TRUE(log.contains("Переписать файл ?: Файл " + images.toStdString() +
                                 "here.gif существует\nПереписать существующий файл ?"));
        const QColor expected = yes ? QColor(Qt::blue) : QColor(0, 255, 0);
        EXPECT_EQ(form.Rows[1].Copy.Image.pixelColor(15, 12), expected) << yes;
    }
    platform::clearMessageAnswers();
    testing_support::grabToPng(&form, "Shutter_settings");
    form.ApplyToObject();
    // Row 2 received new.gif and row 1 here.gif, so these checks also show that each row reaches
    // the property of its own position.
    EXPECT_EQ(s->GetFN_OTKR(), QStringLiteral("new.gif"));
    EXPECT_EQ(s->GetFN_ZAKR(), QStringLiteral("here.gif"));
    EXPECT_TRUE(s->GetInver());
    EXPECT_FALSE(s->GetShDefault());
    // "Изображения по умолчанию" takes the built-in pictures back.
    form.CheckBoxDefault->click();
    EXPECT_EQ(row(1).mid(3), QStringLiteral("полностью закрыт"));
}

TEST_F(ShutterFixture, OkWithoutChangesIsFalseOnAnExistingObjectAndTrueOnANewOne) {
    TClassShutter *s = make();
    for (bool adding : {false, true}) {
        // Prepared before the call, because the click has to happen while ShowEditWindow is still
        // running.
        WhenModal answer([](QWidget *w) { static_cast<shutter::TFormShutterCfg *>(w)->BtnOk->click(); });
        EXPECT_EQ(s->ShowEditWindow(adding, 20, 20), adding);
        EXPECT_TRUE(answer.ran());
    }
    WhenModal answer([](QWidget *w) {
        auto *f = static_cast<shutter::TFormShutterCfg *>(w);
        // The setting is on by default, so one click is a real change; the result is then true
        // even though the object is not new.
        f->CheckBoxAutoSize->click();
        f->BtnOk->click();
    });
    EXPECT_TRUE(s->ShowEditWindow(false, 20, 20));
    EXPECT_FALSE(s->GetAutoSiz());
}

TEST(ShutterRoundTrip, EveryStoredPropertySurvivesByteForByte) {
    testing_support::PackageUnderTest package(SHUTTER_FILE);
    ASSERT_TRUE(package.loaded());
    const auto *cls = package.find(QStringLiteral("TClassShutter"));
    ASSERT_NE(cls, nullptr);
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        // The values are set by property name, as text-driven loading needs. 65535 is the largest
        // value a quint16 holds, and the Cyrillic file name tests the encoding.
        const std::pair<const char *, int> bytes[] = {{"StationID0", 3},  {"PasspType0", 1}, {"GroupID0", 2},
                                                      {"PasspID0", 700},  {"StationID1", 4}, {"PasspType1", 222},
                                                      {"GroupID1", 9},    {"PasspID1", 65535}};
        for (const auto &[name, v] : bytes)
            c->setProperty(name, v);
        c->setProperty("Transp", false);
        c->setProperty("AutoSiz", false);
        c->setProperty("Inver", true);
        c->setProperty("ShDefault", false);
        // These files need not exist: a usable name is stored even when its picture had to be
        // replaced by the fallback.
        c->setProperty("FN_SRED", "a.gif");
        c->setProperty("FN_ZAKR", "b.bmp");
        c->setProperty("FN_OTKR", "Открыто.jpg");
        c->setProperty("FN_AVAR", "d.pcx");
    });
    EXPECT_EQ(trip.first, trip.second);
    // Equal texts alone would also result if both saves left a property out, so some values are
    // looked for directly.
    for (const char *expected : {"<StationID0>3</", "<PasspID0>700</", "<PasspType1>222</", "<PasspID1>65535</",
                                 "<FN_OTKR>Открыто.jpg</", "<ShDefault>False</"})
        EXPECT_NE(trip.first.find(expected), std::string::npos) << expected << "\n" << trip.first;
}

TEST_F(ShutterFixture, Screenshots) {
    QWidget strip;
    strip.resize(230, 50);
    strip.setAutoFillBackground(true);
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    strip.setPalette(pal);
    // Each entry is the first state followed by the two values. In order they give middle, closed,
    // open, alarm and, through the bad state 77, the error picture.
    const std::tuple<uint8_t, uint8_t, uint8_t> looks[] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {77, 0, 0}};
    int x = 8;
    // Declared after the strip, so the valves are destroyed before their parent and also before
    // TearDown.
    std::vector<std::unique_ptr<TClassShutter>> own;
    for (const auto &[st, v0, v1] : looks) {
        own.push_back(std::make_unique<TClassShutter>(&strip));
        TClassShutter *s = own.back().get();
        s->Head0 = kHead0;
        s->Head1 = kHead1;
        s->move(x, 10);
        x += 40;
        // All five valves share the two records. That works because each delivery is finished, and
        // its values copied, before the next one refills them.
        bind(s);
        s->SetWorkMode();
        deliver(s, st, v0, 0, v1);
    }
    // Shown after the valves are added, so they become visible with their parent without a show of
    // their own.
    strip.show();
    EXPECT_FALSE(testing_support::grabToPng(&strip, "Shutter_states").empty());
    // The transparent open picture lets the grey through at its corner.
    const QImage image = strip.grab().toImage();
    // The open valve is the third, at x = 8 + 2 * 40 = 88. Row 27 is the last of its 28, so this
    // is the bottom-left pixel that supplies the see-through colour.
    EXPECT_EQ(image.pixelColor(8 + 80, 10 + 27), QColor(192, 192, 192));
    // The open picture's green and the closed picture's red (as the 16 colours keep them).
    const QColor open = image.pixelColor(8 + 80 + 8, 10 + 14), closed = image.pixelColor(8 + 40 + 8, 10 + 14);
    EXPECT_TRUE(open.green() > 150 && open.red() < 40) << open.name().toStdString();
    EXPECT_TRUE(closed.red() > 200 && closed.green() < 40) << closed.name().toStdString();
}

} // namespace
