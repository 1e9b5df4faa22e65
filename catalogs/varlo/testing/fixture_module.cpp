// A catalog module for the Varlo patch tests, catalog "varlo_fixture":
//
// - "time_recorder": its input "input" (a 3D labelled set of double points)
//   activates it, and it records the creation time of each new value it
//   sees. The test reads the times through the module's export
//   VarloFixture_RecordedTimes (the times kept so far, oldest first, at most
//   `capacity`; their number) and empties them with VarloFixture_ClearTimes.
// - "udp_receiver": a UDP socket on a free port of the loopback interface
//   (VarloFixture_ReceiverPort, once the block is initialised) whose
//   datagrams it gives, one per activation and in their order, on its output
//   "output" (base raw_data), as the network receiver before a stream decoder
//   would.
// - "stream_recorder": its input "frame" (int) activates it; it writes a line
//   of what its inputs hold then: the frame, the time "timestamp", and the
//   labels and points of the sets "identified" and "unidentified"
//   ("<frame> <timestamp>|<label> <x> <y> <z>;...|<label> <x> <y> <z>;...").
//   VarloFixture_RecordedLines copies the lines, each ended by a line feed,
//   and gives their length.
#include <poll.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/registrants.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/catalog_block.h"
#include "sdk/catalog_module.h"

namespace {

std::mutex g_timesLock;
std::vector<Qev::TIME> g_times;

class CTimeRecorder final : public Qev::CCatalogBlock {
public:
    explicit CTimeRecorder(const Qev::OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({"input"}); }

protected:
    void InitSignature() override
    {
        RegisterInput(Qev::pin_info("input").name("Input").description("The set whose times are recorded")
                          .type_catalog_id("base").type_class_id("base_geometric_labelled_set_3d_double"));
    }
    bool OnInit() override
    {
        m_input = GetInputSignature("input")->GetDatatype();
        m_last = 0;
        return true;
    }
    bool OnExecute() override
    {
        const Qev::TIME time = m_input->GetCreationTime();
        if (time == m_last)
            return true;
        m_last = time;
        const std::lock_guard lock(g_timesLock);
        g_times.push_back(time);
        return true;
    }

private:
    Qev::IDatatype* m_input = nullptr;
    Qev::TIME m_last = 0;
};

std::atomic<int> g_port{0};

class CUdpReceiver final : public Qev::CCatalogBlock {
public:
    explicit CUdpReceiver(const Qev::OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
    {
        GetSchedulingInfo()->SetOnRequestActivation(true);
    }
    ~CUdpReceiver() override { Close(); }

protected:
    void InitSignature() override
    {
        RegisterOutput(Qev::pin_info("output").name("Output").description("Each datagram received")
                           .type_catalog_id("base").type_class_id("raw_data"));
    }
    bool OnInit() override
    {
        m_output = GetOutputSignature("output")->GetDatatype();
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            NotifyError("No UDP socket: %s\n", std::strerror(errno));
            return false;
        }
        g_port = ntohs(address.sin_port);
        m_stop = false;
        m_thread = std::thread([this] { Receive(); });
        return true;
    }
    bool OnExecute() override
    {
        std::vector<std::uint8_t> datagram;
        bool more = false;
        {
            const std::lock_guard lock(m_lock);
            if (m_datagrams.empty())
                return true;
            datagram = std::move(m_datagrams.front());
            m_datagrams.pop_front();
            more = !m_datagrams.empty();
        }
        auto& buffer = dynamic_cast<Qev::IMemoryBuffer&>(*m_output);
        buffer.SetSize(static_cast<std::uint32_t>(datagram.size()));
        if (!datagram.empty())
            std::memcpy(buffer.GetBuffer(), datagram.data(), datagram.size());
        // Each datagram a value of its own, whatever the pass's time.
        m_created = std::max(PassTime(), m_created + 1);
        m_output->SetCreationTime(m_created);
        if (more)
            RequestActivation();
        return true;
    }
    void OnDone() override { Close(); }

private:
    void Receive()
    {
        std::vector<std::uint8_t> datagram(65536);
        while (!m_stop) {
            pollfd ready{m_socket, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t received = ::recv(m_socket, datagram.data(), datagram.size(), 0);
            if (received < 0)
                continue;
            {
                const std::lock_guard lock(m_lock);
                m_datagrams.emplace_back(datagram.begin(), datagram.begin() + received);
            }
            RequestActivation();
        }
    }
    void Close()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }

