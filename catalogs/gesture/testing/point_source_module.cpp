// A catalog module for the gesture patch tests, catalog "gesture_fixture": a
// block "point_source" that writes the point_2d_double (k / 2, 10 - k) on its
// output "output" at its activations k = 1 .. 5 after the clock's start and
// leaves it as it is from then on (no block of the test's catalogs makes
// points by itself).
#include <cstdint>

#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/block_impl_base.h"
#include "qev/IEngineServices.h"
#include "qev/IPoint2DDouble.h"

namespace {

constexpr std::int32_t kPointCount = 5;

class CPointSourceBlock final : public Qev::CBlockImplBase<Qev::IBlockOperations> {
public:
    explicit CPointSourceBlock(const Qev::OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

protected:
    void InitSignature() override { Signature().AddOutput("output", "base", "point_2d_double", nullptr, nullptr, 0); }
    bool OnInit() override
    {
        m_written = 0;
        return true;
    }
    bool OnExecute() override
    {
        // A value stamped at the clock's time 0 would not differ from none.
        const Qev::TIME now = GetEngineServices()->GetCurrentTime();
        if (m_written == kPointCount || now == 0)
            return true;
        ++m_written;
        auto* point = GetOutputDatatype<Qev::IPoint2DDouble>("output");
        point->SetXY(m_written / 2.0, 10.0 - m_written);
        point->SetCreationTime(now);
        return true;
    }

private:
    std::int32_t m_written = 0;
};

Qev::IObject* Create(const Qev::OBJECT_CREATIONCTX* context)
{
    return Qev::RethrowStdExceptions([&] { return new CPointSourceBlock(context); });
}

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("gesture_fixture")
    .add_language(1033).name("Gesture fixture").description("Blocks of the gesture module's patch tests").registrant();

Qev::block_class_registrant g_source = Qev::block_class_registrant("point_source")
    .add_language(1033).name("PointSource").description("Gives five points").library("Fixture")
    .registrant()
    .factory(&Create);

}  // namespace
