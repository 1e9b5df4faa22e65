#include "kernel/datatypes/user_interface_datatypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/base/exceptions.h"
#include "common/files/accelerators.h"
#include "common/text/escaped_list.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';
constexpr std::uint32_t kFontPayloadSize = 304;
constexpr std::size_t kFaceNameSize = sizeof(FONT_VALUE::faceName);

std::string ToLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}


}  // namespace

// ---- Font ---------------------------------------------------------------------

CFontImpl::CFontImpl(const OBJECT_CREATIONCTX* context) : CKernelDatatypeImpl(context), m_value{}
{
    m_value.height = -12.0;
    std::strcpy(m_value.faceName, "Times New Roman");
}

void CFontImpl::SetValue(const FONT_VALUE* value)
{
    m_value = *value;
    m_value.faceName[kFaceNameSize - 1] = '\0';
}

SERIALIZATION_BUFFER* CFontImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kFontPayloadSize);
    if (buffer) {
        datatypes::PayloadWriter writer(buffer);
        for (double field : {m_value.height, m_value.width, m_value.escapement, m_value.orientation, m_value.weight})
            writer.Put(field);
        for (bool flag : {m_value.italic, m_value.underline, m_value.strikeout})
            writer.Put(static_cast<std::uint8_t>(flag ? 1 : 0));
        writer.PutBytes(m_value.faceName, kFaceNameSize);
    }
    return buffer;
}

bool CFontImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (datatypes::PayloadSize(buffer) < kFontPayloadSize)
        return false;
    datatypes::PayloadReader reader(buffer);
    FONT_VALUE value{};
    for (double* field : {&value.height, &value.width, &value.escapement, &value.orientation, &value.weight})
        reader.Get(*field);
    for (bool* flag : {&value.italic, &value.underline, &value.strikeout}) {
        std::uint8_t byte = 0;
        reader.Get(byte);
        *flag = byte != 0;
    }
    reader.GetBytes(value.faceName, kFaceNameSize);
    SetValue(&value);
    return true;
}

