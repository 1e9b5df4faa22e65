#include "common/text/shared_text.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace tqc {

namespace {

struct table {
    std::mutex lock;
    std::unordered_map<std::string_view, shared_text::entry*> entries;  // keys view the entries' texts
    bool orphaned = false;  // its module is gone; the last text left takes the table with it
};

// The module's table lives while the module does, and after it while texts of
// it are still held: texts held by static objects may be released after the
// module's exit handlers have run, and a module can be unloaded while another
// module still holds texts it made.
struct table_release {
    table* owner;
    ~table_release()
    {
        std::unique_lock guard(owner->lock);
        if (!owner->entries.empty()) {
            owner->orphaned = true;
            return;
        }
        guard.unlock();
        delete owner;
    }
};

table& module_table()
{
    static table* const instance = new table;
    static const table_release release{instance};
    return *instance;
}

}  // namespace

// Each entry knows its table: a text made in one module may be given back in
// another module that has a table of its own.
struct shared_text::entry {
    table* owner;
    std::atomic<std::int32_t> count;
    std::string text;
};

shared_text::shared_text(std::string_view text)
{
    if (text.empty())
        return;
    table& owner = module_table();
    std::lock_guard guard(owner.lock);
    if (const auto found = owner.entries.find(text); found != owner.entries.end()) {
        m_entry = found->second;
        m_entry->count.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    auto* made = new entry{&owner, {1}, std::string(text)};
    try {
        owner.entries.emplace(std::string_view(made->text), made);
    } catch (...) {
        delete made;
        throw;
    }
    m_entry = made;
}

shared_text::shared_text(const shared_text& other) noexcept : m_entry(other.m_entry)
{
    if (m_entry)
        m_entry->count.fetch_add(1, std::memory_order_relaxed);
}

shared_text::~shared_text()
{
    if (!m_entry)
        return;
    std::int32_t count = m_entry->count.load(std::memory_order_acquire);
    // While other holders are left, the count drops without the lock.
    while (count > 1)
        if (m_entry->count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
            return;
    // The last holder: only a lookup under the table's lock can take the text
    // again, so the count is decided under that lock.
    table& owner = *m_entry->owner;
    std::unique_lock guard(owner.lock);
    if (m_entry->count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    owner.entries.erase(std::string_view(m_entry->text));
    const bool lastOfAGoneModule = owner.orphaned && owner.entries.empty();
    guard.unlock();
    delete m_entry;
    if (lastOfAGoneModule)
        delete &owner;
}

const char* shared_text::c_str() const noexcept { return c_str(m_entry); }

const char* shared_text::c_str(const entry* held) noexcept { return held ? held->text.c_str() : ""; }

std::string_view shared_text::view() const noexcept
{
    return m_entry ? std::string_view(m_entry->text) : std::string_view();
}

std::size_t shared_text::distinct_count()
{
    table& owner = module_table();
    std::lock_guard guard(owner.lock);
    return owner.entries.size();
}

}  // namespace tqc
