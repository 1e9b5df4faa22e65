#include "kernel/objects/pin_helpers.h"

#include <exception>

namespace Qev {

namespace {

// Whether the pin has one of the five concrete pin interfaces.
bool IsConcrete(const IBlockPin* pin)
{
    return pin && (dynamic_cast<const IInputPin*>(pin) || dynamic_cast<const IOutputPin*>(pin) ||
                   dynamic_cast<const IParameterPin*>(pin) || dynamic_cast<const ISyncInPin*>(pin) ||
                   dynamic_cast<const ISyncOutPin*>(pin));
}

}  // namespace

IBlockPin* GetConcreteBlockPin(IBlockPin* pin)
{
    try {
        if (!IsConcrete(pin))
            return nullptr;
        pin->AddRef();
        return pin;
    } catch (const std::exception&) {
        return nullptr;
    }
}

const IBlockPin* GetConcreteBlockPin(const IBlockPin* pin)
{
    return GetConcreteBlockPin(const_cast<IBlockPin*>(pin));
}

IBlockPinSignature* GetBlockPinSignature(IBlockPin* pin) { return IsConcrete(pin) ? pin->GetPinSignature() : nullptr; }

const IBlockPinSignature* GetBlockPinSignature(const IBlockPin* pin)
{
    return IsConcrete(pin) ? pin->GetPinSignature() : nullptr;
}

}  // namespace Qev
