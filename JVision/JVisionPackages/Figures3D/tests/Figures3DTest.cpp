// The 3-D figures package: registration (in-process and through the loaded package), the vector
// texts, the off-screen pictures of every figure kind against checked-in golden pictures, textures
// of the picture formats, ControlXML of both objects, the primitive's reaction to passport values
// and the imported model.
#include "FrameXYZUnit.h"
#include "Importform.h"
#include "Importunit.h"
#include "ModalWindow.h"
#include "Preview3D.h"
#include "PrimitiveForm.h"
#include "lSelectPassp.h"
#include "JVisionFakeHost.h"
#include "MainFigures3D.h"
#include "PackageTestKit.h"
#include "PrimitiveUnit.h"
#include "Screenshot.h"
#include "Shapes3D.h"
#include "TempProject.h"

#include "Platform/Log.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <sstream>

using namespace figures3d;
using testing_support::FakeHost;

namespace {

// For tests that need the host and the renderer set up but do not look at the registered classes.
bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

// The callback is a plain function without captures, so its count has to live outside it. Each use
// sets the count to 0 first.
int registered = 0;
bool countAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    ++registered;
    return true;
}
// Counts from 1 within refuseFirst: the first call compares 1 > 1 and refuses, the second compares
// 2 > 1 and accepts.
int calls = 0;
bool refuseFirst(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return ++calls > 1;
}

// Tries the more specific names first. With the folder list given, findExecutable looks in those
// two folders and not in PATH; the bare name returned at the end leaves the search to QProcess.
QString imageMagick() {
    for (const char *name : {"convert-im6.q16", "convert-im6", "convert"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name), {"/usr/bin", "/usr/local/bin"});
        if (!p.isEmpty())
            return p;
    }
    return QStringLiteral("convert");
}

// True needs a normal exit with code 0. A program that cannot be started or runs longer than 60
// seconds gives false, because waitForFinished fails in both cases.
bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Pixels that differ by more than a few levels in a channel; llvmpipe may round differently
// between processors, and edges may move by a pixel.
double differingShare(const QImage &a, const QImage &b) {
    // Pictures of different size count as wholly different. The loop below relies on equal sizes,
    // since it reads both pictures at the same coordinates.
    if (a.size() != b.size())
        return 1.0;
    // One common format with plain alpha lets the four channels be compared directly, whatever
    // format the picture or the PNG file came in.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 differ = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            // A pixel counts once, however many channels are off. A difference of 12 levels still
            // passes, 13 does not.
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            if (std::abs(qRed(p) - qRed(q)) > 12 || std::abs(qGreen(p) - qGreen(q)) > 12 ||
                std::abs(qBlue(p) - qBlue(q)) > 12 || std::abs(qAlpha(p) - qAlpha(q)) > 12)
                ++differ;
        }
    // The result runs from 0 to 1. For a 100 x 100 picture the golden limit of 0.01 means fewer
    // than 100 of the 10000 pixels may differ.
    return static_cast<double>(differ) / (x.width() * x.height());
}

// Compares with the golden picture of the name; FIGURES3D_WRITE_GOLDEN=1 writes it instead.
void expectGolden(const QImage &image, const QString &name) {
    const QString path = QStringLiteral(FIGURES3D_GOLDEN "/") + name + ".png";
    if (qEnvironmentVariableIsSet("FIGURES3D_WRITE_GOLDEN")) {
        QDir().mkpath(QStringLiteral(FIGURES3D_GOLDEN));
        ASSERT_TRUE(image.save(path));
        // In writing mode nothing is compared, so such a run says nothing about whether the
        // pictures are right.
        return;
    }
    const QImage golden(path);
    // A missing golden picture is a failure and is not created. The fatal check leaves this
    // helper, while the calling test goes on with its next picture.
    ASSERT_FALSE(golden.isNull()) << path.toStdString();
    EXPECT_LT(differingShare(image, golden), 0.01) << name.toStdString();
}

// Alpha must be exactly 0 in the four corner pixels, which shows that the background was left
// clear and that the figure does not reach the corners.
bool transparentCorners(const QImage &image) {
    return qAlpha(image.pixel(0, 0)) == 0 && qAlpha(image.pixel(image.width() - 1, 0)) == 0 &&
           qAlpha(image.pixel(0, image.height() - 1)) == 0 &&
           qAlpha(image.pixel(image.width() - 1, image.height() - 1)) == 0;
}

// Counts alpha above 0, so the half-transparent pixels of smoothed edges are included.
int opaquePixels(const QImage &image) {
    int n = 0;
    for (int r = 0; r < image.height(); ++r)
        for (int c = 0; c < image.width(); ++c)
            if (qAlpha(image.pixel(c, r)) > 0)
                ++n;
    return n;
}

// Gives the tests a temporary project with a data folder, a host that answers with that project,
// and the shared renderer pointed at it through the registration.
class Figures3D : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests write models and textures straight into this folder, and opening a file for
        // writing does not create missing folders.
        project.makeFolder("JVision/GLScene");
        folder = QString::fromStdString(project.folder());
        // The handler has to be set before the registration below, from which the renderer takes
        // its DataFolder.
        host.handle<void(QString &)>("GetProjectFolder", [this](QString &f) { f = folder; });
        ASSERT_TRUE(RegisterAllFigures3DClasses(&acceptAll, &host));
        mimic.resize(400, 400);
    }
    // The package drops the host here, while the fixture's host member still exists; members are
    // destroyed only after TearDown.
    void TearDown() override { ReleaseFigures3DHost(); }

    QString dataFile(const QString &name) const { return folder + "JVision/GLScene/" + name; }

    // Draws into the full w by h area. A failed rendering is reported with its reason but does not
    // stop the test, which then gets whatever picture was left.
    QImage render(const TFigureProps &props, int w = 100, int h = 100, const TAdditionalOptions &o = {}) {
        QImage picture;
        QString why;
        EXPECT_TRUE(GLRenderClass->render_primitive(w, h, props, o, picture, QRect(0, 0, w, h), &why))
            << why.toStdString();
        return picture;
    }

    // Members are destroyed from the last to the first, so the widget and the host go before the
    // temporary project and its folder.
    testing_support::TempProject project;
    QString folder;
    FakeHost host;
    // Parent of the tested objects. They are owned by the tests and destroyed earlier, which takes
    // them off the parent's child list, so the parent does not delete them again.
    QWidget mimic;
};

// ---------------------------------------------------------------------------------------------

TEST(Figures3DRegistration, WithoutHostBothClassesAndNoRenderer) {
    // An earlier test in the same process may have left a renderer behind. Deleting it and
    // clearing the pointer is what gives the check for nullptr below its meaning.
    ReleaseFigures3DHost();
    delete GLRenderClass;
    GLRenderClass = nullptr;
    registered = 0;
    EXPECT_TRUE(RegisterAllFigures3DClasses(&countAll, nullptr));
    EXPECT_EQ(registered, 2);
    EXPECT_EQ(GLRenderClass, nullptr);

    // A first refusal and a second acceptance answer true.
    calls = 0;
    EXPECT_TRUE(RegisterAllFigures3DClasses(&refuseFirst, nullptr));
    // Two calls prove that the refusal of the first class did not keep the second from being
    // offered.
    EXPECT_EQ(calls, 2);

    // A host lacking a service: false, nothing registered, no events group.
    for (const TGUID &iid : {IJVZuzudaz::IID, IJVMnemoDialog::IID, IJVExtensionsSettings::IID}) {
        // A new host for each round, so exactly one service is lacking at a time.
        FakeHost host;
        host.refuse(iid);
        registered = 0;
        EXPECT_FALSE(RegisterAllFigures3DClasses(&countAll, &host)) << iid.toString().toStdString();
        EXPECT_EQ(registered, 0);
        EXPECT_TRUE(host.callsOf("OpenUserEventsGroup").empty());
        // The host is local to this round of the loop and has to be released before it is
        // destroyed.
        ReleaseFigures3DHost();
    }
}

