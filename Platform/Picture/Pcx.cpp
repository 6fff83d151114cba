/*
 * Decodes a PCX picture from memory into opaque or alpha-carrying 32-bit pixels. The header is
 * checked first, then the size of the picture is weighed against the bytes present, and only then
 * are buffers allocated. The coded bytes are expanded into one raw buffer of whole scan lines,
 * from which a second pass builds the pixels according to the depth and the number of planes. A
 * failed check leaves the output image empty and a reason in error.
 */
#include "Pcx.h"

namespace platform::picture {

namespace {

// PCX stores its 16-bit numbers low byte first: 0x80 0x02 is 640.
uint16_t word(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t rgb(const uint8_t *p) {
    return 0xFF000000u | (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

bool fail(std::string &error, const char *text) {
    error = text;
    return false;
}

} // namespace

bool decodePcx(const uint8_t *data, size_t size, PcxImage &out, std::string &error, int maxSide) {
    // Reset first and filled only after decoding has succeeded, so a caller's earlier picture does
    // not survive a failure.
    out = PcxImage{};
    constexpr size_t kHeader = 128;
    if (!data || size < kHeader)
        return fail(error, "Файл PCX короче своего заголовка");
    if (data[0] != 0x0A)
        return fail(error, "Файл не является рисунком PCX");
    const int encoding = data[2];
    const int bpp = data[3];
    const int xmin = word(data + 4), ymin = word(data + 6), xmax = word(data + 8), ymax = word(data + 10);
    const int planes = data[65];
    const size_t bytesPerLine = word(data + 66);
    if (encoding > 1)
        return fail(error, "Неизвестное сжатие рисунка PCX");
    if (xmax < xmin || ymax < ymin)
        return fail(error, "Неверные размеры рисунка PCX");
    // Both corners belong to the picture, hence the + 1: from 0 to 639 is 640 pixels.
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (width > maxSide || height > maxSide)
        return fail(error, "Рисунок PCX больше допустимого размера");
    const bool paletted1 = bpp == 1 && planes >= 1 && planes <= 4;
    const bool paletted4 = bpp == 4 && planes == 1;
    const bool paletted8 = bpp == 8 && planes == 1;
    const bool truecolour = bpp == 8 && (planes == 3 || planes == 4);
    if (!paletted1 && !paletted4 && !paletted8 && !truecolour)
        return fail(error, "Этот вид рисунка PCX не поддерживается");
    // Bytes one plane needs for a line, rounded up: 10 pixels of 1 bit take (10 + 7) / 8 = 2. The
    // pixel loop indexes lines by x and relies on bytesPerLine being no smaller.
    const size_t needed = (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 7) / 8;
    if (bytesPerLine < needed)
        return fail(error, "Длина строки рисунка PCX меньше его ширины");
    if (bytesPerLine > needed + 16)
        return fail(error, "Длина строки рисунка PCX больше его ширины");

    // The 256-colour palette stands after the picture: 0x0C and 768 bytes.
    size_t dataEnd = size;
    const uint8_t *palette256 = nullptr;
    if (paletted8) {
        // The length test comes first, so that the marker's position lies behind the header. The
        // 768 bytes after it cover index 255, whose colour starts at 765.
        if (size < kHeader + 769 || data[size - 769] != 0x0C)
            return fail(error, "В файле PCX нет палитры");
        palette256 = data + size - 768;
        dataEnd = size - 769;
    }
    // A scan line holds its planes one after another, each bytesPerLine long, padding included.
    const size_t lineBytes = bytesPerLine * static_cast<size_t>(planes);
    const size_t total = lineBytes * static_cast<size_t>(height);
    // A run of 63 from two bytes is the most a coded file holds; a plain one holds what it holds.
    const size_t available = dataEnd - kHeader;
    // For coded data this is a coarse bound that stops a tiny file from claiming a huge buffer:
    // 307200 raw bytes need at least 4876 coded ones. The exact test is the one after expansion.
    if ((encoding == 1 && total / 63 > available) || (encoding == 0 && total > available))
        return fail(error, "Файл PCX короче своего рисунка");

    std::vector<uint8_t> raw(total);
    size_t in = kHeader, o = 0;
    if (encoding == 0) {
        // The bound above guarantees that total bytes are there to copy.
        std::copy(data + kHeader, data + kHeader + total, raw.begin());
        o = total;
    } else {
        while (o < total && in < dataEnd) {
            uint8_t c = data[in++];
            size_t count = 1;
            // Two high bits set mark a run whose length is the low six bits: 0xC5 0x07 gives five
            // bytes of 0x07. A value of 0xC0 or more must itself be written as a run, such as 0xC1
            // 0xFF. A length of zero uses up both bytes and writes nothing.
            if ((c & 0xC0) == 0xC0) {
                count = c & 0x3F;
                if (in >= dataEnd)
                    break;
                c = data[in++];
            }
            // The second condition cuts off a run that goes beyond the picture. Runs may cross
            // from one scan line into the next.
            while (count-- && o < total)
                raw[o++] = c;
        }
    }
    if (o < total)
        return fail(error, "Файл PCX короче своего рисунка");

    out.width = width;
    out.height = height;
    out.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    const uint8_t *headerPalette = data + 16;
    for (int y = 0; y < height; ++y) {
        const uint8_t *line = raw.data() + static_cast<size_t>(y) * lineBytes;
        uint32_t *dst = out.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            if (truecolour) {
                // Red, green and blue come from consecutive planes of the same line; a fourth
                // plane, if present, is used as alpha.
                const uint32_t r = line[x], g = line[bytesPerLine + x], b = line[2 * bytesPerLine + x];
                const uint32_t a = planes == 4 ? line[3 * bytesPerLine + x] : 0xFFu;
                dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
            } else if (paletted8) {
                dst[x] = rgb(palette256 + 3 * line[x]);
            } else if (paletted4) {
                const uint8_t byte = line[x / 2];
                // The left pixel of a pair is in the high half of the byte. The index is at most
                // 15, which stays within the 48 bytes of the header's palette.
                const int index = (x % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
                dst[x] = rgb(headerPalette + 3 * index);
            } else {
                int index = 0;
                for (int p = 0; p < planes; ++p) {
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20.
                    // Plane p supplies bit p of the index, so four planes reach 15 at most.
                    const uint8_t byte = line[static_cast<size_t>(p) * bytesPerLine + x / 8];
                    if (byte & (0x80 >> (x % 8)))
                        index |= 1 << p;
                }
                // One plane of one bit is black and white, a set bit black (the palette is not
                // looked at, as ImageMagick writes and reads such files).
                if (planes == 1)
                    dst[x] = index ? 0xFF000000u : 0xFFFFFFFFu;
                else
                    dst[x] = rgb(headerPalette + 3 * index);
            }
        }
    }
    return true;
}

} // namespace platform::picture
