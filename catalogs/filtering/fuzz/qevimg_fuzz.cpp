// Feeds arbitrary bytes to the reader of the statistics folder's image files
// (.qevimg). Checks beside memory safety: an image that is read has positive
// sizes, one or three channels, and writes back to a file that reads again to
// the same samples; a refused file is refused with a message naming it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "catalogs/filtering/bc_distortion/statistics_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Qev::filtering;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    std::int32_t colorModel = -1;
    try {
        const FloatImage image = ReadImageFile(file, size, "input", &colorModel);
        std::fclose(file);
        if (image.Width() <= 0 || image.Height() <= 0 || (image.Channels() != 1 && image.Channels() != 3))
            std::abort();
        const std::string path = "/tmp/qev_qevimg_fuzz_" + std::to_string(::getpid()) + ".qevimg";
        if (!SaveImageFile(image, colorModel, path))
            std::abort();
        std::int32_t again = -1;
        const FloatImage back = LoadImageFile(path, &again);
        std::remove(path.c_str());
        if (again != colorModel || back.Width() != image.Width() || back.Height() != image.Height())
            std::abort();
        const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * image.Channels() * sizeof(float);
        for (int y = 0; y < image.Height(); ++y)
            if (std::memcmp(back.Row(y), image.Row(y), rowBytes) != 0)
                std::abort();
    } catch (const std::runtime_error& e) {
        std::fclose(file);
        if (std::string(e.what()).rfind("The image file input ", 0) != 0)
            std::abort();
    } catch (const std::bad_alloc&) {
        std::fclose(file);
    }
    return 0;
}