char* CFontImpl::SerializeAsText()
{
    try {
        std::vector<std::string> parts = {m_value.faceName, datatypes::FormatDouble(m_value.height),
                                          datatypes::FormatDouble(m_value.width),
                                          datatypes::FormatDouble(m_value.escapement),
                                          datatypes::FormatDouble(m_value.weight)};
        if (m_value.italic)
            parts.emplace_back("Italic");
        if (m_value.underline)
            parts.emplace_back("Underline");
        if (m_value.strikeout)
            parts.emplace_back("Strikeout");
        return datatypes::DuplicateText(tqc::JoinEscaped(parts, kSeparator, kEscape));
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool CFontImpl::UnserializeFromText(const char* text)
{
    try {
        const std::vector<std::string> parts = tqc::SplitEscaped(text ? text : "", kSeparator, kEscape);
        if (parts.size() < 5)
            return false;
        FONT_VALUE value = m_value;
        std::memset(value.faceName, 0, kFaceNameSize);
        std::memcpy(value.faceName, parts[0].data(), std::min(parts[0].size(), kFaceNameSize));
        double* numbers[] = {&value.height, &value.width, &value.escapement, &value.weight};
        for (std::size_t i = 0; i < 4; ++i)
            if (!datatypes::ParseDouble(parts[i + 1], *numbers[i]))
                return false;
        value.italic = value.underline = value.strikeout = false;
        for (std::size_t i = 5; i < parts.size(); ++i) {
            const std::string style = ToLower(parts[i]);
            bool* flag = style == "italic"      ? &value.italic
                         : style == "underline" ? &value.underline
                         : style == "strikeout" ? &value.strikeout
                                                : nullptr;
            if (!flag)
                return false;
            *flag = true;
        }
        SetValue(&value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CFontImpl::CopyFrom(ISerialize* other) { SetValue(CheckCastResult(dynamic_cast<IFont*>(other))->GetValue()); }

void CFontImpl::Init(IDatatypeInitInfo* initInfo)
{
    if (initInfo)
        throw CLogicExceptionImpl("Font datatype does not require InitInfo for its initialization.\n");
}

void CFontImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    std::swap(m_value, datatypes::CastToSameClass<CFontImpl>(other).m_value);
}

// ---- RGB colour ---------------------------------------------------------------

CRGBColorImpl::CRGBColorImpl(const OBJECT_CREATIONCTX* context) : CKernelDatatypeImpl(context) {}

SERIALIZATION_BUFFER* CRGBColorImpl::Serialize() { return datatypes::SerializeValue(m_value); }

bool CRGBColorImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    return datatypes::PayloadSize(buffer) == sizeof(m_value) && datatypes::UnserializeValue(buffer, m_value);
}

char* CRGBColorImpl::SerializeAsText()
{
    try {
        const std::string parts[] = {datatypes::FormatDouble(m_value.red), datatypes::FormatDouble(m_value.green),
                                     datatypes::FormatDouble(m_value.blue)};
        return datatypes::DuplicateText("rgb: " + tqc::JoinEscaped(parts, 3, kSeparator, kEscape));
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool CRGBColorImpl::UnserializeFromText(const char* text)
{
    try {
        std::string_view rest = datatypes::TrimSpaces(text ? text : "");
        if (rest.size() >= 4 && ToLower(std::string(rest.substr(0, 4))) == "rgb:")
            rest = datatypes::TrimSpaces(rest.substr(4));
        const std::vector<std::string> parts = tqc::SplitEscaped(rest, kSeparator, kEscape);
        RGB_COLOR_VALUE value{};
        if (parts.size() != 3 || !datatypes::ParseDouble(parts[0], value.red) ||
            !datatypes::ParseDouble(parts[1], value.green) || !datatypes::ParseDouble(parts[2], value.blue))
            return false;
        m_value = value;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CRGBColorImpl::CopyFrom(ISerialize* other) { SetValue(CheckCastResult(dynamic_cast<IRGBColor*>(other))->GetValue()); }

bool CRGBColorImpl::IsEqual(ISerialize* other)
{
    const auto* that = dynamic_cast<CRGBColorImpl*>(other);
    return that && m_value.red == that->m_value.red && m_value.green == that->m_value.green &&
           m_value.blue == that->m_value.blue;
}

void CRGBColorImpl::Init(IDatatypeInitInfo* initInfo)
{
    if (initInfo)
        throw CLogicExceptionImpl("RGBColor datatype: initInfo pointer should be NULL.\n");
}

void CRGBColorImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    std::swap(m_value, datatypes::CastToSameClass<CRGBColorImpl>(other).m_value);
}

// Applies f(channel, other's channel) to the three channels; true when any changed.
template <class F>
bool CRGBColorImpl::Combine(IDatatype* other, F&& f)
{
    const RGB_COLOR_VALUE& that = datatypes::CastToSameClass<CRGBColorImpl>(other).m_value;
    const RGB_COLOR_VALUE before = m_value;
    m_value = {f(m_value.red, that.red), f(m_value.green, that.green), f(m_value.blue, that.blue)};
    return m_value.red != before.red || m_value.green != before.green || m_value.blue != before.blue;
}

void CRGBColorImpl::Add(IDatatype* other)
{
    Combine(other, [](double a, double b) { return a + b; });
}
void CRGBColorImpl::Subtract(IDatatype* other)
{
    Combine(other, [](double a, double b) { return a - b; });
}
void CRGBColorImpl::SubtractAbsolute(IDatatype* other)
{
    Combine(other, [](double a, double b) { return std::fabs(a - b); });
}
void CRGBColorImpl::Multiply(IDatatype* other)
{
    Combine(other, [](double a, double b) { return a * b; });
}
void CRGBColorImpl::Divide(IDatatype* other)
{
    const RGB_COLOR_VALUE& that = datatypes::CastToSameClass<CRGBColorImpl>(other).m_value;
    if (that.red == 0 || that.green == 0 || that.blue == 0)
        throw CLogicExceptionImpl("Division by zero.\n");
    Combine(other, [](double a, double b) { return a / b; });
}
bool CRGBColorImpl::Max(IDatatype* other)
{
    return Combine(other, [](double a, double b) { return b > a ? b : a; });
}
bool CRGBColorImpl::Min(IDatatype* other)
{
    return Combine(other, [](double a, double b) { return b < a ? b : a; });
}

// ---- Accelerator key --------------------------------------------------------------

namespace {

// The key-name table of this text form differs from the common library's in one
// name: the slash key (VK_OEM_2) is written and read as "//", not "/".
constexpr const char* kSlashKeyName = "//";

bool EndsWithSlashKey(std::string_view text)
{
    const std::size_t plus = text.rfind('+');
    const std::string_view last = plus == std::string_view::npos ? text : text.substr(plus + 1);
    return last == kSlashKeyName;
}

ACCEL ParseKeyText(std::string_view text)
{
    if (!EndsWithSlashKey(text))
        return tqc::ParseAcceleratorText(std::string(text).c_str());
    // The modifiers before it, and no other key.
    ACCEL accel = tqc::ParseAcceleratorText(std::string(text.substr(0, text.size() - 2)).c_str());
    if (accel.key != 0)
        throw CTQLogicException();
    accel.fVirt |= FVIRTKEY;
    accel.key = VK_OEM_2;
    return accel;
}

}  // namespace

CAcceleratorKeyImpl::CAcceleratorKeyImpl(const OBJECT_CREATIONCTX* context) : CKernelDatatypeImpl(context) {}

void CAcceleratorKeyImpl::SetAccel(const ACCEL* accel)
{
    m_alt = (accel->fVirt & FALT) != 0;
    m_control = (accel->fVirt & FCONTROL) != 0;
    m_shift = (accel->fVirt & FSHIFT) != 0;
    m_virtualKey = (accel->fVirt & FVIRTKEY) != 0;
    m_key = accel->key;
}

void CAcceleratorKeyImpl::GetAccel(ACCEL* accel) const
{
    accel->fVirt = static_cast<BYTE>((m_alt ? FALT : 0) | (m_control ? FCONTROL : 0) | (m_shift ? FSHIFT : 0) |
                                     (m_virtualKey ? FVIRTKEY : 0));
    accel->key = m_key;
    accel->cmd = 0;
}

SERIALIZATION_BUFFER* CAcceleratorKeyImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(6);
    if (buffer) {
        datatypes::PayloadWriter writer(buffer);
        for (bool flag : {m_alt, m_control, m_shift, m_virtualKey})
            writer.Put(static_cast<std::uint8_t>(flag ? 1 : 0));
        writer.Put(m_key);
    }
    return buffer;
}

bool CAcceleratorKeyImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (datatypes::PayloadSize(buffer) < 6)
        return false;
    datatypes::PayloadReader reader(buffer);
    std::uint8_t flags[4] = {};
    reader.GetBytes(flags, sizeof flags);
    reader.Get(m_key);
    m_alt = flags[0] != 0;
    m_control = flags[1] != 0;
    m_shift = flags[2] != 0;
    m_virtualKey = flags[3] != 0;
    return true;
}

char* CAcceleratorKeyImpl::SerializeAsText()
{
    try {
        ACCEL accel;
        GetAccel(&accel);
        std::string text = tqc::FormatAcceleratorText(accel).GetString();
        if (m_virtualKey && m_key == VK_OEM_2)
            text += '/';  // the common text ends in "/"; this form names the key "//"
        return datatypes::DuplicateText(text);
    } catch (const std::exception&) {
        return nullptr;
    } catch (const CTQException&) {
        return nullptr;
    }
}

bool CAcceleratorKeyImpl::UnserializeFromText(const char* text)
{
    if (!text)
        return false;
    try {
        const ACCEL accel = ParseKeyText(text);
        SetAccel(&accel);
        return true;
    } catch (const CTQException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

void CAcceleratorKeyImpl::CopyFrom(ISerialize* other)
{
    const CAcceleratorKeyImpl& that = *CheckCastResult(dynamic_cast<CAcceleratorKeyImpl*>(other));
    m_alt = that.m_alt;
    m_control = that.m_control;
    m_shift = that.m_shift;
    m_virtualKey = that.m_virtualKey;
    m_key = that.m_key;
}

void CAcceleratorKeyImpl::Init(IDatatypeInitInfo* initInfo)
{
    if (initInfo)
        throw CLogicExceptionImpl("AcceleratorKey datatype does not require InitInfo for its initialization.\n");
}

void CAcceleratorKeyImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    CAcceleratorKeyImpl& that = datatypes::CastToSameClass<CAcceleratorKeyImpl>(other);
    std::swap(m_alt, that.m_alt);
    std::swap(m_control, that.m_control);
    std::swap(m_shift, that.m_shift);
    std::swap(m_virtualKey, that.m_virtualKey);
    std::swap(m_key, that.m_key);
}

}  // namespace Qev
