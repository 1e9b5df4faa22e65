// NetSender's socket window on the Qt backend (Qt's off-screen platform, and
// again on a screen of its own under Xvfb): a window titled
// "ServerSocketWindow" that shows the log's lines, hidden while
// "ShowWindowSocket" is false and shown at once when it turns true. The
// pictures grabbed go to QEV_SOCKET_WINDOW_PICTURES for whoever looks at them.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "catalogs/system/network/patch_link/net_sender.h"
#include "catalogs/system/network/patch_link/testing/net_block_fixture.h"
#include "common/drawing/bitmap.h"
#include "common/windows/testing/test_backend.h"
#include "kernel/remote/wire/testing/free_port.h"

namespace Qev {
namespace socket_window_screen_test {

using namespace std::chrono_literals;
using tqc::windows::INativeWindow;
using tqc::windows::IWindowBackend;
using tqc::windows::SizeI;

bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// What the window shows, as a picture; saved under the name.
tqc::draw::CTQBitmap Grabbed(IWindowBackend& backend, INativeWindow& window, const std::string& name)
{
    SizeI size;
    std::vector<std::uint8_t> pixels;
    backend.Invoke([&] { pixels = window.Grab(size); });
    tqc::draw::CTQBitmap picture(size.width, size.height);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const std::uint8_t* p = pixels.data() + (std::size_t(y) * size.width + x) * 4;
            picture.setPixel(x, y, tqc::draw::Rgba8{p[2], p[1], p[0], 255});
        }
    std::filesystem::create_directories(QEV_SOCKET_WINDOW_PICTURES);
    picture.savePng(std::string(QEV_SOCKET_WINDOW_PICTURES) + "/" + name + ".png");
    return picture;
}

// The rows of the picture with dark pixels in them (text).
int InkedRows(const tqc::draw::CTQBitmap& picture)
{
    int rows = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const tqc::draw::Rgba8 p = picture.pixel(x, y);
            if (p.r + p.g + p.b < 3 * 100) {
                ++rows;
                break;
            }
        }
    return rows;
}

class SocketWindowOnScreen : public testing::NetBlockTest {};

TEST_F(SocketWindowOnScreen, ShowsTheLogsLinesAndFollowsShowWindowSocket)
{
    std::string why;
    IWindowBackend* backend = tqc::windows::testing::TestBackend(why);
    ASSERT_NE(backend, nullptr) << why;
    counted<CNetSenderImpl> block = MakeBlock<CNetSenderImpl>();
    Pins(*block).GetInputs()->GetItem("input_data")->SetDatatype(NewInt(1).get());
    const int port = remote::testing::FreeTcpPort();
    ASSERT_TRUE(Set(*block, "TCP Port", NewInt(port)));
    ASSERT_TRUE(Set(*block, "ShowWindowSocket", NewBool(true)));
    int clockTag = 0;
    int engineTag = 0;
    ASSERT_TRUE(block->Init(reinterpret_cast<IClock*>(&clockTag), reinterpret_cast<IEngineServices*>(&engineTag), 0, 0));
    INativeWindow* window = block->SocketLog().Window();
    ASSERT_NE(window, nullptr);
    const auto visible = [&] {
        bool shown = false;
        backend->Invoke([&] { shown = window->IsVisible(); });
        return shown;
    };
    EXPECT_TRUE(WaitFor(visible));

    // A receiver's filter: five more lines come to the window.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::uint32_t none = 0;
    ASSERT_EQ(::send(client, &none, sizeof none, MSG_NOSIGNAL), 4);
    ASSERT_TRUE(WaitFor([&] { return block->SocketLog().Text().find("New Client Socket added") != std::string::npos; }));
    // Drawn once the window has had the change.
    tqc::draw::CTQBitmap picture;
    EXPECT_TRUE(WaitFor([&] {
        picture = Grabbed(*backend, *window, "server_socket_window");
        return InkedRows(picture) >= 7 * 8;  // the seven lines, of some rows of ink each
    })) << InkedRows(picture) << " rows with ink";
    EXPECT_EQ(picture.pixel(picture.width() - 40, picture.height() - 4), (tqc::draw::Rgba8{255, 255, 255, 255}));
    ::close(client);
    // On a screen (not Qt's off-screen platform), the whole screen as well:
    // the window with its scroll bar, as a user sees it.
    if (std::getenv("DISPLAY")) {
        backend->Invoke([] {
            if (QScreen* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(QString::fromStdString(std::string(QEV_SOCKET_WINDOW_PICTURES) + "/screen.png"));
        });
    }

    // Hidden and shown again at once while the block runs.
    SetRunning(block.get(), true);
    ASSERT_TRUE(Set(*block, "ShowWindowSocket", NewBool(false)));
    EXPECT_TRUE(WaitFor([&] { return !visible(); }));
    ASSERT_TRUE(Set(*block, "ShowWindowSocket", NewBool(true)));
    EXPECT_TRUE(WaitFor(visible));
    if (std::getenv("QEV_SOCKET_WINDOW_PAUSE"))
        std::this_thread::sleep_for(4s);
    SetRunning(block.get(), false);
    block->Done();
    EXPECT_EQ(block->SocketLog().Window(), nullptr);
}

}  // namespace socket_window_screen_test
}  // namespace Qev
