#pragma once
// What a remote set of a parameter must pass before it is applied, so that a
// change refused is refused to the client that asked for it, with why, as
// the editor's property bar is told at once: the checks the block base
// applies to every change (a design-time parameter while the patch runs, a
// run-time one while it does not, a shape that must not change, the
// parameter's domain), and the file or folder a file-name parameter names
// when the system refuses it (a file to read that is missing, a folder or a
// FIFO; a missing folder for a file to write), which the block would refuse
// later, on the engine's thread, while the patch runs.
#include <string>

#include "qev/IBlock.h"
#include "qev/IDatatype.h"
#include "qev/IPinSignatures.h"

namespace Qev::remote {

// Why the block would not take the value for the parameter, as a clause
// ("it lies outside the parameter's domain [0, 8]"); empty when these checks
// let it pass.
std::string ParameterSetRefusal(IBlock* block, IParameterPinSignature& parameter, IDatatype* value);

// The domain as a user reads it: "[0, 8]", "(0, 1]", "[1, no upper bound)";
// empty for another kind of domain.
std::string DomainText(const IDatatypeDomain& domain);

}  // namespace Qev::remote
