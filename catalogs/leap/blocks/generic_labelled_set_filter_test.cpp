// GenericLabelledSetFilter in the kernel library: the entries a list of
// labels keeps, in a table of lists over one set of ints, the input's own
// objects in the output, a list element that is no string, inputs Init
// refuses, and the chain from a controller's frames through the hand
// extractor to the filter.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/leap/testing/leap_sets.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IList.h"

namespace leap_filter_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kFilter = "GenericLabelledSetFilter";

counted<IDatatype> Int(std::int32_t value)
{
    counted<IInt> made = CreateDatatypeAs<IInt>(&Services(), "kernel", "int");
    made->SetValue(value);
    return counted<IDatatype>(made.get());
}

counted<IDatatype> String(const std::string& text)
{
    counted<IString> made = CreateDatatypeAs<IString>(&Services(), "kernel", "string");
    made->SetValue(text.c_str());
    return counted<IDatatype>(made.get());
}

// The filter fed with the set the test gives and a list of labels it fills.
class Filter {
public:
    explicit Filter(ILabelledSet* input) : block(kFilter, leap::kCatalogID)
    {
        Pins(block.Block()).GetInputs()->GetItem("genericLS")->SetDatatype(input);
        m_list = dynamic_cast<IList*>(block.Feed("listStringId", "list"));
    }
    ~Filter() { block.Finish(); }

    // The list of these labels; an element "#n" is the kernel int n.
    void List(const std::vector<std::string>& labels)
    {
        m_list->Clear();
        for (const std::string& label : labels)
            m_list->PushBack(label.starts_with('#') ? Int(std::stoi(label.substr(1))).get() : String(label).get());
    }
    ILabelledSet& Output() { return dynamic_cast<ILabelledSet&>(*block.Output("genericLSFiltered")); }

    DrivenBlock block;

private:
    IList* m_list = nullptr;
};

// Entries labelled 1, 2, 3 and "a", holding 10, 20, 30 and 40.
counted<ILabelledSet> Numbers()
{
    counted<ILabelledSet> set = SetOf("kernel", "int");
    set->SetItem(Int(10).get(), "1");
    set->SetItem(Int(20).get(), "2");
    set->SetItem(Int(30).get(), "3");
    set->SetItem(Int(40).get(), "a");
    return set;
}

