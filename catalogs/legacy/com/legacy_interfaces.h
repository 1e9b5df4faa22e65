#pragma once
// The interfaces of the previous generation's components that the legacy
// catalog calls, slot by slot, and the two component categories they are
// registered in. The components themselves are outside this system; the
// in-tree test components (catalogs/legacy/testing/) implement these layouts.
#include <cstdint>

#include "catalogs/legacy/com/com_types.h"

namespace Qev::legacy::com {

// Component categories: {B9CF8309-3948-11D4-A28A-97AD26084D74} blocks,
// {B9CF8310-3948-11D4-A28A-97AD26084D74} datatypes.
inline constexpr GUID CATID_LegacyBlocks{0xB9CF8309, 0x3948, 0x11D4, {0xA2, 0x8A, 0x97, 0xAD, 0x26, 0x08, 0x4D, 0x74}};
inline constexpr GUID CATID_LegacyDatatypes{0xB9CF8310, 0x3948, 0x11D4,
                                            {0xA2, 0x8A, 0x97, 0xAD, 0x26, 0x08, 0x4D, 0x74}};

// {2553D7E1-3947-11D4-A28A-97AD26084D74}
inline constexpr IID IID_ILegacyCOMDatatype{0x2553D7E1, 0x3947, 0x11D4,
                                            {0xA2, 0x8A, 0x97, 0xAD, 0x26, 0x08, 0x4D, 0x74}};
// {2553D7E0-3947-11D4-A28A-97AD26084D74}
inline constexpr IID IID_ILegacyCOMBlock{0x2553D7E0, 0x3947, 0x11D4, {0xA2, 0x8A, 0x97, 0xAD, 0x26, 0x08, 0x4D, 0x74}};

// Every legacy value. Init data and serial forms are the component's own
// bytes behind a 32-bit length (the serialisation buffer convention).
class ILegacyCOMDatatype : public IUnknown {
public:
    virtual HRESULT Init(const void* initData) = 0;                              // 3
    virtual HRESULT Deinit() = 0;                                                // 4
    virtual HRESULT CopyFrom(ILegacyCOMDatatype* source) = 0;                    // 5
    virtual HRESULT GetClassID(CLSID* clsid) = 0;                                // 6
    virtual HRESULT IsEqual(ILegacyCOMDatatype* other) = 0;                      // 7: S_OK equal, S_FALSE not
    virtual HRESULT Serialize(void* destination) = 0;                            // 8
    virtual HRESULT Unserialize(std::int32_t length, const void* data) = 0;      // 9
    virtual HRESULT Reset() = 0;                                                 // 10
    virtual HRESULT GetDefaultInitData(const void** initData) = 0;              // 11
    virtual HRESULT GetInitDataSize(std::int32_t* size) = 0;                     // 12
    virtual HRESULT GetSerializedSize(std::int32_t* size) = 0;                   // 13

protected:
    ~ILegacyCOMDatatype() = default;
};

// Slots 3 to 10 of a value's own interfaces, which the catalog never calls:
// a component that gives them no meaning answers E_NOTIMPL.
class ILegacyCOMValueSlots : public IUnknown {
public:
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT Reserved10() { return E_NOTIMPL; }

protected:
    ~ILegacyCOMValueSlots() = default;
};

// {DEE0EC69-7DE1-4CC6-B189-312119C56414}
inline constexpr IID IID_ILegacyCOMScalar{0xDEE0EC69, 0x7DE1, 0x4CC6, {0xB1, 0x89, 0x31, 0x21, 0x19, 0xC5, 0x64, 0x14}};

// The scalar's own interface: its kind (0 integer, any other value double)
// and its value. The slots between are the component's own.
class ILegacyCOMScalar : public ILegacyCOMValueSlots {
public:
    virtual HRESULT GetType(std::int32_t* type) = 0;   // 11
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT SetInt(std::int32_t value) = 0;    // 14
    virtual HRESULT SetDouble(double value) = 0;       // 15
    virtual HRESULT Reserved16() { return E_NOTIMPL; }
    virtual HRESULT GetInt(std::int32_t* value) = 0;   // 17
    virtual HRESULT GetDouble(double* value) = 0;      // 18

protected:
    ~ILegacyCOMScalar() = default;
};

// {26308782-5E70-436D-BCF5-65D12683A31B}
inline constexpr IID IID_ILegacyCOMString{0x26308782, 0x5E70, 0x436D, {0xBC, 0xF5, 0x65, 0xD1, 0x26, 0x83, 0xA3, 0x1B}};

// The string's own interface: its zero-terminated text, owned by the component.
class ILegacyCOMString : public ILegacyCOMValueSlots {
public:
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual const char* GetString() = 0;  // 14

protected:
    ~ILegacyCOMString() = default;
};

// {55B9A12A-F5E2-421D-98E2-C5C881FB3EF3}
inline constexpr IID IID_ILegacyCOMAudio{0x55B9A12A, 0xF5E2, 0x421D, {0x98, 0xE2, 0xC5, 0xC8, 0x81, 0xFB, 0x3E, 0xF3}};

// The audio buffer's own interface: one array of 64-bit samples a channel,
// owned by the component.
class ILegacyCOMAudio : public ILegacyCOMValueSlots {
public:
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT GetChannel(std::int32_t channel, double** samples) = 0;  // 14
    virtual HRESULT GetNumChannels(std::int32_t* channels) = 0;             // 15
    virtual HRESULT GetNumSamples(std::int32_t* samples) = 0;               // 16

protected:
    ~ILegacyCOMAudio() = default;
};

// {C784CC7A-B031-42A8-BA2F-623246DA3A1D}
inline constexpr IID IID_ILegacyCOMMIDI{0xC784CC7A, 0xB031, 0x42A8, {0xBA, 0x2F, 0x62, 0x32, 0x46, 0xDA, 0x3A, 0x1D}};
// {D9E164EC-5535-4217-B3E4-E402FF51578A}
inline constexpr IID IID_ILegacyCOMMIDIBuffer{0xD9E164EC, 0x5535, 0x4217,
                                              {0xB3, 0xE4, 0xE4, 0x02, 0xFF, 0x51, 0x57, 0x8A}};

// A packed MIDI message: status in bits 0-7, data 1 in bits 8-15, data 2 in
// bits 16-23, bits 24-31 zero.
inline constexpr std::uint32_t PackMIDI(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return std::uint32_t{status} | std::uint32_t{data1} << 8 | std::uint32_t{data2} << 16;
}

// A MIDI buffer's event: the packed message and its 32-bit time.
struct LegacyMIDIEvent {
    std::uint32_t message;
    std::int32_t time;
};
static_assert(sizeof(LegacyMIDIEvent) == 8);

// The MIDI message's own interface.
class ILegacyCOMMIDI : public ILegacyCOMValueSlots {
public:
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT SetMessage(std::uint32_t packed) = 0;   // 14
    virtual HRESULT GetMessage(std::uint32_t* packed) = 0;  // 15

protected:
    ~ILegacyCOMMIDI() = default;
};

// The MIDI buffer's own interface: its events in order.
class ILegacyCOMMIDIBuffer : public ILegacyCOMValueSlots {
public:
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT GetCount(std::int32_t* count) = 0;                                       // 14
    virtual HRESULT AddEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                             std::int32_t time) = 0;                                         // 15
    virtual HRESULT GetEvent(std::int32_t index, LegacyMIDIEvent* event) = 0;               // 16
    virtual HRESULT Clear() = 0;                                                             // 17

protected:
    ~ILegacyCOMMIDIBuffer() = default;
};

