#pragma once
// The converters between legacy values and the kernel's: one class whose
// behaviour its converter class id selects. Every Convert first gives the
// destination the source's creation time, media time and duration; a value
// written into a legacy destination is then stamped with the converter's
// running count (1, 2, 3, ...) before its component is reached. Failures are
// logic exceptions with the module's numbered texts (a value whose component
// does not answer for its kind's interface: 323 scalar, 324 string), or the
// cast exception for a kernel value of another interface; nothing is written
// after the failing step.
//
// Built here: the legacy scalar to and from double, int, bool and byte, the
// legacy string to string, trigger and bang both ways, audio buffers both
// ways (the channel and sample counts must match: 2020, 2021), MIDI messages
// and MIDI buffers both ways (times copied unchanged), matrices both ways
// (of the shape Init recorded, else 2044; 325 for a legacy value that is no
// matrix), images both ways (the legacy image's header and buffer; one
// whose origin is bottom-left arrives mirrored top to bottom; Init refuses
// an alpha flag with 2039, an unknown depth 2038, colour model 2033 and a
// pixel order other than 1 2041), and the two "any" converters, which Init turns for good into the concrete converter their
// ends call for (2055 when a legacy "any" source has no concrete type).
#include <cstdint>

#include "kernel/objects/converter_impl.h"
#include "qev/IDatatype.h"

namespace Qev {

class CLegacyDatatypeImpl;

class CLegacyDatatypesConverter final : public CDatatypeConverterImpl {
public:
    enum class Kind {
        kNone,
        kAnyToLegacyAny,
        kLegacyAnyToAnyLegacy,  // after Init: a copy between two legacy values of one type
        kLegacyScalarToDouble,
        kLegacyScalarToInt,
        kLegacyScalarToBool,
        kLegacyScalarToByte,
        kDoubleToLegacyScalar,
        kIntToLegacyScalar,
        kBoolToLegacyScalar,
        kByteToLegacyScalar,
        kLegacyStringToString,
        kLegacyBangToTrigger,
        kTriggerToLegacyBang,
        kLegacyAudioToAudio,
        kAudioToLegacyAudio,
        kLegacyMIDIToMIDI,
        kMIDIToLegacyMIDI,
        kLegacyMIDIBufferToMIDIBuffer,
        kMIDIBufferToLegacyMIDIBuffer,
        kLegacyMatrixToIntMatrix,
        kLegacyMatrixToDoubleMatrix,
        kIntMatrixToLegacyMatrix,
        kDoubleMatrixToLegacyMatrix,
        kImageToLegacyImage,
        kLegacyImageToImage,
    };

    // The kind of a converter class id (exact text), kNone for the ones not served.
    static Kind KindOf(const char* classID);

    explicit CLegacyDatatypesConverter(const OBJECT_CREATIONCTX* context);

    void Init(IDatatypeInitInfo* source, IDatatypeInitInfo* destination) override;
    void Convert(IDatatype* source, IDatatype* destination) override;

    Kind GetKind() const { return m_kind; }

private:
    void InitAnyToLegacyAny(IDatatypeInitInfo* destination);
    // The kernel hands the values of a conversion chain over uninitialised:
    // a legacy destination is initialised with the init data this converter
    // writes for it.
    void InitialiseDestination(IDatatype* source, IDatatype* destination);
    // The next stamp, given to the legacy destination.
    void Stamp(CLegacyDatatypeImpl& destination);

    Kind m_kind;
    IKernelServices* m_services;
    std::uint32_t m_counter = 0;
    // The legacy matrix's element type and shape, as Init found them.
    bool m_legacyMatrixIsDouble = false;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    // The legacy image source has its origin at the bottom.
    bool m_bottomUp = false;
};

}  // namespace Qev
