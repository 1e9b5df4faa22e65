#pragma once
// An access key file in a test's folder, readable by its owner only (the
// server refuses any other).
#include <sys/stat.h>

#include <string>

#include "common/files/test_folder.h"

namespace Qev::remote::testing {

inline std::string WriteKeyFile(const tqc::testing::TestFolder& folder, const std::string& key)
{
    const std::string path = folder.Write("key", key + "\n");
    ::chmod(path.c_str(), 0600);
    return path;
}

}  // namespace Qev::remote::testing
