// The hexadecimal forms, the variant readers, the file list, font comparison and ControlInRect.
#include "MiscFunc.h"

#include "TempProject.h"

#include <QBuffer>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

TEST(MiscFunc, HexTextOfBytesAndBack) {
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x7F, 0xA5};
    EXPECT_EQ(DataToString(bytes, 2), QStringLiteral("0AFF"));
    EXPECT_EQ(DataToString(bytes + 2, 3), QStringLiteral("007FA5"));
    EXPECT_EQ(DataToString(bytes, 0), QString());
    EXPECT_EQ(DataToString(nullptr, 4), QString());

    struct Case {
        const char *text;
        int size;
        int result;
        std::vector<unsigned char> written;
    } cases[] = {
        {"0aff", 8, 2, {0x0A, 0xFF}},
        {"0AfF1", 8, 2, {0x0A, 0xFF}}, // five characters: the odd last one is ignored
        {"0AFF", 1, 1, {0x0A}},        // at most size bytes
        {"", 8, 0, {}},
        {"0AZZ", 8, -1, {0x0A}},       // a pair that is not hexadecimal fails
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char out[8] = {};
        EXPECT_EQ(StringToData(QString::fromLatin1(c.text), out, c.size), c.result);
        for (size_t i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(out[i], c.written[i]);
    }
    EXPECT_EQ(StringToData(QStringLiteral("00"), nullptr, 1), -1);
}

TEST(MiscFunc, MemoryStreams) {
    QByteArray data("\x01\x02\xfe", 3);
    QBuffer in(&data);
    in.open(QIODevice::ReadWrite);
    in.seek(2);
    EXPECT_EQ(MemStreamToString(in), QStringLiteral("0102FE"));
    EXPECT_EQ(in.pos(), 3);

    QBuffer empty;
    empty.open(QIODevice::ReadWrite);
    EXPECT_EQ(MemStreamToString(empty), QString());

    QBuffer out;
    out.open(QIODevice::ReadWrite);
    out.write("old contents");
    StringToMemStream(QStringLiteral("c0fFee1"), out);
    EXPECT_EQ(out.buffer(), QByteArray("\xc0\xff\xee", 3));
    EXPECT_EQ(out.pos(), 0);

    StringToMemStream(QString(), out);
    EXPECT_EQ(out.size(), 0);

    // A bad pair raises; the stream keeps its new size and the bytes before the pair.
    QBuffer bad;
    EXPECT_THROW(StringToMemStream(QStringLiteral("41xx43"), bad), EConvertError);
    EXPECT_EQ(bad.buffer().size(), 3);
    EXPECT_EQ(bad.buffer().at(0), 'A');
}

TEST(MiscFunc, VariantReaders) {
    EXPECT_EQ(OleVariantToString(QVariant()), QString());
    EXPECT_EQ(OleVariantToString(QVariant(QString())), QString());
    EXPECT_EQ(OleVariantToString(QVariant(QStringLiteral("текст"))), QStringLiteral("текст"));

    struct Case {
        QVariant value;
        bool result;
    } cases[] = {
        {QVariant(), false},
        {QVariant(QStringLiteral("false")), false},
        {QVariant(QStringLiteral("TRUE")), true},
        {QVariant(QStringLiteral("1")), true},
        {QVariant(QStringLiteral("0")), false},
        {QVariant(QStringLiteral("-2.5")), true},
        {QVariant(true), true},
        {QVariant(0), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OleVariantToBoolean(c.value), c.result) << c.value.toString().toStdString();
    EXPECT_THROW(OleVariantToBoolean(QVariant(QStringLiteral("да"))), EConvertError);
    EXPECT_THROW(OleVariantToBoolean(QVariant(QString(""))), EConvertError);
}

TEST(MiscFunc, FilesInFolderByExtension) {
    testing_support::TempFolder dir;
    for (const char *name : {"a.bmp", "B.BMP", "c.png", "d.txt", ".hidden.bmp", "noext"})
        QFile(QString::fromStdString(dir.file(name))).open(QIODevice::WriteOnly);
    QDir().mkpath(QString::fromStdString(dir.file("folder.bmp")));
    QFile ro(QString::fromStdString(dir.file("ro.png")));
    ro.open(QIODevice::WriteOnly);
    ro.close();
    ro.setPermissions(QFile::ReadOwner);

    QStringList list{QStringLiteral("stale")};
    GetFilesInFolder(QString::fromStdString(dir.path()), {".bmp", ".png"}, list);
    list.sort();
    EXPECT_EQ(list, (QStringList{".hidden.bmp", "B.BMP", "a.bmp", "c.png", "ro.png"}));

    GetFilesInFolder(QString::fromStdString(dir.path()), {".bmp"}, list, Qt::CaseSensitive);
    list.sort();
    EXPECT_EQ(list, (QStringList{".hidden.bmp", "a.bmp"}));
}

namespace {
struct Font {
    int Charset = 1;
    int Color = 0;
    QString Name = "Arial";
    int Size = 8;
    int Style = 0;
};
} // namespace

TEST(MiscFunc, EqualFonts) {
    Font a, b;
    EXPECT_TRUE(EqualFonts(&a, &b));
    EXPECT_FALSE(EqualFonts<Font>(&a, nullptr));
    b.Name = "arial"; // the face name is compared with its letter case
    EXPECT_FALSE(EqualFonts(&a, &b));
    b = a;
    b.Charset = 204;
    EXPECT_FALSE(EqualFonts(&a, &b));
    b = a;
    b.Style = 1;
    EXPECT_FALSE(EqualFonts(&a, &b));
}

TEST(MiscFunc, ControlInRect) {
    QWidget parent;
    QWidget control(&parent);
    control.setGeometry(10, 20, 30, 40); // right edge 40, bottom edge 60
    QRect part;

    EXPECT_TRUE(ControlInRect(&control, QRect(0, 0, 100, 100), part)); // wholly inside
    EXPECT_EQ(part.left(), 0);
    EXPECT_EQ(part.top(), 0);
    EXPECT_EQ(part.right(), 30);
    EXPECT_EQ(part.bottom(), 40);

    EXPECT_TRUE(ControlInRect(&control, QRect(20, 30, 10, 10), part)); // a piece in the middle
    EXPECT_EQ(part.left(), 10);
    EXPECT_EQ(part.top(), 10);
    EXPECT_EQ(part.right(), 20);
    EXPECT_EQ(part.bottom(), 20);

    EXPECT_TRUE(ControlInRect(&control, QRect(40, 20, 10, 10), part)); // touching its right edge
    EXPECT_FALSE(ControlInRect(&control, QRect(50, 20, 10, 10), part)); // wholly to the right
}
