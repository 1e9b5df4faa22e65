// Every kernel interface in one translation unit, every kernel library in one
// executable: a patch built by the patch model, compiled and run by the engine,
// its values read through the kernel datatypes and converters, the kernel
// catalog's classes and the kernel's event dispatcher reached through the
// interfaces the patch model uses.
#include "all_kernel_interfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/catalogs/kernel_catalog.h"
#include "kernel/core/event_dispatcher_impl.h"
#include "kernel/datatypes/kernel_converters.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/patch_engine.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/objects/kernel_object_table.h"

namespace Qev::testing {
namespace {

// Records the patch topology changes delivered for one source.
class TopologyRecorder final : public IKernelEventDispatcher::IPatchTopologyChangedCallback {
public:
    void OnPatchTopologyChanged(const IObject* source) override { sources.push_back(source); }

    std::vector<const IObject*> sources;
};

class KernelLinkTest : public ::testing::Test, protected PatchFixture {
protected:
    counted<IDatatype> NewDatatype(const char* classID)
    {
        return counted<IDatatype>(services.CreateDatatype("kernel", classID));
    }

    FakeBlockClass adder{"adder"};
    std::vector<std::string> reports;
};

TEST_F(KernelLinkTest, PatchIsCompiledAndRunByTheEngine)
{
    FakeBlock* source = AddBlock<FakeBlock>("source", services, adder);
    FakeBlock* target = AddBlock<FakeBlock>("target", services, adder);
    ASSERT_TRUE(patch->Link(source->GetOutputSignature("out")->GetPin(), target->GetInputSignature("a")->GetPin()));
    ASSERT_EQ(patch->GetBlocks()->GetCount(), 2);

    CPatchEngine engine{[this](IObject*, const std::string& text, std::int32_t) { reports.push_back(text); }};
    const OBJECT_CREATIONCTX context = Context(nullptr);
    ASSERT_TRUE(engine.Initialize(*patch, new CMultimediaClockImpl(&context), true, 0, 1, 0));
    EXPECT_TRUE(engine.Check());
    ASSERT_TRUE(engine.Start());
    engine.Stop();
    engine.Deinitialize();
    // The source's input "a", required, is fed by nothing: both blocks are
    // left out, and nothing of the patch runs to its end.
    // (The fixture's patch model names no block.)
    EXPECT_EQ(reports, std::vector<std::string>{"Nothing of the patch runs to its end: every block that ends it is "
                                                "excluded from execution (\"\": its required input \"a\" is not "
                                                "linked; \"\": its required input \"a\" is fed by the excluded block "
                                                "\"\").\n"});
}

TEST_F(KernelLinkTest, DatatypeValueIsReadAndConverted)
{
    counted<IDatatype> number = NewDatatype("int");
    counted<IDatatype> real = NewDatatype("double");
    auto* value = dynamic_cast<IInt*>(number.get());
    ASSERT_NE(value, nullptr);
    value->SetValue(-7);
    number->SetMediaTime(1234);

    const OBJECT_CREATIONCTX context = Context(nullptr);
    counted<IDatatypeConverter> converter(new CIntToDoubleConverterImpl(&context));
    converter->Convert(number.get(), real.get());
    EXPECT_EQ(dynamic_cast<IDouble&>(*real).GetValue(), -7.0);
    EXPECT_EQ(real->GetMediaTime(), 1234);
}

TEST_F(KernelLinkTest, KernelCatalogDeclaresTheKernelClasses)
{
    counted<CKernelCatalogImpl> catalog(new CKernelCatalogImpl(&services, Kernel(), 50000000));
    EXPECT_STREQ(catalog->GetID(), "kernel");
    EXPECT_GT(catalog->GetDatatypeClasses()->GetCount(), 0);
    EXPECT_GT(catalog->GetDatatypeConverterClasses()->GetCount(), 0);
    EXPECT_FALSE(KernelObjectTables().datatypes.empty());
}

TEST_F(KernelLinkTest, PatchModelEventsReachTheKernelDispatcher)
{
    const OBJECT_CREATIONCTX context = Context(nullptr);
    CEventDispatcherImpl dispatcher(&context);
    TopologyRecorder recorder;
    dispatcher.RegisterPatchTopologyChangedCallback(patch.get(), &recorder);

    IPatchModelEvents& events = dispatcher;
    events.FirePatchTopologyChanged(patch.get());
    EXPECT_EQ(recorder.sources, std::vector<const IObject*>{patch.get()});
    dispatcher.UnregisterPatchTopologyChangedCallback(patch.get(), &recorder);
}

}  // namespace
}  // namespace Qev::testing
