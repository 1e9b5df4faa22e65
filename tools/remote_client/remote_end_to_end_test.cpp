// QevConsole in server mode with the demo patch (generator 2.5 -> scale x 4 ->
// delay -> offset), driven over loopback by the wire layer's client and by the
// qev_remote_client program.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>

#include <utility>

#include <FreeImage.h>
#include <boost/asio.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/base/sanitizer.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "kernel/remote/wire/testing/key_file.h"
#include "kernel/remote/wire/testing/network_namespace.h"
#include "qev/remote/RemoteTransport.h"
#include "tools/remote_client/client_commands.h"
#include "tools/remote_client/pins_patch.h"
#include "tools/remote_client/server_console.h"

namespace Qev::remote {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using remote::testing::PinsPatch;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

class LastValueSink : public INotificationSink {
public:
    void OnBlockOutputChanged(const std::string& label, const std::string& output, const output_value& value,
                              const datatype_info&) override
    {
        std::lock_guard lock(mutex);
        ++count;
        if (label == "scale" && output == "output")
            last = As<double>(value);
        changed.notify_all();
    }
    void OnBlockParameterChanged(const std::string& label, const std::string& parameter,
                                 const parameter_value& value) override
    {
        std::lock_guard lock(mutex);
        if (const double* held = boost::get<double>(&value))
            parameters.push_back(label + "." + parameter + "=" + std::to_string(*held));
        changed.notify_all();
    }
    void OnOutputsChanged(const std::list<output_info>& outputs) override
    {
        std::lock_guard lock(mutex);
        ++lists;
        for (const output_info& item : outputs)
            last = As<double>(item.value);
        changed.notify_all();
    }
    bool WaitForParameter(const std::string& text)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] {
            return std::find(parameters.begin(), parameters.end(), text) != parameters.end();
        });
    }
    std::vector<std::string> parameters;
    std::uint64_t lists = 0;
    bool WaitForLast(double expected, std::chrono::seconds limit = 20s)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return last == expected; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<double> last;
    std::uint64_t count = 0;
};

TEST(RemoteEndToEnd, ALoadedPatchStartsReadsSetsNotifiesStopsAndRestarts)
{
    // The sinks outlive the connection, whose reader delivers to them until it ends.
    LastValueSink sink;
    ServerConsole console;
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    EXPECT_EQ(services.GetMaxMessageSize(), 1048576u);

    PatchControlChannelClient channel(*connection, services.ConnectPatch("demo.qevx", 0));
    EXPECT_EQ(channel.GetPublisherName(), std::to_string(channel.GetInstanceID()));
    EXPECT_TRUE(channel.IsStopped());
    EXPECT_EQ(channel.GetPatchTime().total_microseconds(), 0);
    ASSERT_TRUE(channel.StartPatch());
    EXPECT_FALSE(channel.IsStopped());
    EXPECT_TRUE(channel.StartPatch());  // already running: true, nothing changes
    ASSERT_TRUE(WaitForOutput(channel, "scale", 10.0));

    connection->Subscribe(channel.GetPublisherName(), &sink);
    ASSERT_TRUE(channel.AddBlockOutputListener("scale", "output"));
    EXPECT_TRUE(channel.AddBlockOutputListener("scale", "output"));
    EXPECT_FALSE(channel.AddBlockOutputListener("no such block", "output"));

    // While the patch runs the engine applies the change on its own thread.
    channel.set_block_parameter_value("generator", "value", 3.0);
    ASSERT_TRUE(WaitForOutput(channel, "scale", 12.0));
    EXPECT_TRUE(boost::get<double>(channel.get_block_parameter_value("generator", "value")) == 3.0);
    EXPECT_TRUE(sink.WaitForLast(12.0));

    // Parameter changes of the watched parameter arrive; a second add registers nothing new.
    EXPECT_TRUE(channel.AddBlockParameterListener("generator", "value"));
    EXPECT_TRUE(channel.AddBlockParameterListener("generator", "value"));
    EXPECT_FALSE(channel.AddBlockParameterListener("generator", "no such parameter"));
    channel.set_block_parameter_value("generator", "value", 4.0);
    EXPECT_TRUE(sink.WaitForParameter("generator.value=4.000000"));
    EXPECT_TRUE(sink.WaitForLast(16.0));

    // In a collecting mode the outputs come as lists, flushed on a fixed period.
    channel.SetNotificationMode(1);
    channel.set_block_parameter_value("generator", "value", 3.0);
    EXPECT_TRUE(sink.WaitForLast(12.0));
    EXPECT_GT(sink.lists, 0u);
    channel.SetNotificationMode(0);

    // Bad values fail the call and leave the parameter as it was.
    EXPECT_EQ(RemoteErrorOf([&] { channel.set_block_parameter_value("generator", "value", std::string("12x")); }),
              "The value \"12x\" of parameter \"value\" is refused: it takes a number, such as 2.5, -3 or 1e-3");
    EXPECT_TRUE(boost::get<double>(channel.get_block_parameter_value("generator", "value")) == 3.0);
    EXPECT_NE(RemoteErrorOf([&] { channel.get_block_parameter_value("no such block", "value"); }), "(no error)");
    EXPECT_EQ(channel.GetBlockOutputValue("no such block", "output").which(), WIRE_TRIGGER);
    EXPECT_THAT(RemoteErrorOf([&] { channel.set_block_input_value("scale", "input", input_value(1.0)); }),
                HasSubstr("not supported"));

    // Time goes on while it runs; stop and start again.
    std::this_thread::sleep_for(50ms);
    EXPECT_GT(channel.GetPatchTime().total_microseconds(), 0);
    channel.StopPatch();
    EXPECT_TRUE(channel.IsStopped());
    EXPECT_EQ(channel.GetPatchTime().total_microseconds(), 0);
    ASSERT_TRUE(channel.StartPatch());
    channel.set_block_parameter_value("generator", "value", 0.5);
    EXPECT_TRUE(WaitForOutput(channel, "scale", 2.0));
    EXPECT_TRUE(sink.WaitForLast(2.0));
    channel.StopPatch();
}

// A console serving the pins patch's folder (and running the demo), with a
// channel on the pins patch.
struct PinsServer {
    explicit PinsServer(const PinsPatch& patch, std::vector<std::string> extra = {})
        : console(std::move(extra), {kDemo}, patch.Patches()), connection(console.Connect()),
          services(*connection), channel(*connection, services.ConnectPatch("pins.qevx", 0))
    {
    }
    ServerConsole console;
    std::unique_ptr<ClientConnection> connection;
    KernelServicesClient services;
    PatchControlChannelClient channel;
};

class PinSink : public INotificationSink {
public:
    void OnSubpatchParameterPinChanged(const std::string& pin, const parameter_value& value) override
    {
        std::lock_guard lock(mutex);
        if (const double* held = boost::get<double>(&value))
            pins.push_back(pin + "=" + std::to_string(*held));
        changed.notify_all();
    }
    void OnSubpatchOutputPinChanged(const std::string& pin, const output_value& value, const datatype_info&) override
    {
        std::lock_guard lock(mutex);
        if (pin == "result")
            result = As<double>(value);
        changed.notify_all();
    }
    void OnOutputsChanged(const std::list<output_info>& outputs) override
    {
        std::lock_guard lock(mutex);
        for (const output_info& item : outputs)
            if (const auto* pin = boost::get<pin_output_identifier>(&item.identifier))
                listed.push_back(pin->pin_id + "=" + std::to_string(As<double>(item.value).value_or(-1)));
        changed.notify_all();
    }
    void OnParametersChanged(const std::list<parameter_info>& parameters) override
    {
        std::lock_guard lock(mutex);
        for (const parameter_info& item : parameters)
            if (const auto* pin = boost::get<pin_parameter_identifier>(&item.identifier))
                if (const double* held = boost::get<double>(&item.value))
                    listed.push_back(pin->pin_id + "=" + std::to_string(*held));
        changed.notify_all();
    }
    void OnMessage(const std::string& text) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(text);
        changed.notify_all();
    }
    template <class Predicate>
    bool Wait(Predicate predicate)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, predicate);
    }
    bool Has(const std::vector<std::string>& texts, const std::string& text) const
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool HasMessage(const std::string& part) const
    {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> pins;
    std::vector<std::string> listed;
    std::vector<std::string> messages;
    std::optional<double> result;
};

