#include "tools/query/block_pins.h"

#include <stdexcept>

#include "qev/IBlockLayoutOperations.h"
#include "qev/ICatalog.h"

namespace Qev::query {

std::string Text(const char* text) { return text != nullptr ? text : ""; }

IBlockSignatureOperations& SignatureOf(IBlock& block)
{
    auto* operations = dynamic_cast<IBlockOperations*>(&block);
    auto* signature =
        operations != nullptr ? dynamic_cast<IBlockSignatureOperations*>(operations->GetSignature()) : nullptr;
    if (signature == nullptr)
        throw std::runtime_error("The block has no signature");
    return *signature;
}

IDatatypeLayout* ParameterLayoutOf(IBlock& block, const char* parameterID)
{
    auto* operations = dynamic_cast<IBlockOperations*>(&block);
    auto* layout = operations != nullptr ? dynamic_cast<IBlockLayoutOperations*>(operations->GetLayout()) : nullptr;
    return layout != nullptr ? layout->GetParameterLayout(parameterID) : nullptr;
}

pin_type TypeOf(IPinSignature& pin)
{
    pin_type type;
    if (IObjectClass* datatype = pin.GetDatatypeClass()) {
        type.classID = Text(datatype->GetID());
        type.className = Text(datatype->GetName());
        if (ICatalog* catalog = datatype->GetCatalog()) {
            type.catalogID = Text(catalog->GetID());
            type.catalogName = Text(catalog->GetName());
        }
    }
    return type;
}

input_requirement RequirementOf(const IInputPinSignature& input)
{
    return {input.IsRequired() || input.IsRequiredForInitialization(),
            input.IsRequired() || input.IsRequiredForExecution()};
}

bool IntervalText(const IDatatypeDomain* domain, std::string& text)
{
    const auto* interval = dynamic_cast<const IIntDomain*>(domain);
    if (interval == nullptr)
        return false;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t minimumKind = 0;
    std::int32_t maximumKind = 0;
    interval->GetBounds(&minimum, &minimumKind, &maximum, &maximumKind);
    text = interval->HasMin() ? (interval->IsMinInclusive() ? "[ " : "( ") + std::to_string(minimum) + ", "
                              : "( -infinity, ";
    text += interval->HasMax() ? std::to_string(maximum) + (interval->IsMaxInclusive() ? " ]" : " )")
                               : "+infinity )";
    return true;
}

}  // namespace Qev::query
