#include "hosts/editor/core/patch_doc_manager.h"

#include <algorithm>
#include <filesystem>

#include "common/text/escaped_list.h"
#include "common/text/tq_string.h"
#include "hosts/editor/core/editor_strings.h"
#include "qev/ICatalog.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IPatchStorage.h"
#include "qev/ISubpatchPinBlocks.h"

namespace qev::editor {

namespace {

std::string Text(unsigned id)
{
    const char* text = FindEditorString(id);
    return text ? text : "";
}

// Paths compared as the same file: made absolute and normal, not resolved.
std::string SamePathKey(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

std::string PatchFilePatterns(const char* extensions)
{
    std::string patterns;
    for (const std::string& extension : tqc::SplitEscaped(extensions ? extensions : "", ';', '\\')) {
        if (!patterns.empty())
            patterns += "; ";
        patterns += "*." + extension;
    }
    return patterns;
}

std::string BuildPatchFileFilter(Qev::IKernelServices* services, bool open)
{
    std::string filter;
    const auto* kernelCatalogs = dynamic_cast<const Qev::IKernelCatalogs*>(services);
    auto* catalogs = kernelCatalogs ? kernelCatalogs->GetCatalogs() : nullptr;
    for (std::int32_t c = 0; catalogs && c < catalogs->GetSize(); ++c) {
        auto* storages = catalogs->GetAt(c)->GetPatchStorageClasses();
        for (std::int32_t s = 0; storages && s < storages->GetSize(); ++s) {
            Qev::IPatchStorageClass* storage = storages->GetAt(s);
            if (!(open ? storage->CanLoad() : storage->CanSave()))
                continue;
            const std::string patterns = PatchFilePatterns(storage->GetFileExtensions());
            filter += std::string(storage->GetName() ? storage->GetName() : "") + " (" + patterns + ")|" + patterns + "|";
        }
    }
    return filter + Text(IDS_ALL_FILES_FILTER) + "|*.*||";
}

Qev::IPatch* FindSubpatchByLabel(Qev::IPatch* patch, const std::string& label)
{
    if (!patch || !patch->HasBlock(label.c_str()))
        return nullptr;
    auto* subpatch = dynamic_cast<Qev::ISubpatchBlockOperations*>(patch->GetBlock(label.c_str()));
    return subpatch && subpatch->HasPatch() ? subpatch->GetPatch() : nullptr;
}

namespace {

// Subpatches inside subpatches deeper than this are not searched.
constexpr int kMaxSubpatchDepth = 64;

Qev::IPatch* FindNested(Qev::IPatch* patch, const std::function<bool(Qev::IPatch&)>& match,
                        std::vector<std::string>* labels, int depth)
{
    if (!patch)
        return nullptr;
    if (match(*patch))
        return patch;
    auto* blocks = depth < kMaxSubpatchDepth ? patch->GetBlocks() : nullptr;
    for (std::int32_t i = 0; blocks && i < blocks->GetSize(); ++i) {
        auto* subpatch = dynamic_cast<Qev::ISubpatchBlockOperations*>(blocks->GetAt(i));
        if (!subpatch || !subpatch->HasPatch())
            continue;
        if (labels) {
            const char* label = patch->GetBlockLabel(blocks->GetAt(i));
            labels->push_back(label ? label : "");
        }
        if (Qev::IPatch* found = FindNested(subpatch->GetPatch(), match, labels, depth + 1))
            return found;
        if (labels)
            labels->pop_back();
    }
    return nullptr;
}

}  // namespace

Qev::IPatch* FindNestedPatch(Qev::IPatch* patch, const std::function<bool(Qev::IPatch&)>& match,
                             std::vector<std::string>* labels)
{
    if (labels)
        labels->clear();
    return FindNested(patch, match, labels, 0);
}

CPatchDocManager::CPatchDocManager(DocumentServices& services)
    : m_services(services),
      m_findSubpatch([](CPatchDocument& document, const std::string& label) {
          return FindSubpatchByLabel(document.GetPatch(), label);
      })
{
    m_window = QevCreateWindow(&CPatchDocManager::WindowProcedure, nullptr, this);
}

CPatchDocManager::~CPatchDocManager()
{
    CloseAllDocuments();
    if (m_window)
        DestroyWindow(m_window);
}

LRESULT CPatchDocManager::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* manager = static_cast<CPatchDocManager*>(QevGetWindowUserData(window));
    if (message != WM_PATCH_FILE_CHANGED || !manager)
        return 0;
    const auto found = manager->m_watched.find(lParam);
    if (found != manager->m_watched.end())
        found->second->OnExternalModification(static_cast<int>(wParam));
    return 0;
}

bool CPatchDocManager::StartWatching(CPatchDocument& document, CTQFileWatcher& watcher)
{
    if (!m_window)
        return false;
    std::erase_if(m_watched, [&](const auto& entry) { return entry.second == &document; });
    const LPARAM serial = m_nextSerial++;
    if (!watcher.Start(document.GetPathName().c_str(), m_window, WM_PATCH_FILE_CHANGED, serial))
        return false;
    m_watched[serial] = &document;
    return true;
}

CPatchDocument* CPatchDocManager::Adopt(std::unique_ptr<CPatchDocument> document)
{
    CPatchDocument* adopted = document.get();
    adopted->SetManager(this);
    m_documents.push_back(std::move(document));
    if (m_frames)
        m_frames->OpenFrame(*adopted);
    return adopted;
}

CPatchDocument* CPatchDocManager::NewDocument()
{
    return Adopt(std::make_unique<CPatchDocument>(m_services));
}

CPatchDocument* CPatchDocManager::NewDocumentWith(CPatchDocument& parent, Qev::IPatch* innerPatch,
                                                  const std::string& label)
{
    for (const auto& document : m_documents)
        if (document->GetParentDocument() == &parent && document->GetPatch() == innerPatch) {
            if (m_frames)
                m_frames->ActivateFrame(*document);
            return document.get();
        }
    return Adopt(std::make_unique<CPatchDocument>(m_services, parent, innerPatch, label));
}

CPatchDocument* CPatchDocManager::OpenDocumentFile(const std::string& path)
{
    const std::string key = SamePathKey(path);
    for (const auto& document : m_documents)
        if (!document->IsSubpatchDocument() && !document->GetPathName().empty() &&
            SamePathKey(document->GetPathName()) == key) {
            if (m_frames)
                m_frames->ActivateFrame(*document);
            return document.get();
        }
    auto document = std::make_unique<CPatchDocument>(m_services);
    document->SetManager(this);
    if (!document->Open(path))
        return nullptr;
    return Adopt(std::move(document));
}

CPatchDocument* CPatchDocManager::OpenDocumentPath(const std::string& reference)
{
    const std::size_t first = reference.find('?');
    CPatchDocument* document = OpenDocumentFile(reference.substr(0, first));
    std::size_t at = first;
    while (document && at != std::string::npos) {
        const std::size_t next = reference.find('?', at + 1);
        const std::string label = reference.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        Qev::IPatch* inner = m_findSubpatch ? m_findSubpatch(*document, label) : nullptr;
        document = inner ? NewDocumentWith(*document, inner, label) : nullptr;
        at = next;
    }
    return document;
}

void CPatchDocManager::DocumentNamed(CPatchDocument& document)
{
    if (m_frames)
        m_frames->DocumentNamed(document);
}

void CPatchDocManager::CloseDocument(CPatchDocument& document)
{
    // Subpatch documents go before the document they were opened from.
    for (bool found = true; found;) {
        found = false;
        for (const auto& child : m_documents)
            if (child->GetParentDocument() == &document) {
                CloseDocument(*child);
                found = true;
                break;
            }
    }
    const auto at = std::find_if(m_documents.begin(), m_documents.end(),
                                 [&](const auto& held) { return held.get() == &document; });
    if (at == m_documents.end())
        return;
    if (m_frames)
        m_frames->CloseFrame(document);
    std::erase_if(m_watched, [&](const auto& entry) { return entry.second == &document; });
    // Out of the list first: what the destructor calls sees it gone.
    std::unique_ptr<CPatchDocument> closing = std::move(*at);
    m_documents.erase(at);
    closing.reset();
}

void CPatchDocManager::CloseAllDocuments()
{
    while (!m_documents.empty())
        CloseDocument(*m_documents.front());
}

bool CPatchDocManager::SaveAllModified()
{
    for (CPatchDocument* document : GetDocuments(false))
        if (Contains(document) && !document->SaveModified())
            return false;
    return true;
}

bool CPatchDocManager::SaveAllDocuments(bool evenUnmodified)
{
    for (CPatchDocument* document : GetDocuments(true)) {
        if (document->IsRunning() || document->IsEmpty() || (!evenUnmodified && !document->IsModified()))
            continue;
        if (!document->DoFileSave())
            return false;
    }
    return true;
}

std::vector<CPatchDocument*> CPatchDocManager::GetDocuments(bool includeSubpatchDocuments) const
{
    std::vector<CPatchDocument*> documents;
    for (const auto& document : m_documents)
        if (includeSubpatchDocuments || !document->IsSubpatchDocument())
            documents.push_back(document.get());
    return documents;
}

std::vector<CPatchDocument*> CPatchDocManager::GetRunningDocuments(bool includeSubpatchDocuments) const
{
    std::vector<CPatchDocument*> running = GetDocuments(includeSubpatchDocuments);
    std::erase_if(running, [](const CPatchDocument* document) { return !document->IsRunning(); });
    return running;
}

CPatchDocument* CPatchDocManager::FindDocumentByPatchID(std::uint64_t instanceID) const
{
    for (const auto& document : m_documents)
        if (document->GetPatch() && document->GetPatch()->GetInstanceID() == instanceID)
            return document.get();
    return nullptr;
}

CPatchDocument* CPatchDocManager::OpenDocumentByPatchID(std::uint64_t instanceID)
{
    if (CPatchDocument* open = FindDocumentByPatchID(instanceID))
        return open;
    const auto matches = [instanceID](Qev::IPatch& patch) { return patch.GetInstanceID() == instanceID; };
    for (CPatchDocument* document : GetDocuments()) {
        std::vector<std::string> labels;
        if (!FindNestedPatch(document->GetPatch(), matches, &labels))
            continue;
        for (const std::string& label : labels) {
            Qev::IPatch* inner = m_findSubpatch ? m_findSubpatch(*document, label) : nullptr;
            document = inner ? NewDocumentWith(*document, inner, label) : nullptr;
            if (!document)
                return nullptr;
        }
        return document;
    }
    return nullptr;
}

bool CPatchDocManager::Contains(const CPatchDocument* document) const noexcept
{
    return std::any_of(m_documents.begin(), m_documents.end(),
                       [&](const auto& held) { return held.get() == document; });
}

std::string DefaultPatchExtension(const std::string& filter)
{
    // "Name (*.a;*.b)|*.a;*.b|...": the first pattern of the first filter.
    const std::size_t bar = filter.find('|');
    if (bar == std::string::npos || filter.compare(bar + 1, 2, "*.") != 0)
        return {};
    const std::size_t end = filter.find_first_of(";|", bar + 1);
    const std::string extension = filter.substr(bar + 2, end == std::string::npos ? end : end - bar - 2);
    return extension.find('*') == std::string::npos ? extension : std::string();
}

bool CPatchDocManager::PromptFileName(bool open, const std::string& proposed, std::string& path, const std::string& title)
{
    if (!m_fileDialog)
        return false;
    path = proposed;
    const std::string filter = BuildPatchFileFilter(m_services.kernel.GetServices(), open);
    if (!m_fileDialog(open, filter, title, path))
        return false;
    // A name typed without an extension is saved under the patch files' own.
    if (!open && !path.empty() && !std::filesystem::path(path).has_extension())
        path += DefaultPatchExtension(filter);
    return true;
}

}  // namespace qev::editor
