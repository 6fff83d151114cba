/*
 * Turns bytes into hexadecimal text and back, reads loosely typed variants, lists files by
 * extension and clips a widget to a rectangle. Both hexadecimal readers decode through hexPair,
 * whose -1 marks a bad pair; StringToData passes that on as its result, while StringToMemStream
 * throws EConvertError. The variant readers treat a missing value as empty or false instead of as
 * an error.
 */
#include "MiscFunc.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <cmath>

namespace {

int hexDigit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The caller must make sure that i + 1 is inside the text; both readers do so by looping to half
// its length. "1F" gives 1 * 16 + 15 = 31.
int hexPair(const QString &text, qsizetype i) {
    const int hi = hexDigit(text[i]);
    const int lo = hexDigit(text[i + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

} // namespace

QString DataToString(const void *data, int size) {
    if (!data || size <= 0)
        return {};
    static const char digits[] = "0123456789ABCDEF";
    const auto *p = static_cast<const unsigned char *>(data);
    QString out;
    out.resize(static_cast<qsizetype>(size) * 2);
    for (int i = 0; i < size; ++i) {
        // The bytes are read as unsigned so that the shift yields an index from 0 to 15. Byte 0xAF
        // gives 10 and 15, hence "AF".
        out[2 * i] = QLatin1Char(digits[p[i] >> 4]);
        out[2 * i + 1] = QLatin1Char(digits[p[i] & 0x0F]);
    }
    return out;
}

int StringToData(const QString &text, void *data, int size) {
    if (!data)
        return -1;
    // The shorter of text and buffer decides: "0A1B2" holds two pairs, but with a size of 1 only
    // 0A is written. A negative size counts as 0.
    const qsizetype pairs = std::min<qsizetype>(text.size() / 2, size < 0 ? 0 : size);
    auto *p = static_cast<unsigned char *>(data);
    for (qsizetype i = 0; i < pairs; ++i) {
        const int b = hexPair(text, 2 * i);
        // Bytes decoded before the bad pair have already been written to the caller's buffer.
        if (b < 0)
            return -1;
        p[i] = static_cast<unsigned char>(b);
    }
    return static_cast<int>(pairs);
}

QString MemStreamToString(QIODevice &stream) {
    if (!stream.isOpen())
        stream.open(QIODevice::ReadOnly);
    stream.seek(0);
    const QByteArray bytes = stream.readAll();
    return DataToString(bytes.constData(), static_cast<int>(bytes.size()));
}

void StringToMemStream(const QString &text, QBuffer &stream) {
    // The array is resized while the buffer is closed; opening it again then starts at position 0
    // with the new size. The loop writes into the array directly and so does not move the
    // position.
    if (stream.isOpen())
        stream.close();
    QByteArray &bytes = stream.buffer();
    const qsizetype n = text.size() / 2;
    bytes.resize(n);
    stream.open(QIODevice::ReadWrite);
    for (qsizetype i = 0; i < n; ++i) {
        const int b = hexPair(text, 2 * i);
        if (b < 0) {
            stream.seek(0);
            throw EConvertError("'" + text.mid(2 * i, 2).toStdString() + "' is not a valid hexadecimal value");
        }
        bytes[i] = static_cast<char>(b);
    }
    stream.seek(0);
}

QString OleVariantToString(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

bool OleVariantToBoolean(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        // Words are tried before numbers, after trimming: " true " is true, "0.0" is false and "2"
        // is true. An empty text is neither and raises.
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d != 0;
        throw EConvertError("Could not convert variant of type (String) into type (Boolean)");
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok)
        return d != 0;
    throw EConvertError("Could not convert variant into type (Boolean)");
}

void GetFilesInFolder(const QString &folder, const QStringList &extensions, QStringList &list,
                      Qt::CaseSensitivity caseSensitivity) {
    list.clear();
    QDir dir(folder);
    // The entries are unsorted, so callers must not rely on the order of the names.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &fi : entries) {
        const QString name = fi.fileName();
        // Only the part from the last dot counts: "a.tar.gz" is matched as ".gz", and a file named
        // just ".bmp" matches ".bmp". A name without a dot never matches.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot < 0 ? QString() : name.mid(dot);
        if (!ext.isEmpty() && extensions.contains(ext, caseSensitivity))
            list.append(name);
    }
}

bool ControlInRect(const QWidget *control, const QRect &rect, QRect &part) {
    if (!control)
        return false;
    const int cl = control->x(), ct = control->y();
    const int cr = cl + control->width(), cb = ct + control->height();
    const int rl = rect.left(), rt = rect.top();
    // Computed from the width and height because QRect::right() and bottom() lie one less than
    // these edges.
    const int rr = rect.left() + rect.width(), rb = rect.top() + rect.height();
    // Subtracting the control's origin moves the edges into its own coordinates. A control at x 10
    // with width 100 and a rect at 30 with width 50 give left 30 - 10 = 20 and right 80 - 10 = 70.
    const int left = rl > cl ? rl - cl : 0;
    const int top = rt > ct ? rt - ct : 0;
    const int right = rr < cr ? rr - cl : control->width();
    const int bottom = rb < cb ? rb - ct : control->height();
    part.setCoords(left, top, right, bottom);
    // Without overlap the edges cross: a rect starting at 200 against that same control gives left
    // 190 and right 100. The part is filled in even then, so use it only when the result is true.
    return left <= right && top <= bottom;
}
