// A catalog module declared through registrants: a block, a datatype, a
// device with its enumerator, authors, a company, a licence and a category, in
// English and Italian, with bitmaps in its resource table. FIXTURE_CATALOG_ID
// names its catalog; with FIXTURE_DATATYPE_WITHOUT_COMPANY its datatype names
// no company, with FIXTURE_TEXT_NOT_UTF8 the block's English description is
// Latin-1, not UTF-8, with FIXTURE_TEXT_CONTROL its English name ends in a
// control character, with FIXTURE_BLOCK_WITHOUT_LIBRARY the block's English
// entry has no library path, and with FIXTURE_BLOCK_IN_ENGLISH_ONLY a second
// block is described in English alone and does not fall back to it; with
// FIXTURE_WITHOUT_CATALOG_PROPERTIES its catalog declares no property set.
#include <cstdint>

#include "common/files/module_resources.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/test_fixtures/fixture_objects.h"
#include "qev/CatalogModuleExports.h"

namespace {

// A 2 x 2 picture, 24 bits per pixel, without file header: rows of 6 bytes
// padded to 8.
constexpr std::uint8_t kBlueDib[] = {
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0};
constexpr std::uint8_t kRedDib[] = {
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};

const tqc::ResourceData kResources[] = {
    {"#7", Qev::kBitmapResourceType, kBlueDib, sizeof kBlueDib},
    {"#8", Qev::kBitmapResourceType, kRedDib, sizeof kRedDib},
};
const tqc::ModuleResourceTable kResourceTable = {kResources, 2, nullptr, 0};

// Registered for the module's lifetime: the registry is the module's own.
__attribute__((constructor(102))) void RegisterResources()
{
    tqc::RegisterModuleResources(Qev::GetModuleInstance(), &kResourceTable);
}

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant(FIXTURE_CATALOG_ID)
    .add_language(1033).name("Demo").description("Demo catalog").bitmap(8).registrant()
    .add_language(1040).name("Prova").description("Catalogo di prova").bitmap(8).registrant()
#ifndef FIXTURE_WITHOUT_CATALOG_PROPERTIES
    .property_set("demo_settings")
        .add("rate", 1, std::int64_t{25})
        .this_class_ref()
#endif
    ;

Qev::author_registrant g_ada = Qev::author_registrant("ada")
    .add_language(1033).name("Ada").description("Author").registrant();
Qev::author_registrant g_bob = Qev::author_registrant("bob")
    .add_language(1033).name("Bob").description("Author").registrant();
Qev::company_registrant g_company = Qev::company_registrant("tenquil")
    .add_language(1033).name("Tenquil").description("Company").registrant();
Qev::licence_registrant g_licence = Qev::licence_registrant("tenquil_licence")
    .add_language(1033).name("Software License").description("Licence").registrant();
Qev::category_registrant g_stage = Qev::category_registrant("development_stage")
    .add_language(1033).name("Development stage").description("How far a class is").registrant()
    .add_item({"beta", "Beta", "Being tested"})
    .add_item({"alpha", "Alpha", "Being written"});

Qev::block_class_registrant g_counter = Qev::block_class_registrant("counter")
#if defined(FIXTURE_BLOCK_WITHOUT_LIBRARY)
    .add_language(1033).name("Counter").description("Counts its inputs").bitmap(7).registrant()
#elif defined(FIXTURE_TEXT_NOT_UTF8)
    .add_language(1033).name("Counter").description("Counts its inputs \xA9 Tenquil").library("Test.Counters")
        .bitmap(7).registrant()
#elif defined(FIXTURE_TEXT_CONTROL)
    .add_language(1033).name("Counter\a").description("Counts its inputs").library("Test.Counters").bitmap(7)
        .registrant()
#else
    .add_language(1033).name("Counter").description("Counts its inputs").library("Test.Counters;Other").bitmap(7)
        .registrant()
#endif
    .add_language(1040).name("Contatore").description("Conta i suoi ingressi").library("Prova.Contatori")
        .bitmap(7).registrant()
    .authors().add("ada").add("bob").this_class_ref()
    .companies().add("tenquil").this_class_ref()
    .licences().add("tenquil_licence").this_class_ref()
    .categories().add({FIXTURE_CATALOG_ID, "development_stage", "alpha"}).this_class_ref()
    .factory(&fixture::Create<fixture::CountedBlock>);

#ifdef FIXTURE_BLOCK_IN_ENGLISH_ONLY
Qev::block_class_registrant g_englishOnly = Qev::block_class_registrant("english_only")
    .add_language(1033).name("English only").description("Described in English").library("Test.English").bitmap(7)
        .registrant()
    .language_fallback(false)
    .companies().add("tenquil").this_class_ref()
    .licences().add("tenquil_licence").this_class_ref()
    .factory(&fixture::Create<fixture::CountedBlock>);
#endif

Qev::datatype_class_registrant g_sample = Qev::datatype_class_registrant("sample")
    .add_language(1033).name("Sample").description("A sample").bitmap(8).registrant()
    .authors().add("ada").this_class_ref()
#ifndef FIXTURE_DATATYPE_WITHOUT_COMPANY
    .companies().add("tenquil").this_class_ref()
#endif
    .licences().add("tenquil_licence").this_class_ref()
    .add_interface("kernel", "arith_op");

Qev::device_class_registrant g_wave = Qev::device_class_registrant("wave_input")
    .add_language(1033).name("Wave input").description("Sound input").registrant()
    .companies().add("tenquil").this_class_ref()
    .licences().add("tenquil_licence").this_class_ref();
Qev::device_enumerator_class_registrant g_waveEnumerator = Qev::device_enumerator_class_registrant("wave_input")
    .add_language(1033).name("Wave inputs").registrant()
    .flag(true);

}  // namespace

QEV_EXTERN_C const char* QevUserDll_GetSDKVersion() { return "5.1.0"; }
QEV_EXTERN_C const char* QevUserDll_GetDllIdentifier() { return FIXTURE_NAME "_{3F2A9C1E-7B4D-4E21-8C5A-1D9E6B0F2A47}"; }
QEV_EXTERN_C bool QevUserDll_IsDebugBuild() { return false; }

QEV_EXTERN_C bool QevModule_FindResource(const char* name, const char* type, const void** data, std::uint32_t* size)
{
    return tqc::LoadResourceData(Qev::GetModuleInstance(), name, type, *data, size);
}
