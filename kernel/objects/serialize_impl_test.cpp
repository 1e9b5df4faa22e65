#include "kernel/objects/serialize_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/object_impl.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace serialize_impl_test {

using Qev::SERIALIZATION_BUFFER;

class Value : public Qev::CObjectImpl<Qev::CSerializeImpl<Qev::ISerialize>> {
public:
    explicit Value(Qev::IKernelServices* services) : CObjectImpl(services, nullptr) {}
};

// Implements only the block form.
class BlockValue : public Value {
public:
    using Value::Value;
    SERIALIZATION_BUFFER* Serialize() override
    {
        SERIALIZATION_BUFFER* buffer = Qev::AllocSerializationBuffer(static_cast<std::uint32_t>(bytes.size()));
        std::memcpy(Qev::SerializationBufferData(buffer), bytes.data(), bytes.size());
        return buffer;
    }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        if (!buffer)
            return true;
        const std::uint8_t* data = Qev::SerializationBufferData(buffer);
        bytes.assign(data, data + buffer->size);
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

// Implements only the text form.
class TextValue : public Value {
public:
    using Value::Value;
    char* SerializeAsText() override { return strdup(text.c_str()); }
    bool UnserializeFromText(const char* value) override
    {
        text = value;
        return accept;
    }
    std::string text;
    bool accept = true;
};

class NeitherValue : public Value {
public:
    using Value::Value;
};

std::string TextOf(Qev::ISerialize& value)
{
    char* text = value.SerializeAsText();
    std::string copy = text ? text : "<null>";
    value.FreeSerializeText(text);
    return copy;
}

TEST(SerializationBuffers, AllocateCloneReplace)
{
    SERIALIZATION_BUFFER* empty = Qev::AllocSerializationBuffer(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size, 0u);
    SERIALIZATION_BUFFER* three = Qev::AllocSerializationBuffer(3);
    EXPECT_EQ(Qev::SerializationBufferData(three)[2], 0);
    Qev::SerializationBufferData(three)[1] = 9;
    Qev::ReplaceSerializationBuffer(&empty, three);
    EXPECT_EQ(empty->size, 3u);
    EXPECT_EQ(Qev::SerializationBufferData(empty)[1], 9);
    Qev::ReplaceSerializationBuffer(&empty, nullptr);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(Qev::CloneSerializationBuffer(nullptr), nullptr);
    Qev::FreeSerializationBuffer(&three);
    EXPECT_EQ(three, nullptr);
}

// The spare blocks: a small block given back is taken again on its thread
// (the same block, its size set), one too small gives way to a new one; a
// large block is kept by the object for any thread; a block given back on a
// thread that then ends is freed with it (the sanitizer build would tell a
// block lost); blocks given and taken from several threads at once stay
// each in one hand.
TEST(SerializationBuffers, SpareBlocksAreTakenAgainWhereTheyWereGivenBack)
{
    Qev::CSpareSerializationBuffer spare;
    SERIALIZATION_BUFFER* small = spare.TakeUnfilled(64);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->size, 64u);
    spare.Give(small);
    SERIALIZATION_BUFFER* again = spare.TakeUnfilled(48);
    EXPECT_EQ(again, small);
    EXPECT_EQ(again->size, 48u);
    spare.Give(again);
    SERIALIZATION_BUFFER* larger = spare.TakeUnfilled(1000);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->size, 1000u);
    std::memset(Qev::SerializationBufferData(larger), 7, 1000);
    spare.Give(larger);

    SERIALIZATION_BUFFER* large = spare.TakeUnfilled(100000);
    ASSERT_NE(large, nullptr);
    spare.Give(large);
    SERIALIZATION_BUFFER* elsewhere = nullptr;
    std::thread([&] { elsewhere = spare.TakeUnfilled(90000); }).join();
    EXPECT_EQ(elsewhere, large);
    EXPECT_EQ(elsewhere->size, 90000u);
    std::thread([&] { spare.Give(elsewhere); }).join();
    std::thread([&] { spare.Give(spare.TakeUnfilled(10)); }).join();

    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::uint32_t size = static_cast<std::uint32_t>(16 + (i * 37 + t) % 6000);
                SERIALIZATION_BUFFER* block = spare.TakeUnfilled(size);
                if (!block || block->size != size) {
                    ++wrong;
                    continue;
                }
                std::memset(Qev::SerializationBufferData(block), t, size);
                for (std::uint32_t k = 0; k < size; k += 97)
                    if (Qev::SerializationBufferData(block)[k] != t)
                        ++wrong;
                spare.Give(block);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(SerializeDefaults, BlockFormGetsAHexText)
{
    Qev::testing::FakeKernelServices services;
    BlockValue value(&services);
    value.bytes = {0x0A, 0xFF};
    EXPECT_EQ(TextOf(value), "0x0aff");
    value.bytes.clear();
    EXPECT_EQ(TextOf(value), "");

    struct Case {
        const char* text;
        bool accepted;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"0x0aff", true, {0x0A, 0xFF}},
        {"0x0AFF", true, {0x0A, 0xFF}},
        {"0X0aff", false, {}},
        {"0x0af", false, {}},
        {"0x0g", false, {}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        BlockValue target(&services);
        EXPECT_EQ(target.UnserializeFromText(c.text), c.accepted) << c.text;
        EXPECT_EQ(target.bytes, c.bytes) << c.text;
    }
}

