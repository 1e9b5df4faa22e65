#pragma once
// What the patch view's tests on the real kernel share: the editor's kernel
// and the services its documents run with, long calls made at once, a frame
// that records what the view asks of it, and a patch of three linked blocks.
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "common/windows/window_backend.h"
#include "hosts/editor/core/patch_document.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/core/testing_document.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/label_view.h"
#include "hosts/editor/views/link_view.h"
#include "hosts/editor/views/patch_view.h"
#include "qev/IBlockOperations.h"

namespace qev::editor::testing {

class DocumentKernelTest : public EditorKernelTest {
 protected:
    CEditorKernel kernel{console};
    NoLockHost host;
    CGuiLock lock{host, [] { return 1000u; }};
    DocumentServices services{kernel, console, settings, lock, [](const std::function<void()>& call) { call(); },
                              nullptr};
    std::string path;
};

// The toolkit's window backend in its hosted mode (the test owns the
// application object), loaded from its module; destroyed with this.
class HostedBackend {
 public:
    HostedBackend() = default;
    HostedBackend(const HostedBackend&) = delete;
    HostedBackend& operator=(const HostedBackend&) = delete;
    ~HostedBackend() { Reset(); }
    void Reset()
    {
        if (m_backend != nullptr)
            m_destroy(m_backend);
        m_backend = nullptr;
    }
    // Null with the failure in `error`.
    tqc::windows::IWindowBackend* Load(const char* module, std::string& error)
    {
        void* handle = ::dlopen(module, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle == nullptr) {
            error = ::dlerror();
            return nullptr;
        }
        auto create = reinterpret_cast<QevWindows_CreateHostedBackendFunction>(
            ::dlsym(handle, "QevWindows_CreateHostedBackend"));
        m_destroy = reinterpret_cast<QevWindows_DestroyBackendFunction>(::dlsym(handle, "QevWindows_DestroyBackend"));
        if (create == nullptr || m_destroy == nullptr) {
            error = "no backend entry points";
            return nullptr;
        }
        m_backend = create(&error);
        return m_backend;
    }
    tqc::windows::IWindowBackend* Get() const noexcept { return m_backend; }

