// The real-time stream decoder made by the kernel by class id and fed
// payloads written byte by byte: what each output takes, and payloads that
// are no packet of the stream, which change nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <sstream>
#include <thread>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "catalogs/varlo/testing/osc_writer.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace rt_decoder_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::varlo::testing;

using Points = std::map<std::string, std::array<double, 3>>;

Points PointsOf(IDatatype* output)
{
    Points points;
    class Visitor final : public ILabelledCollectionConstVisitor<IDatatype> {
    public:
        explicit Visitor(Points& points) : m_points(points) {}
        bool Visit(const char* label, IDatatype* item) override
        {
            auto& point = dynamic_cast<IGeometricPoint3DDouble&>(*item);
            m_points[label] = {point.GetX(), point.GetY(), point.GetZ()};
            return true;
        }

    private:
        Points& m_points;
    } visitor(points);
    dynamic_cast<ILabelledSet&>(*output).Accept(&visitor);
    return points;
}

// The decoder, started, fed one payload at a time.
class Decoder {
public:
    Decoder() : block("qualisys_rtprotocol_decoder", "Varlo")
    {
        m_input = block.Feed("input", "raw_data", "base");
        started = block.Start();
    }
    // Execute's answer; the outputs renewed by the payload in `renewed`.
    bool Feed(const Bytes& payload)
    {
        auto& buffer = dynamic_cast<IMemoryBuffer&>(*m_input);
        buffer.SetSize(static_cast<std::uint32_t>(payload.size()));
        if (!payload.empty())
            std::memcpy(buffer.GetBuffer(), payload.data(), payload.size());
        created = Renew(m_input);
        const bool executed = block.Execute();
        renewed.clear();
        for (const char* output :
             {"timestamp_output", "smpte_output", "frame_number", "unidentified_markers", "identified_markers"})
            if (block.Renewed(output)) {
                renewed.push_back(output);
                EXPECT_EQ(block.Output(output)->GetCreationTime(), created) << output;
            }
        return executed;
    }
    TIME Time(const char* id) { return dynamic_cast<ITime&>(*block.Output(id)).GetValue(); }
    std::int32_t Frame() { return dynamic_cast<IInt&>(*block.Output("frame_number")).GetValue(); }
    Points Identified() { return PointsOf(block.Output("identified_markers")); }
    Points Unidentified() { return PointsOf(block.Output("unidentified_markers")); }

    DrivenBlock block;
    bool started = false;
    TIME created = 0;
    std::vector<std::string> renewed;

private:
    IDatatype* m_input = nullptr;
};

const std::vector<std::string> kDataOutputs = {"timestamp_output", "smpte_output", "frame_number"};

TEST(RtDecoder, MessagesTakeTheirSizes)
{
    EXPECT_EQ(IdentifiedMessage("Head", 1, 2, 3).size(), 36u);
    EXPECT_EQ(DataMessage(0, 0, 0).size(), 48u);
    const Bytes bundle = Bundle({{IdentifiedMessage("Head", 1, 2, 3)}});
    ASSERT_EQ(bundle.size(), 16u + 4u + 36u);
    EXPECT_EQ(std::vector<std::uint8_t>(bundle.begin() + 16, bundle.begin() + 20),
              (std::vector<std::uint8_t>{0, 0, 0, 36}));
}

TEST(RtDecoder, DecodesTheDataMessage)
{
    Decoder decoder;
    ASSERT_TRUE(decoder.started);
    const std::uint32_t smpte = 0x80000000u | 1 | 2 << 5 | 3 << 11 | 4 << 17 | 5 << 22;
    ASSERT_TRUE(decoder.Feed(DataMessage(1'500'000, static_cast<std::int32_t>(smpte), 4321)));
    EXPECT_EQ(decoder.renewed, kDataOutputs);
    EXPECT_EQ(decoder.Time("timestamp_output"), 15'000'000);
    EXPECT_EQ(decoder.Time("smpte_output"), 3723 * 10'000'000LL + 4 * 400'000 + 5 * 100'000);
    EXPECT_EQ(decoder.Frame(), 4321);
    // SMPTE 0 is decoded as the time 0, here.
    ASSERT_TRUE(decoder.Feed(DataMessage(0, 0, 1)));
    EXPECT_EQ(decoder.renewed, kDataOutputs);
    EXPECT_EQ(decoder.Time("smpte_output"), 0);
    // Other type tags: passed over, no fault, nothing renewed.
    ASSERT_TRUE(decoder.Feed(OscMessage("/qtm/data", ",hiii").Int64(7).Int32(0).Int32(2).Int32(0).bytes()));
    EXPECT_TRUE(decoder.renewed.empty());
    EXPECT_EQ(decoder.Frame(), 1);
}

