#include "sdk/catalog_inputs.h"

#include <atomic>

namespace Qev {

namespace {

// The services of the catalog being made: asked for the recorder only when
// an input is recorded (a factory's argument is passed through unchanged,
// whatever it is).
std::atomic<IKernelServices*> g_services{nullptr};

}  // namespace

void RecordCatalogInput(std::int32_t kind, const std::string& name)
{
    if (IKernelServices* services = g_services.load())
        if (auto* recorder = dynamic_cast<ICatalogInputs*>(services))
            recorder->RecordCatalogInput(kind, name.c_str());
}

sdk_detail::CatalogInputScope::CatalogInputScope(IKernelServices* services)
    : m_previous(g_services.exchange(services))
{
}

sdk_detail::CatalogInputScope::~CatalogInputScope() { g_services.store(m_previous); }

}  // namespace Qev