TEST(Figures3DRegistration, ThroughTheLoadedPackage) {
    testing_support::PackageUnderTest package(FIGURES3D_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    // Fatal, because the two references below would point outside the list if a class were
    // missing.
    ASSERT_EQ(package.classes().size(), 2u);
    const auto &a = package.classes()[0];
    const auto &b = package.classes()[1];
    // Ids, class names and captions are compared as literals, so changing any of them in the
    // package fails here.
    EXPECT_EQ(a.id, TGUID::parse("{7500540F-9EA5-42F0-B5AA-37E203DFCBB8}"));
    EXPECT_STREQ(a.meta->className(), "TFigures3DBase");
    EXPECT_EQ(a.name, QStringLiteral("Трехмерный примитив"));
    EXPECT_EQ(b.id, TGUID::parse("{C2E8A5A0-69D4-45BD-9731-507F97AC3363}"));
    EXPECT_STREQ(b.meta->className(), "TFigures3DFreeForm");
    EXPECT_EQ(b.name, QStringLiteral("Импортируемый объект"));
    for (const auto &c : package.classes()) {
        EXPECT_EQ(c.comments, QStringLiteral("Базовые трехмерные фигуры"));
        EXPECT_EQ(c.palettePage, QStringLiteral("Трехмерные фигуры"));
        EXPECT_TRUE(c.hasIcon);
    }
    FakeHost host;
    EXPECT_TRUE(package.registerWithHost(&host));
    ASSERT_EQ(host.callsOf("OpenUserEventsGroup").size(), 1u);
    // The recorded argument is the text with its quotation marks, hence the escaped quotes in the
    // expected string.
    EXPECT_EQ(host.callsOf("OpenUserEventsGroup")[0].args.at(0), QStringLiteral("\"Zolvar_Debug\""));
    // A good registration before does not help: the same loaded package has to answer false for a
    // host that lacks a service.
    FakeHost lacking;
    lacking.refuse(IJVZuzudaz::IID);
    EXPECT_FALSE(package.registerWithHost(&lacking));
    package.deinit();
}

TEST_F(Figures3D, EachUsePassMovesTheDataFolder) {
    ASSERT_NE(GLRenderClass, nullptr);
    EXPECT_EQ(GLRenderClass->DataFolder, folder + "JVision/GLScene/");
    testing_support::TempProject second;
    const QString other = QString::fromStdString(second.folder());
    FakeHost host2;
    host2.handle<void(QString &)>("GetProjectFolder", [&](QString &f) { f = other; });
    // Registers again without releasing the first host. The existing renderer must take over the
    // new project's folder instead of keeping the one from SetUp.
    ASSERT_TRUE(RegisterAllFigures3DClasses(&acceptAll, &host2));
    EXPECT_EQ(GLRenderClass->DataFolder, other + "JVision/GLScene/");
}

TEST(Figures3DMisc, VectorTexts) {
    // Two decimals are kept by cutting, not rounding: 0.456 becomes 0.45, and -0.456 becomes
    // -0.45, so the cut goes towards zero. Trailing zeros are dropped.
    EXPECT_EQ(TransVectToStr({0.456f, -1, 5}), QStringLiteral("{0.45;-1;5}"));
    EXPECT_EQ(TransVectToStr({-0.456f, 0.1f, 1.3f}), QStringLiteral("{-0.45;0.1;1.3}"));
    EXPECT_EQ(TransVectToStr({0, 0, 0}), QStringLiteral("{0;0;0}"));
    struct Case {
        const char *text;
        bool ok;
        TVector3 v;
    };
    // The third text has a comma as the decimal sign, 1,5 read as 1.5. Two numbers instead of
    // three, a letter or an empty text give no vector at all.
    const Case cases[] = {{"{0.45;-1;5}", true, {0.45f, -1, 5}},
                          {"x1;2;3}", true, {1, 2, 3}}, // the first character is skipped, whatever it is
                          {"{1,5;2;3}", true, {1.5f, 2, 3}},
                          {"{1;2}", false, {}},
                          {"{a;2;3}", false, {}},
                          {"", false, {}}};
    for (const Case &c : cases) {
        const auto v = TransStrToVect(QString::fromLatin1(c.text));
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        // Coordinates are compared only if a vector was both expected and returned; a wrong
        // refusal or acceptance is already reported above.
        if (v && c.ok) {
            EXPECT_FLOAT_EQ(v->x, c.v.x) << c.text;
            EXPECT_FLOAT_EQ(v->y, c.v.y) << c.text;
            EXPECT_FLOAT_EQ(v->z, c.v.z) << c.text;
        }
    }
}

TEST_F(Figures3D, DataFileNamesStayInTheFolder) {
    QFile f(dataFile("t.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // This file really exists, so an empty answer for a path leading to it comes from where it
    // lies and not from its absence.
    QFile outside(folder + "secret.bmp");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // The link has a plain name inside the data folder but its target lies outside, so checking
    // the name alone would not be enough to refuse it.
    QFile::link(folder + "secret.bmp", dataFile("link.bmp"));
    const QString data = folder + "JVision/GLScene/";
    EXPECT_FALSE(ResolveDataFile(data, "t.bmp").isEmpty());
    for (const char *bad : {"../secret.bmp", "..", "sub/t.bmp", "..\\secret.bmp", "link.bmp", "missing.bmp", ""})
        EXPECT_TRUE(ResolveDataFile(data, QString::fromLatin1(bad)).isEmpty()) << bad;
    // Even a full path to a file within the folder is refused: the function takes a bare file
    // name.
    EXPECT_TRUE(ResolveDataFile(data, data + "t.bmp").isEmpty());
}

// ---------------------------------------------------------------------------------------------

TEST_F(Figures3D, GoldenPicturesOfEveryKind) {
    // The kinds 0 to 9 with default properties. At 100 x 100, more than 300 covered pixels means
    // over 3 percent of the picture, which rules out an empty rendering before the golden picture
    // is compared.
    for (uint8_t kind = 0; kind < 10; ++kind) {
        TFigureProps p;
        p.FigureType = kind;
        const QImage image = render(p);
        ASSERT_EQ(image.size(), QSize(100, 100));
        EXPECT_TRUE(transparentCorners(image)) << int(kind);
        EXPECT_GT(opaquePixels(image), 300) << int(kind);
        expectGolden(image, QStringLiteral("kind%1").arg(kind));
    }
    // Wire frame and the subdivisions 3 and 100.
    TFigureProps p;
    // The same record is changed step by step. PolygonMode has to go back to 0 before the
    // subdivision pictures, or they would be wire frames too.
    p.FigureType = tfSphere;
    p.PolygonMode = 1;
    expectGolden(render(p), "sphere-wire");
    p.PolygonMode = 0;
    p.Slices = p.Stacks = 3;
    expectGolden(render(p), "sphere-3");
    p.Slices = p.Stacks = 100;
    expectGolden(render(p), "sphere-100");
    // A kind outside 0 to 9 is a cube.
    TFigureProps cube;
    cube.FigureType = tfCube;
    TFigureProps twelve;
    twelve.FigureType = 12;
    // Stricter than the golden limit: with 10000 pixels, fewer than 10 may differ. Both pictures
    // come from the same run, so rounding between processors plays no part.
    EXPECT_LT(differingShare(render(twelve), render(cube)), 0.001);
}

TEST_F(Figures3D, WorkPictureSquareAndStretched) {
    TFigureProps sphere;
    sphere.FigureType = tfSphere;
    // The sphere is drawn in a square of the longer side, 200 x 200, and then fitted into 200 x
    // 100. The pipe below uses the shorter side, giving a 100 x 100 square.
    const QImage wide = render(sphere, 200, 100);
    EXPECT_EQ(wide.size(), QSize(200, 100));
    EXPECT_EQ(GLRenderClass->LastWorkPicture().size(), QSize(200, 200));
    EXPECT_TRUE(transparentCorners(wide));
    TFigureProps pipe;
    pipe.FigureType = tfTrube;
    render(pipe, 200, 100);
    EXPECT_EQ(GLRenderClass->LastWorkPicture().size(), QSize(100, 100));
    // The framing does not depend on the size: a 300 x 300 sphere is the 100 x 100 one, larger.
    const QImage small = render(sphere, 100, 100);
    // The large picture is reduced with smoothing, which blurs its edges differently from a direct
    // 100 x 100 drawing. Hence the wide limit of 0.1.
    const QImage large = render(sphere, 300, 300).scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(differingShare(small, large), 0.1);
}

TEST_F(Figures3D, TexturesOfThePictureFormats) {
    // A checker picture in BMP, PCX (ImageMagick) and WMF (the picture tests' writer); EMF never loads.
    QImage checker(32, 32, QImage::Format_RGB32);
    // Squares of 8 pixels: at (8,0) the sum 1 + 0 is odd and gives yellow, at (0,0) and (8,8) the
    // sums 0 and 2 are even and give blue.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            checker.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(255, 255, 0) : qRgb(0, 0, 160));
    ASSERT_TRUE(checker.save(dataFile("checker.bmp")));
    // The PCX file is converted from the BMP file, so the BMP has to be saved first.
    ASSERT_TRUE(run(imageMagick(), {dataFile("checker.bmp"), dataFile("checker.pcx")}));
    ASSERT_TRUE(run("python3", {PICTURE_TOOLS, "wmf", dataFile("drawing.wmf")}));
    QFile emf(dataFile("drawing.emf"));
    ASSERT_TRUE(emf.open(QIODevice::WriteOnly));
    // The content is mere filler. The file has to exist so that it shows up in the folder list
    // below, while the cube must look as if it had no texture.
    emf.write(QByteArray(88, '\1'));
    emf.close();

    TFigureProps plain;
    plain.FigureType = tfCube;
    // Every cube in this test has this same turned pose, so a difference from the untextured
    // picture can come only from the texture.
    plain.Direction = {1, 0, 1};
    const QImage untextured = render(plain);
    for (const char *name : {"checker.bmp", "checker.pcx", "drawing.wmf"}) {
        TFigureProps p = plain;
        p.TextureName = QString::fromLatin1(name);
        const QImage textured = render(p);
        // More than 5 percent of the pixels have to change, which shows that the texture reached
        // the surface and was not silently left out.
        EXPECT_GT(differingShare(textured, untextured), 0.05) << name;
        if (QByteArray(name) == "checker.bmp")
            expectGolden(textured, "cube-textured");
    }
    // An unusable texture is not a rendering error: render() still expects success, and the result
    // has to match the untextured cube.
    for (const char *name : {"drawing.emf", "missing.bmp", "../checker.bmp"}) {
        TFigureProps p = plain;
        p.TextureName = QString::fromLatin1(name);
        EXPECT_LT(differingShare(render(p), untextured), 0.001) << name;
    }
    // The lists of the data folder.
    QStringList list;
    GetNameImagesInFolder(folder + "JVision/GLScene/", list);
    // The list begins with an empty entry, which stands for no texture, and the names follow in
    // order. drawing.emf is listed although it gives no texture, so being listed does not mean a
    // picture can be read.
    EXPECT_EQ(list, QStringList({"", "checker.bmp", "checker.pcx", "drawing.emf", "drawing.wmf"}));
}

TEST(Figures3DShapes, TeapotFitsTheUnitBox) {
    const scene3d::Mesh m = scene3d::teapot();
    // One pair of limits covers the coordinates of all three axes together, as the box is the
    // same, -0.5 to 0.5, in each direction.
    float lo = 1e9f, hi = -1e9f;
    for (float v : m.positions) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -0.5f - 1e-4f);
    EXPECT_LE(hi, 0.5f + 1e-4f);
    // 32 patches, each cut into 10 x 10 cells of two triangles, make 6400 triangles.
    EXPECT_EQ(m.triangleCount(), 32u * 10 * 10 * 2);
    // Slices and stacks are bounded.
    EXPECT_EQ(scene3d::sphere(0.5f, 1, 0).triangleCount(), 3u * 1 * 2);
}

// ---------------------------------------------------------------------------------------------

std::string xmlOf(const std::function<void(pugi::xml_node)> &write) {
    // Each call builds its own document with the root name the objects read from. With the same
    // indentation throughout, two results can be compared as plain strings.
    pugi::xml_document doc;
    write(doc.append_child("ControlXML"));
    std::ostringstream s;
    doc.save(s, "  ");
    return s.str();
}

TEST_F(Figures3D, PrimitiveControlXml) {
    for (uint8_t link = 0; link <= 4; ++link) {
        // Round trip for each link kind: a writes, b reads that text and writes again. Texts are
        // compared instead of objects because the first writing already cuts values, such as 1.256
        // to 1.25.
        TFigures3DBase a(&mimic);
        a.Options.PasspLink = link;
        a.Options.LightAmb = 0x102030;
        a.Options.CameraPosition = {1.256f, 2, -7};
        a.PasspHeadObject()->PasspHead = {3, 2, 0, 0x1234};
        // All three figures are filled in for every link kind, so the number found in the file
        // depends on the link alone and not on which figures were set.
        a.Figures[0].FigureType = tfTorus;
        a.Figures[0].MajorRadius = 0.756f;
        a.Figures[1].FigureType = tfCylinder;
        a.Figures[1].TopRadius = 0.25f;
        a.Figures[2].FigureType = tfTeapot;
        a.Figures[2].TextureName = "t.bmp";
        const std::string first = xmlOf([&](pugi::xml_node n) { a.GetXMLControlData(n); });
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(first.c_str()));
        TFigures3DBase b(&mimic);
        b.SetXMLControlData(doc.child("ControlXML"));
        const std::string second = xmlOf([&](pugi::xml_node n) { b.GetXMLControlData(n); });
        EXPECT_EQ(first, second) << int(link);
        // Kind 3 stores two figures, for the values 1 and 0. Kind 4 adds a third for the error
        // state, and the other kinds store one.
        const int figures = link == 3 ? 2 : link == 4 ? 3 : 1;
        EXPECT_EQ(std::distance(doc.child("ControlXML").child("Figures").begin(),
                                doc.child("ControlXML").child("Figures").end()),
                  figures);
        if (link == 0) {
            EXPECT_NE(first.find("<CameraPosition>{1.25;2;-7}</CameraPosition>"), std::string::npos) << first;
            EXPECT_NE(first.find("<MajorRadius>0.75</MajorRadius>"), std::string::npos);
            // The spelling LigthPosition and the class name TFiguresBase, which differs from the
            // C++ class, are part of the stored format and are checked as they stand.
            EXPECT_NE(first.find("<LigthPosition>"), std::string::npos);
            EXPECT_NE(first.find("ClassName=\"TFiguresBase\""), std::string::npos);
            // Reading a figure clears its NewFigure mark. With link 0 only the first figure is in
            // the text, so the second one keeps the mark.
            EXPECT_FALSE(b.Figures[0].NewFigure);
            EXPECT_TRUE(b.Figures[1].NewFigure); // not in the element
        }
    }
}

TEST_F(Figures3D, PrimitiveControlXmlReading) {
    // Builds one figure element. The extra text goes between PolygonMode and FPAmbient, so a case
    // can put kind-specific elements in or leave them out, and FPAmbient then shows whether
    // reading got past them.
    auto figure = [](const char *type, const char *extra = "") {
        return std::string("<F><FigureType>") + type +
               "</FigureType><Direction>{0;0;1}</Direction><Up>{0;1;0}</Up><Position>{0;0;0}</Position>"
               "<Scale>{2;2;2}</Scale><Stacks>5</Stacks><Slices>6</Slices><PolygonMode>1</PolygonMode>" +
               extra + "<FPAmbient>255</FPAmbient><FPDiffuse>-16777201</FPDiffuse></F>";
    };
    // Link 4 makes the object want three figures, and the last group of PasspHead, $0005, is the
    // number 5 checked below.
    const std::string head = "<ControlXML><PasspLink>4</PasspLink><PasspHead>$01$02$00$0005</PasspHead>"
                             "<LightAmb>1</LightAmb><LightDif>2</LightDif><LigthPosition>{1;2;3}</LigthPosition>"
                             "<CameraPosition>{0;0;9}</CameraPosition><Figures>";
    struct Case {
        const char *what;
        std::string xml;
        std::function<void(const TFigures3DBase &)> check;
    };
    const std::vector<Case> cases = {
        {"four children read three",
         head + figure("tfCube") + figure("tfSphere") + figure("tfCone") + figure("tfTeapot") + "</Figures></ControlXML>",
         [](const TFigures3DBase &o) {
             // Figures are taken in the order of the children. The fourth, a teapot, has no place
             // and must not replace the cone read third.
             EXPECT_EQ(o.Figures[0].FigureType, tfCube);
             EXPECT_EQ(o.Figures[2].FigureType, tfCone);
             EXPECT_EQ(o.Figures[1].Slices, 6);
             // A colour with the top bits set is stored as a negative number and has to come back
             // unchanged.
             EXPECT_EQ(o.Figures[0].FPDiffuse, -16777201);
             EXPECT_EQ(o.PasspHeadObject()->PasspHead.PasspID, 5);
         }},
        {"an unknown kind name is the cube",
         head + figure("tfPyramid") + "</Figures></ControlXML>",
         [](const TFigures3DBase &o) { EXPECT_EQ(o.Figures[0].FigureType, tfCube); }},
        {"a cube leaves radii and cap scales at their defaults",
         head + figure("tfCube", "<TopRadius>0.1</TopRadius>") + "</Figures></ControlXML>",
         [](const TFigures3DBase &o) {
             // The cube's element does contain TopRadius 0.1, yet the default 0.5 stays: which
             // elements are read depends on the figure kind.
             EXPECT_FLOAT_EQ(o.Figures[0].TopRadius, 0.5f);
             EXPECT_FLOAT_EQ(o.Figures[0].BallonTop, 0.4f);
         }},
        {"a missing torus element ends the figures there",
         head + figure("tfTorus", "<Sides>7</Sides>") + figure("tfCone") + "</Figures></ControlXML>",
         [](const TFigures3DBase &o) {
             EXPECT_EQ(o.Figures[0].FigureType, tfTorus);
             // Sides is present and read; Rings is missing, so it keeps its default 25. Nothing
             // after that point is read either: neither this figure's colours nor the cone, whose
             // slot stays the default tank.
             EXPECT_EQ(o.Figures[0].Sides, 7);
             EXPECT_EQ(o.Figures[0].Rings, 25);
             EXPECT_EQ(o.Figures[0].FPAmbient, 0x8080FF); // not reached
             EXPECT_EQ(o.Figures[1].FigureType, tfBallon);
             EXPECT_TRUE(o.Figures[1].NewFigure);
         }},
        {"a malformed leading element ends the whole reading",
         "<ControlXML><PasspLink>3</PasspLink><PasspHead>$01$02$00$0005</PasspHead><LightAmb>x</LightAmb>"
         "<LightDif>2</LightDif><Figures>" + figure("tfCube") + "</Figures></ControlXML>",
         [](const TFigures3DBase &o) {
             // PasspLink stands before the malformed LightAmb and is kept. LightDif after it is
             // well formed, but it is no longer reached and keeps its default, as do the figures.
             EXPECT_EQ(o.Options.PasspLink, 3);
             EXPECT_EQ(o.Options.LightDif, 0xF2F2FF);
             EXPECT_EQ(o.Figures[0].FigureType, tfBallon);
         }},
    };
    for (const Case &c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml.c_str())) << c.what;
        // A new object for each case, so that values which were not read show the defaults and not
        // the results of the case before.
        TFigures3DBase o(&mimic);
        o.SetXMLControlData(doc.child("ControlXML"));
        // The checks run inside a function of the case, so this adds the case's description to
        // their failure messages.
        SCOPED_TRACE(c.what);
        c.check(o);
    }
}

