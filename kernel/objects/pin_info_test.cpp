#include "kernel/objects/pin_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pin_info_test {

using Qev::pin_info;

TEST(PinInfo, FreshDescriptionDefaults)
{
    const pin_info info("x");
    EXPECT_STREQ(info.get_id(), "x");
    EXPECT_TRUE(info.is_required_for_initialization());
    EXPECT_TRUE(info.is_required_for_execution());
    EXPECT_TRUE(info.is_required());
    EXPECT_FALSE(info.is_read_write());
    EXPECT_TRUE(info.is_enabled());
    EXPECT_TRUE(info.is_design_time());
    EXPECT_TRUE(info.is_run_time());
    EXPECT_TRUE(info.is_design_time_init_info());
    EXPECT_FALSE(info.is_run_time_init_info());
    EXPECT_FALSE(info.get_layout_flag());
    EXPECT_EQ(info.get_remove_duplicates_mode(), 0);
    EXPECT_EQ(info.get_option_value(), 0);
    EXPECT_EQ(info.get_init_info(), nullptr);
    EXPECT_FALSE(info.has_combo_layout() || info.has_filename_layout() || info.has_foldername_layout() ||
                 info.has_int_domain() || info.has_double_domain() || info.has_required_interfaces() ||
                 info.has_datatype_selector_combo_layout());
    EXPECT_TRUE(info.get_validators().empty());
    EXPECT_TRUE(info.get_change_handlers().empty());
}

TEST(PinInfo, CombosSetTypeAndDomain)
{
    struct Case {
        int count;
        bool setType;
        bool setDomain;
        const char* typeClass;
        bool hasDomain;
    } cases[] = {
        {3, true, true, "int", true},
        {0, false, true, "", true},
        {2, false, false, "", false},
    };
    for (const Case& c : cases) {
        pin_info info("mode");
        Qev::combo_layout& combo = info.combo(c.count, c.setType, c.setDomain);
        EXPECT_EQ(combo.get_item_count(), c.count);
        for (int i = 0; i < c.count; ++i)
            EXPECT_STREQ(combo.get_item(i), "");
        EXPECT_STREQ(info.get_type_class_id(), c.typeClass);
        ASSERT_EQ(info.has_int_domain(), c.hasDomain);
        if (!c.hasDomain)
            continue;
        const Qev::int_domain& domain = *info.get_int_domain();
        EXPECT_STREQ(info.get_domain_catalog_id(), "kernel");
        EXPECT_STREQ(info.get_domain_class_id(), "int-domain");
        EXPECT_EQ(domain.get_lower_bound(), 0);
        EXPECT_TRUE(domain.is_lower_bound_inclusive());
        EXPECT_EQ(domain.get_upper_bound(), c.count);
        EXPECT_TRUE(domain.has_upper_bound());
        EXPECT_FALSE(domain.is_upper_bound_inclusive());
    }
    pin_info named("mode");
    named.combo({"first", "second"}, true, false).item(1, "other");
    EXPECT_STREQ(named.get_combo_layout()->get_item(0), "first");
    EXPECT_STREQ(named.get_combo_layout()->get_item(1), "other");
}

TEST(PinInfo, CreatorsSetTheirTypes)
{
    struct Case {
        const char* name;
        void (*create)(pin_info&);
        const char* typeClass;
    } cases[] = {
        {"filename", [](pin_info& i) { i.filename(true); }, "string"},
        {"foldername", [](pin_info& i) { i.foldername(true); }, "string"},
        {"selector", [](pin_info& i) { i.datatype_selector_combo(true); }, "string_pair"},
        {"double", [](pin_info& i) { i.double_domain(true); }, "double"},
        {"interfaces", [](pin_info& i) { i.required_interfaces(true); }, "generic_datatype"},
        {"colour", [](pin_info& i) { i.rgbcolor_type(); }, "rgbcolor"},
    };
    for (const Case& c : cases) {
        pin_info info("p");
        c.create(info);
        EXPECT_STREQ(info.get_type_catalog_id(), "kernel") << c.name;
        EXPECT_STREQ(info.get_type_class_id(), c.typeClass) << c.name;
    }
}

