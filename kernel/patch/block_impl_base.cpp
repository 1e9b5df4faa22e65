#include "kernel/patch/block_impl_base.h"

namespace Qev::block_detail {

std::string Format512(const char* format, std::va_list args) noexcept
{
    char buffer[512];
    const int written = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    if (written < 0)
        buffer[0] = '\0';
    try {
        return buffer;
    } catch (...) {
        return {};
    }
}

}  // namespace Qev::block_detail
