#pragma once
// The block layout: editing layouts per parameter, flagged parameters, the
// block's bitmap, and the display layout that forwards drawing to the block.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/text/shared_text.h"

#include "kernel/objects/made_on_first_use.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/pool_allocator.h"
#include "kernel/objects/small_object_pool.h"
#include "kernel/patch/counted.h"
#include "qev/IBlockLayoutOperations.h"

namespace Qev {

class CBlockLayoutImpl;

class CBlockDisplayLayoutImpl : public CObjectImpl<IBlockDisplayLayout, IObjectClass> {
public:
    CBlockDisplayLayoutImpl(IKernelServices* services, CBlockLayoutImpl* layout, IBlockOperations* block)
        : CObjectImpl(services, nullptr), m_layout(layout), m_block(block)
    {
    }

    bool GetOwnerDrawnFlag() override { return m_block->GetOwnerDrawnFlag(); }
    SIZE GetDocumentSize() override { return m_block->GetDocumentSize(); }
    std::int32_t GetOwnerDrawnValue1() override { return m_block->GetOwnerDrawnValue1(); }
    std::int32_t GetOwnerDrawnValue2() override { return m_block->GetOwnerDrawnValue2(); }
    void OnOwnerDrawnAreaSize(std::int32_t width, std::int32_t height) override
    {
        m_block->OnOwnerDrawnAreaSize(width, height);
    }
    void OnOwnerDrawnAreaEvent(std::int32_t x, std::int32_t y, std::int32_t flags) override
    {
        m_block->OnOwnerDrawnAreaEvent(x, y, flags);
    }
    bool InvalidateDrawingResources(std::int32_t value) override { return m_block->InvalidateDrawingResources(value); }
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& area, const BlockRect& update,
                            std::int32_t areaIndex) override
    {
        m_block->DrawOwnerDrawnArea(canvas, area, update, areaIndex);
    }
    void DrawNCAreas(BlockCanvas* canvas, const BlockRect* areas, std::int32_t count, std::int32_t value) override
    {
        m_block->DrawNCAreas(canvas, areas, count, value);
    }
    bool ReleaseDrawingResources() override { return m_block->ReleaseDrawingResources(); }

    CBlockLayoutImpl* GetBlockLayout() const { return m_layout; }

private:
    CBlockLayoutImpl* m_layout;
    IBlockOperations* m_block;
};

class CBlockLayoutInterfaces : public IBlockLayoutOperations, public IEventSource {
protected:
    ~CBlockLayoutInterfaces() = default;
};

class CBlockLayoutImpl : public CObjectImpl<CBlockLayoutInterfaces, IObjectClass> {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    explicit CBlockLayoutImpl(IBlock* block);
    ~CBlockLayoutImpl() override;

    void RemoveParameterLayout(const char* parameterID) override;
    IDatatypeLayout* CreateParameterLayout(const char* parameterID, const char* catalogID,
                                           const char* classID) override;
    IDatatypeLayout* GetParameterLayout(const char* parameterID) override;
    const IDatatypeLayout* GetParameterLayout(const char* parameterID) const override;
    void SetParameterFlag(const char* parameterID, bool flag) override;
    bool GetParameterFlag(const char* parameterID) const override;
    void RemoveAllParameterLayouts() override;
    IBlock* GetBlock() override { return m_block; }
    const IBlock* GetBlock() const override { return m_block; }
    void SetBitmap(HBITMAP bitmap) override;
    HBITMAP GetBitmap() const override { return m_bitmap.get(); }
    bool HasDisplayWindow() override { return m_block->HasDisplayWindow(); }
    IBlockDisplayLayout* GetBlockDisplayLayout() override;
    const IBlockDisplayLayout* GetBlockDisplayLayout() const override;
    bool HasCustomWindow() override { return m_block->HasCustomWindow(); }
    bool GetCustomWindowFlag() override { return m_block->GetCustomWindowFlag(); }
    HWND CreateCustomWindow(HWND parent) override { return m_block->CreateCustomWindow(parent); }
    void DestroyCustomWindow() override { m_block->DestroyCustomWindow(); }
    bool HasInfoWindow() override { return m_block->HasInfoWindow(); }
    bool GetInfoWindowFlag() override { return m_block->GetInfoWindowFlag(); }
    HWND CreateInfoWindow(HWND parent) override { return m_block->CreateInfoWindow(parent); }
    void DestroyInfoWindow() override { m_block->DestroyInfoWindow(); }

    void SetEventSourceParent(IEventSource* parent) override { m_eventSourceParent = parent; }
    IEventSource* GetEventSourceParent() override { return m_eventSourceParent; }
    const IEventSource* GetEventSourceParent() const override { return m_eventSourceParent; }

    // Replaces the bitmap by the bitmap resource of the module.
    void LoadBitmapResource(std::uint32_t resourceID);
    bool IsDisplayBlock() const { return m_block->IsOwnerDrawn(); }
    // The parameter ids that have a layout, in order.
    std::set<std::string> GetLayoutParameterIDs() const;

private:
    // A parameter that has a layout, a flag or both: a block has a few, the
    // same ids in every block of its class.
    struct Entry {
        tqc::shared_text id;
        counted<IDatatypeLayout> layout;
        bool flagged = false;
    };
    // The parameter's entry, or null.
    Entry* Find(const char* parameterID);
    const Entry* Find(const char* parameterID) const;
    // The parameter's entry, made when missing.
    Entry& Made(const char* parameterID);
    // Drops the entries that hold neither a layout nor a flag.
    void DropEmpty();
    // Shows the picture of the bitmap, which the caller still owns (null: none).
    void ReplaceBitmap(HBITMAP bitmap);

    IBlockOperations* m_block;
    std::vector<Entry, detail::pool_allocator<Entry>> m_entries;
    // Shared with the layouts that show the same picture; never changed in place.
    std::shared_ptr<HBITMAP__> m_bitmap;
    // Made when a display block is first asked for it.
    detail::made_on_first_use<CBlockDisplayLayoutImpl> m_displayLayout;
    IEventSource* m_eventSourceParent = nullptr;
};

}  // namespace Qev
