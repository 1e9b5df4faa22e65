#pragma once
// The text log's whole-file rewrite through the tree's file helpers, apart
// from the data logging's own unit (the ODBC headers there and the helpers'
// system types do not go together in one unit).
#include <cstdio>
#include <string>

namespace Qev::mobile {

// Replaces the file at `path` with `content` whole (a new file beside it
// renamed over it: a crash leaves the old file or the new one, never a part),
// then opens it for appending. Null, with errno set, on failure.
std::FILE* replaceAndReopenForAppending(const std::string& path, const std::string& content);

}  // namespace Qev::mobile