 private:
    tqc::windows::IWindowBackend* m_backend = nullptr;
    QevWindows_DestroyBackendFunction m_destroy = nullptr;
};

// The main frame as the view sees it.
class RecordingFrame final : public IPatchViewFrame {
 public:
    void SetViewTimer(int id, int milliseconds) override { timers[id] = milliseconds; }
    void RefreshZoom(double zoom) override { zooms.push_back(zoom); }
    void SetSelectionDescription(const std::string& t, const std::string& s, const std::string& d) override
    {
        title = t, shortText = s, detailed = d;
    }
    void SetStatusText(const char* text) override { status = text ? text : ""; }
    void LocateClass(const Qev::IObjectClass* blockClass) override { located.push_back(blockClass); }
    void LocateGuiObject(int index) override { locatedGuiObjects.push_back(index); }
    std::vector<const Qev::IObjectClass*> located;
    std::vector<int> locatedGuiObjects;
    std::map<int, int> timers;
    std::vector<double> zooms;
    std::string title, shortText, detailed;
    std::string status;
};

inline std::set<std::string> GuiKeys(Qev::IPropertyContainer* object)
{
    std::set<std::string> keys;
    Qev::IPropertyCollection* set = object->GetPropertySet(kGuiMdi);
    for (std::int32_t i = 0; i < set->GetCount(); ++i)
        keys.insert(set->GetAt(i)->GetName());
    return keys;
}

// The patch text with the canvas layout stored first, without the selection
// flags (objects made again come back selected) and with the patch pins'
// instance ids (new at every load) hidden.
inline std::string ComparableText(CPatchView& canvas)
{
    canvas.StoreViewState();
    static const std::regex selected(R"(<Property name="Private.Selected">[01]</Property>)");
    static const std::regex patchPin(R"(patchpin="[0-9]+")");
    return std::regex_replace(std::regex_replace(PatchText(*canvas.GetPatch()), selected, ""), patchPin,
                              "patchpin=\"#\"");
}

inline Qev::IBlockSignatureOperations& Signature(Qev::IBlock* block)
{
    return dynamic_cast<Qev::IBlockSignatureOperations&>(*dynamic_cast<Qev::IBlockOperations&>(*block).GetSignature());
}

// The texts the label tests give a label: short, long, several lines, empty,
// not ASCII, and one wider than the widest side a canvas object takes.
struct LabelTextCase {
    const char* name;
    std::string text;
};
inline std::vector<LabelTextCase> LabelTextCases()
{
    std::string wide;
    while (wide.size() < 4000)
        wide += "wide words ";
    return {{"short", "Hi"},
            {"long", "The camera's frames go through the blur, the edges and the threshold before the display"},
            {"lines", "first line\nthe second line, longer than the others\nthird"},
            {"empty", ""},
            {"not ASCII", "Gr\u00f6\u00dfe \u00b7 \u03a9\u03bc\u03ad\u03b3\u03b1 \u00b7 \u6771\u4eac \u00b7 \u00f1and\u00fa"},
            {"wider than the canvas allows", wide}};
}

// Whether the label shows its text whole: its lines, measured as they are
// drawn at the width inside the label's margins, break nowhere they would not
// at the widest side an object takes, and stand within the height inside them.
inline ::testing::AssertionResult ShowsTextWhole(const CLabelObjectView& label)
{
    const std::string content = label.GetText();
    if (content.empty())
        return ::testing::AssertionSuccess();
    std::string family;
    CTQTextInRect look = label.TextLayout(family);
    look.text = content.c_str();
    const CTQTextInRectLayout layout = LayoutTextInRect(look);
    if (layout.empty)
        return ::testing::AssertionFailure() << "no room inside the margins";
    const double width = layout.area.right - layout.area.left, height = layout.area.bottom - layout.area.top;
    const CTQSizeReal drawn = MeasureLabelLines(content, family.c_str(), look.fontSize, width);
    const CTQSizeReal widest =
        MeasureLabelLines(content, family.c_str(), look.fontSize, kMaxObjectSide - 2 * look.marginX);
    if (drawn.cy != widest.cy || drawn.cy > height || drawn.cx > width)
        return ::testing::AssertionFailure() << "lines of " << drawn.cx << " x " << drawn.cy << " (" << widest.cx
                                             << " x " << widest.cy << " unbroken) in " << width << " x " << height;
    return ::testing::AssertionSuccess();
}

// A block added as a drop from the library adds it, then renamed in its Label
// item as the user renames it; null when the kernel refused the class.
inline CBlockView* AddNamedBlock(CPatchView& canvas, const char* catalogId, const char* classId, const char* label,
                                 CTQPointReal at)
{
    CBlockView* view = canvas.AddBlock(catalogId, classId, "", at);
    if (view != nullptr)
        view->FindProperty(kLabelKey)->SetValue(CTQValue(label), nullptr);
    return view;
}

class PatchViewKernelTest : public DocumentKernelTest {
 protected:
    void SetUp() override
    {
        kernel.AttachMessageSink();
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
        settings.autoSaveOnLock = 0;
        path = s_folder->folder / "layout.qevx";
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        Qev::IBlock* generator = Add(*patch.get(), "double_generator", "generator");
        Qev::IBlock* scale = Add(*patch.get(), "scalar_arith_op_double", "scale");
        Qev::IBlock* delay = Add(*patch.get(), "delay", "delay");
        Link(*patch.get(), generator, "output", scale, "input");
        Link(*patch.get(), scale, "output", delay, "input");
        patch->SavePatch(path.c_str(), "", "");
        view.text.clear();
    }
    Qev::IBlock* Add(Qev::IPatch& patch, const char* classId, const char* label)
    {
        Qev::counted_ref<Qev::IBlock> block(kernel.GetServices()->CreateBlock("kernel", classId));
        dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
        patch.AddBlock(block.get(), label);
        return block.get();
    }
    void Link(Qev::IPatch& patch, Qev::IBlock* from, const char* output, Qev::IBlock* to, const char* input)
    {
        patch.Link(Signature(from).GetOutputs()->GetItem(output)->GetPin(),
                   Signature(to).GetInputs()->GetItem(input)->GetPin());
    }

    // A document of the file with its canvas built.
    struct Opened {
        Opened(PatchViewKernelTest& test, const std::string& file, CTQSize client = {400, 300})
            : document(test.services), canvas(document, test.kernel, test.console, &viewport)
        {
            viewport.client = client;
            canvas.SetFrame(&frame);
            canvas.SetSettings(&test.settings);
            opened = document.Open(file);
            if (opened)
                canvas.OnInitialUpdate();
        }
        CBlockView* Block(const char* label)
        {
            Qev::IBlock* block = document.GetPatch()->GetBlock(label);
            return dynamic_cast<CBlockView*>(canvas.FindObjectView(block));
        }
        std::vector<CLinkView*> Links()
        {
            std::vector<CLinkView*> links;
            for (CTQDrawObject* object : canvas.GetObjects())
                if (auto* link = dynamic_cast<CLinkView*>(object))
                    links.push_back(link);
            return links;
        }
        canvas_test::FakeViewport viewport;
        RecordingFrame frame;
        CPatchDocument document;
        CPatchView canvas;
        bool opened = false;
    };

};

}  // namespace qev::editor::testing
