#include "kernel/patch/block_layout_impl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/recently_shared.h"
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
// hold as many).
class SharedPictures {
public:
    std::shared_ptr<HBITMAP__> Share(const HBITMAP__& bitmap)
    {
        return m_shared.Share([&](const HBITMAP__& shown) { return SamePicture(shown.picture, bitmap.picture); },
                              [&] { return std::make_shared<HBITMAP__>(HBITMAP__{bitmap.picture}); });
    }

private:
    detail::recently_shared<HBITMAP__> m_shared;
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

CBlockLayoutImpl::Entry* CBlockLayoutImpl::Find(const char* parameterID)
{
    const std::string_view id = TextOrEmpty(parameterID);
    for (Entry& entry : m_entries)
        if (entry.id.view() == id)
            return &entry;
    return nullptr;
}

const CBlockLayoutImpl::Entry* CBlockLayoutImpl::Find(const char* parameterID) const
{
    return const_cast<CBlockLayoutImpl*>(this)->Find(parameterID);
}

CBlockLayoutImpl::Entry& CBlockLayoutImpl::Made(const char* parameterID)
{
    if (Entry* entry = Find(parameterID))
        return *entry;
    tqc::shared_text id(TextOrEmpty(parameterID));
    // Room for two at the first: a parameter with a combo and one flagged is
    // the common block.
    m_entries.reserve(std::max<std::size_t>(2, m_entries.size() + 1));
    return m_entries.emplace_back(Entry{std::move(id), {}, false});
}

void CBlockLayoutImpl::DropEmpty()
{
    std::erase_if(m_entries, [](const Entry& entry) { return !entry.layout && !entry.flagged; });
}

void CBlockLayoutImpl::RemoveParameterLayout(const char* parameterID)
{
    if (Entry* entry = Find(parameterID)) {
        entry->layout.reset();
        DropEmpty();
    }
}

IDatatypeLayout* CBlockLayoutImpl::CreateParameterLayout(const char* parameterID, const char* catalogID,
                                                         const char* classID)
{
    counted<IDatatypeLayout> created;
    if (!IsEmptyText(catalogID) && !IsEmptyText(classID))
        created.reset(PatchModelServices(GetKernelServices()).CreateDatatypeLayout(catalogID, classID));
    if (!created) {
        RemoveParameterLayout(parameterID);
        SetParameterFlag(parameterID, false);
        return nullptr;
    }
    Entry& entry = Made(parameterID);
    entry.layout = created;
    entry.flagged = false;
    return created.get();
}

IDatatypeLayout* CBlockLayoutImpl::GetParameterLayout(const char* parameterID)
{
    Entry* entry = Find(parameterID);
    return entry ? entry->layout.get() : nullptr;
}

const IDatatypeLayout* CBlockLayoutImpl::GetParameterLayout(const char* parameterID) const
{
    return const_cast<CBlockLayoutImpl*>(this)->GetParameterLayout(parameterID);
}

void CBlockLayoutImpl::SetParameterFlag(const char* parameterID, bool flag)
{
    if (flag) {
        Made(parameterID).flagged = true;
    } else if (Entry* entry = Find(parameterID)) {
        entry->flagged = false;
        DropEmpty();
    }
}

bool CBlockLayoutImpl::GetParameterFlag(const char* parameterID) const
{
    const Entry* entry = Find(parameterID);
    return entry && entry->flagged;
}

void CBlockLayoutImpl::RemoveAllParameterLayouts()
{
    for (Entry& entry : m_entries)
        entry.layout.reset();
    DropEmpty();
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
    const std::shared_ptr<const HBITMAP__> shown = ShareModuleBitmap(nullptr, resourceID);
    ReplaceBitmap(const_cast<HBITMAP>(shown.get()));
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
    for (const Entry& entry : m_entries)
        if (entry.layout)
            ids.insert(entry.id.str());
    return ids;
}

}  // namespace Qev