// {596B53B5-B760-421B-9422-08D78B338F6D}
inline constexpr IID IID_ILegacyCOMMatrix{0x596B53B5, 0xB760, 0x421B, {0x94, 0x22, 0x08, 0xD7, 0x8B, 0x33, 0x8F, 0x6D}};

// The matrix's own interface: its elements, row after row, of 32-bit
// integers or doubles as its init data chose.
class ILegacyCOMMatrix : public ILegacyCOMValueSlots {
public:
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT Reserved14() { return E_NOTIMPL; }
    virtual HRESULT Reserved15() { return E_NOTIMPL; }
    virtual HRESULT Reserved16() { return E_NOTIMPL; }
    virtual HRESULT Reserved17() { return E_NOTIMPL; }
    virtual HRESULT Reserved18() { return E_NOTIMPL; }
    virtual HRESULT GetIntElement(std::int32_t row, std::int32_t column, std::int32_t* value) = 0;   // 19
    virtual HRESULT GetDoubleElement(std::int32_t row, std::int32_t column, double* value) = 0;      // 20
    virtual HRESULT GetIntData(std::int32_t** elements) = 0;                                         // 21
    virtual HRESULT GetDoubleData(double** elements) = 0;                                            // 22

protected:
    ~ILegacyCOMMatrix() = default;
};