// The image steps name catalog "base"; the interface steps add to the list
// in the order called, after what it held.
TEST(PinInfo, ImageStepsNameTheBaseCatalog)
{
    pin_info info("image");
    info.image_type().required_interfaces(false).add("kernel", "arith_op").image_conversion().image_roi()
        .pixelwise_comparison_op().scalar_arith_op_double();
    EXPECT_STREQ(info.get_type_catalog_id(), "base");
    EXPECT_STREQ(info.get_type_class_id(), "image");
    const Qev::required_interfaces* interfaces = info.get_required_interfaces();
    ASSERT_EQ(interfaces->get_item_count(), 5);
    const std::pair<std::string, std::string> expected[] = {{"kernel", "arith_op"},
                                                            {"base", "image_conversion"},
                                                            {"base", "image_roi"},
                                                            {"base", "pixelwise_comparison_op"},
                                                            {"kernel", "scalar_arith_op_double"}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(interfaces->get_item(i), expected[i]) << i;
}

TEST(PinInfo, ShapeStepsNameTheirBaseClasses)
{
    struct Case {
        pin_info& (pin_info::*step)();
        const char* classID;
    };
    const Case cases[] = {
        {&pin_info::blob2d_type, "blob2d"},
        {&pin_info::roi2d_int_type, "roi2d_int"},
        {&pin_info::roi2d_double_type, "roi2d_double"},
        {&pin_info::size2d_int_type, "size2d_int"},
        {&pin_info::point_2d_int_type, "point_2d_int"},
        {&pin_info::point_2d_double_type, "point_2d_double"},
        {&pin_info::polygon_2d_int_type, "polygon_2d_int"},
        {&pin_info::polygon_2d_double_type, "polygon_2d_double"},
        {&pin_info::graphic_polygon_2d_int_type, "graphic_polygon_2d_int"},
        {&pin_info::graphic_polygon_2d_double_type, "graphic_polygon_2d_double"},
    };
    for (const Case& c : cases) {
        pin_info info("p");
        EXPECT_EQ(&(info.*c.step)(), &info);
        EXPECT_STREQ(info.get_type_catalog_id(), "base");
        EXPECT_STREQ(info.get_type_class_id(), c.classID);
    }
}

TEST(PinInfo, TypeShortcutsNameTheKernelsDatatypes)
{
    const struct {
        pin_info& (pin_info::*shortcut)();
        const char* typeClass;
    } cases[] = {
        {&pin_info::bool_type, "bool"},       {&pin_info::int_type, "int"},
        {&pin_info::double_type, "double"},   {&pin_info::string_type, "string"},
        {&pin_info::trigger_type, "trigger"}, {&pin_info::double_matrix_type, "double-matrix"},
    };
    for (const auto& c : cases) {
        pin_info info("p");
        EXPECT_EQ(&(info.*c.shortcut)(), &info);
        EXPECT_STREQ(info.get_type_catalog_id(), "kernel") << c.typeClass;
        EXPECT_STREQ(info.get_type_class_id(), c.typeClass);
    }
}

// The media type steps name their class of catalog "base"; the time-series
// step asks for the kernel's interface, so any series may be linked.
TEST(PinInfo, MediaStepsNameTheBaseClasses)
{
    using Step = pin_info& (pin_info::*)();
    const std::pair<Step, const char*> cases[] = {
        {&pin_info::audio_buffer_type, "audio_buffer"},
        {&pin_info::audio_clock_type, "audio_clock"},
        {&pin_info::audio_fftbuffer_type, "audio_fftbuffer"},
        {&pin_info::midi_type, "midi"},
        {&pin_info::temporal_data_type, "temporal_data"},
        {&pin_info::dynamic_temporal_data_type, "dynamic_temporal_data"},
    };
    for (const auto& [step, classID] : cases) {
        pin_info info("input");
        (info.*step)();
        EXPECT_STREQ(info.get_type_catalog_id(), "base") << classID;
        EXPECT_STREQ(info.get_type_class_id(), classID);
    }
    pin_info series("series");
    series.required_interfaces(true).static_time_series_type();
    EXPECT_STREQ(series.get_type_class_id(), "generic_datatype");
    ASSERT_EQ(series.get_required_interfaces()->get_item_count(), 1);
    EXPECT_EQ(series.get_required_interfaces()->get_item(0),
              (std::pair<std::string, std::string>{"kernel", "static_time_series"}));
}

TEST(PinInfo, DomainsWithoutBoundsAndTheLastCreatorWins)
{
    pin_info info("p");
    info.type_catalog_id("base").type_class_id("image");
    const Qev::int_domain& domain = info.int_domain(false);
    EXPECT_FALSE(domain.has_lower_bound());
    EXPECT_FALSE(domain.has_upper_bound());
    EXPECT_STREQ(info.get_domain_class_id(), "int-domain");
    EXPECT_STREQ(info.get_type_class_id(), "image");

    info.filename(false).filter("*.txt");
    info.filename(false);
    EXPECT_STREQ(info.get_filename_layout()->get_filter(), "");

    pin_info sigma("sigma_value");
    sigma.double_domain(true).greater_than(0.0);
    EXPECT_TRUE(sigma.get_double_domain()->has_lower_bound());
    EXPECT_FALSE(sigma.get_double_domain()->is_lower_bound_inclusive());
    EXPECT_FALSE(sigma.get_double_domain()->has_upper_bound());
}

TEST(PinInfo, RequirementFlags)
{
    pin_info info("input");
    info.required(false);
    EXPECT_FALSE(info.is_required_for_initialization());
    EXPECT_FALSE(info.is_required_for_execution());
    pin_info other("input");
    other.required_for_execution(false);
    EXPECT_FALSE(other.is_required());
    EXPECT_TRUE(other.is_required_for_initialization());
}

// A chain built on a temporary and ended on a sub-description turns back into a
// description whose pieces belong to it alone.
TEST(PinInfo, ChainsConvertBackToSelfContainedDescriptions)
{
    const pin_info window = pin_info("window_lenght").name("Window").run_time(true).int_domain(true).lower_bound(1, true);
    EXPECT_STREQ(window.get_id(), "window_lenght");
    EXPECT_STREQ(window.get_name(), "Window");
    EXPECT_STREQ(window.get_type_class_id(), "int");
    ASSERT_TRUE(window.has_int_domain());
    EXPECT_EQ(window.get_int_domain()->get_lower_bound(), 1);
    EXPECT_TRUE(window.get_int_domain()->is_lower_bound_inclusive());
    // The sub-description answers through its owner, which is this description.
    EXPECT_EQ(&window.get_int_domain()->owner(), &window);
    EXPECT_TRUE(window.get_int_domain()->has_int_domain());

    auto copy = std::make_unique<pin_info>(window);
    pin_info second(*copy);
    copy.reset();
    second.get_int_domain()->upper_bound(9, false).greater_than(2);
    EXPECT_EQ(&second.get_int_domain()->owner(), &second);
    EXPECT_TRUE(second.get_int_domain()->has_int_domain());
    EXPECT_EQ(window.get_int_domain()->get_lower_bound(), 1);
}

TEST(PinInfo, ListsKeepOrderAndCopy)
{
    pin_info info("p");
    info.add_validator([](Qev::IDatatype*, Qev::IDatatype*) { return true; })
        .add_validator([](Qev::IDatatype*, Qev::IDatatype*) { return false; })
        .add_change_handler([](Qev::IDatatype*, Qev::IDatatype*) {});
    info.required_interfaces(false).add("kernel", "arith_op").add("base", "image");
    const pin_info copy(info);
    ASSERT_EQ(copy.get_validators().size(), 2u);
    EXPECT_FALSE(copy.get_validators()[1](nullptr, nullptr));
    EXPECT_EQ(copy.get_change_handlers().size(), 1u);
    ASSERT_EQ(copy.get_required_interfaces()->get_item_count(), 2);
    EXPECT_EQ(copy.get_required_interfaces()->get_item(1).second, "image");
}

TEST(PinInfo, DelayingBlockPins)
{
    const pin_info input = pin_info("input").type_catalog_id("kernel").type_class_id("generic_datatype").required(true).read_write(true);
    const pin_info output = pin_info("output").type_catalog_id("kernel").type_class_id("generic_datatype").inherited_id("input");
    EXPECT_TRUE(input.is_read_write());
    EXPECT_STREQ(output.get_inherited_id(), "input");
    EXPECT_STREQ(output.get_inplace_id(), "");
}

}  // namespace pin_info_test
