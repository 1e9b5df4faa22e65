// The gesture block base: a block derived from it runs its hooks as any
// catalog block does, and reads dynamic temporal data from its inputs through
// the block base's typed accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/base_datatypes/media/dynamic_temporal_data.h"
#include "catalogs/gesture/gesture_block.h"
#include "qev/IException.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev::testing {
namespace {

// One dynamic temporal data input; Execute fails when asked to, with a
// kernel exception, and records the number of channels it read otherwise.
template <class Base>
class SeriesBlock : public Base {
public:
    explicit SeriesBlock(const OBJECT_CREATIONCTX* context) : Base(context) {}
    using Base::GetInputDatatype;
    using Base::GetInputSignature;

    bool fail = false;
    std::vector<std::string> calls;

protected:
    void InitSignature() override { this->RegisterInput(pin_info("series").dynamic_temporal_data_type()); }
    bool OnInit() override { return Record("Init"); }
    bool OnStart() override { return Record("Start"); }
    bool OnExecute() override
    {
        Record("Execute");
        if (fail)
            throw CLogicExceptionImpl("no series");
        return this->template GetInputDatatype<IDynamicTemporalData>("series") != nullptr;
    }
    void OnStop() override { Record("Stop"); }
    void OnDone() override { Record("Done"); }

private:
    bool Record(const char* hook)
    {
        calls.emplace_back(hook);
        return true;
    }
};

using GestureBlock = SeriesBlock<CGestureProcessingBlock>;
using PlainBlock = SeriesBlock<CCatalogBlock>;

class GestureBlockTest : public CatalogBlockTest {
protected:
    GestureBlockTest() { services.RegisterDatatype<CDynamicTemporalDataImpl>("base", "dynamic_temporal_data"); }
    counted<IDatatype> NewSeries()
    {
        return counted<IDatatype>(services.CreateDatatype("base", "dynamic_temporal_data"));
    }
};

TEST_F(GestureBlockTest, TheInputDeclaresTheBaseDynamicTemporalData)
{
    const counted<GestureBlock> block = MakeBlock<GestureBlock>();
    IObjectClass* type = block->GetInputSignature("series")->GetDatatypeClass();
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetID(), "dynamic_temporal_data");
    EXPECT_STREQ(services.GetClassCatalogID(type), "base");
}

TEST_F(GestureBlockTest, TheInputIsReadAsDynamicTemporalDataOrRefusedWithTheCastException)
{
    const counted<GestureBlock> block = MakeBlock<GestureBlock>();
    const counted<IDatatype> series = NewSeries();
    block->GetInputSignature("series")->SetDatatype(series.get());
    EXPECT_EQ(block->GetInputDatatype<IDynamicTemporalData>("series"),
              dynamic_cast<IDynamicTemporalData*>(series.get()));

    block->GetInputSignature("series")->SetDatatype(NewInt(3).get());
    try {
        block->GetInputDatatype<IDynamicTemporalData>("series");
        ADD_FAILURE() << "an int read as dynamic temporal data";
    } catch (const ICastException& e) {
        EXPECT_STREQ(e.GetDescription(), "Invalid type cast.\n");
    }
    EXPECT_THROW(interface_cast<IDynamicTemporalData>(static_cast<IDatatype*>(nullptr)), ICastException);
    EXPECT_THROW(interface_cast<IDynamicTemporalData>(NewDouble(1.0).get()), ICastException);
    EXPECT_NE(interface_cast<IDynamicTemporalData>(series.get()), nullptr);
}

// The same life, hook by hook, for a gesture block and a plain catalog
// block: what each hook answers, what the block posts and in which order
// the hooks ran.
TEST_F(GestureBlockTest, ItsHooksRunAsThoseOfAnyCatalogBlock)
{
    struct Run {
        std::vector<bool> answers;
        std::vector<std::string> calls;
        std::vector<std::string> errors;
    };
    int clockTag = 0;
    int engineTag = 0;
    const auto run = [&](auto block, bool fail, bool series) {
        block->fail = fail;
        if (series)
            block->GetInputSignature("series")->SetDatatype(NewSeries().get());
        else
            block->GetInputSignature("series")->SetDatatype(NewInt(1).get());
        services.events.messages.clear();
        Run r;
        // The hooks run between an Init and a Done given a clock and engine
        // services, which these blocks never call.
        r.answers.push_back(block->Init(reinterpret_cast<IClock*>(&clockTag),
                                        reinterpret_cast<IEngineServices*>(&engineTag), 0, 0));
        r.answers.push_back(block->Start());
        r.answers.push_back(block->Execute());
        block->Stop();
        block->Done();
        r.calls = block->calls;
        r.errors = Posted(3);
        for (std::string& text : r.errors)  // the class name differs, nothing else
            text = text.substr(text.find(':'));
        for (const std::string& text : Posted(4))
            r.errors.push_back(text.substr(text.find(':')));
        return r;
    };
    for (bool fail : {false, true}) {
        for (bool series : {true, false}) {
            const Run gesture = run(MakeBlock<GestureBlock>(), fail, series);
            const Run plain = run(MakeBlock<PlainBlock>(), fail, series);
            EXPECT_EQ(gesture.answers, plain.answers) << fail << series;
            EXPECT_EQ(gesture.calls, plain.calls) << fail << series;
            EXPECT_EQ(gesture.errors, plain.errors) << fail << series;
            EXPECT_EQ(gesture.calls, (std::vector<std::string>{"Init", "Start", "Execute", "Stop", "Done"}));
            EXPECT_EQ(gesture.errors.empty(), !fail && series) << fail << series;
        }
    }
}

}  // namespace
}  // namespace Qev::testing
