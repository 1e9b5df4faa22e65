#pragma once
// What a block posts when a file that one of its parameters names cannot be
// read or saved: the block's own text, then, when the file is there but was
// refused (a FIFO, a folder, a device) or could not be written, why. The
// files themselves are opened through common/files (ReadRegularFile,
// OpenRegularFileStream, CheckRegularFile for a reader, ReplaceFileFromMem,
// ReplaceFileThrough and ReplacingFile for a writer).
#include <string>

#include "common/files/files.h"
#include "sdk/catalog_block.h"

namespace Qev {

// Called right after the failed call, whose last error it reads.
inline void NotifyFileFailure(CCatalogBlockImplBase& block, const char* ownText, const std::string& file)
{
    const std::string reason = tqc::RegularFileRefusal(file);
    block.NotifyError("%s", ownText);
    if (!reason.empty())
        block.NotifyError("%s.\n", reason.c_str());
}

}  // namespace Qev
