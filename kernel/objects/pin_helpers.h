#pragma once
// Block pins seen through their concrete kind (input, output, parameter, sync-in
// or sync-out, tried in this order).
#include "qev/IPinSignatures.h"
#include "qev/IPins.h"

namespace Qev {

// The pin through the first concrete pin interface it has, with a new
// reference; null when it has none (or a standard failure occurs on the way).
IBlockPin* GetConcreteBlockPin(IBlockPin* pin);
const IBlockPin* GetConcreteBlockPin(const IBlockPin* pin);

// The signature of a pin of one of the five kinds; null for any other pin.
IBlockPinSignature* GetBlockPinSignature(IBlockPin* pin);
const IBlockPinSignature* GetBlockPinSignature(const IBlockPin* pin);

}  // namespace Qev
