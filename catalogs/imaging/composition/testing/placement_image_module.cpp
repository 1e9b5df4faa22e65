// A catalog module for the picture-in-picture tests, catalog
// "composition_fixture": the datatype "placement_image", the base catalog's
// image that also takes a whole placement (IImageResizePlacement) and
// records each call instead of drawing. The test reads the records through
// the module's exports:
//   CompositionFixture_PlacementCount()   calls since the module was loaded
//   CompositionFixture_LastPlacement(...) the last call's arguments
#include <cstdint>
#include <mutex>

#include "catalogs/base_datatypes/image/image.h"
#include "catalogs/base_datatypes/image/image_init_info.h"
#include "kernel/objects/registrants.h"
#include "qev/IImage.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"

namespace {

struct Placement {
    bool masked = false;
    const void* source = nullptr;
    const void* mask = nullptr;
    double weight = 0.0;
    Qev::ROI_2D_INT rect{};
};

std::mutex g_lock;
std::int32_t g_count = 0;
Placement g_last;

void Record(const Placement& placement)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    ++g_count;
    g_last = placement;
}

class CPlacementImageImpl final : public Qev::CImageImpl, public Qev::IImageResizePlacement {
public:
    using CImageImpl::CImageImpl;

    void Destroy() override { CImageImpl::Destroy(); }
    void PlaceResizedMasked(Qev::IDatatype* source, Qev::IDatatype* mask, double weight,
                            const Qev::ROI_2D_INT& rect) override
    {
        Record({true, source, mask, weight, rect});
    }
    void PlaceResized(Qev::IDatatype* source, double weight, const Qev::ROI_2D_INT& rect) override
    {
        Record({false, source, nullptr, weight, rect});
    }
};

using namespace Qev;

catalog_class_registrant g_catalog = catalog_class_registrant("composition_fixture")
    .add_language(1033).name("Composition fixture").description("Datatypes of the composition tests").registrant();

datatype_class_registrant g_placementImage = datatype_class_registrant("placement_image")
    .add_language(1033).name("PlacementImage").description("An image that records the placements it is given")
    .registrant()
    .authors().add(base_catalog::kDatatypesAuthor).this_class_ref()
    .companies().add(base_catalog::kCompany).this_class_ref()
    .licences().add(base_catalog::kLicence).this_class_ref()
    .add_interface("base", image_interface_ids::kImageRoi)
    .add_interface("base", image_interface_ids::kImageConversion)
    .factory(&CreateClassInstance<CPlacementImageImpl>)
    .init_info_factory(&CreateInitInfoInstance<CImageInitInfoImpl>);

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t CompositionFixture_PlacementCount()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_count;
}

extern "C" __attribute__((visibility("default"))) void CompositionFixture_LastPlacement(
    bool* masked, const void** source, const void** mask, double* weight, Qev::ROI_2D_INT* rect)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    *masked = g_last.masked;
    *source = g_last.source;
    *mask = g_last.mask;
    *weight = g_last.weight;
    *rect = g_last.rect;
}
