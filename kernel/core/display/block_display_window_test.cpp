// Block display windows of a patch shown through the Qt backend: the manager,
// the windows' placement, fit, full screen, context menu and drawing, checked
// by window sizes, parameters and grabbed pixels.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <thread>

#include "common/threads/platform/win32_api.h"
#include "common/windows/testing/test_backend.h"
#include "kernel/core/display/block_display_manager.h"
#include "kernel/core/display/testing/test_display_block.h"
#include "kernel/datatypes/string_datatypes.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/patch/patch_impl.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace {

using tqc::windows::SizeI;

// The module's locks, which the event sinks use, as a module start-up makes them.
class ModuleMutexes : public ::testing::Environment {
public:
    void SetUp() override { CreateModuleMutexes(); }
};
const auto* const kModuleMutexes = ::testing::AddGlobalTestEnvironment(new ModuleMutexes);

class DisplayWindowTest : public ::testing::Test {
protected:
    // The window title is a real string here (the shared test services make strings triggers).
    DisplayWindowTest() : patch((services.RegisterDatatype<CStringImpl>("kernel", "string"), new CPatchImpl(&services, Kernel()))) {}

    void SetUp() override
    {
        // The services stand on the stack: the fixture's reference keeps them from being deleted.
        services.AddRef();
        std::string why;
        backend = tqc::windows::testing::TestBackend(why);
        if (!backend) GTEST_SKIP() << "no window backend: " << why;
    }
    void TearDown() override { manager.Done(); }

    static IKernel* Kernel()
    {
        static int kernel = 0;
        return reinterpret_cast<IKernel*>(&kernel);
    }
    template <class Block = TestDisplayBlock>
    Block* Add(const char* label, int width, int height)
    {
        counted<Block> block(new Block(services, displayClass, width, height));
        block->InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), label);
        return block.get();
    }
    void SetParameter(IBlock* block, const char* id, const char* classID, double value)
    {
        counted<IDatatype> datatype(services.CreateDatatype("kernel", classID));
        if (auto* i = dynamic_cast<IInt*>(datatype.get())) i->SetValue(static_cast<std::int32_t>(value));
        if (auto* b = dynamic_cast<IBool*>(datatype.get())) b->SetValue(value != 0);
        if (auto* d = dynamic_cast<IDouble*>(datatype.get())) d->SetValue(value);
        ASSERT_TRUE(patch->SetBlockParameterValue(block, id, datatype.get()));
    }
    // The stored floating rectangle of the block's window.
    void SetWindowRect(IBlock* block, int x, int y, int width, int height)
    {
        SetParameter(block, "kernel::window_rect_x", "int", x);
        SetParameter(block, "kernel::window_rect_y", "int", y);
        SetParameter(block, "kernel::window_rect_width", "int", width);
        SetParameter(block, "kernel::window_rect_height", "int", height);
    }
    IDatatype* Parameter(FakeBlock* block, const char* id) { return block->Signature().GetParameter(id)->GetDatatype(); }
    int IntParameter(FakeBlock* block, const char* id) { return dynamic_cast<IInt*>(Parameter(block, id))->GetValue(); }
    bool BoolParameter(FakeBlock* block, const char* id)
    {
        return dynamic_cast<IBool*>(Parameter(block, id))->GetValue();
    }
    double DoubleParameter(FakeBlock* block, const char* id)
    {
        return dynamic_cast<IDouble*>(Parameter(block, id))->GetValue();
    }

    // An OpenGL display block of 96 x 64 that clears its frame to green.
    TestOpenGLDisplayBlock* AddGreenOpenGLDisplay()
    {
        auto* block = Add<TestOpenGLDisplayBlock>("display", 96, 64);
        block->clear = [] {
            glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        };
        return block;
    }
    void Start(bool closable = false) { manager.Init(patch.get(), &excluded, backend, nullptr, closable); }
    std::shared_ptr<block_display_window> Window(IBlock* block) { return manager.GetWindow(block->GetInstanceID()); }
    // Runs on the user-interface thread.
    template <class F>
    auto OnUi(F f)
    {
        decltype(f()) result{};
        backend->Invoke([&] { result = f(); });
        return result;
    }
    // Asks every top-level window to close, as the window system would.
    void CloseWindows()
    {
        OnUi([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && !top->inherits("QMenu")) top->close();
            return true;
        });
    }
    // Checks on the user-interface thread until the condition holds (20 s at most).
    template <class Predicate>
    bool Eventually(Predicate condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!OnUi([&] { return bool(condition()); })) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    SizeI ClientSize(IBlock* block)
    {
        return OnUi([&] { return Window(block)->NativeWindow()->ClientSize(); });
    }
    // The client size of an outer window size, less the frame the window has.
    SizeI ClientOf(IBlock* block, int width, int height)
    {
        const auto frame = OnUi([&] { return Window(block)->NativeWindow()->Frame(); });
        return {width - frame.left - frame.right, height - frame.top - frame.bottom};
    }
    tqc::windows::MonitorInfo Monitor() { return OnUi([&] { return backend->Monitors().at(0); }); }
    // The grabbed colour of a client pixel as (red, green, blue).
    std::array<int, 3> GrabbedPixel(IBlock* block, int x, int y)
    {
        SizeI size;
        const std::vector<std::uint8_t> pixels = OnUi([&] { return Window(block)->NativeWindow()->Grab(size); });
        if (x >= size.width || y >= size.height) return {-1, -1, -1};
        const std::uint8_t* p = &pixels[(std::size_t(y) * size.width + x) * 4];
        return {p[2], p[1], p[0]};
    }
    // Sends a key to the block's top-level window, as the user would press it.
    void PressKey(int key)
    {
        OnUi([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible() || top->inherits("QMenu")) continue;
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(top, &press);
            }
            return true;
        });
    }

    FakePatchServices services;
    FakeBlockClass displayClass{"display"};
    FakeBlockClass plainClass{"adder"};
    counted<CPatchImpl> patch;
    std::vector<IBlock*> excluded;
    block_display_manager manager;
    tqc::windows::IWindowBackend* backend = nullptr;
};

