#pragma once
// The description a legacy block component gives of itself, read into a deep
// copy of our own, and the legacy parameter value both sides exchange.
//
// The descriptor is 108 bytes of 32-bit little-endian fields, read at fixed
// offsets. The fields that refer to other data (the record arrays, the combo
// item arrays, names, texts and the icon ids) are 32-bit byte offsets from the
// first byte of the descriptor, 0 for none: the component keeps all of it in
// one block, which is the only form a 32-bit field can address in a 64-bit
// process.
//
//   descriptor (108)  8 icon module handle, 24 flags (bit 0 custom window,
//                     bit 1 info window, bit 2 owner-drawn), 64/68 document
//                     size, 72/76/80/84 counts of inputs, outputs, parameters
//                     and icons, 88/92/96 the record arrays, 100 the icon ids,
//                     104 a text
//   input (44)        0 name, 4 datatype CLSID, 36 flags (bit 0 required,
//                     bit 1 required for execution)
//   output (52)       0 name, 4 datatype CLSID, 36 in-place input index,
//                     40 inherited input index (-1 none)
//   parameter (48)    0 name, 4 file filter, 8 type code, 12 item count,
//                     16 item array (offsets of texts), 20 flags, 24 minimum
//                     and 32 maximum (doubles)
//
// A count that is not positive or an array that is missing reads as no records.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/legacy/com/com_types.h"

