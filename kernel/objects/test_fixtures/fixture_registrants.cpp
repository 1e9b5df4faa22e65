// A catalog module that declares its classes through registrants.
#include "kernel/objects/registrants.h"
#include "kernel/objects/test_fixtures/fixture_objects.h"

namespace {

Qev::IObject* CreateNotABlock(const Qev::OBJECT_CREATIONCTX* context) { return new fixture::CountedInitInfo(context); }

Qev::IDatatypeInitInfo* CreateInitInfo(const Qev::OBJECT_CREATIONCTX* context)
{
    return new fixture::CountedInitInfo(context);
}

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("fixture")
    .add_language(1033).name("Fixture").description("Fixture catalog").bitmap(101).registrant()
    .add_language(1040).name("Catalogo di prova").description("Catalogo per le prove").bitmap(101).registrant()
    .property_set("limits")
        .add("max_items", 1, std::int64_t{12})
        .add("enabled", 0, std::int64_t{1})
        .add("period", 6, boost::posix_time::microseconds(250))
        .add("gain", 4, 0.5)
        .this_class_ref();

Qev::author_registrant g_author = Qev::author_registrant("ada")
    .add_language(1033).name("Ada").description("Author").registrant();

Qev::block_class_registrant g_counter = Qev::block_class_registrant("counter")
    .add_language(1033).name("Counter").description("Counts its inputs").library("Test.Counters").bitmap(7).registrant()
    .add_language(1040).name("Contatore").description("Conta i suoi ingressi").library("Test.Contatori").bitmap(7)
        .registrant()
    .authors().add("ada").this_class_ref()
    .licences().add("dedo_rerover").this_class_ref()
    .companies().add("tenquil").this_class_ref()
    .categories().add({"fixture", "development_stage", "alpha"}).this_class_ref()
    .factory(&fixture::Create<fixture::CountedBlock>);

Qev::block_class_registrant g_notABlock = Qev::block_class_registrant("not_a_block")
    .add_language(1033).name("Not a block").registrant()
    .factory(&CreateNotABlock);

// Listed in the English and in the Italian signature alone: they do not fall
// back to their entries.
Qev::block_class_registrant g_englishOnly = Qev::block_class_registrant("english_only")
    .add_language(1033).name("English only").registrant()
    .language_fallback(false)
    .factory(&fixture::Create<fixture::CountedBlock>);

Qev::block_class_registrant g_italianOnly = Qev::block_class_registrant("italian_only")
    .add_language(1040).name("Solo italiano").registrant()
    .language_fallback(false)
    .factory(&fixture::Create<fixture::CountedBlock>);

Qev::block_class_registrant g_noFactory = Qev::block_class_registrant("no_factory")
    .add_language(1033).name("No factory").registrant();

Qev::datatype_class_registrant g_sample = Qev::datatype_class_registrant("sample")
    .add_language(1033).name("Sample").registrant()
    .add_interface("kernel", "arith_op")
    .add_interface("kernel", "arith_op")
    .init_info_factory(&CreateInitInfo)
    .factory(&CreateNotABlock);

}  // namespace
