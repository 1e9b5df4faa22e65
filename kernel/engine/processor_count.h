#pragma once
// The number of processors of the machine.
namespace tqc {

// The processors online (at least 1).
int GetProcessorCount();

}  // namespace tqc
