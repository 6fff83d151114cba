// The component text reader and writer: hand-written texts back byte for byte, the tree they
// give, the bounds on damaged texts, the picture data, and Free Pascal's converters as an
// independent reader of everything the writer produces.
#include "Platform/ComponentText/ComponentText.h"
#include "Platform/ComponentText/Graphic.h"
#include "ObjectTextCheck.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace ct = platform::componenttext;

namespace {

// Draws a small white picture with a red rectangle and returns it encoded in the given format. A
// failed save is reported through EXPECT_TRUE, but the function still returns whatever was
// written.
std::string imageBytes(const char *format, int w = 40, int h = 30) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(5, 5, w / 2, h / 2, Qt::red);
    // Painting has to end before the image is saved, while the painter no longer holds it.
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buf, format)) << format;
    return out.toStdString();
}

std::string hex(std::string_view bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    // Iterating as unsigned char keeps b >> 4 within 0 to 15; a negative char would index outside
    // the digit table.
    for (unsigned char b : bytes) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

// Picture.Data as the class library lays it out: 32 bytes a line, the brace after the last.
std::string pictureProperty(std::string_view data, const std::string &indent) {
    std::string s = indent + "Picture.Data = {";
    // substr shortens the last piece by itself: 70 bytes give lines of 32, 32 and 6. Very short
    // values are laid out differently, with the braces on the property's own line as in "Small =
    // {0102FF}", so this helper suits long data such as image files.
    for (size_t pos = 0; pos < data.size(); pos += 32)
        s += "\r\n" + indent + "  " + hex(data.substr(pos, 32));
    return s + "}\r\n";
}

// Builds the length prefix separately from encodeGraphic, so the expected bytes do not come from
// the code being tested. 65536 gives 00 00 01 00.
std::string le32(uint32_t n) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
}

// The name's size goes into a single byte, so names must stay below 256 characters. The name is
// not checked, which lets the tests build data with unknown classes.
std::string classed(const std::string &name, const std::string &rest) {
    return std::string(1, static_cast<char>(name.size())) + name + rest;
}

// Texts in the layout of the class library's writer.
std::vector<std::pair<std::string, std::string>> handTexts() {
    // Pairs of a label for failure messages and a text. TreeOfTheText takes entries 0 and 1 by
    // position, so further texts belong after those two.
    std::vector<std::pair<std::string, std::string>> t;
    // The numeric codes in Hint spell "выбор", #39 is a quote and #13#10 a line break. Caption has
    // 68 characters, so it is split into 64 and 4, and starts on its own line.
    t.push_back({"strings and sets",
                 "object Image: TImage\r\n"
                 "  Left = 0\r\n"
                 "  Top = -11\r\n"
                 "  Hint = 'abc'#1074#1099#1073#1086#1088' '#39'q'#39#13#10'x'\r\n"
                 "  Caption = \r\n"
                 "    '0123456789012345678901234567890123456789012345678901234567890123' +\r\n"
                 "    '4567'\r\n"
                 "  Anchors = [akLeft, akTop, akRight]\r\n"
                 "  Align = alClient\r\n"
                 "  Empty = ''\r\n"
                 "  None = []\r\n"
                 "  Color = $00FFEEDD\r\n"
                 "end\r\n"});
    // Covers nesting of each sort: a list mixing strings with a number, a collection whose second
    // item has no properties, an inline object two levels down with a child position, and a
    // component without a name.
    t.push_back({"nested objects, lists, collections",
                 "object Form1: TForm\r\n"
                 "  Width = 640\r\n"
                 "  Font.Height = -11\r\n"
                 "  Items.Strings = (\r\n"
                 "    'one'\r\n"
                 "    #1044#1074#1072\r\n"
                 "    3)\r\n"
                 "  Columns = <\r\n"
                 "    item\r\n"
                 "      Width = 10\r\n"
                 "      Title.Caption = 'A'\r\n"
                 "    end\r\n"
                 "    item\r\n"
                 "    end>\r\n"
                 "  NoItems = <>\r\n"
                 "  NoList = ()\r\n"
                 "  object Panel1: TPanel\r\n"
                 "    Left = 8\r\n"
                 "    inline Frame1: TFrame1 [1]\r\n"
                 "      Small = {0102FF}\r\n"
                 "    end\r\n"
                 "  end\r\n"
                 "  inherited Label1: TLabel\r\n"
                 "  end\r\n"
                 "  object TTimer\r\n"
                 "  end\r\n"
                 "end\r\n"});
    const std::string bmp = imageBytes("BMP"), jpg = imageBytes("JPG"), ico = imageBytes("ICO", 16, 16);
    // Bitmap and JPEG data carry the length after the class name, the icon does not, matching what
    // encodeGraphic writes for these formats.
    const std::pair<const char *, std::string> pics[] = {
        {"TBitmap", classed("TBitmap", le32(static_cast<uint32_t>(bmp.size())) + bmp)},
        {"TJPEGImage", classed("TJPEGImage", le32(static_cast<uint32_t>(jpg.size())) + jpg)},
        {"TIcon", classed("TIcon", ico)},
    };
    // Ordinary properties stand before and after the picture, so the reader must also resume
    // correctly after the closing brace.
    for (const auto &[name, data] : pics)
        t.push_back({std::string("picture ") + name, "object Image: TImage\r\n"
                                                     "  Left = 0\r\n"
                                                     "  Top = 0\r\n"
                                                     "  Width = 40\r\n"
                                                     "  Height = 30\r\n"
                                                     "  AutoSize = True\r\n" +
                                                         pictureProperty(data, "  ") +
                                                         "  Proportional = True\r\n"
                                                         "end\r\n"});
    return t;
}

