// The SI-1280 block made by class id in the kernel library and driven through
// its hooks: over a scripted camera library (the fixture module's block),
// which records each call, fails the calls a case names and delivers the
// frames the case writes; over the simulated camera; over no library. And the
// module's exports and registration, in processes that load it alone.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/silicon_imaging/siusb_calls.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace si1280_test {

using namespace Qev;
using namespace Qev::testing;
using silicon_imaging::SignalEvent;
using silicon_imaging::SiusbCalls;

constexpr const char* kFixtureCatalog = "si_fixture";
constexpr const char* kScripted = "ScriptedSI-1280";

std::string Call(const char* name, std::initializer_list<std::int32_t> arguments)
{
    std::string text = name;
    text += "(";
    bool first = true;
    for (std::int32_t a : arguments) {
        text += (first ? "" : ",") + std::to_string(a);
        first = false;
    }
    return text + ")";
}

// The camera library as the test scripts it: the calls it heard, in order;
// the codes of the calls a case fails; the identification texts; a live call
// that stays until stopped (and, when the case holds it, until released).
class ScriptedLibrary {
public:
    std::map<std::string, std::int32_t> failures;  // call name -> code
    std::string version = "Sf-1280 scripted";
    std::string serial = "SIB-4711";
    bool holdLiveEnd = false;  // after the stop, the live call waits for Release

    std::shared_ptr<const SiusbCalls> Table()
    {
        auto t = std::make_shared<SiusbCalls>();
        t->openCamera = [this](std::int32_t id, char* name) {
            return Heard("SI_OpenCamera", {id}, std::string(name) == "ezusb-0" ? 0 : 99);
        };
        t->readVersion = [this](std::int32_t id, char* text) {
            std::strncpy(text, version.c_str(), silicon_imaging::kIdentityBufferSize - 1);
            return Heard("SI_ReadVersion", {id});
        };
        t->readSerialNumber = [this](std::int32_t id, char* text) {
            std::strncpy(text, serial.c_str(), silicon_imaging::kIdentityBufferSize - 1);
            return Heard("SI_ReadSerialNumber", {id});
        };
        t->setPixelDepth = [this](std::int32_t id, std::int32_t v) { return Heard("SI_SetPixelDepth", {id, v}); };
        t->initWindowMode = [this](std::int32_t id, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                   std::int32_t e, std::int32_t f) {
            return Heard("SI_InitWindowMode", {id, a, b, c, d, e, f});
        };
        t->setGlobalGain = [this](std::int32_t id, std::int32_t v) { return Heard("SI_SetGlobalGainB", {id, v}); };
        t->setBlackOffset = [this](std::int32_t id, std::int32_t v) { return Heard("SI_SetBlackOffset", {id, v}); };
        t->setColumnOffset = [this](std::int32_t id, std::int32_t v) { return Heard("SI_SetColumnOffset", {id, v}); };
        t->setExposure = [this](std::int32_t id, std::int32_t a, std::int32_t b, std::int32_t c) {
            return Heard("SI_SetExposure", {id, a, b, c});
        };
        t->setSubsampleMode = [this](std::int32_t id, std::int32_t v) {
            return Heard("SI_SetSubsampleMode", {id, v});
        };
        t->setStartRow = [this](std::int32_t id, std::int32_t v) { return Heard("SI_SetStartRow", {id, v}); };
        t->setStartColumn = [this](std::int32_t id, std::int32_t v) { return Heard("SI_SetStartColumn", {id, v}); };
        t->setClock = [this](std::int32_t id, std::int32_t v) { return Heard("SI_SetClockB", {id, v}); };
        t->snapBulkLiveStart = [this](std::int32_t id, std::int32_t w, std::int32_t h, std::int32_t depth,
                                      void* buffer, std::int32_t, SignalEvent* e0, SignalEvent* e1,
                                      SignalEvent* e2) {
            std::unique_lock<std::mutex> lock(m_lock);
            m_calls.push_back(Call("SI_SnapBulkLiveStart", {id, w, h, depth}));
            m_buffer = static_cast<std::uint8_t*>(buffer);
            m_events[0] = e0, m_events[1] = e1, m_events[2] = e2;
            m_halfBytes = silicon_imaging::HalfBufferBytes(w, h, depth == silicon_imaging::kDepth12);
            m_live = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_stopAsked && (!holdLiveEnd || m_released); });
            m_live = false;
            m_events[0] = m_events[1] = m_events[2] = nullptr;
            m_liveReturned = true;
            return 0;
        };
        t->snapBulkLiveStop = [this](std::int32_t id) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_stopAsked = true;
            }
            m_changed.notify_all();
            return Heard("SI_SnapBulkLiveStop", {id});
        };
        t->closeCamera = [this](std::int32_t id) { return Heard("SI_CloseCamera", {id}); };
        return t;
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    bool HeardCall(const std::string& call)
    {
        for (const std::string& c : Calls())
            if (c == call)
                return true;
        return false;
    }
    bool WaitLive()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_live; });
    }
    bool WaitStopAsked()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_stopAsked; });
    }
    // Writes the bytes into the half and signals its event.
    void Deliver(int half, const std::vector<std::uint8_t>& bytes)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ASSERT_TRUE(m_live);
        ASSERT_LE(bytes.size(), m_halfBytes);
        std::memcpy(m_buffer + static_cast<std::size_t>(half) * m_halfBytes, bytes.data(), bytes.size());
        m_events[half]->Signal();
    }
    void SignalPartial()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ASSERT_TRUE(m_live);
        m_events[2]->Signal();
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }
    bool LiveReturned()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_liveReturned;
    }

