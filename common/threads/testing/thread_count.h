#pragma once
// For tests: how many threads the process runs now.
#include <dirent.h>

namespace tqc::testing {

inline int ProcessThreadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

}  // namespace tqc::testing
