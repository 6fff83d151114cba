// The RTF layer: hand-written files in the rich-edit style read into the expected document, our
// editor's documents written and read back equal and converted by unrtf, plain text, the editor's
// paragraph attributes and the ruler's markers.
#include "Platform/RichText/RichText.h"
#include "Platform/RichText/Rtf.h"

#include "Screenshot.h"
#include "TempProject.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace platform::richtext;
namespace rtf = platform::rtf;

// A rich-edit file: windows-1251 escapes under \fcharset204, \u escapes, the three alignments,
// indents, bullets, bold, italic, underline and sizes.
const char *const kRichEdit =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\lang1049\\f0\\fs20 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, "
    "\\b\\'ec\\'e8\\'f0\\b0 !\\par\r\n"
    "\\pard\\qr\\i\\fs28 \\u1069?\\u1090?\\u1086? \\ul right\\ulnone\\i0\\par\r\n"
    "\\pard\\fi360\\li720\\ri360\\cf1\\fs20 indented\\cf0\\par\r\n"
    "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li360 first\\par\r\n"
    "{\\pntext\\f1\\'B7\\tab}second\\par\r\n"
    "\\pard plain {\\*\\unknowndest skipped} end\\par\r\n"
    "}\r\n";

// The hand-written input goes through two layers: rtf::read() gives plain paragraphs and runs in
// twips and half-points, then readRtf() puts the same text into a QTextDocument, where indents are
// points. A failure in the first part points at the parser, one only in the second part at the
// conversion.
TEST(Rtf, ReadsTheRichEditStyle) {
    const rtf::Document d = rtf::read(kRichEdit);
    ASSERT_EQ(d.paragraphs.size(), 6u);
    const struct {
        const char *text;
        int alignment, first, left, right;
        bool bullet;
    } expected[] = {
        {"Привет, мир!", rtf::AlignCenter, 0, 0, 0, false},
        {"Это right", rtf::AlignRight, 0, 0, 0, false},
        {"indented", rtf::AlignLeft, 360, 720, 360, false},
        {"first", rtf::AlignLeft, -360, 360, 360, true}, // \ri stays until \pard
        {"second", rtf::AlignLeft, -360, 360, 360, true},
        {"plain  end", rtf::AlignLeft, 0, 0, 0, false},
    };
    // The last row has two spaces in "plain  end": the skipped group stood between one space
    // before it and one after it, and both belong to the text.
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const rtf::Paragraph &p = d.paragraphs[i];
        EXPECT_EQ(p.text(), expected[i].text);
        EXPECT_EQ(p.alignment, expected[i].alignment);
        EXPECT_EQ(p.firstTwips, expected[i].first);
        EXPECT_EQ(p.leftTwips, expected[i].left);
        EXPECT_EQ(p.rightTwips, expected[i].right);
        EXPECT_EQ(p.bullet, expected[i].bullet);
    }
    // \b and \b0 cut the first paragraph into three runs: the greeting with its comma, the bold
    // word and the exclamation mark.
    ASSERT_EQ(d.paragraphs[0].runs.size(), 3u);
    EXPECT_TRUE(d.paragraphs[0].runs[1].format.bold);
    EXPECT_EQ(d.paragraphs[0].runs[1].text, "мир");
    // \fs counts half-points, so \fs20 is 10 pt and \fs28 is 14 pt.
    EXPECT_EQ(d.paragraphs[0].runs[0].format.halfPoints, 20);
    EXPECT_TRUE(d.paragraphs[1].runs[0].format.italic);
    EXPECT_EQ(d.paragraphs[1].runs[0].format.halfPoints, 28);
    EXPECT_TRUE(d.paragraphs[1].runs[1].format.underline);
    EXPECT_EQ(d.paragraphs[2].runs[0].format.color, 1);
    EXPECT_EQ(d.fonts.at(0).name, "Arial");
    EXPECT_EQ(d.fonts.at(0).charset, 204);
    EXPECT_EQ(d.fonts.at(1).charset, 2);
    // The colour table opens with a bare semicolon, which is entry 0, the automatic colour. Red is
    // therefore entry 1, the number that \cf1 uses.
    ASSERT_EQ(d.colors.size(), 2u);
    EXPECT_TRUE(d.colors[0].automatic);
    EXPECT_EQ(d.colors[1], (rtf::Color{255, 0, 0, false}));

    // The same into a QTextDocument.
    QTextDocument doc;
    readRtf(doc, kRichEdit);
    ASSERT_EQ(doc.blockCount(), 6);
    EXPECT_EQ(doc.toPlainText(), "Привет, мир!\nЭто right\nindented\nfirst\nsecond\nplain  end");
    const QTextBlock b2 = doc.findBlockByNumber(2);
    // Twips are twentieths of a point, and the left indent is kept relative to the first line.
    // \fi360\li720\ri360 gives a first line at (720 + 360) / 20 = 54, a left of 36 - 54 = -18 and
    // a right of 360 / 20 = 18.
    EXPECT_EQ(indentsOf(b2.blockFormat()), (ParagraphIndents{54, -18, 18}));
    EXPECT_TRUE(doc.findBlockByNumber(3).textList());
    // Neighbouring bulleted paragraphs must share one QTextList object, not merely look alike.
    EXPECT_EQ(doc.findBlockByNumber(3).textList(), doc.findBlockByNumber(4).textList());
    EXPECT_EQ(alignmentCode(doc.findBlockByNumber(1).blockFormat().alignment()), 1);
    EXPECT_EQ(alignmentCode(doc.begin().blockFormat().alignment()), 2);
}

