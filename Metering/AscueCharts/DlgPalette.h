#pragma once
// The ordered set of colours given to chart series (series n takes colour n), its default, its
// storage under the section "Palette" and the dialog that edits it.
#include <cstdint>
#include <vector>

class TRegIniFile;

// Colour values: low byte red, then green, then blue.
extern std::vector<uint32_t> Palette;
extern const uint32_t MyPalette[20];

void SetDefaultPalette();
void PaletteSaveIni(TRegIniFile &Reg);
// True when the section held values.
bool PaletteLoadIni(TRegIniFile &Reg);
