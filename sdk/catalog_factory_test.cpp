#include "sdk/catalog_factory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qev/IException.h"

namespace Qev {
namespace catalog_factory_test {

// What the create function was called with.
struct creation {
    IKernelServices* argument;
    std::string catalogID;
};
std::vector<creation> g_creations;
int g_catalogTag = 0;

ICatalog* CreateTestCatalog(IKernelServices* argument, const std::string& catalogID)
{
    g_creations.push_back({argument, catalogID});
    return reinterpret_cast<ICatalog*>(&g_catalogTag);
}

// The test program's own catalogs, as a module of the older kind declares them.
catalog_factory_registrant g_system("system", &CreateTestCatalog);
catalog_factory_registrant g_base("base", &CreateTestCatalog);

std::string Failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return {};
}

TEST(CatalogFactory, ListsTheCatalogRegistrantsInTheirOrder)
{
    ICatalogFactory& factory = GetModuleCatalogFactory();
    ASSERT_EQ(factory.GetCatalogCount(), 2);
    EXPECT_STREQ(factory.GetCatalogID(0), "system");
    EXPECT_STREQ(factory.GetCatalogID(1), "base");
    EXPECT_EQ(factory.GetCatalogIndex("base"), 1);
    EXPECT_EQ(&factory, &GetModuleCatalogFactory());
    // Destroying the module's factory has no effect.
    factory.Destroy();
    EXPECT_EQ(factory.GetCatalogCount(), 2);
}

TEST(CatalogFactory, CreatesThroughTheRegistrantWithTheArgument)
{
    g_creations.clear();
    auto* argument = reinterpret_cast<IKernelServices*>(&g_catalogTag);
    EXPECT_EQ(GetModuleCatalogFactory().CreateCatalog(1, argument), reinterpret_cast<ICatalog*>(&g_catalogTag));
    ASSERT_EQ(g_creations.size(), 1u);
    EXPECT_EQ(g_creations[0].argument, argument);
    EXPECT_EQ(g_creations[0].catalogID, "base");
}

TEST(CatalogFactory, MisuseThrowsTheFactoryMessages)
{
    ICatalogFactory& factory = GetModuleCatalogFactory();
    const std::string badIndex = "Invalid catalog index spcified.\n";
    const std::string badID = "Invalid catalog Id spcified.\n";
    const struct {
        const char* what;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"id below 0", [&] { factory.GetCatalogID(-1); }, badIndex},
        {"id at count", [&] { factory.GetCatalogID(2); }, badIndex},
        {"create at count", [&] { factory.CreateCatalog(2, nullptr); }, badIndex},
        {"case differs", [&] { factory.GetCatalogIndex("System"); }, badID},
        {"longer id", [&] { factory.GetCatalogIndex("systems"); }, badID},
        {"null id", [&] { factory.GetCatalogIndex(nullptr); }, badID},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure(c.call), c.message) << c.what;
}

TEST(CatalogFactory, RegistrantWithoutCreateFunctionAndRegistrantLifetime)
{
    ICatalogFactory& factory = GetModuleCatalogFactory();
    {
        const catalog_factory_registrant empty("empty", nullptr);
        ASSERT_EQ(factory.GetCatalogCount(), 3);
        EXPECT_EQ(Failure([&] { factory.CreateCatalog(factory.GetCatalogIndex("empty"), nullptr); }),
                  "Catalog factory: null pointer (CreateFnPtr).\n");
    }
    // A destroyed registrant leaves the list.
    EXPECT_EQ(factory.GetCatalogCount(), 2);
}

}  // namespace catalog_factory_test
}  // namespace Qev
