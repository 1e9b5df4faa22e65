// A catalog module for the kernel library's host test (entry points from the
// catalog SDK), catalog "host_fixture":
// a block "ticker" that counts the clock's ticks on its int output "count", and
// a block "collector" that takes the count on its input "value" whenever it
// changes. What the collector saw is read through two exported functions.
#include <atomic>
#include <cstdint>

#include "common/base/export.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/block_impl_base.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IEngineServices.h"
#include "qev/IScalarDatatypes.h"

namespace {

std::atomic<std::int32_t> g_collected{0};
std::atomic<std::int32_t> g_lastValue{0};

class CTickerBlock final : public Qev::CBlockImplBase<Qev::IBlockOperations> {
public:
    explicit CTickerBlock(const Qev::OBJECT_CREATIONCTX* context) : CBlockImplBase(context)
    {
        Qev::IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        scheduling->SetEventBasedActivation(true);
        scheduling->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "clock-tick");
    }

protected:
    void InitSignature() override { Signature().AddOutput("count", "kernel", "int", nullptr, nullptr, 0); }
    bool OnExecute() override
    {
        Qev::IInt* count = GetOutputDatatype<Qev::IInt>("count");
        count->SetValue(count->GetValue() + 1);
        // New data: the time of the pass marks it for the blocks downstream.
        count->SetCreationTime(GetEngineServices()->GetCurrentTime());
        return true;
    }
};

class CCollectorBlock final : public Qev::CBlockImplBase<Qev::IBlockOperations> {
public:
    explicit CCollectorBlock(const Qev::OBJECT_CREATIONCTX* context) : CBlockImplBase(context)
    {
        Qev::IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        scheduling->SetEventBasedActivation(true);
        scheduling->GetEventBasedActivationInfo()->SetInputActivation("value", true);
    }

protected:
    void InitSignature() override { Signature().AddInput("value", "kernel", "int", true, false, 0); }
    bool OnExecute() override
    {
        g_lastValue = GetInputDatatype<Qev::IInt>("value")->GetValue();
        ++g_collected;
        return true;
    }
};

template <class T>
Qev::IObject* Create(const Qev::OBJECT_CREATIONCTX* context)
{
    return Qev::RethrowStdExceptions([&] { return new T(context); });
}

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("host_fixture")
    .add_language(1033).name("Host fixture").description("Blocks of the kernel host test").registrant();

Qev::block_class_registrant g_ticker = Qev::block_class_registrant("ticker")
    .add_language(1033).name("Ticker").description("Counts clock ticks").library("Fixture").registrant()
    .factory(&Create<CTickerBlock>);

Qev::block_class_registrant g_collector = Qev::block_class_registrant("collector")
    .add_language(1033).name("Collector").description("Takes the count").library("Fixture").registrant()
    .factory(&Create<CCollectorBlock>);

}  // namespace

// How often the collector ran, and the last count it took.
QEV_EXTERN_C std::int32_t host_fixture_collected() { return g_collected.load(); }
QEV_EXTERN_C std::int32_t host_fixture_last_value() { return g_lastValue.load(); }