TEST(SerializeDefaults, TextFormGetsABlockOfItsCharacters)
{
    Qev::testing::FakeKernelServices services;
    TextValue value(&services);
    value.text = "abc";
    SERIALIZATION_BUFFER* buffer = value.Serialize();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->size, 3u);
    EXPECT_EQ(std::memcmp(Qev::SerializationBufferData(buffer), "abc", 3), 0);
    TextValue target(&services);
    EXPECT_TRUE(target.Unserialize(buffer));
    EXPECT_EQ(target.text, "abc");
    target.accept = false;
    EXPECT_FALSE(target.Unserialize(buffer));
    value.FreeSerializeBuffer(buffer);
}

TEST(SerializeDefaults, NeitherFormGivesNothingAndCopiesNothing)
{
    Qev::testing::FakeKernelServices services;
    NeitherValue a(&services), b(&services);
    EXPECT_EQ(a.Serialize(), nullptr);
    EXPECT_EQ(a.SerializeAsText(), nullptr);
    EXPECT_NO_THROW(b.CopyFrom(&a));
    EXPECT_TRUE(a.IsEqual(&b));
}

TEST(SerializeDefaults, CopyFromAndIsEqual)
{
    Qev::testing::FakeKernelServices services;
    BlockValue source(&services), target(&services);
    source.bytes = {1, 2, 3};
    target.CopyFrom(&source);
    EXPECT_EQ(target.bytes, source.bytes);
    EXPECT_TRUE(target.IsEqual(&source));
    target.bytes = {1, 2};
    EXPECT_FALSE(target.IsEqual(&source));
    EXPECT_FALSE(target.IsEqual(nullptr));

    try {
        target.CopyFrom(nullptr);
        ADD_FAILURE();
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Null pointer to serializable object.\n");
    }
    TextValue refusing(&services);
    refusing.accept = false;
    TextValue text(&services);
    text.text = "abc";
    try {
        refusing.CopyFrom(&text);
        ADD_FAILURE();
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Unserialize failed.\n");
    }
}

TEST(SerializeDefaults, EmptyInputsChangeNothing)
{
    Qev::testing::FakeKernelServices services;
    TextValue value(&services);
    value.text = "kept";
    SERIALIZATION_BUFFER* empty = Qev::AllocSerializationBuffer(0);
    EXPECT_TRUE(value.Unserialize(empty));
    EXPECT_TRUE(value.Unserialize(nullptr));
    EXPECT_EQ(value.text, "kept");
    Qev::FreeSerializationBuffer(&empty);
}

}  // namespace serialize_impl_test
