#pragma once
// Failures of the media libraries as exceptions. A negative result of a
// demuxer, decoder, resampler or scaler call becomes a std::runtime_error
// whose text is "<description> (0x<code>)": the library's description of the
// code and the code itself, in upper-case hexadecimal (AVERROR_EOF gives
// "End of file (0xDFB9B0BB)").
#include <string>

namespace Qev::media {

// The text of a failure with that (negative) result.
std::string MediaErrorText(int result);

// The result when it is not negative; otherwise throws the failure's text.
int ThrowIfFailed(int result);

// The libraries' failures reach their callers as results and texts; their
// own messages would only clutter the host's error output. Keeps them off it
// (once per process; later calls do nothing): they go to the blocks that
// say them (media_library_log.h).
void QuietMediaLibraries();

}  // namespace Qev::media
