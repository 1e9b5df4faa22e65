#include "hosts/controls/logic/resource_handle.h"

#include <atomic>

namespace tqc {

namespace {
std::atomic<ModuleHandle> g_resourceHandle{nullptr};
}  // namespace

ModuleHandle GetResourceHandle() noexcept
{
    return g_resourceHandle.load();
}

void SetResourceHandle(ModuleHandle module) noexcept
{
    g_resourceHandle.store(module);
}

}  // namespace tqc

CTQSetLocalResHandle::CTQSetLocalResHandle(tqc::ModuleHandle module) noexcept : m_saved(tqc::GetResourceHandle())
{
    tqc::SetResourceHandle(module);
}

CTQSetLocalResHandle::~CTQSetLocalResHandle()
{
    tqc::SetResourceHandle(m_saved);
}
