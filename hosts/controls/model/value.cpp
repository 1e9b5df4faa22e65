#include "hosts/controls/model/value.h"

#include <cstring>
#include <memory>

#include "common/base/exceptions.h"
#include "common/files/memory_blocks.h"

namespace {

char* DuplicateText(const char* text)
{
    const char* source = text == nullptr ? "" : text;
    const std::size_t length = std::strlen(source);
    char* copy = new char[length + 1];
    std::memcpy(copy, source, length + 1);
    return copy;
}

LOGFONTA* NewFont(const LOGFONTA* font)
{
    auto* copy = new LOGFONTA{};
    if (font != nullptr)
        std::memcpy(copy, font, sizeof(LOGFONTA));
    return copy;
}

// A private copy of an owned block, through the common library's heap blocks.
void* CopyBlock(const void* data, std::int32_t length)
{
    CTQLocalMem copy(length, data);
    return copy.Detach();
}

void FreeBlock(void* data, std::int32_t length) noexcept
{
    CTQLocalMem block;
    block.Attach(data, length);
}

CTQDateTime MakeDateTime(std::int32_t status, std::int64_t ticks)
{
    CTQDateTime date;
    if (status != CTQTimeValid) {
        date.SetStatus(static_cast<CTQTimeStatus>(status));
        return date;
    }
    CTQDateTimeParts parts;
    CTQDateTime::TicksToParts(ticks, parts);
    date.SetDateTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second, parts.millisecond,
                     parts.microsecond, parts.nanosecond);
    return date;
}

}  // namespace

// ---- Construction -------------------------------------------------------------------

CTQValue::CTQValue() noexcept { ClearPayload(); }

CTQValue::CTQValue(EValueType type)
{
    ClearPayload();
    SetType(type);
}

CTQValue::CTQValue(long value)
{
    ClearPayload();
    if (value < INT32_MIN || value > INT32_MAX)
        throw CTQLogicException();
    SetInt(static_cast<std::int32_t>(value));
}

CTQValue::CTQValue(long long value)
{
    ClearPayload();
    SetLongInt(value);
}

CTQValue::CTQValue(double value)
{
    ClearPayload();
    SetDouble(value);
}

CTQValue::CTQValue(bool value)
{
    ClearPayload();
    SetBool(value);
}

CTQValue::CTQValue(const char* text)
{
    ClearPayload();
    SetString(text);
}

CTQValue::CTQValue(const COLORREF& color)
{
    ClearPayload();
    SetColor(color);
}

CTQValue::CTQValue(const LOGFONTA* font)
{
    ClearPayload();
    SetFont(font);
}

CTQValue::CTQValue(const CTQPointReal& point)
{
    ClearPayload();
    SetPointReal(point);
}

CTQValue::CTQValue(const CTQSizeReal& size)
{
    ClearPayload();
    SetSize(size);
}

CTQValue::CTQValue(const CTQTimeSpan& span)
{
    ClearPayload();
    SetTime(span);
}

CTQValue::CTQValue(const ACCEL& accelerator)
{
    ClearPayload();
    SetAccelerator(accelerator);
}

CTQValue::CTQValue(const CTQMatrixT<int>& matrix)
{
    ClearPayload();
    SetMatrixInt(matrix);
}

CTQValue::CTQValue(const CTQMatrixT<double>& matrix)
{
    ClearPayload();
    SetMatrixReal(matrix);
}

CTQValue::CTQValue(const CTQValue& other)
{
    ClearPayload();
    if (!other.IsEmpty()) {
        SetType(other.m_type);
        *this = other;
    }
}

CTQValue::~CTQValue() { FreePayload(); }

// ---- Kind and null state ------------------------------------------------------------

void CTQValue::SetType(EValueType type)
{
    if (!IsEmpty() || type < vtInt || type >= vtEmpty)
        throw CTQLogicException();
    m_type = type;
    m_null = true;
    ClearPayload();
    InitNullPayload();
}

void CTQValue::SetNull()
{
    if (IsEmpty())
        throw CTQLogicException();
    FreePayload();
    m_null = true;
    InitNullPayload();
}

bool CTQValue::IsNull() const
{
    if (IsEmpty())
        throw CTQLogicException();
    return m_null;
}

void CTQValue::FreePayload() noexcept
{
    switch (m_type) {
    case vtString:
        delete[] m_payload.text;
        break;
    case vtFont:
        delete m_payload.font;
        break;
    case vtMemoryBlock:
        if (!m_payload.memory.borrowed && m_payload.memory.data != nullptr)
            FreeBlock(m_payload.memory.data, m_payload.memory.length);
        break;
    case vtMatrixInt:
        delete m_payload.matrixInt;
        break;
    case vtMatrixReal:
        delete m_payload.matrixReal;
        break;
    default:
        break;
    }
    ClearPayload();
}

