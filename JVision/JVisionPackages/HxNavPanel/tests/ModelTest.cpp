// The navigation panel's settings node: reading old and partial files, writing and reading back,
// the BMP pictures in hex text and the remembered last panel.
#include "HxNavPanelModel.h"
#include "Settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

using namespace hxnav;

namespace {

// Exercises the path from XML text to TNavPanelSettings and back. Doc parses a string,
// ReadNavPanelSettings lays the values it finds over the defaults of a fresh settings object, and
// WriteNavPanelSettings puts them into a node again. On writing, SettingsChanged decides whether
// the looks and the panels go out or just the window's state. Pictures travel inside the XML as
// hex text through ImageToHex and HexToImage. The last panel's ID lives apart from the XML, in a
// registry file that the RegistryHome fixture moves to a temporary folder.
const TGUID kMnemo = TGUID::parse("{11111111-2222-3333-4444-555555555555}");
const TGUID kPanel = TGUID::parse("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

// The node is just a handle into doc, so it is valid only as long as this object lives. If the
// root has another name, child() gives a null node; the "<Other/>" case uses that.
struct Doc {
    pugi::xml_document doc;
    pugi::xml_node node;
    explicit Doc(const char *xml) {
        // ASSERT macros can't be used in a constructor, so a parse error is recorded and the test
        // goes on.
        EXPECT_TRUE(doc.load_string(xml)) << xml;
        node = doc.child("HxNavPanel");
    }
};

// Raw format adds no indentation or line breaks, so comparing two such strings compares element
// order and values alone.
std::string text(const pugi::xml_node &node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// Each colour depends on the position, so a flipped or shifted picture is noticed. Beyond x = 12
// or y = 8 the values pass 255 and qRgb keeps the low byte: x = 15 gives 300, stored as 44.
QImage sampleImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 20, y * 30, 128));
    return img;
}

// Points XDG_CONFIG_HOME at a temporary folder so the test neither reads nor changes the user's
// own settings. The folder is a member, so it outlasts the test body and is removed with the
// fixture.
class RegistryHome : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Has to be saved before the next line overwrites it, since TearDown puts it back.
        old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", old); }
    QTemporaryDir home;
    QByteArray old;
};

} // namespace