private:
    std::int32_t Heard(const char* name, std::initializer_list<std::int32_t> arguments, std::int32_t status = 0)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(Call(name, arguments));
        const auto failure = failures.find(name);
        return failure != failures.end() ? failure->second : status;
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    std::uint8_t* m_buffer = nullptr;
    std::size_t m_halfBytes = 0;
    SignalEvent* m_events[3] = {nullptr, nullptr, nullptr};
    bool m_live = false;
    bool m_stopAsked = false;
    bool m_released = false;
    bool m_liveReturned = false;
};

// Installs the table in the fixture module's layer for the test's length.
class Installed {
public:
    explicit Installed(std::shared_ptr<const SiusbCalls> table)
    {
        TestKernel();
        void* module = ::dlopen(QEV_SI_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            module = ::dlopen(QEV_SI_FIXTURE_MODULE, RTLD_NOW);
        m_install = reinterpret_cast<void (*)(const std::shared_ptr<const SiusbCalls>*)>(
            ::dlsym(module, "SiFixture_InstallCalls"));
        if (m_install)
            m_install(&table);
    }
    ~Installed()
    {
        if (m_install)
            m_install(nullptr);
    }
    bool Ok() const { return m_install != nullptr; }

private:
    void (*m_install)(const std::shared_ptr<const SiusbCalls>*) = nullptr;
};

void SetSize(DrivenBlock& block, std::int32_t w, std::int32_t h)
{
    ASSERT_TRUE(block.SetValue(
        "size", "size2d_int", nullptr, [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(w, h); }, "base"));
}

void SetOffset(DrivenBlock& block, std::int32_t x, std::int32_t y)
{
    ASSERT_TRUE(block.SetValue(
        "window_offset", "point_2d_int", nullptr, [&](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(x, y); },
        "base"));
}

ISize2DInt& SizeOf(DrivenBlock& block)
{
    return dynamic_cast<ISize2DInt&>(*Pins(block.Block()).GetParameters()->GetItem("size")->GetDatatype());
}

IImage& Image(DrivenBlock& block) { return dynamic_cast<IImage&>(*block.Output("video_stream")); }

std::size_t Count(const std::vector<std::string>& messages, const std::string& part)
{
    std::size_t n = 0;
    for (const std::string& m : messages)
        n += m.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// Waits until the block has posted `count` messages holding the text.
bool WaitMessages(DrivenBlock& block, const std::string& part, std::size_t count)
{
    return RunningPatch::WaitFor([&] { return Count(block.Messages(), part) >= count; });
}

// A 8-bit frame of w x h pixels whose pixel (0, 0) is the mark and the others 0.
std::vector<std::uint8_t> Marked(std::int32_t w, std::int32_t h, std::uint8_t mark)
{
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w * h), 0);
    frame[0] = mark;
    return frame;
}