TEST(RtDecoder, GivesTheMarkersOfABundleAsTwoSets)
{
    Decoder decoder;
    ASSERT_TRUE(decoder.Feed(Bundle({{DataMessage(10, 0, 1)},
                                     {IdentifiedMessage("Head", 1.5f, 2, 3)},
                                     {IdentifiedMessage("Hand", -1, 0.25f, 8)},
                                     {UnidentifiedMessage({{4, 5, 6, 17}, {7, 8, 9, 3}})},
                                     {OscMessage("/qtm/cmd_res", ",s").String("Ok").bytes()}})));
    EXPECT_EQ(decoder.renewed, (std::vector<std::string>{"timestamp_output", "smpte_output", "frame_number",
                                                         "unidentified_markers", "identified_markers"}));
    EXPECT_EQ(decoder.Identified(), (Points{{"Hand", {-1, 0.25, 8}}, {"Head", {1.5, 2, 3}}}));
    EXPECT_EQ(decoder.Unidentified(), (Points{{"17", {4, 5, 6}}, {"3", {7, 8, 9}}}));

    // A count of 0: the unidentified set is emptied, the identified one kept.
    ASSERT_TRUE(decoder.Feed(Bundle({{DataMessage(20, 0, 2)}, {UnidentifiedMessage({})}})));
    EXPECT_EQ(decoder.renewed, (std::vector<std::string>{"timestamp_output", "smpte_output", "frame_number",
                                                         "unidentified_markers"}));
    EXPECT_EQ(decoder.Unidentified(), Points());
    EXPECT_EQ(decoder.Identified(), (Points{{"Hand", {-1, 0.25, 8}}, {"Head", {1.5, 2, 3}}}));
    EXPECT_EQ(decoder.Frame(), 2);

    // A negative count: no marker, the set renewed as empty.
    ASSERT_TRUE(decoder.Feed(OscMessage("/qtm/3d_no_labels", ",i").Int32(-3).bytes()));
    EXPECT_EQ(decoder.renewed, std::vector<std::string>{"unidentified_markers"});
    // A name given twice keeps its later point.
    ASSERT_TRUE(decoder.Feed(Bundle({{IdentifiedMessage("Head", 1, 1, 1)}, {IdentifiedMessage("Head", 2, 2, 2)}})));
    EXPECT_EQ(decoder.Identified(), (Points{{"Head", {2, 2, 2}}}));
}