    Qev::IDatatype* m_output = nullptr;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::deque<std::vector<std::uint8_t>> m_datagrams;
    Qev::TIME m_created = 0;
};

std::mutex g_linesLock;
std::string g_lines;

class CStreamRecorder final : public Qev::CCatalogBlock {
public:
    explicit CStreamRecorder(const Qev::OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({"frame"}); }

protected:
    void InitSignature() override
    {
        RegisterKernelInput(Qev::pin_info("frame").name("Frame").description("The frame number"), "int");
        RegisterKernelInput(Qev::pin_info("timestamp").name("Timestamp").description("The capture time"), "time");
        for (const char* id : {"identified", "unidentified"})
            RegisterInput(Qev::pin_info(id).name(id).description("A set of markers").type_catalog_id("base")
                              .type_class_id("base_geometric_labelled_set_3d_double"));
    }
    bool OnExecute() override
    {
        std::ostringstream line;
        line << GetInputDatatype<Qev::IInt>("frame")->GetValue() << ' '
             << GetInputDatatype<Qev::ITime>("timestamp")->GetValue();
        for (const char* id : {"identified", "unidentified"}) {
            line << '|';
            class Points final : public Qev::ILabelledCollectionConstVisitor<Qev::IDatatype> {
            public:
                explicit Points(std::ostringstream& out) : m_out(out) {}
                bool Visit(const char* label, Qev::IDatatype* item) override
                {
                    auto& point = dynamic_cast<Qev::IGeometricPoint3DDouble&>(*item);
                    m_out << label << ' ' << point.GetX() << ' ' << point.GetY() << ' ' << point.GetZ() << ';';
                    return true;
                }

            private:
                std::ostringstream& m_out;
            } points(line);
            GetInputDatatype<Qev::ILabelledSet>(id)->Accept(&points);
        }
        line << '\n';
        const std::lock_guard lock(g_linesLock);
        g_lines += line.str();
        return true;
    }
};

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("varlo_fixture")
    .add_language(1033).name("Varlo fixture").description("Blocks of the Varlo module's patch tests").registrant();

Qev::block_class_registrant g_recorder = Qev::block_class_registrant("time_recorder")
    .add_language(1033).name("TimeRecorder").description("Records the times of its input").library("Fixture")
    .registrant()
    .factory(&Qev::CreateClassInstance<CTimeRecorder>);

Qev::block_class_registrant g_receiver = Qev::block_class_registrant("udp_receiver")
    .add_language(1033).name("UdpReceiver").description("Gives the datagrams it receives").library("Fixture")
    .registrant()
    .factory(&Qev::CreateClassInstance<CUdpReceiver>);

Qev::block_class_registrant g_streamRecorder = Qev::block_class_registrant("stream_recorder")
    .add_language(1033).name("StreamRecorder").description("Records what a stream decoder gives").library("Fixture")
    .registrant()
    .factory(&Qev::CreateClassInstance<CStreamRecorder>);

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t VarloFixture_RecordedTimes(Qev::TIME* times,
                                                                                          std::int32_t capacity)
{
    const std::lock_guard lock(g_timesLock);
    std::int32_t count = 0;
    for (; count < capacity && count < static_cast<std::int32_t>(g_times.size()); ++count)
        times[count] = g_times[static_cast<std::size_t>(count)];
    return static_cast<std::int32_t>(g_times.size());
}

extern "C" __attribute__((visibility("default"))) void VarloFixture_ClearTimes()
{
    const std::lock_guard lock(g_timesLock);
    g_times.clear();
}

extern "C" __attribute__((visibility("default"))) int VarloFixture_ReceiverPort() { return g_port; }

extern "C" __attribute__((visibility("default"))) std::int32_t VarloFixture_RecordedLines(char* text,
                                                                                          std::int32_t capacity)
{
    const std::lock_guard lock(g_linesLock);
    const auto length = static_cast<std::int32_t>(g_lines.size());
    if (text && capacity > 0)
        std::memcpy(text, g_lines.data(), static_cast<std::size_t>(std::min(length, capacity)));
    return length;
}
