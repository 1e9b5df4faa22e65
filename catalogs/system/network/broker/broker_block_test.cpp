// The parameters, features and reshaping rules that the broker receiver and
// sender blocks share, on blocks made in the test program.
#include "catalogs/system/network/broker/broker_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/system/network/broker/broker_library.h"
#include "kernel/datatypes/scalar_datatypes.h"
#include "kernel/datatypes/string_datatypes.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev::system::broker {
namespace broker_block_test {

template <const BrokerBlockKind& Kind>
class FeatureBlock : public CBrokerBlock {
public:
    explicit FeatureBlock(const OBJECT_CREATIONCTX* context) : CBrokerBlock(context, Kind)
    {
        if (!Kind.outputs) ActivateOn({});
    }
    using CBrokerBlock::ReleaseLibrary;
    using CBrokerBlock::RestoreFeatures;
    int reconnects = 0;

protected:
    void InitSignature() override { DeclareBrokerSignature(); }
    bool OnInit() override
    {
        AcquireLibrary();
        return true;
    }
    void OnDone() override { ReleaseLibrary(); }
    void Reconnect() override { ++reconnects; }
};
using Receiver = FeatureBlock<kReceiverKind>;
using Sender = FeatureBlock<kSenderKind>;

class BrokerBlockTest : public testing::CatalogBlockTest {
protected:
    // The pin datatypes of the item types.
    BrokerBlockTest()
    {
        services.RegisterDatatype<CStringImpl>("kernel", "string");
        services.RegisterDatatype<CByteImpl>("kernel", "byte");
    }
    // The feature pins, in signature order, as "id:datatype class".
    static std::vector<std::string> Pins(Receiver& block)
    {
        std::vector<std::string> pins;
        auto* outputs = block.Signature().GetOutputs();
        for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
            auto* pin = outputs->GetAt(i);
            pins.push_back(std::string(pin->GetID()) + ":" + pin->GetDatatypeClass()->GetID());
        }
        return pins;
    }
    template <class B>
    bool Set(B& block, const std::string& id, counted<IDatatype> value)
    {
        return block.SetParameterValue(block.GetParameterSignature(id.c_str()), value.get());
    }
    counted<IDatatype> NewString(const char* text)
    {
        counted<IDatatype> datatype(services.CreateDatatype("kernel", "string"));
        dynamic_cast<IString*>(datatype.get())->SetValue(text);
        return datatype;
    }
    template <class B>
    static bool Has(B& block, const std::string& id)
    {
        return block.Signature().GetParameters()->Contains(id.c_str());
    }
};

TEST_F(BrokerBlockTest, TheParametersAndTheFirstFeatureAsCreated)
{
    counted<Receiver> block = MakeBlock<Receiver>();
    struct Row {
        const char* id;
        const char* name;
        std::int32_t group;
    };
    const Row rows[] = {{"ActiveMQReceiverIP", "Host/IP", 0},         {"ActiveMQReceiverPort", "Port", 0},
                        {"ActiveMQReceiverConnectTo", "Connect to", 0}, {"ActiveMQReceiverTopic", "Topic", 0},
                        {"ActiveMQReceiverMessageType", "Message Type", 1},
                        {"ActiveMQReciverNumOutput", "Number of outputs", 1},
                        {"ActiveMQReceiverFeatureId1", "Feature 1", 2},
                        {"ActiveMQReceiverFeatureType1", "Type of feature 1", 2}};
    for (const Row& row : rows) {
        IParameterPinSignature* parameter = block->GetParameterSignature(row.id);
        EXPECT_STREQ(parameter->GetName(), row.name);
        EXPECT_EQ(parameter->GetGroupIndex(), row.group) << row.id;
        EXPECT_TRUE(parameter->IsEnabled()) << row.id;
    }
    EXPECT_EQ(block->CurrentBrokerUri(), "tcp://127.0.0.1:61616");
    EXPECT_EQ(block->DestinationName(), "Qevra topic");
    EXPECT_TRUE(block->UsesTopic());
    EXPECT_EQ(block->MessageType(), kMapMessage);
    EXPECT_STREQ(block->GetParameterDatatype<IString>("ActiveMQReceiverFeatureId1")->GetValue(), "FEATURE_1");
    EXPECT_EQ(block->GetParameterDatatype<IInt>("ActiveMQReceiverFeatureType1")->GetValue(), 7);
    EXPECT_EQ(block->GetComboLayout("ActiveMQReceiverFeatureType1")->GetItemCount(), 10);
    EXPECT_STREQ(block->GetComboLayout("ActiveMQReceiverFeatureType1")->GetItem(9), "Vector of bytes");
    IOutputPinSignature* output = block->GetOutputSignature("ActiveMQReciverOutput1");
    EXPECT_STREQ(output->GetName(), "Output_1");
    EXPECT_STREQ(output->GetDescription(), "ActiveMQ map message feature number 1.");
    EXPECT_STREQ(output->GetDatatypeClass()->GetID(), "double");
}