TEST_F(DisplayWindowTest, OnlyDisplayBlocksThatRunGetAWindow)
{
    TestDisplayBlock* shown = Add("shown", 64, 48);
    TestDisplayBlock* left = Add("left out", 64, 48);
    counted<FakeBlock> plain(new FakeBlock(services, plainClass));
    plain->InitInstance(nullptr, nullptr, nullptr);
    patch->AddBlock(plain.get(), "plain");
    excluded.push_back(left);
    Start();
    EXPECT_EQ(manager.GetWindows().size(), 1u);
    EXPECT_NE(Window(shown), nullptr);
    EXPECT_EQ(Window(left), nullptr);
    EXPECT_EQ(manager.GetWindow(plain->GetInstanceID()), nullptr);

    block_display_manager other;
    EXPECT_FALSE(ThrownText([&] { other.Init(nullptr, &excluded, backend); }).empty());
    EXPECT_FALSE(ThrownText([&] { other.Init(patch.get(), static_cast<std::vector<IBlock*>*>(nullptr), backend); }).empty());
    EXPECT_FALSE(ThrownText([&] { other.Init(patch.get(), static_cast<IEngine*>(nullptr), backend); }).empty());
    EXPECT_THROW(block_display_window(manager, plain.get()), std::runtime_error);
}

// A host that places docked windows: each is asked for once, on the
// user-interface thread, and the answer is where the docked window opens.
class PlacingHost final : public block_display_window_init_data_provider {
public:
    void GetDisplayWindowInitData(IBlock* block, block_display_window_init_data& data) override
    {
        asked.push_back(block);
        data.left = 20;
        data.top = 30;
        data.width = 96;
        data.height = 64;
        data.zoom = 2.0;
        data.orientation = 1;
    }
    std::vector<IBlock*> asked;
};

TEST_F(DisplayWindowTest, AHostThatAllowsDockingPlacesTheDockedWindowInItsParent)
{
    TestDisplayBlock* docked = Add("docked", 48, 32);
    SetParameter(docked, "kernel::window_docked", "bool", 1);
    TestDisplayBlock* floating = Add("floating", 48, 32);
    SetParameter(floating, "kernel::window_docked", "bool", 0);
    QWidget* parent = OnUi([] {
        auto* widget = new QWidget;
        widget->resize(300, 200);
        widget->show();
        return widget;
    });
    PlacingHost host;
    manager.Init(patch.get(), &excluded, backend, parent, true, false, &host);
    EXPECT_EQ(host.asked, (std::vector<IBlock*>{docked, floating}));
    EXPECT_TRUE(OnUi([&] { return Window(docked)->IsDocked(); }));
    EXPECT_EQ(OnUi([&] { return Window(docked)->GetDockedRect(); }), (RectI{20, 30, 116, 94}));
    EXPECT_EQ(OnUi([&] { return Window(docked)->GetHostZoom(); }), 2.0);
    EXPECT_EQ(OnUi([&] { return Window(docked)->GetRotation(); }), 1);
    EXPECT_TRUE(OnUi([&] {
        auto* top = Window(docked)->NativeWindow();
        return top && top->WindowRect() == RectI{20, 30, 116, 94};
    }));
    // No floating window where the host forbids them.
    EXPECT_FALSE(OnUi([&] { return Window(floating)->IsFloating(); }));
    manager.Done();
    OnUi([&] {
        delete parent;
        return true;
    });
}