void CTQValue::InitNullPayload()
{
    if (m_type == vtString)
        m_payload.text = DuplicateText("");
    else if (m_type == vtFont)
        m_payload.font = NewFont(nullptr);
}

void CTQValue::ClearPayload() noexcept { std::memset(&m_payload, 0, sizeof m_payload); }

// ---- Typed access -------------------------------------------------------------------

void CTQValue::CheckKind(EValueType type) const
{
    if (m_type != type)
        throw CTQLogicException();
}

void CTQValue::CheckValue(EValueType type) const
{
    CheckKind(type);
    if (m_null)
        throw CTQLogicException();
}

void CTQValue::PrepareSet(EValueType type)
{
    if (IsEmpty())
        SetType(type);
    else
        CheckKind(type);
}

template <class T>
const T& CTQValue::Read(EValueType type, T Payload::*member) const
{
    CheckValue(type);
    return m_payload.*member;
}

template <class T>
void CTQValue::Write(EValueType type, T Payload::*member, const T& value)
{
    PrepareSet(type);
    m_null = false;
    m_payload.*member = value;
}

std::int32_t CTQValue::GetInt() const { return Read(vtInt, &Payload::intValue); }
void CTQValue::SetInt(std::int32_t value) { Write(vtInt, &Payload::intValue, value); }

std::int64_t CTQValue::GetLongInt() const { return Read(vtLongInt, &Payload::longValue); }
void CTQValue::SetLongInt(std::int64_t value) { Write(vtLongInt, &Payload::longValue, value); }

double CTQValue::GetDouble() const { return Read(vtDouble, &Payload::doubleValue); }
void CTQValue::SetDouble(double value) { Write(vtDouble, &Payload::doubleValue, value); }

bool CTQValue::GetBool() const { return Read(vtBool, &Payload::boolValue); }
void CTQValue::SetBool(bool value) { Write(vtBool, &Payload::boolValue, value); }

COLORREF CTQValue::GetColor() const { return Read(vtColor, &Payload::color); }
void CTQValue::SetColor(COLORREF value) { Write(vtColor, &Payload::color, value); }

const CTQPoint& CTQValue::GetPoint() const { return Read(vtPoint, &Payload::point); }
void CTQValue::SetPoint(const CTQPoint& value) { Write(vtPoint, &Payload::point, value); }

const CTQSize& CTQValue::GetSizeInt() const { return Read(vtSize, &Payload::size); }
void CTQValue::SetSizeInt(const CTQSize& value) { Write(vtSize, &Payload::size, value); }

const CTQRect& CTQValue::GetRect() const { return Read(vtRect, &Payload::rect); }
void CTQValue::SetRect(const CTQRect& value) { Write(vtRect, &Payload::rect, value); }

const CTQPointReal& CTQValue::GetPointReal() const { return Read(vtPointReal, &Payload::pointReal); }
void CTQValue::SetPointReal(const CTQPointReal& value) { Write(vtPointReal, &Payload::pointReal, value); }

const CTQSizeReal& CTQValue::GetSize() const { return Read(vtSizeReal, &Payload::sizeReal); }
void CTQValue::SetSize(const CTQSizeReal& value) { Write(vtSizeReal, &Payload::sizeReal, value); }

const CTQRectReal& CTQValue::GetRectReal() const { return Read(vtRectReal, &Payload::rectReal); }
void CTQValue::SetRectReal(const CTQRectReal& value) { Write(vtRectReal, &Payload::rectReal, value); }

const GUID& CTQValue::GetGuid() const { return Read(vtGuid, &Payload::guid); }
void CTQValue::SetGuid(const GUID& value) { Write(vtGuid, &Payload::guid, value); }

const CTQPoint3D& CTQValue::GetPoint3D() const { return Read(vtPoint3D, &Payload::point3D); }
void CTQValue::SetPoint3D(const CTQPoint3D& value) { Write(vtPoint3D, &Payload::point3D, value); }

const CTQSize3D& CTQValue::GetSize3D() const { return Read(vtSize3D, &Payload::size3D); }
void CTQValue::SetSize3D(const CTQSize3D& value) { Write(vtSize3D, &Payload::size3D, value); }

const CTQRect3D& CTQValue::GetRect3D() const { return Read(vtRect3D, &Payload::rect3D); }
void CTQValue::SetRect3D(const CTQRect3D& value) { Write(vtRect3D, &Payload::rect3D, value); }

