#pragma once
// Helpers shared by the operation blocks: the "op_type" parameter with its
// combo of operations, and the checks of stored signatures.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kernel/objects/pin_info.h"
#include "qev/IBlock.h"
#include "qev/IPinSignatures.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// One operation of an "op_type" combo: its item text and the bitmap the block
// shows while it is selected.
struct operation_item {
    const char* text;
    std::uint32_t bitmap;
};

// A pin of the kernel datatype class with its texts.
pin_info KernelPin(const char* id, const char* name, const char* description, const char* classID);

// An int parameter with a combo of the item texts (its domain is set on the
// registered parameter by ComboDatatype or SetOperationDomain).
pin_info ComboPin(const char* id, const char* name, const char* description, const std::vector<std::string>& items);

// The int datatype of a registered combo parameter, whose domain becomes 0 ... count - 1.
IInt* ComboDatatype(IParameterPinSignature* parameter, int count);

// An int parameter with a combo of the items and the domain 0 ... count - 1.
pin_info OperationParameter(const char* id, const char* name, const char* description,
                            std::span<const operation_item> items);

// Sets the parameter's int domain to 0 ... count - 1, inclusive bounds. The
// block base reads the exclusive bound of a pin description as "no bound", so
// the combo's domain is set here, on the registered parameter.
void SetOperationDomain(IParameterPinSignature* parameter, int count);

constexpr bool IsOperation(std::int32_t value, int count) { return value >= 0 && value < count; }

// Throws the logic exception unless the parameter has a combo layout of exactly
// `count` items (the cast exception when its layout is of another kind).
void RequireComboItems(IBlockLayout* layout, const char* parameterID, int count);

// Throws the collection exception unless the input requires ("kernel", interfaceID).
void RequireInterface(IInputPinSignature* input, const char* interfaceID);

}  // namespace Qev
