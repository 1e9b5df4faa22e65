// A stand-in for the gesture-processing module in tests: another module of
// catalog "QevGP", with the catalog's English record, the company and the
// licence records that the synchronisation classes name, and one block class
// of its own, so that a test sees the kernel list the classes of both modules
// under the one catalog.
#include <cstdint>

#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_block.h"
#include "sdk/catalog_module.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;

// A block without pins.
class CStandInBlock final : public CCatalogBlock {
public:
    explicit CStandInBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}
};

CDllSignatureImpl g_catalog("QevGP", "Gesture Processing",
                            "This catalog includes blocks for gesture analysis and processing", 0, kEnglish);

company_registrant g_company =
    company_registrant("sorvel").add_language(kEnglish).name("Sorvel").description("Sorvel").registrant();
licence_registrant g_licence = licence_registrant("dedo_rerover")
    .add_language(kEnglish).name("Software Licence").description("Software Licence").registrant();

block_class_registrant g_block = std::move(block_class_registrant("stand_in_block")
                                               .add_language(kEnglish)
                                               .name("StandIn")
                                               .description("A block of the stand-in module.")
                                               .library("Gesture")
                                               .registrant()
                                               .companies()
                                               .add("sorvel")
                                               .this_class_ref()
                                               .licences()
                                               .add("dedo_rerover")
                                               .this_class_ref()
                                               .factory(&CreateClassInstance<CStandInBlock>));

}  // namespace