TEST_F(DisplayWindowTest, AWindowWithNoStoredRectangleGetsTheDocumentSizeAndShowsTheFrameDrawn)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    Start();
    const auto work = Monitor().work;
    // The first place is written back into the rectangle parameters.
    EXPECT_GE(IntParameter(block, "kernel::window_rect_x"), work.left + 5);
    EXPECT_GE(IntParameter(block, "kernel::window_rect_y"), work.top + 5);
    EXPECT_GT(IntParameter(block, "kernel::window_rect_width"), 0);
    EXPECT_TRUE(Eventually([&] { return ClientSize(block) == SizeI{160, 120}; }));
    ASSERT_TRUE(Eventually([&] { return !block->sources.empty(); }));
    EXPECT_EQ(block->sources.back(), (BlockRect{0, 0, 160, 120}));
    EXPECT_TRUE(Eventually([&] { return GrabbedPixel(block, 80, 60) == std::array<int, 3>{200, 40, 10}; }));
    EXPECT_EQ(GrabbedPixel(block, 0, 0), (std::array<int, 3>{200, 40, 10}));
}

TEST_F(DisplayWindowTest, ResizingFitsTheDocumentAndWritesTheMeanZoom)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    SetWindowRect(block, 20, 20, 160, 120);
    Start();
    ASSERT_TRUE(Eventually([&] { return ClientSize(block) == ClientOf(block, 160, 120); }));

    // The user makes the window twice as wide and twice as high.
    OnUi([&] {
        auto* native = Window(block)->NativeWindow();
        const tqc::windows::WindowFrame frame = native->Frame();
        native->Place({20, 20, 20 + 320 + frame.left + frame.right, 20 + 240 + frame.top + frame.bottom}, false);
        return true;
    });
    ASSERT_TRUE(Eventually([&] { return DoubleParameter(block, "kernel::window_zoom") == 2.0; }));
    EXPECT_EQ(IntParameter(block, "kernel::window_rect_x"), 20);
    EXPECT_TRUE(Eventually([&] { return GrabbedPixel(block, 319, 239) == std::array<int, 3>{200, 40, 10}; }));

    // Twice as wide only: the aspect is kept, the document centred between margins.
    OnUi([&] {
        auto* native = Window(block)->NativeWindow();
        const tqc::windows::WindowFrame frame = native->Frame();
        native->Place({20, 20, 20 + 320 + frame.left + frame.right, 20 + 120 + frame.top + frame.bottom}, false);
        return true;
    });
    ASSERT_TRUE(Eventually([&] { return DoubleParameter(block, "kernel::window_zoom") == 1.0; }));
    EXPECT_TRUE(Eventually([&] { return GrabbedPixel(block, 5, 60) == std::array<int, 3>{0, 0, 0}; }));
    EXPECT_EQ(GrabbedPixel(block, 160, 60), (std::array<int, 3>{200, 40, 10}));
    EXPECT_GT(block->marginCalls, 0);
}

TEST_F(DisplayWindowTest, FullScreenAndBackWithEscape)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    SetWindowRect(block, 30, 30, 160, 120);
    SetParameter(block, "kernel::window_full_screen_monitor_index", "int", -1);
    Start();
    const auto monitor = Monitor().full;
    OnUi([&] {
        Window(block)->RunCommand(DISPLAY_COMMAND_FULL_SCREEN);
        return true;
    });
    EXPECT_TRUE(BoolParameter(block, "kernel::window_full_screen"));
    EXPECT_TRUE(Eventually([&] { return ClientSize(block) == SizeI{monitor.width(), monitor.height()}; }))
        << ClientSize(block).width << " x " << ClientSize(block).height;
    // Fitting the document to the whole screen: the frame fills it but for margins.
    EXPECT_TRUE(Eventually([&] {
        return GrabbedPixel(block, monitor.width() / 2, monitor.height() / 2) == std::array<int, 3>{200, 40, 10};
    }));

    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return !Window(block)->IsFullScreen(); }));
    EXPECT_FALSE(BoolParameter(block, "kernel::window_full_screen"));
    EXPECT_TRUE(Eventually([&] { return ClientSize(block) == ClientOf(block, 160, 120); }));
    // Escape out of full screen does nothing.
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(OnUi([&] { return Window(block)->IsFullScreen(); }));
}

