#pragma once
// CTQValue: the typed value of the property model, of the property control and
// of its rows. A value has a kind (its type code), a null flag and a payload.
//
// Kinds, by code: 0 int, 1 long int (64-bit), 2 double, 3 bool, 4 string,
// 5 colour, 6 font (LOGFONTA), 7 point, 8 size, 9 rectangle, 10 real point,
// 11 real size, 12 real rectangle, 13 date-time, 14 time span, 15 GUID,
// 16 memory block, 17 accelerator, 18 int matrix, 19 real matrix, 20 3D point,
// 21 3D size, 22 3D rectangle, 23 3D real point, 24 3D real size, 25 3D real
// rectangle, 26 real pair, 27 real triple; 28 is the empty value, which has no
// kind yet. The kind of a value, once given, never changes.
//
// Misuse raises CTQLogicException without a message: any operation but GetType,
// IsEmpty and the setters on an empty value, a getter or setter of another kind,
// a getter on a null value, assignment or comparison across kinds. The value
// keeps its content whenever the failure comes before the change.
//
// A null value keeps its kind; its payload is zero, except that a null string
// holds an owned empty text and a null font an owned all-zero record.
#include <cstdint>

#include "common/base/export.h"
#include "common/files/accelerators.h"
#include "common/graphics/win32_graphics.h"
#include "common/text/date_time.h"
#include "common/text/guid.h"
#include "common/text/time_span.h"
#include "hosts/controls/model/geometry.h"
#include "hosts/controls/model/matrix.h"

// The payload of the memory-block kind: a block the value owns unless it is
// borrowed from its owner.
struct CTQMemoryBlock {
    void* data;
    std::int32_t length;
    bool borrowed;
};

class QEV_EXPORT CTQValue {
 public:
    enum EValueType : std::int32_t {
        vtInt = 0,
        vtLongInt = 1,
        vtDouble = 2,
        vtBool = 3,
        vtString = 4,
        vtColor = 5,
        vtFont = 6,
        vtPoint = 7,
        vtSize = 8,
        vtRect = 9,
        vtPointReal = 10,
        vtSizeReal = 11,
        vtRectReal = 12,
        vtDateTime = 13,
        vtTime = 14,
        vtGuid = 15,
        vtMemoryBlock = 16,
        vtAccelerator = 17,
        vtMatrixInt = 18,
        vtMatrixReal = 19,
        vtPoint3D = 20,
        vtSize3D = 21,
        vtRect3D = 22,
        vtPoint3DReal = 23,
        vtSize3DReal = 24,
        vtRect3DReal = 25,
        vtRealPair = 26,
        vtRealTriple = 27,
        vtEmpty = 28,
    };

    // An empty value.
    CTQValue() noexcept;
    // A null value of the kind (as SetType). The kind is a type code; an int
    // value is made with CTQValue(long), a 64-bit one with CTQValue(long long).
    explicit CTQValue(EValueType type);
    CTQValue(int) = delete;

    // Values of one kind each, not null.
    // An int value; a number beyond the 32-bit range throws CTQLogicException.
    CTQValue(long value);
    CTQValue(long long value);  // long int
    CTQValue(double value);
    CTQValue(bool value);
    CTQValue(const char* text);             // string; null gives the empty text
    CTQValue(const COLORREF& color);        // colour
    CTQValue(const LOGFONTA* font);         // font; null gives an all-zero record
    CTQValue(const CTQPointReal& point);
    CTQValue(const CTQSizeReal& size);
    CTQValue(const CTQTimeSpan& span);      // null when the span's status is null
    CTQValue(const ACCEL& accelerator);
    CTQValue(const CTQMatrixT<int>& matrix);
    CTQValue(const CTQMatrixT<double>& matrix);  // held as a CTQMatrix

    // A copy of the other's kind and content; a copy of an empty value is empty.
    CTQValue(const CTQValue& other);
    virtual ~CTQValue();

    // ---- Kind and null state ------------------------------------------------
    // Gives an empty value its kind, null.
    void SetType(EValueType type);
    // Releases the payload and makes the value null; the kind stays.
    void SetNull();
    EValueType GetType() const noexcept { return m_type; }
    bool IsNull() const;
    bool IsEmpty() const noexcept { return m_type == vtEmpty; }
    // Releases owned storage and clears the payload; kind and null flag stay.
    void FreePayload() noexcept;

