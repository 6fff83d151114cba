/*
 * Reads picture files into QImage, choosing the decoder by file extension. readPicture checks the
 * file and loads it, then readPictureData sends the bytes to libwmf for WMF, to decodePcx for PCX
 * and to Qt's readers for the rest. Every refusal goes through refuse, so a failure is a null
 * image with an optional reason. Metafiles are rendered one at a time under wmfLock, which also
 * guards the saved polygon function that the replacement arc drawing calls.
 */
#include "Picture.h"

#include "Pcx.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstring>
#include <mutex>

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/ipa.h>

#include <cmath>
#include <vector>

namespace platform::picture {

namespace {

// Lets a caller fail in one statement. The error pointer may be null; on success it is not written
// at all, so callers should test the image for null and not the text.
QImage refuse(QString *error, const QString &text) {
    if (error)
        *error = text;
    return {};
}

QString sizeRefusal() {
    return QStringLiteral("Рисунок больше ") + QString::number(kMaxSide) + QStringLiteral(" точек по стороне");
}

// libwmf keeps global state in its font handling: one metafile at a time.
std::mutex wmfLock;

// The drawing device of libwmf leaves ellipses, pies and chords unfilled: they are drawn here as
// the polygons they are, through the device's own polygon (its pen, brush and mapping).
void (*devicePolygon)(wmfAPI *, wmfPolyLine_t *) = nullptr;

// Builds the outline from the box corners TL and BR. Kind 0 is the whole ellipse, 1 a pie with the
// centre as an extra corner, 2 a chord, whose straight edge comes from the polygon closing itself.
void drawArcShape(wmfAPI *api, wmfDrawArc_t *arc, int kind) {
    if (!devicePolygon)
        return;
    const double cx = (arc->TL.x + arc->BR.x) / 2, cy = (arc->TL.y + arc->BR.y) / 2;
    const double rx = std::fabs(arc->BR.x - arc->TL.x) / 2, ry = std::fabs(arc->BR.y - arc->TL.y) / 2;
    double from = 0, to = 2 * M_PI;
    if (kind != 0) {
        // Counter-clockwise on the screen from the start radial to the end radial; the two points
        // come relative to the centre with y upwards.
        from = std::atan2(arc->start.y, arc->start.x);
        // atan2 gives angles from -π to π, so an end that is not beyond the start is moved on by a
        // full turn. From 90 to -90 degrees becomes 90 to 270. Equal radials therefore give the
        // complete outline.
        to = std::atan2(arc->end.y, arc->end.x);
        if (to <= from)
            to += 2 * M_PI;
    }
    // A full turn takes 72 steps, one for every 5 degrees, and short arcs still get 8. Since the
    // span is at most one turn, the points are 74 at most and fit the 16-bit count below.
    const int steps = std::max(8, static_cast<int>(72 * (to - from) / (2 * M_PI)));
    std::vector<wmfD_Coord> points;
    if (kind == 1)
        points.push_back({static_cast<float>(cx), static_cast<float>(cy)});
    for (int i = 0; i <= steps; ++i) {
        const double a = from + (to - from) * i / steps;
        // The sine is subtracted because the angles assume y upwards while the box coordinates
        // grow downwards.
        points.push_back({static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy - ry * std::sin(a))});
    }
    wmfPolyLine_t poly;
    // The shape's own drawing context goes along, so the polygon uses the same pen and brush. The
    // point list is borrowed and has to live until the call returns.
    poly.dc = arc->dc;
    poly.pt = points.data();
    poly.count = static_cast<U16>(points.size());
    devicePolygon(api, &poly);
}
void drawEllipse(wmfAPI *api, wmfDrawArc_t *arc) { drawArcShape(api, arc, 0); }
void drawPie(wmfAPI *api, wmfDrawArc_t *arc) { drawArcShape(api, arc, 1); }
void drawChord(wmfAPI *api, wmfDrawArc_t *arc) { drawArcShape(api, arc, 2); }

// Runs libwmf's sequence: create, open from memory, scan, size, play, then copy the pixels out.
// The lock is held throughout, since the arc replacements are called back during playing and read
// devicePolygon.
QImage renderWmf(const QByteArray &bytes, QString *error) {
    std::lock_guard<std::mutex> guard(wmfLock);
    wmfAPI *api = nullptr;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_gd_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None || !api)
        return refuse(error, QStringLiteral("Не удалось открыть метафайл"));
    // Declared only once creation has succeeded; from there on each return, early or not, destroys
    // the API object.
    struct Destroy {
        wmfAPI *api;
        ~Destroy() { wmf_api_destroy(api); }
    } destroy{api};
    auto *functions = static_cast<wmfFunctionReference *>(api->function_reference);
    // The device's polygon is saved and the three arc entries replaced before the file is played.
    // The table belongs to this API object, so each rendering has to do it anew.
    devicePolygon = functions->draw_polygon;
    functions->draw_ellipse = drawEllipse;
    functions->draw_pie = drawPie;
    functions->draw_chord = drawChord;
    QByteArray copy = bytes; // libwmf reads from a buffer it may not change, but takes no const
    if (wmf_mem_open(api, reinterpret_cast<unsigned char *>(copy.data()), copy.size()) != wmf_E_None)
        return refuse(error, QStringLiteral("Файл не является метафайлом WMF"));
    wmfD_Rect bbox;
    if (wmf_scan(api, 0, &bbox) != wmf_E_None)
        return refuse(error, QStringLiteral("Файл не является метафайлом WMF"));
    unsigned int width = 0, height = 0;
    // The pixel size is taken at 96 dots per inch. Zero and oversized results are refused before
    // the drawing surface and the QImage are made.
    if (wmf_display_size(api, &width, &height, 96, 96) != wmf_E_None || width == 0 || height == 0)
        return refuse(error, QStringLiteral("Не удалось определить размер метафайла"));
    if (width > static_cast<unsigned>(kMaxSide) || height > static_cast<unsigned>(kMaxSide))
        return refuse(error, sizeRefusal());
    // The file's own frame (the placeable header's), not the box of what it draws.
    if (api->File && api->File->placeable && api->File->pmh && api->File->pmh->Inch > 0) {
        const wmfPlaceableMetaHeader *pmh = api->File->pmh;
        // Header coordinates are in units of which Inch make one inch, and the box is wanted in
        // points, 72 to the inch. With Inch 1440 the factor is 0.05, so a Right of 2880 becomes
        // 144.
        const float unit = 72.0f / pmh->Inch;
        bbox.TL.x = pmh->Left * unit;
        bbox.TL.y = pmh->Top * unit;
        bbox.BR.x = pmh->Right * unit;
        bbox.BR.y = pmh->Bottom * unit;
    }
    // The device has to know its kind, box and pixel size before wmf_play, which creates the image
    // from them.
    wmf_gd_t *gd = WMF_GD_GetData(api);
    gd->type = wmf_gd_image;
    gd->bbox = bbox;
    gd->width = width;
    gd->height = height;
    if (wmf_play(api, 0, &bbox) != wmf_E_None || !gd->gd_image)
        return refuse(error, QStringLiteral("Не удалось нарисовать метафайл"));
    const int *pixels = wmf_gd_image_pixels(gd->gd_image);
    if (!pixels)
        return refuse(error, QStringLiteral("Не удалось нарисовать метафайл"));
    // The pixels belong to the device and go with the API object, so they are copied into an image
    // that owns its memory.
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    for (unsigned y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(static_cast<int>(y)));
        for (unsigned x = 0; x < width; ++x) {
            // Unsigned, so the shifts bring in no sign bits. The alpha scale runs the other way
            // round and is stretched from 127 to 255: 64 gives 255 - 16320 / 127 = 127 in whole
            // numbers.
            const unsigned p = static_cast<unsigned>(pixels[y * width + x]);
            // The drawing library's alpha: 0 opaque, 127 transparent.
            const unsigned a = 255 - ((p >> 24) & 0x7F) * 255 / 127;
            line[x] = qRgba((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, static_cast<int>(a));
        }
    }
    return image;
}

