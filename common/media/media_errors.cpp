#include "common/media/media_errors.h"

#include "common/media/media_library_log.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace Qev::media {

std::string MediaErrorText(int result)
{
    char description[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, description, sizeof description);
    char text[AV_ERROR_MAX_STRING_SIZE + 16];
    std::snprintf(text, sizeof text, "%s (0x%X)", description, static_cast<unsigned>(result));
    return text;
}

int ThrowIfFailed(int result)
{
    if (result < 0)
        throw std::runtime_error(MediaErrorText(result));
    return result;
}

void QuietMediaLibraries()
{
    static std::once_flag quieted;
    std::call_once(quieted, [] {
        av_log_set_level(AV_LOG_QUIET);
        RouteMediaLibraryLog();
    });
}

}  // namespace Qev::media
