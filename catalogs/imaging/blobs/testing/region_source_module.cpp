// A catalog module for the imaging patch tests, catalog "imaging_fixture": a
// block "region_source" that gives, from the start of the run, the roi2d_int
// (0, 0, 8, 30) on its output "output" (no block of the catalogs makes
// regions).
#include <cstdint>

#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/block_impl_base.h"
#include "qev/IEngineServices.h"
#include "qev/IRoi2D.h"

namespace {

class CRegionSourceBlock final : public Qev::CBlockImplBase<Qev::IBlockOperations> {
public:
    explicit CRegionSourceBlock(const Qev::OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

protected:
    void InitSignature() override { Signature().AddOutput("output", "base", "roi2d_int", nullptr, nullptr, 0); }
    bool OnInit() override
    {
        GetOutputDatatype<Qev::IRoi2DInt>("output")->SetValue(0, 0, 8, 30);
        return true;
    }
    bool OnExecute() override
    {
        GetOutputDatatype<Qev::IRoi2DInt>("output")->SetCreationTime(GetEngineServices()->GetCurrentTime());
        return true;
    }
};

Qev::IObject* Create(const Qev::OBJECT_CREATIONCTX* context)
{
    return Qev::RethrowStdExceptions([&] { return new CRegionSourceBlock(context); });
}

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("imaging_fixture")
    .add_language(1033).name("Imaging fixture").description("Blocks of the imaging module's patch tests").registrant();

Qev::block_class_registrant g_source = Qev::block_class_registrant("region_source")
    .add_language(1033).name("RegionSource").description("Gives a region of interest").library("Fixture")
    .registrant()
    .factory(&Create);

}  // namespace
