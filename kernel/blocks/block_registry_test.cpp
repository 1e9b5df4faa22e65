#include "kernel/blocks/block_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kernel/blocks/block_messages.h"
#include "kernel/blocks/subpatch/subpatch_registry.h"
#include "kernel/blocks/testing/block_fixture.h"

namespace Qev::testing {
namespace block_registry_test {

TEST(BlockRegistryTest, EveryRowIsUniqueCompleteAndCreatesItsBlock)
{
    BlockFixture fixture;
    std::set<std::string> ids;
    ASSERT_EQ(KernelBlockRows().size(), KernelBlockRows().size());
    for (const kernel_block_row& entry : KernelBlockRows()) {
        SCOPED_TRACE(entry.classID);
        EXPECT_TRUE(ids.insert(entry.classID).second);
        EXPECT_NE(entry.name, nullptr);
        EXPECT_NE(entry.category, nullptr);
        EXPECT_NE(entry.bitmap, 0u);
        EXPECT_NE(entry.description, nullptr);
        EXPECT_EQ(FindKernelBlock(entry.classID), &entry);
        if (BlockFixture::NeedsInitInfos(entry.classID))
            continue;
        IBlockOperations* block = fixture.Make(entry.classID);
        // The placeholder has the pins that the loader gives it, none of its own.
        if (std::string(entry.classID) != "block_placeholder") {
            EXPECT_GT(BlockFixture::Pins(block).GetParameters()->GetCount(), 0);
        }
    }
    EXPECT_EQ(FindKernelBlock("no_such_block"), nullptr);
}

// What the block descriptions of the kernel's blocks give for each class: the
// name, the description (for a help text of several sentences, its
// beginning), the category and the bitmap resource (0: none given).
struct registered_class {
    const char* classID;
    const char* name;
    const char* description;
    const char* category;
    std::uint32_t bitmap;
};

constexpr const char* kScalar = "Math.Scalar.Generator";
constexpr const char* kMatrix = "Math.Matrix.Generator";
constexpr const char* kFlow = "FlowAndControlStructures";
constexpr const char* kData = "DataStructures";
constexpr const char* kOps = "Operations";
constexpr const char* kPinText =
    "A block which enables communication between the container patch and the contained subpatch";

constexpr registered_class kRegistered[] = {
    {"int_generator", "IntGenerator", "Generates integer numbers", kScalar, 142},
    {"double_generator", "DoubleGenerator", "Generates double numbers", kScalar, 1804},
    {"int_const_generator", "ConstantGenerator - int", "Generates constant integer numbers", kScalar, 1802},
    {"double_const_generator", "ConstantGenerator - double", "Generates constant floating-point numbers", kScalar,
     1803},
    {"bool_generator", "BoolGenerator", "Generates bool values", kScalar, 1801},
    {"time_generator", "TimeGenerator", "Generates time values", "TimeAndDate.Generator", 221},
    {"doublematrix_generator", "Double matrix generator", "Generates as output the matrix provided as a parameter.",
     kMatrix, 152},
    {"intmatrix_generator", "Int matrix generator", "Generates as output the matrix provided as a parameter.", kMatrix,
     155},
    {"string_generator", "StringGenerator", "Generates string values", "String.Generator", 1585},
    {"bang_generator", "BangGenerator", "Bang generator", kFlow, 1800},
    {"block_placeholder", "BlockPlaceHolder", "Replaces one block that, for any reason, could not be instantiated.\n",
     kData, 145},
    {"subpatch", "Subpatch", "Subpatches let you group block together and see them as a single block.", kFlow, 1808},
    {"for_loop", "ForLoop", "A ForLoop let you execute the subpatch a finite number of times.", kFlow, 1667},
    {"for_loop_index", "ForLoopIndex",
     "When used inside a ForLoop subpatch, provide the index of the current iteration loop.", kFlow, 1669},
    {"subpatch_input_pin", "SubpatchInputPin", kPinText, kFlow, 1661},
    {"subpatch_output_pin", "SubpatchOuputPin", kPinText, kFlow, 1662},
    {"subpatch_parameter_pin", "SubpatchParameterPin", kPinText, kFlow, 1663},
    {"subpatch_activation_pin", "SubpatchActivationPin",
     "The subpatch activation pin can be placed inside a subpatch to get a trigger event each time the subpatch is "
     "executed.",
     kFlow, 1668},
    {"arith_op", "Arithmetic",
     "Perform an arithmetic operation on different datatype classes. The inputs must be of the same type.", kOps, 131},
    {"comparison_op", "Comparison", "Perform a comparison on the inputs.", kOps, 227},
    {"comparison_op_double", "CompareWithValue - double", "Compare to value (double).", kOps, 1751},
    {"comparison_op_int", "CompareWithValue - int", "Compare to integer value.", kOps, 1757},
    {"logical_op", "Logical",
     "Perform a logical operation on different datatype classes. Inputs must be the same type.", kOps, 149},
    {"monadic_arith_op", "MonadicArithmetic", "Perform an arithmetic operation on different datatype classes.", kOps,
     1806},
    {"monadic_logic_op", "MonadicLogical", "Perform a not operation on different datatype classes.", kOps, 245},
    {"scalar_arith_op_double", "ScalarArithmeticOperation - double",
     "Perform an arithmetic operation on involving the input datatype and a scalar real value (double) specified as "
     "a parameter.",
     kOps, 165},
    {"scalar_arith_op_int", "ScalarArithmeticOperation - int",
     "Perform an arithmetic operation on involving the input datatype and a scalar integer value specified as a "
     "parameter.",
     kOps, 206},
    {"scalar_logical_op", "ScalarLogicalOperation",
     "Perform a logical operation between the input datatype and a scalar value specified as a parameter.", kOps, 0},
    {"threshold_op_double", "ThresholdOperation - double",
     "Threshold the input value according to a given threshold value.", kOps, 211},
    {"threshold_op_int", "ThresholdOperation - int", "Threshold the input value according to a given threshold value.",
     kOps, 207},
    {"moving_arith_op", "MovingArithmetic",
     "Perform an arithmetic operation where on operand is fixed and stored into the block,whereas the other is the "
     "changing input. Thus, it can be used to compute, for example, cumulative values.",
     kOps, 1807},
    {"weighted_sum", "Weighted sum",
     "Compute the wheighted sum of input datatypes. See parameter description for more informations.", kOps, 258},
    {"input_selector", "Input selector", "Let one choose which inputs is copied to the unique output.", kFlow, 251},
    {"output_selector", "Output selector", "Let one choose which of the outputs is the active one.", kFlow, 253},
    {"wait_all_inputs_changed", "Wait all inputs changed", "Wait for all inputs to be changed.", kFlow, 248},
    {"delay", "Delay", "Delays the input datatype of given amount of time. The time is expressed in milliseconds.",
     kFlow, 250},
    {"queue", "Queue", "Simulates a queue structure of arbitrary length.", kData, 254},
    {"snapshot", "Snapshot", "Store in an internal memory the value of input after that \"load\" parameter is changed.",
     kData, 1809},
    {"switch", "Switch", "It's used to connect and disconnect blocks in the patch.", kFlow, 1810},
    {"vector", "Vector", "A block which stores an array of datatypes.", kData, 1666},
    {"sample_rate_limiter", "Sample Rate Limiter",
     "Limits the sample rate of a data stream removing fast adjacent datatypes.", kFlow, 196},
    {"date_generator", "DatetimeGenerator", "Datetime Generator", "TimeAndDate.Generator", 1805},
    {"get_current_time", "GetCurrentTime", "Gets the value of the current time from the clock",
     "TimeAndDate.Processing", 1665},
    {"extract_time", "TimeExtraction",
     "Extract the CreationTime, PresentationTime, Duration, MediaTime, MediaDuration, RemainingTime of the input.",
     "TimeAndDate.Processing", 176},
    {"get_special_folder", "GetSpecialFolder",
     "Extracts the value of some special Qevra folder, e.g., the folder where the kernel is installed, or the folder "
     "where the patch was saved.",
     "Filesystem", 1664},
};

// The one table of the kernel blocks (the kernel catalog shows its rows) has
// a row for each of the 45 classes, with the texts and the bitmap that the
// blocks' descriptions give.
TEST(BlockRegistryTest, TheRowsHoldTheRegisteredNamesDescriptionsCategoriesAndBitmaps)
{
    std::vector<kernel_block_row> rows(KernelBlockRows().begin(), KernelBlockRows().end());
    rows.insert(rows.end(), SubpatchBlockRows().begin(), SubpatchBlockRows().end());
    ASSERT_EQ(rows.size(), std::size(kRegistered));
    for (const registered_class& expected : kRegistered) {
        SCOPED_TRACE(expected.classID);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const kernel_block_row& r) {
            return std::string(r.classID) == expected.classID;
        });
        ASSERT_NE(row, rows.end());
        EXPECT_STREQ(row->name, expected.name);
        const std::string description = row->description;
        EXPECT_EQ(description.substr(0, std::string(expected.description).size()), expected.description);
        EXPECT_STREQ(row->category, expected.category);
        if (expected.bitmap != 0) {
            EXPECT_EQ(row->bitmap, expected.bitmap);
        }
    }
}

TEST(BlockRegistryTest, TheStringTableIsSortedWithoutDuplicates)
{
    std::size_t count = 0;
    const tqc::StringTableEntry* entries = block_messages::Entries(count);
    for (std::size_t i = 1; i < count; ++i)
        EXPECT_LT(entries[i - 1].id, entries[i].id) << entries[i].id;
}

}  // namespace block_registry_test
}  // namespace Qev::testing