TEST_F(Figures3D, SaveLoadSaveThroughTheHmiCode) {
    testing_support::PackageUnderTest package(FIGURES3D_FILE);
    // Here the classes come from the loaded package file, not from the code linked into the test.
    ASSERT_TRUE(package.registerWithHost(&host));
    for (const char *name : {"TFigures3DBase", "TFigures3DFreeForm"}) {
        const auto *cls = package.find(QString::fromLatin1(name));
        ASSERT_NE(cls, nullptr);
        // The empty function changes nothing on the object, so the trip covers an object with its
        // default properties.
        const auto trip = testing_support::saveLoadSave(*cls, [](TControl *) {});
        EXPECT_EQ(trip.first, trip.second) << name;
        EXPECT_NE(trip.first.find("ControlXML"), std::string::npos) << trip.first;
    }
}

// ---------------------------------------------------------------------------------------------
// Passport reaction.

struct Step {
    // State 0 brings a good value. The other states used in the cases, 5, 77, 80 and 254, do not,
    // and the reaction to them depends on the link kind.
    uint8_t state;
    uint8_t value;
};

struct Outcome {
    int renders;               // renders caused by the notifications
    TFigures3DBase::Shown shown;
    bool visible;
    const char *hintEnd;       // "" for any
};

class Reaction : public Figures3D {
  protected:
    // Builds an object ready for notifications. The link has to be set before the registration,
    // because an unlinked object registers nothing, and SetWorkMode comes last and causes the one
    // rendering that the sequence test subtracts. The three figures differ: the default tank, a
    // cube and a sphere.
    std::unique_ptr<TFigures3DBase> linked(uint8_t link) {
        auto o = std::make_unique<TFigures3DBase>(&mimic);
        o->Options.PasspLink = link;
        o->Figures[1].FigureType = tfCube;
        o->Figures[2].FigureType = tfSphere;
        o->PasspHeadObject()->PasspHead = {1, 2, 0, 7};
        o->AddAllPasspsToGroups([this](const TPasspHead &, TPasGroup) { return reinterpret_cast<TPasspHandle>(&record); });
        o->SetWorkMode();
        return o;
    }
    // Plays one polling result: fills the shared record and notifies the object, which fetches the
    // record through the first callback. The default quality suits tests in which that byte does
    // not matter.
    void deliver(TFigures3DBase *o, uint8_t state, uint8_t value, uint8_t quality = 0x55) {
        record.Head = {1, 2, 0, 7};
        record.State = state;
        record.Quality = quality;
        record.ValueType = 2;
        // Clears the wider value first, so nothing of an earlier delivery remains beside the
        // single byte set next.
        record.Value.AsInt = 0;
        record.Value.AsByte = value;
        record.Time = 133000000000000000LL;
        o->PasspsChanged(
            pgNormal,
            [this](TPasspHandle h, TPassp &s) {
                if (h != reinterpret_cast<TPasspHandle>(&record))
                    return false;
                s = record;
                return true;
            },
            [](TPasspHandle) { return QStringLiteral("Нет связи с Сервером Доступа к Данным"); });
    }
    TPassp record{};
};