TEST_F(BrokerBlockTest, PortZeroIsRefused)
{
    counted<Sender> block = MakeBlock<Sender>();
    EXPECT_FALSE(Set(*block, "ActiveMQSenderPort", NewInt(0)));
    EXPECT_TRUE(Set(*block, "ActiveMQSenderPort", NewInt(61613)));
    EXPECT_FALSE(Set(*block, "ActiveMQSenderPort", NewInt(-1)));
    EXPECT_EQ(block->CurrentBrokerUri(), "tcp://127.0.0.1:61613");
}

TEST_F(BrokerBlockTest, TopicToQueueRenamesAndResetsTheDestination)
{
    counted<Receiver> block = MakeBlock<Receiver>();
    ASSERT_TRUE(Set(*block, "ActiveMQReceiverTopic", NewString("typed by the user")));
    ASSERT_TRUE(Set(*block, "ActiveMQReceiverConnectTo", NewInt(kConnectToQueue)));
    IParameterPinSignature* destination = block->GetParameterSignature("ActiveMQReceiverTopic");
    EXPECT_STREQ(destination->GetName(), "Queue");
    EXPECT_STREQ(destination->GetDescription(), "The ActiveMQ queue to be subscribed.");
    EXPECT_EQ(block->DestinationName(), "Qevra queue");
    EXPECT_FALSE(block->UsesTopic());
    ASSERT_TRUE(Set(*block, "ActiveMQReceiverConnectTo", NewInt(kConnectToTopic)));
    EXPECT_STREQ(block->GetParameterSignature("ActiveMQReceiverTopic")->GetName(), "Topic");
    EXPECT_EQ(block->DestinationName(), "Qevra topic");
    EXPECT_EQ(block->reconnects, 0) << "design time: the next Init connects";
}

TEST_F(BrokerBlockTest, CountThreeToOneAndBackRecreatesTheDefaults)
{
    counted<Receiver> block = MakeBlock<Receiver>();
    ASSERT_TRUE(Set(*block, "ActiveMQReciverNumOutput", NewInt(3)));
    ASSERT_TRUE(Set(*block, "ActiveMQReceiverFeatureId2", NewString("x")));
    ASSERT_TRUE(Set(*block, "ActiveMQReceiverFeatureType3", NewInt(0)));
    ASSERT_TRUE(Set(*block, "ActiveMQReciverNumOutput", NewInt(1)));
    EXPECT_EQ(Pins(*block),
              std::vector<std::string>({"ActiveMQReciverOutput1:double"}));
    for (const char* id : {"ActiveMQReceiverFeatureId2", "ActiveMQReceiverFeatureType2", "ActiveMQReceiverFeatureId3",
                           "ActiveMQReceiverFeatureType3"}) {
        EXPECT_FALSE(Has(*block, id)) << id;
    }
    ASSERT_TRUE(Set(*block, "ActiveMQReciverNumOutput", NewInt(3)));
    EXPECT_EQ(Pins(*block),
              std::vector<std::string>({"ActiveMQReciverOutput1:double", "ActiveMQReciverOutput2:double",
                                        "ActiveMQReciverOutput3:double"}));
    EXPECT_STREQ(block->GetParameterDatatype<IString>("ActiveMQReceiverFeatureId2")->GetValue(), "FEATURE_2");
    EXPECT_EQ(block->GetParameterDatatype<IInt>("ActiveMQReceiverFeatureType3")->GetValue(), 7);
    ASSERT_EQ(block->Features().size(), 3u);
    EXPECT_EQ(block->Features()[1].label, "FEATURE_2");
    EXPECT_FALSE(Set(*block, "ActiveMQReciverNumOutput", NewInt(0)));
}