// The order index of collection items ("item [2]"), which the class library writes; Free
// Pascal's reader does not know it, so it stays out of that check.
const std::string kItemIndexText = "object Form1: TForm\r\n"
                                   "  Columns = <\r\n"
                                   "    item [2]\r\n"
                                   "      Width = 1\r\n"
                                   "    end>\r\n"
                                   "end\r\n";

TEST(ComponentText, HandWrittenTextsBackByteForByte) {
    auto texts = handTexts();
    texts.push_back({"item index", kItemIndexText});
    // The index is kept without its brackets: "item [2]" gives "2".
    EXPECT_EQ(ct::read(kItemIndexText).find("Columns")->value.items[0].index, "2");
    for (const auto &[what, text] : texts) {
        ct::Object o = ct::read(text);
        // Byte equality is the strict check: blanks, string splits, number spelling and line ends
        // all have to survive the trip through the tree.
        EXPECT_EQ(ct::write(o), text) << what;
        // Reading the written text again gives the same tree.
        EXPECT_EQ(ct::read(ct::write(o)), o) << what;
    }
}

TEST(ComponentText, TreeOfTheText) {
    const auto texts = handTexts();
    ct::Object a = ct::read(texts[0].second);
    EXPECT_EQ(a.kind, ct::Object::Kind::Object);
    EXPECT_EQ(a.name, "Image");
    EXPECT_EQ(a.className, "TImage");
    // Lower case on purpose: the text says "Top", and find ignores case.
    EXPECT_EQ(a.find("top")->value.toInt(), -11);
    EXPECT_EQ(a.find("Hint")->value.kind, ct::Value::Kind::String);
    EXPECT_EQ(a.find("Hint")->value.text, "abcвыбор 'q'\r\nx");
    // The 64 and 4 character pieces are joined again, and the " +" and line break between them
    // leave no trace in the value.
    EXPECT_EQ(a.find("Caption")->value.text.size(), 68u);
    EXPECT_EQ(a.find("Anchors")->value.elements, (std::vector<std::string>{"akLeft", "akTop", "akRight"}));
    EXPECT_EQ(a.find("Align")->value.kind, ct::Value::Kind::Identifier);
    EXPECT_EQ(a.find("Color")->value.toInt(), 0x00FFEEDD);

    ct::Object f = ct::read(texts[1].second);
    const ct::Value &items = f.find("Items.Strings")->value;
    // ASSERT rather than EXPECT, because the lines below index into the list and must not run if
    // it is shorter.
    ASSERT_EQ(items.list.size(), 3u);
    EXPECT_EQ(items.list[1].text, "Два");
    EXPECT_EQ(items.list[2].toInt(), 3);
    const ct::Value &cols = f.find("Columns")->value;
    ASSERT_EQ(cols.items.size(), 2u);
    // A dotted name stays one property name and is not turned into a nested object.
    EXPECT_EQ(cols.items[0].properties[1].name, "Title.Caption");
    EXPECT_TRUE(cols.items[1].index.empty());
    ASSERT_EQ(f.children.size(), 3u);
    EXPECT_EQ(f.children[0].children[0].kind, ct::Object::Kind::Inline);
    EXPECT_EQ(f.children[0].children[0].position, "1");
    // Binary values hold raw bytes, not hex digits. The plain literal works here because none of
    // the three bytes is zero.
    EXPECT_EQ(f.children[0].children[0].find("Small")->value.text, std::string("\x01\x02\xFF"));
    EXPECT_EQ(f.children[1].kind, ct::Object::Kind::Inherited);
    EXPECT_TRUE(f.children[2].name.empty());
    EXPECT_EQ(f.children[2].className, "TTimer");

    // Other layouts read the same: LF line ends, "''" for a quote, pieces that touch, blanks.
    ct::Object b = ct::read("object  Image :TImage\n Hint='abc'#1074 +\n #1099#1073#1086#1088' '#39'q'''#13#10'x'\n"
                            "Top=-11 end");
    // Gives the same Hint as the first hand text. Here the opening quote comes from #39 and the
    // closing one from the doubled quote inside 'q''', while the + joins pieces across a line end.
    EXPECT_EQ(b.find("Hint")->value.text, "abcвыбор 'q'\r\nx");
}

