// The default content of JEvents.xml: four categories with their 19 groups and five icons.
#include "Jevstypes.h"

#include <cmath>
#include <sstream>

namespace evs {

namespace {
// 16-colour VGA palette (blue, green, red, reserved).
const uint8_t kPalette[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                 {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                 {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                 {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

// Palette indices (RGB order in the names): 10 green, 9 red, 12 blue, 11 yellow, 8 grey, 0 black, 15 white.
int pixel(int icon, int x, int y) {
    // The middle of a 16 by 16 image lies between pixels 7 and 8, so measuring from 7.5 keeps the
    // shapes symmetric. The result is a palette index, or -1 for a transparent pixel.
    double cx = x - 7.5, cy = y - 7.5;
    switch (icon) {
    case 0: // start/stop: a green disc with a white bar
        // A radius of 7. The bar takes columns 7 and 8, where cx is -0.5 and 0.5, and ends at row
        // 9, where cy is 1.5.
        if (cx * cx + cy * cy <= 49)
            return (std::abs(cx) < 1.5 && cy < 2) ? 15 : 10;
        return -1;
    case 1: // logic manager: a blue square with a white frame
        if (x >= 2 && x <= 13 && y >= 2 && y <= 13)
            return (x == 2 || x == 13 || y == 2 || y == 13) ? 15 : 12;
        return -1;
    case 2: // controllers: a grey chip with pins
        if (x >= 4 && x <= 11 && y >= 4 && y <= 11)
            return 8;
        if ((x == 2 || x == 13) && (y % 3 == 0) && y >= 4 && y <= 11)
            return 0;
        if ((y == 2 || y == 13) && (x % 3 == 0) && x >= 4 && x <= 11)
            return 0;
        return -1;
    case 3: // alarms: a red triangle with a white mark
        // The half-width grows by 0.5 a row: row 2 covers columns 7 and 8, row 14 covers 1 to 14.
        // Row 11 is left red in the middle to part the stroke of the mark from its dot.
        if (y >= 2 && y <= 14 && std::abs(cx) <= (y - 1) / 2.0)
            return (std::abs(cx) < 1 && y >= 6 && y <= 10) || (std::abs(cx) < 1 && y == 12) ? 15 : 9;
        return -1;
    default: // messages: a yellow envelope
        if (x >= 1 && x <= 14 && y >= 4 && y <= 12) {
            if (std::abs((y - 4) - std::abs(cx) * 0.55) < 0.8 || x == 1 || x == 14 || y == 4 || y == 12)
                return 0;
            return 11;
        }
        return -1;
    }
}

// Low byte first, the byte order of .ico files, whatever the machine's own order: 296 becomes 28
// 01 in hex.
void put16(std::string &s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string &s, unsigned v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
} // namespace

// Builds a complete one-image .ico file of 318 bytes in memory: a 6-byte header, a 16-byte
// directory entry and 296 bytes of image. Any index other than 0 to 3 gives the envelope.
std::string defaultIcon(int index) {
    std::string s;
    put16(s, 0);
    put16(s, 1);
    put16(s, 1);
    // Directory entry.
    s.push_back(16);
    s.push_back(16);
    s.push_back(16);
    s.push_back(0);
    put16(s, 1);
    put16(s, 4);
    // Size of the image data: header 40, palette 16 × 4 = 64, colour bits 16 rows × 8 bytes = 128,
    // mask 16 rows × 4 bytes = 64. It must change together with what is written below.
    put32(s, 40 + 64 + 128 + 64);
    // Offset of the image data from the start of the file: 6 bytes of header plus 16 of directory
    // entry.
    put32(s, 22);
    // BITMAPINFOHEADER (height counts the image and the mask).
    put32(s, 40);
    put32(s, 16);
    put32(s, 32);
    put16(s, 1);
    put16(s, 4);
    put32(s, 0);
    put32(s, 128 + 64);
    put32(s, 0);
    put32(s, 0);
    put32(s, 16);
    put32(s, 0);
    // The palette is stored as blue, green, red, which is the order the format wants, so the bytes
    // go out unswapped.
    for (auto &c : kPalette) {
        s.push_back(static_cast<char>(c[0]));
        s.push_back(static_cast<char>(c[1]));
        s.push_back(static_cast<char>(c[2]));
        s.push_back(0);
    }
    // Colour bits, bottom row first, two pixels per byte.
    for (int y = 15; y >= 0; --y)
        for (int x = 0; x < 16; x += 2) {
            // A transparent pixel (-1) is written as black, because the mask decides that it is
            // not drawn and black leaves the background unchanged. The left pixel takes the high
            // four bits: 15 and 10 give FA in hex.
            int a = std::max(pixel(index, x, y), 0), b = std::max(pixel(index, x + 1, y), 0);
            s.push_back(static_cast<char>((a << 4) | b));
        }
    // Transparency mask, 1 = transparent, rows padded to 4 bytes.
    for (int y = 15; y >= 0; --y) {
        unsigned bits = 0;
        // The leftmost pixel is the highest bit, hence the high byte goes first, unlike in put16.
        // The top row of the disc is wholly transparent and gives FF FF, followed by two padding
        // bytes.
        for (int x = 0; x < 16; ++x)
            if (pixel(index, x, y) < 0)
                bits |= 0x8000u >> x;
        s.push_back(static_cast<char>(bits >> 8));
        s.push_back(static_cast<char>(bits & 0xFF));
        s.push_back(0);
        s.push_back(0);
    }
    return s;
}

// Builds the document from one flat table, opening a new category element whenever the category
// name changes from one row to the next.
std::string defaultEventsXml() {
    struct G {
        const char *categ, *name, *descrp;
        // Index for defaultIcon, or -1 for a group without an icon.
        int icon;
        int bk;
        bool bold;
        int color;
    };
    // Rows of one category must stay together: a row placed apart from its category would open a
    // second EvsCateg element of the same name.
    const G groups[] = {
        {"Сервер", "STARTSTOPGROUP", "СДД - запуск/останов", 0, 8421631, false, kDefaultColor},
        {"Сервер", "ACQSERVERGROUP", "СДД - лог работы", -1, kDefaultBkColor, false, kDefaultColor},
        {"Сервер", "VRLOGICMNGR-IEC", "Библиотека VrLogicMngr - ПУ МЭК", 1, kDefaultBkColor, true, 8388608},
        {"Технология", "CONTROLLERSEVENTS", "Журнал событий контроллеров", 2, kDefaultBkColor, false, kDefaultColor},
        {"Технология", "ALARMS", "Алармы", 3, 10354687, false, kDefaultColor},
        {"Технология", "MESSAGES", "Сообщения", 4, kDefaultBkColor, false, kDefaultColor},
        {"История", "TPR_DLL_LOADING", "Библиотека регистрации параметров - дочитка БД", -1, kDefaultBkColor, false,
         kDefaultColor},
        {"История", "TPR_DLL", "Библиотека регистрации параметров", -1, kDefaultBkColor, false, kDefaultColor},
        {"Служебные", "ACQSRVAPI_LOG", "Лог AcqSrvAPI.dll", -1, kDefaultBkColor, false, kDefaultColor},
        {"Служебные", "DISPATCHER_START_STOP", "Диспетчер: Запуск/закрытие программы", -1, kDefaultBkColor, false,
         kDefaultColor},
        {"Служебные", "ZOLVAR_START_STOP", "Визуализация: Запуск/закрытие программы", -1, kDefaultBkColor, false,
         kDefaultColor},
        {"Служебные", "ZOLVAR_CONTROL", "Визуализация: Управление параметрами", -1, kDefaultBkColor, false,
         kDefaultColor},
        {"Служебные", "ZOLVAR_ACONTROL", "Визуализация: Аналоговое управление", -1, kDefaultBkColor, false,
         kDefaultColor},
        {"Служебные", "ZOLVAR_DCONTROL", "Визуализация: Дискретное управление", -1, kDefaultBkColor, false,
         kDefaultColor},
        {"Служебные", "ZOLVAR_DEBUG", "Визуализация: Отладочные сообщения", -1, kDefaultBkColor, false, kDefaultColor},
        {"Служебные", "ZOLVAR_ADJUST", "Визуализация: Изменение настроек", -1, kDefaultBkColor, false, kDefaultColor},
        {"Служебные", "JREPORTS_START_STOP", "Рапорта: Запуск/закрытие программы", -1, kDefaultBkColor, false,
         kDefaultColor},
        {"Служебные", "ALARMSETUP", "Настройка алармов и сообщений", -1, kDefaultBkColor, false, kDefaultColor},
        {"Служебные", "JLOGGERCFG", "Настройка БД ТП", -1, kDefaultBkColor, false, kDefaultColor},
    };
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("JEvents");
    root.append_child("DBs");
    pugi::xml_node categs = root.append_child("EvsCategs");
    // These are light handles to nodes owned by doc; they keep pointing to the current category
    // and its group list from one row to the next.
    pugi::xml_node categ, list;
    std::string current;
    for (const G &g : groups) {
        if (current != g.categ) {
            current = g.categ;
            categ = categs.append_child("EvsCateg");
            xmlv::writeText(categ, "Name", g.categ);
            xmlv::writeBool(categ, "NotWrite", false);
            list = categ.append_child("EvsGroups");
        }
        pugi::xml_node n = list.append_child("EvsGroup");
        xmlv::writeText(n, "Name", g.name);
        xmlv::writeText(n, "Descrp", g.descrp);
        // A group without an icon gets no Icon element at all, rather than an empty one.
        if (g.icon >= 0)
            xmlv::writeText(n, "Icon", BytesToHex(defaultIcon(g.icon)));
        xmlv::writeInt(n, "BkColor", g.bk);
        xmlv::writeBool(n, "NotWrite", false);
        pugi::xml_node f = n.append_child("Font");
        xmlv::writeBool(f, "Italic", false);
        xmlv::writeBool(f, "Bold", g.bold);
        xmlv::writeBool(f, "Underline", false);
        xmlv::writeInt(f, "Color", g.color);
    }
    std::ostringstream out;
    // Raw format adds no indentation or line breaks between the elements.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

} // namespace evs
