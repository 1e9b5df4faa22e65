// The MIDI in and out devices and blocks on the machine's MIDI system
// through RtMidi: the ALSA sequencer where it is there, else JACK MIDI on a
// server of the test's own (the dummy driver). The test's own client has two
// virtual ports; the system catalog's devices are mapped on them, so no port
// of the machine ("Midi Through" or others) is needed. The cases skip with a
// message where neither a sequencer nor jackd is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/devices/midi_devices.h"
#include "catalogs/system/devices/testing/midi_loop.h"
#include "qev/IDeviceMapper.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace midi_ports_test {

using namespace Qev;
using namespace Qev::testing;
using system::testing::MidiLoop;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kMidiIn = "midiin_device";
constexpr const char* kMidiOut = "midiout_device";
constexpr const char* kSourceName = "loop source";
constexpr const char* kSinkName = "loop sink";
constexpr int kNotes = 10000;
constexpr int kBatch = 100;

// The id of the enumerator's first device whose name holds the text; empty
// when none does, with the names listed in `listed`.
std::string ListedID(const char* classID, const char* text, std::string& listed)
{
    Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", classID));
    listed.clear();
    for (std::int32_t i = 0; i < enumerator->GetDeviceCount(); ++i) {
        const std::string name = enumerator->GetDeviceName(i);
        if (name.find(text) != std::string::npos)
            return enumerator->GetDeviceID(i);
        listed += " \"" + name + "\"";
    }
    if (listed.empty())
        listed = " none";
    return {};
}

class Listener final : public system::IMidiInDeviceCallback {
public:
    void OnShortMessage(std::uint32_t message, std::uint32_t) override
    {
        std::lock_guard guard(lock);
        shorts.push_back(message);
    }
    void OnLongMessage(const std::uint8_t* data, std::uint32_t count) override
    {
        std::lock_guard guard(lock);
        bytes.insert(bytes.end(), data, data + count);
    }
    std::size_t Shorts()
    {
        std::lock_guard guard(lock);
        return shorts.size();
    }
    std::size_t ByteCount()
    {
        std::lock_guard guard(lock);
        return bytes.size();
    }
    // Drops what was heard: a sending lost in part is sent again.
    void Forget()
    {
        std::lock_guard guard(lock);
        shorts.clear();
        bytes.clear();
    }
    std::vector<std::uint32_t> shorts;
    Bytes bytes;
    std::mutex lock;
};

class MidiPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!m_loop.Start(why))
            GTEST_SKIP() << why << ": no MIDI ports to test";
        std::cout << "MIDI through " << (m_loop.OnJack() ? "JACK (no ALSA sequencer here)" : "the ALSA sequencer")
                  << "\n";
        std::string listed;
        const std::string source = ListedID(kMidiIn, MidiLoop::kSource, listed);
        ASSERT_FALSE(source.empty()) << "the test's source port is not listed; inputs listed:" << listed << ". "
                                     << m_loop.Describe();
        const std::string sink = ListedID(kMidiOut, MidiLoop::kSink, listed);
        ASSERT_FALSE(sink.empty()) << "the test's sink port is not listed; outputs listed:" << listed << ". "
                                   << m_loop.Describe();
        IDeviceMapper* mapper = TestKernel().GetDeviceMapper();
        mapper->MapVirtualDevice("system", kMidiIn, source.c_str(), kSourceName);
        mapper->MapVirtualDevice("system", kMidiOut, sink.c_str(), kSinkName);
    }

    system::IMidiInDevice* In()
    {
        return dynamic_cast<system::IMidiInDevice*>(Services().CreateDevice("system", kMidiIn, kSourceName));
    }
    system::IMidiOutDevice* Out()
    {
        return dynamic_cast<system::IMidiOutDevice*>(Services().CreateDevice("system", kMidiOut, kSinkName));
    }

    // Runs an opening of a device: its refusal (the kernel's exception) as a
    // failure with the device's text and the server's state.
    template <class Open>
    ::testing::AssertionResult Opens(Open&& open)
    {
        try {
            open();
            return ::testing::AssertionSuccess();
        } catch (const IException& e) {
            return ::testing::AssertionFailure() << e.GetDescription() << ". " << m_loop.Describe();
        }
    }

    MidiLoop m_loop;
};

// Twice over: ports closed and opened again work as they did the first time,
// and a closed input hears nothing more.
TEST_F(MidiPorts, ANoteOnSentFromOnePortArrivesAtTheOtherAlsoOnceBothWereClosedAndOpenedAgain)
{
    system::IMidiInDevice* in = In();
    system::IMidiOutDevice* out = Out();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    for (std::uint8_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_loop.ClearReceived();
        Listener listener;
        ASSERT_TRUE(Opens([&] { in->Open(&listener); }));
        ASSERT_TRUE(Opens([&] { out->OpenDevice(); }));
        const std::uint8_t velocity = 0x64 + round;
        std::string why;
        EXPECT_TRUE(m_loop.Deliver({.send = [&] { m_loop.Send({0x90, 0x3C, velocity}); },
                                    .heard = [&] { return listener.Shorts(); },
                                    .forget = [&] { listener.Forget(); }},
                                   why))
            << why;
        std::string error;
        EXPECT_TRUE(m_loop.Deliver({.send =
                                        [&] {
                                            EXPECT_EQ(out->SendShortMessage(0x00403E91 + round, error),
                                                      system::kMidiSent)
                                                << error;
                                        },
                                    .heard = [&] { return m_loop.ReceivedCount(); },
                                    .forget = [&] { m_loop.ClearReceived(); }},
                                   why))
            << why;
        in->Close(&listener);
        out->CloseDevice();
        m_loop.Send({0x80, 0x3C, 0x00});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(listener.shorts, std::vector<std::uint32_t>{0x3C90u | std::uint32_t{velocity} << 16});
        ASSERT_EQ(m_loop.ReceivedCount(), 1u);
        EXPECT_EQ(m_loop.Received()[0].bytes, (Bytes{static_cast<std::uint8_t>(0x91 + round), 0x3E, 0x40}));
    }
}

