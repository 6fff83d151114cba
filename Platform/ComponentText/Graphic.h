#pragma once
// The picture property of an image component ("Picture.Data"): the graphic's class name as a
// length-prefixed string, then the graphic's data, which is the image file's bytes after an
// optional 4-byte little-endian length (bitmaps, JPEG, GIF, PNG and metafiles carry the length,
// icons do not).
#include "Platform/ComponentText/ComponentText.h"

#include <string>
#include <string_view>

namespace platform::componenttext {

enum class ImageFormat { None, Bmp, Jpeg, Gif, Png, Ico, Wmf, Emf };

// The format of an image file by its signature.
ImageFormat detectImageFormat(std::string_view bytes);
// "bmp", "jpg", "gif", "png", "ico", "wmf", "emf"; empty for None.
const char *extensionOf(ImageFormat format);

struct Graphic {
    std::string className; // as stored
    ImageFormat format = ImageFormat::None;
    std::string file; // the image file's bytes; empty for an empty graphic
};

// Error for a class other than TBitmap, TJPEGImage, TGIFImage, TPngImage (TPNGObject), TIcon,
// TMetafile, or data in which no image file is found.
Graphic decodeGraphic(std::string_view data);
// The data of a new picture: the class name of the file's format, then the length and the bytes
// (icons without the length). Error for a file of no known format.
std::string encodeGraphic(std::string_view file);

} // namespace platform::componenttext