// The stored sample at (row, column): a byte, or a 16-bit value.
double Raw(IImage& image, std::int32_t row, std::int32_t column)
{
    const auto* bytes = static_cast<const std::uint8_t*>(image.GetRoiData()) +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(image.GetStep());
    if (image.GetPixelModel() == 1) {
        std::uint16_t value = 0;
        std::memcpy(&value, bytes + 2 * column, sizeof value);
        return value;
    }
    return bytes[column];
}

class SI1280Scripted : public ::testing::Test {
protected:
    ScriptedLibrary library;
    // Signals the frame in its half and waits until the queue thread has
    // taken it: the thread sends the run-time changes after each event, so
    // a column offset set just before is heard once the frame is handled.
    static void DeliverAndWait(DrivenBlock& block, ScriptedLibrary& to, int half,
                               const std::vector<std::uint8_t>& frame)
    {
        static std::int32_t mark = 1000;
        ++mark;
        ASSERT_TRUE(block.SetInt("column_offset", mark));
        to.Deliver(half, frame);
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return to.HeardCall(Call("SI_SetColumnOffset", {0, mark})); }));
    }
    // Delivers the frames marked 1, 2, ... n in alternate halves.
    static void DeliverMarked(DrivenBlock& block, ScriptedLibrary& to, int n, std::int32_t w, std::int32_t h)
    {
        for (int i = 1; i <= n; ++i)
            DeliverAndWait(block, to, (i - 1) % 2, Marked(w, h, static_cast<std::uint8_t>(i)));
    }
    // The marks of the frames Execute hands out until the queue is empty.
    std::vector<int> Taken(DrivenBlock& block)
    {
        std::vector<int> marks;
        block.Renewed("video_stream");
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(block.Execute());
            if (!block.Renewed("video_stream"))
                break;
            marks.push_back(static_cast<int>(Raw(Image(block), 0, 0)));
        }
        return marks;
    }
};

TEST_F(SI1280Scripted, InitRaisesTheSizeToMultiplesOf16AndSubsamplingHalvesTheFrame)
{
    ASSERT_TRUE(Installed(library.Table()).Ok());
    struct Case {
        bool subsample;
        std::int32_t frameWidth, frameHeight;
    };
    for (const Case c : {Case{false, 352, 304}, Case{true, 176, 152}}) {
        ScriptedLibrary fresh;
        Installed scripted(fresh.Table());
        DrivenBlock block(kScripted, kFixtureCatalog);
        SetSize(block, 350, 290);
        ASSERT_TRUE(block.SetBool("subsample", c.subsample));
        ASSERT_TRUE(block.Start());
        EXPECT_EQ(SizeOf(block).GetWidth(), 352);
        EXPECT_EQ(SizeOf(block).GetHeight(), 304);
        EXPECT_TRUE(fresh.HeardCall(Call("SI_InitWindowMode", {0, 0, c.frameHeight - 1, 0, c.frameWidth - 1, 0, 0})));
        EXPECT_TRUE(fresh.HeardCall(Call("SI_SetSubsampleMode", {0, c.subsample ? 2 : 1})));
        EXPECT_EQ(Image(block).GetWidth(), c.frameWidth);
        EXPECT_EQ(Image(block).GetHeight(), c.frameHeight);
        ASSERT_TRUE(fresh.WaitLive());
        EXPECT_TRUE(fresh.HeardCall(Call("SI_SnapBulkLiveStart", {0, c.frameWidth, c.frameHeight, 8})));
        block.Finish();
    }
}

