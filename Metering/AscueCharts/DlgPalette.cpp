#include "DlgPalette.h"

#include <QString>

#include "RegIni.h"

const uint32_t MyPalette[20] = {0x0000FF, 0x008000, 0xFF0000, 0xFF00FF, 0x00FF00, 0xC0C0C0, 0x808000,
                                0xFFFF00, 0x800080, 0x00FFFF, 0x800000, 0x008080, 0x000080, 0x808080,
                                0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0x0088FF, 0xA4A0A0, 0x000000};

std::vector<uint32_t> Palette(std::begin(MyPalette), std::end(MyPalette));

namespace {
const QString kSection = QStringLiteral("Palette");
}

void SetDefaultPalette() { Palette.assign(std::begin(MyPalette), std::end(MyPalette)); }

void PaletteSaveIni(TRegIniFile &Reg) {
    Reg.EraseSection(kSection);
    for (size_t i = 0; i < Palette.size(); ++i)
        Reg.WriteString(kSection, QString::number(i), QString::number(Palette[i]));
    Reg.Sync();
}

bool PaletteLoadIni(TRegIniFile &Reg) {
    const auto values = Reg.ReadSectionValues(kSection);
    if (values.empty())
        return false;
    std::vector<uint32_t> p(values.size(), 0);
    for (size_t i = 0; i < p.size(); ++i) {
        bool ok = false;
        const qlonglong v = Reg.ReadString(kSection, QString::number(i)).toLongLong(&ok);
        p[i] = ok ? static_cast<uint32_t>(v) : 0; // a missing key gives black
    }
    Palette = std::move(p);
    return true;
}
