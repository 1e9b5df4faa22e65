#pragma once
// The user-interface description of a block beyond its signature: editing
// layouts per parameter, flagged parameters, the bitmap and the display layout
// through which the block display window drives a display block. The operation
// order is fixed: catalog modules call these interfaces by position.
#include <cstdint>

#include "qev/IBlockOperations.h"

namespace Qev {

// The drawing side of a display block, forwarded to the block.
class QEV_EXPORT IBlockDisplayLayout : public IObject {
public:
    virtual bool GetOwnerDrawnFlag() = 0;
    virtual SIZE GetDocumentSize() = 0;
    virtual std::int32_t GetOwnerDrawnValue1() = 0;
    virtual std::int32_t GetOwnerDrawnValue2() = 0;
    virtual void OnOwnerDrawnAreaSize(std::int32_t width, std::int32_t height) = 0;
    // Mouse input at a document point; flags are the key state with 0x100
    // (button down), 0x200 (button up) or 0x400 (move) added.
    virtual void OnOwnerDrawnAreaEvent(std::int32_t x, std::int32_t y, std::int32_t flags) = 0;
    virtual bool InvalidateDrawingResources(std::int32_t value) = 0;
    virtual void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& area, const BlockRect& update,
                                    std::int32_t areaIndex) = 0;
    virtual void DrawNCAreas(BlockCanvas* canvas, const BlockRect* areas, std::int32_t count,
                             std::int32_t value) = 0;
    virtual bool ReleaseDrawingResources() = 0;

protected:
    ~IBlockDisplayLayout() = default;
};

class QEV_EXPORT IBlockLayoutOperations : public IBlockLayout {
public:
    virtual void RemoveParameterLayout(const char* parameterID) = 0;
    // A new layout of the class for the parameter (lent), or null when either id
    // is empty; any earlier layout of the parameter goes, and so does its flag.
    virtual IDatatypeLayout* CreateParameterLayout(const char* parameterID, const char* catalogID,
                                                   const char* classID) = 0;
    virtual IDatatypeLayout* GetParameterLayout(const char* parameterID) = 0;
    virtual const IDatatypeLayout* GetParameterLayout(const char* parameterID) const = 0;
    virtual void SetParameterFlag(const char* parameterID, bool flag) = 0;
    virtual bool GetParameterFlag(const char* parameterID) const = 0;
    // Also deletes the bitmap; the flagged ids stay.
    virtual void RemoveAllParameterLayouts() = 0;
    virtual IBlock* GetBlock() = 0;
    virtual const IBlock* GetBlock() const = 0;
    // Keeps a copy; the caller keeps its own bitmap.
    virtual void SetBitmap(HBITMAP bitmap) = 0;
    virtual HBITMAP GetBitmap() const = 0;
    virtual bool HasDisplayWindow() = 0;
    // Null unless the block is a display block.
    virtual IBlockDisplayLayout* GetBlockDisplayLayout() = 0;
    virtual const IBlockDisplayLayout* GetBlockDisplayLayout() const = 0;
    virtual bool HasCustomWindow() = 0;
    virtual bool GetCustomWindowFlag() = 0;
    virtual HWND CreateCustomWindow(HWND parent) = 0;
    virtual void DestroyCustomWindow() = 0;
    virtual bool HasInfoWindow() = 0;
    virtual bool GetInfoWindowFlag() = 0;
    virtual HWND CreateInfoWindow(HWND parent) = 0;
    virtual void DestroyInfoWindow() = 0;

protected:
    ~IBlockLayoutOperations() = default;
};

}  // namespace Qev