TEST_F(SI1280Scripted, InitSendsTheConfigurationInOrderAndTheOffsetWithinTheSensor)
{
    Installed installed(library.Table());
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("camera-id", 2));
    SetOffset(block, 1200, 900);
    ASSERT_TRUE(block.SetInt("gain", 5));
    ASSERT_TRUE(block.SetInt("clock", 9));
    ASSERT_TRUE(block.Start());
    const std::vector<std::string> expected = {
        "SI_OpenCamera(2)", "SI_ReadVersion(2)", "SI_ReadSerialNumber(2)", "SI_SetPixelDepth(2,8)",
        "SI_InitWindowMode(2,0,287,0,351,0,0)", "SI_SetGlobalGainB(2,6)", "SI_SetBlackOffset(2,70)",
        "SI_SetColumnOffset(2,90)", "SI_SetExposure(2,140,4,4000)", "SI_SetSubsampleMode(2,1)",
        "SI_SetStartRow(2,736)", "SI_SetStartColumn(2,928)", "SI_SetClockB(2,9)"};
    std::vector<std::string> heard = library.Calls();
    heard.resize(std::min(heard.size(), expected.size()));
    EXPECT_EQ(heard, expected);
    block.Finish();
    const std::vector<std::string> all = library.Calls();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), "SI_CloseCamera(2)");
}

TEST_F(SI1280Scripted, EachFailingCallOfInitReportsItsTextAndCodeAndClosesTheCamera)
{
    const std::vector<std::pair<const char*, const char*>> calls = {
        {"SI_OpenCamera", "SI_OpenCamera(_camID, cName)"},
        {"SI_ReadVersion", "SI_ReadVersion(_camID, cCamVersion)"},
        {"SI_ReadSerialNumber", "SI_ReadSerialNumber(_camID, cSerial)"},
        {"SI_SetPixelDepth", "SI_SetPixelDepth(_camID, _pBitResolution->GetValue()==0?8:12)"},
        {"SI_InitWindowMode", "SI_InitWindowMode(_camID, 0, _frameSize._cy-1, 0, _frameSize._cx-1, 0, 0)"},
        {"SI_SetGlobalGainB", "SI_SetGlobalGainB(_camID, _currGain+1)"},
        {"SI_SetBlackOffset", "SI_SetBlackOffset(_camID, _currBlackOffset)"},
        {"SI_SetColumnOffset", "SI_SetColumnOffset(_camID, _currColumnOffset)"},
        {"SI_SetExposure", "SI_SetExposure(_camID, _currRollingWindow, _currShutter, _currExposure)"},
        {"SI_SetSubsampleMode", "SI_SetSubsampleMode(_camID, _subsampleFactor)"},
        {"SI_SetStartRow", "SI_SetStartRow(_camID, std::min(offset._y/_subsampleFactor, 1024-_frameSize._cy))"},
        {"SI_SetStartColumn",
         "SI_SetStartColumn(_camID, std::min(offset._x/_subsampleFactor, 1280-_frameSize._cx))"},
    };
    for (const auto& [name, text] : calls) {
        ScriptedLibrary failing;
        failing.failures[name] = 77;
        Installed installed(failing.Table());
        DrivenBlock block(kScripted, kFixtureCatalog);
        EXPECT_FALSE(block.Start()) << name;
        EXPECT_EQ(Count(block.messages, std::string("Silicon Imaging: invocation of command ") + text +
                                            " failed (77).\n"),
                  1u)
            << name;
        const std::vector<std::string> heard = failing.Calls();
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), "SI_CloseCamera(0)") << name;
        block.Finish();
        // The camera is not touched again.
        EXPECT_EQ(failing.Calls().size(), heard.size()) << name;
    }
}

