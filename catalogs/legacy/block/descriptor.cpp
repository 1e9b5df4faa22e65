#include "catalogs/legacy/block/descriptor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "catalogs/legacy/legacy_messages.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"

namespace Qev::legacy {

static_assert(kMaxDescriptorRecords == limits::kMaxDeclaredPins);

namespace {

// Field reads of the descriptor's block at a byte offset from its start.
class DescriptorBytes {
public:
    explicit DescriptorBytes(const void* start) : m_start(static_cast<const unsigned char*>(start)) {}

    std::uint32_t U32(std::size_t offset) const
    {
        const unsigned char* p = m_start + offset;
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    double F64(std::size_t offset) const
    {
        const std::uint64_t bits = U32(offset) | static_cast<std::uint64_t>(U32(offset + 4)) << 32;
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    com::CLSID Guid(std::size_t offset) const
    {
        com::CLSID guid{};
        guid.Data1 = U32(offset);
        guid.Data2 = static_cast<std::uint16_t>(m_start[offset + 4] | m_start[offset + 5] << 8);
        guid.Data3 = static_cast<std::uint16_t>(m_start[offset + 6] | m_start[offset + 7] << 8);
        std::memcpy(guid.Data4, m_start + offset + 8, sizeof guid.Data4);
        return guid;
    }
    // The C string whose offset stands at the field; none for offset 0.
    std::optional<std::string> Text(std::size_t field) const
    {
        const std::uint32_t at = U32(field);
        if (at == 0)
            return std::nullopt;
        return std::string(reinterpret_cast<const char*>(m_start + at));
    }
    // The offset of an array of count records, none when either is missing.
    std::optional<std::size_t> Array(std::size_t countField, std::size_t arrayField, std::size_t& count) const
    {
        const std::int32_t n = I32(countField);
        const std::uint32_t at = U32(arrayField);
        count = 0;
        if (n <= 0 || at == 0)
            return std::nullopt;
        count = static_cast<std::size_t>(n);
        return at;
    }

private:
    const unsigned char* m_start;
};

LegacyParameterRecord ReadParameter(const DescriptorBytes& bytes, std::size_t at)
{
    LegacyParameterRecord record;
    record.name = bytes.Text(at + 0);
    record.filter = bytes.Text(at + 4);
    record.type = bytes.I32(at + 8);
    if (record.type == PARAMETER_COMBO) {
        std::size_t count = 0;
        if (const auto items = bytes.Array(at + 12, at + 16, count))
            for (std::size_t k = 0; k < count; ++k)
                record.items.push_back(bytes.Text(*items + 4 * k).value_or(std::string()));
    }
    record.flags = bytes.U32(at + 20);
    record.minimum = bytes.F64(at + 24);
    record.maximum = bytes.F64(at + 32);
    return record;
}

constexpr ParameterTypeInfo kParameterTypes[] = {
    {"int", "int-domain", "", VALUE_INTEGER},
    {"double", "double-domain", "", VALUE_DOUBLE},
    {"bool", "", "", VALUE_INTEGER},
    {"int", "", "combo", VALUE_INTEGER},
    {"string", "", "", VALUE_STRING},
    {"trigger", "", "", VALUE_BANG},
    {"string", "", "filename", VALUE_STRING},
};

bool KnownType(std::int32_t type)
{
    return type >= 0 && type < static_cast<std::int32_t>(std::size(kParameterTypes));
}

}  // namespace

std::string DescriptorPastLimits(const void* descriptor)
{
    if (!descriptor)
        return "";
    const DescriptorBytes bytes(descriptor);
    for (const auto& [what, field] : {std::pair{"the number of its inputs", std::size_t{72}},
                                      std::pair{"the number of its outputs", std::size_t{76}},
                                      std::pair{"the number of its parameters", std::size_t{80}},
                                      std::pair{"the number of its icons", std::size_t{84}}})
        if (const std::int32_t count = bytes.I32(field); count > kMaxDescriptorRecords)
            return limits::PastLimitText(what, count, kMaxDescriptorRecords);
    std::size_t count = 0;
    if (const auto at = bytes.Array(80, 96, count))
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = *at + i * kParameterRecordSize;
            if (const std::int32_t items = bytes.I32(record + 12);
                bytes.I32(record + 8) == PARAMETER_COMBO && items > kMaxComboItems)
                return limits::PastLimitText("the number of the items of its parameter " + std::to_string(i), items,
                                             kMaxComboItems);
        }
    return "";
}

LegacyDescriptor ReadDescriptor(const void* descriptor)
{
    LegacyDescriptor copy;
    if (!descriptor)
        return copy;
    const DescriptorBytes bytes(descriptor);
    copy.iconModule = bytes.U32(8);
    copy.flags = bytes.U32(24);
    copy.documentWidth = bytes.I32(64);
    copy.documentHeight = bytes.I32(68);
    std::size_t count = 0;
    if (const auto at = bytes.Array(72, 88, count))
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t r = *at + i * kInputRecordSize;
            copy.inputs.push_back({bytes.Text(r), bytes.Guid(r + 4), bytes.U32(r + 36)});
        }
    if (const auto at = bytes.Array(76, 92, count))
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t r = *at + i * kOutputRecordSize;
            copy.outputs.push_back({bytes.Text(r), bytes.Guid(r + 4), bytes.I32(r + 36), bytes.I32(r + 40)});
        }
    if (const auto at = bytes.Array(80, 96, count))
        for (std::size_t i = 0; i < count; ++i)
            copy.parameters.push_back(ReadParameter(bytes, *at + i * kParameterRecordSize));
    if (const auto at = bytes.Array(84, 100, count))
        for (std::size_t i = 0; i < count; ++i)
            copy.icons.push_back(static_cast<std::uint16_t>(bytes.U32(*at + 4 * i) & 0xFFFFu));
    copy.text = bytes.Text(104);
    return copy;
}

