#pragma once
// The current user's look of the journal lists: two skins (skin 0 for the records of a journal,
// skin 1 for the lists of journals, filters, reference books and print templates) and the folder
// last used to extract attached files, kept in USER_SETTINGS kind 4 as UTF-8 XML without a
// declaration. The name of that row is the user name as the rights library gives it.
#include <QByteArray>
#include <cstdint>
#include <string>

namespace journaldb {

// Colours as 32-bit values: 0x00BBGGRR, or 0x80000000 plus a system colour index.
using TColor = int32_t;
constexpr TColor clBlack = 0;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clHighlightText = int32_t(0x8000000E);
constexpr TColor clBtnFace = int32_t(0x8000000F);
constexpr TColor clWindow = int32_t(0x80000005);

enum FontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFontSpec {
    std::string name = "MS Sans Serif";
    int size = 8;
    int charset = 1; // kept and written back
    unsigned style = 0;
    TColor color = clBlack;
    bool operator==(const TFontSpec &) const = default;
};
// "fsBold,fsItalic" and back; false for a text that holds anything else.
std::string fontStyleText(unsigned style);
bool parseFontStyle(const std::string &text, unsigned &style);

struct TSkin {
    TFontSpec font;
    TColor selectColor = clBlue;
    TColor selectTextColor = clHighlightText;
    TColor headerColor = clBlack;       // header text
    TColor headerBkColor = clBtnFace;   // header background
    TColor textColor = clBlack;
    bool operator==(const TSkin &) const = default;
};

class TSettings {
  public:
    TSkin skins[2];
    std::string extractPath;

    // The settings of that user over the current values; errors are ignored.
    void Load(const std::string &userName);
    // Rewrites the user's row; a failure shows "Ошибка при записи настроек:\n" and the reason.
    bool Save(const std::string &userName);

    std::string Xml() const;
    // Sets what the document holds; raises for one that does not parse.
    void ReadXml(const QByteArray &xml);
};

// The run's look settings.
TSettings &settings();

} // namespace journaldb