TEST_F(SI1280Scripted, AVersionOrSerialOfAnotherCameraFailsInitWithItsMessage)
{
    struct Case {
        const char* version;
        const char* serial;
        const char* message;
    };
    for (const Case c : {Case{"SX-1024 v2", "SIB-1", "Silicon Imaging: The camera is not a SI-1280 (SX-1024 v2)\n"},
                         Case{"Sf-1280", "SIA-1",
                              "Silicon Imaging: Cannot detect the submodel of the camera (1280M or 1280C)\n"}}) {
        ScriptedLibrary other;
        other.version = c.version;
        other.serial = c.serial;
        Installed installed(other.Table());
        DrivenBlock block(kScripted, kFixtureCatalog);
        EXPECT_FALSE(block.Start());
        EXPECT_EQ(Count(block.messages, c.message), 1u) << c.message;
        EXPECT_EQ(other.Calls().back(), "SI_CloseCamera(0)");
        block.Finish();
    }
    // Submodel C is an SI-1280 too.
    ScriptedLibrary colour;
    colour.serial = "SIC-2";
    Installed installed(colour.Table());
    DrivenBlock block(kScripted, kFixtureCatalog);
    EXPECT_TRUE(block.Start());
    block.Finish();
}

TEST_F(SI1280Scripted, TheQueueKeepsItsOldestFramesUpToTheLimitAndTheNewest)
{
    struct Case {
        std::int32_t limit;
        std::vector<int> taken;  // of the frames 1 to 5
    };
    for (const Case& c : {Case{1, {5}}, Case{0, {5}}, Case{3, {1, 2, 5}}, Case{-1, {1, 2, 3, 4, 5}}}) {
        ScriptedLibrary fresh;
        Installed scripted(fresh.Table());
        DrivenBlock block(kScripted, kFixtureCatalog);
        SetSize(block, 32, 16);
        ASSERT_TRUE(block.SetInt("max_queue_size", c.limit));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(fresh.WaitLive());
        // Frames delivered while the patch takes none.
        DeliverMarked(block, fresh, 5, 32, 16);
        EXPECT_EQ(Taken(block), c.taken) << "limit " << c.limit;
        block.Finish();
    }
}

TEST_F(SI1280Scripted, TwelveBitFramesAreSixteenBitPixelsHoldingTheBigEndianSamples)
{
    Installed installed(library.Table());
    DrivenBlock block(kScripted, kFixtureCatalog);
    SetSize(block, 16, 16);
    ASSERT_TRUE(block.SetInt("bit_resolution", 1));
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(library.HeardCall("SI_SetPixelDepth(0,12)"));
    ASSERT_TRUE(library.WaitLive());
    EXPECT_TRUE(library.HeardCall(Call("SI_SnapBulkLiveStart", {0, 16, 16, -12})));
    EXPECT_EQ(Image(block).GetPixelModel(), 1);
    std::vector<std::uint8_t> frame(16 * 16 * 2, 0);
    const std::uint16_t samples[] = {0x0ABC, 0x0FFF, 0x0001, 0x0800};
    for (std::size_t i = 0; i < 4; ++i) {
        frame[2 * i] = static_cast<std::uint8_t>(samples[i] >> 8);
        frame[2 * i + 1] = static_cast<std::uint8_t>(samples[i] & 0xFF);
    }
    frame[2 * 255] = 0x01, frame[2 * 255 + 1] = 0x23;  // the last pixel
    DeliverAndWait(block, library, 0, frame);
    block.Renewed("video_stream");
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed("video_stream"));
    IImage& image = Image(block);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Raw(image, 0, i), samples[i]) << i;
    EXPECT_EQ(Raw(image, 15, 15), 0x0123);
    block.Finish();
}