TEST(ComponentText, WriterLayoutOfNewValues) {
    ct::Object o;
    o.name = "Image";
    o.className = "TImage";
    o.set("Left", ct::Value::integer(0));
    o.set("Hint", ct::Value::string(std::string(70, 'a') + "я'"));
    o.set("Small", ct::Value::binary("\x01\x02"));
    // Setting Left again replaces the value where it stands, so the expected text has Left = 5 as
    // its first property and no second Left.
    o.set("Left", ct::Value::integer(5));
    // Hint has 72 characters: 64 on the first line, then six letters, "я" as #1103 and the quote
    // as #39. The two binary bytes fit on the property's own line.
    EXPECT_EQ(ct::write(o), "object Image: TImage\r\n"
                            "  Left = 5\r\n"
                            "  Hint = \r\n"
                            "    'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +\r\n"
                            "    'aaaaaa'#1103#39\r\n"
                            "  Small = {0102}\r\n"
                            "end\r\n");
}

TEST(ComponentText, DamagedTextsRefused) {
    std::string deep;
    // 40 levels exceed the default maxDepth of 32. The same number of "end" lines follows, so the
    // text is balanced and its depth is the only reason to refuse it.
    for (int i = 0; i < 40; ++i)
        deep += "object A" + std::to_string(i) + ": TPanel\r\n";
    for (int i = 0; i < 40; ++i)
        deep += "end\r\n";
    // Forty lists inside a single object show that lists count towards the depth as well, not just
    // objects.
    std::string deepList = "object A: TA\r\n  L = ";
    for (int i = 0; i < 40; ++i)
        deepList += "(";
    deepList += std::string(40, ')') + "\r\nend\r\n";
    const std::pair<const char *, std::string> bad[] = {
        {"odd hex", "object I: TImage\r\n  Picture.Data = {010}\r\nend\r\n"},
        {"not hex", "object I: TImage\r\n  Picture.Data = {01G0}\r\nend\r\n"},
        {"depth 40 objects", deep},
        {"depth 40 lists", deepList},
        {"no end", "object I: TImage\r\n  Left = 0\r\n"},
        {"open string", "object I: TImage\r\n  Hint = 'abc\r\nend\r\n"},
        {"bad code", "object I: TImage\r\n  Hint = #70000\r\nend\r\n"},
        {"no value", "object I: TImage\r\n  Left = \r\nend\r\n"},
        {"text after", "object I: TImage\r\nend\r\nobject J: TImage\r\nend\r\n"},
        {"not an object", "Left = 0\r\n"},
        {"empty", ""},
        {"bad number", "object I: TImage\r\n  Left = 12ab\r\nend\r\n"},
        {"dangling plus", "object I: TImage\r\n  Hint = 'a' + 3\r\nend\r\n"},
    };
    // Each text must raise ct::Error itself; any other exception type fails the expectation too.
    for (const auto &[what, text] : bad)
        EXPECT_THROW(ct::read(text), ct::Error) << what;
    // Depth 32 is the limit: 31 nested objects read.
    std::string ok;
    for (int i = 0; i < 32; ++i)
        ok += "object A: TPanel\r\n";
    for (int i = 0; i < 32; ++i)
        ok += "end\r\n";
    // Counting the outermost object, 32 levels are accepted. Wrapping the same text in one more
    // object makes 33, which is refused, so the two lines pin the limit from both sides.
    EXPECT_NO_THROW(ct::read(ok));
    EXPECT_THROW(ct::read(ok.substr(0, 0) + "object A: TPanel\r\n" + ok + "end\r\n"), ct::Error);
    // The size bound, with a small limit in place of 64 MiB.
    ct::Limits small;
    // The first text below is 23 bytes long and is refused. The second is exactly 20 and is read,
    // so the limit itself is still allowed. It also shows that a blank can stand in place of the
    // line break before "end".
    small.maxTextBytes = 20;
    EXPECT_THROW(ct::read("object I: TImage\r\nend\r\n", small), ct::Error);
    EXPECT_NO_THROW(ct::read("object I: TImage end", small));
}

