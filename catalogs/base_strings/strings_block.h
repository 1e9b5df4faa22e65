#pragma once
// What every block of the strings catalog shares: the catalog block base with
// the catalog's reporting conventions and the stamping of outputs with the
// block clock's time.
//
// Reporting: a logic exception in Init becomes the error "Initialization
// failed\n" and Init fails; an exception of the kernel family in Execute is
// posted as an error with its description and the patch keeps running.
// Descriptions are posted as plain text, never as a format.
#include <cstdint>
#include <exception>
#include <string>

#include "kernel/objects/sdk_utilities.h"
#include "qev/IClock.h"
#include "qev/IException.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IList.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::strings {

inline constexpr const char* kKernel = "kernel";

class CStringsBlock : public CCatalogBlockImplBase {
public:
    explicit CStringsBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}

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
            scheduling->GetEventBasedActivationInfo()->SetInputActivation(input, true);
    }
    // Asks the engine for one activation now (nothing while no engine runs the block).
    void RequestActivation() { GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation(); }

    // The clock's current time on the output: the output has a new value.
    void Stamp(IDatatype* output) const { output->SetCreationTime(GetClock()->GetTime()); }

    void PostError(const char* text) { NotifyMessage(MESSAGE_LEVEL_ERROR, (std::string(text) + "\n").c_str()); }
    void PostWarning(const char* text) { NotifyMessage(MESSAGE_LEVEL_WARNING, text); }

    // Init under the catalog's rule: a logic exception fails it with "Initialization failed\n".
    // The formatters post another text (`failure`).
    template <class F>
    bool GuardInit(F&& init, const std::string& failure = "Initialization failed\n")
    {
        try {
            return init();
        } catch (const ILogicException&) {
            NotifyMessage(MESSAGE_LEVEL_ERROR, failure.c_str());
            return false;
        }
    }
    // Execute under the catalog's rule: an exception of the kernel family is
    // posted as an error and Execute answers `result`.
    template <class F>
    bool GuardExecute(F&& execute, bool result = true)
    {
        try {
            return execute();
        } catch (const IException& e) {
            PostError(e.GetDescription());
            return result;
        }
    }
    // The formatters' and converters' rule: an exception of the family E is
    // posted with its description as it stands, and the hook answers `result`.
    template <class E, class F>
    bool GuardPlain(F&& hook, bool result)
    {
        try {
            return hook();
        } catch (const E& e) {
            NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
            return result;
        }
    }
    // The same for hooks that also catch standard exceptions (their message).
    template <class F>
    bool GuardExecuteAll(F&& execute)
    {
        try {
            return execute();
        } catch (const IException& e) {
            PostError(e.GetDescription());
        } catch (const std::exception& e) {
            PostError(e.what());
        }
        return true;
    }

    // A new kernel string, and an init info of a kernel class as a T; a logic
    // exception when the kernel cannot make them.
    counted<IString> NewString()
    {
        counted<IString> created = CreateDatatypeAs<IString>(GetKernelServices(), kKernel, "string");
        if (!created)
            throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
        return created;
    }
    template <class T>
    counted<T> NewInitInfo(const char* classID)
    {
        counted<T> created = CreateDatatypeInitInfoAs<T>(GetKernelServices(), kKernel, classID);
        if (!created)
            throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype init info.\n");
        return created;
    }
    // The init info of a list of kernel strings.
    counted<IListInitInfo> StringListInitInfo()
    {
        counted<IListInitInfo> info = NewInitInfo<IListInitInfo>("list");
        info->SetCatalogID(kKernel);
        info->SetClassID("string");
        return info;
    }

    // Declarations of the common kinds of parameter, each returning its datatype
    // with the default value set.
    IString* RegisterStringParameter(pin_info info, const char* value)
    {
        RegisterParameter(info.type_catalog_id(kKernel).type_class_id("string"));
        IString* parameter = GetParameterDatatype<IString>(info.get_id());
        parameter->SetValue(value);
        return parameter;
    }
    IInt* RegisterIntParameter(const pin_info& info, std::int32_t value)
    {
        pin_info typed(info);
        if (typed.get_type_class_id()[0] == '\0')
            typed.type_catalog_id(kKernel).type_class_id("int");
        RegisterParameter(typed);
        IInt* parameter = GetParameterDatatype<IInt>(typed.get_id());
        parameter->SetValue(value);
        return parameter;
    }
    IBool* RegisterBoolParameter(pin_info info, bool value)
    {
        RegisterParameter(info.type_catalog_id(kKernel).type_class_id("bool"));
        IBool* parameter = GetParameterDatatype<IBool>(info.get_id());
        parameter->SetValue(value);
        return parameter;
    }
    // An input or output of a kernel datatype.
    IInputPinSignature* RegisterKernelInput(pin_info info, const char* classID)
    {
        return RegisterInput(info.type_catalog_id(kKernel).type_class_id(classID));
    }
    IOutputPinSignature* RegisterKernelOutput(pin_info info, const char* classID)
    {
        return RegisterOutput(info.type_catalog_id(kKernel).type_class_id(classID));
    }
};

}  // namespace Qev::strings
