#pragma once
// The probe a catalog module exports for the plug-in scanner (plugin_scan.h):
// called in QevPluginScan's process with one file and the catalog's question,
// it loads the file, asks it what the catalog's discovery asks and hands each
// answer, a key and a text, on. Whatever the plug-in does there stays in that
// process. In one source of the module itself (not of a library it links,
// whose unused objects the linker drops):
//
//   QEV_PLUGIN_PROBE(QevFreeFrame_ProbePlugin, Qev::freeframe::AnswerPluginProbe)
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <exception>
#include <string>

#include "common/system/module_path.h"
#include "kernel/objects/module.h"
#include "sdk/plugin_scan.h"

#define QEV_PLUGIN_PROBE(name, probe)                                                                      \
    extern "C" __attribute__((visibility("default"))) int name(const char* path, const char* question,   \
                                                               Qev::PluginAnswerSink sink, void* context) \
    {                                                                                                      \
        return Qev::RunPluginProbe(probe, path, question, sink, context);                                  \
    }

namespace Qev {

inline int RunPluginProbe(const PluginProbe& probe, const char* path, const char* question, PluginAnswerSink sink,
                          void* context)
{
    probe({path ? path : "", question ? question : ""},
          [sink, context](const std::string& key, const std::string& value) {
              sink(context, key.c_str(), value.c_str());
          });
    return 0;
}

// ScanFileRefusal (plugin_scan.h) over the probe of the module that asks, as
// the module's own code asks before its library opens the file; "" when the
// module's file cannot be told.
inline std::string ScanFileRefusalHere(const std::string& catalogID, const std::string& probeName,
                                       const std::string& path)
{
    std::string module;
    try {
        module = tqc::GetModulePath(GetThisModuleHandle()).string();
    } catch (const std::exception&) {
        return "";
    }
    return ScanFileRefusal(catalogID, module, probeName, path);
}

// A buffer of `size` bytes that ends where a page no process may touch
// begins, for a probe to hand a plug-in that writes a text or a record into
// it: one that writes past it ends the scanner there and then (the file is
// refused), rather than spoiling what lies behind a buffer of the stack.
// data() is null when the pages cannot be had.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t size) : m_size(size)
    {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t used = (size + page - 1) / page * page;
        m_length = used + page;
        void* pages = ::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return;
        m_pages = static_cast<char*>(pages);
        ::mprotect(m_pages + used, page, PROT_NONE);
        m_data = m_pages + used - size;
    }
    ~GuardedBuffer()
    {
        if (m_pages)
            ::munmap(m_pages, m_length);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size = 0;
    std::size_t m_length = 0;
    char* m_pages = nullptr;
    char* m_data = nullptr;
};

}  // namespace Qev
