#pragma once
// The bitmaps of a description cache: the Base64 text of a Bitmap element.
#include <string>

#include "qev/types.h"

namespace Qev {

// A bitmap from the Base64 text of a device-independent bitmap: the
// information header, biClrUsed colour entries and biSizeImage pixel bytes.
// The sizes the header announces are checked against the data and against the
// picture's own dimensions before anything is decoded; null when they do not
// fit or the text does not decode. The caller frees it with DeleteBitmap.
HBITMAP DecodeCacheBitmap(const std::string& text);

}  // namespace Qev
