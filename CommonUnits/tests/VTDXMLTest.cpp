#include "VTDXML.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "Platform/Cp1251.h"
#include "TempProject.h"

namespace {

// The body of the test document; the declaration is put in front by each case.
const char *const kBody = R"(<Config Version="2" Имя="Проект">
  <Name>Станция №1</Name>
  <Count>42</Count>
  <Empty></Empty>
  <Blank>   </Blank>
  <Real>3.25</Real>
  <Comma>3,25</Comma>
  <Time>13:45:30</Time>
  <I1>42</I1><I2>$FF</I2><I3>0x10</I3><I4>-7</I4><I5> 5 </I5><I6>12abc</I6><I7></I7><I8>99999999999</I8>
  <I9>3.5</I9><I10>$FFFFFFFF</I10><I11>abc</I11><I12>--5</I12><I13>$-5</I13>
  <B1>False</B1><B2>FALSE</B2><B3>false</B3><B4>0</B4><B5></B5><B6>-1</B6><B7>1</B7><B8>yes</B8>
  <Items>
    <Item id="1">первый</Item>
    <Other/>
    <Item id="2">второй</Item>
    <Item id="3">третий</Item>
  </Items>
</Config>
)";

struct Source {
    const char *name;
    std::function<void(TVTDXML &)> parse;
};

