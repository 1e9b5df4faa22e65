// The socket window of NetSender, made in the test program over the patch
// model's test services: it exists from Init on, hidden while
// "ShowWindowSocket" is false, and a change of the parameter while the block
// runs shows or hides it at once.
#include <gtest/gtest.h>

#include "catalogs/system/network/patch_link/net_sender.h"
#include "catalogs/system/network/patch_link/testing/net_block_fixture.h"
#include "kernel/remote/wire/testing/free_port.h"

namespace Qev {
namespace {

class SocketWindow : public testing::NetBlockTest {
protected:
    void Run();
};

TEST_F(SocketWindow, IsHiddenUntilAskedForAndShownOrHiddenAtOnceWhileRunning)
{
    try { Run(); } catch (const IException& e) { FAIL() << e.GetDescription(); }
}

void SocketWindow::Run()
{
    counted<CNetSenderImpl> block = MakeBlock<CNetSenderImpl>();
    Pins(*block).GetInputs()->GetItem("input_data")->SetDatatype(NewInt(1).get());
    ASSERT_TRUE(Set(*block, "TCP Port", NewInt(remote::testing::FreeTcpPort())));
    EXPECT_FALSE(block->SocketLog().IsOpen());

    int clockTag = 0;
    int engineTag = 0;
    ASSERT_TRUE(block->Init(reinterpret_cast<IClock*>(&clockTag), reinterpret_cast<IEngineServices*>(&engineTag), 0, 0));
    EXPECT_TRUE(block->SocketLog().IsOpen());
    EXPECT_FALSE(block->SocketLog().IsShown());
    EXPECT_EQ(block->SocketLog().Title(), "ServerSocketWindow");
    EXPECT_EQ(block->SocketLog().Text(),
              "Create Server Socket (OK)\r\nBind Server Socket (OK)\r\nListen Server Socket (OK)\r\n");

    SetRunning(block.get(), true);
    ASSERT_TRUE(Set(*block, "ShowWindowSocket", NewBool(true)));
    EXPECT_TRUE(block->SocketLog().IsShown());
    ASSERT_TRUE(Set(*block, "ShowWindowSocket", NewBool(false)));
    EXPECT_FALSE(block->SocketLog().IsShown());
    ASSERT_TRUE(Set(*block, "ShowWindowSocket", NewBool(true)));
    SetRunning(block.get(), false);
    block->Done();
    EXPECT_FALSE(block->SocketLog().IsOpen());
    EXPECT_FALSE(block->SocketLog().IsShown());

    // Shown from the start when the parameter says so.
    ASSERT_TRUE(block->Init(reinterpret_cast<IClock*>(&clockTag), reinterpret_cast<IEngineServices*>(&engineTag), 0, 0));
    EXPECT_TRUE(block->SocketLog().IsShown());
    block->Done();
}

}  // namespace
}  // namespace Qev
