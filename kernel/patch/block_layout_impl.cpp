#include "kernel/patch/block_layout_impl.h"

#include "kernel/objects/module_bitmaps.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

namespace {

IBlockOperations* CheckedBlock(IBlock* block)
{
    if (!block)
        throw CLogicExceptionImpl("Null pointer to block.\n");
    return CheckCastResult(dynamic_cast<IBlockOperations*>(block));
}

}  // namespace

CBlockLayoutImpl::CBlockLayoutImpl(IBlock* block)
    : CObjectImpl(CheckedBlock(block)->GetKernelServices(), nullptr), m_block(CheckedBlock(block))
{
}

CBlockLayoutImpl::~CBlockLayoutImpl() { ReplaceBitmap(nullptr); }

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
    DeleteBitmap(m_bitmap);
    m_bitmap = bitmap;
}

void CBlockLayoutImpl::SetBitmap(HBITMAP bitmap) { ReplaceBitmap(bitmap ? new HBITMAP__{bitmap->picture} : nullptr); }

void CBlockLayoutImpl::LoadBitmapResource(std::uint32_t resourceID)
{
    ReplaceBitmap(nullptr);
    ReplaceBitmap(LoadModuleBitmap(nullptr, resourceID));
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