// Payloads that are no packet of the stream, each after a packet that set
// every output: nothing is renewed, nothing told, and the outputs keep the
// values of that packet.
TEST(RtDecoder, APayloadThatIsNoPacketChangesNothing)
{
    const Bytes head = IdentifiedMessage("Head", 9, 9, 9);
    const Bytes data = DataMessage(5, 0, 99);
    const Bytes records = UnidentifiedMessage({{1, 2, 3, 4}});
    Bytes bundleOf16 = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes payload;
    };
    const Case cases[] = {
        {"16 bytes starting with #bundle: a message without /qtm", bundleOf16},
        {"an address without /qtm", OscMessage("/other/data", ",i").Int32(1).bytes()},
        {"an address without its NUL", Bytes{'/', 'q', 't', 'm', '/', 'd', 'a', 't', 'a'}},
        {"the data's arguments cut short", Bytes(data.begin(), data.end() - 4)},
        {"the type tags without their NUL", Bytes(head.begin(), head.begin() + 20)},
        {"a point without its z", Bytes(head.begin(), head.end() - 4)},
        {"a point with other tags", OscMessage("/qtm/3d/Head", ",ffi").Float32(1).Float32(2).Int32(3).bytes()},
        {"a count that is not the tags'", OscMessage("/qtm/3d_no_labels", ",ifffi").Int32(2).Float32(1)
                                              .Float32(2).Float32(3).Int32(4).bytes()},
        {"no tags ,i", OscMessage("/qtm/3d_no_labels", ",f").Float32(0).bytes()},
        {"records cut short", Bytes(records.begin(), records.end() - 2)},
        {"a bundle inside the bundle", Bundle({{data}, {Bundle({{head}})}})},
        {"a fault after good elements", Bundle({{data}, {head}, {OscMessage("/x", ",").bytes()}})},
    };
    Decoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(decoder.Feed(Bundle({{DataMessage(1'000, 0, 1)},
                                         {IdentifiedMessage("Hand", 1, 2, 3)},
                                         {UnidentifiedMessage({{4, 5, 6, 7}})}})));
        ASSERT_EQ(decoder.renewed.size(), 5u);
        EXPECT_TRUE(decoder.Feed(c.payload));
        EXPECT_TRUE(decoder.renewed.empty());
        EXPECT_EQ(decoder.Frame(), 1);
        EXPECT_EQ(decoder.Time("timestamp_output"), 10'000);
        EXPECT_EQ(decoder.Identified(), (Points{{"Hand", {1, 2, 3}}}));
        EXPECT_EQ(decoder.Unidentified(), (Points{{"7", {4, 5, 6}}}));
    }
    EXPECT_TRUE(decoder.block.messages.empty()) << ::testing::PrintToString(decoder.block.messages);
    // Nothing at all, or an empty address: nothing, and no fault either.
    for (const Bytes& payload : {Bytes(), Bytes(4, 0), OscMessage("/qtm/data", "").bytes()}) {
        EXPECT_TRUE(decoder.Feed(payload));
        EXPECT_TRUE(decoder.renewed.empty());
    }
}

// A bundle element size that is not a positive multiple of 4 within the
// bytes left ends the bundle; the elements before it take effect (a size of
// -4 stepped back to itself for ever).
TEST(RtDecoder, ABadElementSizeEndsTheBundleWithWhatCameBefore)
{
    const Bytes head = IdentifiedMessage("Head", 1, 2, 3);
    for (const std::int32_t size : {-4, 0, 6, 1000, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(size);
        Decoder decoder;
        ASSERT_TRUE(decoder.Feed(Bundle({{DataMessage(1, 0, 8)}, {head, size}, {IdentifiedMessage("Hand", 0, 0, 0)}})));
        EXPECT_EQ(decoder.renewed, kDataOutputs);
        EXPECT_EQ(decoder.Frame(), 8);
    }
}

TEST(RtDecoder, ASamplingRateBelowOneFailsTheExecution)
{
    DrivenBlock block("qualisys_rtprotocol_decoder", "Varlo");
    IDatatype* input = block.Feed("input", "raw_data", "base");
    dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem("subframe_sampling_rate")->GetDatatype())
        .SetValue(0);
    ASSERT_TRUE(block.Start());
    const Bytes payload = DataMessage(1, 0, 1);
    auto& buffer = dynamic_cast<IMemoryBuffer&>(*input);
    buffer.SetSize(static_cast<std::uint32_t>(payload.size()));
    std::memcpy(buffer.GetBuffer(), payload.data(), payload.size());
    Renew(input);
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed("frame_number"));
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages[0], "3: Invalid sampling rate 0: must be greater than or equal to 0\n");
}

// ---- The stream over the loopback interface ----------------------------------------

