#pragma once
// What a block parameter's text names that the block opens (qev/IOpenedNames.h),
// as the kernel knows it for a block of any patch: the kinds the parameter was
// declared with, by the block or else by its class (a block that a patch file
// gave its stored signature declared nothing itself), else the file or folder
// that its layout shows; for the parameter of a subpatch parameter pin block,
// what the parameters it feeds open.
#include <cstdint>

#include "qev/IOpenedNames.h"

namespace Qev {

class IBlock;

// The mask of the kinds (OpenedNameBit); 0 for a parameter that opens nothing.
std::uint32_t OpenedNamesOf(IBlock* block, const char* parameterID);

}  // namespace Qev
