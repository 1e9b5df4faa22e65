#include "kernel/blocks/block_registry.h"

#include <cstring>

#include "kernel/blocks/arith_op.h"
#include "kernel/blocks/bang_generator.h"
#include "kernel/blocks/block_messages.h"
#include "kernel/blocks/block_placeholder.h"
#include "kernel/blocks/datatype_generator.h"
#include "kernel/blocks/date_generator.h"
#include "kernel/blocks/delay_block.h"
#include "kernel/blocks/extract_time.h"
#include "kernel/blocks/get_current_time.h"
#include "kernel/blocks/input_selector.h"
#include "kernel/blocks/compare_with_value.h"
#include "kernel/blocks/comparison_op.h"
#include "kernel/blocks/logical_op.h"
#include "kernel/blocks/monadic_op.h"
#include "kernel/blocks/moving_arith_op.h"
#include "kernel/blocks/sample_rate_limiter.h"
#include "kernel/blocks/scalar_arith_op.h"
#include "kernel/blocks/output_selector.h"
#include "kernel/blocks/queue_block.h"
#include "kernel/blocks/scalar_logical_op.h"
#include "kernel/blocks/snapshot.h"
#include "kernel/blocks/special_folder.h"
#include "kernel/blocks/string_generator.h"
#include "kernel/blocks/switch_block.h"
#include "kernel/blocks/threshold_op.h"
#include "kernel/blocks/vector_block.h"
#include "kernel/blocks/wait_all_inputs.h"
#include "kernel/blocks/weighted_sum.h"