TEST_F(SI1280Scripted, MirrorsReverseRowsColumnsOrBoth)
{
    struct Case {
        bool horizontal, vertical;
        std::int32_t row, column;  // where pixel (0, 0) of the frame lands
    };
    for (const Case c : {Case{false, false, 0, 0}, Case{true, false, 0, 15}, Case{false, true, 15, 0},
                         Case{true, true, 15, 15}}) {
        ScriptedLibrary fresh;
        Installed scripted(fresh.Table());
        DrivenBlock block(kScripted, kFixtureCatalog);
        SetSize(block, 16, 16);
        ASSERT_TRUE(block.SetBool("horiz-mirror", c.horizontal));
        ASSERT_TRUE(block.SetBool("vert_mirror", c.vertical));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(fresh.WaitLive());
        DeliverAndWait(block, fresh, 0, Marked(16, 16, 200));
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Raw(Image(block), c.row, c.column), 200.0) << c.horizontal << c.vertical;
        block.Finish();
    }
}

TEST_F(SI1280Scripted, APartialFrameIsDroppedWithAWarning)
{
    Installed installed(library.Table());
    DrivenBlock block(kScripted, kFixtureCatalog);
    SetSize(block, 16, 16);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(library.WaitLive());
    library.SignalPartial();
    ASSERT_TRUE(WaitMessages(block, "Ignoring partial image\n", 1));
    DeliverMarked(block, library, 1, 16, 16);
    EXPECT_EQ(Taken(block), std::vector<int>{1});
    block.Finish();
}

TEST_F(SI1280Scripted, StopReportsTheFrameRateOrUnderOneSecondTheExecutedFrames)
{
    struct Case {
        TIME elapsed;  // ticks of 100 ns from Start to Stop, but for the executions' own
        const char* report;
    };
    for (const Case c : {Case{0, "FPS=3.000000\n"}, Case{19999997, "FPS=1.500000\n"}}) {
        ScriptedLibrary fresh;
        Installed scripted(fresh.Table());
        DrivenBlock block(kScripted, kFixtureCatalog);
        ASSERT_TRUE(block.Start());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(block.Execute());
        block.Clock().now += c.elapsed;
        block.Finish();
        EXPECT_EQ(Count(block.messages, c.report), 1u) << c.report;
    }
}

TEST_F(SI1280Scripted, RunTimeChangesReachTheCameraFromTheQueueThread)
{
    Installed installed(library.Table());
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(library.WaitLive());
    ASSERT_TRUE(block.SetInt("gain", 15));
    ASSERT_TRUE(block.SetInt("exposure", 100));
    ASSERT_TRUE(block.SetInt("clock", 17));
    SetOffset(block, 64, 2000);
    DeliverMarked(block, library, 1, 352, 288);
    for (const char* call : {"SI_SetGlobalGainB(0,16)", "SI_SetExposure(0,140,4,100)", "SI_SetClockB(0,17)",
                             "SI_SetStartColumn(0,64)", "SI_SetStartRow(0,736)"})
        EXPECT_TRUE(RunningPatch::WaitFor([&] { return library.HeardCall(call); })) << call;
    block.Finish();
}

TEST_F(SI1280Scripted, StopWaitsForTheLiveCallAndQueuesNoFrameSignalledMeanwhile)
{
    library.holdLiveEnd = true;
    Installed installed(library.Table());
    DrivenBlock block(kScripted, kFixtureCatalog);
    SetSize(block, 16, 16);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(library.WaitLive());
    DeliverMarked(block, library, 1, 16, 16);
    ASSERT_TRUE(block.SetInt("column_offset", 5));
    bool liveReturnedFirst = false;
    std::thread stopping([&] {
        block.Operations().Stop();
        liveReturnedFirst = library.LiveReturned();
    });
    ASSERT_TRUE(library.WaitStopAsked());
    // A frame the library signals before its live call returns.
    library.Deliver(1, Marked(16, 16, 9));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return library.HeardCall("SI_SetColumnOffset(0,5)"); }));
    library.Release();
    stopping.join();
    EXPECT_TRUE(liveReturnedFirst);
    // The frame queued before Stop is there; the one signalled during it is not.
    EXPECT_EQ(Taken(block), std::vector<int>{1});
    block.Operations().Done();
}

