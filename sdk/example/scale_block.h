#pragma once
// The example catalog's one block: scales (or offsets) every integer that
// reaches its input by a factor, and shows the parameter layouts of the SDK.
#include "sdk/catalog_block.h"

namespace sdk_example {

class CScaleBlock final : public Qev::CCatalogBlockImplBase {
public:
    explicit CScaleBlock(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    bool OnExecute() override;
};

}  // namespace sdk_example