TEST_F(BrokerBlockTest, ATypeChangeRetypesThePinsInFeatureOrder)
{
    counted<Receiver> block = MakeBlock<Receiver>();
    ASSERT_TRUE(Set(*block, "ActiveMQReciverNumOutput", NewInt(3)));
    ASSERT_TRUE(Set(*block, "ActiveMQReceiverFeatureType2", NewInt(8)));
    EXPECT_EQ(Pins(*block),
              std::vector<std::string>({"ActiveMQReciverOutput1:double", "ActiveMQReciverOutput2:string",
                                        "ActiveMQReciverOutput3:double"}));
    EXPECT_EQ(block->Features()[1].code, 8);
    EXPECT_EQ(block->ConverterOf(block->Features()[1]).Type(), ItemType::String);
    // Each type gets the pin of its datatype.
    const char* pins[kItemTypeCount] = {"bool", "byte", "int", "string", "int",
                                        "int",  "double", "double", "string", "string"};
    for (int code = 0; code < kItemTypeCount; ++code) {
        ASSERT_TRUE(Set(*block, "ActiveMQReceiverFeatureType1", NewInt(code)));
        EXPECT_STREQ(block->GetOutputSignature("ActiveMQReciverOutput1")->GetDatatypeClass()->GetID(), pins[code])
            << code;
    }
    EXPECT_FALSE(Set(*block, "ActiveMQReceiverFeatureType1", NewInt(10)));
}

TEST_F(BrokerBlockTest, ALoadedSignatureGivesTheSameFeatures)
{
    counted<Sender> block = MakeBlock<Sender>();
    ASSERT_TRUE(Set(*block, "ActiveMQSenderNumInput", NewInt(3)));
    ASSERT_TRUE(Set(*block, "ActiveMQSenderFeatureType2", NewInt(0)));
    ASSERT_TRUE(Set(*block, "ActiveMQSenderFeatureId3", NewString("z")));
    const auto before = block->Features();
    block->RestoreFeatures();
    ASSERT_EQ(block->Features().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(block->Features()[i].pinID, before[i].pinID);
        EXPECT_EQ(block->Features()[i].label, before[i].label);
        EXPECT_EQ(block->Features()[i].code, before[i].code);
        EXPECT_TRUE(block->GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation(
            before[i].pinID.c_str()));
    }
    EXPECT_EQ(block->Features()[2].label, "z");
    EXPECT_EQ(block->Features()[1].code, 0);
}

TEST_F(BrokerBlockTest, AnUnsupportedTypeCodeIsTheBlocksError)
{
    counted<Receiver> block = MakeBlock<Receiver>();
    ASSERT_TRUE(Set(*block, "ActiveMQReciverNumOutput", NewInt(2)));
    // A stored value outside the combo (an edited patch file, say).
    block->GetParameterDatatype<IInt>("ActiveMQReceiverFeatureType1")->SetValue(12);
    ASSERT_TRUE(Set(*block, "ActiveMQReceiverFeatureType2", NewInt(8)));
    const std::vector<std::string> errors = Posted(MESSAGE_LEVEL_ERROR);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Unsupported ActiveMQ type."), std::string::npos) << errors.back();
}