TEST(RemoteEndToEnd, SubpatchPinsReadWatchAndSetWhileThePatchRuns)
{
    // The sinks outlive the connection, whose reader delivers to them until it ends.
    PinSink sink;
    PinsPatch patch;
    ASSERT_TRUE(patch.written);
    PinsServer server(patch);
    PatchControlChannelClient& channel = server.channel;
    server.connection->Subscribe(channel.GetPublisherName(), &sink);

    // Stopped: nothing written behind the output pin yet; unknown pins and
    // blocks of another kind answer a trigger, or false.
    EXPECT_EQ(channel.GetSubpatchOutputPinValue("result").which(), WIRE_TRIGGER);
    for (const char* label : {"no such pin", "scale", "gain"}) {
        EXPECT_EQ(channel.GetSubpatchOutputPinValue(label).which(), WIRE_TRIGGER) << label;
        EXPECT_FALSE(channel.AddSubpatchOutputPinListener(label)) << label;
    }
    for (const char* label : {"no such pin", "scale", "result"})
        EXPECT_FALSE(channel.AddSubpatchParameterPinListener(label)) << label;
    ASSERT_TRUE(channel.AddSubpatchOutputPinListener("result"));
    EXPECT_TRUE(channel.AddSubpatchOutputPinListener("result"));
    ASSERT_TRUE(channel.AddSubpatchParameterPinListener("gain"));
    EXPECT_TRUE(channel.AddSubpatchParameterPinListener("gain"));

    ASSERT_TRUE(channel.StartPatch());
    const auto resultIs = [&](double expected) {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < limit) {
            if (As<double>(channel.GetSubpatchOutputPinValue("result")) == expected)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    ASSERT_TRUE(resultIs(8.0));  // 2 x 4
    EXPECT_TRUE(sink.Wait([&] { return sink.result == 8.0; }));

    // The pin feeds both inner parameters: each change is told under the pin
    // id. (The products change with the generator's next value.)
    channel.set_subpatch_parameter_pin_value("gain", 5.0);
    EXPECT_TRUE(sink.Wait([&] { return sink.Has(sink.pins, "gain=5.000000"); }));
    EXPECT_EQ(boost::get<double>(channel.get_subpatch_parameter_pin_value("gain")), 5.0);
    channel.set_block_parameter_value("generator", "value", 3.0);
    EXPECT_TRUE(resultIs(15.0));
    EXPECT_TRUE(sink.Wait([&] { return sink.result == 15.0; }));
    EXPECT_TRUE(WaitForOutput(channel, "twice", 15.0));
    // A change of one inner parameter alone is told too.
    channel.set_block_parameter_value("twice", "scalar_value", 6.0);
    EXPECT_TRUE(sink.Wait([&] { return sink.Has(sink.pins, "gain=6.000000"); }));
    channel.set_block_parameter_value("generator", "value", 1.0);
    EXPECT_TRUE(WaitForOutput(channel, "twice", 6.0));
    EXPECT_TRUE(resultIs(5.0));

    // Collected: the pins come in the lists with their pin identifiers.
    channel.SetNotificationMode(1);
    channel.set_subpatch_parameter_pin_value("gain", 3.0);
    channel.set_block_parameter_value("generator", "value", 2.0);
    EXPECT_TRUE(sink.Wait(
        [&] { return sink.Has(sink.listed, "gain=3.000000") && sink.Has(sink.listed, "result=6.000000"); }));
    channel.SetNotificationMode(0);

    // After removal nothing more arrives for the pins: neither the new gain
    // nor the new result, values that no earlier step gave them. (A
    // notification of an earlier change may still be on its way when the
    // listeners go: it comes over the subscription, not with the calls'
    // answers.)
    channel.RemoveSubpatchOutputPinListener("result");
    channel.RemoveSubpatchParameterPinListener("gain");
    channel.RemoveSubpatchParameterPinListener("gain");  // again: no effect
    channel.set_subpatch_parameter_pin_value("gain", 7.0);
    channel.set_block_parameter_value("generator", "value", 1.0);
    EXPECT_TRUE(resultIs(7.0));
    std::this_thread::sleep_for(300ms);
    {
        std::lock_guard lock(sink.mutex);
        std::string told;
        for (const std::string& pin : sink.pins)
            told += pin + " ";
        EXPECT_FALSE(sink.Has(sink.pins, "gain=7.000000")) << told;
        EXPECT_NE(sink.result, std::optional<double>(7.0));
    }
    channel.StopPatch();
}

template <class W, class... V>
W Fixed(V... values)
{
    W wire;
    wire.values = {static_cast<typename decltype(wire.values)::value_type>(values)...};
    return wire;
}
template <class T, int N>
rect<T, N> Rect(point<T, N> origin, size<T, N> extent)
{
    rect<T, N> wire;
    wire.region = {origin, extent};
    return wire;
}

TEST(RemoteEndToEnd, MatricesAndGeometricValuesRoundTripThroughTheirDatatypes)
{
    PinsPatch patch;
    ASSERT_TRUE(patch.written);
    PinsServer server(patch);
    PatchControlChannelClient& channel = server.channel;

    int_matrix ints(2, 3);
    for (int i = 0; i < 6; ++i)
        ints(static_cast<std::size_t>(i / 3), static_cast<std::size_t>(i % 3)) = i * 10 - 7;
    double_matrix reals(1, 2);
    reals(0, 0) = 0.25;
    reals(0, 1) = -1e300;
    // Written to the pin of each class and read back as it was written (a
    // three-dimensional size keeps no depth: the rectangle holds none).
    const std::vector<std::pair<std::string, parameter_value>> cases = {
        {"int-matrix", matrix_value(ints)},
        {"double-matrix", matrix_value(reals)},
        {"point_2d_int", point_value(Fixed<point<int, 2>>(-3, 4))},
        {"point_2d_double", point_value(Fixed<point<double, 2>>(0.5, -2.25))},
        {"point_3d_int", point_value(Fixed<point<int, 3>>(1, 2, 3))},
        {"point_3d_double", point_value(Fixed<point<double, 3>>(1.5, 2.5, -3.5))},
        {"size2d_int", size_value(Fixed<size<int, 2>>(640, 480))},
        {"size2d_double", size_value(Fixed<size<double, 2>>(0.5, 0.75))},
        {"rectangle_2d_int", rect_value(Rect(Fixed<point<int, 2>>(1, 2), Fixed<size<int, 2>>(30, 40)))},
        {"rectangle_2d_double",
         rect_value(Rect(Fixed<point<double, 2>>(0.1, 0.2), Fixed<size<double, 2>>(0.3, 0.4)))},
        {"rectangle_3d_int", rect_value(Rect(Fixed<point<int, 3>>(1, 2, 3), Fixed<size<int, 3>>(4, 5, 0)))},
        {"rectangle_3d_double",
         rect_value(Rect(Fixed<point<double, 3>>(1.5, 2, 3), Fixed<size<double, 3>>(4, 5.5, 0)))},
        {"roi2d_int", roi_value(roi<int, 2>{Fixed<point<int, 2>>(8, 9), Fixed<size<int, 2>>(100, 50)})},
        {"roi2d_double",
         roi_value(roi<double, 2>{Fixed<point<double, 2>>(0.125, 0.25), Fixed<size<double, 2>>(0.5, 0.5)})},
    };
    for (const auto& [pin, value] : cases) {
        channel.set_subpatch_parameter_pin_value(pin, value);
        EXPECT_TRUE(channel.get_subpatch_parameter_pin_value(pin) == value) << pin;
    }
    // The geometric values also in the text forms get prints them, as a
    // command line gives them.
    const std::vector<std::pair<std::string, parameter_value>> texts = {
        {"size2d_int", size_value(Fixed<size<int, 2>>(352, 288))},
        {"size2d_double", size_value(Fixed<size<double, 2>>(0.5, 1e-3))},
        {"point_2d_int", point_value(Fixed<point<int, 2>>(-3, 4))},
        {"point_3d_double", point_value(Fixed<point<double, 3>>(1.5, 2.5, -3.5))},
        {"rectangle_2d_int", rect_value(Rect(Fixed<point<int, 2>>(1, 2), Fixed<size<int, 2>>(30, 40)))},
        {"roi2d_double",
         roi_value(roi<double, 2>{Fixed<point<double, 2>>(0.125, 0.25), Fixed<size<double, 2>>(0.5, 0.5)})},
    };
    const std::vector<std::string> printed = {"352; 288", "0.5; 0.001", "(-3; 4)", "(1.5; 2.5; -3.5)",
                                              "(1; 2) 30; 40", "(0.125; 0.25) 0.5; 0.5"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& [pin, value] = texts[i];
        channel.set_subpatch_parameter_pin_value(pin, printed[i]);
        EXPECT_TRUE(channel.get_subpatch_parameter_pin_value(pin) == value) << pin << ": " << printed[i];
    }
    // A value of another alternative is refused with what the pin takes, and
    // the pin keeps the value it had (it once gave zeros, or an empty matrix,
    // answered as set).
    const std::vector<std::tuple<std::string, parameter_value, std::string>> others = {
        {"point_2d_int", point_value(Fixed<point<double, 2>>(5.5, 6.5)), "it takes a point of two integers"},
        {"roi2d_int", 3, "it takes a region of integers"},
        {"size2d_int", std::string("352; 2.5"), "it takes a size of two integers, or its text as get prints it"},
        {"size2d_int", std::string("352"), "it takes a size of two integers"},
        {"int-matrix", matrix_value(reals), "it takes a matrix: "},
    };
    for (const auto& [pin, value, takes] : others) {
        SCOPED_TRACE(pin);
        const parameter_value before = channel.get_subpatch_parameter_pin_value(pin);
        EXPECT_THAT(RemoteErrorOf([&] { channel.set_subpatch_parameter_pin_value(pin, value); }), HasSubstr(takes));
        EXPECT_TRUE(channel.get_subpatch_parameter_pin_value(pin) == before);
    }
    // A class outside the table cannot be written; it reads as a trigger.
    EXPECT_THAT(RemoteErrorOf([&] { channel.set_subpatch_parameter_pin_value("datetime", 1.0); }),
                HasSubstr("CPatchControlChannel::CreateDatatype -- unknown datatype type"));
    EXPECT_EQ(channel.get_subpatch_parameter_pin_value("datetime").which(), WIRE_TRIGGER);

    // An output of such a class travels as its serialized bytes, once its
    // block has produced one (a change of its generation makes it run; an
    // output not produced yet has no value).
    ASSERT_TRUE(channel.StartPatch());
    EXPECT_THAT(RemoteErrorOf([&] { channel.GetBlockOutputValue("date", "datetime"); }), HasSubstr("has no value yet"));
    channel.set_block_parameter_value("date", "generation_type", 1);
    const auto limit = std::chrono::steady_clock::now() + 20s;
    output_value date;
    while (std::chrono::steady_clock::now() < limit) {
        try {
            date = channel.GetBlockOutputValue("date", "datetime");
            if (date.which() == WIRE_MEMORY_BLOCK)
                break;
        } catch (const RemoteError&) {
        }
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(date.which(), WIRE_MEMORY_BLOCK);
    EXPECT_FALSE(boost::get<memory_block>(date).bytes.empty());
    // An unknown output of a known block answers a trigger (the kernel's
    // collection error ended the server before), and the server goes on.
    EXPECT_EQ(channel.GetBlockOutputValue("date", "no such output").which(), WIRE_TRIGGER);
    EXPECT_EQ(channel.GetSubpatchOutputPinValue("date").which(), WIRE_TRIGGER);
    EXPECT_FALSE(channel.IsStopped());
    channel.StopPatch();
}

// The picture's JPEG stream decoded: "" when it is the 64 x 48 picture, black
// on the left half and red on the right (away from the edge the JPEG blurs),
// otherwise what differs.
std::string PictureFault(const std::vector<std::uint8_t>& jpeg)
{
    std::vector<std::uint8_t> bytes = jpeg;
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (FreeImage_GetFileTypeFromMemory(memory) != FIF_JPEG) {
        FreeImage_CloseMemory(memory);
        return "not a JPEG stream (" + std::to_string(bytes.size()) + " bytes)";
    }
    FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_JPEG, memory);
    FreeImage_CloseMemory(memory);
    if (!bitmap)
        return "the JPEG stream does not decode";
    std::ostringstream fault;
    if (FreeImage_GetWidth(bitmap) != 64 || FreeImage_GetHeight(bitmap) != 48)
        fault << "size " << FreeImage_GetWidth(bitmap) << "x" << FreeImage_GetHeight(bitmap);
    for (unsigned y : {4u, 24u, 44u}) {
        RGBQUAD left{}, right{};
        FreeImage_GetPixelColor(bitmap, 8, y, &left);
        FreeImage_GetPixelColor(bitmap, 56, y, &right);
        if (left.rgbRed > 40 || left.rgbGreen > 40 || left.rgbBlue > 40)
            fault << " left at row " << y << ": " << int(left.rgbRed) << "," << int(left.rgbGreen) << ","
                  << int(left.rgbBlue);
        if (right.rgbRed < 215 || right.rgbGreen > 40 || right.rgbBlue > 40)
            fault << " right at row " << y << ": " << int(right.rgbRed) << "," << int(right.rgbGreen) << ","
                  << int(right.rgbBlue);
    }
    FreeImage_Unload(bitmap);
    return fault.str();
}

class PictureSink : public INotificationSink {
public:
    void OnBlockOutputChanged(const std::string& label, const std::string& output, const output_value& value,
                              const datatype_info&) override
    {
        std::lock_guard lock(mutex);
        if (const auto* block = boost::get<memory_block>(&value); block && label == "picture" && output == "OutputImage")
            jpeg = block->bytes;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint8_t> jpeg;
};

TEST(RemoteEndToEnd, AnImageOutputReadsAndNotifiesAsItsJpegStream)
{
    // The sinks outlive the connection, whose reader delivers to them until it ends.
    PictureSink sink;
    PinsPatch patch;
    ASSERT_TRUE(patch.written);
    PinsServer server(patch);
    PatchControlChannelClient& channel = server.channel;
    server.connection->Subscribe(channel.GetPublisherName(), &sink);
    ASSERT_TRUE(channel.AddBlockOutputListener("picture", "OutputImage"));

    ASSERT_TRUE(channel.StartPatch());
    const auto limit = std::chrono::steady_clock::now() + 20s;
    // Until the block's first run the output is its black picture.
    output_value picture;
    int reads = 0;
    while (std::chrono::steady_clock::now() < limit) {
        picture = channel.GetBlockOutputValue("picture", "OutputImage");
        ++reads;
        if (picture.which() == WIRE_MEMORY_BLOCK && PictureFault(boost::get<memory_block>(picture).bytes).empty())
            break;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(picture.which(), WIRE_MEMORY_BLOCK);
    EXPECT_EQ(PictureFault(boost::get<memory_block>(picture).bytes), "") << reads;

    // Told on each write of the picture, as its JPEG stream too.
    std::unique_lock lock(sink.mutex);
    ASSERT_TRUE(sink.changed.wait_for(lock, 20s, [&] { return !sink.jpeg.empty(); }));
    EXPECT_EQ(PictureFault(sink.jpeg), "");
    lock.unlock();
    channel.StopPatch();
}

TEST(RemoteEndToEnd, SetParameterValuesGoesAsOneRequestAndChangesNothingWhenAnItemFails)
{
    PinsPatch patch;
    ASSERT_TRUE(patch.written);
    PinsServer server(patch);
    PatchControlChannelClient& channel = server.channel;
    ASSERT_TRUE(channel.StartPatch());
    ASSERT_TRUE(WaitForOutput(channel, "scale", 8.0));

    const auto value = [&](const std::string& label, const std::string& id) {
        return boost::get<double>(channel.get_block_parameter_value(label, id));
    };
    // Running: the engine applies the whole list at once.
    channel.set_parameter_values({{block_parameter_identifier{"generator", "value"}, 3.0},
                                  {pin_parameter_identifier{"gain"}, 2.0},
                                  {block_parameter_identifier{"twice", "no such parameter"}, 1.0}});
    EXPECT_TRUE(WaitForOutput(channel, "scale", 6.0));
    EXPECT_TRUE(WaitForOutput(channel, "twice", 6.0));
    EXPECT_EQ(value("generator", "value"), 3.0);

    // A bad item (unknown block, bad text, unknown pin) fails the call and
    // changes none of the others.
    const std::vector<std::pair<parameter_info, std::string>> bad = {
        {{block_parameter_identifier{"no such block", "value"}, 1.0}, "no such block"},
        {{block_parameter_identifier{"twice", "scalar_value"}, std::string("12x")},
         "The value \"12x\" of parameter \"scalar_value\" is refused: it takes a number"},
        {{pin_parameter_identifier{"scale"}, 1.0}, "pin not found"},
    };
    for (const auto& entry : bad) {
        // Named references, not a structured binding: clang 14 lambdas capture none.
        const parameter_info& item = entry.first;
        const std::string& error = entry.second;
        EXPECT_THAT(RemoteErrorOf([&] {
                        channel.set_parameter_values({{block_parameter_identifier{"generator", "value"}, 9.0}, item});
                    }),
                    HasSubstr(error));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(value("generator", "value"), 3.0) << error;
    }
    EXPECT_THAT(RemoteErrorOf([&] {
                    channel.set_parameter_values({{block_parameter_identifier{"twice", "no such parameter"}, 1.0}});
                }),
                HasSubstr("set_parameter_values -- failed"));
    channel.set_parameter_values({});

    // Stopped: the patch sets them in order.
    channel.StopPatch();
    channel.set_parameter_values({{block_parameter_identifier{"generator", "value"}, 1.5},
                                  {block_parameter_identifier{"generator", "value"}, 2.5}});
    EXPECT_EQ(value("generator", "value"), 2.5);
}

TEST(RemoteEndToEnd, RemotelySetFileNamesStayInTheAllowedFolders)
{
    PinsPatch patch;
    ASSERT_TRUE(patch.written);
    const std::string media = patch.Folder() + "/media";
    const std::string secret = patch.Folder() + "/secret";
    {
        // By default: the patches folder alone, and the parameter's own name
        // as the patch held it (its folder lends nothing).
        PinsServer server(patch);
        PatchControlChannelClient& channel = server.channel;
        const auto name = [&] { return boost::get<std::string>(channel.get_block_parameter_value("media", "value")); };
        EXPECT_EQ(name(), media + "/clip.txt");
        // A file to read is there for a set to be taken.
        std::filesystem::create_directories(patch.Patches() + "/sub");
        std::filesystem::create_directories(media);
        for (const std::string& made : {media + "/clip.txt", media + "/other.txt", patch.Patches() + "/sub/new.txt"})
            std::ofstream(made) << "clip";
        for (const std::string& allowed : {patch.Patches() + "/sub/new.txt", media + "/clip.txt", std::string()}) {
            channel.set_block_parameter_value("media", "value", allowed);
            EXPECT_EQ(name(), allowed);
        }
        for (const std::string& refused : {secret + "/key", media + "/../secret/key", std::string("/etc/passwd"),
                                           patch.Patches() + "X/a", std::string("relative.txt"),
                                           media + "/other.txt"}) {
            const std::string error =
                RemoteErrorOf([&] { channel.set_block_parameter_value("media", "value", refused); });
            EXPECT_THAT(error, HasSubstr("lies outside the folders that remote clients may name")) << refused;
            EXPECT_THAT(error, HasSubstr(refused));
            EXPECT_EQ(name(), "") << refused;
            EXPECT_THAT(RemoteErrorOf([&] {
                            channel.set_parameter_values({{block_parameter_identifier{"generator", "value"}, 7.0},
                                                          {block_parameter_identifier{"media", "value"}, refused}});
                        }),
                        HasSubstr("lies outside"));
            EXPECT_EQ(boost::get<double>(channel.get_block_parameter_value("generator", "value")), 2.0);
        }
        // Other text parameters are not names.
        channel.set_block_parameter_value("generator", "value", std::string("3"));
    }
    {
        // A listed folder replaces the default.
        const std::string properties = patch.Folder() + "/kernel_properties.qevl";
        {
            TestProcess save({QEV_CONSOLE, "--save-properties", properties}, patch.Folder() + "/save.out",
                             patch.Folder() + "/save.err");
            ASSERT_EQ(save.Wait(), 0);
        }
        std::string text = tqc::testing::ReadAll(properties);
        const std::string empty = "<name>rcf_server_allowed_folders</name>\n\t<value></value>";
        ASSERT_NE(text.find(empty), std::string::npos);
        text.replace(text.find(empty), empty.size(),
                     "<name>rcf_server_allowed_folders</name>\n\t<value>/nowhere:" + secret + "</value>");
        std::ofstream(properties) << text;
        PinsServer server(patch, {"--load-properties", properties});
        PatchControlChannelClient& channel = server.channel;
        std::filesystem::create_directories(secret);
        std::ofstream(secret + "/key") << "key";
        channel.set_block_parameter_value("media", "value", secret + "/key");
        EXPECT_THAT(RemoteErrorOf([&] { channel.set_block_parameter_value("media", "value", media + "/other.txt"); }),
                    HasSubstr("lies outside"));
        // The parameter's own name as the patch held it still passes.
        channel.set_block_parameter_value("media", "value", media + "/clip.txt");
    }
}

// A picture of that size on disk, as a BMP file.
bool WritePicture(const std::filesystem::path& path, int width, int height)
{
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    const bool saved = bitmap && FreeImage_Save(FIF_BMP, bitmap, path.c_str(), 0);
    if (bitmap)
        FreeImage_Unload(bitmap);
    return saved;
}

// The size that the reader's "original_image_size" output answers; none
// while it has no value.
std::optional<std::pair<int, int>> ReadSize(PatchControlChannelClient& channel)
{
    try {
        const output_value value = channel.GetBlockOutputValue("reader", "original_image_size");
        if (const auto* extent = boost::get<size_value>(&value))
            if (const auto* pixels = boost::get<size<int, 2>>(extent))
                return std::make_pair(pixels->values[0], pixels->values[1]);
    } catch (const RemoteError&) {
    }
    return std::nullopt;
}

bool WaitForSize(PatchControlChannelClient& channel, std::pair<int, int> expected)
{
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limit) {
        if (ReadSize(channel) == expected)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(RemoteEndToEnd, ANameThatALinkCarriesIsRefusedWhereItsBlockOpensIt)
{
    // text (a plain text) -> reader.path, on a served instance: what the
    // reader opens is judged where it opens it, whatever the text says.
    PinsPatch patch;
    ASSERT_TRUE(patch.written);
    const std::filesystem::path patches = patch.Patches();
    const std::filesystem::path secret = std::filesystem::path(patch.Folder()) / "secret";
    {
        TestProcess writer({QEV_MAKE_PINS_PATCH, QEV_KERNEL_LIBRARY, (patches / "reader.qevx").string()},
                           patch.Folder() + "/reader.out", patch.Folder() + "/reader.err");
        ASSERT_EQ(writer.Wait(), 0) << tqc::testing::ReadAll(patch.Folder() + "/reader.err");
    }
    // The sizes tell the files apart, as the file system holds them.
    ASSERT_TRUE(WritePicture(patches / "inside.bmp", 4, 3));
    ASSERT_TRUE(WritePicture(patches / "other.bmp", 2, 2));
    ASSERT_TRUE(WritePicture(secret / "outside.bmp", 6, 5));
    std::filesystem::create_symlink(secret / "made-later.bmp", patches / "dangling.bmp");

    ServerConsole console({"--console-log"}, {}, patch.Patches());
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    PatchControlChannelClient channel(*connection, services.ConnectPatch("reader.qevx", 0));
    ASSERT_TRUE(channel.StartPatch());
    // The patch's own name, inside the patches folder.
    EXPECT_TRUE(WaitForSize(channel, {4, 3}));

    // The text is no name to the server, so its set is taken; the reader
    // refuses it where it opens it, and says which rule.
    const struct {
        std::filesystem::path name;
        std::string refusal;
    } refused[] = {
        {secret / "outside.bmp", "lies outside the folders that remote clients may name (kernel property "
                                 "rcf_server_allowed_folders)"},
        {patches / ".." / "secret" / "outside.bmp", "lies outside"},
        {patches / "dangling.bmp", "leads through a symbolic link to nothing"},
    };
    for (const auto& c : refused) {
        channel.set_block_parameter_value("text", "value", c.name.string());
        EXPECT_TRUE(console.WaitForOutput("Block reader: the name of pin \"path\" is not opened: the path \"" +
                                          c.name.string() + "\" " + c.refusal))
            << c.name << "\n"
            << console.Out();
        EXPECT_NE(ReadSize(channel), std::make_optional(std::make_pair(6, 5))) << c.name;
        // An allowed name between them is read again.
        channel.set_block_parameter_value("text", "value", (patches / "other.bmp").string());
        EXPECT_TRUE(WaitForSize(channel, {2, 2})) << c.name;
    }
    // The target made: the link leads out of the folder, and is refused so.
    ASSERT_TRUE(WritePicture(secret / "made-later.bmp", 6, 5));
    channel.set_block_parameter_value("text", "value", (patches / "dangling.bmp").string());
    EXPECT_TRUE(console.WaitForOutput("the path \"" + (patches / "dangling.bmp").string() + "\" lies outside"));
    EXPECT_NE(ReadSize(channel), std::make_optional(std::make_pair(6, 5)));
    channel.StopPatch();
}

// A damaged patch in the patches folder is answered as the console names it
// (the syntax error and its line), with no folder of the server's.
TEST(RemoteEndToEnd, ADamagedPatchIsAnsweredWithItsSyntaxErrorAndLine)
{
    PinsPatch patch;
    ASSERT_TRUE(patch.written);
    const std::string whole = tqc::testing::ReadAll(patch.Patches() + "/pins.qevx");
    // Cut inside an attribute of the second line of blocks, as a copy that
    // stopped half-way leaves it.
    const std::size_t cut = whole.find("label=", whole.find("label=") + 1);
    ASSERT_NE(cut, std::string::npos);
    std::ofstream(patch.Patches() + "/broken.qevx") << whole.substr(0, cut + 8) << "<<" << "\n";
    const auto line = 1 + std::count(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut), '\n');
    PinsServer server(patch);
    const std::string error = RemoteErrorOf([&] { server.services.ConnectPatch("broken.qevx", 0); });
    EXPECT_THAT(error, HasSubstr("The patch file has syntax errors: line " + std::to_string(line) + ", column "));
    EXPECT_EQ(error.find(patch.Patches()), std::string::npos) << error;
    EXPECT_EQ(error.find("no suitable patchstorage"), std::string::npos) << error;
    // The server serves on.
    EXPECT_NE(server.services.GetOpenPatches().size(), 0u);
}

TEST(RemoteEndToEnd, TheKernelLogReachesSubscribersWithoutTheServersLinesOrFolders)
{
    // The sinks outlive the connection, whose reader delivers to them until it ends.
    PinSink first;
    PinSink second;
    PinsPatch patch;
    ASSERT_TRUE(patch.written);
    // A patch whose file name holds bytes that are no UTF-8.
    const std::string odd = "pins \xF0}\xFF.qevx";
    std::filesystem::copy_file(patch.Patches() + "/pins.qevx", patch.Patches() + "/" + odd);
    PinsServer server(patch);
    KernelServicesClient& services = server.services;
    PatchControlChannelClient& pins = server.channel;
    ASSERT_TRUE(server.console.WaitForOutput("loaded; assigned identifier"));
    PatchControlChannelClient demo(*server.connection, services.ConnectPatch("", OpenDemo(services)));
    server.connection->Subscribe(pins.GetPublisherName(), &first);
    server.connection->Subscribe(demo.GetPublisherName(), &second);

    // The kernel's log of a load (by another client) reaches both publishers,
    // the patches folder named as such; the server's own lines of that
    // client's requests reach neither.
    auto other = server.console.Connect();
    KernelServicesClient otherServices(*other);
    otherServices.DisconnectPatch(otherServices.ConnectPatch("pins.qevx", 0));
    EXPECT_NE(RemoteErrorOf([&] { otherServices.ConnectPatch("missing.qevx", 0); }), "(no error)");
    for (PinSink* sink : {&first, &second})
        EXPECT_TRUE(sink->Wait([&] { return sink->HasMessage("\"<patches folder>/pins.qevx\""); }));
    // Disconnected: its publisher sends no more.
    services.DisconnectPatch(pins.GetToken());
    std::this_thread::sleep_for(200ms);
    {
        std::lock_guard lock(first.mutex);
        first.messages.clear();
    }
    // A text with bytes that are no UTF-8 reaches the subscriber too, escaped.
    otherServices.DisconnectPatch(otherServices.ConnectPatch(odd, 0));
    EXPECT_TRUE(second.Wait([&] { return second.HasMessage("pins \\xF0}\\xFF.qevx"); }));
    std::this_thread::sleep_for(200ms);
    for (PinSink* sink : {&first, &second}) {
        std::lock_guard lock(sink->mutex);
        EXPECT_FALSE(sink->HasMessage("[RCF]")) << ::testing::PrintToString(sink->messages);
        EXPECT_FALSE(sink->HasMessage("missing.qevx")) << ::testing::PrintToString(sink->messages);
        EXPECT_FALSE(sink->HasMessage(patch.Patches())) << ::testing::PrintToString(sink->messages);
    }
    std::lock_guard lock(first.mutex);
    EXPECT_FALSE(first.HasMessage("pins \\xF0"));
}

TEST(RemoteEndToEnd, KernelServicesCasesAndDispatchErrors)
{
    ServerConsole console;
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    const std::uint64_t demo = OpenDemo(services);
    ASSERT_NE(demo, 0u);

    struct Case {
        std::string name;
        std::uint64_t id;
        std::string error;
    };
    const Case cases[] = {
        {"any", 42, "CPatchImpl::get_open_patch( INST_ID instance_id = 42 ) - not found"},
        {"../demo.qevx", 0, "is refused"},
        {kDemo, 0, "is refused"},
        {"missing.qevx", 0, "missing.qevx"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(RemoteErrorOf([&] { services.ConnectPatch(c.name, c.id); }), HasSubstr(c.error)) << c.name;

    // Two connections to one open patch: two tokens, one publisher.
    PatchControlChannelClient a(*connection, services.ConnectPatch("", demo));
    PatchControlChannelClient b(*connection, services.ConnectPatch("", demo));
    EXPECT_NE(a.GetToken().id, b.GetToken().id);
    EXPECT_EQ(a.GetPublisherName(), b.GetPublisherName());
    // The console runs that patch (it starts it after printing the load line):
    // its output reads and its time is that of the console's engine.
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (a.IsStopped() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(a.IsStopped());
    EXPECT_TRUE(WaitForOutput(a, "scale", 10.0));
    const std::int64_t first = a.GetPatchTime().total_microseconds();
    std::this_thread::sleep_for(200ms);
    const std::int64_t later = b.GetPatchTime().total_microseconds();
    EXPECT_GT(first, 0);
    EXPECT_GE(later - first, 150000) << first << " then " << later;
    // A remote stop stops the console's engine; a remote start runs it again
    // under the channel's own, whose clock starts anew.
    a.StopPatch();
    EXPECT_TRUE(a.IsStopped());
    EXPECT_TRUE(b.IsStopped());
    EXPECT_EQ(a.GetPatchTime().total_microseconds(), 0);
    a.StopPatch();  // nothing to stop
    EXPECT_TRUE(a.StartPatch());
    EXPECT_FALSE(b.IsStopped());
    EXPECT_TRUE(WaitForOutput(a, "scale", 10.0));
    std::this_thread::sleep_for(100ms);
    const std::int64_t restarted = a.GetPatchTime().total_microseconds();
    EXPECT_GT(restarted, 0);
    EXPECT_LT(restarted, later + 10000000);

    EXPECT_EQ(RemoteErrorOf([&] { connection->RawCall(KERNEL_SERVICES_INTERFACE, 0, 5, false, {}); }),
              DISPATCH_ID_DOES_NOT_EXIST);
    EXPECT_EQ(RemoteErrorOf([&] { connection->RawCall(KERNEL_SERVICES_INTERFACE, 0, 26, false, {}); }),
              INVALID_FUNCTION_ID);
    // Every id of the channel exists (25, the last, asks whether an instance
    // outlives its clients); past them none does.
    EXPECT_EQ(RemoteErrorOf([&] { connection->RawCall(PATCH_CONTROL_CHANNEL_INTERFACE, a.GetToken().id, 26, false, {}); }),
              INVALID_FUNCTION_ID);

    // Disconnecting twice: the second does nothing; the token no longer answers.
    services.DisconnectPatch(b.GetToken());
    services.DisconnectPatch(b.GetToken());
    EXPECT_NE(RemoteErrorOf([&] { b.IsStopped(); }), "(no error)");
    services.DisconnectPatch(a.GetToken());
    // The console ends as usual, its own engine stopped by the client.
    connection.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// A patch that a channel stopped and started again runs on once the channel
// has gone with its connection, as it ran: the console ends as usual.
TEST(RemoteEndToEnd, APatchAChannelRestartedRunsOnAfterTheChannelLeaves)
{
    ServerConsole console;
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    std::uint64_t demo = 0;
    {
        auto connection = console.Connect();
        KernelServicesClient services(*connection);
        demo = OpenDemo(services);
        ASSERT_NE(demo, 0u);
        PatchControlChannelClient channel(*connection, services.ConnectPatch("", demo));
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (channel.IsStopped() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(10ms);
        // The console's run has started once its output comes (its engine
        // is the patch's from the start of its initialisation on).
        ASSERT_TRUE(WaitForOutput(channel, "scale", 10.0));
        channel.StopPatch();
        ASSERT_TRUE(channel.IsStopped());
        ASSERT_TRUE(channel.StartPatch());
        ASSERT_FALSE(channel.IsStopped());
    }
    // The connection closed: its channel went. The patch still runs.
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    PatchControlChannelClient after(*connection, services.ConnectPatch("", demo));
    EXPECT_FALSE(after.IsStopped());
    EXPECT_TRUE(WaitForOutput(after, "scale", 10.0));
    const std::int64_t first = after.GetPatchTime().total_microseconds();
    std::this_thread::sleep_for(200ms);
    EXPECT_GT(after.GetPatchTime().total_microseconds(), first);
    connection.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// Two connections take turns: each stop stops the run in progress, whichever
// channel started it, and each start runs the patch again; the channel whose
// run the other stopped neither stops the other's run when it goes nor fails
// its own stop.
TEST(RemoteEndToEnd, StopsAndStartsOfTwoConnectionsEachReachTheRunInProgress)
{
    ServerConsole console;
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto first = console.Connect();
    auto second = console.Connect();
    KernelServicesClient firstServices(*first);
    KernelServicesClient secondServices(*second);
    const std::uint64_t demo = OpenDemo(firstServices);
    ASSERT_NE(demo, 0u);
    PatchControlChannelClient a(*first, firstServices.ConnectPatch("", demo));
    auto b = std::make_unique<PatchControlChannelClient>(*second, secondServices.ConnectPatch("", demo));
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (a.IsStopped() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(WaitForOutput(a, "scale", 10.0));

    struct Step {
        char who;
        bool start;
    };
    const Step steps[] = {
        {'a', false}, {'a', true},   // the console's run stopped, a's own started
        {'b', false}, {'b', true},   // a's run stopped by b, b's own started
        {'a', false},                // a stops b's run (a still remembers its own)
        {'a', true},  {'b', false},  // b stops a's run again
        {'b', true},                 // b's run, which b's going leaves running
    };
    int index = 0;
    for (const Step& step : steps) {
        PatchControlChannelClient& channel = step.who == 'a' ? a : *b;
        SCOPED_TRACE(std::string("step ") + std::to_string(index++) + ": " + step.who +
                     (step.start ? " starts" : " stops"));
        if (step.start) {
            EXPECT_TRUE(channel.StartPatch());
            EXPECT_FALSE(a.IsStopped());
            EXPECT_FALSE(b->IsStopped());
            EXPECT_TRUE(WaitForOutput(channel, "scale", 10.0));
        } else {
            EXPECT_EQ(RemoteErrorOf([&] { channel.StopPatch(); }), "(no error)");
            EXPECT_TRUE(a.IsStopped());
            EXPECT_TRUE(b->IsStopped());
        }
    }
    // b goes with its run in progress; a, whose own run b stopped, sees it on.
    secondServices.DisconnectPatch(b->GetToken());
    b.reset();
    EXPECT_FALSE(a.IsStopped());
    const std::int64_t time = a.GetPatchTime().total_microseconds();
    const auto later = std::chrono::steady_clock::now() + 10s;
    while (a.GetPatchTime().total_microseconds() <= time && std::chrono::steady_clock::now() < later)
        std::this_thread::sleep_for(10ms);
    EXPECT_GT(a.GetPatchTime().total_microseconds(), time);
    // a's going leaves it running too; a last stop ends it before the console.
    firstServices.DisconnectPatch(a.GetToken());
    PatchControlChannelClient last(*second, secondServices.ConnectPatch("", demo));
    EXPECT_FALSE(last.IsStopped());
    EXPECT_EQ(RemoteErrorOf([&] { last.StopPatch(); }), "(no error)");
    EXPECT_TRUE(last.IsStopped());
    first.reset();
    second.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

TEST(RemoteEndToEnd, ChannelsEndWithDisconnectOrTheirConnectionAndFiftyAtMost)
{
    ServerConsole console;
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    const std::uint64_t id = OpenDemo(services);
    for (int i = 0; i < 60; ++i)
        services.DisconnectPatch(services.ConnectPatch("", id));
    {
        auto other = console.Connect();
        KernelServicesClient otherServices(*other);
        for (int i = 0; i < 50; ++i)
            otherServices.ConnectPatch("", id);
        EXPECT_EQ(RemoteErrorOf([&] { services.ConnectPatch("", id); }),
                  "Failed to create \"I_PatchControlChannel\" RCF object\n");
    }
    // The other connection closed: its channels went with it.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    std::string error;
    do {
        error = RemoteErrorOf([&] { services.DisconnectPatch(services.ConnectPatch("", id)); });
        if (error == "(no error)")
            break;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < limit);
    EXPECT_EQ(error, "(no error)");
}

TEST(RemoteEndToEnd, FortyNineClientsForThirtySecondsAllSeeTheLastValue)
{
    ServerConsole console({}, {});
    auto control = console.Connect();
    KernelServicesClient services(*control);
    PatchControlChannelClient patch(*control, services.ConnectPatch("demo.qevx", 0));
    ASSERT_TRUE(patch.StartPatch());
    ASSERT_TRUE(WaitForOutput(patch, "scale", 10.0));
    const std::uint64_t id = patch.GetInstanceID();

    constexpr int kClients = 49;
    const auto duration = 30s;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> calls{0};
    std::atomic<int> failures{0};
    std::vector<std::unique_ptr<LastValueSink>> sinks;
    std::vector<std::thread> clients;
    // A failed assertion or call below still ends every client before the
    // test returns.
    struct JoinAll {
        std::atomic<bool>& stop;
        std::vector<std::thread>& threads;
        ~JoinAll()
        {
            stop = true;
            for (std::thread& thread : threads)
                if (thread.joinable())
                    thread.join();
        }
    } joinAll{stop, clients};
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kClients; ++i) {
        sinks.push_back(std::make_unique<LastValueSink>());
        clients.emplace_back([&, sink = sinks.back().get()] {
            try {
                auto connection = console.Connect();
                KernelServicesClient mine(*connection);
                PatchControlChannelClient channel(*connection, mine.ConnectPatch("", id));
                connection->Subscribe(channel.GetPublisherName(), sink);
                if (!channel.AddBlockOutputListener("scale", "output"))
                    ++failures;
                while (!stop) {
                    channel.GetBlockOutputValue("scale", "output");
                    channel.IsStopped();
                    calls += 2;
                }
                std::unique_lock lock(sink->mutex);
                sink->changed.wait_for(lock, 20s, [&] { return sink->last == 400.0; });
                lock.unlock();
                channel.RemoveAllListeners();
                mine.DisconnectPatch(channel.GetToken());
            } catch (const std::exception& e) {
                ++failures;
                const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - begin);
                ADD_FAILURE() << e.what() << " (after " << after.count() << " ms, " << calls << " calls answered)";
            }
        });
    }
    // The generator changes ten times a second while the clients call.
    const auto end = std::chrono::steady_clock::now() + duration;
    double value = 0;
    while (std::chrono::steady_clock::now() < end) {
        patch.set_block_parameter_value("generator", "value", value += 1.0);
        std::this_thread::sleep_for(100ms);
    }
    patch.set_block_parameter_value("generator", "value", 100.0);
    ASSERT_TRUE(WaitForOutput(patch, "scale", 400.0));
    stop = true;
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(failures, 0);
    if (failures > 0) {
        const auto tail = [](const std::string& text) {
            return text.substr(text.size() - std::min<std::size_t>(text.size(), 4096));
        };
        ADD_FAILURE() << "The console's output, its end:\n"
                      << tail(console.Out()) << "\nIts errors, their end:\n"
                      << tail(console.Err());
    }
    std::uint64_t notifications = 0;
    int sawLast = 0;
    for (auto& sink : sinks) {
        notifications += sink->count;
        sawLast += sink->last == 400.0 ? 1 : 0;
    }
    EXPECT_EQ(sawLast, kClients);
    RecordProperty("calls", std::to_string(calls.load()));
    RecordProperty("notifications", std::to_string(notifications));
    std::cout << "49 clients, 30 s: " << calls << " calls answered, " << notifications
              << " notifications received, " << value << " parameter changes" << std::endl;
    patch.StopPatch();
}

// Processes of the test's own that each hold silent connections to a port
// (from 127.0.0.2, so that the well-behaved clients of 127.0.0.1 keep their
// own share), until the holder goes.
class SilentConnections {
public:
    SilentConnections(std::uint16_t port, int processes, int each)
    {
        for (int p = 0; p < processes; ++p) {
            int ready[2];
            int release[2];
            if (::pipe(ready) != 0 || ::pipe(release) != 0)
                throw std::runtime_error("no pipe");
            const pid_t child = ::fork();
            if (child == 0) {
                // Only system calls from here. The pipes of the earlier
                // processes are theirs alone: each ends when its own closes.
                ::close(ready[0]);
                ::close(release[1]);
                for (const Child& earlier : m_children) {
                    ::close(earlier.ready);
                    ::close(earlier.release);
                }
                int opened = 0;
                sockaddr_in source{};
                source.sin_family = AF_INET;
                source.sin_addr.s_addr = htonl(0x7f000002);
                sockaddr_in target{};
                target.sin_family = AF_INET;
                target.sin_port = htons(port);
                target.sin_addr.s_addr = htonl(0x7f000001);
                for (int i = 0; i < each; ++i) {
                    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                    if (fd < 0)
                        break;
                    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
                        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
                        ::close(fd);
                        continue;
                    }
                    ++opened;
                }
                (void)!::write(ready[1], &opened, sizeof opened);
                char byte;
                (void)!::read(release[0], &byte, 1);
                ::_exit(0);
            }
            ::close(ready[1]);
            ::close(release[0]);
            m_children.push_back({child, ready[0], release[1]});
        }
    }
    // The connections made, once every process has made its own.
    int Opened()
    {
        int total = 0;
        for (Child& child : m_children) {
            int opened = 0;
            if (::read(child.ready, &opened, sizeof opened) == sizeof opened)
                total += opened;
        }
        return total;
    }
    ~SilentConnections()
    {
        for (Child& child : m_children) {
            ::close(child.release);  // the child's read returns: it ends, and its sockets close
            ::close(child.ready);
            ::waitpid(child.pid, nullptr, 0);
        }
    }

private:
    struct Child {
        pid_t pid;
        int ready;
        int release;
    };
    std::vector<Child> m_children;
};

TEST(RemoteEndToEnd, TwentyThousandSilentConnectionsLeaveTheConsoleServingWithBoundedThreadsAndMemory)
{
    ServerConsole console({"--console-log"});
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    const std::uint64_t demo = OpenDemo(services);
    ASSERT_NE(demo, 0u);
    // The figures from the console's run on: its threads start after the
    // load (a channel kept connected, whose record's thread is counted).
    PatchControlChannelClient run(*connection, services.ConnectPatch("", demo));
    const auto running = [&] {
        try {
            return !run.IsStopped() && As<double>(run.GetBlockOutputValue("offset", "out")) == 11.0;
        } catch (const RemoteError&) {
            return false;  // no value yet
        }
    };
    for (const auto limit = std::chrono::steady_clock::now() + 60s; !running();) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << console.Out();
        std::this_thread::sleep_for(20ms);
    }
    const long threads = ProcessStatus(console.Pid(), "Threads");
    const long memory = ProcessStatus(console.Pid(), "VmRSS");
    long mostThreads = threads;
    {
        // Five processes of 4000 each: no process of the test needs more
        // descriptors than a usual limit gives.
        SilentConnections silent(console.port, 5, 4000);
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            while (!done) {
                mostThreads = std::max(mostThreads, ProcessStatus(console.Pid(), "Threads"));
                std::this_thread::sleep_for(20ms);
            }
        });
        const int opened = silent.Opened();
        done = true;
        watcher.join();
        EXPECT_EQ(opened, 20000);
        // Served meanwhile, and by a new connection too.
        EXPECT_EQ(services.GetMaxMessageSize(), 1048576u);
        auto another = console.Connect();
        KernelServicesClient anotherServices(*another);
        EXPECT_NE(OpenDemo(anotherServices), 0u);
        EXPECT_TRUE(console.Running());
    }
    std::this_thread::sleep_for(6s);  // past the handshake deadline of those it took
    EXPECT_TRUE(console.Running());
    EXPECT_EQ(services.GetMaxMessageSize(), 1048576u);
    const long threadsAfter = ProcessStatus(console.Pid(), "Threads");
    const long memoryAfter = ProcessStatus(console.Pid(), "VmRSS");
    EXPECT_LE(mostThreads, threads + 2) << "threads: " << threads << " at the start, at most " << mostThreads;
    if (kMemoryFiguresHold) {
        EXPECT_LE(memoryAfter, memory + 8 * 1024) << "kB: " << memory << " at the start, " << memoryAfter << " after";
    }
    std::cout << "20000 silent connections: console threads " << threads << " at the start, at most " << mostThreads
              << ", " << threadsAfter << " after; resident memory " << memory << " kB at the start, " << memoryAfter
              << " kB after" << std::endl;
    // Silent ones hold no cap of their address: at the overall cap they made
    // room for each other (a served client waiting is displaced only after
    // every one of them).
    EXPECT_THAT(console.Out() + console.Err(), HasSubstr("[RCF] Closed the connection from 127.0.0.2:"));
    EXPECT_THAT(console.Out() + console.Err(),
                HasSubstr(": the server takes 512 connections at once, and it was the one idle longest when another "
                          "came"));
    services.DisconnectPatch(run.GetToken());
    connection.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

TEST(RemoteEndToEnd, AClientThatNeverReadsLeavesTheConsolesMemoryBoundedWhileOthersAreServed)
{
    ServerConsole console;
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    PatchControlChannelClient channel(*connection, services.ConnectPatch("", OpenDemo(services)));
    const std::string label(200000, 'L');
    const std::string error = RemoteErrorOf([&] { channel.get_block_parameter_value(label, "value"); });
    ASSERT_GE(error.size(), label.size()) << "the error reply does not echo the label";
    const long memory = ProcessStatus(console.Pid(), "VmRSS");

    // The same request again and again on a connection that reads nothing.
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket greedy(io);
    greedy.connect({boost::asio::ip::make_address("127.0.0.1"), console.port});
    std::string hello(HANDSHAKE_MAGIC, sizeof HANDSHAKE_MAGIC);
    hello.append(8, '\0');
    boost::asio::write(greedy, boost::asio::buffer(hello));
    WireOArchive request;
    RequestHeader header;
    header.target = PATCH_CONTROL_CHANNEL_INTERFACE;
    header.token = channel.GetToken().id;
    header.function = PatchControl::get_block_parameter_value::id;
    WriteRequestHeader(request, header);
    const PatchControl::get_block_parameter_value::arguments arguments{label, std::string("value")};
    WriteArguments(request, arguments);
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>(request.Bytes().size() >> (8 * i));
    frame += request.Bytes();
    greedy.non_blocking(true);
    std::size_t sent = 0;
    long most = memory;
    int served = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    std::size_t offset = 0;
    while (std::chrono::steady_clock::now() < until) {
        boost::system::error_code failure;
        const std::size_t n = greedy.write_some(boost::asio::buffer(frame.data() + offset, frame.size() - offset), failure);
        sent += n;
        offset = (offset + n) % frame.size();
        if (failure == boost::asio::error::would_block) {
            // Another client is served meanwhile.
            if (!channel.IsStopped())
                ++served;
            most = std::max(most, ProcessStatus(console.Pid(), "VmRSS"));
            std::this_thread::sleep_for(20ms);
        } else {
            ASSERT_FALSE(failure) << failure.message();
        }
    }
    most = std::max(most, ProcessStatus(console.Pid(), "VmRSS"));
    EXPECT_GT(served, 100);
    EXPECT_TRUE(console.Running());
    // The unread bound (8 MiB) and the socket buffers, not what was sent.
    if (kMemoryFiguresHold) {
        EXPECT_LT(most - memory, 64 * 1024) << "kB: " << memory << " at the start, at most " << most;
    }
    std::cout << "A client that never reads, 20 s: " << sent / 1000 << " kB of requests taken; console resident memory "
              << memory << " kB at the start, at most " << most << " kB" << std::endl;
    RecordProperty("most_kB_over_start", std::to_string(most - memory));
}

// The UDP example on a port of the test's own, under a flood of datagrams
// of 1024 NULs (1024 empty strings each) for 10 s: the console's resident
// memory stays within 64 MiB of what it was, its UdpServer drops the oldest
// values and says so, and the patch still takes a value sent after it.
TEST(RemoteEndToEnd, AUdpFloodOfTenSecondsLeavesTheConsolesMemoryBoundedAndThePatchRunning)
{
    constexpr long kBoundKiB = 64 * 1024;
    TestFolder folder;
    const std::uint16_t udpPort = remote::testing::FreeTcpPort();
    std::string patch = tqc::testing::ReadAll(kExamples + "/udp_demo.qevx");
    for (std::size_t at = patch.find("41177"); at != std::string::npos; at = patch.find("41177", at))
        patch.replace(at, 5, std::to_string(udpPort));
    const std::string file = folder / "udp_flood.qevx";
    std::ofstream(file, std::ios::binary) << patch;
    ServerConsole console({"--console-log"}, {file}, folder.Path());
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    std::uint64_t id = 0;
    const auto found = std::chrono::steady_clock::now() + 20s;
    while (id == 0 && std::chrono::steady_clock::now() < found) {
        for (std::uint64_t open : services.GetOpenPatches())
            if (services.GetPatchName(open).find("udp_flood.qevx") != std::string::npos)
                id = open;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(id, 0u);
    PatchControlChannelClient channel(*connection, services.ConnectPatch("", id));
    // The output has no value until the block's first Execute.
    std::string unread;
    const auto text = [&] {
        try {
            const output_value value = channel.GetBlockOutputValue("recv", "output_data");
            const std::string* held = boost::get<std::string>(&value);
            return held ? *held : std::string();
        } catch (const std::exception& e) {
            unread = e.what();
            return std::string();
        }
    };
    const long memory = ProcessStatus(console.Pid(), "VmRSS");
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(udpPort);
    const std::string nuls(1024, '\0');
    long most = memory;
    const auto flood = std::chrono::steady_clock::now() + 10s;
    for (int i = 0; std::chrono::steady_clock::now() < flood; ++i) {
        ::sendto(sender, nuls.data(), nuls.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (i % 1000 == 0)
            most = std::max(most, ProcessStatus(console.Pid(), "VmRSS"));
    }
    EXPECT_TRUE(console.Running());
    // Sent until the patch has taken it, among the example's own counts.
    const std::string after = std::string("after the flood") + '\0';
    // On a loaded machine the patch takes several in one execution (the
    // output held them as lines of one text); the output's last text is told
    // if it is not seen within 60 s.
    bool taken = false;
    std::string last;
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!taken && std::chrono::steady_clock::now() < limit) {
        ::sendto(sender, after.data(), after.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(2ms);
        last = text();
        // Values taken in one execution come as lines of one text.
        std::istringstream lines(last);
        std::string line;
        taken = !last.empty();
        while (taken && std::getline(lines, line))
            taken = line == "after the flood";
    }
    ::close(sender);
    EXPECT_TRUE(taken) << "the output held \"" << last << "\" " << unread << "\n" << console.Out();
    if (kMemoryFiguresHold) {
        EXPECT_LT(most - memory, kBoundKiB) << "KiB at the start: " << memory << ", at most " << most;
    }
    connection.reset();
    console.End();
    EXPECT_NE(console.Out().find("values were dropped, the oldest first"), std::string::npos) << console.Out();
}

TEST(RemoteEndToEnd, AKeyFileGuardsTheServerAndNonLoopbackNeedsIt)
{
    TestFolder folder;
    const std::string keyFile = remote::testing::WriteKeyFile(folder, "the key");
    {
        ServerConsole console({"--server-key-file", keyFile, "--console-log"}, {});
        auto good = console.Connect("the key");
        EXPECT_EQ(KernelServicesClient(*good).GetMaxMessageSize(), 1048576u);
        // With a key and no interface it serves on all of them, and says so.
        EXPECT_THAT(console.Out() + console.Err(),
                    HasSubstr("[RCF] Listening on interface 0.0.0.0, port " + std::to_string(console.port)));
        EXPECT_THAT(console.Out() + console.Err(),
                    HasSubstr("[RCF] Serving on all interfaces: every connection must present the access key"));
        EXPECT_THROW(ClientConnection("127.0.0.1", console.port, "not the key", 5000), ConnectionError);
        EXPECT_THROW(ClientConnection("127.0.0.1", console.port, "", 5000), ConnectionError);
        // The key is never written to the log.
        EXPECT_THAT(console.Out() + console.Err(), ::testing::Not(HasSubstr("the key")));
    }
    {
        // All interfaces without a key: nothing listens, and the log says why.
        ServerConsole console({"--server-interface", "0.0.0.0", "--console-log"}, {});
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while ((console.Out() + console.Err()).find("loopback interface only") == std::string::npos &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(20ms);
        EXPECT_THAT(console.Out() + console.Err(), HasSubstr("loopback interface only"));
        EXPECT_THAT(console.Out() + console.Err(), ::testing::Not(HasSubstr("Listening")));
        EXPECT_THROW(ClientConnection("127.0.0.1", console.port, "", 2000), ConnectionError);
    }
}

// Runs the client program inside the namespace: its exit status, output in `err`.
int RunClientIn(const remote::testing::NetworkNamespace& ns, const std::vector<std::string>& arguments,
                std::string& err)
{
    TestFolder folder;
    std::vector<std::string> command{QEV_REMOTE_CLIENT};
    command.insert(command.end(), arguments.begin(), arguments.end());
    TestProcess client(ns.Command(command), folder / "out", folder / "err");
    const int status = client.Wait();
    err = tqc::testing::ReadAll(folder / "err");
    return status;
}

TEST(RemoteEndToEnd, FromANetworkNamespaceNothingListensWithoutAKeyAndAKeyIsRequired)
{
    remote::testing::NetworkNamespace ns;
    if (!ns.Failure().empty())
        GTEST_SKIP() << "cannot make a network namespace here (needs root: " << ns.Failure() << ")";
    std::string err;
    {
        ServerConsole console({}, {});
        console.Connect();  // it listens on loopback
        const std::vector<std::string> list{"--host", ns.HostAddress(), "--port", std::to_string(console.port),
                                            "--timeout", "3000", "list"};
        EXPECT_EQ(RunClientIn(ns, list, err), 1);
        EXPECT_THAT(err, HasSubstr("Cannot connect")) << err;
    }
    TestFolder folder;
    const std::string keyFile = remote::testing::WriteKeyFile(folder, "namespace key");
    {
        ServerConsole console({"--server-interface", "0.0.0.0", "--server-key-file", keyFile}, {});
        console.Connect("namespace key");
        const std::vector<std::string> list{"--host", ns.HostAddress(), "--port", std::to_string(console.port),
                                            "--timeout", "3000", "list"};
        EXPECT_EQ(RunClientIn(ns, list, err), 1);
        EXPECT_THAT(err, HasSubstr("access key was not accepted")) << err;
        std::vector<std::string> withKey = list;
        withKey.insert(withKey.begin(), {"--key-file", keyFile});
        EXPECT_EQ(RunClientIn(ns, withKey, err), 0) << err;
    }
}

TEST(RemoteEndToEnd, TheClientProgramDrivesAPatch)
{
    ServerConsole console({}, {});
    console.Connect();  // listening
    TestFolder folder;
    TestProcess client({QEV_REMOTE_CLIENT, "--port", std::to_string(console.port), "connect", "demo.qevx", "stopped",
                        "start", "set", "generator", "value", "5", "watch", "scale", "output", "1", "get", "generator",
                        "value", "output", "scale", "output", "stop", "stopped"},
                       folder / "out", folder / "err");
    EXPECT_EQ(client.Wait(), 0) << tqc::testing::ReadAll(folder / "err");
    const std::string out = tqc::testing::ReadAll(folder / "out");
    EXPECT_THAT(out, HasSubstr("connected: instance "));
    EXPECT_THAT(out, HasSubstr("started\n"));
    EXPECT_THAT(out, HasSubstr("generator.value = 5\n"));
    EXPECT_THAT(out, HasSubstr("scale.output = 20"));
    EXPECT_THAT(out, HasSubstr("stopped\ntrue\n"));

    TestProcess bad({QEV_REMOTE_CLIENT, "--port", std::to_string(console.port), "connect", "../x.qevx"},
                    folder / "out2", folder / "err2");
    EXPECT_EQ(bad.Wait(), 1);
    EXPECT_THAT(tqc::testing::ReadAll(folder / "err2"), HasSubstr("is refused"));
}

// On one connection of the program, while the patch runs: each get right
// after a set answers the value set (the engine applies a set at its next
// pass), a refused value names the parameter, the value and the form the
// parameter takes, and leaves the value as it was.
TEST(RemoteEndToEnd, TheClientProgramsGetRightAfterASetAnswersTheValueSet)
{
    ServerConsole console({}, {});
    console.Connect();  // listening
    TestFolder folder;
    std::vector<std::string> command{QEV_REMOTE_CLIENT, "--port", std::to_string(console.port), "connect",
                                     "demo.qevx", "start"};
    for (const char* value : {"5", "6.5", "-2", "7"})
        command.insert(command.end(), {"set", "scale", "scalar_value", value, "get", "scale", "scalar_value"});
    command.insert(command.end(), {"set", "generator", "value", "3", "get", "generator", "value", "stop"});
    TestProcess client(command, folder / "out", folder / "err");
    EXPECT_EQ(client.Wait(), 0) << tqc::testing::ReadAll(folder / "err");
    EXPECT_THAT(tqc::testing::ReadAll(folder / "out"),
                HasSubstr("set scale.scalar_value\nscale.scalar_value = 5\nset scale.scalar_value\n"
                          "scale.scalar_value = 6.5\nset scale.scalar_value\nscale.scalar_value = -2\n"
                          "set scale.scalar_value\nscale.scalar_value = 7\nset generator.value\ngenerator.value = 3\n"));

    TestProcess bad({QEV_REMOTE_CLIENT, "--port", std::to_string(console.port), "connect", "demo.qevx", "start",
                     "set", "scale", "scalar_value", "four"},
                    folder / "out2", folder / "err2");
    EXPECT_EQ(bad.Wait(), 1);
    EXPECT_EQ(tqc::testing::ReadAll(folder / "err2"),
              "qev_remote_client: the server answered: The value \"four\" of parameter \"scalar_value\" is "
              "refused: it takes a number, such as 2.5, -3 or 1e-3\n");
    // The patch it started runs on: its value as it was.
    const std::string connected = tqc::testing::ReadAll(folder / "out2");
    ASSERT_THAT(connected, ::testing::StartsWith("connected: instance "));
    const std::string instance = connected.substr(20, connected.find('\n') - 20);
    TestProcess after({QEV_REMOTE_CLIENT, "--port", std::to_string(console.port), "connect", instance, "get",
                       "scale", "scalar_value", "stop"},
                      folder / "out3", folder / "err3");
    EXPECT_EQ(after.Wait(), 0);
    EXPECT_THAT(tqc::testing::ReadAll(folder / "out3"), HasSubstr("scale.scalar_value = 4\n"));
}

TEST(RemoteEndToEnd, TheClientProgramAgainstAMuteServerEndsAtItsTimeOut)
{
    // A port that accepts and never answers.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor mute(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::string port = std::to_string(mute.local_endpoint().port());
    std::optional<boost::asio::ip::tcp::socket> held;
    std::thread acceptor([&] {
        boost::system::error_code error;
        held.emplace(mute.accept(error));
    });
    TestFolder folder;
    const auto start = std::chrono::steady_clock::now();
    TestProcess client({QEV_REMOTE_CLIENT, "--port", port, "--timeout", "2000", "list"}, folder / "out", folder / "err");
    EXPECT_EQ(client.Wait(), 1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 5s);
    EXPECT_THAT(tqc::testing::ReadAll(folder / "err"),
                HasSubstr("Cannot connect to 127.0.0.1:" + port + ": no answer to the connection handshake within 2000 ms"));
    acceptor.join();
}

}  // namespace
}  // namespace Qev::remote
