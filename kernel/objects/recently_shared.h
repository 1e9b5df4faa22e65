#pragma once
// Values that many holders hold alike (a class's picture in each of its
// blocks, a parameter's combo items), made once and shared: a new value is
// compared with the ones shared last, and an equal one is handed out
// instead. A value that no holder holds any more is gone with its last.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Qev::detail {

template <class T>
class recently_shared {
public:
    // The shared value for which same(value) holds, else make() (a new
    // shared_ptr<T>), which is then the first to be compared.
    template <class Same, class Make>
    std::shared_ptr<T> Share(Same&& same, Make&& make)
    {
        std::lock_guard guard(m_lock);
        std::erase_if(m_recent, [](const std::weak_ptr<T>& entry) { return entry.expired(); });
        for (auto entry = m_recent.begin(); entry != m_recent.end(); ++entry) {
            std::shared_ptr<T> shared = entry->lock();
            if (shared && same(*shared)) {
                std::rotate(m_recent.begin(), entry, entry + 1);
                return shared;
            }
        }
        std::shared_ptr<T> made = make();
        if (m_recent.size() == kRecent)
            m_recent.pop_back();
        m_recent.insert(m_recent.begin(), made);
        return made;
    }

private:
    static constexpr std::size_t kRecent = 8;
    std::mutex m_lock;
    std::vector<std::weak_ptr<T>> m_recent;
};

}  // namespace Qev::detail