// Encodes each format, compares the result with bytes put together by hand, and decodes it back.
// After that come layouts that encodeGraphic does not write but decodeGraphic accepts, and data
// that has to be refused.
TEST(Graphic, PictureDataBothWays) {
    const std::string bmp = imageBytes("BMP"), jpg = imageBytes("JPG"), png = imageBytes("PNG"),
                      ico = imageBytes("ICO", 16, 16), gif = "GIF89a" + std::string(20, '\0');
    // One file with what encodeGraphic should make of it; length says whether the four length
    // bytes are expected after the class name.
    struct Case {
        std::string file;
        ct::ImageFormat format;
        const char *cls;
        bool length;
    };
    const Case cases[] = {
        {bmp, ct::ImageFormat::Bmp, "TBitmap", true},      {jpg, ct::ImageFormat::Jpeg, "TJPEGImage", true},
        {png, ct::ImageFormat::Png, "TPngImage", true},    {ico, ct::ImageFormat::Ico, "TIcon", false},
        {gif, ct::ImageFormat::Gif, "TGIFImage", true},
    };
    for (const Case &c : cases) {
        const std::string data = ct::encodeGraphic(c.file);
        const std::string expected = classed(c.cls, (c.length ? le32(static_cast<uint32_t>(c.file.size())) : "") + c.file);
        // Compares the start in hex first, so a wrong class name or length shows up readably in
        // the failure message; the next line compares everything.
        EXPECT_EQ(hex(data.substr(0, 40)), hex(expected.substr(0, 40))) << c.cls;
        EXPECT_EQ(data, expected) << c.cls;
        ct::Graphic g = ct::decodeGraphic(data);
        EXPECT_EQ(g.className, c.cls);
        EXPECT_EQ(g.format, c.format) << c.cls;
        EXPECT_EQ(g.file, c.file) << c.cls;
    }
    // Stored without the length, or with trailing bytes after it; the older PNG class name.
    EXPECT_EQ(ct::decodeGraphic(classed("TBitmap", bmp)).file, bmp);
    // The stated length covers just the PNG, so the three bytes "xyz" behind it are cut off.
    EXPECT_EQ(ct::decodeGraphic(classed("TPNGObject", le32(static_cast<uint32_t>(png.size())) + png + "xyz")).file, png);
    // A bitmap whose length reads like an icon's signature (00 00 01 00) is still a bitmap.
    std::string big = "BM" + std::string(65536 - 2, '\0');
    // Trying the signature first would give an icon of 65540 bytes, length included. Reading the
    // length first gives the bitmap of 65536 bytes checked below.
    ct::Graphic g = ct::decodeGraphic(classed("TBitmap", le32(65536) + big));
    EXPECT_EQ(g.format, ct::ImageFormat::Bmp);
    EXPECT_EQ(g.file.size(), 65536u);
    // An empty graphic.
    EXPECT_TRUE(ct::decodeGraphic(classed("TBitmap", le32(0))).file.empty());
    // Refused: unknown class, no picture inside, cut class name, no known format to encode.
    EXPECT_THROW(ct::decodeGraphic(classed("TSpyware", le32(4) + "BMxx")), ct::Error);
    // Both readings fail here: the length 4 fits but "abcd" has no signature, and the bytes 04 00
    // 00 00 at the front match none either.
    EXPECT_THROW(ct::decodeGraphic(classed("TBitmap", le32(4) + "abcd")), ct::Error);
    // The first byte announces a name of 16 characters, but only four follow.
    EXPECT_THROW(ct::decodeGraphic(std::string("\x10TBit", 5)), ct::Error);
    EXPECT_THROW(ct::decodeGraphic(""), ct::Error);
    EXPECT_THROW(ct::encodeGraphic("plain text"), ct::Error);
    // 4 + 36 bytes put " EMF" at offset 40 and make 44 bytes in all, the shortest input accepted
    // as this format. The explicit count of 4 keeps the zero bytes of the literal.
    EXPECT_EQ(ct::detectImageFormat(std::string("\x01\x00\x00\x00", 4) + std::string(36, '\0') + " EMF"), ct::ImageFormat::Emf);
}

