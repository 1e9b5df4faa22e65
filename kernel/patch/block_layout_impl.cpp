#include "kernel/patch/block_layout_impl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/remembered_cast.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

namespace {

bool SamePicture(const tqc::draw::CTQBitmap& a, const tqc::draw::CTQBitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    const tqc::draw::ImageView left = a.view();
    const tqc::draw::ImageView right = b.view();
    for (int y = 0; y < left.height; ++y)
        if (std::memcmp(left.row(y), right.row(y), static_cast<std::size_t>(left.width) * 4) != 0)
            return false;
    return true;
}

// The blocks of a class show the same picture: the layouts that show one
// picture share one copy of it (a patch of thousands of blocks would otherwise
// hold as many). The pictures shown last are compared with a new one; a
// picture that no layout shows any more is gone with its last layout.
class SharedPictures {
public:
    std::shared_ptr<HBITMAP__> Share(const HBITMAP__& bitmap)
    {
        std::lock_guard guard(m_lock);
        std::erase_if(m_recent, [](const std::weak_ptr<HBITMAP__>& entry) { return entry.expired(); });
        for (auto entry = m_recent.begin(); entry != m_recent.end(); ++entry) {
            std::shared_ptr<HBITMAP__> shown = entry->lock();
            if (shown && SamePicture(shown->picture, bitmap.picture)) {
                std::rotate(m_recent.begin(), entry, entry + 1);
                return shown;
            }
        }
        auto made = std::make_shared<HBITMAP__>(HBITMAP__{bitmap.picture});
        if (m_recent.size() == kRecent)
            m_recent.pop_back();
        m_recent.insert(m_recent.begin(), made);
        return made;
    }

private:
    static constexpr std::size_t kRecent = 8;
    std::mutex m_lock;
    std::vector<std::weak_ptr<HBITMAP__>> m_recent;
};

SharedPictures& Pictures()
{
    static SharedPictures pictures;
    return pictures;
}

IBlockOperations* CheckedBlock(IBlock* block)
{
    if (!block)
        throw CLogicExceptionImpl("Null pointer to block.\n");
    return CheckCastResult(remembered_cast<IBlockOperations>(block));
}

}  // namespace

CBlockLayoutImpl::CBlockLayoutImpl(IBlock* block)
    : CObjectImpl(CheckedBlock(block)->GetKernelServices(), nullptr), m_block(CheckedBlock(block))
{
}

CBlockLayoutImpl::~CBlockLayoutImpl() = default;

void CBlockLayoutImpl::RemoveParameterLayout(const char* parameterID) { m_layouts.erase(TextOrEmpty(parameterID)); }

IDatatypeLayout* CBlockLayoutImpl::CreateParameterLayout(const char* parameterID, const char* catalogID,
                                                         const char* classID)
{
    counted<IDatatypeLayout> created;
    if (!IsEmptyText(catalogID) && !IsEmptyText(classID))
        created.reset(PatchModelServices(GetKernelServices()).CreateDatatypeLayout(catalogID, classID));
    RemoveParameterLayout(parameterID);
    SetParameterFlag(parameterID, false);
    if (created)
        m_layouts[TextOrEmpty(parameterID)] = created;
    return created.get();
}

IDatatypeLayout* CBlockLayoutImpl::GetParameterLayout(const char* parameterID)
{
    const auto found = m_layouts.find(TextOrEmpty(parameterID));
    return found == m_layouts.end() ? nullptr : found->second.get();
}

const IDatatypeLayout* CBlockLayoutImpl::GetParameterLayout(const char* parameterID) const
{
    return const_cast<CBlockLayoutImpl*>(this)->GetParameterLayout(parameterID);
}

void CBlockLayoutImpl::SetParameterFlag(const char* parameterID, bool flag)
{
    if (flag)
        m_flagged.insert(TextOrEmpty(parameterID));
    else
        m_flagged.erase(TextOrEmpty(parameterID));
}

bool CBlockLayoutImpl::GetParameterFlag(const char* parameterID) const
{
    return m_flagged.count(TextOrEmpty(parameterID)) != 0;
}

void CBlockLayoutImpl::RemoveAllParameterLayouts()
{
    m_layouts.clear();
    ReplaceBitmap(nullptr);
}

void CBlockLayoutImpl::ReplaceBitmap(HBITMAP bitmap)
{
    m_bitmap.reset();
    if (bitmap)
        m_bitmap = Pictures().Share(*bitmap);
}

void CBlockLayoutImpl::SetBitmap(HBITMAP bitmap) { ReplaceBitmap(bitmap); }

void CBlockLayoutImpl::LoadBitmapResource(std::uint32_t resourceID)
{
    ReplaceBitmap(nullptr);
    HBITMAP loaded = LoadModuleBitmap(nullptr, resourceID);
    ReplaceBitmap(loaded);
    DeleteBitmap(loaded);
}

IBlockDisplayLayout* CBlockLayoutImpl::GetBlockDisplayLayout()
{
    if (!m_block->IsOwnerDrawn())
        return nullptr;
    return m_displayLayout.get([this] { return new CBlockDisplayLayoutImpl(GetKernelServices(), this, m_block); });
}

const IBlockDisplayLayout* CBlockLayoutImpl::GetBlockDisplayLayout() const
{
    return const_cast<CBlockLayoutImpl*>(this)->GetBlockDisplayLayout();
}

std::set<std::string> CBlockLayoutImpl::GetLayoutParameterIDs() const
{
    std::set<std::string> ids;
    for (const auto& [id, layout] : m_layouts)
        ids.insert(id);
    return ids;
}

}  // namespace Qev