std::optional<LegacyParameterRecord> ReadParameterRecord(const void* descriptor, std::int32_t index)
{
    if (!descriptor || index < 0)
        return std::nullopt;
    const DescriptorBytes bytes(descriptor);
    std::size_t count = 0;
    const auto at = bytes.Array(80, 96, count);
    if (!at || static_cast<std::size_t>(index) >= count)
        return std::nullopt;
    return ReadParameter(bytes, *at + static_cast<std::size_t>(index) * kParameterRecordSize);
}

std::int32_t FixIconIndex(std::int32_t index, std::size_t iconCount)
{
    if (iconCount == 0)
        return -1;
    if (index < 0 || static_cast<std::size_t>(index) >= iconCount)
        return 0;
    return index;
}

const ParameterTypeInfo& ParameterTypeOf(std::int32_t type)
{
    if (!KnownType(type))
        throw CLogicExceptionImpl();
    return kParameterTypes[type];
}

std::int32_t ParameterValueKindOf(std::int32_t type)
{
    if (!KnownType(type))
        throw CLogicExceptionImpl("%s", LegacyMessage(IDS_INVALID_PARAMETER_TYPE).c_str());
    return kParameterTypes[type].valueKind;
}

namespace {

constexpr const char* kInPlaceCopyClasses[] = {
    "{F7F55B0C-EDB0-4410-BCCE-0CDCB094D6EE}", "{3D26327B-E49F-4593-B875-05FDC5087574}",
    "{659A5BD2-0FCB-4847-AEDE-E9EA97090F52}", "{D714B0DB-5897-4E31-8D36-760DCA96170B}",
    "{EC8CABCD-BE03-45F6-847C-509C2DDD562D}",
};

std::string InputID(std::size_t index) { return "Input " + std::to_string(index); }

}  // namespace

bool IsInPlaceCopyClass(const std::string& classID)
{
    for (const char* copying : kInPlaceCopyClasses)
        if (classID == copying)
            return true;
    return false;
}