// Numbers compared by value (Free Pascal writes floats in its own layout), the rest as read.
bool sameTree(const ct::Value &a, const ct::Value &b);
// Order counts: properties are compared pair by pair, with names matched exactly, including case.
// Values go to sameTree, which comes back here for collection items, hence the declaration above.
bool sameProps(const std::vector<ct::Property> &a, const std::vector<ct::Property> &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !sameTree(a[i].value, b[i].value))
            return false;
    return true;
}
// Kinds must agree before anything else is compared, so an Integer never equals a Float of the
// same value.
bool sameTree(const ct::Value &a, const ct::Value &b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case ct::Value::Kind::Float:
        return std::strtod(a.text.c_str(), nullptr) == std::strtod(b.text.c_str(), nullptr);
    case ct::Value::Kind::Integer:
        // Compares numbers rather than spelling, so $00FFEEDD equals 16772829.
        return a.toInt() == b.toInt();
    case ct::Value::Kind::List:
        // The sizes are checked first, since the loop below indexes both lists with one counter.
        if (a.list.size() != b.list.size())
            return false;
        for (size_t i = 0; i < a.list.size(); ++i)
            if (!sameTree(a.list[i], b.list[i]))
                return false;
        return true;
    case ct::Value::Kind::Collection:
        if (a.items.size() != b.items.size())
            return false;
        for (size_t i = 0; i < a.items.size(); ++i)
            if (a.items[i].index != b.items[i].index || !sameProps(a.items[i].properties, b.items[i].properties))
                return false;
        return true;
    default:
        // Serves String, Identifier, Binary and Set together. A set keeps its contents in elements
        // and the others in text, so comparing both fields covers each kind.
        return a.text == b.text && a.elements == b.elements;
    }
}
// Compares the object's own fields and properties first, then its children in order, recursively.
// Sizes are checked before the loop, so the index is valid for both sides.
bool sameTree(const ct::Object &a, const ct::Object &b) {
    if (a.kind != b.kind || a.name != b.name || a.className != b.className || a.position != b.position ||
        !sameProps(a.properties, b.properties) || a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!sameTree(a.children[i], b.children[i]))
            return false;
    return true;
}

TEST(ComponentText, FreePascalConvertersAcceptWhatWeWrite) {
    // Everything the writer produces: the hand texts read and written, and new trees.
    std::vector<ct::Object> trees;
    for (const auto &[what, text] : handTexts())
        trees.push_back(ct::read(text));
    ct::Object made;
    made.name = "Image";
    made.className = "TImage";
    // Mixes Cyrillic, quotes, a line break and enough dashes to pass 64 characters, so the
    // converter meets coded characters and a split string in one value.
    made.set("Hint", ct::Value::string("Строка с 'кавычками'\r\nи переводом строки " + std::string(90, '-')));
    // Takes a real PNG through encodeGraphic and the writer's binary blocks; the hand texts
    // contain no PNG.
    made.set("Picture.Data", ct::Value::binary(ct::encodeGraphic(imageBytes("PNG", 100, 80))));
    trees.push_back(made);
    std::vector<std::string> texts;
    for (const ct::Object &t : trees)
        texts.push_back(ct::write(t));
    const testing_support::ObjectTextCheck check = testing_support::convertWithFreePascal(texts);
    // Stops here if the conversion reported an error, because the comparison below needs its
    // results.
    ASSERT_EQ(check.error, "");
    // What it wrote back reads as the same tree.
    ASSERT_EQ(check.back.size(), trees.size());
    // Results are matched to trees by position. A mismatch prints the index and the returned text,
    // which shows what the converter made of it.
    for (size_t i = 0; i < trees.size(); ++i) {
        ct::Object o = ct::read(check.back[i]);
        EXPECT_TRUE(sameTree(o, trees[i])) << i << "\n" << check.back[i];
    }
}

} // namespace
