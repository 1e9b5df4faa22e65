#include "kernel/objects/exception_impl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace exception_impl_test {

TEST(Exceptions, FixedMessages)
{
    struct Case {
        std::string description;
        std::string expected;
    } cases[] = {
        {Qev::CLogicExceptionImpl().GetDescription(), "ILogicException"},
        {Qev::CLogicExceptionImpl("%d items of %s.\n", 3, "x").GetDescription(), "3 items of x.\n"},
        {Qev::CLogicExceptionImpl(std::string("%d-%d"), 1, 2).GetDescription(), "1-2"},
        {Qev::CCastExceptionImpl().GetDescription(), "Invalid type cast.\n"},
        {Qev::CCollectionExceptionImpl(7, 0, 4).GetDescription(),
         "Error while accessing a collection.\nValid range index is [0-4]\nRequired index is 7.\n"},
        {Qev::CCollectionExceptionImpl("int").GetDescription(),
         "The item specified was not found in the collection.\nClass identifier (ClassID) of the searched item "
         "was \"int\".\n"},
        {Qev::CCollectionExceptionImpl(Qev::INST_ID{18446744073709551615ull}).GetDescription(),
         "The item specified was not found in the collection.\nInstance identifier (InstID) of the item was "
         "18446744073709551615.\n"},
        {Qev::CCollectionExceptionImpl().GetDescription(),
         "The item specified was not found in the collection.\nInstance identifier (InstID) of the item was 0.\n"},
        {Qev::CIOExceptionImpl().GetDescription(), "Error accessing file on disk.\n"},
        {Qev::CMemoryExceptionImpl().GetDescription(), "Error while accessing memory.\n"},
        {Qev::CMemoryExceptionImpl(std::string("out of %d")).GetDescription(), "out of %d"},
        // A literal is the text as the media datatypes give it, not a pointer.
        {Qev::CMemoryExceptionImpl("Out of memory.\n").GetDescription(), "Out of memory.\n"},
        {Qev::CStdExceptionImpl(std::runtime_error("100% done")).GetDescription(), "100% done"},
        {Qev::CStdExceptionImpl(std::runtime_error("bad"), "loading").GetDescription(),
         "std::exception (\"bad\"): loading\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.description, c.expected);
}

TEST(Exceptions, PointerMessagesNameThePointerInHexadecimal)
{
    const void* pointer = reinterpret_cast<const void*>(0xABCD10);
    const std::string notFound = Qev::CCollectionExceptionImpl(pointer).GetDescription();
    EXPECT_EQ(notFound, "The item specified was not found in the collection.\nPointer to the searched item was "
                        "0x0000000000ABCD10.\n");
    const std::string memory = Qev::CMemoryExceptionImpl(pointer).GetDescription();
    EXPECT_EQ(memory, "Error while accessing memory.\nPointer 0x0000000000ABCD10 is not valid.\n");
}

TEST(Exceptions, FormattedMessagesKeep511Characters)
{
    const std::string long_text(600, 'a');
    const std::string message = Qev::CLogicExceptionImpl("%s", long_text.c_str()).GetDescription();
    EXPECT_EQ(message, long_text.substr(0, 511));
    // Messages composed from arguments are not cut.
    const std::string id(600, 'b');
    EXPECT_GT(std::string(Qev::CCollectionExceptionImpl(id.c_str()).GetDescription()).size(), 600u);
}

TEST(Exceptions, FileErrorsNameTheFileAndAddTheSystemText)
{
    const std::string message = Qev::CIOExceptionImpl("a.txt", 2).GetDescription();
    const std::string filePart = "Error accessing file \"a.txt\".\n";
    ASSERT_EQ(message.substr(0, filePart.size()), filePart);
    EXPECT_EQ(message.substr(filePart.size()), "The system cannot find the file specified.\n");
}

TEST(Exceptions, CaughtByTheirInterfaces)
{
    auto caughtAs = [](auto&& thrower) {
        std::string kinds;
        try {
            thrower();
        } catch (const Qev::ICastException&) {
            kinds += "cast ";
        } catch (const Qev::ICollectionException&) {
            kinds += "collection ";
        } catch (const Qev::IException&) {
            kinds += "root ";
        }
        try {
            thrower();
        } catch (const Qev::ILogicException&) {
            kinds += "logic";
        } catch (const Qev::IException&) {
            kinds += "other";
        }
        return kinds;
    };
    EXPECT_EQ(caughtAs([] { throw Qev::CCollectionExceptionImpl(1, 0, 0); }), "collection logic");
    EXPECT_EQ(caughtAs([] { throw Qev::CCastExceptionImpl(); }), "cast other");
    EXPECT_EQ(caughtAs([] { throw Qev::CIOExceptionImpl(); }), "root logic");
    EXPECT_EQ(caughtAs([] { throw Qev::CStdExceptionImpl(std::runtime_error("x")); }), "root other");
}

TEST(Exceptions, CheckCastResultThrowsOnNull)
{
    int value = 0;
    EXPECT_EQ(Qev::CheckCastResult(&value), &value);
    EXPECT_THROW(Qev::CheckCastResult(static_cast<int*>(nullptr)), Qev::ICastException);
}

}  // namespace exception_impl_test
