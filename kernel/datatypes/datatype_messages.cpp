#include "kernel/datatypes/datatype_messages.h"

#include <iterator>

#include "qev/types.h"

namespace Qev::datatype_messages {

namespace {

constexpr std::uint16_t kEnglish = LANGUAGE_ENGLISH;

// Sorted by id. Class names and descriptions are those under which the kernel
// catalog registers the datatypes, interfaces and converters.
constexpr tqc::StringTableEntry kEntries[] = {
    {103, kEnglish, "DoubleMatrixToIntMatrix"},
    {105, kEnglish, "IntMatrixToDoubleMatrix"},
    {328, kEnglish, "Division by zero.\n"},
    {393, kEnglish, "Out of memory.\n"},
    {405, kEnglish, "Invalid matrix size.\n"},
    {406, kEnglish, "Invalid row number.\n"},
    {407, kEnglish, "Invalid column number.\n"},
    {1185, kEnglish,
     "Define the interface for datatypes supporting basic arithmetic operations such as Add, Subtract, "
     "Multiply, and Divide."},
    {1186, kEnglish, "Arithmetic Operations"},
    {1332, kEnglish,
     "Define the interface for datatypes supporting basic comparison operations such as Less Than, Equal "
     "To, Greater Than, etc."},
    {1333, kEnglish, "Comparison Operations"},
    {1335, kEnglish, "Byte"},
    {1338, kEnglish, "Single byte datatype. Contains usigned values in the range from 0 to 255."},
    {1433, kEnglish,
     "Define the interface for datatypes supporting basic logical operations such as And, Or and Xor."},
    {1434, kEnglish, "Logical Operations"},
    {1435, kEnglish,
     "Define the interface for datatypes supporting basic operations against floating point scalar numbers "
     "(Add, Multiply, Divide, etc.)"},
    {1436, kEnglish, "ScalarArithmeticOpDouble"},
    {1437, kEnglish,
     "Define the interface for datatypes supporting basic operations against integer scalar numbers (Add, "
     "Multiply, Divide, etc.)"},
    {1438, kEnglish, "ScalarArithmeticOpInt"},
    {1439, kEnglish,
     "Define the interface for datatypes supporting threshold operations against floating point scalar "
     "numbers (lower and upper thrsholds, etc..)"},
    {1440, kEnglish, "ThresholdOpDouble"},
    {1441, kEnglish,
     "Define the interface for datatypes supporting threshold operations against integer scalar numbers "
     "(lower and upper thrsholds, etc..)"},
    {1442, kEnglish, "ThresholdOpInt"},
    {1443, kEnglish, "Define the interface for datatypes supporting operations such as Sqrt, Sqr, Abs, Exp"},
    {1450, kEnglish, "MonadicArithOp"},
    {1451, kEnglish, "Define the interface for datatypes supporting basic comparison against integer scalar numbers"},
    {1452, kEnglish, "ScalarComparisonOpInt"},
    {1453, kEnglish,
     "Define the interface for datatypes supporting basic comparison against floating point scalar numbers"},
    {1454, kEnglish, "ScalarComparisonOpDouble"},
    {1455, kEnglish,
     "Define the interface for datatypes supporting monadic logical operations. Currently the only "
     "supported operation is Not."},
    {1456, kEnglish, "MonadicLogicalOp"},
    {5057, kEnglish, "Null pointer to datatype init info.\n"},
    {6001, kEnglish, "Int datatype (Kernel Catalog) does not require InitInfo for its initialization.\n"},
    {6002, kEnglish, "Int datatype (Kernel Catalog)."},
    {6003, kEnglish, "Int datatype (Kernel Catalog)."},
    {6010, kEnglish, "Double datatype (Kernel Catalog) does not require InitInfo for its initialization.\n"},
    {6011, kEnglish, "Trigger datatype (Kernel Catalog) does not require InitInfo for its initialization.\n"},
    {6012, kEnglish, "Bool datatype (Kernel Catalog) does not require InitInfo for its initialization.\n"},
    {6013, kEnglish, "Bool datatype (Kernel Catalog)."},
    {6014, kEnglish, "Bool datatype (Kernel Catalog)."},
    {6015, kEnglish, "Double datatype (Kernel Catalog)."},
    {6016, kEnglish, "Double datatype (Kernel Catalog)."},
    {6017, kEnglish, "Trigger datatype (Kernel Catalog)."},
    {6018, kEnglish, "Trigger datatype (Kernel Catalog)."},
    {6040, kEnglish, "IntToDouble converter: initInfo pointer should be NULL.\n"},
    {6041, kEnglish, "Int to double converter"},
    {6042, kEnglish, "Converts an integer to a double number.\n"},
    {6045, kEnglish, "AnyToTrigger converter: initInfo pointer should be NULL.\n"},
    {6046, kEnglish, "Any to trigger converter"},
    {6047, kEnglish, "Converts any datatype to the kernel trigger datatype.\n"},
    {6053, kEnglish, "DoubleToInt converter: initInfo pointer should be NULL.\n"},
    {6054, kEnglish, "Converts a double to an integer number."},
    {6055, kEnglish, "Double to int converter"},
    {6058, kEnglish, "Time datatype (Kernel Catalog) does not require InitInfo for its initialization.\n"},
    {6073, kEnglish, "Time datatype (Kernel Catalog)."},
    {6074, kEnglish, "Time datatype (Kernel Catalog)."},
    {6119, kEnglish, "Byte datatype does not need initinfo.\n"},
    {6132, kEnglish, "String datatype does not require initialization data.\n"},
    {6133, kEnglish, "AnyToString Converter"},
    {6134, kEnglish,
     "Converts any datatype to a string using the SerializeAsText method. Note that for some datatype "
     "(e.g., images) this may result in unreadible text (although all characters should be printable "
     "ones)."},
    {7074, kEnglish, "Byte and integer datatype should not have initinfo. Cannot convert,\n"},
    {7075, kEnglish, "Byte and integer datatype should not have initinfo. Cannot convert,\n"},
    {7076, kEnglish, "IntegerToByte"},
    {7077, kEnglish, "Converts an integer to a byte. Saturate output byte in the case of overflow."},
    {7078, kEnglish, "Input"},
    {7079, kEnglish, "Converts a byte to an integer."},
    {7080, kEnglish, "Integer and boolean datatype do not need initialization data. Conversion failed.\n"},
    {7081, kEnglish, "Integer and boolean datatype do not need initialization data. Conversion failed.\n"},
    {7082, kEnglish,
     "Converts an integer number to a boolean value. Non-zero integer numbers are mapped to the boolean "
     "true, whereas a zero integer number is mapped to the boolean false."},
    {7083, kEnglish, "IntegerToBool"},
    {7087, kEnglish,
     "Convers a boolean value to an integer number. True is mapped to one; false is mapped to zero."},
    {7088, kEnglish, "BoolToInteger"},
    {7091, kEnglish, "Converts a TIME datatype to a double datatype."},
    {7092, kEnglish, "TimeToDouble"},
    {7095, kEnglish, "Converts a floating point (double) datatype to a time datatype"},
    {7096, kEnglish, "DoubleToTime"},
    {7097, kEnglish,
     "Converts a DoubleMatrix (i.e., a matrix containing floating point elements in double precision format) "
     "to an Integer Matrix (i.e., a matrix containing Integer elements)."},
    {7098, kEnglish,
     "Converts an IntegerMatrix (i.e., a matrix containing Integer elements) to a  DoubleMatrix (i.e., a "
     "matrix containing floating point elements in double precision format)."},
    {8040, kEnglish, "PhysicalDoubleToDouble"},
    {8041, kEnglish,
     "Converts a physical double to a double, i.e., it just returns the value of the physical double "
     "removing precision."},
    {8042, kEnglish, "Physical Double"},
    {8043, kEnglish, "Physical Double"},
};

}  // namespace

const tqc::StringTableEntry* Entries(std::size_t& count) noexcept
{
    count = std::size(kEntries);
    return kEntries;
}

const char* Lookup(unsigned id, std::uint16_t language) { return tqc::FindStringEntry(kEntries, id, language); }

}  // namespace Qev::datatype_messages