namespace Qev {

namespace {

constexpr const char* kScalarGenerators = "Math.Scalar.Generator";
constexpr const char* kMatrixGenerators = "Math.Matrix.Generator";
constexpr const char* kOperations = "Operations";
constexpr const char* kThresholdText =
    "Threshold the input value according to a given threshold value. With \"Lower and upper threshold\" and equal "
    "thresholds the result has two levels, as background subtraction needs for a black-and-white image.";
constexpr const char* kMatrixGeneratorText = "Generates as output the matrix provided as a parameter.";
// The help texts of several sentences.
constexpr const char* kArithOpText =
     "Perform an arithmetic operation on different datatype classes. The inputs must be of the same type.\n"
     "--- REMARKS ---\n"
     "Any datatype that exposes the IArithOp interface is supported.\n"
     "--- ERROR AND WARNING MESSAGE ---\n"
     "Input types are different: the inputs must carry datatypes of the same class.\n"
     "Input types are of the same type but have been initialized with different caracteristics.\n"
     "Input has not been connected: every input must be linked.";
constexpr const char* kLogicalOpText =
     "Perform a logical operation on different datatype classes. Inputs must be the same type.\n"
     "--- REMARKS ---\n"
     "Any datatype that exposes the ILogicOp interface is supported.\n"
     "--- ERROR AND WARNING MESSAGE ---\n"
     "Input types are different: the inputs must carry datatypes of the same class.\n"
     "Input types are of the same type but have been initialized with different caracteristics.\n"
     "Input has not been connected: every input must be linked.";
constexpr const char* kInputSelectorText =
     "Let one choose which inputs is copied to the unique output.\n"
     "---REMARKS---\n"
     "Inputs must be of the same type.\n"
     "--- ERROR AND WARNING MESSAGE ---\n"
     "The input of the block is NULL: the input is disconnected or its block is excluded from execution.\n"
     "Input types are different: the inputs must carry datatypes of the same class.\n"
     "Input types are of the same type but have been initialized with different caracteristics.";
constexpr const char* kVectorText =
     "A block which stores an array of datatypes. At each activation it may write the input into the element at "
     "the write position and copy the element at the read position to the output, in the order chosen by "
     "\"Read/Write Priority\"; positions outside the array are wrapped, bounded or ignored as the two "
     "position modes say.";

const kernel_block_row kBlocks[] = {
    {"int_generator", "IntGenerator", "Generates integer numbers", kScalarGenerators, 142,
     &AllocateBlock<CIntGeneratorImpl>},
    {"double_generator", "DoubleGenerator", "Generates double numbers", kScalarGenerators, 1804,
     &AllocateBlock<CDoubleGeneratorImpl>},
    {"int_const_generator", "ConstantGenerator - int", "Generates constant integer numbers", kScalarGenerators, 1802,
     &AllocateBlock<CIntConstGeneratorImpl>},
    {"double_const_generator", "ConstantGenerator - double", "Generates constant floating-point numbers",
     kScalarGenerators, 1803, &AllocateBlock<CDoubleConstGeneratorImpl>},
    {"bool_generator", "BoolGenerator", "Generates bool values", kScalarGenerators, 1801,
     &AllocateBlock<CBoolGeneratorImpl>},
    {"time_generator", "TimeGenerator", "Generates time values", "TimeAndDate.Generator", 221,
     &AllocateBlock<CTimeGeneratorImpl>},
    {"doublematrix_generator", "Double matrix generator", kMatrixGeneratorText, kMatrixGenerators, 152,
     &AllocateBlock<CDoubleMatrixGeneratorImpl>},
    {"intmatrix_generator", "Int matrix generator", kMatrixGeneratorText, kMatrixGenerators, 155,
     &AllocateBlock<CIntMatrixGeneratorImpl>},
    {"string_generator", "StringGenerator", "Generates string values", "String.Generator", 1585,
     &AllocateBlock<CStringGeneratorImpl>},
    {"bang_generator", "BangGenerator", "Bang generator", "FlowAndControlStructures", 1800,
     &AllocateBlock<CBangGeneratorImpl>},
    {"scalar_arith_op_double", "ScalarArithmeticOperation - double",
     "Perform an arithmetic operation on involving the input datatype and a scalar real value (double) specified "
     "as a parameter.", kOperations, 165, &AllocateBlock<CScalarArithOpDoubleImpl>},
    {"scalar_arith_op_int", "ScalarArithmeticOperation - int",
     "Perform an arithmetic operation on involving the input datatype and a scalar integer value specified as a "
     "parameter.", kOperations, 206, &AllocateBlock<CScalarArithOpIntImpl>},
    {"arith_op", "Arithmetic", kArithOpText, kOperations, 131,
     &AllocateBlock<CArithOpImpl>},
    {"comparison_op", "Comparison", "Perform a comparison on the inputs.", kOperations, 227,
     &AllocateBlock<CComparisonOpImpl>},
    {"comparison_op_double", "CompareWithValue - double",
     "Compare to value (double). The input must support the scalar comparison interface; the output is set to 1 "
     "when the comparison holds and to 0 otherwise.", kOperations, 1751, &AllocateBlock<CComparisonOpDoubleImpl>},
    {"comparison_op_int", "CompareWithValue - int",
     "Compare to integer value. The input must support the scalar comparison interface; the output is set to 1 "
     "when the comparison holds and to 0 otherwise.", kOperations, 1757, &AllocateBlock<CComparisonOpIntImpl>},
    {"logical_op", "Logical", kLogicalOpText, kOperations, 149,
     &AllocateBlock<CLogicalOpImpl>},
    {"monadic_arith_op", "MonadicArithmetic",
     "Perform an arithmetic operation on different datatype classes. Unlike the Arithmetic block, which takes at "
     "least two inputs, it applies a one-operand operation to its single input.", kOperations, 1806, &AllocateBlock<CMonadicArithOpImpl>},
    {"monadic_logic_op", "MonadicLogical", "Perform a not operation on different datatype classes.", kOperations,
     245, &AllocateBlock<CMonadicLogicalOpImpl>},
    {"scalar_logical_op", "ScalarLogicalOperation",
     "Perform a logical operation between the input datatype and a scalar value specified as a parameter.",
     kOperations, 213, &AllocateBlock<CScalarLogicalOpImpl>},
    {"moving_arith_op", "MovingArithmetic",
     "Perform an arithmetic operation where on operand is fixed and stored into the block,whereas the other is the "
     "changing input. Thus, it can be used to compute, for example, cumulative values.", kOperations, 1807, &AllocateBlock<CMovingArithOpImpl>},
    {"weighted_sum", "Weighted sum",
     "Compute the wheighted sum of input datatypes. See parameter description for more informations.",
     kOperations, 258, &AllocateBlock<CWeightedSumImpl>},
    {"snapshot", "Snapshot",
     "Store in an internal memory the value of input after that \"load\" parameter is changed.",
     "DataStructures", 1809, &AllocateBlock<CSnapshotImpl>},
    {"switch", "Switch", "It's used to connect and disconnect blocks in the patch.", "FlowAndControlStructures",
     1810, &AllocateBlock<CSwitchImpl>},
    {"queue", "Queue", "Simulates a queue structure of arbitrary length.", "DataStructures", 254,
     &AllocateBlock<CQueueImpl>},
    {"wait_all_inputs_changed", "Wait all inputs changed", "Wait for all inputs to be changed.",
     "FlowAndControlStructures", 248, &AllocateBlock<CAllInputsChangedImpl>},
    {"input_selector", "Input selector", kInputSelectorText,
     "FlowAndControlStructures", 251, &AllocateBlock<CInputSelectorImpl>},
    {"delay", "Delay", "Delays the input datatype of given amount of time. The time is expressed in milliseconds.",
     "FlowAndControlStructures", 250, &AllocateBlock<CDelayImpl>},
    {"vector", "Vector", kVectorText, "DataStructures", 1666,
     &AllocateBlock<CVectorImpl>},
    {"output_selector", "Output selector",
     "Let one choose which of the outputs is the active one.\n--- REMARKS ---\nOutputs are the same type of the "
     "input\n--- ERROR AND WARNING MESSAGE ---\nThe number of outputs does not match the value of the corresponding "
     "parameter: the signature stored in the patch has another number of outputs than \"# outputs\" says.", "FlowAndControlStructures", 253, &AllocateBlock<COutputSelectorImpl>},
    {"threshold_op_double", "ThresholdOperation - double", kThresholdText, kOperations, 211,
     &AllocateBlock<CScalarThresholdOpDoubleImpl>},
    {"threshold_op_int", "ThresholdOperation - int", kThresholdText, kOperations, 207,
     &AllocateBlock<CScalarThresholdOpIntImpl>},
    {kBlockPlaceholderClassID, "BlockPlaceHolder",
     "Replaces one block that, for any reason, could not be instantiated.\n", "DataStructures", 145,
     &AllocateBlock<CBlockPlaceHolderImpl>},
    {"date_generator", "DatetimeGenerator", "Datetime Generator", "TimeAndDate.Generator", 1805,
     &AllocateBlock<CDateGeneratorImpl>},
    {"get_current_time", "GetCurrentTime", "Gets the value of the current time from the clock",
     "TimeAndDate.Processing", 1665, &AllocateBlock<CGetCurrentTimeImpl>},
    {"extract_time", "TimeExtraction",
     "Extract the CreationTime, PresentationTime, Duration, MediaTime, MediaDuration, RemainingTime of the input.", "TimeAndDate.Processing", 176, &AllocateBlock<CExtractTimeImpl>},
    {"get_special_folder", "GetSpecialFolder",
     "Extracts the value of some special Qevra folder, e.g., the folder where the kernel is installed, or the folder "
     "where the patch was saved.", "Filesystem", 1664, &AllocateBlock<CGetSpecialFolderImpl>},
    {"sample_rate_limiter", "Sample Rate Limiter",
     "Limits the sample rate of a data stream removing fast adjacent datatypes.", "FlowAndControlStructures", 196,
     &AllocateBlock<CSampleRateLimiterImpl>},
};

}  // namespace

std::span<const kernel_block_row> KernelBlockRows() { return kBlocks; }

const kernel_block_row* FindKernelBlock(const char* classID)
{
    if (!classID)
        return nullptr;
    for (const kernel_block_row& entry : kBlocks)
        if (std::strcmp(entry.classID, classID) == 0)
            return &entry;
    return nullptr;
}

}  // namespace Qev
