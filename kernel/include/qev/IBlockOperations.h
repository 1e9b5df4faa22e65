#pragma once
// The operations of blocks and block signatures, over the bases that qev/IBlock.h
// declares. The operation order is fixed: catalog modules call these interfaces
// by position.
#include <cstdint>

#include "common/base/win32.h"
#include "common/drawing/canvas.h"
#include "qev/IBlock.h"
#include "qev/IDatatype.h"
#include "qev/IPinSignatures.h"

namespace Qev {

class IBlockSchedulingInfo;
class IClock;
class IEngineServices;
class IKernel;

// A width and a height in pixels.
struct SIZE {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

// What the block display window hands to a display block's drawing hooks.
using BlockCanvas = tqc::draw::CTQCanvas;
using BlockRect = tqc::draw::RectD;

// Commands carried to a block's own thread.
enum : std::int32_t {
    COMMAND_SET_PARAMETER = 1,
    COMMAND_BLOCK_LAYOUT_ACTION = 4,
};

class QEV_EXPORT ICommand : public tqc::I_ReferenceCountedClass {
public:
    virtual std::int32_t GetCommandType() const = 0;

protected:
    ~ICommand() = default;
};

class QEV_EXPORT ISetParamCommand : public ICommand {
public:
    virtual IParameterPinSignature* GetParameterSignature() = 0;
    virtual IDatatype* GetValue() = 0;

protected:
    ~ISetParamCommand() = default;
};

// A display action: code 0 HasCustomWindow ... 14 ReleaseDrawingResources.
class QEV_EXPORT IBlockLayoutActionCommand : public ICommand {
public:
    virtual std::int32_t GetAction() const = 0;
    virtual HWND GetWindow() const = 0;
    virtual void SetWindow(HWND window) = 0;
    virtual std::int32_t GetValue() const = 0;
    virtual BlockCanvas* GetCanvas() = 0;
    virtual const BlockRect& GetRect1() const = 0;
    virtual const BlockRect& GetRect2() const = 0;
    virtual std::int32_t GetAreaIndex() const = 0;
    virtual void SetDocumentSize(SIZE size) = 0;

protected:
    ~IBlockLayoutActionCommand() = default;
};

class QEV_EXPORT ICommandTarget {
public:
    virtual bool ExecuteCommand(ICommand* command) = 0;

protected:
    ~ICommandTarget() = default;
};

class QEV_EXPORT IEventSource {
public:
    virtual void SetEventSourceParent(IEventSource* parent) = 0;
    virtual IEventSource* GetEventSourceParent() = 0;
    virtual const IEventSource* GetEventSourceParent() const = 0;

protected:
    ~IEventSource() = default;
};

class QEV_EXPORT IAlarmTarget {
public:
    virtual void OnAlarm(TIME requested, TIME current, std::uint32_t alarmID, std::int64_t cookie) = 0;
    virtual void OnPeriodicAlarm(TIME tick, TIME current, TIME period, std::uint32_t alarmID,
                                 std::int64_t cookie) = 0;

protected:
    ~IAlarmTarget() = default;
};

// The operations of every block, in slot order after those of IObject.
class QEV_EXPORT IBlockOperations : public IBlock {
public:
    // Without a signature the block declares its pins; with one it takes the
    // stored signature, layout and private data.
    virtual void InitInstance(IBlockSignature* signature, IBlockLayout* layout, const char* privateData) = 0;
    virtual void DoneInstance() = 0;
    virtual IBlockSignature* GetSignature() = 0;
    virtual const IBlockSignature* GetSignature() const = 0;
    virtual IBlockLayout* GetLayout() = 0;
    virtual const IBlockLayout* GetLayout() const = 0;
    virtual ISerialize* GetPrivateData() = 0;
    virtual const ISerialize* GetPrivateData() const = 0;
    virtual IBlockSchedulingInfo* GetSchedulingInfo() = 0;
    virtual const IBlockSchedulingInfo* GetSchedulingInfo() const = 0;
    virtual bool GetBlockFlag() = 0;
    virtual bool Init(IClock* clock, IEngineServices* engineServices, std::int32_t a, std::int32_t b) = 0;
    virtual bool Check() = 0;
    virtual bool Start() = 0;
    virtual bool Execute() = 0;
    virtual void Stop() = 0;
    virtual void Done() = 0;
    virtual bool SetParameterValue(IParameterPinSignature* parameter, IDatatype* value) = 0;
    // True makes the block a display block.
    virtual bool IsOwnerDrawn() = 0;
    virtual bool HasDisplayWindow() = 0;
    virtual bool HasCustomWindow() = 0;
    virtual bool GetCustomWindowFlag() = 0;
    virtual HWND CreateCustomWindow(HWND parent) = 0;
    virtual void DestroyCustomWindow() = 0;
    virtual bool HasInfoWindow() = 0;
    virtual bool GetInfoWindowFlag() = 0;
    virtual HWND CreateInfoWindow(HWND parent) = 0;
    virtual void DestroyInfoWindow() = 0;
    // The default of the display parameter "kernel::window_docked".
    virtual bool GetOwnerDrawnFlag() = 0;
    virtual SIZE GetDocumentSize() = 0;
    virtual std::int32_t GetOwnerDrawnValue1() = 0;
    virtual std::int32_t GetOwnerDrawnValue2() = 0;
    virtual void OnOwnerDrawnAreaSize(std::int32_t width, std::int32_t height) = 0;
    virtual void OnOwnerDrawnAreaEvent(std::int32_t x, std::int32_t y, std::int32_t flags) = 0;
    virtual bool InvalidateDrawingResources(std::int32_t value) = 0;
    virtual void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& area, const BlockRect& update,
                                    std::int32_t areaIndex) = 0;
    virtual void DrawNCAreas(BlockCanvas* canvas, const BlockRect* areas, std::int32_t count,
                             std::int32_t value) = 0;
    virtual bool ReleaseDrawingResources() = 0;

protected:
    ~IBlockOperations() = default;
};

// The kernel's own blocks.
class QEV_EXPORT IKernelBlock : public IBlockOperations {
protected:
    ~IKernelBlock() = default;
};

// The complete pin declaration of one block instance.
class QEV_EXPORT IBlockSignatureOperations : public IBlockSignature {
public:
    // Declarations return the signature lent, without a reference.
    virtual IParameterPinSignature* AddParameter(const char* id, const char* typeCatalogID, const char* typeClassID,
                                                 const char* domainCatalogID, const char* domainClassID,
                                                 IDatatypeInitInfo* initInfo, std::int32_t groupIndex) = 0;
    virtual IParameterPinSignature* AddParameterEx(const char* id, const char* name, const char* description,
                                                   const char* typeCatalogID, const char* typeClassID,
                                                   const char* domainCatalogID, const char* domainClassID,
                                                   IDatatypeInitInfo* initInfo, std::int32_t groupIndex) = 0;
    // Non-null exactly when a pin was removed; only that may be relied on.
    virtual IParameterPinSignature* RemoveParameter(const char* id) = 0;
    virtual IInputPinSignature* AddInput(const char* id, const char* typeCatalogID, const char* typeClassID,
                                         bool requiredForInitialization, bool requiredForExecution, bool readWrite,
                                         std::int32_t groupIndex) = 0;
    virtual IInputPinSignature* AddInputEx(const char* id, const char* name, const char* description,
                                           const char* typeCatalogID, const char* typeClassID,
                                           bool requiredForInitialization, bool requiredForExecution,
                                           bool readWrite, std::int32_t groupIndex) = 0;
    virtual IInputPinSignature* AddInput(const char* id, const char* typeCatalogID, const char* typeClassID,
                                         bool required, bool readWrite, std::int32_t groupIndex) = 0;
    virtual IInputPinSignature* AddInputEx(const char* id, const char* name, const char* description,
                                           const char* typeCatalogID, const char* typeClassID, bool required,
                                           bool readWrite, std::int32_t groupIndex) = 0;
    virtual IInputPinSignature* RemoveInput(const char* id) = 0;
    virtual IOutputPinSignature* AddOutput(const char* id, const char* typeCatalogID, const char* typeClassID,
                                           const char* inPlaceID, const char* inheritedID,
                                           std::int32_t groupIndex) = 0;
    virtual IOutputPinSignature* AddOutputEx(const char* id, const char* name, const char* description,
                                             const char* typeCatalogID, const char* typeClassID,
                                             const char* inPlaceID, const char* inheritedID,
                                             std::int32_t groupIndex) = 0;
    virtual void SetOutputDatatype(const char* outputID, const char* catalogID, const char* classID) = 0;
    virtual IOutputPinSignature* RemoveOutput(const char* id) = 0;
    virtual void Clear() = 0;
    virtual IPinSignatureCollection<IInputPinSignature>* GetInputs() = 0;
    virtual const IPinSignatureCollection<IInputPinSignature>* GetInputs() const = 0;
    virtual IPinSignatureCollection<IOutputPinSignature>* GetOutputs() = 0;
    virtual const IPinSignatureCollection<IOutputPinSignature>* GetOutputs() const = 0;
    virtual IPinSignatureCollection<IParameterPinSignature>* GetParameters() = 0;
    virtual const IPinSignatureCollection<IParameterPinSignature>* GetParameters() const = 0;