// Cut-off groups, surplus closing braces, bad hex digits, out-of-range numbers and a lone
// backslash. There is nothing to compare: the test passes when reading and writing back come to an
// end without a crash.
TEST(Rtf, ToleratesBrokenInput) {
    const char *const cases[] = {"", "{\\rtf1", "{\\rtf1 }}}}} text", "{\\rtf1 \\u-1?\\u99999999999999 x}",
                                 "{\\rtf1 \\'zz\\'4", "{\\rtf1{\\fonttbl{\\f0 A", "\\", "{\\rtf1\\uc5\\u1040 ab}"};
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        const rtf::Document d = rtf::read(c);
        (void)rtf::write(d);
    }
    // Deep nesting is bounded.
    std::string deep = "{\\rtf1 ";
    // A reader that recursed once per brace could use up the stack at 100000 levels. The groups
    // are never closed, and the text inside must still come out.
    for (int i = 0; i < 100000; ++i)
        deep += "{";
    deep += "deep";
    EXPECT_EQ(rtf::read(deep).plainText(), "deep");
}

// Builds five blocks for the round trip: a centred one with two runs, a right-aligned one, an
// indented one and two items of one list. The cursor works on the block it stands in, so the order
// of the calls decides which block gets which format.
void fillFormatted(QTextDocument &doc) {
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({"DejaVu Sans"});
    plain.setFontPointSize(10);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    // An empty QTextDocument already has one block, so the first paragraph is formatted in place.
    // Inserting a block here would leave an empty one in front.
    c.setBlockFormat(centre);
    c.insertText("Заголовок ", plain);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(16);
    c.insertText("жирный", bold);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    italic.setFontUnderline(true);
    italic.setForeground(QColor(0, 0, 255));
    // Braces and the backslash are RTF syntax, so this text comes back only if the writer escapes
    // them.
    c.insertText("Курсив { и } \\ знаки", italic);
    QTextBlockFormat indented;
    // The first line starts at 18 pt and the other lines at 18 + 9 = 27 pt, a hanging indent.
    setIndents(indented, ParagraphIndents{18, 9, 27});
    c.insertBlock(indented);
    // The Cyrillic letters, the euro and the trade mark sign exist in windows-1251 but ü does not,
    // so both ways of writing a non-ASCII character are needed.
    c.insertText("Отступы и Ђ Љ € ™ ü", plain);
    QTextBlockFormat b;
    // A fresh block format is given on purpose, since insertBlock() without one would carry on the
    // indents of the paragraph before.
    c.insertBlock(b);
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    lf.setIndent(1);
    c.createList(lf);
    c.insertText("пункт 1", plain);
    // Without a format the new block takes over the current one, list membership included, and so
    // becomes the second item of the same list.
    c.insertBlock();
    c.insertText("пункт 2", plain);
}