TEST(NavPanelModel, NullNodeAndEmptyNodeKeepDefaults) {
    for (const char *xml : {"<Other/>", "<HxNavPanel/>", "<HxNavPanel></HxNavPanel>"}) {
        Doc d(xml);
        // A fresh object for each input; a reused one could pass with values left from the pass
        // before.
        TNavPanelSettings s;
        ReadNavPanelSettings(d.node, s);
        EXPECT_TRUE(s.Visible) << xml; // a new project shows the panel
        EXPECT_FALSE(s.ShowAlarms);
        EXPECT_EQ(s.DockType, dtBottom);
        EXPECT_EQ(s.PanelLeft, 0);
        EXPECT_EQ(s.PanelTop, 0);
        // The literal doesn't fit a signed int, so both sides are cast to int32_t to compare the
        // same bits.
        EXPECT_EQ(int32_t(s.Color), int32_t(0x8000000F));
        EXPECT_EQ(s.Height, 25);
        EXPECT_EQ(s.Width, 638);
        EXPECT_EQ(s.RowCount, 1);
        EXPECT_EQ(s.Spacing, 2);
        EXPECT_EQ(s.ImageType, ptStretch);
        EXPECT_EQ(s.Font.Name, QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(s.Font.Size, 8);
        EXPECT_EQ(s.Panels.Count(), 0);
        EXPECT_TRUE(s.Image.isNull());
    }
}

TEST(NavPanelModel, MissingColourKeepsDockingAndRows) {
    // There is no Color element here, and the booleans come in three spellings: "false", "1" and
    // "TRUE".
    Doc d("<HxNavPanel><Visible>false</Visible><ShowAlarms>1</ShowAlarms><PanelLeft>40</PanelLeft>"
          "<PanelTop>-7</PanelTop><DockType>2</DockType><RowCount>3</RowCount><Flat>TRUE</Flat></HxNavPanel>");
    TNavPanelSettings s;
    ReadNavPanelSettings(d.node, s);
    EXPECT_FALSE(s.Visible);
    EXPECT_TRUE(s.ShowAlarms);
    EXPECT_EQ(s.PanelLeft, 40);
    EXPECT_EQ(s.PanelTop, -7);
    EXPECT_EQ(s.DockType, dtTop);
    EXPECT_EQ(s.RowCount, 3);
    EXPECT_TRUE(s.Flat);
    EXPECT_EQ(int32_t(s.Color), int32_t(0x8000000F));
}

// Reading doesn't clamp, so code that uses the settings must cope with zero rows, negative widths
// and unknown layouts or actions itself.
TEST(NavPanelModel, ValuesOutsideTheDialogRangesAreTakenAsRead) {
    Doc d("<HxNavPanel><RowCount>0</RowCount><Width>-5</Width><Spacing>5000</Spacing><DefaultIndex>17</DefaultIndex>"
          "<Layout>9</Layout><Panels><Panel><Name>P</Name><Buttons><Button><Width>-3</Width><Action>7</Action>"
          "</Button></Buttons></Panel></Panels></HxNavPanel>");
    TNavPanelSettings s;
    ReadNavPanelSettings(d.node, s);
    EXPECT_EQ(s.RowCount, 0);
    EXPECT_EQ(s.Width, -5);
    EXPECT_EQ(s.Spacing, 5000);
    // Index 17 is kept although there is one panel, so it has to be checked against Panels.Count()
    // before use.
    EXPECT_EQ(s.DefaultIndex, 17);
    EXPECT_EQ(s.Layout, 9);
    ASSERT_EQ(s.Panels.Count(), 1);
    EXPECT_EQ(s.Panels[0]->Buttons[0]->Width, -3);
    EXPECT_EQ(s.Panels[0]->Buttons[0]->Action, 7);
}

TEST(NavPanelModel, MalformedValuesKeepDefaultsAndReadingGoesOn) {
    // A malformed Color no longer hides the rest; a malformed panel ID gets a fresh one; old buttons
    // without AutoWidth, Attached, Width or DestMnemoID get the defaults.
    Doc d("<HxNavPanel><Color>red</Color><Height>30</Height><Visible>maybe</Visible>"
          "<Image></Image><ImageType>0</ImageType>"
          "<Panels><Comment/><Panel><Name>Первая</Name><ID>{not-a-guid}</ID><Buttons>"
          "<Button><Caption>A</Caption><DestMnemoID>{11111111-2222-3333-4444-555555555555}</DestMnemoID></Button>"
          "<Spacer/>"
          "<Button><Caption>B</Caption><Width>80</Width><AutoWidth>False</AutoWidth><Attached>0</Attached>"
          "<DestNavPanID>{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}</DestNavPanID><Glyph>ZZ</Glyph>"
          "<Action>2</Action><ProgName>bin/tool</ProgName><ParStr>-a \"b c\"</ParStr><ProjectFile>True</ProjectFile>"
          "<CR>true</CR></Button>"
          "</Buttons></Panel>"
          "<Panel><ID>{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}</ID></Panel></Panels></HxNavPanel>");
    TNavPanelSettings s;
    ReadNavPanelSettings(d.node, s);
    EXPECT_EQ(int32_t(s.Color), int32_t(0x8000000F));
    EXPECT_EQ(s.Height, 30);
    // "maybe" is no boolean, so the default stays.
    EXPECT_TRUE(s.Visible);
    // The default is ptStretch, so ptTiled shows that the stored 0 was really read.
    EXPECT_EQ(s.ImageType, ptTiled); // an empty Image no longer drops the stored placement
    // Panels has three child elements; Comment is not a Panel and is skipped. Spacer is passed
    // over the same way among the buttons.
    ASSERT_EQ(s.Panels.Count(), 2);
    const TNavPan *p = s.Panels[0];
    EXPECT_EQ(p->Name, QStringLiteral("Первая"));
    // The replacement must be neither null nor the ID of the other panel, because buttons name
    // their target panel by ID.
    EXPECT_NE(p->ID, NullGUID);
    EXPECT_NE(p->ID, kPanel);
    ASSERT_EQ(p->Buttons.Count(), 2);
    const TNavBut *a = p->Buttons[0];
    EXPECT_EQ(a->Caption, QStringLiteral("A"));
    EXPECT_EQ(a->Width, 60);
    EXPECT_EQ(a->DestMnemoID, kMnemo);
    EXPECT_TRUE(a->AutoWidth);
    EXPECT_TRUE(a->Attached);
    EXPECT_EQ(a->DestNavPanID, NullGUID);
    const TNavBut *b = p->Buttons[1];
    EXPECT_EQ(b->Width, 80);
    // The first button's mnemo ID must not carry over to the second, which has none.
    EXPECT_EQ(b->DestMnemoID, NullGUID);
    EXPECT_FALSE(b->AutoWidth);
    EXPECT_FALSE(b->Attached);
    // The file spells this ID in lower case; it must still equal the upper-case constant.
    EXPECT_EQ(b->DestNavPanID, kPanel);
    // "ZZ" is not hex, so there is no glyph, yet the elements after it are still read.
    EXPECT_TRUE(b->Glyph.isNull());
    EXPECT_EQ(b->Action, actRun);
    EXPECT_EQ(b->ProgName, QStringLiteral("bin/tool"));
    EXPECT_EQ(b->ParStr, QStringLiteral("-a \"b c\""));
    EXPECT_TRUE(b->ProjectFile);
    EXPECT_TRUE(b->CR);
    EXPECT_EQ(s.Panels[1]->ID, kPanel);
    EXPECT_EQ(s.Panels[1]->Name, QStringLiteral("Панель"));
    EXPECT_EQ(s.Panels[1]->Buttons.Count(), 0);
}

// SettingsChanged stays false here, so the visibility, position and docking are written while the
// file's colour and panels survive, even though s holds another colour and no panels.
TEST(NavPanelModel, WriteWithoutDialogKeepsTheLooksOfTheFile) {
    Doc d("<HxNavPanel><Color>255</Color><Panels><Panel><Name>Old</Name></Panel></Panels></HxNavPanel>");
    TNavPanelSettings s;
    s.Visible = false;
    s.PanelLeft = 12;
    s.Color = 0x00FF00;
    // The dock type comes from the argument, not from s.DockType, which is still dtBottom here;
    // the file gets 2.
    WriteNavPanelSettings(d.node, s, dtTop);
    EXPECT_STREQ(d.node.child("Visible").text().get(), "False");
    EXPECT_STREQ(d.node.child("PanelLeft").text().get(), "12");
    EXPECT_STREQ(d.node.child("DockType").text().get(), "2");
    EXPECT_STREQ(d.node.child("Color").text().get(), "255");
    EXPECT_STREQ(d.node.child("Panels").child("Panel").child("Name").text().get(), "Old");
    // Looks the file lacked are not added either.
    EXPECT_FALSE(d.node.child("RowCount"));
}

TEST(NavPanelModel, WriteAfterDialogReadBackWriteAgainIsIdentical) {
    TNavPanelSettings s;
    // Without this flag the looks and panels below would not be written and the comparison would
    // have nothing to read back.
    s.SettingsChanged = true;
    s.Color = 0x123456;
    s.Height = 50;
    s.Width = 700;
    s.RowCount = 2;
    s.Flat = true;
    s.Transparent = true;
    s.Font.Name = QStringLiteral("Tahoma");
    s.Font.Size = 11;
    s.Font.Charset = 204;
    s.Font.Color = 0x0000FF;
    s.Font.Style = TFont::fsBold | TFont::fsStrikeOut;
    s.Layout = 2;
    s.Spacing = -4;
    s.Image = sampleImage(7, 5);
    s.ImageType = ptCenter;
    for (int i = 0; i < 2; ++i) {
        // No ID is set here; the one the panel has after Add() must come back unchanged.
        TNavPan *p = s.Panels.Add();
        p->Name = QStringLiteral("Панель %1").arg(i + 1);
        for (int j = 0; j < 2; ++j) {
            TNavBut *b = p->Buttons.Add();
            // The characters <, & and > check that text is escaped on writing and restored on
            // reading.
            b->Caption = QStringLiteral("Кнопка <%1&%2>").arg(i).arg(j);
            b->Hint = QStringLiteral("hint");
            b->Width = 90 + j;
            b->DestMnemoID = kMnemo;
            // One button of each panel has no target panel and the other has one, so both forms of
            // the ID make the round trip.
            b->DestNavPanID = j ? kPanel : NullGUID;
            b->AutoWidth = j == 0;
            b->Attached = j == 0;
            b->CR = j == 1;
            b->Action = actRunClose;
            b->ProgName = QStringLiteral("/usr/bin/true");
            b->ParStr = QStringLiteral("x y");
            b->ProjectFile = true;
            if (j == 1)
                b->Glyph = sampleImage(16, 16);
        }
    }
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("HxNavPanel");
    WriteNavPanelSettings(node, s, dtBottom);

    TNavPanelSettings r;
    ReadNavPanelSettings(node, r);
    EXPECT_EQ(r.Color, s.Color);
    EXPECT_EQ(r.Font.Name, s.Font.Name);
    EXPECT_EQ(r.Font.Charset, 204);
    EXPECT_EQ(r.Font.Style, s.Font.Style);
    EXPECT_EQ(r.Spacing, -4);
    EXPECT_EQ(r.ImageType, ptCenter);
    // QImage's comparison fails for different pixel formats, and the BMP reader may choose another
    // one, so the picture is converted first.
    EXPECT_EQ(r.Image.convertToFormat(QImage::Format_RGB32), s.Image);
    ASSERT_EQ(r.Panels.Count(), 2);
    EXPECT_EQ(r.Panels[1]->ID, s.Panels[1]->ID);
    EXPECT_EQ(r.Panels[1]->Buttons[0]->Caption, s.Panels[1]->Buttons[0]->Caption);
    EXPECT_EQ(r.Panels[1]->Buttons[1]->DestNavPanID, kPanel);
    EXPECT_FALSE(r.Panels[1]->Buttons[1]->Glyph.isNull());

    // Set again for the second write, which must include the looks and panels too.
    r.SettingsChanged = true;
    pugi::xml_document again;
    pugi::xml_node node2 = again.append_child("HxNavPanel");
    WriteNavPanelSettings(node2, r, dtBottom);
    // Equal text also covers fields not compared one by one above, such as the buttons' Hint,
    // ProgName and CR.
    EXPECT_EQ(text(node2), text(node));
    // Written a second time into the same node: the panels are replaced, not appended.
    WriteNavPanelSettings(node2, r, dtBottom);
    EXPECT_EQ(text(node2), text(node));
    EXPECT_STREQ(node.child("Visible").text().get(), "True");
    EXPECT_EQ(std::string(node.child("Panels").child("Panel").child("ID").text().get()),
              s.Panels[0]->ID.toStdString());
}

TEST(NavPanelModel, PictureHexIsAValidBmp) {
    const QString hex = ImageToHex(sampleImage(9, 4));
    ASSERT_FALSE(hex.isEmpty());
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_TRUE(hex.startsWith(QStringLiteral("424D"))); // "BM"
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "BMP");
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(9, 4));
    // The far corner shows up flipped rows: pixel 8,3 has red 160 and green 90, while row 0 would
    // have green 0.
    EXPECT_EQ(back.pixel(8, 3), sampleImage(9, 4).pixel(8, 3));

    // python3 reads the file header: the size it states is the size of the data, pixels at the offset.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("p.bmp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the data, so python3 sees the whole file.
    f.close();
    QProcess py;
    // Bytes 2 to 13 hold the file size, a reserved field and the pixel offset; bytes 14 to 29 hold
    // the info header's size, width, height, planes and bits per pixel. The height may be negative
    // for rows stored top down, hence abs(h).
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import struct,sys\nd=open(sys.argv[1],'rb').read()\n"
                             "assert d[:2]==b'BM'\nsize,_,off=struct.unpack('<IIi',d[2:14])\n"
                             "hdr,w,h,planes,bpp=struct.unpack('<IiiHH',d[14:30])\n"
                             "assert size==len(d) and off<len(d) and planes==1\nprint(w,abs(h),bpp)"),
              f.fileName()});
    // Waits without a time limit, and fails if python3 can't be started.
    ASSERT_TRUE(py.waitForFinished(-1));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // The bit depth is left open; the space after 4 keeps a height such as 40 from matching.
    EXPECT_TRUE(py.readAllStandardOutput().startsWith("9 4 ")) << "python3 header";
}

