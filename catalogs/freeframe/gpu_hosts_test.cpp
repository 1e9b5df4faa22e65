// The OpenGL hosts made by the kernel from the module over the test plug-ins:
// their parameters, the warning, a Start that cannot send values to a plug-in
// never instantiated, an Execute that does nothing, and a library of another
// kind refused; no OpenGL call reaches the plug-in.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/freeframe/testing/host_test_folders.h"
#include "qev/IException.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::freeframe {

namespace gpu_hosts_test {

using namespace Qev::testing;
using Calls = std::vector<std::string>;

constexpr const char* kCatalog = "FreeFrame";
constexpr const char* kWarning = "1: WARNING: The Freeframe 2.0 API is unsupported.";

bool HasParameter(IBlock* block, const char* id) { return Pins(block).GetParameters()->Contains(id); }

bool Has(const std::vector<std::string>& items, const std::string& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

TEST(FreeFrameGPUEffect, ShowsItsParametersWarnsAndCannotStartWithThem)
{
    HostTestFolders().TakeCalls();
    DrivenBlock block("FreeFrameGPUEffect_gl_effect", kCatalog);
    for (const char* id : {"param1", "param2", "parameterDisablePlugin"})
        EXPECT_TRUE(HasParameter(block.Block(), id)) << id;
    EXPECT_TRUE(dynamic_cast<IBool&>(*Pins(block.Block()).GetParameters()->GetItem("parameterDisablePlugin")->GetDatatype())
                    .GetValue());
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{});
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{});
    // The warning of its creation came before the test heard the block, and
    // the block's repeat filter keeps Init's copy of it from showing again.
    // Init succeeds; Start has no instance to send the first value to.
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(Has(block.Messages(), "3: Error in setting 0-th plugin parameter named 'Zoom'.\n"));
    block.Finish();
    for (const std::string& call : HostTestFolders().TakeCalls("gl_effect"))
        for (const char* code : {" 11", " 3", " 14", " 8 "})
            EXPECT_EQ(call.find(std::string("gl_effect") + code), std::string::npos) << call;
}

TEST(FreeFrameGPUSource, WithoutParametersStartsAndDoesNothing)
{
    DrivenBlock block("FreeFrameGPUSource_gl_source", kCatalog);
    for (const char* id : {"size", "has_alpha", "parameterImageOrientation"})
        EXPECT_TRUE(HasParameter(block.Block(), id)) << id;
    EXPECT_FALSE(HasParameter(block.Block(), "parameterSourceParams"));
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{});
    HostTestFolders().TakeCalls();
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(Has(block.Messages(), kWarning));
    EXPECT_TRUE(block.Execute());
    block.Finish();
    EXPECT_EQ(HostTestFolders().TakeCalls("gl_source"),
              (Calls{"gl_source 1", "gl_source 4", "gl_source 2"}));
}

TEST(FreeFrameGPUEffect, AnOpenGLSourceInItsPlaceIsRefused)
{
    Services();
    const std::string file = HostTestFolders().Root() + "/plugins/gl_effect.so";
    std::filesystem::remove(file);
    std::filesystem::copy_file(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/gl_source.so", file);
    std::string thrown;
    try {
        DrivenBlock block("FreeFrameGPUEffect_gl_effect", kCatalog);
    } catch (const IException& e) {
        thrown = e.GetDescription();
    }
    EXPECT_EQ(thrown, "GL effect -- The " + file + " dll is not a free frame effect plugin.\n");
}

}  // namespace gpu_hosts_test
}  // namespace Qev::freeframe
