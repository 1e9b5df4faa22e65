// A catalog module for the kernel library's host test (entry points from the
// catalog SDK), catalog "host_fixture":
// a block "ticker" that counts the clock's ticks on its int output "count", and
// a block "collector" that takes the count on its input "value" whenever it
// changes. What the collector saw is read through two exported functions.
// Also a shared device class "port" whose enumerator lists "port_a" and
// "port_b", and a probe that asks the kernel services, as a block of the
// module would, for a clock, the port device, converters and the main window.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/base/export.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/block_impl_base.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IEngineServices.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_device.h"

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

std::atomic<std::int32_t> g_ownersCleared{0};

class CPortDevice final : public Qev::CDeviceImpl<> {
public:
    using CDeviceImpl::CDeviceImpl;
    void ClearOwner() override
    {
        if (GetOwner())
            ++g_ownersCleared;
        CDeviceImpl::ClearOwner();
    }
};

class CPortEnumerator final : public Qev::CObjectImpl<Qev::IDeviceEnumerator, Qev::IDeviceClass> {
public:
    using CObjectImpl::CObjectImpl;
    std::int32_t GetDeviceCount() override { return 2; }
    const char* GetDeviceID(std::int32_t index) override { return index == 0 ? "port_a" : "port_b"; }
    const char* GetDeviceName(std::int32_t index) override { return index == 0 ? "Port A" : "Port B"; }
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

Qev::company_registrant g_company = Qev::company_registrant("fixture_company")
    .add_language(1033).name("Fixture company").description("Makes fixtures").registrant();
Qev::licence_registrant g_licence = Qev::licence_registrant("fixture_licence")
    .add_language(1033).name("Fixture licence").description("For tests").registrant();

Qev::device_class_registrant g_port = Qev::device_class_registrant("port")
    .add_language(1033).name("Port").description("A port of the fixture").registrant()
    .companies().add("fixture_company").this_class_ref()
    .licences().add("fixture_licence").this_class_ref()
    .factory(&Create<CPortDevice>);
Qev::device_enumerator_class_registrant g_portEnumerator = Qev::device_enumerator_class_registrant("port")
    .add_language(1033).name("Ports").registrant()
    .flag(true)
    .factory(&Create<CPortEnumerator>);

}  // namespace

// What the kernel services give the module, in one line: the clock's class,
// the physical port a virtual one stands for and whether a second virtual
// port shares its object, the precision of a conversion and the length of a
// converter chain, and whether there is a main window. The port is given the
// owner.
QEV_EXTERN_C void host_fixture_probe(Qev::IKernelServices* services, Qev::IObject* owner, char* text,
                                     std::size_t size)
{
    std::string result;
    Qev::IClock* clock = services->CreateClock("kernel", "multimedia");
    result += std::string("clock ") + (clock ? clock->GetClass()->GetID() : "none");
    if (clock)
        clock->Release();
    Qev::IDevice* port = services->CreateDevice("host_fixture", "port", "microphone");
    Qev::IDevice* again = services->CreateDevice("host_fixture", "port", "speaker");
    if (port)
        port->SetOwner(owner);
    result += std::string(", port ") + (port ? dynamic_cast<CPortDevice&>(*port).GetDeviceID() : "none") +
              (port && port == again ? " shared" : " apart");
    int precision = -1;
    const bool found = services->FindConverter("kernel", "int", "kernel", "double", &precision);
    result += ", int to double " + std::string(found ? "found" : "none") + " with precision " +
              std::to_string(precision);
    Qev::ICollection<Qev::IDatatypeConverter>* chain =
        services->CreateConverterCollection("kernel", "int", "kernel", "time");
    result += ", chain of " + std::to_string(chain ? chain->GetCount() : -1);
    if (chain)
        chain->Destroy();
    result += std::string(", window ") + (services->GetMainWindow() ? "yes" : "no");
    std::strncpy(text, result.c_str(), size - 1);
    text[size - 1] = '\0';
}

// How many shared ports were told to forget their owner.
QEV_EXTERN_C std::int32_t host_fixture_owners_cleared() { return g_ownersCleared.load(); }

// How often the collector ran, and the last count it took.
QEV_EXTERN_C std::int32_t host_fixture_collected() { return g_collected.load(); }
QEV_EXTERN_C std::int32_t host_fixture_last_value() { return g_lastValue.load(); }