QImage decodePcxImage(const QByteArray &bytes, QString *error) {
    PcxImage pcx;
    std::string why;
    if (!decodePcx(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()), pcx, why,
                   kMaxSide))
        return refuse(error, QString::fromStdString(why));
    // Format_ARGB32 has the same 0xAARRGGBB layout as the decoder's pixels, so whole rows of width
    // * 4 bytes can be copied without conversion.
    QImage image(pcx.width, pcx.height, QImage::Format_ARGB32);
    for (int y = 0; y < pcx.height; ++y)
        std::memcpy(image.scanLine(y), pcx.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(pcx.width),
                    static_cast<size_t>(pcx.width) * 4);
    return image;
}

QImage qtImage(const QByteArray &bytes, const QString &extension, QString *error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, extension.toLatin1());
    // The content decides the format, so a PNG saved with the name of a JPEG still opens.
    reader.setDecideFormatFromContent(true);
    // The size is asked for before decoding, to refuse a huge picture without allocating it. Some
    // formats cannot tell their size in advance and give an invalid one, which is why the decoded
    // image is measured again below.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        return refuse(error, sizeRefusal());
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return refuse(error, QStringLiteral("Не удалось прочитать рисунок (") + reader.errorString() +
                                 QStringLiteral(")"));
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        return refuse(error, sizeRefusal());
    return image;
}

} // namespace

