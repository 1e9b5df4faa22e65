#include "hosts/mobile/remote/text_log_file.h"

#include "common/files/files.h"

namespace Qev::mobile {

std::FILE* replaceAndReopenForAppending(const std::string& path, const std::string& content)
{
    if (!tqc::ReplaceFileFromMem(content.data(), content.size(), path.c_str()))
        return nullptr;
    return tqc::OpenRegularFileForWriting(path.c_str(), true);
}

}  // namespace Qev::mobile
