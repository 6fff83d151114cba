// Pictures from files made by ImageMagick and by the tests' own writer, compared pixel by pixel
// with the picture they came from; the refusals of files that are too large, cut short or EMF.
#include "Platform/Picture/Picture.h"

#include "TempProject.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using platform::picture::readPicture;

namespace {

// The search stays inside /usr/bin. When none of the names is there the bare name goes to run,
// where a program that cannot start gives false and so a failed check, not a skipped test.
QString imageMagick() {
    for (const char *name : {"convert-im6.q16", "convert-im6", "convert"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name), {"/usr/bin"});
        if (!p.isEmpty())
            return p;
    }
    return QStringLiteral("convert");
}

// False covers a failed start, more than 30 seconds of running and a non-zero exit code. Only the
// last puts the program's own error output into the report, so callers have to check the result as
// well.
bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return false;
    if (p.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    return p.exitCode() == 0;
}

// The source picture: bands of few colours (it fits a palette), odd sizes.
QImage source(bool blackAndWhite = false) {
    QImage img(37, 23, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::white, Qt::black,
                              QColor(128, 64, 32)};
    // Tiles are 4 by 3 pixels and the colour follows their diagonal: at x = 36, y = 22 the index
    // is (9 + 7) % 9 = 7, black. The two-colour form has tiles of 3 by 2.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixelColor(x, y,
                              blackAndWhite ? ((x / 3 + y / 2) % 2 ? Qt::white : Qt::black) : colours[(x / 4 + y / 3) % 9]);
    return img;
}

// The largest difference of a single channel over the picture, 0 to 255; alpha is not compared.
// Different sizes answer 999, above any channel difference, so the caller's tolerance check fails
// too and no pixel outside b is read.
int maxDifference(const QImage &a, const QImage &b) {
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size())
        return 999;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())});
        }
    return worst;
}

class Pictures : public ::testing::Test {
  protected:
    QString file(const QString &name) const { return QString::fromStdString(dir_.path()) + name; }
    // Qt saves the picture as PNG and ImageMagick converts it. The suffix goes after the full
    // target name, so p.png is made from p.png.src.png and does not overwrite its own source. The
    // options stand between input and output, where ImageMagick applies them to the image already
    // read.
    QString make(const QImage &src, const QString &name, const QStringList &options = {}) {
        const QString png = file(name + ".src.png");
        EXPECT_TRUE(src.save(png));
        QStringList args{png};
        args << options << file(name);
        EXPECT_TRUE(run(imageMagick(), args));
        return file(name);
    }
    testing_support::TempFolder dir_;
};

} // namespace