TEST_F(DisplayWindowTest, AContextMenuCommandTakesEffect)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    Start();
    ASSERT_TRUE(BoolParameter(block, "kernel::window_keep_aspect_ratio"));
    OnUi([&] {
        // The user picks "Mantain Aspect Ratio", the fifth entry, with the keyboard.
        QTimer::singleShot(0, [] {
            for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
                QWidget* menu = QApplication::activePopupWidget();
                if (!menu) return;
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(menu, &press);
            }
        });
        QWidget* client = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !top->inherits("QMenu")) client = top->focusWidget() ? top->focusWidget() : top;
        const QPointF at(10, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(client, &press);
        return true;
    });
    EXPECT_FALSE(BoolParameter(block, "kernel::window_keep_aspect_ratio"));
}

TEST_F(DisplayWindowTest, ZoomFromTheMenuWithoutFitDoublesTheScale)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    SetParameter(block, "kernel::fit_mode", "int", FIT_NONE);
    SetWindowRect(block, 20, 20, 160, 120);
    Start();
    ASSERT_TRUE(Eventually([&] { return !block->sources.empty(); }));
    const LayoutResult layout = OnUi([&] {
        Window(block)->RunCommand(DISPLAY_COMMAND_ZOOM_FIRST + 5);  // "200%"
        return Window(block)->Layout();
    });
    EXPECT_DOUBLE_EQ(layout.scaleX, 2.0);
    EXPECT_TRUE(layout.horizontal.scrollBar);
    EXPECT_EQ(DoubleParameter(block, "kernel::window_zoom"), 2.0);
    // The window still shows the top-left quarter of the document.
    ASSERT_TRUE(Eventually([&] { return block->sources.size() > 1; }));
    EXPECT_TRUE(Eventually([&] { return block->sources.back().width < 160; }));
}

TEST_F(DisplayWindowTest, AZoomFromTheMenuStaysWithTheDefaultFitMode)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    SetWindowRect(block, 20, 20, 160, 120);
    Start();
    ASSERT_TRUE(Eventually([&] { return !block->sources.empty(); }));
    ASSERT_EQ(IntParameter(block, "kernel::fit_mode"), FIT_DOCUMENT_TO_WINDOW);
    // The scroll bars that the zoom brings shrink the client area; that is no
    // resize of the user's, which would fit the document to the window again.
    const LayoutResult layout = OnUi([&] {
        Window(block)->RunCommand(DISPLAY_COMMAND_ZOOM_FIRST + 5);  // "200%"
        return Window(block)->Layout();
    });
    EXPECT_DOUBLE_EQ(layout.scaleX, 2.0);
    EXPECT_TRUE(layout.horizontal.scrollBar);
    EXPECT_TRUE(layout.vertical.scrollBar);
    EXPECT_EQ(DoubleParameter(block, "kernel::window_zoom"), 2.0);
    EXPECT_EQ(IntParameter(block, "kernel::fit_mode"), FIT_DOCUMENT_TO_WINDOW);
    EXPECT_EQ(OnUi([&] { return Window(block)->Zoom(); }), 2.0);
}

TEST_F(DisplayWindowTest, AChangeTheWindowWroteComesBackOnceAndIsIgnored)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    SetParameter(block, "kernel::fit_mode", "int", FIT_NONE);
    Start();
    auto window = Window(block);
    OnUi([&] {
        window->RunCommand(DISPLAY_COMMAND_ZOOM_FIRST + 5);
        return true;
    });
    // The patch hands the change back: the echo of the window's own write.
    counted<IDatatype> four(services.CreateDatatype("kernel", "double"));
    dynamic_cast<IDouble*>(four.get())->SetValue(4.0);
    IParameterPinSignature* parameter = block->Signature().GetParameter("kernel::window_zoom");
    const auto deliver = [&] {
        window->HandleParameterValueChanged(block, counted_ref<const IParameterPinSignature>(parameter),
                                            counted_ref<const IDatatype>(four.get()));
        return window->Zoom();
    };
    EXPECT_EQ(OnUi(deliver), 2.0);
    EXPECT_EQ(OnUi(deliver), 4.0);
}

