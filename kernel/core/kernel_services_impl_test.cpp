#include "kernel/core/kernel_services_impl.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kernel/catalogs/kernel_catalog.h"
#include "kernel/core/generic_datatypes.h"
#include "kernel/core/kernel_properties.h"
#include "kernel/core/logger_impl.h"
#include "kernel/core/profiler_impl.h"
#include "kernel/core/testing/fake_objects.h"
#include "kernel/patch/profiling_statistics.h"
#include "kernel/objects/class_kinds_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {
namespace kernel_services_impl_test {

// A catalog of datatypes and converters between them, made for the conversion
// cases; it makes no instances.
class ConversionCatalog final : public CCatalogImpl {
public:
    ConversionCatalog(IKernelServices* services, const char* id) : CCatalogImpl(services, id, id, "") {}

    void AddDatatype(const char* classID)
    {
        counted_ref<CDatatypeClassImpl> datatype(new CDatatypeClassImpl(this, classID, classID, ""));
        AddDatatypeClass(datatype.get());
    }
    // Ids are (catalog, class) pairs; an empty one is a wildcard.
    void AddConverter(const char* classID, const char* sourceCatalogID, const char* sourceClassID,
                      const char* destCatalogID, const char* destClassID, std::int32_t precision)
    {
        counted_ref<CDatatypeConverterClassImpl> converter(new CDatatypeConverterClassImpl(
            this, classID, classID, "", sourceCatalogID, destCatalogID, sourceClassID, destClassID, precision));
        AddDatatypeConverterClass(converter.get());
    }
    bool IsKernelCatalog() const override { return false; }
    bool DatatypeHasInitInfo(IDatatypeClass*) override { return false; }
};

// Kernel services with the kernel properties and the kernel catalog, as a kernel
// object sets them up.
class KernelServicesTest : public ::testing::Test {
protected:
    KernelServicesTest()
    {
        DefineKernelProperties(*services.get());
        services->SetKernelCatalog(kernelCatalog.get());
        services->GetCatalogs()->Add(kernelCatalog.get());
    }
    ~KernelServicesTest() override { services->GetCatalogs()->Clear(); }

    // The patch model's view of a kernel profiler the services now hold.
    IPatchModelProfiler* WithKernelProfiler()
    {
        OBJECT_CREATIONCTX context;
        MakeCreationContext(&context, services.get(), nullptr);
        services->SetProfiler(new CProfilerImpl(&context));
        return services->GetProfiler();
    }