TEST_F(BrokerBlockTest, TextModeLeavesOneStringFeatureWithDisabledParameters)
{
    counted<Sender> block = MakeBlock<Sender>();
    ASSERT_TRUE(Set(*block, "ActiveMQSenderNumInput", NewInt(3)));
    ASSERT_TRUE(Set(*block, "ActiveMQSenderMessageType", NewInt(kTextMessage)));
    ASSERT_EQ(block->Features().size(), 1u);
    EXPECT_EQ(block->Features()[0].code, 8);
    EXPECT_STREQ(block->GetInputSignature("ActiveMQSenderInput1")->GetDatatypeClass()->GetID(), "string");
    EXPECT_FALSE(Has(*block, "ActiveMQSenderFeatureId2"));
    EXPECT_EQ(block->Signature().GetInputs()->GetCount(), 1);
    EXPECT_EQ(block->GetParameterDatatype<IInt>("ActiveMQSenderNumInput")->GetValue(), 1);
    for (const char* id : {"ActiveMQSenderNumInput", "ActiveMQSenderFeatureId1", "ActiveMQSenderFeatureType1"}) {
        EXPECT_FALSE(block->GetParameterSignature(id)->IsEnabled()) << id;
    }
    EXPECT_TRUE(block->GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation("ActiveMQSenderInput1"));
    ASSERT_TRUE(Set(*block, "ActiveMQSenderMessageType", NewInt(kMapMessage)));
    for (const char* id : {"ActiveMQSenderNumInput", "ActiveMQSenderFeatureId1", "ActiveMQSenderFeatureType1"}) {
        EXPECT_TRUE(block->GetParameterSignature(id)->IsEnabled()) << id;
    }
    EXPECT_EQ(block->Features().size(), 1u);
}

TEST_F(BrokerBlockTest, ALabelChangeKeepsTheSignature)
{
    counted<Sender> block = MakeBlock<Sender>();
    ASSERT_TRUE(Set(*block, "ActiveMQSenderFeatureId1", NewString("x")));
    EXPECT_EQ(block->Features()[0].label, "x");
    EXPECT_EQ(block->Signature().GetInputs()->GetCount(), 1);
}

TEST_F(BrokerBlockTest, ConnectionChangesReconnectOnlyWhileRunning)
{
    counted<Sender> block = MakeBlock<Sender>();
    ASSERT_TRUE(Set(*block, "ActiveMQSenderIP", NewString("localhost")));
    EXPECT_EQ(block->reconnects, 0);
    SetRunning(block.get(), true);
    for (const char* id : {"ActiveMQSenderIP", "ActiveMQSenderPort", "ActiveMQSenderTopic"}) {
        ASSERT_TRUE(Set(*block, id, std::string(id) == "ActiveMQSenderPort" ? NewInt(61613) : NewString("b")));
    }
    EXPECT_EQ(block->reconnects, 3);
}

TEST_F(BrokerBlockTest, TwoReceiversAndOneSenderAcquireOnceAndReleaseOnce)
{
    counted<Receiver> first = MakeBlock<Receiver>();
    counted<Receiver> second = MakeBlock<Receiver>();
    counted<Sender> sender = MakeBlock<Sender>();
    const BrokerLibraryHistory before = BrokerLibraryStarts();
    // The hooks run given a clock and engine services, which these blocks
    // never call.
    int clockTag = 0, engineTag = 0;
    for (IBlockOperations* block : {static_cast<IBlockOperations*>(first.get()),
                                    static_cast<IBlockOperations*>(second.get()),
                                    static_cast<IBlockOperations*>(sender.get())}) {
        EXPECT_TRUE(block->Init(reinterpret_cast<IClock*>(&clockTag), reinterpret_cast<IEngineServices*>(&engineTag),
                                0, 0));
    }
    EXPECT_EQ(BrokerLibraryUseCount(), 3);
    EXPECT_EQ(BrokerLibraryStarts().started - before.started, 1);
    sender->Done();
    first->Done();
    EXPECT_EQ(BrokerLibraryStarts().stopped - before.stopped, 0);
    second->Done();
    second->ReleaseLibrary();  // a second Done releases nothing more
    EXPECT_EQ(BrokerLibraryStarts().stopped - before.stopped, 1);
    EXPECT_EQ(BrokerLibraryUseCount(), 0);
}

}  // namespace broker_block_test
}  // namespace Qev::system::broker
