#pragma once
// The walk of the class walks' tests: every block class of every catalog
// registered in the build's kernel folder (and of the kernel's own catalog),
// with the simulated devices switched on so that the device catalogs make
// every class, each made once and handed to the visitor between its
// InitInstance and its DoneInstance.
#include <functional>
#include <string>
#include <vector>

#include "qev/IBlock.h"

namespace Qev::class_walk_test {

struct WalkedClass {
    std::string catalogID;
    std::string classID;
    IBlock* block;
};

// The classes that could not be made, each "catalog, class: reason", and
// the number walked; a kernel error is a test failure.
struct WalkResult {
    std::vector<std::string> unmade;
    int classes = 0;
};

WalkResult WalkBlockClasses(const std::function<void(const WalkedClass&)>& visit);

}  // namespace Qev::class_walk_test