    ConversionCatalog& AddCatalog(const char* id)
    {
        auto* catalog = new ConversionCatalog(services.get(), id);
        services->GetCatalogs()->Add(catalog);
        return *catalog;
    }
    void SetDepth(std::int32_t depth) { services->SetPropertyInt(KERNEL_PROPERTY_SET, "max_conversion_depth", depth); }
    // The precision class found, or -1 when there is no conversion.
    int Precision(const char* sourceClass, const char* destClass, const char* sourceCatalog = "kernel",
                  const char* destCatalog = "kernel")
    {
        int precision = -1;
        return services->FindConverter(sourceCatalog, sourceClass, destCatalog, destClass, &precision) ? precision
                                                                                                        : -1;
    }
    counted_ref<CKernelServicesImpl> services{new CKernelServicesImpl(nullptr, true)};
    counted_ref<CKernelCatalogImpl> kernelCatalog{new CKernelCatalogImpl(services.get(), nullptr, 0)};
};

TEST_F(KernelServicesTest, KernelClassesAreFoundAndMadeById)
{
    counted_ref<IDatatype> value(services->CreateDatatype("kernel", "int"));
    ASSERT_NE(dynamic_cast<IInt*>(value.get()), nullptr);
    EXPECT_EQ(value->GetClass(), services->GetDatatypeClass("kernel", "int"));
    EXPECT_TRUE(services->DatatypeHasInitInfo("kernel", "list"));
    EXPECT_FALSE(services->DatatypeHasInitInfo("kernel", "int"));
    EXPECT_NE(counted_ref<IDatatypeInitInfo>(services->CreateDatatypeInitInfo("kernel", "int-matrix")).get(), nullptr);
    EXPECT_NE(counted_ref<IDatatypeDomain>(services->CreateDatatypeDomain("kernel", "int-domain")).get(), nullptr);
    EXPECT_NE(counted_ref<IDatatypeLayout>(services->CreateDatatypeLayout("kernel", "combo")).get(), nullptr);
    EXPECT_NE(counted_ref<IClock>(services->CreateClock("kernel", "multimedia")).get(), nullptr);
    EXPECT_NE(services->GetDatatypeInterfaceClass("kernel", "arith_op"), nullptr);
    EXPECT_TRUE(services->GetCreationFlag());
    EXPECT_STREQ(services->GetClassCatalogID(services->GetDatatypeClass("kernel", "bool")), "kernel");
    EXPECT_EQ(services->GetDatatypeClassCount(), kernelCatalog->GetDatatypeClasses()->GetCount());
    EXPECT_EQ(services->GetDatatypeClassAt(1), kernelCatalog->GetDatatypeClasses()->GetAt(1));
}

TEST_F(KernelServicesTest, UnknownIdsNameTheIdLookedUp)
{
    const struct {
        const char* what;
        std::function<void()> lookup;
        const char* id;
    } cases[] = {
        {"unknown catalog", [&] { services->CreateDatatype("nowhere", "int"); }, "nowhere"},
        {"unknown class", [&] { services->CreateDatatype("kernel", "nothing"); }, "nothing"},
        {"null ids", [&] { services->GetDatatypeLayoutClass(nullptr, nullptr); }, ""},
        // The redirect is applied before the lookup: the new id is named.
        {"redirected block", [&] { services->GetBlockClass("kernel", "point2d_generator"); }, "base"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = testing::ExceptionText(c.lookup);
        EXPECT_NE(text, "<none>");
        EXPECT_NE(text.find(c.id), std::string::npos) << text;
    }
    EXPECT_EQ(services->GetDatatypeClass("kernel", "nothing"), nullptr);  // the patch model's form answers null
    EXPECT_NE(testing::ExceptionText([&] { services->GetCategoryClass("kernel", "none"); })
                  .find("Failed to find Category (kernel,none) due to the following error:\n"),
              std::string::npos);
    EXPECT_NE(testing::ExceptionText([&] { services->GetPatchStorageClass("base", "qevx"); })
                  .find("Failed to find PatchStorage (base,qevx) due to the following error:\n"),
              std::string::npos);
}

TEST_F(KernelServicesTest, ObjectsAreDestroyedThroughTheirCatalog)
{
    EXPECT_EQ(testing::ExceptionText([&] { services->DestroyObject(nullptr); }), "Null pointer to object.\n");
    IDatatype* value = services->CreateDatatype("kernel", "double");
    value->AddRef();
    services->DestroyObject(value);  // the kernel catalog ends it, whatever its count
}

TEST_F(KernelServicesTest, InstanceIdsAreUniqueAcrossThreadsAndKernels)
{
    counted_ref<CKernelServicesImpl> other(new CKernelServicesImpl(nullptr, false));
    std::vector<std::vector<INST_ID>> drawn(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        threads.emplace_back([&, i] {
            CKernelServicesImpl& from = i % 2 ? *other.get() : *services.get();
            for (int n = 0; n < 1000; ++n)
                drawn[i].push_back(from.NewInstanceID());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<INST_ID> ids;
    for (const auto& list : drawn)
        for (INST_ID id : list) {
            EXPECT_NE(id, 0u);
            EXPECT_TRUE(ids.insert(id).second) << id;
        }
}

TEST_F(KernelServicesTest, ConversionsOfTheKernelCatalog)
{
    const struct {
        const char* source;
        const char* dest;
        int precision;  // -1: none
    } cases[] = {
        {"int", "double", 0},
        {"double", "int", 1},
        {"double", "time", 2},
        {"time", "double", 2},
        {"int", "string", 1},   // "any_to_string": a wildcard converter at the top level
        {"int", "time", 0},     // int-to-double, then double_to_time: the search's class is 0
        {"font", "rgbcolor", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.dest);
        EXPECT_EQ(Precision(c.source, c.dest), c.precision);
    }
    EXPECT_EQ(Precision("double", "int", "nowhere"), -1);
    int precision = 3;
    EXPECT_FALSE(services->FindConverter("nowhere", "x", "kernel", "double", &precision));
    EXPECT_EQ(precision, 3);

    // A trigger destination is always reachable and leaves the precision class as it was.
    precision = 7;
    EXPECT_TRUE(services->FindConverter("nowhere", "x", "kernel", "trigger", &precision));
    EXPECT_TRUE(services->FindDirectConverter("nowhere", "x", "kernel", "trigger", &precision));
    EXPECT_EQ(precision, 7);

    // A direct converter does the whole conversion in one step.
    EXPECT_TRUE(services->FindDirectConverter("kernel", "double", "kernel", "time", &precision));
    EXPECT_EQ(precision, 2);
    EXPECT_FALSE(services->FindDirectConverter("kernel", "int", "kernel", "time", &precision));
    EXPECT_EQ(precision, 3);
}

TEST_F(KernelServicesTest, MaximumConversionDepth)
{
    const struct {
        std::int32_t depth;
        int intToDouble;
        int intToTime;
    } cases[] = {
        {0, -1, -1},  // nothing but trigger destinations
        {1, 0, -1},   // single converters
        {3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        services->ClearConverterMemos();
        SetDepth(c.depth);
        EXPECT_EQ(Precision("int", "double"), c.intToDouble);
        EXPECT_EQ(Precision("int", "time"), c.intToTime);
        EXPECT_TRUE(services->FindConverter("kernel", "int", "kernel", "trigger"));
    }
}

TEST_F(KernelServicesTest, ARememberedChainIsNotServedWhenFewerStepsAreAllowed)
{
    EXPECT_EQ(Precision("int", "time"), 0);  // two converters
    SetDepth(1);
    EXPECT_EQ(Precision("int", "time"), -1);
}

TEST_F(KernelServicesTest, ADepthThatIsNoNumberIsThreeWithAWarning)
{
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, services.get(), nullptr);
    counted_ref<CLoggerImpl> logger(new CLoggerImpl(&context));
    std::vector<std::string> warnings;
    logger->AddSink([&](std::int32_t, std::int32_t level, const std::string& text) {
        if (level == MESSAGE_LEVEL_WARNING)
            warnings.push_back(text);
    });
    services->SetLogger(logger.get());
    // A settings file may store the property as a text.
    services->RemoveProperty(KERNEL_PROPERTY_SET, "max_conversion_depth");
    services->SetPropertyString(KERNEL_PROPERTY_SET, "max_conversion_depth", "deep");
    EXPECT_EQ(Precision("int", "time"), 0);  // three steps allowed
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(),
              "The property (kernel, max_conversion_depth) could not be converted to int. Value is deep");
    services->SetLogger(nullptr);
}

TEST_F(KernelServicesTest, ConverterChainsAreMadeWithTheirEnds)
{
    counted_ref<ICollection<IDatatypeConverter>> chain(
        services->CreateConverterCollection("kernel", "int", "kernel", "time"));
    ASSERT_EQ(chain->GetCount(), 2);
    const auto ends = [](IDatatypeConverter* c) {
        return std::string(c->GetSourceCatalogID()) + ":" + c->GetSourceClassID() + " -> " + c->GetDestCatalogID() +
               ":" + c->GetDestClassID();
    };
    EXPECT_EQ(ends(chain->GetAt(0)), "kernel:int -> kernel:double");
    EXPECT_EQ(ends(chain->GetAt(1)), "kernel:double -> kernel:time");

    counted_ref<ICollection<IDatatypeConverter>> trigger(
        services->CreateConverterCollection("kernel", "int", "kernel", "trigger"));
    ASSERT_EQ(trigger->GetCount(), 1);
    EXPECT_STREQ(trigger->GetAt(0)->GetClass()->GetID(), "any-to-trigger");
    EXPECT_STREQ(trigger->GetAt(0)->GetDestClassID(), "trigger");

    counted_ref<IDatatypeConverter> direct(services->CreateDirectConverter("kernel", "double", "kernel", "int"));
    EXPECT_EQ(ends(direct.get()), "kernel:double -> kernel:int");

    EXPECT_EQ(testing::ExceptionText([&] { services->CreateConverterCollection("kernel", "font", "kernel", "rgbcolor"); }),
              "Cannot create a datatype converter.\n");
    EXPECT_EQ(testing::ExceptionText([&] { services->CreateDirectConverter("kernel", "int", "kernel", "time"); }),
              "Cannot create a datatype converter.\n");
    // The engine's form answers an empty chain instead.
    EXPECT_TRUE(services->CreateConverterChain("kernel", "font", "kernel", "rgbcolor").empty());
    EXPECT_EQ(services->CreateConverterChain("kernel", "int", "kernel", "time").size(), 2u);
}

TEST_F(KernelServicesTest, AnswersAreRememberedUntilTheCatalogsChange)
{
    ConversionCatalog& extra = AddCatalog("extra");
    extra.AddDatatype("a");
    extra.AddDatatype("b");
    extra.AddConverter("a_to_b", "extra", "a", "extra", "b", 0);
    EXPECT_EQ(Precision("a", "b", "extra", "extra"), 0);

    services->GetCatalogs()->Remove(&extra);
    EXPECT_EQ(Precision("a", "b", "extra", "extra"), 0);  // from the memo
    services->ClearConverterMemos();
    EXPECT_EQ(Precision("a", "b", "extra", "extra"), -1);
}

TEST_F(KernelServicesTest, AQueryThatFailedAsAnInnerStepStillSucceedsAtTheTop)
{
    // a -> b -> c -> d, one converter each, searched with two steps at most.
    ConversionCatalog& chain = AddCatalog("chain");
    for (const char* id : {"c", "b", "a", "d"})
        chain.AddDatatype(id);
    chain.AddConverter("a_to_b", "chain", "a", "chain", "b", 0);
    chain.AddConverter("b_to_c", "chain", "b", "chain", "c", 0);
    chain.AddConverter("c_to_d", "chain", "c", "chain", "d", 0);
    SetDepth(2);

    // a -> d needs three steps; on the way a -> c is searched with one step left.
    EXPECT_EQ(Precision("a", "d", "chain", "chain"), -1);
    EXPECT_EQ(Precision("a", "c", "chain", "chain"), 0);
}

TEST_F(KernelServicesTest, WildcardConvertersAreNoStepOfAChain)
{
    ConversionCatalog& extra = AddCatalog("extra");
    extra.AddDatatype("text");
    extra.AddDatatype("word");
    // Anything to text (a wildcard), then text to word.
    extra.AddConverter("any_to_text", "", "", "extra", "text", 0);
    extra.AddConverter("text_to_word", "extra", "text", "extra", "word", 0);
    EXPECT_EQ(Precision("int", "word", "kernel", "extra"), -1);
    EXPECT_EQ(Precision("int", "text", "kernel", "extra"), 0);
}

TEST(GenericDatatypes, OnlyTheKernelsGenericDatatypeIsGeneric)
{
    counted_ref<CKernelServicesImpl> services(new CKernelServicesImpl(nullptr, false));
    counted_ref<CKernelCatalogImpl> kernel(new CKernelCatalogImpl(services.get(), nullptr, 0));
    counted_ref<ConversionCatalog> other(new ConversionCatalog(services.get(), "other"));
    other->AddDatatype("generic_datatype");
    other->AddDatatype("Generic_Datatype");
    IObjectClassCollection<IDatatypeClass>& kernelClasses = *kernel->GetDatatypeClasses();
    const struct {
        const char* what;
        IDatatypeClass* datatypeClass;
        bool generic;
    } cases[] = {
        {"null", nullptr, false},
        {"kernel generic_datatype", kernelClasses.GetByID("generic_datatype"), true},
        {"kernel int", kernelClasses.GetByID("int"), false},
        {"generic_datatype of another catalog", other->GetDatatypeClasses()->GetByID("generic_datatype"), false},
        {"letter case differs", other->GetDatatypeClasses()->GetByID("Generic_Datatype"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsKernelGenericDatatypeClass(c.datatypeClass), c.generic);
        EXPECT_FALSE(IsCatalogGenericDatatypeClass(c.datatypeClass));  // no catalog declares any
        EXPECT_EQ(IsGenericDatatypeClass(c.datatypeClass), c.generic);
    }
}

// The patch model lets an object go from the profiler with its last info: a
// block removed from its patch, a patch that ends, is held no longer.
TEST_F(KernelServicesTest, TheProfilerLetsAnObjectGoWithItsLastInfo)
{
    IPatchModelProfiler* profiler = WithKernelProfiler();
    ASSERT_NE(profiler, nullptr);
    testing::LiveCount live;
    auto* block = new testing::FakeSource(&live);
    const char* const phases[] = {"object::init", "object::execute"};
    for (const char* phase : phases)
        ASSERT_NE(profiler->CreateProfilingInfo(block, "profiler::all", phase), nullptr);
    EXPECT_EQ(block->GetCount(), 1);
    profiler->RemoveProfilingInfo(block, "profiler::all", phases[0]);
    EXPECT_EQ(live.alive, 1);
    profiler->RemoveProfilingInfo(block, "profiler::all", phases[1]);
    EXPECT_EQ(live.alive, 0);
    services->SetProfiler(nullptr);
}

// A block's end releases its infos at once: those declared and never asked
// for are dropped without being made (a made info takes an instance id), the
// statistics a run kept go with them, infos of other classes or names stay,
// and the block goes with its last info, as when they are removed one by one.
TEST_F(KernelServicesTest, ReleasingABlocksInfosMakesNoneOfThoseNeverAskedFor)
{
    IPatchModelProfiler* profiler = WithKernelProfiler();
    ASSERT_NE(profiler, nullptr);
    const char* const classes[] = {"profiler::all", "profiler::user"};
    const char* const phases[] = {"object::init", "object::execute", "object::done"};
    const auto sampled = [&](IObject* block) {
        auto* source = dynamic_cast<IProfilingStatisticsSource*>(profiler);
        IProfilingStatistics* statistics =
            source ? source->GetProfilingStatistics(block, "profiler::all", "object::execute") : nullptr;
        ASSERT_NE(statistics, nullptr);
        statistics->AddSample(5);
        statistics->AddSample(7);
    };
    struct Case {
        const char* what;
        std::span<const char* const> releasedClasses;
        std::span<const char* const> releasedPhases;
        bool sample;       // a run timed one of its phases
        bool oneMade;      // one info asked for (made) before
        bool gone;         // the block is held no longer
        std::int32_t left; // infos the block still has
    };
    const Case cases[] = {
        {"declared only", classes, phases, false, false, true, 0},
        {"declared and timed", classes, phases, true, false, true, 0},
        {"one made", classes, phases, false, true, true, 0},
        {"one class of two", std::span(classes, 1), phases, true, false, false, 3},
        {"one phase of three", classes, std::span(phases, 1), false, true, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::LiveCount live;
        auto* block = new testing::FakeSource(&live);
        {
            const counted_ref<IObject> held(block);
            profiler->DeclareProfilingInfos(block, classes, phases);
        }
        ASSERT_EQ(live.alive, 1);  // the profiler holds it
        if (c.sample) {
            sampled(block);
        }
        if (c.oneMade) {
            ASSERT_NE(profiler->CreateProfilingInfo(block, "profiler::user", "object::done"), nullptr);
        }
        const bool allReleased = c.releasedClasses.size() == std::size(classes) &&
                                 c.releasedPhases.size() == std::size(phases);
        const INST_ID before = services->NewInstanceID();
        IObject* const blocks[] = {block};
        profiler->ReleaseProfilingInfos(blocks, c.releasedClasses, c.releasedPhases);
        if (allReleased && !c.oneMade) {
            EXPECT_EQ(services->NewInstanceID(), before + 1) << "an info was made to be removed";
        }
        EXPECT_EQ(live.alive, c.gone ? 0 : 1);
        if (!c.gone) {
            const counted<IProfilingInfoCollection> infos(services->GetKernelProfiler()->GetObjectProfilingInfos(block));
            EXPECT_EQ(infos->GetCount(), c.left);
            for (std::int32_t i = 0; i < infos->GetCount(); ++i)
                for (const char* phase : c.releasedPhases)
                    for (const char* infoClass : c.releasedClasses)
                        EXPECT_FALSE(std::string(infos->GetAt(i)->GetName()) == phase &&
                                     std::string(infos->GetAt(i)->GetClass()->GetID()) == infoClass);
            profiler->ReleaseProfilingInfos(blocks, classes, phases);
            EXPECT_EQ(live.alive, 0);
        }
    }
    services->SetProfiler(nullptr);
}

}  // namespace kernel_services_impl_test
}  // namespace Qev