TEST_F(DisplayWindowTest, FittingTheWindowToTheDocumentGrowsItWithTheZoom)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    SetParameter(block, "kernel::fit_mode", "int", FIT_WINDOW_TO_DOCUMENT);
    SetWindowRect(block, 10, 10, 100, 100);
    Start();
    // The window took the document's size at once.
    EXPECT_TRUE(Eventually([&] { return ClientSize(block) == SizeI{160, 120}; }));
    OnUi([&] {
        Window(block)->RunCommand(DISPLAY_COMMAND_ZOOM_FIRST + 5);  // "200%"
        return true;
    });
    EXPECT_TRUE(Eventually([&] { return ClientSize(block) == SizeI{320, 240}; }));
    // Larger than the work area: limited to it, and the document scrolls.
    OnUi([&] {
        Window(block)->RunCommand(DISPLAY_COMMAND_ZOOM_FIRST + 7);  // "800%"
        return true;
    });
    const auto work = Monitor().work;
    EXPECT_TRUE(Eventually([&] {
        const RectI r = Window(block)->NativeWindow()->WindowRect();
        return r.width() == work.width() && r.height() == work.height();
    }));
    EXPECT_TRUE(OnUi([&] { return Window(block)->Layout().horizontal.scrollBar; }));
}

TEST_F(DisplayWindowTest, ScrollingMovesThePartOfTheDocumentShown)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    SetParameter(block, "kernel::fit_mode", "int", FIT_NONE);
    SetParameter(block, "kernel::window_zoom", "double", 2.0);
    SetWindowRect(block, 10, 10, 200, 200);
    Start();
    ASSERT_TRUE(Eventually([&] { return !block->sources.empty(); }));
    ASSERT_EQ(block->sources.back().x, 0);
    // The user pages the horizontal bar to its end.
    OnUi([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QScrollBar* bar : top->findChildren<QScrollBar*>())
                if (bar->orientation() == Qt::Horizontal && bar->isVisible())
                    bar->triggerAction(QAbstractSlider::SliderToMaximum);
        return true;
    });
    EXPECT_DOUBLE_EQ(DoubleParameter(block, "kernel::window_horizontal_scroll_pos"), 1.0);
    // The last drawing shows the right end of the document.
    EXPECT_TRUE(Eventually([&] {
        const BlockRect& source = block->sources.back();
        return source.x > 0 && source.x + source.width >= 159;
    }));
}

TEST_F(DisplayWindowTest, MouseInputArrivesInDocumentCoordinatesAndClosingTogglesDocking)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    SetParameter(block, "kernel::fit_mode", "int", FIT_NONE);
    SetParameter(block, "kernel::window_zoom", "double", 0.5);
    SetWindowRect(block, 10, 10, 160, 120);
    Start(true);
    ASSERT_TRUE(Eventually([&] { return !block->sources.empty(); }));
    const LayoutResult layout = OnUi([&] { return Window(block)->Layout(); });
    OnUi([&] {
        QWidget* client = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !top->inherits("QMenu")) client = top->focusWidget();
        const QPointF at(layout.horizontal.documentOffset + 20, layout.vertical.documentOffset + 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::ShiftModifier);
        QApplication::sendEvent(client, &press);
        return true;
    });
    ASSERT_FALSE(block->mouse.empty());
    // Left button and shift held, a button-down event, at half the zoom.
    EXPECT_EQ(block->mouse.back(), (std::vector<std::int32_t>{40, 20, 0x100 + 0x1 + 0x4}));

    // The kernel's manager allows no docking: the closed window comes back
    // floating, and the stored flag says docked.
    CloseWindows();
    EXPECT_TRUE(BoolParameter(block, "kernel::window_docked"));
    EXPECT_TRUE(Eventually([&] { return Window(block)->NativeWindow() && Window(block)->IsFloating() == false; }));
    EXPECT_NE(Window(block)->NativeWindow(), nullptr);
}