// {3897339E-60B4-11D4-A28A-CF461A886A4A}
inline constexpr IID IID_ILegacyCOMImage{0x3897339E, 0x60B4, 0x11D4, {0xA2, 0x8A, 0xCF, 0x46, 0x1A, 0x88, 0x6A, 0x4A}};

// The depth words of a legacy image: bits per channel, with the sign bit set
// for signed samples.
inline constexpr std::uint32_t kIplDepth8U = 8;
inline constexpr std::uint32_t kIplDepth16U = 16;
inline constexpr std::uint32_t kIplDepth16S = 0x80000010;
inline constexpr std::uint32_t kIplDepth32F = 32;

// The image header a legacy image hands out, field for field the common
// image-processing header of its time (natural alignment). The catalog reads
// widthStep, imageSize and imageData; the rest is the component's.
struct LegacyIplImage {
    std::int32_t size;           // of this header, in bytes
    std::int32_t id;
    std::int32_t channels;
    std::int32_t alphaChannel;
    std::int32_t depth;          // a depth word as above
    char colorModel[4];
    char channelSeq[4];
    std::int32_t dataOrder;      // 0 interleaved
    std::int32_t origin;         // 0 top-left, 1 bottom-left
    std::int32_t align;
    std::int32_t width;
    std::int32_t height;
    void* roi;
    void* maskRoi;
    void* imageId;
    void* tileInfo;
    std::int32_t imageSize;      // bytes at imageData
    char* imageData;
    std::int32_t widthStep;      // bytes from one row to the next
    std::int32_t borderMode[4];
    std::int32_t borderConst[4];
    char* imageDataOrigin;
};

// The image's own interface: its header, owned by the component.
class ILegacyCOMImage : public ILegacyCOMValueSlots {
public:
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT GetImageHeader(LegacyIplImage** header) = 0;  // 14

protected:
    ~ILegacyCOMImage() = default;
};

class ILegacyCOMBlock : public IUnknown {
public:
    virtual HRESULT Attach(IUnknown* manager) = 0;                               // 3
    virtual HRESULT Detach() = 0;                                                // 4
    virtual HRESULT Initialize(IUnknown* scheduler) = 0;                         // 5
    virtual HRESULT Deinitialize() = 0;                                          // 6
    virtual HRESULT GetDescriptor(const void** descriptor) = 0;                  // 7
    virtual HRESULT SetParam(std::int32_t index, const void* value) = 0;         // 8
    virtual HRESULT GetParam(std::int32_t index, void* value) = 0;               // 9
    virtual HRESULT Prepare() = 0;                                               // 10
    virtual HRESULT CheckComponent() = 0;                                        // 11
    virtual HRESULT StartComponent() = 0;                                        // 12
    virtual HRESULT ExecuteComponent(std::int32_t, std::int32_t) = 0;            // 13
    virtual HRESULT StopComponent() = 0;                                         // 14
    virtual HRESULT DoneComponent() = 0;                                         // 15
    virtual HRESULT OpenCustomDlg(void** window) = 0;                            // 16
    virtual HRESULT CloseCustomDlg() = 0;                                        // 17
    virtual HRESULT OpenAboutDlg(void** window) = 0;                             // 18
    virtual HRESULT CloseAboutDlg() = 0;                                         // 19
    virtual HRESULT OnPaint(void* context, std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom) = 0;                            // 20
    virtual HRESULT GetPrivateDataSize(std::uint32_t* size) = 0;                 // 21
    virtual HRESULT GetPrivateData(void* destination) = 0;                       // 22
    virtual HRESULT SetPrivateData(std::uint32_t size, const void* bytes) = 0;   // 23

protected:
    ~ILegacyCOMBlock() = default;
};

// {BEB81637-001C-4967-A290-3D1B5C57CCFA}, which a block component may add:
// the block's active flag, 0 or 1.
inline constexpr IID IID_ILegacyCOMBlock1{0xBEB81637, 0x001C, 0x4967, {0xA2, 0x90, 0x3D, 0x1B, 0x5C, 0x57, 0xCC, 0xFA}};

class ILegacyCOMBlock1 : public ILegacyCOMBlock {
public:
    virtual HRESULT SetActive(std::int32_t active) = 0;  // 24

protected:
    ~ILegacyCOMBlock1() = default;
};

}  // namespace Qev::legacy::com