const CTQPoint3DReal& CTQValue::GetPoint3DReal() const { return Read(vtPoint3DReal, &Payload::point3DReal); }
void CTQValue::SetPoint3DReal(const CTQPoint3DReal& value) { Write(vtPoint3DReal, &Payload::point3DReal, value); }

const CTQSize3DReal& CTQValue::GetSize3DReal() const { return Read(vtSize3DReal, &Payload::size3DReal); }
void CTQValue::SetSize3DReal(const CTQSize3DReal& value) { Write(vtSize3DReal, &Payload::size3DReal, value); }

const CTQRect3DReal& CTQValue::GetRect3DReal() const { return Read(vtRect3DReal, &Payload::rect3DReal); }
void CTQValue::SetRect3DReal(const CTQRect3DReal& value) { Write(vtRect3DReal, &Payload::rect3DReal, value); }

const CTQRealPair& CTQValue::GetRealPair() const { return Read(vtRealPair, &Payload::realPair); }
void CTQValue::SetRealPair(const CTQRealPair& value) { Write(vtRealPair, &Payload::realPair, value); }

const CTQRealTriple& CTQValue::GetRealTriple() const { return Read(vtRealTriple, &Payload::realTriple); }
void CTQValue::SetRealTriple(const CTQRealTriple& value) { Write(vtRealTriple, &Payload::realTriple, value); }

const char* CTQValue::GetString() const
{
    CheckValue(vtString);
    return m_payload.text;
}

void CTQValue::SetString(const char* text)
{
    PrepareSet(vtString);
    char* copy = DuplicateText(text);
    delete[] m_payload.text;
    m_payload.text = copy;
    m_null = false;
}

const LOGFONTA* CTQValue::GetFont() const
{
    CheckValue(vtFont);
    return m_payload.font;
}

void CTQValue::SetFont(const LOGFONTA* font)
{
    PrepareSet(vtFont);
    if (m_payload.font == nullptr)
        m_payload.font = NewFont(font);
    else if (font != nullptr)
        std::memmove(m_payload.font, font, sizeof(LOGFONTA));
    else
        *m_payload.font = LOGFONTA{};
    m_null = false;
}

CTQDateTime CTQValue::GetDateTime() const
{
    CheckKind(vtDateTime);
    return MakeDateTime(m_payload.time.status, m_payload.time.ticks);
}

void CTQValue::SetDateTime(const CTQDateTime& date)
{
    PrepareSet(vtDateTime);
    const std::int32_t status = date.GetStatus();
    m_payload.time = {status, status == CTQTimeValid ? date.GetTicks() : 0};
    m_null = status == CTQTimeNull;
}

CTQTimeSpan CTQValue::GetTime() const
{
    CheckKind(vtTime);
    CTQTimeSpan span(m_payload.time.ticks);
    span.SetStatus(static_cast<CTQTimeStatus>(m_payload.time.status));
    return span;
}

void CTQValue::SetTime(const CTQTimeSpan& span)
{
    PrepareSet(vtTime);
    const std::int32_t status = span.GetStatus();
    m_payload.time = {status, status == CTQTimeValid ? span.GetTicks() : 0};
    m_null = status == CTQTimeNull;
}

const CTQMemoryBlock& CTQValue::GetMemoryBlock() const
{
    CheckValue(vtMemoryBlock);
    return m_payload.memory;
}

void CTQValue::SetMemoryBlock(const void* data, std::int32_t length, bool borrowed)
{
    if (length < 0 || (data == nullptr && length > 0))
        throw CTQLogicException();
    PrepareSet(vtMemoryBlock);
    CTQMemoryBlock block{nullptr, 0, borrowed};
    if (borrowed)
        block = {const_cast<void*>(data), length, true};
    else if (length > 0)
        block = {CopyBlock(data, length), length, false};
    FreePayload();
    m_payload.memory = block;
    m_null = false;
}

const ACCEL& CTQValue::GetAccelerator() const
{
    CheckValue(vtAccelerator);
    return m_payload.accelerator;
}

void CTQValue::SetAccelerator(const ACCEL& accelerator)
{
    PrepareSet(vtAccelerator);
    // Field by field: the record's padding byte stays zero.
    m_payload.accelerator.fVirt = accelerator.fVirt;
    m_payload.accelerator.key = accelerator.key;
    m_payload.accelerator.cmd = accelerator.cmd;
    m_null = false;
}

