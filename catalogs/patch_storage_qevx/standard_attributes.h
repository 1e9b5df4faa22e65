#pragma once
// The Block attributes that carry a block's standard parameters: the run-time
// attributes of every block and the window attributes of display blocks.
#include <span>
#include <string>

#include "kernel/patch/block_signature_impl.h"
#include "qev/IBlockOperations.h"

namespace Qev::qevx {

enum class ValueKind { Bool, Int, Double, Text, Time };

struct StandardAttribute {
    const char* name;
    IParameterPinSignature* (IBlockSignatureOperations::*parameter)();
    ValueKind kind;
    // The value that the kernel's signature holds without the parameter
    // (Count for the window attributes).
    StandardParameter held = StandardParameter::Count;
};

// "active", "sync-in_mode", "run_level", "log_info".
std::span<const StandardAttribute> RunTimeAttributes();
// The seventeen "window_" attributes, in the order they are written.
std::span<const StandardAttribute> WindowAttributes();

// The text of the parameter's value; a value of another type throws the cast
// exception.
std::string StandardValueText(IParameterPinSignature* parameter, ValueKind kind);

// Sets the value from the text: bool "1" or "0"; int decimal, else a decimal
// number truncated toward zero; double a decimal number or the words "nan" and
// "infinity", else 0; time a decimal 64-bit integer. Other texts throw.
void SetStandardValue(IParameterPinSignature* parameter, ValueKind kind, const std::string& text);

// The same for the attribute's parameter of a block signature: a value that the
// kernel's signature holds is read or set without making the parameter. False
// (nothing written or read) when the signature has no such parameter.
bool StandardValueText(IBlockSignatureOperations& signature, const StandardAttribute& attribute, std::string& text);
bool SetStandardValue(IBlockSignatureOperations& signature, const StandardAttribute& attribute,
                      const std::string& text);

}  // namespace Qev::qevx
