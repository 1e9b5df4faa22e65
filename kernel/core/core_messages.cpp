#include "kernel/core/core_messages.h"

namespace Qev {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kEntries[] = {
    {336, kEnglish, MESSAGE_STATIC_DATA_NOT_INITIALIZED},
    {356, kEnglish, MESSAGE_INVALID_WINDOW_HANDLE},
    {357, kEnglish, MESSAGE_APP_WINDOW_TIMEOUT},
    {358, kEnglish, MESSAGE_APP_WINDOW_FAILED},
    {413, kEnglish, MESSAGE_NULL_OBJECT},
    {1152, kEnglish, MESSAGE_KERNEL_PROPERTIES_LOAD_FAILED},
    {1586, kEnglish, MESSAGE_KERNEL_INITIALIZED},
    {1587, kEnglish, MESSAGE_KERNEL_SHUTDOWN},
    {2009, kEnglish, MESSAGE_PROFILER_ALL_NAME},
    {2010, kEnglish, MESSAGE_PROFILER_ALL_DESCRIPTION},
    {2011, kEnglish, MESSAGE_PROFILER_USER_NAME},
    {2012, kEnglish, MESSAGE_PROFILER_USER_DESCRIPTION},
    {2014, kEnglish, MESSAGE_CANNOT_CREATE_CONVERTER},
};

}  // namespace

std::span<const tqc::StringTableEntry> CoreStringTableEntries() { return kEntries; }

}  // namespace Qev