TEST_F(Pictures, FormatsOfQtsReaders) {
    const QImage src = source();
    // JPEG loses detail, so a channel may be off by 64. The others must give back the exact
    // values, GIF too, because nine colours fit its palette.
    struct Case {
        const char *name;
        int tolerance;
    } cases[] = {{"p.bmp", 0}, {"p.png", 0}, {"p.gif", 0}, {"p.ico", 0}, {"p.jpg", 64}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QImage img = readPicture(make(src, QString::fromLatin1(c.name)), &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        EXPECT_LE(maxDifference(img, src), c.tolerance);
    }
}

TEST_F(Pictures, PcxPixelByPixel) {
    struct Case {
        const char *name;
        bool blackAndWhite;
        QStringList options;
        int bits; // bits per pixel and planes the file must have
    } cases[] = {
        {"t24.pcx", false, {"-type", "TrueColor"}, 24},
        {"t8.pcx", false, {"-type", "Palette"}, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage src = source(c.blackAndWhite);
        const QString path = make(src, QString::fromLatin1(c.name), c.options);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(128);
        // Byte 3 of a PCX header holds the bits per pixel in one plane, byte 65 the number of
        // planes: 8 x 3 = 24, 8 x 1 = 8. Without this check ImageMagick could write another
        // variant and the case would test the wrong one.
        EXPECT_EQ(static_cast<uint8_t>(head[3]) * static_cast<uint8_t>(head[65]), c.bits);
        QString error;
        const QImage img = readPicture(path, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        EXPECT_EQ(maxDifference(img, src), 0);
    }
    // One bit: ImageMagick writes a two-colour picture as 1 bit when it comes from a palette.
    const QImage bw = source(true);
    const QString gif = make(bw, "bw.gif", {"-colors", "2"});
    const QString pcx1 = file("t1.pcx");
    ASSERT_TRUE(run(imageMagick(), {gif, pcx1}));
    QFile f(pcx1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(128);
    EXPECT_EQ(head[3], 1);
    EXPECT_EQ(head[65], 1);
    QString error;
    const QImage one = readPicture(pcx1, &error);
    ASSERT_FALSE(one.isNull()) << error.toStdString();
    EXPECT_EQ(maxDifference(one, bw), 0);

    // Four bits (ImageMagick writes none): one plane of 4 bits and four planes of 1 bit.
    for (const char *kind : {"pcx4", "pcx4planar"}) {
        SCOPED_TRACE(kind);
        const QString path = file(QString::fromLatin1(kind) + ".pcx");
        // The script writes the PCX file and, beside it, the pixels to expect: one text line per
        // row, one hexadecimal colour per pixel.
        ASSERT_TRUE(run("python3", {PICTURE_TOOLS, kind, path}));
        QFile expected(path + ".expected");
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        const QImage img = readPicture(path, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        int y = 0;
        for (const QByteArray &line : expected.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> cells = line.split(' ');
            ASSERT_EQ(cells.size(), img.width());
            // pixel() answers alpha in the top byte, which the expected values lack, so the mask
            // drops it.
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, cells[x].toUInt(nullptr, 16)) << x << "," << y;
            ++y;
        }
        // The loop walks the expected rows, so an image with more rows would pass without this.
        EXPECT_EQ(y, img.height());
    }
}

TEST_F(Pictures, WmfAtItsOwnSize) {
    const QString path = file("t.wmf");
    ASSERT_TRUE(run("python3", {PICTURE_TOOLS, "wmf", path}));
    QString error;
    const QImage img = readPicture(path, &error);
    ASSERT_FALSE(img.isNull()) << error.toStdString();
    EXPECT_EQ(img.size(), QSize(200, 100));
    // Each channel may differ by up to 39, which leaves room for smoothed edges but keeps red,
    // blue and black apart.
    auto near = [](QRgb p, QColor c) {
        return std::abs(qRed(p) - c.red()) < 40 && std::abs(qGreen(p) - c.green()) < 40 &&
               std::abs(qBlue(p) - c.blue()) < 40;
    };
    EXPECT_TRUE(near(img.pixel(50, 50), Qt::red));   // the rectangle's brush
    EXPECT_TRUE(near(img.pixel(150, 50), Qt::blue)); // the ellipse's brush
    EXPECT_TRUE(near(img.pixel(10, 50), Qt::black)); // the pen on the rectangle's edge
    EXPECT_FALSE(near(img.pixel(112, 12), Qt::blue)); // outside the ellipse, inside its box
    EXPECT_FALSE(near(img.pixel(100, 5), Qt::red));
    EXPECT_TRUE(near(img.pixel(176, 87), Qt::blue));  // the pie: the half from its start to its end
    EXPECT_FALSE(near(img.pixel(192, 87), Qt::blue)); // counter-clockwise
    // The text stands in its colour somewhere below the rectangle.
    int green = 0;
    // Glyph shapes depend on the font at hand, so mostly green pixels are counted over a region
    // instead of testing fixed points.
    for (int y = 88; y < 100; ++y)
        for (int x = 15; x < 60; ++x)
            green += qGreen(img.pixel(x, y)) > 80 && qRed(img.pixel(x, y)) < 80 && qBlue(img.pixel(x, y)) < 80;
    EXPECT_GT(green, 5);
}

TEST_F(Pictures, Refusals) {
    QString error;
    // EMF never loads.
    QFile emf(file("p.emf"));
    ASSERT_TRUE(emf.open(QIODevice::WriteOnly));
    emf.write(QByteArray(88, '\1'));
    emf.close();
    EXPECT_TRUE(readPicture(file("p.emf"), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("Формат EMF не поддерживается: сохраните рисунок в формате BMP, PNG, JPEG или WMF"));

    EXPECT_TRUE(readPicture(file("none.png"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());

    // Cut short: a PCX and a PNG each with half of their bytes.
    const QImage src = source();
    for (const char *name : {"cut.pcx", "cut.png"}) {
        SCOPED_TRACE(name);
        const QString path = make(src, QString::fromLatin1(name), {"-type", "TrueColor"});
        QFile f(path);
        // ReadWrite, because opening with WriteOnly alone would empty the file before its size is
        // halved.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(f.size() / 2);
        f.close();
        error.clear();
        EXPECT_TRUE(readPicture(path, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }

    // Above 64 MiB.
    QFile big(file("big.bmp"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte above the limit is the smallest file that must be refused; resize makes it without
    // writing 64 MiB of data.
    ASSERT_TRUE(big.resize(platform::picture::kMaxFileSize + 1));
    big.close();
    EXPECT_TRUE(readPicture(file("big.bmp"), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("Файл рисунка больше 64 МБ"));

    // Above 16 384 pixels a side, in a small file.
    const QString wide = file("wide.png");
    // At one bit per pixel a row of 16385 pixels takes about 2 KB, so the file stays far below the
    // size limit and the side length is what gets refused.
    QImage line(16385, 1, QImage::Format_Mono);
    line.fill(0);
    ASSERT_TRUE(line.save(wide));
    EXPECT_TRUE(readPicture(wide, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("Рисунок больше 16384 точек по стороне"));
    // A header of 128 bytes and 10 bytes of data. Numbers are little-endian: bytes 8 and 9 give
    // 0x4000 = 16384, and with xmin 0 the width is 16385. Bytes 66 and 67, the bytes per line,
    // give 0x4001 = 16385, in step with the width.
    QByteArray pcx(128 + 10, '\0');
    pcx[0] = 0x0A;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = char(0x00);
    pcx[9] = char(0x40); // xmax 16384: 16385 pixels wide
    pcx[65] = 3;
    pcx[66] = char(0x01);
    pcx[67] = char(0x40);
    EXPECT_TRUE(platform::picture::readPictureData(pcx, "pcx", &error).isNull());
    EXPECT_FALSE(error.isEmpty());

    // The dialog's filter names the formats read and no EMF.
    const QString filter = platform::picture::dialogFilter();
    EXPECT_TRUE(filter.contains("*.pcx"));
    EXPECT_TRUE(filter.contains("*.wmf"));
    EXPECT_FALSE(filter.contains("emf"));
}
