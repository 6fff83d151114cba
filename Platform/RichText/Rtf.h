#pragma once
// Rich text format as the rich-edit control writes it: a reader that turns RTF bytes into
// paragraphs of formatted runs, and the writer of the same model. No Qt here, so that the reader
// can be fuzzed on its own; RichText.h maps the model onto QTextDocument.
//
// The reader never throws and bounds what it keeps: group depth, parameter values and the input
// size. Unknown destinations are skipped, unknown control words ignored.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::rtf {

struct CharFormat {
    int font = 0;           // font number of the font table
    int halfPoints = 24;    // \fs
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;          // colour table index; 0 is the automatic colour
    bool operator==(const CharFormat &) const = default;
};

struct Run {
    std::string text; // UTF-8; a tab as '\t', a line break inside the paragraph as U+2028
    CharFormat format;
};

enum Alignment : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2, AlignJustify = 3 };

struct Paragraph {
    int alignment = AlignLeft;
    int firstTwips = 0; // \fi: the first line against the others
    int leftTwips = 0;  // \li
    int rightTwips = 0; // \ri
    bool bullet = false;
    std::vector<Run> runs;
    std::string text() const;
};

struct Font {
    std::string name;
    int charset = 1; // \fcharset: 0 ANSI, 1 default, 2 symbol, 204 Cyrillic, 161 Greek, 238 Eastern European
};

struct Color {
    int red = 0, green = 0, blue = 0;
    bool automatic = false;
    bool operator==(const Color &) const = default;
};

struct Document {
    std::map<int, Font> fonts;
    std::vector<Color> colors; // index 0 is the automatic colour when the table starts with ";"
    std::vector<Paragraph> paragraphs;
    int defaultFont = 0;
    int codePage = 1252;
    std::string plainText() const; // paragraphs joined with '\n'
};

constexpr size_t kMaxRtfSize = 64u * 1024 * 1024;

// Whether the bytes start as RTF does ("{\rtf").
bool isRtf(std::string_view bytes);
Document read(std::string_view bytes);
// RTF in the rich-edit style: windows-1251 code page, every non-ASCII character as \uN with its
// windows-1251 byte (or "?") as the fallback.
std::string write(const Document &document);

// A windows-1251 / windows-1252 byte as a code point (the code page of a font's character set).
char32_t decodeByte(unsigned char byte, int codePage);
int codePageOfCharset(int charset, int documentCodePage);

} // namespace platform::rtf