    // The standard parameters, then the display parameters (null until a display
    // block joins a patch).
    virtual IParameterPinSignature* GetActiveTriggerParameter() = 0;
    virtual const IParameterPinSignature* GetActiveTriggerParameter() const = 0;
    virtual IParameterPinSignature* GetActiveStatusParameter() = 0;
    virtual const IParameterPinSignature* GetActiveStatusParameter() const = 0;
    virtual IParameterPinSignature* GetRunLevelParameter() = 0;
    virtual const IParameterPinSignature* GetRunLevelParameter() const = 0;
    virtual IParameterPinSignature* GetLogLevelParameter() = 0;
    virtual const IParameterPinSignature* GetLogLevelParameter() const = 0;
    virtual IParameterPinSignature* GetSyncInModeParameter() = 0;
    virtual const IParameterPinSignature* GetSyncInModeParameter() const = 0;
    virtual IParameterPinSignature* GetWindowTitleParameter() = 0;
    virtual const IParameterPinSignature* GetWindowTitleParameter() const = 0;
    virtual IParameterPinSignature* GetWindowRectXParameter() = 0;
    virtual const IParameterPinSignature* GetWindowRectXParameter() const = 0;
    virtual IParameterPinSignature* GetWindowRectYParameter() = 0;
    virtual const IParameterPinSignature* GetWindowRectYParameter() const = 0;
    virtual IParameterPinSignature* GetWindowRectWidthParameter() = 0;
    virtual const IParameterPinSignature* GetWindowRectWidthParameter() const = 0;
    virtual IParameterPinSignature* GetWindowRectHeightParameter() = 0;
    virtual const IParameterPinSignature* GetWindowRectHeightParameter() const = 0;
    virtual IParameterPinSignature* GetWindowDockedParameter() = 0;
    virtual const IParameterPinSignature* GetWindowDockedParameter() const = 0;
    virtual IParameterPinSignature* GetWindowFullScreenParameter() = 0;
    virtual const IParameterPinSignature* GetWindowFullScreenParameter() const = 0;
    virtual IParameterPinSignature* GetWindowFullScreenMonitorIndexParameter() = 0;
    virtual const IParameterPinSignature* GetWindowFullScreenMonitorIndexParameter() const = 0;
    virtual IParameterPinSignature* GetWindowZoomParameter() = 0;
    virtual const IParameterPinSignature* GetWindowZoomParameter() const = 0;
    virtual IParameterPinSignature* GetWindowKeepAspectRatioParameter() = 0;
    virtual const IParameterPinSignature* GetWindowKeepAspectRatioParameter() const = 0;
    virtual IParameterPinSignature* GetWindowHorizontalScrollPosParameter() = 0;
    virtual const IParameterPinSignature* GetWindowHorizontalScrollPosParameter() const = 0;
    virtual IParameterPinSignature* GetWindowVerticalScrollPosParameter() = 0;
    virtual const IParameterPinSignature* GetWindowVerticalScrollPosParameter() const = 0;
    virtual IParameterPinSignature* GetWindowTitleVisibleParameter() = 0;
    virtual const IParameterPinSignature* GetWindowTitleVisibleParameter() const = 0;
    virtual IParameterPinSignature* GetWindowRefreshRateModeParameter() = 0;
    virtual const IParameterPinSignature* GetWindowRefreshRateModeParameter() const = 0;
    virtual IParameterPinSignature* GetWindowRefreshRateMinIntervalParameter() = 0;
    virtual const IParameterPinSignature* GetWindowRefreshRateMinIntervalParameter() const = 0;
    virtual IParameterPinSignature* GetWindowRefreshRateMaxFrequencyParameter() = 0;
    virtual const IParameterPinSignature* GetWindowRefreshRateMaxFrequencyParameter() const = 0;
    virtual IParameterPinSignature* GetFitModeParameter() = 0;
    virtual const IParameterPinSignature* GetFitModeParameter() const = 0;

    // A standard or display id gives that parameter; any other id a user
    // parameter (the collection exception when unknown).
    virtual IParameterPinSignature* GetParameter(const char* id) = 0;
    virtual const IParameterPinSignature* GetParameter(const char* id) const = 0;
    virtual ISyncInPinSignature* GetSyncInSignature() = 0;
    virtual const ISyncInPinSignature* GetSyncInSignature() const = 0;
    virtual ISyncOutPinSignature* GetSyncOutSignature() = 0;
    virtual const ISyncOutPinSignature* GetSyncOutSignature() const = 0;
    // Whether pin names and descriptions live in the block class.
    virtual void SetClassTexts(bool classTexts) = 0;
    virtual bool GetClassTexts() const = 0;
    // Whether a stored signature holds parameter values alone: its block
    // was written without pins (by hand), and it takes the class's
    // signature with those values as what was meant, not as a signature of
    // an earlier version.
    virtual void SetValuesAlone(bool valuesAlone) = 0;
    virtual bool GetValuesAlone() const = 0;

protected:
    ~IBlockSignatureOperations() = default;
};

}  // namespace Qev
