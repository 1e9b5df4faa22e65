#pragma once
// The base of every block that a catalog module contributes. It is the block
// base of the kernel's own blocks (kernel/patch/block_impl_base.h), compiled
// into the module: the same life-cycle wrappers, traces, error guards, repeat
// filter, parameter registration and changes, commands, display hooks and
// property sets. A catalog block derives from CCatalogBlockImplBase, declares
// its pins in InitSignature and overrides the hooks it needs:
//
//   class CScaleBlock : public Qev::CCatalogBlockImplBase {
//   public:
//       explicit CScaleBlock(const Qev::OBJECT_CREATIONCTX* context)
//           : Qev::CCatalogBlockImplBase(context) {}
//   protected:
//       void InitSignature() override;
//       bool OnExecute() override;
//   };
//
// The life hooks are OnInit, OnCheck, OnStart, OnExecute, OnStop and OnDone.
// CCatalogBlock adds the helpers most catalog blocks use: activation settings
// and the creation of datatypes and init infos; outputs are stamped with the
// block base's Stamp (the time of the engine's pass).
#include <cstdarg>
#include <cstdio>
#include <string>
#include <exception>
#include <initializer_list>
#include <utility>

#include "kernel/patch/block_impl_base.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IClock.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace sdk_detail {
// The picture a block of the class shows for the module's bitmap `id` while
// it runs, as a new handle (null when the module has no such bitmap): the
// class's own picture as its catalog shows it; an icon of the module that no
// class shows as its own stands for a state of the block, drawn as the
// class's picture (with the letters its catalog shows) with the state's mark
// (DrawStateBitmap, sdk/class_bitmaps.h); any other bitmap as it is.
HBITMAP LoadBlockStatePicture(std::uint32_t id, const IObjectClass* blockClass);
}  // namespace sdk_detail

using CCatalogBlockImplBase = CBlockImplBase<IBlockOperations>;

class CCatalogBlock : public CCatalogBlockImplBase {
public:
    explicit CCatalogBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}

    // Shows the module's bitmap as the block's picture while it runs; an icon
    // of the module that no class shows as its own stands for a state of the
    // block, shown as the class's picture with the state's mark
    // (sdk_detail::LoadBlockStatePicture).
    void SetBlockBitmap(std::uint32_t resourceID)
    {
        auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout());
        if (!layout)
            return;
        HBITMAP shown = sdk_detail::LoadBlockStatePicture(resourceID, GetClass());
        layout->SetBitmap(shown);
        DeleteBitmap(shown);
    }

    // A printf-style block message at level 1 (Message).
    void NotifyInfo(const char* format, ...) QEV_PRINTF_FORMAT(2, 3)
    {
        std::va_list args;
        va_start(args, format);
        std::va_list measured;
        va_copy(measured, args);
        const int length = std::vsnprintf(nullptr, 0, format, measured);
        va_end(measured);
        std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
        if (length > 0)
            std::vsnprintf(text.data(), text.size() + 1, format, args);
        va_end(args);
        NotifyMessage(MESSAGE_LEVEL_MESSAGE, text.c_str());
    }