// The same document as a windows-1251 file, a UTF-8 file, both without a declaration, a stream
// and texts in memory.
std::vector<Source> sources(const testing_support::TempFolder &dir) {
    const std::string cp = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + std::string(kBody);
    const std::string utf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(kBody);
    auto write = [&](const std::string &file, const std::string &bytes) {
        QFile f(QString::fromStdString(dir.file(file)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return dir.file(file);
    };
    const std::string cpFile = write("cp.xml", platform::toCp1251(cp));
    const std::string utfFile = write("utf.xml", utf);
    const std::string bareCpFile = write("bare-cp.xml", platform::toCp1251(kBody));
    const std::string bomFile = write("bom.xml", "\xEF\xBB\xBF" + utf);
    return {
        {"windows-1251 file", [=](TVTDXML &x) { x.ParseFile(cpFile); }},
        {"UTF-8 file", [=](TVTDXML &x) { x.ParseFile(utfFile); }},
        {"UTF-8 file with BOM", [=](TVTDXML &x) { x.ParseFile(bomFile); }},
        {"windows-1251 without declaration", [=](TVTDXML &x) { x.ParseFile(bareCpFile); }},
        {"windows-1251 stream", [=](TVTDXML &x) { x.ParseMS_(QByteArray::fromStdString(platform::toCp1251(cp))); }},
        {"windows-1251 bytes as text", [=](TVTDXML &x) { x.ParseXML(platform::toCp1251(cp)); }},
        {"UTF-8 text declared windows-1251", [=](TVTDXML &x) { x.ParseXML(cp); }},
        {"UTF-8 text", [=](TVTDXML &x) { EXPECT_TRUE(x.TryParseXML(utf)); }},
    };
}

} // namespace

TEST(VTDXML, SameDocumentInEveryEncoding) {
    testing_support::TempFolder dir;
    for (const Source &s : sources(dir)) {
        SCOPED_TRACE(s.name);
        TVTDXML x;
        s.parse(x);
        EXPECT_EQ(x.AttrValDef("Имя", ""), "Проект");
        EXPECT_EQ(x.AttrValDef("Version", ""), "2");
        EXPECT_EQ(x.ChildAsTxt("Name", ""), "Станция №1");
        ASSERT_TRUE(x.ToElement(FIRST_CHILD, "Items"));
        ASSERT_TRUE(x.ToElement(FIRST_CHILD, "Item"));
        EXPECT_EQ(x.AttrVal("id"), "1");
        ASSERT_TRUE(x.ToElement(NEXT_SIBLING, "Item"));
        EXPECT_EQ(x.AttrVal("id"), "2");
        EXPECT_TRUE(x.ToElement(PARENT_));
        EXPECT_TRUE(x.ToElement(LAST_CHILD));
        EXPECT_EQ(x.AttrVal("id"), "3");
    }
}

TEST(VTDXML, CursorMovesOnlyWhereAnElementIs) {
    TVTDXML x;
    EXPECT_FALSE(x.ToElement(ROOT)); // nothing parsed
    x.ParseXML(std::string("<?xml version=\"1.0\"?>") + kBody);
    EXPECT_FALSE(x.ToElement(PARENT_)); // the root has no parent element
    EXPECT_FALSE(x.ToElement(FIRST_CHILD, "Item"));
    ASSERT_TRUE(x.ToElement(FIRST_CHILD, "Items"));
    EXPECT_FALSE(x.ToElement(ROOT, "Items")); // ROOT with a name checks the root's name
    EXPECT_TRUE(x.ToElement(FIRST_CHILD));
    EXPECT_EQ(x.AttrValDef("id", "-"), "1");
    EXPECT_TRUE(x.ToElement(NEXT_SIBLING)); // any element: Other
    EXPECT_EQ(x.AttrValDef("id", "-"), "-");
    EXPECT_FALSE(x.HasAttr("id"));
    EXPECT_THROW(x.AttrVal("id"), EVTDXML);
    EXPECT_TRUE(x.ToElement(NEXT_SIBLING, "Item"));
    EXPECT_TRUE(x.ToElement(NEXT_SIBLING, "Item"));
    EXPECT_EQ(x.AttrVal("id"), "3");
    std::string into = "old";
    EXPECT_TRUE(x.AttrInto("id", into));
    EXPECT_EQ(into, "3");
    EXPECT_FALSE(x.AttrInto("none", into)); // absent: left as it was
    EXPECT_EQ(into, "3");
    EXPECT_FALSE(x.ToElement(NEXT_SIBLING));
    EXPECT_EQ(x.AttrVal("id"), "3"); // stays
    EXPECT_TRUE(x.ToElement(PREV_SIBLING, "Item"));
    EXPECT_EQ(x.AttrVal("id"), "2");
    EXPECT_TRUE(x.ToElement(PREV_SIBLING, "Item"));
    EXPECT_EQ(x.AttrVal("id"), "1");
    EXPECT_FALSE(x.ToElement(PREV_SIBLING));
    EXPECT_FALSE(x.ToElement(FIRST_CHILD)); // text only below
    EXPECT_TRUE(x.ToElement(ROOT, "Config"));
    EXPECT_EQ(x.AttrVal("Version"), "2");
    ASSERT_TRUE(x.ToElement(FIRST_CHILD, "Count"));
    EXPECT_EQ(x.NodeAsInt(), 42);
    EXPECT_TRUE(x.ToElement(ROOT)); // an empty name goes back to the root
    EXPECT_THROW(x.NodeAsInt(), EVTDXML);
    x.Clear();
    EXPECT_FALSE(x.IsParsed());
    EXPECT_EQ(x.ChildAsInt("Count", -1), -1);
}

TEST(VTDXML, TypedChildReaders) {
    TVTDXML x;
    x.ParseXML(kBody);
    struct IntCase {
        const char *child;
        int32_t expected; // with default -99
    } ints[] = {{"I1", 42},  {"I2", 255}, {"I3", 16},  {"I4", -7},   {"I5", 5},        {"I6", -99},   {"I7", -99},
                {"I8", -99}, {"I9", -99}, {"I10", -1}, {"I11", -99},
                {"I12", -99}, {"I13", -99}, {"Missing", -99}, {"Items", -99}};
    for (const IntCase &c : ints)
        EXPECT_EQ(x.ChildAsInt(c.child, -99), c.expected) << c.child;
    struct BoolCase {
        const char *child;
        int expected; // -1: the default
    } bools[] = {{"B1", 0}, {"B2", 0}, {"B3", 0}, {"B4", 0},     {"B5", -1},
                 {"B6", 1}, {"B7", 1}, {"B8", 1}, {"Blank", -1}, {"Missing", -1}};
    for (const BoolCase &c : bools)
        for (bool def : {false, true})
            EXPECT_EQ(x.ChildAsBool(c.child, def), c.expected < 0 ? def : c.expected == 1) << c.child << " " << def;
    EXPECT_EQ(x.ChildAsTxt("Empty", "def"), "def");
    EXPECT_EQ(x.ChildAsTxt("Blank", "def"), "def");
    EXPECT_EQ(x.ChildAsTxt("Missing", "def"), "def");
    EXPECT_DOUBLE_EQ(x.ChildAsReal("Real", 0), 3.25);
    EXPECT_DOUBLE_EQ(x.ChildAsReal("Comma", -1), -1); // only '.' separates
    EXPECT_DOUBLE_EQ(x.ChildAsReal("Name", -1), -1);
    EXPECT_DOUBLE_EQ(x.ChildAsTime("Time", 0), (13 * 3600 + 45 * 60 + 30) / 86400.0);
    EXPECT_DOUBLE_EQ(x.ChildAsTime("Name", 0.5), 0.5);
    // The readers leave the cursor where it was.
    EXPECT_EQ(x.AttrVal("Version"), "2");
}

TEST(VTDXML, FailuresRaiseWithTheParsersText) {
    TVTDXML x;
    try {
        x.ParseXML("<a><b></a>");
        ADD_FAILURE() << "no exception";
    } catch (const EVTDXML &e) {
        EXPECT_NE(std::string(e.what()).find("mismatch"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(x.IsParsed());
    EXPECT_FALSE(x.TryParseXML("not xml"));
    EXPECT_FALSE(x.TryParseXML(""));
    EXPECT_TRUE(x.TryParseXML("<a/>"));
    EXPECT_THROW(x.ParseFile("/nonexistent/file.xml"), EVTDXML);
    EXPECT_FALSE(x.IsParsed());
    // Streams (database blobs) are bounded.
    QByteArray big(static_cast<qsizetype>(TVTDXML::MaxStreamSize + 1), ' ');
    big.replace(0, 4, "<a/>");
    EXPECT_THROW(x.ParseMS_(big), EVTDXML);
    // No entity of a document type definition is expanded.
    x.ParseXML("<!DOCTYPE a [<!ENTITY e \"expanded\">]><a><b>&e;</b></a>");
    EXPECT_EQ(x.ChildAsTxt("b", "none").find("expanded"), std::string::npos);
}