struct ListCase {
    const char* name;
    std::vector<std::string> labels;
    std::vector<std::string> entries;
    bool stamped;
};
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class FilterLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(FilterLists, KeepTheEntriesTheyNameInTheSetsOrder)
{
    const ListCase& c = GetParam();
    counted<ILabelledSet> numbers = Numbers();
    Filter filter(numbers.get());
    ASSERT_TRUE(filter.block.Start());
    // A first list whose entries the case's list replaces.
    filter.List({"2", "a"});
    ASSERT_TRUE(filter.block.Execute());
    ASSERT_TRUE(filter.block.Renewed("genericLSFiltered"));
    filter.List(c.labels);
    ASSERT_TRUE(filter.block.Execute());
    EXPECT_EQ(Entries(&filter.Output()), c.entries);
    EXPECT_EQ(filter.block.Renewed("genericLSFiltered"), c.stamped);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterLists,
    ::testing::Values(ListCase{"ThreeThenOne", {"3", "1"}, {"1=10", "3=30"}, true},
                      ListCase{"TwoTwice", {"2", "2"}, {"2=20"}, true},
                      ListCase{"AMissingLabel", {"9"}, {}, true}, ListCase{"NoLabel", {}, {}, true},
                      ListCase{"CaseAndBlanksDiffer", {"A", " 1", "1 ", "", "3"}, {"3=30"}, true},
                      ListCase{"AnIntStopsTheExecution", {"1", "#3", "3"}, {"1=10"}, false}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(GenericLabelledSetFilter, TheOutputHoldsTheInputsObjectsOfItsElementType)
{
    counted<ILabelledSet> strings = SetOf("kernel", "string");
    strings->SetItem(String("a").get(), "1");
    strings->SetItem(String("b").get(), "2");
    strings->SetItem(String("c").get(), "3");
    Filter filter(strings.get());
    ASSERT_TRUE(filter.block.Start());
    filter.List({"3", "1"});
    ASSERT_TRUE(filter.block.Execute());
    EXPECT_EQ(filter.Output().GetItem("1"), strings->GetItem("1"));
    EXPECT_EQ(filter.Output().GetItem("3"), strings->GetItem("3"));
    EXPECT_EQ(ValueText(filter.Output().GetItem("3")), "c");
    auto* info = dynamic_cast<ILabelledSetInitInfo*>(filter.Output().GetInitInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetCatalogID(), "kernel");
    EXPECT_STREQ(info->GetClassID(), "string");
    // A change the upstream block makes in place is seen through the output.
    dynamic_cast<IString&>(*strings->GetItem("1")).SetValue("changed");
    EXPECT_EQ(ValueText(filter.Output().GetItem("1")), "changed");
}

TEST(GenericLabelledSetFilter, ASetThatReportsNoInitInfoIsRefused)
{
    // The 3D geometric sets hold items of any class and report no init info.
    counted<ILabelledSet> bare =
        CreateDatatypeAs<ILabelledSet>(&Services(), "base", "base_geometric_labelled_set_3d_double");
    ASSERT_EQ(bare->GetInitInfo(), nullptr);
    Filter filter(bare.get());
    EXPECT_FALSE(filter.block.Start());
    ASSERT_FALSE(filter.block.messages.empty());
    EXPECT_NE(filter.block.messages.front().find("tells no class of its items"), std::string::npos);
}

TEST(GenericLabelledSetFilter, DeclaresItsPinsAndExecutesOnEitherInput)
{
    DrivenBlock block(kFilter, leap::kCatalogID);
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{"genericLS", "listStringId"}));
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"genericLSFiltered"});
    auto* activation = block.Operations().GetSchedulingInfo()->GetEventBasedActivationInfo();
    EXPECT_TRUE(activation->IsInputActivation("genericLS"));
    EXPECT_TRUE(activation->IsInputActivation("listStringId"));
    EXPECT_STREQ(Pins(block.Block()).GetInputs()->GetItem("listStringId")->GetName(), "StringListLabel");
}

// The chain as a patch has it: a controller's frames converted into hands,
// their sphere radii by the hand extractor, those of two hands by the filter.
TEST(GenericLabelledSetFilter, PicksHandsOfTheExtractorsOutputByTheirIds)
{
    LeapFrames frames;
    DrivenBlock extractor("ExtractorFromHandLabelledSet", leap::kCatalogID);
    Pins(extractor.Block()).GetInputs()->GetAt(0)->SetDatatype(frames.hands.get());
    ASSERT_TRUE(extractor.Start());
    Filter filter(dynamic_cast<ILabelledSet*>(extractor.Output("Palms Sphere Radius")));
    ASSERT_TRUE(filter.block.Start());
    filter.List({"-7", "10"});
    leap::FrameRecord frame;
    for (std::int32_t id : {9, -7, 10}) {
        leap::HandRecord hand;
        hand.id = id;
        hand.sphereRadius = static_cast<float>(id) + 50.4f;
        frame.hands.push_back(hand);
    }
    frames.Frame(frame);
    ASSERT_TRUE(extractor.Execute());
    ASSERT_TRUE(filter.block.Execute());
    EXPECT_EQ(Entries(&filter.Output()), (std::vector<std::string>{"-7=43", "10=60"}));
    // The next frame without hand 10.
    frame.hands.pop_back();
    frames.Frame(frame);
    ASSERT_TRUE(extractor.Execute());
    ASSERT_TRUE(filter.block.Execute());
    EXPECT_EQ(Entries(&filter.Output()), std::vector<std::string>{"-7=43"});
}

}  // namespace leap_filter_test
