#include "common/system/part_on_first_use.h"

#include <dlfcn.h>

#include <algorithm>
#include <utility>

namespace tqc {

namespace {

std::string PartLoadText(const std::string& file, const std::string& reason, const std::string& missingExport)
{
    if (!missingExport.empty())
        return "\"" + file + "\" exports no " + missingExport;
    return "\"" + file + "\" cannot be loaded: " + reason;
}

}  // namespace

PartLoadError::PartLoadError(std::string file, std::string reason, std::string missingExport)
    : std::runtime_error(PartLoadText(file, reason, missingExport)),
      file(std::move(file)),
      reason(std::move(reason)),
      missingExport(std::move(missingExport))
{
}

PartOnFirstUse::PartOnFirstUse(FileFunction file, std::initializer_list<const char*> exports)
    : m_file(file), m_count(exports.size())
{
    if (m_count > kMostExports)
        throw std::length_error("A part loaded on first use exports at most four functions");
    std::copy(exports.begin(), exports.end(), m_names.begin());
}

void* const* PartOnFirstUse::Exports()
{
    if (void* const* loaded = m_loaded.load(std::memory_order_acquire))
        return loaded;
    std::lock_guard<std::mutex> guard(m_lock);
    if (void* const* loaded = m_loaded.load(std::memory_order_acquire))
        return loaded;
    const std::string file = m_file();
    dlerror();
    // Local: the part's symbols bind nothing of the process's but its own references.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* reason = dlerror();
        throw PartLoadError(file, reason ? reason : "unknown reason", {});
    }
    for (std::size_t i = 0; i < m_count; ++i) {
        m_addresses[i] = dlsym(handle, m_names[i]);
        if (!m_addresses[i]) {
            dlclose(handle);
            throw PartLoadError(file, {}, m_names[i]);
        }
    }
    m_loads.fetch_add(1, std::memory_order_acq_rel);
    m_loaded.store(m_addresses.data(), std::memory_order_release);
    return m_addresses.data();
}

}  // namespace tqc