TEST_F(Reaction, SequencesByLinkKind) {
    using S = TFigures3DBase;
    struct Case {
        const char *what;
        uint8_t link;
        std::vector<Step> steps;
        Outcome out;
    };
    // Renderings show the rules. With kind 3, 0 then 77 then 0 gives two: figure 2, the error
    // picture, which is not counted, and figure 2 again although the value is the same. With kind
    // 4 the error is itself a figure: 1, 77, 80, 0 gives three, as 80 repaints nothing. Kinds 1
    // and 2 answer a changed value by showing or hiding the object, so 1 then 0 renders once.
    const std::vector<Case> cases = {
        {"kind 3, first good 0: figure 2", 3, {{0, 0}}, {1, S::ShowsFigure2, true, " (False)"}},
        {"kind 3, first good 1: figure 1 again", 3, {{0, 1}}, {1, S::ShowsFigure1, true, " (True)"}},
        {"kind 3, 254 then good 0: figure 2 (the figure returns)", 3, {{254, 0}, {0, 0}},
         {1, S::ShowsFigure2, true, " (False)"}},
        {"kind 3, flips", 3, {{0, 1}, {0, 0}, {0, 1}}, {3, S::ShowsFigure1, true, " (True)"}},
        {"kind 3, unchanged: no render", 3, {{0, 0}, {0, 0}, {0, 0}}, {1, S::ShowsFigure2, true, ""}},
        {"kind 3, state 77: error picture", 3, {{0, 1}, {77, 1}}, {1, S::ShowsError, true, "Данным"}},
        {"kind 3, error then good unchanged value: figure back", 3, {{0, 0}, {77, 0}, {0, 0}},
         {2, S::ShowsFigure2, true, " (False)"}},
        {"kind 3, state 5 is an error", 3, {{0, 1}, {5, 1}}, {1, S::ShowsError, true, ""}},
        {"kind 4, state 77 unchanged value: figure 3", 4, {{0, 1}, {77, 1}}, {2, S::ShowsFigure3, true, ""}},
        {"kind 4, state 5 unchanged value: nothing", 4, {{0, 1}, {5, 1}}, {1, S::ShowsFigure1, true, ""}},
        {"kind 4, two bad states: the second does not repaint", 4, {{0, 1}, {77, 1}, {80, 1}},
         {2, S::ShowsFigure3, true, ""}},
        {"kind 4, bad then good: figure by value", 4, {{0, 1}, {77, 1}, {80, 1}, {0, 0}},
         {3, S::ShowsFigure2, true, " (False)"}},
        {"kind 1, value 0 hides", 1, {{0, 1}, {0, 0}}, {1, S::ShowsFigure1, false, " (False)"}},
        {"kind 1, value 1 shows", 1, {{0, 0}, {0, 1}}, {1, S::ShowsFigure1, true, " (True)"}},
        {"kind 2, value 1 hides", 2, {{0, 0}, {0, 1}}, {1, S::ShowsFigure1, false, " (True)"}},
        {"kind 1, error then good: figure back and visible by value", 1, {{0, 1}, {77, 1}, {0, 0}},
         {2, S::ShowsFigure1, false, " (False)"}},
        {"kind 2, state 5 is an error", 2, {{0, 1}, {5, 1}}, {1, S::ShowsError, true, ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The reaction depends on what was delivered before, so each sequence starts with a new
        // object.
        auto o = linked(c.link);
        const int before = o->RenderCount();
        EXPECT_EQ(before, 1); // the mode change
        for (const Step &s : c.steps)
            deliver(o.get(), s.state, s.value);
        EXPECT_EQ(o->RenderCount() - before, c.out.renders);
        EXPECT_EQ(o->LastShown(), c.out.shown);
        // isHidden is asked because the mimic is not shown in this test; isVisible would be false
        // for every child of it.
        EXPECT_EQ(!o->isHidden(), c.out.visible);
        // An empty ending skips the hint check for that case.
        if (*c.out.hintEnd)
            EXPECT_TRUE(o->Hint().endsWith(QString::fromUtf8(c.out.hintEnd))) << o->Hint().toStdString();
    }
}

TEST_F(Reaction, StateByteKeptAcrossBadStates) {
    auto o = linked(4);
    deliver(o.get(), 0, 1);
    // The quality bytes 0x11 and 0x22 differ from the states 77 and 80, so a mix-up of the two
    // fields would show in LastStatus.
    deliver(o.get(), 77, 1, 0x11);
    deliver(o.get(), 80, 1, 0x22);
    EXPECT_EQ(o->LastStatus(), 80); // the state byte, not the quality byte 0x22
    // The same state again is unchanged: only the hint.
    const int renders = o->RenderCount();
    // Compared with the delivery before, only the quality byte differs, and that must not count as
    // a change worth a rendering.
    deliver(o.get(), 80, 1, 0x33);
    EXPECT_EQ(o->RenderCount(), renders);
}

TEST_F(Reaction, RegistrationPendingAndPassportRules) {
    // Unlinked: nothing registered; never-restored objects render on scale and mode, not on size.
    TFigures3DBase o(&mimic);
    // The callback must not be called at all; if it is, the failure is recorded here.
    o.AddAllPasspsToGroups([](const TPasspHead &, TPasGroup) -> TPasspHandle {
        ADD_FAILURE() << "unlinked objects register nothing";
        return nullptr;
    });
    EXPECT_FALSE(o.HasStateRecord());
    o.BaseSizeChanged(80, 120);
    // BaseSizeChanged takes the height first: 80 and 120 give a widget 120 wide and 80 high.
    EXPECT_EQ(o.size(), QSize(120, 80));
    EXPECT_EQ(o.RenderCount(), 0);
    o.ScaleChanged(1.5);
    EXPECT_EQ(o.RenderCount(), 1);
    o.SetAdjustMode(); // unlinked: no render
    EXPECT_EQ(o.RenderCount(), 1);
    o.SetWorkMode(); // RenderPending was cleared by the rendering
    EXPECT_EQ(o.RenderCount(), 1);
    EXPECT_EQ(o.GetPassp(), nullptr);

    TFigures3DBase fresh(&mimic);
    // Nothing has rendered this object yet, so its rendering is still pending and the mode change
    // carries it out. The object above had already done so on the scale change.
    fresh.SetWorkMode();
    EXPECT_EQ(fresh.RenderCount(), 1);
    EXPECT_FALSE(fresh.isHidden());

    // A refused registration: the hint, shown.
    TFigures3DBase refused(&mimic);
    refused.Options.PasspLink = 3;
    refused.AddAllPasspsToGroups([](const TPasspHead &, TPasGroup) -> TPasspHandle { return nullptr; });
    // A null handle is how the host's side refuses the registration. The object reports it in its
    // own hint instead of failing.
    EXPECT_EQ(refused.Hint(), QStringLiteral("Паспорт не удалось добавить в группу опроса"));
    EXPECT_TRUE(refused.OwnHint());

    // SetPassp.
    TFigures3DBase l(&mimic);
    l.Options.PasspLink = 1;
    l.PasspHeadObject()->PasspHead = {1, 2, 0, 7};
    // Differs from the stored head {1, 2, 0, 7} in the third field alone, which is not taken as
    // another passport. The other head has the number 8 and is accepted, but only with 2 as the
    // second argument, not with 1.
    const TPasspHead shifted{1, 2, 0, 8}, same{1, 2, 9, 7};
    EXPECT_FALSE(l.SetPassp(&shifted, 1));
    EXPECT_FALSE(l.SetPassp(&same, 2));
    EXPECT_TRUE(l.SetPassp(&shifted, 2));
    EXPECT_EQ(l.GetPassp()->PasspID, 8);
    EXPECT_FALSE(o.SetPassp(&shifted, 2));
}

TEST_F(Reaction, RightClickShowsThePassportOnlyWhenLinked) {
    // The widgets have to be on screen for the mouse clicks below.
    mimic.show();
    auto o = linked(3);
    o->move(10, 10);
    QTest::mouseClick(o.get(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(host.callsOf("ShowPasspInfo").size(), 1u);
    TFigures3DBase plain(&mimic);
    plain.show();
    QTest::mouseClick(&plain, Qt::RightButton, {}, QPoint(5, 5));
    // The count is still the one call made for the linked object, so the click on the unlinked one
    // did not reach the host.
    EXPECT_EQ(host.callsOf("ShowPasspInfo").size(), 1u);
    testing_support::grabToPng(&mimic, "Figures3D_primitive_on_mimic");
}

// ---------------------------------------------------------------------------------------------
// The imported model.

const char *kCubeObj = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                       "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                       "f 1/1 2/2 3/3 4/4\nf 5/1 8/4 7/3 6/2\nf 1/1 5/2 6/3 2/4\nf 2/1 6/2 7/3 3/4\n"
                       "f 3/1 7/2 8/3 4/4\nf 5/1 1/2 4/3 8/4\n";

TEST_F(Figures3D, ImportedModel) {
    QFile obj(dataFile("cube.obj"));
    ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
    obj.write(kCubeObj);
    obj.close();
    // If the conversion fails, that is reported, and the test goes on with the OBJ file so that
    // the rest is still exercised.
    const bool converted = run("assimp", {"export", dataFile("cube.obj"), dataFile("cube.3ds")});
    EXPECT_TRUE(converted) << "assimp export";

    TFigures3DFreeForm o(&mimic);
    o.resize(300, 150);
    o.Props.ImportFile = converted ? "cube.3ds" : "cube.obj";
    o.Props.Up = {0, 1, 0};
    o.Props.Direction = {0, 0, 1};
    o.Props.Scale = {1, 1, 1};
    o.RenderingToBitamap(o.Props);
    EXPECT_EQ(o.RenderCount(), 1);
    // The model is drawn in a square of the longer side, 300 x 300, and the finished picture is
    // then fitted to the object's 300 x 150.
    EXPECT_EQ(o.LastWorkSize(), QSize(300, 300));
    EXPECT_EQ(o.Picture().size(), QSize(300, 150));
    // Six square faces, each split into two triangles.
    EXPECT_EQ(o.LastTriangles(), 12u);
    EXPECT_TRUE(transparentCorners(o.Picture()));
    EXPECT_GT(opaquePixels(o.Picture()), 1000);
    expectGolden(o.Picture(), "model-cube");

    // A Quake II model written from the format's layout: four triangles, the camera reset to its
    // bounding sphere.
    ASSERT_TRUE(run("python3", {MAKE_MD2, dataFile("tetra.md2")}));
    TModelScene md2;
    QString why;
    ASSERT_TRUE(BuildModelScene(dataFile("tetra.md2"), md2, &why)) << why.toStdString();
    EXPECT_EQ(md2.triangles, 4u);
    // The values expected below are multiples of the radius; with a radius of 0 they would all be
    // 0 and prove nothing.
    ASSERT_GT(md2.radius, 0.0f);
    const float r = md2.radius;
    EXPECT_NEAR(md2.scene.camera.position.x, 7 * 0.75f * r, 1e-4);
    EXPECT_NEAR(md2.scene.camera.position.y, 3 * 0.75f * r, 1e-4);
    // 83 is 49 + 9 + 25, the squares of 7, 3 and 5, so this is the camera's distance from the
    // centre. With a radius of 2 it is about 13.67, and the depth of view about 27.33 + 4 = 31.33.
    const float distance = std::sqrt(83.0f) * 0.75f * r;
    EXPECT_NEAR(md2.scene.camera.depthOfView, 2 * distance + 2 * r, 1e-3);
    TFigures3DFreeForm tetra(&mimic);
    tetra.Props.ImportFile = "tetra.md2";
    tetra.Props.Up = {0, 1, 0};
    tetra.Props.Direction = {0, 0, 1};
    tetra.Props.Scale = {1, 1, 1};
    tetra.RenderingToBitamap(tetra.Props);
    EXPECT_EQ(tetra.LastTriangles(), 4u);
    EXPECT_GT(opaquePixels(tetra.Picture()), 500);

    // Names that leave the folder, missing files and formats outside the list: the failure hint,
    // the picture kept.
    for (const char *name : {"../cube.obj", "missing.3ds", "model.glsm"}) {
        // Only this name gets a file. Its content is a valid OBJ text, so the failure comes from
        // the extension, while the other two names fail before any file is opened.
        if (QByteArray(name) == "model.glsm") {
            QFile g(dataFile(name));
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(kCubeObj);
        }
        TFigures3DFreeForm m(&mimic);
        m.Props.ImportFile = QString::fromLatin1(name);
        m.RenderingToBitamap(m.Props);
        EXPECT_TRUE(m.Hint().startsWith(QStringLiteral("Ошибка при загрузке модели из файла '"))) << name;
        if (QByteArray(name) == "model.glsm") {
            // A file that exists but does not read renders what was loaded: nothing.
            EXPECT_EQ(m.RenderCount(), 1);
            EXPECT_EQ(opaquePixels(m.Picture()), 0);
        } else {
            EXPECT_EQ(m.RenderCount(), 0) << name;
            // With no usable file there is no rendering, and the request stays pending.
            EXPECT_TRUE(m.RenderPending);
        }
    }

    // ControlXML: the round trip, and a missing Scale ends the reading before Position.
    TFigures3DFreeForm a(&mimic);
    a.Props = o.Props;
    a.Props.PasspLink = 1;
    a.Props.Position = {0.456f, 0, 1};
    // In the text each of the first three fields takes two hexadecimal digits and the number takes
    // four, so 0x2A appears as $002A.
    a.Head = {2, 2, 0, 0x2A};
    const std::string first = xmlOf([&](pugi::xml_node n) { a.GetXMLControlData(n); });
    EXPECT_NE(first.find("<PasspHead>$02$02$00$002A</PasspHead>"), std::string::npos) << first;
    EXPECT_NE(first.find("<Position>{0.45;0;1}</Position>"), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(first.c_str()));
    TFigures3DFreeForm b(&mimic);
    b.SetXMLControlData(doc.child("ControlXML"));
    EXPECT_EQ(xmlOf([&](pugi::xml_node n) { b.GetXMLControlData(n); }), first);
    // A complete reading marks the object as restored and renders it once. The object c below,
    // whose reading breaks off, gets neither.
    EXPECT_FALSE(b.NotRestored);
    EXPECT_EQ(b.RenderCount(), 1);
    // Up comes before Scale and is read; Position comes after it and stays 0 instead of 0.45.
    doc.child("ControlXML").remove_child("Scale");
    TFigures3DFreeForm c(&mimic);
    c.SetXMLControlData(doc.child("ControlXML"));
    EXPECT_TRUE(c.NotRestored);
    EXPECT_EQ(c.RenderCount(), 0);
    EXPECT_FLOAT_EQ(c.Props.Up.y, 1);
    EXPECT_FLOAT_EQ(c.Props.Position.x, 0); // not read

    // An unlinked object with no passport writes link 0 and the zero head.
    TFigures3DFreeForm d(&mimic);
    const std::string empty = xmlOf([&](pugi::xml_node n) { d.GetXMLControlData(n); });
    EXPECT_NE(empty.find("<PasspLink>0</PasspLink>"), std::string::npos);
    EXPECT_NE(empty.find("<PasspHead>$00$00$00$0000</PasspHead>"), std::string::npos);

    // SetPassp: linked, discrete, another number.
    const TPasspHead shifted{2, 2, 0, 0x2B};
    // The object a holds the number 0x2A, so 0x2B is a change. The object d has link 0 and refuses
    // the same head.
    EXPECT_TRUE(a.SetPassp(&shifted, 2));
    EXPECT_FALSE(d.SetPassp(&shifted, 2));
    // Size changes render once restored.
    b.BaseSizeChanged(50, 60);
    // One rendering came from reading the XML, the second from the size change. The primitive
    // tested earlier had not been restored, and its size change rendered nothing.
    EXPECT_EQ(b.RenderCount(), 2);
    EXPECT_EQ(b.size(), QSize(60, 50));
}


// ---------------------------------------------------------------------------------------------
// The editors.

TEST(Figures3DFrames, CoordinateTripleAndPassportFrame) {
    TFrameXYZ frame;
    std::vector<int> axes;
    // Each notification is recorded with the axis it names, so both the number and the order of
    // the calls are checked.
    frame.SetOnParamChange([&](TFrameXYZ *f) { axes.push_back(f->ChangedAxis); });
    frame.SetParams(1, 2, 3);
    // SetParams reports each axis as it is set and then once more with 0 for the triple as a
    // whole. A listener therefore gets four calls for one SetParams.
    EXPECT_EQ(axes, (std::vector<int>{1, 2, 3, 0}));
    frame.RxSpinEditY->setValue(150);
    EXPECT_FLOAT_EQ(frame.GetParamY(), 99); // bounded at design
    // The second argument lifts the limit: the value 150, cut to 99 just above, is now accepted as
    // typed.
    frame.SetPropertes(QStringLiteral(" Масштаб "), true);
    frame.RxSpinEditY->setValue(150);
    EXPECT_FLOAT_EQ(frame.GetParamY(), 150);
    frame.RxSpinEditX->setValue(-20);
    EXPECT_FLOAT_EQ(frame.GetParamX(), -20);
    EXPECT_EQ(frame.ChangedAxis, 1);
    frame.SetNumActionNil();
    // 255 lies outside the numbers 0 to 3 used by the notifications, so it cannot be taken for an
    // axis.
    EXPECT_EQ(frame.ChangedAxis, 255);

    FakeHost host;
    TPasspInfo info;
    info.PasspTypeName = QStringLiteral("Дискретный");
    info.Cipher = QStringLiteral("PUMP_ON");
    host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [&](const TPasspHead *, TPasspInfo *i) {
        *i = info;
        return true;
    });
    // The frame reaches the host through the package, so the host has to be registered before the
    // frame is given a passport.
    ASSERT_TRUE(RegisterAllFigures3DClasses(&acceptAll, &host));
    TSelectPasspFrame passp;
    int changes = 0;
    passp.SetOnPassportChange([&](TSelectPasspFrame *) { ++changes; });
    passp.SetPasspHead({0, 1, 1, 12});
    // Setting the head from code notifies the listener too, not only a choice made with the
    // button.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(passp.PasspIDLabel->text(), QStringLiteral("12"));
    EXPECT_EQ(passp.ParametrIDLabel->text(), QStringLiteral("PUMP_ON"));
    // Cancelled choice: nothing changes.
    QTest::mouseClick(passp.ChoosePasspBitBtn, Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(passp.PasspHead.PasspID, 12);
    // A choice.
    TPasspHead chosen{0, 1, 1, 3};
    // The list holds the address of the local head, so both have to live until the click below has
    // been handled.
    TPasspHeadPtrList list{&chosen};
    host.answer<TPasspHeadPtrList *>("SelectPassp", &list);
    passp.ValueKind = 2;
    QTest::mouseClick(passp.ChoosePasspBitBtn, Qt::LeftButton);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(passp.PasspHead.PasspID, 3);
    ASSERT_FALSE(host.callsOf("SelectPassp").empty());
    // ValueKind goes to the host as the first argument of SelectPassp and is recorded as text.
    EXPECT_EQ(host.callsOf("SelectPassp").back().args.at(0), QStringLiteral("2"));
    // This test has no fixture to release the host, and the host is about to go out of scope.
    ReleaseFigures3DHost();
}

TEST_F(Figures3D, PrimitiveEditor) {
    mimic.show();
    TFigures3DBase object(&mimic);
    object.resize(120, 120);
    {
        // The block closes this form before ShowEditWindow opens another one on the same object.
        TFigures3DPrimitiveForm form;
        form.InitForm(10, 10, &object);
        form.show();
        QTest::qWaitForWindowExposed(&form);
        // A new object: the tank with its defaults; Apply is enabled after opening.
        EXPECT_EQ(form.Current.FigureType, tfBallon);
        EXPECT_EQ(form.RxSESlices->value(), 16);
        EXPECT_FLOAT_EQ(form.FigureScale.x, 1.3f);
        EXPECT_FLOAT_EQ(form.FigureScale.y, 0.9f);
        EXPECT_FLOAT_EQ(form.HolderDirection.x, 1);
        EXPECT_FLOAT_EQ(form.HolderUp.y, 1);
        EXPECT_TRUE(form.ButtonApply->isEnabled());
        EXPECT_GT(form.GLSceneViewer1->RenderCount(), 0);
        testing_support::grabToPng(&form, "Figures3D_primitive_editor");

        // The cube: no subdivisions, its default scale.
        form.ComboBoxFigureType->setCurrentIndex(tfCube);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // test emits it by hand.
        emit form.ComboBoxFigureType->activated(tfCube);
        EXPECT_FALSE(form.RxSESlices->isEnabled());
        EXPECT_FALSE(form.RxSEStacks->isEnabled());
        EXPECT_FLOAT_EQ(form.FigureScale.x, 1);
        EXPECT_FLOAT_EQ(form.HolderDirection.x, 1);

        // The torus and its second preset: a pipe bend.
        form.ComboBoxFigureType->setCurrentIndex(tfTorus);
        emit form.ComboBoxFigureType->activated(tfTorus);
        // One click sets radii, position and scale together, as the checks below show; the figure
        // is also moved by -0.6 along X and Y.
        QTest::mouseClick(form.SpeedButtonTor2, Qt::LeftButton);
        EXPECT_FLOAT_EQ(form.Current.MajorRadius, 0.75f);
        EXPECT_FLOAT_EQ(form.Current.MinorRadius, 0.25f);
        EXPECT_FLOAT_EQ(form.Current.Position.x, -0.6f);
        EXPECT_FLOAT_EQ(form.Current.Position.y, -0.6f);
        EXPECT_FLOAT_EQ(form.FigureScale.z, 1.3f);
        testing_support::grabToPng(&form, "Figures3D_primitive_editor_torus");

        // A typed rotation is applied again after a later change of the scale.
        form.FrameXYZRotate->RxSpinEditX->setValue(90);
        const TVector3 turned = form.HolderDirection;
        EXPECT_NEAR(turned.y, -1, 1e-5);
        // The direction is overwritten behind the form's back. The check after the scale change
        // can then pass only if the typed 90 degrees are applied anew: turning {0,0,1} about X
        // gives y = -1.
        form.HolderDirection = {0, 0, 1};
        form.FrameXYZscale->RxSpinEditX->setValue(2);
        EXPECT_NEAR(form.HolderDirection.y, -1, 1e-5);

        // Apply writes the object and renders it; Cancel afterwards keeps it.
        QTest::mouseClick(form.ButtonApply, Qt::LeftButton);
        EXPECT_EQ(object.Figures[0].FigureType, tfTorus);
        EXPECT_FALSE(object.Figures[0].NewFigure);
        // Exactly one rendering: the earlier changes in the form did not touch the object until
        // Apply.
        EXPECT_EQ(object.RenderCount(), 1);
        EXPECT_FALSE(form.ButtonApply->isEnabled());
    }
    // Through ShowEditWindow: Cancel answers false and the applied state stays.
    testing_support::WhenModal cancel([](QWidget *w) {
        // The handler is set up before ShowEditWindow, since that call returns only after the
        // dialog has been closed.
        auto *form = qobject_cast<TFigures3DPrimitiveForm *>(w);
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->ButtonCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(object.ShowEditWindow(false, 5, 5));
    // Shows that the dialog really opened; without this, the false above could also mean that no
    // window appeared.
    EXPECT_TRUE(cancel.ran());
    EXPECT_EQ(object.Figures[0].FigureType, tfTorus);
    // Apply in the first block did not mark the object as restored, and Cancel does not either.
    // That happens with Ok below.
    EXPECT_TRUE(object.NotRestored);
    // Ok right after opening applies a changed link kind.
    testing_support::WhenModal ok([](QWidget *w) {
        auto *form = qobject_cast<TFigures3DPrimitiveForm *>(w);
        ASSERT_NE(form, nullptr);
        form->ComboBoxTypeLinks->setCurrentIndex(3);
        emit form->ComboBoxTypeLinks->activated(3);
        // Link kind 3 needs one tab for each of its two figures.
        EXPECT_EQ(form->TabControl1->count(), 2);
        QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    });
    EXPECT_TRUE(object.ShowEditWindow(false, 5, 5));
    EXPECT_EQ(object.Options.PasspLink, 3);
    EXPECT_FALSE(object.NotRestored);
}

TEST_F(Figures3D, PrimitiveEditorTabsAndTextures) {
    mimic.show();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dataFile("red.bmp")));
    QFile broken(dataFile("broken.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The extension is one the list accepts, so the file can be chosen in the texture box, but its
    // content cannot be read as a picture.
    broken.write("not a picture");
    broken.close();

    TFigures3DBase object(&mimic);
    object.Options.PasspLink = 4;
    // Marks the figures as already edited. The second one is given as a sphere and has to open as
    // such on its tab.
    for (TFigureProps &f : object.Figures)
        f.NewFigure = false;
    object.Figures[1].FigureType = tfSphere;
    TFigures3DPrimitiveForm form;
    form.InitForm(10, 10, &object);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    ASSERT_EQ(form.TabControl1->count(), 3);
    EXPECT_EQ(form.TabControl1->tabText(2), QStringLiteral("При ошибке"));

    // A mouse rotation on the first tab survives a trip to the second and back.
    QTest::mouseClick(form.SBRotate, Qt::LeftButton);
    QTest::mousePress(form.GLSceneViewer1, Qt::LeftButton, {}, QPoint(50, 50));
    // The event is built by hand to state that the left button is held during the move. A move has
    // no button of its own, so the first button field is empty. The pointer goes 30 pixels down.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 80), form.GLSceneViewer1->mapToGlobal(QPointF(50, 80)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.GLSceneViewer1, &move);
    QTest::mouseRelease(form.GLSceneViewer1, Qt::LeftButton, {}, QPoint(50, 80));
    const TVector3 rotated = form.HolderDirection;
    EXPECT_GT(std::abs(rotated.y), 0.3f);
    // Unlike the combo boxes above, the tab bar signals a change made from code, so nothing needs
    // to be emitted here.
    form.TabControl1->setCurrentIndex(1);
    EXPECT_EQ(form.Current.FigureType, tfSphere);
    form.TabControl1->setCurrentIndex(0);
    // Leaving a tab has to store the turned direction in its figure and coming back has to load
    // it, although the sphere's own direction was shown in between.
    EXPECT_FLOAT_EQ(form.HolderDirection.y, rotated.y);

    // A texture that loads, then one that does not: the label names the chosen file and the
    // record keeps no texture.
    form.ComboBoxTexture->setCurrentIndex(form.ComboBoxTexture->findText("red.bmp"));
    // Called directly, because a change of index made from code does not emit activated.
    form.ComboBoxTextureChange();
    EXPECT_EQ(form.Current.TextureName, QStringLiteral("red.bmp"));
    EXPECT_TRUE(form.ErrorLabel->isHidden());
    // red.bmp was in use until now, so the empty TextureName below shows that the old name was
    // cleared and not just left unset.
    form.ComboBoxTexture->setCurrentIndex(form.ComboBoxTexture->findText("broken.bmp"));
    form.ComboBoxTextureChange();
    EXPECT_FALSE(form.ErrorLabel->isHidden());
    EXPECT_TRUE(form.ErrorLabel->text().contains("broken.bmp"));
    EXPECT_TRUE(form.Current.TextureName.isEmpty());
    testing_support::grabToPng(&form, "Figures3D_primitive_editor_texture_error");
}

TEST_F(Figures3D, ImportEditor) {
    mimic.show();
    QFile obj(dataFile("cube.obj"));
    ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
    obj.write(kCubeObj);
    obj.close();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(dataFile("green.bmp")));

    // An object whose stored model the list lacks: OK keeps its placement.
    TFigures3DFreeForm object(&mimic);
    // Marks the object as an existing one with a placement of its own, which opening the form and
    // pressing Ok must not reset.
    object.Props.NewObject = false;
    object.Props.ImportFile = "model.glsm";
    object.Props.Scale = {2, 2, 2};
    object.Props.Position = {0.5f, 0, 0};
    object.Props.Up = {0, 1, 0};
    object.Props.Direction = {0, 0, 1};
    {
        TFmImport form;
        form.InitForm(&object);
        form.show();
        QTest::qWaitForWindowExposed(&form);
        // The stored model has no file in the data folder, so the box cannot select it. Ok has to
        // cope with a form in which no model is chosen.
        EXPECT_EQ(form.ComboBoxProxy->findText("model.glsm"), -1);
        EXPECT_TRUE(form.ButtonApply->isEnabled());
        QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
        // Falling back to the placement of a new model would give scale 1 and position 0 here.
        EXPECT_FLOAT_EQ(object.Props.Scale.x, 2);
        EXPECT_FLOAT_EQ(object.Props.Position.x, 0.5f);
    }
    // Choosing a model: the triangle count, position and scale reset, texture dropped.
    TFigures3DFreeForm fresh(&mimic);
    fresh.resize(150, 150);
    TFmImport form;
    form.InitForm(&fresh);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    form.ComboBoxProxy->setCurrentIndex(form.ComboBoxProxy->findText("cube.obj"));
    form.ComboBoxProxyChange();
    EXPECT_TRUE(form.ModelLoaded);
    EXPECT_EQ(form.StatusPanel0->text(), QStringLiteral("12 tris"));
    {
        // The view shows the model over the mimic's colour.
        const QImage view = form.GLSceneViewer1->Picture();
        ASSERT_FALSE(view.isNull());
        // Counts the pixels that differ from the view's background, so a view that shows nothing
        // but the mimic's colour gives 0.
        int drawn = 0;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x)
                if (view.pixelColor(x, y) != form.GLSceneViewer1->Background)
                    ++drawn;
        EXPECT_GT(drawn, 1000);
    }
    EXPECT_EQ(form.Props.ImportFile, QStringLiteral("cube.obj"));
    // The wheel moves the camera by 1.05 a notch and sets the depth of view.
    const float before = form.Model.scene.camera.position.z;
    // 240 units are two notches of 120, so the distance grows by 1.05 twice, a factor of 1.1025:
    // from 10 it would go to 11.025.
    QWheelEvent wheel(QPointF(50, 50), form.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form, &wheel);
    EXPECT_NEAR(form.Model.scene.camera.position.z, before * 1.05f * 1.05f, 1e-4);
    form.ComboBoxTexture->setCurrentIndex(form.ComboBoxTexture->findText("green.bmp"));
    form.ComboBoxTextureChange();
    EXPECT_EQ(form.Props.TextureFile, QStringLiteral("green.bmp"));
    // Gives the model a position other than 0 before it is chosen again; without that, the reset
    // checked below would not be visible.
    form.FrameXYZPos->SetParams(1, 1, 0);
    form.ComboBoxProxyChange();
    EXPECT_FLOAT_EQ(form.Model.model->position.x, 0);
    EXPECT_FLOAT_EQ(form.Model.model->scale.x, 1);
    // Entry 0 is the empty one at the head of the list, meaning no texture.
    EXPECT_EQ(form.ComboBoxTexture->currentIndex(), 0);
    // Dragging with SBMove sets Z to 0.
    QTest::mouseClick(form.SBMove, Qt::LeftButton);
    // Z starts at 3 so that the drag has something to set back to 0.
    form.FrameXYZPos->SetParams(0, 0, 3);
    QTest::mousePress(form.GLSceneViewer1, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 90), form.GLSceneViewer1->mapToGlobal(QPointF(120, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.GLSceneViewer1, &move);
    EXPECT_FLOAT_EQ(form.FrameXYZPos->GetParamZ(), 0);
    // The pointer moved 20 pixels to the right and X became -0.2, that is 0.01 for each pixel with
    // the sign turned round.
    EXPECT_FLOAT_EQ(form.FrameXYZPos->GetParamX(), -0.2f);
    testing_support::grabToPng(&form, "Figures3D_import_editor");
    QTest::mouseClick(form.ButtonApply, Qt::LeftButton);
    // The object was not rendered while the form was being used; Apply copies the properties over
    // and causes the single rendering.
    EXPECT_EQ(fresh.RenderCount(), 1);
    EXPECT_EQ(fresh.Props.ImportFile, QStringLiteral("cube.obj"));
}

} // namespace
