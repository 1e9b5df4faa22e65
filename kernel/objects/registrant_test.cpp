#include "kernel/objects/registrants.h"

#include <gtest/gtest.h>

#include "kernel/objects/registrant_infos.h"

namespace registrant_test {

using Qev::block_class_registrant;
using Qev::registrant_list;

std::size_t ListSize()
{
    const auto* list = registrant_list<block_class_registrant>::instances;
    return list ? list->size() : 0;
}

TEST(Registrants, ListsHoldOnlyTheCopiesOfTheirChains)
{
    EXPECT_EQ(registrant_list<block_class_registrant>::instances, nullptr);
    {
        const block_class_registrant first = block_class_registrant("first").add_language(1033).name("First").registrant();
        const block_class_registrant second = block_class_registrant("second");
        ASSERT_EQ(ListSize(), 2u);
        EXPECT_EQ((*registrant_list<block_class_registrant>::instances)[0], &first);
        EXPECT_EQ((*registrant_list<block_class_registrant>::instances)[1], &second);
    }
    EXPECT_EQ(registrant_list<block_class_registrant>::instances, nullptr);
    const block_class_registrant later("later");
    EXPECT_EQ(ListSize(), 1u);
}

TEST(Registrants, CopiesPointAtThemselves)
{
    auto source = std::make_unique<block_class_registrant>("gain");
    source->add_language(1033).name("Gain").library("Math").registrant().authors().add("ada");
    source->property_set("limits").add("max", 1, std::int64_t{3});
    source->signature();
    block_class_registrant copy(*source);
    source->property_set("limits").add("min", 1, std::int64_t{0});
    EXPECT_EQ(&copy.get_languages().front().registrant(), &copy);
    EXPECT_EQ(&copy.authors().this_class_ref(), &copy);
    EXPECT_EQ(copy.get_property_set("limits").get_properties().size(), 1u);
    EXPECT_TRUE(source->has_signature());
    EXPECT_FALSE(copy.has_signature());
    EXPECT_STREQ(copy.FindLanguage(1033).get_library(), "Math");
    source.reset();
    EXPECT_STREQ(copy.FindLanguage(1033).get_name(), "Gain");
}

TEST(Registrants, LanguageLookup)
{
    block_class_registrant none("none");
    try {
        none.FindLanguage(1040);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Language 1040 not found");
    }
    block_class_registrant twice("twice");
    twice.add_language(1033).name("first").registrant().add_language(1033).name("second");
    twice.add_language(1040).name("italiano");
    EXPECT_STREQ(twice.FindLanguage(1033).get_name(), "first");
    EXPECT_STREQ(twice.FindLanguage(0x10410).get_name(), "italiano");
    EXPECT_STREQ(twice.FindLanguage(1031).get_name(), "first");
    // Without the fallback a missing language is an error.
    const block_class_registrant strict = block_class_registrant(twice).language_fallback(false);
    EXPECT_FALSE(strict.get_language_fallback());
    EXPECT_STREQ(strict.FindLanguage(1040).get_name(), "italiano");
    try {
        strict.FindLanguage(1031);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Language 1031 not found");
    }
}

TEST(Registrants, PropertySetsAndDefaultFactory)
{
    Qev::catalog_class_registrant catalog("QevGP");
    auto& set = catalog.property_set("gpgpu");
    EXPECT_EQ(&catalog.property_set("gpgpu"), &set);
    set.add("internal_format", 1, std::int64_t{4}).add("cuda_use_async_operations", 0, std::int64_t{1});
    catalog.property_set("alpha");
    EXPECT_EQ(catalog.property_set_names(), (std::vector<std::string>{"alpha", "gpgpu"}));
    try {
        catalog.get_property_set("missing");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Property set \"missing\" not found");
    }
    try {
        catalog.get_factory()(nullptr);
        ADD_FAILURE();
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Using object_class_registrant<ThisClass>::null_factory");
    }
}

TEST(Registrants, KindDefaults)
{
    const Qev::patch_storage_class_registrant storage("qevx");
    EXPECT_TRUE(storage.is_text_format());
    EXPECT_TRUE(storage.get_can_load());
    EXPECT_TRUE(storage.get_can_save());
    EXPECT_EQ(storage.get_file_extensions(), nullptr);
    const Qev::datatype_converter_class_registrant converter("audio_to_clock");
    EXPECT_EQ(converter.get_precision_delta(), 2);
    Qev::category_registrant category("development_stage");
    static const char* const kAlpha = "alpha";
    category.add_item({kAlpha, "Alpha", "first"}).add_item({kAlpha, "Alpha 2", "later"});
    ASSERT_EQ(category.get_items().size(), 1u);
    EXPECT_STREQ(category.get_items().at(kAlpha).first, "Alpha 2");
}

TEST(RegistrantInfos, AnswerFromTheRegistrant)
{
    block_class_registrant block = block_class_registrant("gain")
        .add_language(1033).name("Gain").description("Multiplies").library("Math").bitmap(5).registrant()
        .companies().add("tenquil").add("other").this_class_ref();
    auto* info = new Qev::block_class_info_impl(&block, 1040);
    info->AddRef();
    EXPECT_STREQ(info->GetID(), "gain");
    EXPECT_STREQ(info->GetName(), "Gain");
    EXPECT_STREQ(info->GetLibrary(), "Math");
    EXPECT_EQ(info->GetBitmap(), 5);
    EXPECT_STREQ(info->GetCompany(), "tenquil");
    EXPECT_EQ(info->GetAuthors(), nullptr);
    EXPECT_EQ(info->GetCategories(), nullptr);
    try {
        info->Create(nullptr);
        ADD_FAILURE();
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Using object_class_registrant<ThisClass>::null_factory");
    }
    info->Clear();
    EXPECT_THROW(info->GetName(), Qev::IException);
    EXPECT_EQ(info->GetCompany(), nullptr);
    EXPECT_STREQ(info->GetID(), "gain");
    info->Release();
}

TEST(RegistrantInfos, DatatypeInterfacesAndEmptyInitInfoFactory)
{
    Qev::datatype_class_registrant datatype = Qev::datatype_class_registrant("sample")
        .add_interface("kernel", "arith_op").add_interface({"kernel", "arith_op"}).add_interface("base", "vertex_2d_double");
    auto* info = new Qev::datatype_class_info_impl(&datatype, 1033);
    info->AddRef();
    EXPECT_FALSE(info->HasInitInfo());
    Qev::IObjectClassReferenceCollection* interfaces = info->GetInterfaces();
    EXPECT_EQ(info->GetInterfaces(), interfaces);
    EXPECT_EQ(interfaces->GetCount(), 2);
    try {
        info->CreateInitInfo(nullptr);
        ADD_FAILURE();
    } catch (const Qev::IException& e) {
        EXPECT_STREQ(e.GetDescription(), "call to empty boost::function");
    }
    info->Release();
}

TEST(RegistrantInfos, CategoryItemsInMapOrder)
{
    static const char kIds[] = "ab";
    Qev::category_registrant category = Qev::category_registrant("development_stage")
        .add_item({&kIds[1], "Beta", "second"}).add_item({&kIds[0], "Alpha", "first"});
    auto* info = new Qev::category_info_impl(&category, 1033);
    info->AddRef();
    Qev::STRING_TRIPLE_ARRAY* items = info->GetItems();
    ASSERT_EQ(items->count, 2);
    EXPECT_STREQ(items->items[0].second, "Alpha");
    info->FreeItems(&items);
    EXPECT_EQ(items, nullptr);
    info->Release();
}

}  // namespace registrant_test
