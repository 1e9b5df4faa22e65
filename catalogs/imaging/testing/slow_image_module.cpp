// A catalog module for the read image block's tests, catalog
// "imaging_fixture": the datatype "slow_image", the base catalog's image
// whose file loads wait while the test holds them. The test reaches the hold
// and the counts through the module's exports:
//   ImagingFixture_HoldLoads(bool)   loads wait from now on (true) or go on (false)
//   ImagingFixture_ReleaseLoads(n)   n of the held loads go on
//   ImagingFixture_LoadsStarted()    loads begun since the module was loaded
//   ImagingFixture_LoadsWaiting()    loads waiting now
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "catalogs/base_datatypes/image/image.h"
#include "catalogs/base_datatypes/image/image_init_info.h"
#include "kernel/objects/registrants.h"
#include "qev/IImage.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"

namespace {

std::mutex g_lock;
std::condition_variable g_released;
bool g_held = false;
std::int32_t g_permits = 0;
std::int32_t g_started = 0;
std::int32_t g_waiting = 0;

void WaitWhileHeld()
{
    std::unique_lock<std::mutex> lock(g_lock);
    ++g_started;
    ++g_waiting;
    g_released.wait(lock, [] { return !g_held || g_permits > 0; });
    if (g_held)
        --g_permits;
    --g_waiting;
}

class CSlowImageImpl final : public Qev::CImageImpl {
public:
    using CImageImpl::CImageImpl;

    Qev::SIZE_2D_INT LoadFile(const char* fileName, std::int32_t format) override
    {
        WaitWhileHeld();
        return CImageImpl::LoadFile(fileName, format);
    }
};

using namespace Qev;

catalog_class_registrant g_catalog = catalog_class_registrant("imaging_fixture")
    .add_language(1033).name("Imaging fixture").description("Datatypes of the read image tests").registrant();

datatype_class_registrant g_slowImage = datatype_class_registrant("slow_image")
    .add_language(1033).name("SlowImage").description("An image whose file loads wait for the test").registrant()
    .authors().add(base_catalog::kDatatypesAuthor).this_class_ref()
    .companies().add(base_catalog::kCompany).this_class_ref()
    .licences().add(base_catalog::kLicence).this_class_ref()
    .add_interface("kernel", image_interface_ids::kImageExchangeFormat)
    .add_interface("base", image_interface_ids::kImageRoi)
    .add_interface("base", image_interface_ids::kImageConversion)
    .factory(&CreateClassInstance<CSlowImageImpl>)
    .init_info_factory(&CreateInitInfoInstance<CImageInitInfoImpl>);

}  // namespace

extern "C" __attribute__((visibility("default"))) void ImagingFixture_HoldLoads(bool held)
{
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        g_held = held;
        g_permits = 0;
    }
    g_released.notify_all();
}

extern "C" __attribute__((visibility("default"))) std::int32_t ImagingFixture_LoadsStarted()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_started;
}

extern "C" __attribute__((visibility("default"))) std::int32_t ImagingFixture_LoadsWaiting()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_waiting;
}

extern "C" __attribute__((visibility("default"))) void ImagingFixture_ReleaseLoads(std::int32_t count)
{
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        g_permits += count;
    }
    g_released.notify_all();
}
