// The example catalog's one registration file: its catalog, the people and
// terms its classes name, and its block classes. Each registrant is a static
// object that adds itself to the module's lists when the module is loaded.
//
// SDK_EXAMPLE_CATALOG_ID names the catalog ("sdk_example" unless given); with
// SDK_EXAMPLE_OFFSET_BLOCK the module also registers the block under a second
// class id, "offset". Bitmap 101 is scale.png (the BITMAPS of the module's
// CMakeLists.txt).
#include "kernel/objects/registrants.h"
#include "scale_block.h"
#include "sdk/catalog_module.h"

#ifndef SDK_EXAMPLE_CATALOG_ID
#define SDK_EXAMPLE_CATALOG_ID "sdk_example"
#endif

namespace {

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant(SDK_EXAMPLE_CATALOG_ID)
    .add_language(1033).name("SDK example").description("The example catalog of the catalog SDK").registrant()
    .add_language(1040).name("Esempio SDK").description("Il catalogo di esempio dell'SDK").registrant();

Qev::author_registrant g_author = Qev::author_registrant("sdk_example_author")
    .add_language(1033).name("Example author").description("Writes the examples").registrant();
Qev::company_registrant g_company = Qev::company_registrant("sdk_example_company")
    .add_language(1033).name("Example company").description("Publishes the examples").registrant();
Qev::licence_registrant g_licence = Qev::licence_registrant("sdk_example_licence")
    .add_language(1033).name("Example licence").description("Free to copy").registrant();

Qev::block_class_registrant g_scale = Qev::block_class_registrant("scale")
    .add_language(1033).name("Scale").description("Multiplies or offsets integers").library("Examples").bitmap(101)
        .registrant()
    .add_language(1040).name("Scala").description("Moltiplica o somma interi").library("Esempi").bitmap(101)
        .registrant()
    .authors().add("sdk_example_author").this_class_ref()
    .companies().add("sdk_example_company").this_class_ref()
    .licences().add("sdk_example_licence").this_class_ref()
    .factory(&Qev::CreateClassInstance<sdk_example::CScaleBlock>);

#ifdef SDK_EXAMPLE_OFFSET_BLOCK
Qev::block_class_registrant g_offset = Qev::block_class_registrant("offset")
    .add_language(1033).name("Offset").description("Offsets integers").library("Examples").registrant()
    .authors().add("sdk_example_author").this_class_ref()
    .companies().add("sdk_example_company").this_class_ref()
    .licences().add("sdk_example_licence").this_class_ref()
    .factory(&Qev::CreateClassInstance<sdk_example::CScaleBlock>);
#endif

}  // namespace