TEST(Rtf, OurDocumentsReadBackEqualAndUnrtfReadsThem) {
    QTextDocument doc;
    fillFormatted(doc);
    const QByteArray out = writeRtf(doc);
    EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    // 0xD0 is the first UTF-8 byte of many Cyrillic letters, so finding it would mean that text
    // was written raw instead of escaped.
    EXPECT_EQ(out.indexOf("\xD0"), -1) << "ASCII only";
    QTextDocument back;
    readRtf(back, out);
    ASSERT_EQ(back.blockCount(), doc.blockCount());
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    for (int i = 0; i < doc.blockCount(); ++i) {
        SCOPED_TRACE(i);
        const QTextBlock a = doc.findBlockByNumber(i), b = back.findBlockByNumber(i);
        EXPECT_EQ(alignmentCode(a.blockFormat().alignment()), alignmentCode(b.blockFormat().alignment()));
        EXPECT_EQ(indentsOf(a.blockFormat()), indentsOf(b.blockFormat()));
        EXPECT_EQ(a.textList() != nullptr, b.textList() != nullptr);
        auto fa = a.begin(), fb = b.begin();
        // Fragments are walked in step. The loop stops at the shorter side, so the check after it
        // is what catches a run that was split or lost.
        for (; !fa.atEnd() && !fb.atEnd(); ++fa, ++fb) {
            const QTextCharFormat x = fa.fragment().charFormat(), y = fb.fragment().charFormat();
            EXPECT_EQ(fa.fragment().text(), fb.fragment().text());
            // Weight is compared only as bold or not, because \b carries no number for it.
            EXPECT_EQ(x.fontWeight() >= QFont::DemiBold, y.fontWeight() >= QFont::DemiBold);
            EXPECT_EQ(x.fontItalic(), y.fontItalic());
            EXPECT_EQ(x.fontUnderline(), y.fontUnderline());
            EXPECT_EQ(x.fontPointSize(), y.fontPointSize());
            EXPECT_EQ(x.fontFamilies(), y.fontFamilies());
            EXPECT_EQ(x.foreground().color(), y.foreground().color());
        }
        EXPECT_TRUE(fa.atEnd() && fb.atEnd());
    }
    // Equal bytes on the second writing show that nothing drifts when a document is opened and
    // saved repeatedly.
    EXPECT_EQ(writeRtf(back), out) << "a fixed point";

    // unrtf (another reader) gives the text: its HTML output, tags taken out and character
    // references decoded (its text output drops what is not ASCII).
    testing_support::TempFolder dir;
    const std::string file = dir.file("doc.rtf");
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out);
    f.close();
    QProcess unrtf;
    unrtf.start("unrtf", {"--html", QString::fromStdString(file)});
    // This is also false when unrtf cannot be started, so the test needs the program installed.
    ASSERT_TRUE(unrtf.waitForFinished(30000));
    QString html = QString::fromUtf8(unrtf.readAllStandardOutput());
    // Tags go before the references are decoded. The other way round, a decoded "<" from the text
    // could be taken for the start of a tag.
    html.remove(QRegularExpression("<[^>]*>"));
    QString text;
    QRegularExpression ref("&#(\\d+);|&(amp|lt|gt|quot|euro|trade|uuml|middot|nbsp);");
    // Each name in the expression's second group needs an entry here, because at() throws for a
    // missing key.
    const std::map<QString, QString> named = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"euro", "€"},
                                              {"trade", "™"}, {"uuml", "ü"}, {"middot", "·"}, {"nbsp", " "}};
    // Position just after the last reference. The text between two matches is copied as it is, and
    // the rest after the last match is added behind the loop.
    qsizetype at = 0;
    for (auto it = ref.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += html.mid(at, m.capturedStart() - at);
        if (!m.captured(1).isEmpty())
            text += QString::fromUcs4(std::u32string(1, char32_t(m.captured(1).toUInt())).data(), 1);
        else
            text += named.at(m.captured(2));
        at = m.capturedEnd();
    }
    text += html.mid(at);
    // Line breaks and runs of spaces in the HTML collapse to one space, so the expected phrases
    // can be found as single strings.
    text = text.simplified();
    for (const char *expected : {"Заголовок жирный", "Курсив { и } \\ знаки", "Отступы и Ђ Љ € ™ ü", "пункт 1", "пункт 2"})
        EXPECT_NE(text.indexOf(QString::fromUtf8(expected)), -1) << expected << "\n" << text.toStdString() << "\n" << out.toStdString();
}