protected:
    // Event-based activation by the inputs named (and on-request activation
    // when asked for).
    void ActivateOn(std::initializer_list<const char*> inputs, bool onRequest = false)
    {
        IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        scheduling->SetEventBasedActivation(true);
        if (onRequest)
            scheduling->SetOnRequestActivation(true);
        for (const char* input : inputs)
            SetActivatingInput(input, true);
    }
    // Adds the input to the inputs whose new value activates the block (or
    // takes it out of them); event-based activation must be on.
    void SetActivatingInput(const char* id, bool activates)
    {
        GetSchedulingInfo()->GetEventBasedActivationInfo()->SetInputActivation(id, activates);
    }
    // Asks the engine for one activation now (nothing while no engine runs
    // the block); on-request activation must be on.
    void RequestActivation()
    {
        GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
    }

    // The parameter's signature, or null when the block has none of that id
    // (a stored signature of an older version, say); never throws.
    IParameterPinSignature* FindParameterSignature(const char* id) const
    {
        try {
            auto* parameters = Signature().GetParameters();
            return parameters->Contains(id) ? parameters->GetItem(id) : nullptr;
        } catch (const IException&) {
        } catch (const std::exception&) {
        }
        return nullptr;
    }
    // The parameter's datatype as a T, or null when the block has no such
    // parameter or its datatype is not a T (a stored signature of an older
    // version, say).
    template <class T>
    T* FindParameterDatatype(const char* id) const
    {
        try {
            auto* parameters = Signature().GetParameters();
            return parameters->Contains(id) ? dynamic_cast<T*>(parameters->GetItem(id)->GetDatatype()) : nullptr;
        } catch (const IException&) {
        } catch (const std::exception&) {
        }
        return nullptr;
    }

    // Sets the parameter's enabled flag (the editors grey a parameter that is
    // not enabled) and tells them.
    void EnableParameter(const char* id, bool enabled)
    {
        GetParameterSignature(id)->SetEnabled(enabled);
        if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
            events->FireParameterEnabled(this, id, enabled);
    }

    // A new datatype, and a new init info of a datatype class, as a T; a
    // logic exception when the kernel cannot make them.
    template <class T>
    counted<T> NewDatatype(const char* catalogID, const char* classID)
    {
        counted<T> created = CreateDatatypeAs<T>(this->GetKernelServices(), catalogID, classID);
        if (!created)
            throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
        return created;
    }
    template <class T>
    counted<T> NewInitInfo(const char* catalogID, const char* classID)
    {
        counted<T> created = CreateDatatypeInitInfoAs<T>(this->GetKernelServices(), catalogID, classID);
        if (!created)
            throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype init info.\n");
        return created;
    }

    // Declares a parameter, of the kernel class named unless its description
    // already has a type (a combo or a domain that sets one), and returns its
    // datatype as a T with the value set. The datatype lives as long as the
    // parameter.
    template <class T, class V>
    T* RegisterKernelParameter(pin_info info, const char* classID, const V& value)
    {
        if (info.get_type_class_id()[0] == '\0')
            info.type_catalog_id("kernel").type_class_id(classID);
        RegisterParameter(info);
        T* parameter = GetParameterDatatype<T>(info.get_id());
        parameter->SetValue(value);
        return parameter;
    }
    IInt* RegisterIntParameter(const pin_info& info, std::int32_t value)
    {
        return RegisterKernelParameter<IInt>(info, "int", value);
    }
    IDouble* RegisterDoubleParameter(const pin_info& info, double value)
    {
        return RegisterKernelParameter<IDouble>(info, "double", value);
    }
    IBool* RegisterBoolParameter(const pin_info& info, bool value)
    {
        return RegisterKernelParameter<IBool>(info, "bool", value);
    }
    IString* RegisterStringParameter(const pin_info& info, const char* value)
    {
        return RegisterKernelParameter<IString>(info, "string", value);
    }
    // An input or output of a kernel datatype.
    IInputPinSignature* RegisterKernelInput(pin_info info, const char* classID)
    {
        return RegisterInput(info.type_catalog_id("kernel").type_class_id(classID));
    }
    IOutputPinSignature* RegisterKernelOutput(pin_info info, const char* classID)
    {
        return RegisterOutput(info.type_catalog_id("kernel").type_class_id(classID));
    }
};

// Runs a hook of the block; an exception of the kernel family is posted as a
// Debug message with its description and the hook answers `onException`.
template <class F>
bool PostingAsDebug(CCatalogBlock& block, F&& hook, bool onException)
{
    try {
        return std::forward<F>(hook)();
    } catch (const IException& e) {
        block.NotifyDebug("%s", e.GetDescription());
        return onException;
    }
}

}  // namespace Qev