    // ---- Typed access -------------------------------------------------------
    // A setter on an empty value gives it the setter's kind first; it clears the
    // null flag (date-time and time span: null exactly when the status is null,
    // the tick count kept only for a valid status).
    std::int32_t GetInt() const;
    void SetInt(std::int32_t value);
    std::int64_t GetLongInt() const;
    void SetLongInt(std::int64_t value);
    double GetDouble() const;
    void SetDouble(double value);
    bool GetBool() const;
    void SetBool(bool value);
    const char* GetString() const;
    void SetString(const char* text);  // null: the empty text
    COLORREF GetColor() const;
    void SetColor(COLORREF color);
    const LOGFONTA* GetFont() const;
    void SetFont(const LOGFONTA* font);  // null: an all-zero record
    const CTQPoint& GetPoint() const;
    void SetPoint(const CTQPoint& point);
    const CTQSize& GetSizeInt() const;
    void SetSizeInt(const CTQSize& size);
    const CTQRect& GetRect() const;
    void SetRect(const CTQRect& rect);
    const CTQPointReal& GetPointReal() const;
    void SetPointReal(const CTQPointReal& point);
    const CTQSizeReal& GetSize() const;
    void SetSize(const CTQSizeReal& size);
    const CTQRectReal& GetRectReal() const;
    void SetRectReal(const CTQRectReal& rect);
    // The date-time and time-span getters look only at the kind, not at the null
    // flag: they give the stored status with its tick count.
    CTQDateTime GetDateTime() const;
    void SetDateTime(const CTQDateTime& date);
    CTQTimeSpan GetTime() const;
    void SetTime(const CTQTimeSpan& span);
    const GUID& GetGuid() const;
    void SetGuid(const GUID& guid);
    const CTQMemoryBlock& GetMemoryBlock() const;
    // A block of `length` bytes: borrowed, the value points at the caller's
    // bytes, which must outlive it; else the value holds its own copy. A
    // negative length or a null block of positive length throws.
    void SetMemoryBlock(const void* data, std::int32_t length, bool borrowed);
    const ACCEL& GetAccelerator() const;
    void SetAccelerator(const ACCEL& accelerator);
    const CTQMatrixT<int>& GetMatrixInt() const;
    void SetMatrixInt(const CTQMatrixT<int>& matrix);
    const CTQMatrix& GetMatrixReal() const;
    void SetMatrixReal(const CTQMatrixT<double>& matrix);
    const CTQPoint3D& GetPoint3D() const;
    void SetPoint3D(const CTQPoint3D& point);
    const CTQSize3D& GetSize3D() const;
    void SetSize3D(const CTQSize3D& size);
    const CTQRect3D& GetRect3D() const;
    void SetRect3D(const CTQRect3D& rect);
    const CTQPoint3DReal& GetPoint3DReal() const;
    void SetPoint3DReal(const CTQPoint3DReal& point);
    const CTQSize3DReal& GetSize3DReal() const;
    void SetSize3DReal(const CTQSize3DReal& size);
    const CTQRect3DReal& GetRect3DReal() const;
    void SetRect3DReal(const CTQRect3DReal& rect);
    const CTQRealPair& GetRealPair() const;
    void SetRealPair(const CTQRealPair& pair);
    const CTQRealTriple& GetRealTriple() const;
    void SetRealTriple(const CTQRealTriple& triple);

    // ---- Whole values -------------------------------------------------------
    // An empty target takes the source's kind; then a deep copy of the null flag
    // and the payload. Another kind, or an empty source, throws.
    CTQValue& operator=(const CTQValue& other);
    // Both null: equal; one null: not equal. Numbers compare as numbers (0.0
    // equals -0.0, NaN equals nothing), texts by their characters, fonts, memory
    // blocks and matrices by their bytes, every other record bit by bit.
    bool operator==(const CTQValue& other) const;
    bool operator!=(const CTQValue& other) const { return !(*this == other); }

    // Sets this value, in its own kind, from a value of any kind: between
    // numbers, integer and real geometry and the two matrix kinds, and to and
    // from the text forms of every kind but the memory block. A null source makes
    // this value null. An unsupported pair or an unreadable text throws
    // CTQLogicException and leaves this value as it was; writing a colour that
    // does not translate throws CTQCOMException.
    void ConvertFrom(const CTQValue& source);
    // The value read as a bool: the fallback for a null value.
    bool AsBool(bool fallback) const;

 private:
    struct TimeRecord {
        std::int32_t status;
        std::int64_t ticks;
    };
    // Six 64-bit words, all zero whenever the kind is set or the payload released.
    union Payload {
        std::uint64_t words[6];
        std::int32_t intValue;
        std::int64_t longValue;
        double doubleValue;
        bool boolValue;
        char* text;
        COLORREF color;
        LOGFONTA* font;
        CTQPoint point;
        CTQSize size;
        CTQRect rect;
        CTQPointReal pointReal;
        CTQSizeReal sizeReal;
        CTQRectReal rectReal;
        TimeRecord time;
        GUID guid;
        CTQMemoryBlock memory;
        ACCEL accelerator;
        CTQMatrixT<int>* matrixInt;
        CTQMatrix* matrixReal;
        CTQPoint3D point3D;
        CTQSize3D size3D;
        CTQRect3D rect3D;
        CTQPoint3DReal point3DReal;
        CTQSize3DReal size3DReal;
        CTQRect3DReal rect3DReal;
        CTQRealPair realPair;
        CTQRealTriple realTriple;
    };
    static_assert(sizeof(Payload) == 6 * sizeof(std::uint64_t));

    // Typed access: the kind checked (a setter gives an empty value its kind).
    template <class T>
    const T& Read(EValueType type, T Payload::*member) const;
    template <class T>
    void Write(EValueType type, T Payload::*member, const T& value);
    void CheckKind(EValueType type) const;
    void CheckValue(EValueType type) const;
    void PrepareSet(EValueType type);
    // The string and font kinds' null payloads.
    void InitNullPayload();
    void ClearPayload() noexcept;

    EValueType m_type = vtEmpty;
    bool m_null = true;
    Payload m_payload;
};