TEST(NavPanelModel, HexThatIsNoPictureGivesNone) {
    // Starts with a real picture, so the first failed call has to clear it for isNull() to hold.
    QImage img = sampleImage(2, 2);
    // No text, text that is not hex, a bare "BM" with one more byte, and ten bytes without the BMP
    // signature.
    for (const char *t : {"", "ZZ", "424D00", "00112233445566778899"}) {
        EXPECT_FALSE(HexToImage(QString::fromLatin1(t), img)) << t;
        EXPECT_TRUE(img.isNull()) << t;
    }
    // A header asking for a huge image is refused by the reader's limit rather than allocated.
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // BMP numbers are little-endian: 60000 is 0xEA60 and is stored as 60 EA 00 00.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    // 60000 x 60000 pixels at 4 bytes each would need 14.4 GB.
    put32(18, 60000);
    put32(22, 60000);
    bmp[26] = 1;
    bmp[28] = 32;
    EXPECT_FALSE(HexToImage(QString::fromLatin1(bmp.toHex().toUpper()), img));
}

TEST_F(RegistryHome, LastLoadedPanelIdKeptWhenNoneIsWritten) {
    // The temporary folder holds no value yet, and a missing value reads as the null ID.
    EXPECT_EQ(ReadLastLoadedNavPanelID(), NullGUID);
    WriteLastLoadedNavPanelID(kPanel);
    EXPECT_EQ(ReadLastLoadedNavPanelID(), kPanel);
    const QString file = QDir(home.path()).filePath(QStringLiteral("VERAN/registry.ini"));
    ASSERT_TRUE(QFile::exists(file));
    // A panel window destroyed with no current panel writes nothing: the value stays.
    EXPECT_EQ(ReadLastLoadedNavPanelID(), kPanel);
    {
        // The inner block closes the key after sync(), so the next read finds the changed value in
        // the store.
        platform::RegistryKey key(QStringLiteral("Software\\VERAN\\JVision"));
        key.writeString(QStringLiteral("LastLoadedNavPanelID"), QStringLiteral("garbage"));
        key.sync();
    }
    // Text that is no GUID reads like a missing value instead of failing.
    EXPECT_EQ(ReadLastLoadedNavPanelID(), NullGUID);
}
