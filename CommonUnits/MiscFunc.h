#pragma once
// Form and data helpers: the hexadecimal text form of raw bytes (pictures, icons and object data
// inside XML), values of XML nodes that may be missing, file lists, font comparison and clipping
// a control to a rectangle.
//
// The hexadecimal form: two digits per byte, most significant first, A-F upper case, nothing
// between them; readers take either letter case.
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

class QBuffer;
class QIODevice;
class QWidget;

// A value that cannot be converted (StringToMemStream, OleVariantToBoolean).
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text of size bytes at data; empty for no data or a size of 0 or less.
QString DataToString(const void *data, int size);
// Bytes from the text, two characters each, at most size of them (an odd last character is
// ignored): the number written, or -1 when a pair is not hexadecimal or data is missing.
int StringToData(const QString &text, void *data, int size);
// The whole stream from position 0 as text; the position is at the end afterwards.
QString MemStreamToString(QIODevice &stream);
// The stream's size becomes half the text's length (an odd last character ignored), one byte per
// pair is written from the start and the stream is rewound. A pair that is not hexadecimal raises
// EConvertError; the stream then has its new size and the bytes before the bad pair.
void StringToMemStream(const QString &text, QBuffer &stream);

// Empty for a null (invalid or null) value, else its text.
QString OleVariantToString(const QVariant &value);
// False for a null value; "True"/"False" in any letter case; a number (or a text that reads as
// one): zero false, else true; a bool as it is. Anything else raises EConvertError.
bool OleVariantToBoolean(const QVariant &value);

// Clears list, then appends the names (without folder) of the files directly in folder whose
// extension with its dot (".bmp") is in extensions, compared with the given case rule. Folders are
// skipped; hidden and read-only files are listed.
void GetFilesInFolder(const QString &folder, const QStringList &extensions, QStringList &list,
                      Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive);

// True when both fonts exist and have the same Charset, Color, Name (case-sensitive), Size and
// Style. F is a font record with those fields (JVisionPkg's TFont).
template <class F> bool EqualFonts(const F *a, const F *b) {
    if (!a || !b)
        return false;
    return a->Charset == b->Charset && a->Color == b->Color && a->Name == b->Name && a->Size == b->Size &&
           a->Style == b->Style;
}

// The part of the control (bounds in its parent's coordinates) that lies inside rect (same
// coordinates), in the control's own coordinates, as left, top, right, bottom edges (QRect's
// right() and bottom() here are the edges themselves). True when it is not empty; touching counts.
bool ControlInRect(const QWidget *control, const QRect &rect, QRect &part);
