#pragma once
// A device layer installed for the process: the machine's, made when first
// asked for, unless another (a test's scripted layer) was set.
#include <memory>
#include <mutex>

namespace Qev::system {

template <class Backend, std::shared_ptr<Backend> (*MakeMachines)()>
class CInstalledLayer {
public:
    static std::shared_ptr<Backend> Get()
    {
        CInstalledLayer& layer = The();
        std::lock_guard guard(layer.m_lock);
        if (!layer.m_backend)
            layer.m_backend = MakeMachines();
        return layer.m_backend;
    }
    static void Set(std::shared_ptr<Backend> backend)
    {
        CInstalledLayer& layer = The();
        std::lock_guard guard(layer.m_lock);
        layer.m_backend = std::move(backend);
    }

private:
    static CInstalledLayer& The()
    {
        static CInstalledLayer layer;
        return layer;
    }

    std::mutex m_lock;
    std::shared_ptr<Backend> m_backend;
};

}  // namespace Qev::system
