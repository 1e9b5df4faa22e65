#include "tools/query/class_walk.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/query/query_app.h"
#include "tools/query/query_messages.h"

namespace Qev::query {
namespace class_walk_test {

// The warnings come from the English catalog beside the test program.
class CatalogEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_catalog = std::make_unique<QueryCatalog>(std::locale::classic()); }
    void TearDown() override { m_catalog.reset(); }

private:
    std::unique_ptr<QueryCatalog> m_catalog;
};
const auto* const g_catalog = ::testing::AddGlobalTestEnvironment(new CatalogEnvironment);

class_descriptor Descriptor(std::uint32_t kind, const std::string& catalogName, const std::string& className,
                            const std::string& classID = "")
{
    class_descriptor descriptor;
    descriptor.kind = kind;
    descriptor.catalogName = catalogName;
    descriptor.className = className;
    descriptor.classID = classID.empty() ? className : classID;
    return descriptor;
}

TEST(ClassFilter, MatchesKindThenWholeCatalogIdThenWholeClassId)
{
    struct Case {
        std::uint32_t mask;
        const char* catalogPattern;
        const char* classPattern;
        std::uint32_t kind;
        const char* catalogID;
        const char* classID;
        bool matches;
    };
    const Case cases[] = {
        {KIND_BLOCK, ".*", "int_generator", KIND_BLOCK, "kernel", "int_generator", true},
        {KIND_BLOCK, ".*", "int_generator", KIND_BLOCK, "kernel", "int_generator_2", false},
        {KIND_BLOCK, ".*", "int_generator", KIND_DATATYPE, "kernel", "int_generator", false},
        {3, "ba", ".*", KIND_DATATYPE, "base", "x", false},
        {3, "ba.*", ".*", KIND_DATATYPE, "base", "x", true},
        {3, "BASE", ".*", KIND_DATATYPE, "base", "x", false},
    };
    for (const Case& c : cases) {
        const class_filter filter{c.mask, boost::regex(c.catalogPattern), boost::regex(c.classPattern)};
        EXPECT_EQ(filter.Matches(c.kind, c.catalogID, c.classID), c.matches)
            << c.catalogPattern << " " << c.classPattern << " on " << c.catalogID << ", " << c.classID;
    }
    const class_filter insensitive{3, boost::regex("BASE", boost::regex::perl | boost::regex::icase),
                                   boost::regex(".*")};
    EXPECT_TRUE(insensitive.Matches(KIND_DATATYPE, "base", "x"));
}

std::vector<std::string> ClassNames(const descriptor_list& descriptors)
{
    std::vector<std::string> names;
    for (const class_descriptor& descriptor : descriptors)
        names.push_back(descriptor.className);
    return names;
}

TEST(SortDescriptors, FirstDifferingKeyDecidesAndEqualDescriptorsKeepTheirOrder)
{
    std::ostringstream warnings;
    descriptor_list descriptors = {
        Descriptor(KIND_DATATYPE, "Kernel", "b", "1"), Descriptor(KIND_BLOCK, "Kernel", "c"),
        Descriptor(KIND_AUTHOR, "Base", "z"),          Descriptor(KIND_BLOCK, "Kernel", "a"),
        Descriptor(KIND_DATATYPE, "Kernel", "b", "2"),
    };
    descriptor_list byNames = descriptors;
    SortDescriptors(byNames, BuildSortKeys("catalog_name, Class_Name ", warnings));
    EXPECT_EQ(ClassNames(byNames), (std::vector<std::string>{"z", "a", "b", "b", "c"}));
    EXPECT_EQ(byNames[2].classID, "1");
    EXPECT_EQ(byNames[3].classID, "2");

    descriptor_list byType = descriptors;
    SortDescriptors(byType, BuildSortKeys("type", warnings));
    EXPECT_EQ(ClassNames(byType), (std::vector<std::string>{"c", "a", "b", "b", "z"}));
    EXPECT_TRUE(warnings.str().empty());

    EXPECT_TRUE(BuildSortKeys("size,colour", warnings).empty());
    const std::string text = warnings.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);  // one warning line each
}

TEST(SortDescriptors, StringsCompareAsUnsignedBytesWithPrefixesFirst)
{
    std::ostringstream warnings;
    descriptor_list descriptors = {Descriptor(KIND_BLOCK, "", "\xC3\xA9"), Descriptor(KIND_BLOCK, "", "ab"),
                                   Descriptor(KIND_BLOCK, "", "a"), Descriptor(KIND_BLOCK, "", "B")};
    SortDescriptors(descriptors, BuildSortKeys("class_name", warnings));
    EXPECT_EQ(ClassNames(descriptors), (std::vector<std::string>{"B", "a", "ab", "\xC3\xA9"}));
}

TEST(BuildTypeList, ExpandsLowerCasesAndStopsAtNothing)
{
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> types;
        int warnings;
    };
    const std::vector<std::string> allAfterDatatypes = {
        "datatypes",   "authors", "blocks",  "categories", "companies", "datatype_converters",
        "datatype_interfaces", "devices", "domains", "layouts", "licences", "storages"};
    const Case cases[] = {
        {{"common"}, {"blocks", "datatypes"}, 0},
        {{"BLOCKS", "blocks", "Blocks"}, {"blocks"}, 0},
        {{"datatypes", "all"}, allAfterDatatypes, 0},
        {{"blocks", "nothing", "datatypes"}, {}, 0},
        {{"widgets", "gadgets"}, {}, 2},
        {{"widgets", "licences"}, {"licences"}, 1},
    };
    for (const Case& c : cases) {
        std::ostringstream warnings;
        EXPECT_EQ(BuildTypeList(c.words, warnings), c.types);
        const std::string text = warnings.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.warnings);
    }
    EXPECT_EQ(KindBit("datatype_converters"), 2048u);
    EXPECT_EQ(KindBit("common"), 0u);
}

}  // namespace class_walk_test
}  // namespace Qev::query
