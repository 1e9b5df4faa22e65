#pragma once
// A block that is only an identity: graphs under test hold it, nothing calls it.
#include <string>
#include <utility>

#include "qev/IBlock.h"

namespace Qev::testing {

class IdentityBlock final : public IBlock {
public:
    explicit IdentityBlock(std::string name) : name(std::move(name)) {}
    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    void DeleteInstance() override {}
    INST_ID GetInstanceID() const override { return 1; }
    IObjectClass* GetClass() override { return nullptr; }
    const IObjectClass* GetClass() const override { return nullptr; }
    IKernelServices* GetKernelServices() override { return nullptr; }
    const IKernelServices* GetKernelServices() const override { return nullptr; }

    std::string name;
};

}  // namespace Qev::testing
