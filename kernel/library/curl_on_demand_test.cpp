// The curl stand-in (curl_on_demand.cpp) in a process that maps it before the
// XML parser library, as the kernel loader does: the parser starts without
// curl's network stack mapped, and a document at an HTTP URL of a loopback
// server of the test's own is still read, through the real library, which is
// mapped from then on; a library loaded later that links curl for functions
// the parser never calls gets them from the real library. The process links
// neither the parser nor curl.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool Mapped(const std::string& part)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// One HTTP answer of the document to the first connection on a loopback port.
class OneDocumentServer {
public:
    explicit OneDocumentServer(std::string document) : m_document(std::move(document))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 1) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Answer(); });
    }
    ~OneDocumentServer()
    {
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int Port() const { return m_port; }

private:
    void Answer()
    {
        const int client = ::accept(m_socket, nullptr, nullptr);
        if (client < 0)
            return;
        std::string request;
        char buffer[512];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                                   std::to_string(m_document.size()) + "\r\nConnection: close\r\n\r\n" + m_document;
        static_cast<void>(::write(client, answer.data(), answer.size()));
        ::close(client);
    }

    std::string m_document;
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};

TEST(CurlOnDemand, TheParserStartsWithoutCurlsNetworkStackAndReadsAnHttpUrlThroughTheRealLibrary)
{
    ASSERT_FALSE(Mapped("libcurl-gnutls")) << "the test program maps curl by itself";
    ASSERT_NE(dlopen(QEV_CURL_ON_DEMAND, RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
    void* probe = dlopen(QEV_CURL_ON_DEMAND_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    const auto start = reinterpret_cast<bool (*)()>(dlsym(probe, "ProbeStartParser"));
    const auto rootName = reinterpret_cast<void (*)(const char*, char*, std::size_t)>(dlsym(probe, "ProbeRootName"));
    const auto stop = reinterpret_cast<void (*)()>(dlsym(probe, "ProbeStopParser"));
    ASSERT_TRUE(start && rootName && stop);

    ASSERT_TRUE(start());
    for (const char* library : {"libcurl-gnutls.so.4.", "libgnutls", "libkrb5", "libldap", "libssh2"})
        EXPECT_FALSE(Mapped(library)) << library << " is mapped before any network URL";

    const OneDocumentServer server("<?xml version=\"1.0\"?><patch_probe answer=\"42\"/>");
    ASSERT_GT(server.Port(), 0);
    char name[64] = {};
    rootName(("http://127.0.0.1:" + std::to_string(server.Port()) + "/probe.xml").c_str(), name, sizeof name);
    EXPECT_STREQ(name, "patch_probe");
    EXPECT_TRUE(Mapped("libcurl-gnutls.so.4.")) << "the real library was not opened";
    stop();
}

// In a process of its own (the real library must not be mapped yet): the
// module's references to curl are met by the stand-in, and every call reaches
// the real function with its arguments as they were made.
TEST(CurlOnDemand, ALibraryLoadedLaterThatLinksCurlGetsItsOtherFunctionsFromTheRealLibrary)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto fail = [](const std::string& why) {
                std::fprintf(stderr, "%s\n", why.c_str());
                std::exit(1);
            };
            if (Mapped("libcurl-gnutls"))
                fail("curl is mapped before the test");
            if (!dlopen(QEV_CURL_ON_DEMAND, RTLD_NOW | RTLD_LOCAL))
                fail(dlerror());
            void* probe = dlopen(QEV_CURL_USER_PROBE, RTLD_NOW | RTLD_LOCAL);
            if (!probe)
                fail(dlerror());
            if (Mapped("libcurl-gnutls.so.4."))
                fail("the real library was mapped for the module's dependency");
            const auto calls = reinterpret_cast<void (*)(char*, std::size_t)>(dlsym(probe, "ProbeCurlCalls"));
            if (!calls)
                fail("the probe has no ProbeCurlCalls");
            char text[256] = {};
            calls(text, sizeof text);
            const std::string gave = text;
            const std::size_t end = gave.find('|');
            if (gave.rfind("libcurl/", 0) != 0 || end == std::string::npos ||
                gave.substr(end) != "|formatted 7 2.50 1234567890123 z|a%20b%26c|1")
                fail("the calls gave \"" + gave + "\"");
            if (!Mapped("libcurl-gnutls.so.4."))
                fail("the real library was not opened");
            std::fprintf(stderr, "calls reached the real library\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "calls reached the real library");
}

}  // namespace
