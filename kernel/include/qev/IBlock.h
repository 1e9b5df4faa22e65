#pragma once
// Blocks and what describes them. Only the bases are declared here; the
// operations belong to the block base and the patch model.
#include "qev/IObject.h"

namespace Qev {

class QEV_EXPORT IBlock : public IObject {
protected:
    ~IBlock() = default;
};

class QEV_EXPORT ISubpatchBlock : public IBlock {
protected:
    ~ISubpatchBlock() = default;
};

class QEV_EXPORT IBlockSignature : public IObject {
protected:
    ~IBlockSignature() = default;
};

class QEV_EXPORT IBlockLayout : public IObject {
protected:
    ~IBlockLayout() = default;
};

}  // namespace Qev
