#pragma once
// File names kept in wide strings, as the writers' interfaces take them, and
// given back to the file system byte for byte. A name on this system is any
// run of bytes but NUL: mostly UTF-8, though a byte of no UTF-8 sequence is a
// name as good as any. Each well-formed UTF-8 sequence becomes its code point;
// every other byte b becomes the lone surrogate U+DC00 + b, which no text
// holds, and turns back into b. Neither way depends on the locale.
#include <string>
#include <string_view>

namespace tqc {

std::wstring WideFileName(std::string_view bytes);
std::string FileNameBytes(std::wstring_view wide);

}  // namespace tqc
