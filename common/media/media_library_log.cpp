#include "common/media/media_library_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <utility>

extern "C" {
#include <libavutil/log.h>
}

#include "common/text/log_text.h"

namespace Qev::media {

namespace {

constexpr int kLineBytes = 1024;

struct Kept {
    std::mutex lock;
    std::set<std::pair<std::string, std::string>> kinds;
    std::deque<MediaLibraryMessage> waiting;
    std::atomic<bool> any{false};
};

Kept& Messages()
{
    static Kept kept;
    return kept;
}

void Route(void* source, int level, const char* form, std::va_list arguments)
{
    if (level > AV_LOG_WARNING || !form)
        return;
    char line[kLineBytes];
    std::va_list copy;
    va_copy(copy, arguments);
    std::vsnprintf(line, sizeof line, form, copy);
    va_end(copy);
    const AVClass* type = source ? *static_cast<const AVClass* const*>(source) : nullptr;
    const char* name = type && type->item_name ? type->item_name(source) : nullptr;
    KeepMediaLibraryMessage(level, name ? name : "media", form, line);
}

}  // namespace

bool KeepMediaLibraryMessage(int level, const std::string& context, const std::string& form, std::string text)
{
    if (level > AV_LOG_WARNING)
        return false;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty())
        return false;
    Kept& kept = Messages();
    const std::lock_guard held(kept.lock);
    if (kept.kinds.size() >= kMaxKeptKinds || !kept.kinds.emplace(context, form).second)
        return false;
    if (kept.waiting.size() >= kMaxWaiting)
        kept.waiting.pop_front();
    kept.waiting.push_back({level <= AV_LOG_ERROR, tqc::ShortLogText(context + ": " + text, tqc::kQuotedValueLimit)});
    kept.any = true;
    return true;
}

void RouteMediaLibraryLog()
{
    static std::once_flag routed;
    std::call_once(routed, [] { av_log_set_callback(&Route); });
}

void ForgetMediaLibraryMessageKinds()
{
    Kept& kept = Messages();
    const std::lock_guard held(kept.lock);
    kept.kinds.clear();
}

std::vector<MediaLibraryMessage> TakeMediaLibraryMessages()
{
    Kept& kept = Messages();
    const std::lock_guard held(kept.lock);
    std::vector<MediaLibraryMessage> taken(kept.waiting.begin(), kept.waiting.end());
    kept.waiting.clear();
    kept.any = false;
    return taken;
}

bool MediaLibraryMessagesWaiting() { return Messages().any.load(std::memory_order_relaxed); }

}  // namespace Qev::media