namespace Qev::legacy {

inline constexpr std::size_t kDescriptorSize = 108;
inline constexpr std::size_t kInputRecordSize = 44;
inline constexpr std::size_t kOutputRecordSize = 52;
inline constexpr std::size_t kParameterRecordSize = 48;

enum DescriptorFlag : std::uint32_t {
    DESCRIPTOR_CUSTOM_WINDOW = 1u << 0,
    DESCRIPTOR_INFO_WINDOW = 1u << 1,
    DESCRIPTOR_OWNER_DRAWN = 1u << 2,
};

enum InputFlag : std::uint32_t {
    INPUT_REQUIRED = 1u << 0,
    INPUT_REQUIRED_FOR_EXECUTION = 1u << 1,
};

enum ParameterFlag : std::uint32_t {
    PARAMETER_LAYOUT = 1u << 0,
    PARAMETER_DESIGN_TIME = 1u << 1,
    PARAMETER_RUN_TIME = 1u << 2,
    PARAMETER_MINIMUM = 1u << 3,
    PARAMETER_MAXIMUM = 1u << 4,
    PARAMETER_DISABLED = 1u << 5,
};

enum ParameterType : std::int32_t {
    PARAMETER_INT = 0,
    PARAMETER_DOUBLE = 1,
    PARAMETER_BOOL = 2,
    PARAMETER_COMBO = 3,
    PARAMETER_STRING = 4,
    PARAMETER_TRIGGER = 5,
    PARAMETER_FILE_NAME = 6,
};

struct LegacyInputRecord {
    std::optional<std::string> name;
    com::CLSID clsid{};
    std::uint32_t flags = 0;
};

struct LegacyOutputRecord {
    std::optional<std::string> name;
    com::CLSID clsid{};
    std::int32_t inPlaceInput = -1;
    std::int32_t inheritedInput = -1;
};

struct LegacyParameterRecord {
    std::optional<std::string> name;
    std::optional<std::string> filter;
    std::int32_t type = PARAMETER_INT;
    // The combo items, read for type 3 alone (none when the array is missing).
    std::vector<std::string> items;
    std::uint32_t flags = 0;
    double minimum = 0.0;
    double maximum = 0.0;
};

struct LegacyDescriptor {
    std::uint32_t iconModule = 0;
    std::uint32_t flags = 0;
    std::int32_t documentWidth = 0;
    std::int32_t documentHeight = 0;
    std::vector<LegacyInputRecord> inputs;
    std::vector<LegacyOutputRecord> outputs;
    std::vector<LegacyParameterRecord> parameters;
    // The integer resource ids of the icons (the low 16 bits of each entry).
    std::vector<std::uint16_t> icons;
    std::optional<std::string> text;
};

// The most inputs, outputs, parameters and icons of a descriptor (each a pin
// or an item of its block: the shared limit of declared pins,
// limits::kMaxDeclaredPins), and items of a combo parameter.
inline constexpr std::int32_t kMaxDescriptorRecords = 256;
inline constexpr std::int32_t kMaxComboItems = 1 << 12;

// The first count of the descriptor past its bound, as a refusal names it
// ("the number of its inputs is 2147483647, past the limit of 256"); "" when
// every count is within its bound (null: none).
std::string DescriptorPastLimits(const void* descriptor);

// The deep copy of the component's descriptor (null gives an empty one).
LegacyDescriptor ReadDescriptor(const void* descriptor);
// The parameter record at the index read again from the descriptor (none
// beyond its count).
std::optional<LegacyParameterRecord> ReadParameterRecord(const void* descriptor, std::int32_t index);

// The icon index kept after a new descriptor: -1 without icons, 0 for one at
// or beyond the icon count.
std::int32_t FixIconIndex(std::int32_t index, std::size_t iconCount);

// What a parameter type code becomes: kernel datatype, domain and layout ids
// ("" for none) and the kind of its legacy value.
struct ParameterTypeInfo {
    const char* datatype;
    const char* domain;
    const char* layout;
    std::int32_t valueKind;
};
// Any other code raises the logic exception with the default text.
const ParameterTypeInfo& ParameterTypeOf(std::int32_t type);
// Any other code raises "Invalid legacy parameter type." (317).
std::int32_t ParameterValueKindOf(std::int32_t type);

enum ParameterValueKind : std::int32_t {
    VALUE_INTEGER = 0,
    VALUE_DOUBLE = 1,
    VALUE_STRING = 2,
    VALUE_BANG = 3,
};

// The 24 bytes of a legacy parameter value: the kind, then at 8 a 32-bit
// integer (bools as 0/1), a double or a C string the sender owns; 16-23 zero.
struct LegacyParameterValue {
    std::int32_t kind = VALUE_INTEGER;
    std::int32_t unused = 0;
    union {
        std::int32_t integer;
        double real;
        const char* text;
    } value{};
    std::uint64_t zero = 0;
};
static_assert(sizeof(LegacyParameterValue) == 24);
static_assert(offsetof(LegacyParameterValue, value) == 8);

// The pins a descriptor declares, in the order a block declares them: each
// input "Input %d" with its datatype ("legacy", the CLSID text), each output
// "Output %d" with its datatype, in-place and inherited input ids, each
// parameter "%d". The sink gets them one by one, so that an output with an
// in-place input at or beyond the input count raises "Invalid inplace input
// index." (369) with the pins before it already declared.
struct LegacyPin {
    std::string id;
    std::string name;
    std::string datatypeID;
    bool required = false;        // inputs
    std::string inPlaceID;        // outputs: "" for none
    std::string inheritedID;      // outputs: "" for none
};

// A parameter pin "%d": its kernel datatype, domain and layout ids by type
// code, its flags, and the domain's bounds (kinds 1 inclusive, 0 none; an
// integer domain's bounds truncated) and the layout's items or filter.
struct LegacyParameterPin {
    std::string id;
    std::string name;
    const ParameterTypeInfo* type = nullptr;
    bool layoutFlag = false;
    bool designTime = false;
    bool runTime = false;
    bool enabled = true;
    double minimum = 0.0;
    std::int32_t minimumKind = 0;
    double maximum = 0.0;
    std::int32_t maximumKind = 0;
    std::vector<std::string> items;   // combo
    std::string filter;               // file name
};

class LegacyPinSink {
public:
    virtual void AddInput(const LegacyPin& pin) = 0;
    virtual void AddOutput(const LegacyPin& pin) = 0;
    virtual void AddParameter(const LegacyParameterPin&) {}

protected:
    ~LegacyPinSink() = default;
};

// Blocks whose in-place outputs take the class of their input instead of
// sharing its value.
bool IsInPlaceCopyClass(const std::string& classID);

void DeclareInputs(const LegacyDescriptor& descriptor, LegacyPinSink& sink);
void DeclareOutputs(const LegacyDescriptor& descriptor, const std::string& classID, LegacyPinSink& sink);
// The enabled flags kept from a stored signature, by parameter index, stand
// for the records' "initially disabled" bit.
using EnabledFlags = std::map<std::int32_t, bool>;
void DeclareParameters(const LegacyDescriptor& descriptor, const EnabledFlags& enabled, LegacyPinSink& sink);

}  // namespace Qev::legacy