TEST(Rtf, PlainTextAndEmptyDocuments) {
    QTextDocument doc;
    // Input that does not begin as RTF is taken as plain text, here UTF-8, with a line feed
    // starting a new block.
    readRtf(doc, "строка 1\nстрока 2");
    EXPECT_EQ(doc.toPlainText(), "строка 1\nстрока 2");
    // 0xF1 would open a multi-byte UTF-8 sequence, but 0xF2 cannot continue one, so these bytes
    // cannot be read as UTF-8. The text also replaces what the first call loaded.
    readRtf(doc, QByteArray("\xf1\xf2\xf0\xee\xea\xe0")); // windows-1251
    EXPECT_EQ(doc.toPlainText(), "строка");
    RichEdit edit;
    edit.loadRtf(kRichEdit);
    EXPECT_TRUE(edit.hasText());
    edit.selectAll();
    // textCursor() returns a copy, but its edits act on the editor's own document.
    edit.textCursor().removeSelectedText();
    QTextCursor c = edit.textCursor();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    EXPECT_FALSE(edit.hasText());
    EXPECT_EQ(charsetOfFamily("DejaVu Sans"), 204);
}

// The editor and the ruler are not connected here: the test carries the indents from one to the
// other by hand, in both directions. The layout gives both widgets to w as their parent, which
// deletes them.
TEST(RichEditor, ParagraphAttributesAndTheRuler) {
    QWidget w;
    auto *lay = new QVBoxLayout(&w);
    auto *ruler = new Ruler;
    auto *edit = new RichEdit;
    lay->addWidget(ruler);
    lay->addWidget(edit);
    w.resize(500, 300);
    w.show();
    edit->loadRtf(kRichEdit);
    QTextCursor c = edit->textCursor();
    c.setPosition(edit->document()->findBlockByNumber(2).position());
    // The moved cursor is a copy and has to be set back before the editor's paragraph calls refer
    // to block 2.
    edit->setTextCursor(c);
    EXPECT_EQ(edit->paragraphIndents(), (ParagraphIndents{54, -18, 18}));
    ruler->setIndents(edit->paragraphIndents());
    // At 4/3 pixel per point, 54 pt are 72 pixels, plus 2 for where the marker's left edge sits.
    // The left marker stands at 54 - 18 = 36 pt.
    EXPECT_EQ(ruler->firstMarkerLeft(), 74);
    EXPECT_EQ(ruler->leftMarkerLeft(), int(36 * 4.0 / 3.0) + 2);
    EXPECT_EQ(ruler->rightMarkerLeft(), ruler->width() - 6 - 32);
    EXPECT_FALSE(testing_support::grabToPng(&w, "PlatformRichText_editor").empty());

    // Dragging the left marker 40 pixels to the right.
    QSignalSpy spy(ruler, &Ruler::indentsChanged);
    const int y = ruler->height() - 4;
    const int x = ruler->leftMarkerLeft() + Ruler::kMarkerWidth / 2;
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseMove(ruler, QPoint(x + 40, y));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(x + 40, y));
    ASSERT_EQ(spy.count(), 1);
    const ParagraphIndents moved = ruler->indents();
    EXPECT_EQ(moved.first, 54);
    // Pixels from the ruler's zero, which lies 6 pixels in, are turned back into points. The first
    // indent of 54 is then taken off because left is stored relative to it, and so dragging this
    // marker leaves first alone.
    EXPECT_EQ(moved.left, int((x + 40 - 6) / (4.0 / 3.0)) - 54);
    edit->setParagraphIndents(moved);
    EXPECT_EQ(edit->paragraphIndents(), moved);

    // 2 is the code for centred, as the first block of the RTF test shows.
    edit->setParagraphAlignment(2);
    EXPECT_EQ(edit->paragraphAlignment(), 2);
    edit->setBullet(true);
    EXPECT_TRUE(edit->bullet());
    edit->setBullet(false);
    EXPECT_FALSE(edit->bullet());
}

} // namespace
