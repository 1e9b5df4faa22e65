#pragma once
// What the writers read of an instantiated block: its pin collections, the
// texts of each pin's datatype class, the requirement of an input, and the
// interval of an integer domain.
#include <string>

#include "qev/IBlockOperations.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IPinSignatures.h"

namespace Qev::query {

// The signature of a block instance. Throws std::runtime_error when the
// block gives none.
IBlockSignatureOperations& SignatureOf(IBlock& block);
// The layout a block holds for a parameter; null when there is none.
IDatatypeLayout* ParameterLayoutOf(IBlock& block, const char* parameterID);

// The datatype class of a pin, and its catalog, as texts (empty when absent).
struct pin_type {
    std::string catalogID;
    std::string catalogName;
    std::string classID;
    std::string className;
};
pin_type TypeOf(IPinSignature& pin);

std::string Text(const char* text);

struct input_requirement {
    bool initialization = false;
    bool execution = false;
};
input_requirement RequirementOf(const IInputPinSignature& input);

// "[ 0, 100 )", "( -infinity, 10 ]", ...: the interval of an integer domain;
// false (and no text) for any other domain.
bool IntervalText(const IDatatypeDomain* domain, std::string& text);

}  // namespace Qev::query
