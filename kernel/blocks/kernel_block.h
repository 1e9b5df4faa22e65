#pragma once
// What the kernel's own blocks share: the kernel block base with the few
// helpers that every block of this folder uses (clock time, activation now,
// bitmap changes, event-based set-up).
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/block_impl_base.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IClock.h"
#include "qev/IDatatype.h"
#include "qev/IPatchModelServices.h"

namespace Qev {

// Kernel events that blocks of this folder subscribe to.
inline constexpr const char* kKernelCatalogID = "kernel";
inline constexpr const char* kPatchStartEvent = "patch-start";
inline constexpr const char* kClockTickEvent = "clock-tick";

// printf-style formatting of pin ids, pin texts and messages, cut at 512 bytes.
template <class... Args>
std::string Formatted(const char* format, Args... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// a + b, held at the ends of the time range instead of wrapping around.
inline TIME SaturatingAdd(TIME a, TIME b)
{
    TIME sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<TIME>::max() : std::numeric_limits<TIME>::min();
}

// A new datatype of the source's class, initialised with its init info
// (reference count 0): a default value of the same shape.
inline IDatatype* CreateDatatypeLike(IKernelServices* services, IDatatype* source)
{
    return NewDatatypeOfClass(services, source->GetClass(), source->GetInitInfo());
}

// The same, holding the source's value and time attributes.
inline IDatatype* CloneOf(IKernelServices* services, IDatatype* source)
{
    IDatatype* clone = CreateDatatypeLike(services, source);
    try {
        CopyDatatype(clone, source);
    } catch (...) {
        clone->Destroy();
        throw;
    }
    return clone;
}

// Whether the engine flagged a new value on the input since the block last ran.
inline bool HasNewValue(IInputPinSignature* input)
{
    const auto* pin = dynamic_cast<const CBlockInputPinImpl*>(input->GetPin());
    return pin && pin->IsChanged();
}

class CKernelBlock : public CKernelBlockImplBase<IKernelBlock> {
public:
    CKernelBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlockImplBase(context, kernel) {}

protected:
    // Asks the engine for an activation now; no effect while the patch is stopped.
    void RequestActivationNow()
    {
        GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
    }

    // Event-based activation triggered by the given inputs.
    void ActivateOnInputs(std::initializer_list<const char*> inputIDs)
    {
        IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        scheduling->SetEventBasedActivation(true);
        for (const char* id : inputIDs)
            scheduling->GetEventBasedActivationInfo()->SetInputActivation(id, true);
    }
    void SetTriggeringInput(const char* inputID, bool on)
    {
        GetSchedulingInfo()->GetEventBasedActivationInfo()->SetInputActivation(inputID, on);
    }

    // Event-based activation on every clock tick, or once at patch start.
    void ActivateOnTickOrStart(bool everyTick)
    {
        IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        scheduling->SetEventBasedActivation(true);
        IEventBasedActivationInfo* events = scheduling->GetEventBasedActivationInfo();
        events->AddKernelEvent(kKernelCatalogID, everyTick ? kClockTickEvent : kPatchStartEvent);
        events->RemoveKernelEvent(kKernelCatalogID, everyTick ? kPatchStartEvent : kClockTickEvent);
    }

    // Runs the step; a kernel exception is posted as an Error and gives false.
    template <class F>
    bool ReportingErrors(F&& step)
    {
        try {
            step();
            return true;
        } catch (const IException& e) {
            NotifyError("%s", e.GetDescription());
            return false;
        }
    }

    // The same, and a standard exception likewise with its text.
    template <class F>
    bool ReportingAllErrors(F&& step)
    {
        try {
            return ReportingErrors(std::forward<F>(step));
        } catch (const std::exception& e) {
            NotifyError("%s", e.what());
            return false;
        }
    }

    // Tells the views that a parameter has a new value set by the block itself.
    void FireParameterValueChanged(IParameterPinSignature* parameter)
    {
        if (auto* events = dynamic_cast<IPatchModelEvents*>(GetEventDispatcher()))
            events->FireParameterValueChanged(this, parameter, parameter->GetDatatype());
    }

    // Shows a bitmap resource of the kernel library and tells the views.
    void ShowBitmap(std::uint32_t resourceID)
    {
        SetBlockBitmap(resourceID);
        NotifyBitmapChanged();
    }
};

// The kernel's blocks derive from CKernelBlockImplBase<IKernelBlock>, made
// in kernel_block.cpp.
QEV_BLOCK_BASE_INSTANCES(extern, IKernelBlock);
extern template class CKernelBlockImplBase<IKernelBlock>;

}  // namespace Qev