QString emfRefusal() {
    return QStringLiteral("Формат EMF не поддерживается: сохраните рисунок в формате BMP, PNG, JPEG или WMF");
}

// The list feeds the "all pictures" entry of dialogFilter, in this order. The entries for single
// formats are written out there by hand, so a new extension needs a change in both places.
QStringList pictureExtensions() {
    return {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
            QStringLiteral("png"), QStringLiteral("ico"), QStringLiteral("wmf"), QStringLiteral("pcx")};
}

QString dialogFilter() {
    QStringList all;
    for (const QString &e : pictureExtensions())
        all.append(QStringLiteral("*.") + e);
    const QString every = all.join(QLatin1Char(';'));
    // Pairs of a label and its patterns, all separated by '|'; patterns within a pair are
    // separated by ';'.
    return QStringLiteral("Все рисунки (") + every + QStringLiteral(")|") + every +
           QStringLiteral("|Точечные рисунки (*.bmp)|*.bmp|Рисунки JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg"
                          "|Рисунки GIF (*.gif)|*.gif|Рисунки PNG (*.png)|*.png|Значки (*.ico)|*.ico"
                          "|Метафайлы (*.wmf)|*.wmf|Рисунки PCX (*.pcx)|*.pcx");
}

// WMF, PCX and EMF are recognised by the extension alone, given without a dot and in any letter
// case. Standard exceptions, such as a failed allocation inside a decoder, become a refusal here
// instead of reaching the caller.
QImage readPictureData(const QByteArray &bytes, const QString &extension, QString *error) {
    try {
        if (bytes.size() > kMaxFileSize)
            return refuse(error, QStringLiteral("Файл рисунка больше 64 МБ"));
        const QString ext = extension.toLower();
        if (ext == QLatin1String("emf"))
            return refuse(error, emfRefusal());
        if (ext == QLatin1String("wmf"))
            return renderWmf(bytes, error);
        if (ext == QLatin1String("pcx"))
            return decodePcxImage(bytes, error);
        return qtImage(bytes, ext, error);
    } catch (const std::exception &e) {
        return refuse(error, QStringLiteral("Не удалось прочитать рисунок (") + QString::fromUtf8(e.what()) +
                                 QStringLiteral(")"));
    }
}

QImage readPicture(const QString &path, QString *error) {
    const QFileInfo info(path);
    // True only for an existing regular file or a link to one, so a folder gets the "not found"
    // text.
    if (!info.isFile())
        return refuse(error, QStringLiteral("Не найден файл рисунка \"") + path + QStringLiteral("\""));
    if (info.size() > kMaxFileSize)
        return refuse(error, QStringLiteral("Файл рисунка больше 64 МБ"));
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("emf"))
        return refuse(error, emfRefusal());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, QStringLiteral("Не удалось открыть файл рисунка \"") + path + QStringLiteral("\""));
    // One byte more than the limit is asked for: if the file has grown since its size was checked,
    // readPictureData sees the excess and refuses it instead of decoding a cut-off picture.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    return readPictureData(bytes, ext, error);
}

} // namespace platform::picture
