#include "catalogs/system/media/media_errors.h"

#include <cstdio>
#include <stdexcept>

extern "C" {
#include <libavutil/error.h>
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

}  // namespace Qev::media
