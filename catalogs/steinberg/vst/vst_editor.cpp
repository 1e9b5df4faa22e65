#include "catalogs/steinberg/vst/vst_editor.h"

#include "catalogs/steinberg/vst/vst_file_selector.h"

namespace Qev::steinberg::vst {

namespace {
// The window's size when the plug-in gives no rectangle.
constexpr int kDefaultWidth = 372;
constexpr int kDefaultHeight = 180;
constexpr const char* kEditorTitle = "VST editor";
}  // namespace

// The window layer's file dialogs, modal over the editor.
class VstEditorWindow::FileDialogs final : public VstFileDialogs {
public:
    FileDialogs(tqc::windows::IWindowBackend& backend, tqc::windows::NativeParent parent)
        : m_backend(backend), m_parent(parent)
    {
    }
    std::optional<std::string> ChooseFile(bool save, const std::string& title, const std::vector<FileFilter>& filters,
                                          const std::string& initialPath) override
    {
        tqc::windows::FileDialogSpec spec = Spec(save ? tqc::windows::FileDialogKind::Save
                                                      : tqc::windows::FileDialogKind::Open, title);
        for (const FileFilter& filter : filters)
            spec.filters.push_back({filter.name, filter.pattern});
        spec.initialPath = initialPath;
        return First(m_backend.ChooseFiles(spec));
    }
    std::vector<std::string> ChooseFiles(const std::string& title) override
    {
        tqc::windows::FileDialogSpec spec = Spec(tqc::windows::FileDialogKind::OpenMany, title);
        spec.filters.push_back({kAllFilesName, kAllFilesPattern});
        return m_backend.ChooseFiles(spec);
    }
    std::optional<std::string> ChooseFolder(const std::string& title) override
    {
        return First(m_backend.ChooseFiles(Spec(tqc::windows::FileDialogKind::Folder, title)));
    }

private:
    tqc::windows::FileDialogSpec Spec(tqc::windows::FileDialogKind kind, const std::string& title) const
    {
        tqc::windows::FileDialogSpec spec;
        spec.kind = kind;
        spec.title = title;
        spec.parent = m_parent;
        return spec;
    }
    static std::optional<std::string> First(const std::vector<std::string>& paths)
    {
        if (paths.empty())
            return std::nullopt;
        return paths.front();
    }

    tqc::windows::IWindowBackend& m_backend;
    tqc::windows::NativeParent m_parent;
};

VstEditorWindow::VstEditorWindow(const VstPlugin& plugin, tqc::windows::IWindowBackend& backend)
    : m_plugin(plugin), m_backend(backend)
{
}

std::unique_ptr<VstEditorWindow> VstEditorWindow::Open(const VstPlugin& plugin, tqc::windows::IWindowBackend& backend,
                                                       tqc::windows::NativeParent parent)
{
    if (!plugin.HasEditor() || !parent)
        return nullptr;
    std::unique_ptr<VstEditorWindow> editor(new VstEditorWindow(plugin, backend));
    bool opened = false;
    backend.Invoke([&] {
        ERect* rect = nullptr;
        plugin.Dispatch(effEditGetRect, 0, 0, &rect);
        tqc::windows::WindowSpec spec;
        spec.kind = tqc::windows::WindowKind::Docked;
        spec.rect = {0, 0, kDefaultWidth, kDefaultHeight};
        if (rect && rect->right > rect->left && rect->bottom > rect->top)
            spec.rect = {rect->left, rect->top, rect->right, rect->bottom};
        spec.title = kEditorTitle;
        spec.titleBar = false;
        spec.parent = parent;
        editor->m_window = backend.CreateNativeWindow(spec, *editor);
        editor->m_systemId = editor->m_window->SystemWindowId();
        if (editor->m_systemId == 0 ||
            plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(editor->m_systemId)) == 0) {
            editor->m_window.reset();
            return;
        }
        editor->m_open = true;
        *editor->m_openForPosts = true;
        editor->m_window->StartTimer(kEditorIdleMilliseconds);
        editor->m_dialogs = std::make_unique<FileDialogs>(backend, editor->m_window->Handle());
        SetVstFileDialogs(editor->m_dialogs.get());
        opened = true;
    });
    return opened ? std::move(editor) : nullptr;
}

VstEditorWindow::~VstEditorWindow()
{
    if (!m_window)
        return;
    m_backend.Invoke([&] {
        ClearVstFileDialogs(m_dialogs.get());
        m_window->StopTimer();
        m_open = false;
        *m_openForPosts = false;
        m_plugin.Dispatch(effEditClose);
        m_window.reset();
    });
}

tqc::windows::NativeParent VstEditorWindow::Handle() const { return m_window ? m_window->Handle() : nullptr; }

void VstEditorWindow::RequestIdle()
{
    // The plug-in outlives its editor, which closes on the window's thread:
    // a call that runs there finds the editor open or knows it closed.
    m_backend.Post([open = m_openForPosts, plugin = &m_plugin] {
        if (*open)
            plugin->Dispatch(effEditIdle);
    });
}

void VstEditorWindow::OnTimer()
{
    if (!m_open)
        return;
    m_plugin.Dispatch(effEditIdle);
    if (m_open && m_window)
        m_window->StartTimer(kEditorIdleMilliseconds);
}

}  // namespace Qev::steinberg::vst