TEST_F(DisplayWindowTest, AFloatingWindowTakesItsIconFromTheBlocksBitmap)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    Start();
    ASSERT_TRUE(Eventually([&] { return !block->sources.empty(); }));
    const auto icon = [&] {
        return OnUi([&] {
            const QImage image = QApplication::topLevelWidgets().first()->windowIcon().pixmap(16, 16).toImage();
            return image.isNull() ? std::array<int, 3>{-1, -1, -1}
                                  : std::array<int, 3>{image.pixelColor(2, 2).red(), image.pixelColor(2, 2).alpha(),
                                                       image.pixelColor(13, 13).red()};
        });
    };
    EXPECT_EQ(icon()[0], -1);  // no bitmap, no icon
    // A bitmap whose top-left quarter has the see-through key colour.
    HBITMAP__ bitmap{tqc::draw::CTQBitmap(16, 16, {250, 10, 10, 255})};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) bitmap.picture.setPixel(x, y, {0, 128, 128, 255});
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(static_cast<IBlockOperations*>(block)->GetLayout());
    ASSERT_NE(layout, nullptr);
    layout->SetBitmap(&bitmap);
    OnUi([&] {
        Window(block)->HandleBitmapChanged(block, counted_ref<const IBlockLayout>(layout));
        return true;
    });
    const std::array<int, 3> shown = icon();
    EXPECT_EQ(shown[1], 0);    // the key colour is see-through
    EXPECT_EQ(shown[2], 250);  // the rest is the bitmap's
}

TEST_F(DisplayWindowTest, AWindowThatIsNotClosableIgnoresAClose)
{
    TestDisplayBlock* block = Add("display", 160, 120);
    Start();
    ASSERT_TRUE(Eventually([&] { return !block->sources.empty(); }));
    EXPECT_TRUE(OnUi([&] { return bool(QApplication::topLevelWidgets().first()->windowFlags() & Qt::CustomizeWindowHint); }));
    CloseWindows();
    EXPECT_FALSE(BoolParameter(block, "kernel::window_docked"));
    EXPECT_TRUE(OnUi([&] { return Window(block)->IsFloating(); }));
}

// The event sinks of a window attach to the user-interface thread; an event
// fired on another thread runs there, from Qt's loop.
class AreaChangedSink final : public CMsgOwnerDrawnAreaChangedEventSinkImpl {
public:
    void HandleOwnerDrawnAreaChanged(const IObject*) override
    {
        thread = GetCurrentThreadId();
        ++calls;
    }
    std::atomic<DWORD> thread{0};
    std::atomic<int> calls{0};
};

TEST_F(DisplayWindowTest, EventsFiredElsewhereAreHandledOnTheUserInterfaceThread)
{
    AreaChangedSink sink;
    const DWORD uiThread = OnUi([&] {
        sink.AttachToCurrentThread();
        return GetCurrentThreadId();
    });
    ASSERT_NE(uiThread, GetCurrentThreadId());
    std::thread([&] { sink.OnOwnerDrawnAreaChanged(nullptr); }).join();
    EXPECT_TRUE(Eventually([&] { return sink.calls.load() == 1; }));
    EXPECT_EQ(sink.thread.load(), uiThread);
    OnUi([&] {
        sink.DetachFromThread();
        return true;
    });
}

TEST_F(DisplayWindowTest, AnOpenGLDisplayDraws)
{
    if (OnUi([] { return QGuiApplication::platformName() == "offscreen"; }))
        GTEST_SKIP() << "Qt's off-screen platform has no OpenGL";
    auto* block = AddGreenOpenGLDisplay();
    Start();
    ASSERT_TRUE(Eventually([&] { return block->draws > 0; }));
    EXPECT_EQ(block->inits, 1);
    EXPECT_TRUE(Eventually([&] { return GrabbedPixel(block, 48, 32) == std::array<int, 3>{0, 255, 0}; }));
    manager.Done();
    EXPECT_EQ(block->dones, 1);
}

TEST_F(DisplayWindowTest, AnOpenGLDisplayHasItsMarginsPaintedByTheBlock)
{
    if (OnUi([] { return QGuiApplication::platformName() == "offscreen"; }))
        GTEST_SKIP() << "Qt's off-screen platform has no OpenGL";
    auto* block = AddGreenOpenGLDisplay();
    // Three documents wide: the fitted document stands between two margins.
    SetWindowRect(block, 20, 20, 3 * 96, 64);
    Start();
    ASSERT_TRUE(Eventually([&] { return block->draws > 0 && block->marginCalls > 0; }));
    const LayoutResult layout = OnUi([&] { return Window(block)->Layout(); });
    ASSERT_EQ(layout.margins.size(), 2u);
    const RectI left = layout.margins.front();
    const int middleX = layout.horizontal.documentOffset + layout.horizontal.visible / 2;
    EXPECT_TRUE(Eventually([&] {
        return GrabbedPixel(block, left.left + left.width() / 2, 32) == std::array<int, 3>{0, 0, 0} &&
               GrabbedPixel(block, middleX, 32) == std::array<int, 3>{0, 255, 0};
    }));
}

}  // namespace
}  // namespace Qev::testing