TEST_F(MidiPorts, ThreeSystemExclusiveMessagesInARowAllArrive)
{
    system::IMidiInDevice* in = In();
    ASSERT_NE(in, nullptr);
    Listener listener;
    ASSERT_TRUE(Opens([&] { in->Open(&listener); }));
    std::vector<Bytes> sysexes;
    Bytes expected;
    for (std::uint8_t i = 1; i <= 3; ++i) {
        sysexes.push_back({0xF0, 0x7D, i, static_cast<std::uint8_t>(i * 2), 0xF7});
        expected.insert(expected.end(), sysexes.back().begin(), sysexes.back().end());
    }
    std::string why;
    EXPECT_TRUE(m_loop.Deliver({.send =
                                    [&] {
                                        for (const Bytes& sysex : sysexes)
                                            m_loop.Send(sysex);
                                    },
                                .heard = [&] { return listener.ByteCount(); },
                                .expected = expected.size(),
                                .forget = [&] { listener.Forget(); }},
                               why))
        << why;
    in->Close(&listener);
    EXPECT_EQ(listener.bytes, expected);
}

// The port closes and opens again while system-exclusive and short messages
// keep coming: closing waits for the layer's thread, which waits for nothing
// that the closing holds.
TEST_F(MidiPorts, ClosingWhileMessagesKeepComingNeverHangsAndThePortWorksAfterwards)
{
    system::IMidiInDevice* in = In();
    ASSERT_NE(in, nullptr);
    std::atomic<bool> done{false};
    auto sending = std::async(std::launch::async, [&] {
        const Bytes sysex = {0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7};
        while (!done) {
            m_loop.Send(sysex);
            m_loop.Send({0x90, 0x40, 0x40});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    auto cycling = std::async(std::launch::async, [&] {
        for (int i = 0; i < 200; ++i) {
            Listener listener;
            ASSERT_TRUE(Opens([&] { in->Open(&listener); })) << "opening " << i;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            in->Close(&listener);
        }
    });
    const bool finished = cycling.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    done = true;
    ASSERT_TRUE(finished) << "opening and closing the port hung";
    ASSERT_EQ(sending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    Listener listener;
    ASSERT_TRUE(Opens([&] { in->Open(&listener); }));
    const auto heardNoteOff = [&]() -> std::size_t {
        std::lock_guard guard(listener.lock);
        return static_cast<std::size_t>(std::count(listener.shorts.begin(), listener.shorts.end(), 0x4080u));
    };
    std::string why;
    EXPECT_TRUE(m_loop.Deliver({.send = [&] { m_loop.Send({0x80, 0x40, 0x00}); }, .heard = heardNoteOff}, why))
        << "the note off after the flood: " << why;
    in->Close(&listener);
}

// Note i: a note on of key i mod 128 with velocity (i / 128) mod 128.
Bytes NoteMessage(int i)
{
    return {0x90, static_cast<std::uint8_t>(i % 128), static_cast<std::uint8_t>(i / 128 % 128)};
}

TEST_F(MidiPorts, TenThousandNotesThroughAnInputAndAnOutputBlockArriveInOrderNoneLost)
{
    RunningPatch patch;
    IBlock* input = patch.Add("system", "midi_input", "input");
    ASSERT_TRUE(SetString(input, "device", kSourceName));
    IBlock* output = patch.Add("system", "midi_output", "output");
    ASSERT_TRUE(SetString(output, "device", kSinkName));
    patch.Link(input, "output", output, "input");
    ASSERT_TRUE(patch.Start());
    // Batches of a hundred, the next one when the last has come back in
    // order; a batch that came short or with a message twice while the JACK
    // server reported xruns is sent again (Deliver).
    const auto note = [](std::size_t i) { return NoteMessage(static_cast<int>(i)); };
    for (int sent = 0; sent < kNotes; sent += kBatch) {
        const auto inOrder = [&] { return m_loop.ReceivedInOrder(static_cast<std::size_t>(sent), note); };
        std::string why;
        ASSERT_TRUE(m_loop.Deliver({.send =
                                        [&] {
                                            for (int i = 0; i < kBatch; ++i)
                                                m_loop.Send(NoteMessage(sent + i));
                                        },
                                    .heard = inOrder,
                                    .expected = static_cast<std::size_t>(sent + kBatch),
                                    .forget = [&] { m_loop.TruncateReceived(static_cast<std::size_t>(sent)); }},
                                   why))
            << "batch from " << sent << ": " << why;
    }
    patch.Stop();
    const std::vector<MidiLoop::Arrival> received = m_loop.Received();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kNotes));
    for (int i = 0; i < kNotes; ++i)
        ASSERT_EQ(received[static_cast<std::size_t>(i)].bytes, NoteMessage(i)) << "message " << i;
}

}  // namespace midi_ports_test