void DeclareInputs(const LegacyDescriptor& descriptor, LegacyPinSink& sink)
{
    for (std::size_t i = 0; i < descriptor.inputs.size(); ++i) {
        const LegacyInputRecord& record = descriptor.inputs[i];
        LegacyPin pin;
        pin.id = InputID(i);
        pin.name = record.name.value_or(std::string());
        pin.datatypeID = com::GuidText(record.clsid);
        pin.required = (record.flags & INPUT_REQUIRED) != 0;
        sink.AddInput(pin);
    }
}

void DeclareOutputs(const LegacyDescriptor& descriptor, const std::string& classID, LegacyPinSink& sink)
{
    const bool copying = IsInPlaceCopyClass(classID);
    for (std::size_t j = 0; j < descriptor.outputs.size(); ++j) {
        const LegacyOutputRecord& record = descriptor.outputs[j];
        LegacyPin pin;
        pin.id = "Output " + std::to_string(j);
        pin.name = record.name.value_or(std::string());
        pin.datatypeID = com::GuidText(record.clsid);
        if (record.inPlaceInput >= 0) {
            const auto k = static_cast<std::size_t>(record.inPlaceInput);
            if (k >= descriptor.inputs.size())
                throw CLogicExceptionImpl("%s", LegacyMessage(IDS_INVALID_INPLACE_INDEX).c_str());
            if (!copying)
                pin.inPlaceID = InputID(k);
            else if (!com::IsNullGuid(descriptor.inputs[k].clsid))
                pin.datatypeID = com::GuidText(descriptor.inputs[k].clsid);
        }
        if (record.inheritedInput >= 0)
            pin.inheritedID = InputID(static_cast<std::size_t>(record.inheritedInput));
        sink.AddOutput(pin);
    }
}

namespace {

// A bound of an integer domain: truncated toward zero, held within the 32-bit
// range (a component's NaN is 0).
double TruncatedBound(double bound)
{
    if (std::isnan(bound))
        return 0.0;
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    return std::trunc(std::clamp(bound, kLowest, kHighest));
}

}  // namespace

void DeclareParameters(const LegacyDescriptor& descriptor, const EnabledFlags& enabled, LegacyPinSink& sink)
{
    constexpr std::int32_t kInclusive = 1;
    constexpr std::int32_t kNone = 0;
    for (std::size_t i = 0; i < descriptor.parameters.size(); ++i) {
        const LegacyParameterRecord& record = descriptor.parameters[i];
        LegacyParameterPin pin;
        pin.id = std::to_string(i);
        pin.name = record.name.value_or(std::string());
        pin.type = &ParameterTypeOf(record.type);
        pin.layoutFlag = (record.flags & PARAMETER_LAYOUT) != 0;
        pin.designTime = (record.flags & PARAMETER_DESIGN_TIME) != 0;
        pin.runTime = (record.flags & PARAMETER_RUN_TIME) != 0;
        const auto kept = enabled.find(static_cast<std::int32_t>(i));
        pin.enabled = kept != enabled.end() ? kept->second : (record.flags & PARAMETER_DISABLED) == 0;
        const bool integral = record.type == PARAMETER_INT;
        pin.minimum = integral ? TruncatedBound(record.minimum) : record.minimum;
        pin.maximum = integral ? TruncatedBound(record.maximum) : record.maximum;
        pin.minimumKind = (record.flags & PARAMETER_MINIMUM) != 0 ? kInclusive : kNone;
        pin.maximumKind = (record.flags & PARAMETER_MAXIMUM) != 0 ? kInclusive : kNone;
        if (record.type == PARAMETER_COMBO)
            pin.items = record.items;
        if (record.type == PARAMETER_FILE_NAME)
            pin.filter = record.filter.value_or(std::string());
        sink.AddParameter(pin);
    }
}

}  // namespace Qev::legacy
