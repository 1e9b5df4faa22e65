#include "kernel/objects/pin_helpers.h"

#include <gtest/gtest.h>

#include "kernel/objects/object_impl.h"
#include "kernel/objects/property_container_impl.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace pin_helpers_test {

// A pin of kind I whose signature is a marker address.
template <class I>
class FakePin : public Qev::CObjectImpl<Qev::CPropertyContainerImpl<I>> {
public:
    explicit FakePin(Qev::IKernelServices* services) : Qev::CObjectImpl<Qev::CPropertyContainerImpl<I>>(services, nullptr)
    {
    }
    bool CanLinkTo(Qev::IPin*) override { return false; }
    bool CanBeLinkedFrom(Qev::IPin*) override { return false; }
    Qev::ILinkCollection* GetIncomingLinks() override { return nullptr; }
    const Qev::ILinkCollection* GetIncomingLinks() const override { return nullptr; }
    Qev::ILinkCollection* GetOutgoingLinks() override { return nullptr; }
    const Qev::ILinkCollection* GetOutgoingLinks() const override { return nullptr; }
    Qev::IBlock* GetBlock() override { return nullptr; }
    const Qev::IBlock* GetBlock() const override { return nullptr; }
    Qev::IBlockPinSignature* GetPinSignature() override { return signature; }
    const Qev::IBlockPinSignature* GetPinSignature() const override { return signature; }

    Qev::IBlockPinSignature* signature = reinterpret_cast<Qev::IBlockPinSignature*>(this);
};

TEST(PinHelpers, ConcretePinsOnly)
{
    Qev::testing::FakeKernelServices services;
    auto* parameter = new FakePin<Qev::IParameterPin>(&services);
    parameter->AddRef();
    Qev::IBlockPin* concrete = Qev::GetConcreteBlockPin(parameter);
    EXPECT_EQ(concrete, parameter);
    EXPECT_EQ(parameter->Release(), 1);
    EXPECT_EQ(Qev::GetBlockPinSignature(static_cast<const Qev::IBlockPin*>(parameter)), parameter->signature);

    auto* plain = new FakePin<Qev::IBlockPin>(&services);
    plain->AddRef();
    EXPECT_EQ(Qev::GetConcreteBlockPin(plain), nullptr);
    EXPECT_EQ(Qev::GetBlockPinSignature(plain), nullptr);
    EXPECT_EQ(Qev::GetConcreteBlockPin(static_cast<Qev::IBlockPin*>(nullptr)), nullptr);
    plain->Release();
    parameter->Release();
}

}  // namespace pin_helpers_test
