// Whether an output may feed a pin: the datatype rule with converters and
// required interfaces.
#include "kernel/objects/remembered_cast.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev {

namespace {

const IObjectClassReferenceCollection* InterfacesOf(const IObjectClass* objectClass)
{
    const auto* datatypeClass = remembered_cast<const IDatatypeClass>(objectClass);
    return datatypeClass ? datatypeClass->GetInterfaces() : nullptr;
}

bool DeclaresInterfaces(const IObjectClass* objectClass)
{
    const IObjectClassReferenceCollection* interfaces = InterfacesOf(objectClass);
    return interfaces && interfaces->GetCount() > 0;
}

bool ImplementsAll(const IObjectClass* objectClass, const IObjectClassReferenceCollection* required)
{
    const IObjectClassReferenceCollection* interfaces = InterfacesOf(objectClass);
    return interfaces && interfaces->ContainsAll(required);
}

bool CanConvert(IKernelServices* services, const IObjectClass* source, const IObjectClass* target)
{
    return PatchModelServices(services).CanConvert(CatalogIDOf(services, source).c_str(), source->GetID(),
                                                   CatalogIDOf(services, target).c_str(), target->GetID());
}

// An input of a generic class that requires interfaces: some datatype class
// implementing them must be reachable from the source by conversion.
bool ReachesRequiredInterfaces(IKernelServices* services, IBlock* sourceBlock, const IObjectClass* source,
                               const IObjectClassReferenceCollection* required)
{
    if (ImplementsAll(source, required))
        return true;
    if (IsGenericClass(services, source))
        return remembered_cast<ISubpatchPinBlock>(sourceBlock) || !DeclaresInterfaces(source);
    IPatchModelServices& model = PatchModelServices(services);
    const std::int32_t count = model.GetDatatypeClassCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const IDatatypeClass* candidate = model.GetDatatypeClassAt(i);
        if (candidate && ImplementsAll(candidate, required) && CanConvert(services, source, candidate))
            return true;
    }
    return false;
}

}  // namespace

bool CBlockOutputPinImpl::CanLinkTo(IPin* target)
{
    IBlockPinSignature* signature = GetPinSignature();
    if (!signature)
        return false;
    IKernelServices* services = GetKernelServices();

    const IObjectClass* source = signature->GetDatatypeClass();
    const auto* output = remembered_cast<const IOutputPinSignature>(signature);
    if (output && (output->HasInPlaceId() || output->HasInheritedId())) {
        // The datatype follows an input: unknown until something feeds it.
        source = GetPatch() ? GetPatch()->ResolvePinDatatype(signature) : nullptr;
        if (!source)
            return true;
    }
    if (!source)
        return false;

    auto* targetPin = remembered_cast<IBlockPin>(target);
    if (!targetPin)
        return true;  // a patch pin: checked against the pins behind it
    IBlockPinSignature* targetSignature = targetPin->GetPinSignature();
    if (!targetSignature)
        return false;
    const auto* input = remembered_cast<const IInputPinSignature>(targetSignature);
    const auto* parameter = remembered_cast<const IParameterPinSignature>(targetSignature);
    if (!input && !parameter)
        return remembered_cast<const ISyncInPinSignature>(targetSignature) != nullptr;

    if (remembered_cast<ISubpatchParameterPinBlock>(GetBlock())) {
        if (!parameter)
            return false;
    } else if (parameter && !parameter->IsRunTime()) {
        return false;
    }

    // Only the generic class is a wildcard: no catalog of this system declares
    // open classes.
    const IObjectClass* targetClass = targetSignature->GetDatatypeClass();
    if (IsGenericClass(services, targetClass)) {
        if (!input)
            return true;
        const IObjectClassReferenceCollection* required = input->GetRequiredInterfaces();
        if (!required || required->GetCount() == 0)
            return true;
        return ReachesRequiredInterfaces(services, GetBlock(), source, required);
    }
    if (!targetClass)
        return false;
    if (IsGenericClass(services, source) || SameClass(services, source, targetClass))
        return true;
    return CanConvert(services, source, targetClass);
}

}  // namespace Qev
