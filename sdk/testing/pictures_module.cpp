// Two catalog modules of one catalog, "pictures", whose classes' drawn
// pictures would read alike: the module with PICTURES_MODULE_SECOND names
// its classes as the first module's read (the same initials, on the same
// colour, at another size for one of them). Each has a block class on a
// 32 x 32 icon and one on a 16 x 16 icon of 8 bits.
#include <cstdint>
#include <utility>

#include "kernel/objects/registrants.h"
#include "kernel/patch/block_impl_base.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr std::uint32_t kLargeBitmap = 101;
constexpr std::uint32_t kSmallBitmap = 102;

constexpr ModuleIcon kIcons[] = {
    {kLargeBitmap, 32, 32, 24, icon_colours::kTeal},
    {kSmallBitmap, 16, 16, 8, icon_colours::kTeal},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

class CPictureBlock final : public CBlockImplBase<IBlockOperations> {
public:
    using CBlockImplBase::CBlockImplBase;

protected:
    void InitSignature() override {}
};

#ifdef PICTURES_MODULE_SECOND
constexpr const char* kLarge[] = {"FFTDisplay", "FFTDisplay"};
constexpr const char* kSmall[] = {"face_data", "FaceData"};
#else
constexpr const char* kLarge[] = {"FaceDetection", "FaceDetection"};
constexpr const char* kSmall[] = {"direct_sound_output", "DirectSoundOutput"};
#endif

block_class_registrant Block(const char* const (&names)[2], std::uint32_t bitmap)
{
    block_class_registrant registrant(names[0]);
    registrant.add_language(kEnglish).name(names[1]).description("A block of the pictures' test").library("Pictures")
        .bitmap(bitmap);
    registrant.authors().add("pictures_author");
    registrant.companies().add("pictures_company");
    registrant.licences().add("pictures_licence");
    return std::move(registrant.factory(&CreateClassInstance<CPictureBlock>));
}

block_class_registrant g_large = Block(kLarge, kLargeBitmap);
block_class_registrant g_small = Block(kSmall, kSmallBitmap);

catalog_class_registrant g_catalog = catalog_class_registrant("pictures")
    .add_language(kEnglish).name("Pictures").description("The pictures' test catalog").registrant();

author_registrant g_author = author_registrant("pictures_author")
    .add_language(kEnglish).name("Author").description("Draws").registrant();
company_registrant g_company = company_registrant("pictures_company")
    .add_language(kEnglish).name("Company").description("Publishes").registrant();
licence_registrant g_licence = licence_registrant("pictures_licence")
    .add_language(kEnglish).name("Licence").description("Free").registrant();

}  // namespace
