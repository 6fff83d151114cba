#pragma once
// Pictures from files: one call reads a file into a QImage or answers an error text that the
// caller puts into its own failure text. BMP, JPEG, GIF, PNG and ICO through Qt's readers, WMF
// through libwmf (drawn at the file's own size), PCX through the reader of Pcx.h; EMF never loads.
// Pictures are outside input: files above 64 MiB and images above 16 384 pixels a side are
// refused.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace platform::picture {

inline constexpr qint64 kMaxFileSize = 64ll * 1024 * 1024;
inline constexpr int kMaxSide = 16384;

// The picture of the file; a null image and the reason in error when it cannot be read.
QImage readPicture(const QString &path, QString *error = nullptr);
// The same for bytes already read; extension (without the dot, any case) names the format.
QImage readPictureData(const QByteArray &bytes, const QString &extension, QString *error = nullptr);

// The extensions read, lower case without the dot.
QStringList pictureExtensions();
// The open dialog's filter in the "text|patterns|text|patterns" form: every picture first, then
// each format.
QString dialogFilter();

// The text of an EMF file.
QString emfRefusal();

} // namespace platform::picture