TEST(SI1280Signals, WaitingEventsAreTakenInTheOrderTheyWereSignalledAndTheEndLast)
{
    // A queue thread that wakes late finds both halves filled: the older
    // frame (here half 1) must go first, or the frames come out of order.
    using silicon_imaging::AcquisitionSignals;
    AcquisitionSignals signals;
    signals.Event(1).Signal();
    signals.Event(0).Signal();
    signals.SetLiveEnded();
    signals.Event(2).Signal();
    signals.Event(1).Signal();  // again, while waiting: keeps its place
    EXPECT_EQ(signals.WaitAny(), AcquisitionSignals::kHalf1);
    EXPECT_FALSE(signals.HalfFree(1));
    EXPECT_EQ(signals.WaitAny(), AcquisitionSignals::kHalf0);
    EXPECT_EQ(signals.WaitAny(), AcquisitionSignals::kPartial);
    EXPECT_EQ(signals.WaitAny(), AcquisitionSignals::kLiveEnded);
    signals.DoneReading(1);
    EXPECT_TRUE(signals.HalfFree(1));
}

TEST(SI1280, WithoutTheCameraLibraryInitFailsOpeningTheCamera)
{
    TestKernel();
    DrivenBlock block("SI-1280");
    EXPECT_FALSE(block.Start());
    EXPECT_EQ(
        Count(block.messages, "Silicon Imaging: invocation of command SI_OpenCamera(_camID, cName) failed (-1).\n"),
        1u);
    block.Finish();
}

TEST(SI1280, TheSimulatedCameraStreamsFramesWithTheirCounter)
{
    InOwnProcess([] {
        ::setenv("QEV_SI1280_SIMULATED", "1", 1);
        DrivenBlock block("SI-1280");
        SetSize(block, 64, 48);
        ASSERT_TRUE(block.SetInt("bit_resolution", 1));
        ASSERT_TRUE(block.SetInt("clock", 17));
        ASSERT_TRUE(block.Start());
        std::vector<double> counters;
        ASSERT_TRUE(RunningPatch::WaitFor([&] {
            block.Execute();
            if (block.Renewed("video_stream"))
                counters.push_back(Raw(Image(block), 0, 0));
            return counters.size() >= 5;
        }));
        IImage& image = Image(block);
        EXPECT_EQ(image.GetWidth(), 64);
        EXPECT_EQ(image.GetPixelModel(), 1);
        const double n = counters.back();
        EXPECT_EQ(Raw(image, 47, 63), std::fmod(n + 47 + 63, 4096.0));
        // In order; on a loaded machine the simulated camera skips a frame
        // whose half of its buffer the block is still copying.
        for (std::size_t i = 1; i < counters.size(); ++i)
            EXPECT_GT(counters[i], counters[i - 1]) << i;
        block.Finish();
    });
}

// ---- The module ------------------------------------------------------------------

const std::vector<BlockClassRow> kBlocks = {
    {"SI-1280", "SI-1280", "Acquire video stream from USB2 camera", "ImageAndVideo.Input", 101},
};

TEST(SiliconImagingModule, ItsSignatureHoldsTheBlockInCatalogBase)
{
    InOwnProcess(QEV_SI_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "Silicon Imaging Catalog Dll - {86288EBF-9190-44b0-8EC4-B882CE920AC8}");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        ExpectBlockClassRows(module, 1033, kBlocks, 32);
    });
}

TEST(SiliconImagingModule, TheKernelListsTheBlockUnderBaseAndLoadsItsPartWithTheFirstBlock)
{
    InOwnProcess([] {
        ExpectBlockClassesListed("base", kBlocks);
        EXPECT_EQ(MappedFiles().find("QevSiliconImaging_impl"), std::string::npos);
        Held<IBlock> block(Services().CreateBlock("base", "SI-1280"));
        ASSERT_NE(block.get(), nullptr);
        EXPECT_NE(MappedFiles().find("QevSiliconImaging_impl"), std::string::npos);
    });
}

}  // namespace si1280_test