// What the fixture module gives through an export of its own.
template <class F>
F* FixtureExport(const char* name)
{
    void* module = ::dlopen(QEV_VARLO_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(module, nullptr) << QEV_VARLO_FIXTURE_MODULE;
    if (!module)
        return nullptr;
    auto* function = reinterpret_cast<F*>(::dlsym(module, name));
    ::dlclose(module);  // the patch's blocks keep it loaded
    return function;
}

std::vector<std::string> RecordedLines()
{
    auto* recorded = FixtureExport<std::int32_t(char*, std::int32_t)>("VarloFixture_RecordedLines");
    if (!recorded)
        return {};
    std::string text(static_cast<std::size_t>(recorded(nullptr, 0)), '\0');
    text.resize(static_cast<std::size_t>(std::min<std::int32_t>(
        recorded(text.data(), static_cast<std::int32_t>(text.size())), static_cast<std::int32_t>(text.size()))));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The line the fixture's stream recorder writes for what frame k of the
// scripted stream brings.
std::string ExpectedLine(int k, const std::vector<std::pair<std::string, std::array<float, 3>>>& identified,
                         const std::vector<UnidentifiedMarker>& unidentified)
{
    std::ostringstream line;
    line << 1000 + k << ' ' << (5'000'000LL + 10'000LL * k) * 10;
    Points named;
    for (const auto& [name, xyz] : identified)
        named[name] = {xyz[0], xyz[1], xyz[2]};
    Points numbered;
    for (const UnidentifiedMarker& marker : unidentified)
        numbered[std::to_string(marker.id)] = {marker.x, marker.y, marker.z};
    for (const Points* points : {&named, &numbered}) {
        line << '|';
        for (const auto& [label, xyz] : *points)
            line << label << ' ' << xyz[0] << ' ' << xyz[1] << ' ' << xyz[2] << ';';
    }
    return line.str();
}

// The server's side scripted: 100 bundles of a data message, 3 identified
// and 5 unidentified markers sent to the fixture's UDP receiver on the
// loopback interface, 2 ms apart, in a patch the kernel's engine runs; every
// bundle reaches the recorder after the decoder, in order, with its values.
TEST(RtDecoderStream, EveryBundleSentOverTheLoopbackIsDecodedInOrder)
{
    RunningPatch patch;
    IBlock* receiver = patch.Add("varlo_fixture", "udp_receiver", "receiver");
    IBlock* decoder = patch.Add("Varlo", "qualisys_rtprotocol_decoder", "decoder");
    IBlock* recorder = patch.Add("varlo_fixture", "stream_recorder", "recorder");
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(decoder, nullptr);
    ASSERT_NE(recorder, nullptr);
    patch.Link(receiver, "output", decoder, "input");
    patch.Link(decoder, "frame_number", recorder, "frame");
    patch.Link(decoder, "timestamp_output", recorder, "timestamp");
    patch.Link(decoder, "identified_markers", recorder, "identified");
    patch.Link(decoder, "unidentified_markers", recorder, "unidentified");
    const std::size_t before = RecordedLines().size();
    ASSERT_TRUE(patch.Start());
    auto* port = FixtureExport<int()>("VarloFixture_ReceiverPort");
    ASSERT_NE(port, nullptr);
    ASSERT_NE(port(), 0);

    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port()));
    constexpr int kBundles = 100;
    std::vector<std::string> expected;
    for (int k = 0; k < kBundles; ++k) {
        const float f = static_cast<float>(k);
        const std::vector<std::pair<std::string, std::array<float, 3>>> identified = {
            {"Head", {f, 1.5f, -2}}, {"LHand", {0.25f * f, 100, 7}}, {"RHand", {-f, -0.5f, 3}}};
        std::vector<UnidentifiedMarker> unidentified;
        for (int m = 0; m < 5; ++m)
            unidentified.push_back({f + m, 10.0f * m, -f, 100 * k + m});
        std::vector<BundleElement> elements = {DataMessage(5'000'000 + 10'000LL * k, 0, 1000 + k)};
        for (const auto& [name, xyz] : identified)
            elements.emplace_back(IdentifiedMessage(name, xyz[0], xyz[1], xyz[2]));
        elements.emplace_back(UnidentifiedMessage(unidentified));
        const Bytes bundle = Bundle(elements);
        ASSERT_EQ(::sendto(sender, bundle.data(), bundle.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bundle.size()));
        expected.push_back(ExpectedLine(k, identified, unidentified));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(sender);
    const bool all = RunningPatch::WaitFor([&] { return RecordedLines().size() >= before + kBundles; });
    patch.Stop();
    std::vector<std::string> lines = RecordedLines();
    ASSERT_TRUE(all) << lines.size() - before << " lines";
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(lines, expected);
}

}  // namespace rt_decoder_test