const CTQMatrixT<int>& CTQValue::GetMatrixInt() const
{
    CheckValue(vtMatrixInt);
    if (m_payload.matrixInt == nullptr)
        throw CTQLogicException();
    return *m_payload.matrixInt;
}

void CTQValue::SetMatrixInt(const CTQMatrixT<int>& matrix)
{
    PrepareSet(vtMatrixInt);
    if (m_payload.matrixInt != nullptr)
        *m_payload.matrixInt = matrix;
    else
        m_payload.matrixInt = new CTQMatrixT<int>(matrix);
    m_null = false;
}

const CTQMatrix& CTQValue::GetMatrixReal() const
{
    CheckValue(vtMatrixReal);
    if (m_payload.matrixReal == nullptr)
        throw CTQLogicException();
    return *m_payload.matrixReal;
}

void CTQValue::SetMatrixReal(const CTQMatrixT<double>& matrix)
{
    PrepareSet(vtMatrixReal);
    if (m_payload.matrixReal != nullptr)
        *m_payload.matrixReal = matrix;
    else
        m_payload.matrixReal = new CTQMatrix(matrix);
    m_null = false;
}

// ---- Whole values -------------------------------------------------------------------

CTQValue& CTQValue::operator=(const CTQValue& other)
{
    if (other.IsEmpty())
        throw CTQLogicException();
    if (this == &other)
        return *this;
    if (IsEmpty())
        SetType(other.m_type);
    else
        CheckKind(other.m_type);
    // The copy is made before anything is released, so a failure leaves this value.
    Payload copy = other.m_payload;
    switch (m_type) {
    case vtString:
        copy.text = DuplicateText(other.m_payload.text);
        break;
    case vtFont:
        copy.font = NewFont(other.m_payload.font);
        break;
    case vtMemoryBlock:
        if (!copy.memory.borrowed && copy.memory.data != nullptr && copy.memory.length != 0)
            copy.memory.data = CopyBlock(copy.memory.data, copy.memory.length);
        break;
    case vtMatrixInt:
        copy.matrixInt = other.m_null || other.m_payload.matrixInt == nullptr
                             ? nullptr
                             : new CTQMatrixT<int>(*other.m_payload.matrixInt);
        break;
    case vtMatrixReal:
        copy.matrixReal = other.m_null || other.m_payload.matrixReal == nullptr
                              ? nullptr
                              : new CTQMatrix(*other.m_payload.matrixReal);
        break;
    default:
        break;
    }
    FreePayload();
    m_payload = copy;
    m_null = other.m_null;
    return *this;
}

bool CTQValue::operator==(const CTQValue& other) const
{
    if (IsEmpty() || other.IsEmpty() || m_type != other.m_type)
        throw CTQLogicException();
    if (m_null || other.m_null)
        return m_null && other.m_null;
    const Payload& a = m_payload;
    const Payload& b = other.m_payload;
    switch (m_type) {
    case vtInt:
        return a.intValue == b.intValue;
    case vtLongInt:
        return a.longValue == b.longValue;
    case vtDouble:
        return a.doubleValue == b.doubleValue;
    case vtBool:
        return a.boolValue == b.boolValue;
    case vtColor:
        return a.color == b.color;
    case vtString:
        return std::strcmp(a.text, b.text) == 0;
    case vtFont:
        return std::memcmp(a.font, b.font, sizeof(LOGFONTA)) == 0;
    case vtDateTime:
    case vtTime:
        return a.time.status == b.time.status && a.time.ticks == b.time.ticks;
    case vtMemoryBlock:
        if (a.memory.data != nullptr && b.memory.data != nullptr)
            return a.memory.length == b.memory.length &&
                   std::memcmp(a.memory.data, b.memory.data, static_cast<std::size_t>(a.memory.length)) == 0;
        return a.memory.data == nullptr && b.memory.data == nullptr;
    case vtAccelerator:
        return a.accelerator.fVirt == b.accelerator.fVirt && a.accelerator.key == b.accelerator.key &&
               a.accelerator.cmd == b.accelerator.cmd;
    case vtMatrixInt:
        return a.matrixInt == nullptr || b.matrixInt == nullptr ? a.matrixInt == b.matrixInt
                                                                : *a.matrixInt == *b.matrixInt;
    case vtMatrixReal:
        return a.matrixReal == nullptr || b.matrixReal == nullptr ? a.matrixReal == b.matrixReal
                                                                  : *a.matrixReal == *b.matrixReal;
    default:
        // Records of integers or doubles, compared bit by bit; the payload beyond
        // a record is zero in every value.
        return std::memcmp(&a, &b, sizeof(Payload)) == 0;
    }
}
