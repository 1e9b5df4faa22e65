#include "catalogs/legacy/converters/legacy_converters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/datatype/legacy_datatype.h"
#include "catalogs/legacy/legacy_catalog.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/legacy_messages.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IAudioBuffer.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IInitInfos.h"
#include "qev/IKernelServices.h"
#include "qev/IMIDI.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

namespace {

using Kind = CLegacyDatatypesConverter::Kind;
using namespace legacy;

struct KindRow {
    const char* id;
    Kind kind;
};

constexpr KindRow kKinds[] = {
    {"any-to-legacyany", Kind::kAnyToLegacyAny},
    {"legacyany-to-anylegacy", Kind::kLegacyAnyToAnyLegacy},
    {"legacyscalar_to_double", Kind::kLegacyScalarToDouble},
    {"legacyscalar_to_int", Kind::kLegacyScalarToInt},
    {"legacyscalar-to-bool", Kind::kLegacyScalarToBool},
    {"legacyscalar-to-byte", Kind::kLegacyScalarToByte},
    {"double-to-legacyscalar", Kind::kDoubleToLegacyScalar},
    {"int-to-legacyscalar", Kind::kIntToLegacyScalar},
    {"bool-to-legacyscalar", Kind::kBoolToLegacyScalar},
    {"byte-to-legacyscalar", Kind::kByteToLegacyScalar},
    {"legacystring_to_string", Kind::kLegacyStringToString},
    {"legacybang_to_trigger", Kind::kLegacyBangToTrigger},
    {"trigger-to-legacybang", Kind::kTriggerToLegacyBang},
    {"legacyaudio-to-audio", Kind::kLegacyAudioToAudio},
    {"audio-to-legacyaudio", Kind::kAudioToLegacyAudio},
    {"legacymidi-to-midi", Kind::kLegacyMIDIToMIDI},
    {"midi-to-legacymidi", Kind::kMIDIToLegacyMIDI},
    {"legacymidibuffer-to-midibuffer", Kind::kLegacyMIDIBufferToMIDIBuffer},
    {"midibuffer-to-legacymidibuffer", Kind::kMIDIBufferToLegacyMIDIBuffer},
    {"legacymatrix-to-intmatrix", Kind::kLegacyMatrixToIntMatrix},
    {"legacymatrix-to-doublematrix", Kind::kLegacyMatrixToDoubleMatrix},
    {"intmatrix-to-legacymatrix", Kind::kIntMatrixToLegacyMatrix},
    {"doublematrix-to-legacymatrix", Kind::kDoubleMatrixToLegacyMatrix},
    {"image-to-legacyimage", Kind::kImageToLegacyImage},
    {"legacyimage-to-image", Kind::kLegacyImageToImage},
};

// What an "any" source of the kernel's becomes in a legacy destination.
struct Deduction {
    const char* catalogID;
    const char* classID;
    const char* legacyClassID;
    Kind kind;
};

constexpr Deduction kDeductions[] = {
    {"kernel", "int", kScalar, Kind::kIntToLegacyScalar},
    {"kernel", "double", kScalar, Kind::kDoubleToLegacyScalar},
    {"kernel", "bool", kScalar, Kind::kBoolToLegacyScalar},
    {"kernel", "byte", kScalar, Kind::kByteToLegacyScalar},
    {"kernel", "trigger", kBang, Kind::kTriggerToLegacyBang},
    {"base", "audio_buffer", kAudio, Kind::kAudioToLegacyAudio},
    {"base", "midibuffer", kMidiBuffer, Kind::kMIDIBufferToLegacyMIDIBuffer},
    {"kernel", "double-matrix", kMatrix, Kind::kDoubleMatrixToLegacyMatrix},
    {"kernel", "int-matrix", kMatrix, Kind::kIntMatrixToLegacyMatrix},
    {"base", "image", kImage, Kind::kImageToLegacyImage},
};

[[noreturn]] void Fail(unsigned message) { throw CLogicExceptionImpl(LegacyMessage(message)); }

CLegacyDatatypeImpl& LegacyValue(IDatatype* value)
{
    return *CheckCastResult(dynamic_cast<CLegacyDatatypeImpl*>(value));
}

template <class I>
I& Kernel(IDatatype* value)
{
    return *CheckCastResult(dynamic_cast<I*>(value));
}

// The interface of a legacy value's component, held for the conversion;
// `message` when there is no component or it does not answer for it.
template <class I>
com::com_ptr<I> Query(CLegacyDatatypeImpl& value, const com::IID& iid, unsigned message)
{
    com::com_ptr<I> held;
    com::ILegacyCOMDatatype* object = value.GetLegacyObject();
    if (!object || com::Failed(object->QueryInterface(iid, held.out())) || !held)
        Fail(message);
    return held;
}

com::com_ptr<com::ILegacyCOMScalar> Scalar(CLegacyDatatypeImpl& value)
{
    return Query<com::ILegacyCOMScalar>(value, com::IID_ILegacyCOMScalar, IDS_NOT_A_SCALAR);
}

// A legacy scalar's value, read by its kind: its double, or its integer.
struct ScalarValue {
    bool isDouble = false;
    std::int32_t integer = 0;
    double real = 0.0;
};

ScalarValue ReadScalar(IDatatype* source)
{
    auto scalar = Scalar(LegacyValue(source));
    ScalarValue v;
    std::int32_t type = 0;
    if (com::Failed(scalar->GetType(&type)))
        Fail(IDS_NOT_A_SCALAR);
    v.isDouble = type != 0;
    if (v.isDouble ? com::Failed(scalar->GetDouble(&v.real)) : com::Failed(scalar->GetInt(&v.integer)))
        Fail(IDS_NOT_A_SCALAR);
    return v;
}

// A double truncated toward zero, wrapping as a 32-bit integer where it does
// not fit (NaN gives 0): the conversion of the value itself is undefined there.
std::int32_t Truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= -2147483648.0 && whole < 2147483648.0)
        return static_cast<std::int32_t>(whole);
    const double wrapped = std::fmod(whole, 4294967296.0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped)));
}

std::int32_t AsInteger(const ScalarValue& v) { return v.isDouble ? Truncated(v.real) : v.integer; }

// Writes the leading words of a legacy init info's data block (a 32-bit
// length, then the component's bytes), keeping whatever follows them.
void SetInitWords(IDatatypeInitInfo* info, std::initializer_list<std::uint32_t> words)
{
    auto* legacyInfo = dynamic_cast<CLegacyDatatypeInitInfoImpl*>(info);
    if (!legacyInfo)
        return;
    const auto* old = static_cast<const std::uint8_t*>(legacyInfo->GetInitData());
    const std::int32_t oldSize = legacyInfo->GetInitDataSize();
    std::vector<std::uint8_t> block(old ? old : nullptr, old ? old + oldSize : nullptr);
    const std::size_t needed = 4 + 4 * words.size();
    if (block.size() < needed)
        block.resize(needed, 0);
    const auto length = static_cast<std::uint32_t>(block.size() - 4);
    std::memcpy(block.data(), &length, 4);
    std::size_t at = 4;
    for (std::uint32_t word : words) {
        std::memcpy(block.data() + at, &word, 4);
        at += 4;
    }
    legacyInfo->SetInitData(block.data(), static_cast<std::int32_t>(block.size()));
}

// The leading words of a legacy init info's data block, 0 past its end.
std::vector<std::uint32_t> InitWords(IDatatypeInitInfo* info, std::size_t count)
{
    std::vector<std::uint32_t> words(count, 0);
    auto* legacyInfo = dynamic_cast<CLegacyDatatypeInitInfoImpl*>(info);
    if (!legacyInfo || !legacyInfo->GetInitData())
        return words;
    const auto* block = static_cast<const std::uint8_t*>(legacyInfo->GetInitData());
    const std::size_t size = static_cast<std::size_t>(std::max(legacyInfo->GetInitDataSize(), 0));
    for (std::size_t i = 0; i < count && 8 + 4 * i <= size; ++i)
        std::memcpy(&words[i], block + 4 + 4 * i, 4);
    return words;
}

// The sample arrays of a legacy audio buffer, one a channel, once its shape
// is found to be the kernel buffer's.
std::vector<double*> LegacyChannels(CLegacyDatatypeImpl& value, const ITimeSeries& buffer)
{
    auto audio = Query<com::ILegacyCOMAudio>(value, com::IID_ILegacyCOMAudio, IDS_NOT_AN_AUDIO_BUFFER);
    std::int32_t channels = 0;
    if (com::Failed(audio->GetNumChannels(&channels)) || channels != buffer.GetNumChannels())
        Fail(IDS_AUDIO_CHANNELS_MISMATCH);
    std::int32_t samples = 0;
    if (com::Failed(audio->GetNumSamples(&samples)))
        Fail(IDS_AUDIO_CHANNELS_MISMATCH);
    if (samples != buffer.GetNumSamples())
        Fail(IDS_AUDIO_SAMPLES_MISMATCH);
    std::vector<double*> arrays(static_cast<std::size_t>(std::max(channels, 0)), nullptr);
    for (std::int32_t c = 0; c < channels; ++c)
        if (com::Failed(audio->GetChannel(c, &arrays[static_cast<std::size_t>(c)])) ||
            (samples > 0 && !arrays[static_cast<std::size_t>(c)]))
            Fail(IDS_AUDIO_SAMPLES_UNAVAILABLE);
    return arrays;
}

const ITimeSeries& Shape(IAudioBuffer& buffer) { return *CheckCastResult(dynamic_cast<const ITimeSeries*>(&buffer)); }

constexpr const char* kNoMatrixData = "Cannot access interna data of legacy matrix\n";

com::com_ptr<com::ILegacyCOMMatrix> LegacyMatrix(CLegacyDatatypeImpl& value)
{
    return Query<com::ILegacyCOMMatrix>(value, com::IID_ILegacyCOMMatrix, IDS_NOT_A_MATRIX);
}

template <class T>
void RequireShape(const IMatrix<T>& matrix, std::int32_t rows, std::int32_t columns)
{
    if (matrix.GetRows() != rows || matrix.GetCols() != columns)
        Fail(IDS_MATRIX_SIZES_MISMATCH);
}

// The legacy matrix's elements block, of the converter's element type and
// (its last element answering) at least of the shape given.
template <class T>
T* LegacyElements(com::ILegacyCOMMatrix& matrix, std::int32_t rows, std::int32_t columns)
{
    if (rows > 0 && columns > 0) {
        T last{};
        HRESULT probe = E_FAIL;
        if constexpr (std::is_same_v<T, double>)
            probe = matrix.GetDoubleElement(rows - 1, columns - 1, &last);
        else
            probe = matrix.GetIntElement(rows - 1, columns - 1, &last);
        if (com::Failed(probe))
            Fail(IDS_MATRIX_SIZES_MISMATCH);
    }
    T* elements = nullptr;
    HRESULT hr = E_FAIL;
    if constexpr (std::is_same_v<T, double>)
        hr = matrix.GetDoubleData(&elements);
    else
        hr = matrix.GetIntData(&elements);
    if (com::Failed(hr) || !elements)
        throw CLogicExceptionImpl("%s", kNoMatrixData);
    return elements;
}

// A legacy matrix into a kernel one of element T: a block copy when the
// legacy elements are of T too, else element by element (a double truncated
// toward zero), all read before the destination changes.
template <class T>
void FromLegacyMatrix(CLegacyDatatypeImpl& source, IDatatype* destination, bool legacyIsDouble, std::int32_t rows,
                      std::int32_t columns)
{
    auto matrix = LegacyMatrix(source);
    auto& to = *CheckCastResult(dynamic_cast<IMatrix<T>*>(destination));
    RequireShape(to, rows, columns);
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (legacyIsDouble == std::is_same_v<T, double>) {
        const T* elements = LegacyElements<T>(*matrix.get(), rows, columns);
        if (count)
            std::memcpy(to.GetData(), elements, static_cast<std::size_t>(to.GetDataSize()));
        return;
    }
    std::vector<T> values(count);
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < columns; ++c) {
            T& value = values[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                              static_cast<std::size_t>(c)];
            if constexpr (std::is_same_v<T, double>) {
                std::int32_t element = 0;
                if (com::Failed(matrix->GetIntElement(r, c, &element)))
                    Fail(IDS_MATRIX_SIZES_MISMATCH);
                value = static_cast<double>(element);
            } else {
                double element = 0.0;
                if (com::Failed(matrix->GetDoubleElement(r, c, &element)))
                    Fail(IDS_MATRIX_SIZES_MISMATCH);
                value = Truncated(element);
            }
        }
    if (count)
        to.SetData(values.data());
}

// A kernel matrix of element T into the legacy one, a block copy.
template <class T>
void ToLegacyMatrix(IDatatype* source, CLegacyDatatypeImpl& destination, std::int32_t rows, std::int32_t columns)
{
    const auto& from = *CheckCastResult(dynamic_cast<const IMatrix<T>*>(source));
    auto matrix = LegacyMatrix(destination);
    RequireShape(from, rows, columns);
    T* elements = LegacyElements<T>(*matrix.get(), rows, columns);
    if (from.GetDataSize() > 0)
        std::memcpy(elements, from.GetData(), static_cast<std::size_t>(from.GetDataSize()));
}

// A legacy image's init words: width, height, depth, channels, colour model,
// alpha flag, origin, pixel order, and a word that is always 0.
constexpr std::size_t kImageInitWords = 9;

struct DepthRow {
    std::uint32_t depth;
    std::int32_t pixelModel;
};
constexpr DepthRow kDepths[] = {
    {com::kIplDepth8U, PIXEL_MODEL_8U},
    {com::kIplDepth16U, PIXEL_MODEL_16U},
    {com::kIplDepth16S, PIXEL_MODEL_16S},
    {com::kIplDepth32F, PIXEL_MODEL_32F},
};

// The legacy colour models: 0 BGR, 1 RGB, 2 grey, 6 YUV.
constexpr std::uint32_t kLegacyBGR = 0;
constexpr std::uint32_t kLegacyRGB = 1;
constexpr std::uint32_t kLegacyGrey = 2;
constexpr std::uint32_t kLegacyYUV = 6;

// The legacy image's header, once it is found to hold the kernel image: of
// its width and height, with rows of at least the kernel image's bytes and a
// buffer of them all (a component's header that is smaller is refused with
// 2035 rather than read or written past).
com::LegacyIplImage& ImageHeader(CLegacyDatatypeImpl& value, const IImage& image)
{
    auto legacyImage = Query<com::ILegacyCOMImage>(value, com::IID_ILegacyCOMImage, IDS_NOT_AN_IMAGE);
    com::LegacyIplImage* header = nullptr;
    if (com::Failed(legacyImage->GetImageHeader(&header)) || !header)
        Fail(IDS_NO_IMAGE_HEADER);
    const std::int64_t rowBytes = std::int64_t{image.GetWidth()} * image.GetChannelCount() *
                                  std::max(image.GetBitsPerChannel(), 0) / 8;
    const std::int64_t height = image.GetHeight();
    if (header->width != image.GetWidth() || header->height != image.GetHeight() || !header->imageData ||
        header->widthStep < rowBytes || header->imageSize < std::int64_t{header->widthStep} * height)
        Fail(IDS_NO_IMAGE_HEADER);
    return *header;
}

void CopySomeTimes(IDatatype* destination, IDatatype* source)
{
    destination->SetCreationTime(source->GetCreationTime());
    destination->SetMediaTime(source->GetMediaTime());
    destination->SetDuration(source->GetDuration());
}

}  // namespace

Kind CLegacyDatatypesConverter::KindOf(const char* classID)
{
    if (!classID)
        return Kind::kNone;
    for (const KindRow& row : kKinds)
        if (std::strcmp(row.id, classID) == 0)
            return row.kind;
    return Kind::kNone;
}

CLegacyDatatypesConverter::CLegacyDatatypesConverter(const OBJECT_CREATIONCTX* context)
    : CDatatypeConverterImpl(context),
      m_kind(KindOf(context && context->objectClass ? context->objectClass->GetID() : nullptr)),
      m_services(context ? context->kernelServices : nullptr)
{
}

void CLegacyDatatypesConverter::Stamp(CLegacyDatatypeImpl& destination)
{
    ++m_counter;
    destination.SetSequenceNumber(static_cast<std::int32_t>(m_counter));
}

void CLegacyDatatypesConverter::Init(IDatatypeInitInfo* source, IDatatypeInitInfo* destination)
{
    switch (m_kind) {
    case Kind::kDoubleToLegacyScalar:
        SetInitWords(destination, {1});
        break;
    case Kind::kIntToLegacyScalar:
    case Kind::kBoolToLegacyScalar:
    case Kind::kByteToLegacyScalar:
        SetInitWords(destination, {0});
        break;
    case Kind::kLegacyAudioToAudio: {
        const std::vector<std::uint32_t> words = InitWords(source, 3);
        if (auto* to = dynamic_cast<ITimeSeriesInitInfo*>(destination)) {
            to->SetNumSamples(static_cast<std::int32_t>(words[0]));
            to->SetNumChannels(static_cast<std::int32_t>(words[1]));
            to->SetSamplingRate(static_cast<double>(words[2]));
        }
        break;
    }
    case Kind::kAudioToLegacyAudio:
        if (auto* from = dynamic_cast<ITimeSeriesInitInfo*>(source)) {
            const double rate = from->GetSamplingRate();
            const auto wholeRate = std::isfinite(rate) && rate >= 0.0 && rate < 4294967296.0
                                       ? static_cast<std::uint32_t>(rate)
                                       : 0u;
            SetInitWords(destination, {static_cast<std::uint32_t>(from->GetNumSamples()),
                                       static_cast<std::uint32_t>(from->GetNumChannels()), wholeRate});
        }
        break;
    case Kind::kLegacyMatrixToIntMatrix:
    case Kind::kLegacyMatrixToDoubleMatrix: {
        const std::vector<std::uint32_t> words = InitWords(source, 3);
        m_legacyMatrixIsDouble = words[0] == 1;
        m_rows = static_cast<std::int32_t>(words[1]);
        m_columns = static_cast<std::int32_t>(words[2]);
        if (auto* to = dynamic_cast<IMatrixInitInfo*>(destination)) {
            to->rows = m_rows;
            to->columns = m_columns;
        }
        break;
    }
    case Kind::kIntMatrixToLegacyMatrix:
    case Kind::kDoubleMatrixToLegacyMatrix:
        if (auto* from = dynamic_cast<IMatrixInitInfo*>(source)) {
            m_rows = from->rows;
            m_columns = from->columns;
            m_legacyMatrixIsDouble = m_kind == Kind::kDoubleMatrixToLegacyMatrix;
            SetInitWords(destination, {m_legacyMatrixIsDouble ? 1u : 0u, static_cast<std::uint32_t>(m_rows),
                                       static_cast<std::uint32_t>(m_columns)});
        }
        break;
    case Kind::kLegacyImageToImage: {
        // Every word checked before the destination's fields change.
        const std::vector<std::uint32_t> words = InitWords(source, kImageInitWords);
        const DepthRow* depth = nullptr;
        for (const DepthRow& row : kDepths)
            if (row.depth == words[2])
                depth = &row;
        if (!depth)
            Fail(IDS_COLOR_DEPTH_UNKNOWN);
        std::int32_t colorModel = COLOR_MODEL_NONE;
        switch (words[4]) {
        case kLegacyRGB: colorModel = COLOR_MODEL_RGB; break;
        case kLegacyBGR: colorModel = COLOR_MODEL_BGR; break;
        case kLegacyGrey: colorModel = COLOR_MODEL_BW; break;
        case kLegacyYUV: colorModel = COLOR_MODEL_YUV; break;
        default: Fail(IDS_COLOR_MODEL_UNKNOWN);
        }
        if (words[5] != 0)
            Fail(IDS_ALPHA_UNSUPPORTED);
        if (words[7] != 1)
            Fail(IDS_PLANE_ORDER_UNSUPPORTED);
        m_bottomUp = words[6] == 1;
        if (auto* to = dynamic_cast<IBaseImageInitInfo*>(destination)) {
            to->SetWidth(static_cast<std::int32_t>(words[0]));
            to->SetHeight(static_cast<std::int32_t>(words[1]));
            to->SetPixelModel(depth->pixelModel);
            to->SetColorModel(colorModel);
        }
        break;
    }
    case Kind::kImageToLegacyImage:
        if (auto* from = dynamic_cast<IBaseImageInitInfo*>(source)) {
            const DepthRow* depth = nullptr;
            for (const DepthRow& row : kDepths)
                if (row.pixelModel == from->GetPixelModel())
                    depth = &row;
            if (!depth)
                Fail(IDS_COLOR_DEPTH_UNKNOWN);
            std::uint32_t model = 0;
            std::uint32_t channels = 3;
            switch (from->GetColorModel()) {
            case COLOR_MODEL_BW: model = kLegacyGrey, channels = 1; break;
            case COLOR_MODEL_RGB: model = kLegacyRGB; break;
            case COLOR_MODEL_BGR:
            case COLOR_MODEL_YUYV: model = kLegacyBGR; break;
            case COLOR_MODEL_YUV: model = kLegacyYUV; break;
            default: Fail(IDS_COLOR_MODEL_UNKNOWN);
            }
            SetInitWords(destination, {static_cast<std::uint32_t>(from->GetWidth()),
                                       static_cast<std::uint32_t>(from->GetHeight()), depth->depth, channels, model,
                                       0, 0, 1, 0});
        }
        break;
    case Kind::kLegacyAnyToAnyLegacy: {
        auto* from = dynamic_cast<CLegacyDatatypeInitInfoImpl*>(source);
        if (!from || com::IsNullGuid(from->GetCLSID()))
            Fail(IDS_CANNOT_DEDUCE_TYPE);
        auto* to = dynamic_cast<CLegacyDatatypeInitInfoImpl*>(destination);
        if (to) {
            to->SetCLSID(from->GetCLSID());
            const auto* data = static_cast<const std::uint8_t*>(from->GetInitData());
            const std::int32_t size = std::min(from->GetInitDataSize(), to->GetInitDataSize());
            if (to->GetInitData() && data && size > 0) {
                std::vector<std::uint8_t> block(static_cast<const std::uint8_t*>(to->GetInitData()),
                                                static_cast<const std::uint8_t*>(to->GetInitData()) +
                                                    to->GetInitDataSize());
                std::memcpy(block.data(), data, static_cast<std::size_t>(size));
                to->SetInitData(block.data(), static_cast<std::int32_t>(block.size()));
            }
        }
        break;
    }
    case Kind::kAnyToLegacyAny:
        InitAnyToLegacyAny(destination);
        break;
    default:
        break;
    }
}

void CLegacyDatatypesConverter::InitAnyToLegacyAny(IDatatypeInitInfo* destination)
{
    auto* to = dynamic_cast<CLegacyDatatypeInitInfoImpl*>(destination);
    if (!to)
        return;
    const std::string catalogID = GetSourceCatalogID();
    const std::string classID = GetSourceClassID();
    com::CLSID clsid{};
    if (catalogID == kLegacyCatalogID) {
        // Another legacy type: the copy between two values of it.
        if (!com::GuidFromText(classID, clsid) || com::IsNullGuid(clsid))
            return;
        to->SetCLSID(clsid);
        m_kind = Kind::kLegacyAnyToAnyLegacy;
        return;
    }
    for (const Deduction& row : kDeductions) {
        if (catalogID != row.catalogID || classID != row.classID)
            continue;
        if (!com::GuidFromText(row.legacyClassID, clsid))
            return;
        to->SetCLSID(clsid);
        if (m_services) {
            IDatatypeInitInfo* fresh = m_services->CreateDatatypeInitInfo(kLegacyCatalogID, row.legacyClassID);
            if (auto* made = dynamic_cast<CLegacyDatatypeInitInfoImpl*>(fresh))
                to->SetInitData(made->GetInitData(), made->GetInitDataSize());
            if (fresh)
                m_services->DestroyObject(fresh);
        }
        m_kind = row.kind;
        Init(nullptr, destination);
        return;
    }
}

void CLegacyDatatypesConverter::InitialiseDestination(IDatatype* source, IDatatype* destination)
{
    auto* legacy = dynamic_cast<CLegacyDatatypeImpl*>(destination);
    if (!legacy || legacy->IsInitialised() || !m_services || !destination->GetClass())
        return;
    IDatatypeInitInfo* info = m_services->CreateDatatypeInitInfo(kLegacyCatalogID, destination->GetClass()->GetID());
    if (!info)
        return;
    try {
        Init(source->GetInitInfo(), info);
        destination->Init(info);
    } catch (...) {
        m_services->DestroyObject(info);
        throw;
    }
    m_services->DestroyObject(info);
}

void CLegacyDatatypesConverter::Convert(IDatatype* source, IDatatype* destination)
{
    if (!source || !destination)
        throw CCastExceptionImpl();
    InitialiseDestination(source, destination);
    CopySomeTimes(destination, source);
    switch (m_kind) {
    case Kind::kLegacyScalarToDouble: {
        const ScalarValue v = ReadScalar(source);
        Kernel<IDouble>(destination).SetValue(v.isDouble ? v.real : static_cast<double>(v.integer));
        break;
    }
    case Kind::kLegacyScalarToInt: {
        const ScalarValue v = ReadScalar(source);
        Kernel<IInt>(destination).SetValue(AsInteger(v));
        break;
    }
    case Kind::kLegacyScalarToBool: {
        const ScalarValue v = ReadScalar(source);
        Kernel<IBool>(destination).SetValue(v.isDouble ? v.real != 0.0 : v.integer != 0);
        break;
    }
    case Kind::kLegacyScalarToByte: {
        const ScalarValue v = ReadScalar(source);
        Kernel<IByte>(destination).SetValue(static_cast<std::uint8_t>(static_cast<std::uint32_t>(AsInteger(v))));
        break;
    }
    case Kind::kDoubleToLegacyScalar: {
        const double value = Kernel<IDouble>(source).GetValue();
        CLegacyDatatypeImpl& to = LegacyValue(destination);
        Stamp(to);
        Scalar(to)->SetDouble(value);
        break;
    }
    case Kind::kIntToLegacyScalar:
    case Kind::kBoolToLegacyScalar:
    case Kind::kByteToLegacyScalar: {
        std::int32_t value = 0;
        if (m_kind == Kind::kIntToLegacyScalar)
            value = Kernel<IInt>(source).GetValue();
        else if (m_kind == Kind::kBoolToLegacyScalar)
            value = Kernel<IBool>(source).GetValue() ? 1 : 0;
        else
            value = Kernel<IByte>(source).GetValue();
        CLegacyDatatypeImpl& to = LegacyValue(destination);
        Stamp(to);
        Scalar(to)->SetInt(value);
        break;
    }
    case Kind::kLegacyStringToString: {
        auto text = Query<com::ILegacyCOMString>(LegacyValue(source), com::IID_ILegacyCOMString, IDS_NOT_A_STRING);
        IString& to = Kernel<IString>(destination);
        const char* value = text->GetString();
        to.SetValue(value ? value : "");
        break;
    }
    case Kind::kLegacyBangToTrigger:
        Kernel<ITrigger>(destination);
        break;
    case Kind::kTriggerToLegacyBang:
        Stamp(LegacyValue(destination));
        break;
    case Kind::kLegacyAudioToAudio: {
        IAudioBuffer& to = Kernel<IAudioBuffer>(destination);
        const std::vector<double*> channels = LegacyChannels(LegacyValue(source), Shape(to));
        for (std::size_t c = 0; c < channels.size(); ++c)
            to.SetChannelData(static_cast<std::int32_t>(c), channels[c]);
        break;
    }
    case Kind::kAudioToLegacyAudio: {
        IAudioBuffer& from = Kernel<IAudioBuffer>(source);
        CLegacyDatatypeImpl& to = LegacyValue(destination);
        Stamp(to);
        const std::vector<double*> channels = LegacyChannels(to, Shape(from));
        for (std::size_t c = 0; c < channels.size(); ++c)
            from.GetChannelData(static_cast<std::int32_t>(c), channels[c]);
        break;
    }
    case Kind::kLegacyMIDIToMIDI: {
        auto midi = Query<com::ILegacyCOMMIDI>(LegacyValue(source), com::IID_ILegacyCOMMIDI, IDS_NOT_A_MIDI);
        IMIDI& to = Kernel<IMIDI>(destination);
        std::uint32_t packed = 0;
        if (com::Failed(midi->GetMessage(&packed)))
            Fail(IDS_NOT_A_MIDI);
        to.SetMessage(static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
                      static_cast<std::uint8_t>(packed >> 16));
        break;
    }
    case Kind::kMIDIToLegacyMIDI: {
        const IMIDI& from = Kernel<IMIDI>(source);
        CLegacyDatatypeImpl& to = LegacyValue(destination);
        Stamp(to);
        auto midi = Query<com::ILegacyCOMMIDI>(to, com::IID_ILegacyCOMMIDI, IDS_NOT_A_MIDI);
        midi->SetMessage(com::PackMIDI(from.GetStatus(), from.GetData1(), from.GetData2()));
        break;
    }
    case Kind::kLegacyMIDIBufferToMIDIBuffer: {
        auto events = Query<com::ILegacyCOMMIDIBuffer>(LegacyValue(source), com::IID_ILegacyCOMMIDIBuffer,
                                                       IDS_NOT_A_MIDI_BUFFER);
        IMIDIBUFFER& to = Kernel<IMIDIBUFFER>(destination);
        // Read whole before the destination is cleared.
        std::int32_t count = 0;
        if (com::Failed(events->GetCount(&count)))
            Fail(IDS_NOT_A_MIDI_BUFFER);
        std::vector<com::LegacyMIDIEvent> read(static_cast<std::size_t>(std::max(count, 0)));
        for (std::int32_t i = 0; i < count; ++i)
            if (com::Failed(events->GetEvent(i, &read[static_cast<std::size_t>(i)])))
                Fail(IDS_NOT_A_MIDI_BUFFER);
        to.Clear();
        for (const com::LegacyMIDIEvent& event : read)
            to.AddMessage(event.message & 0x00FFFFFFu, event.time);
        break;
    }
    case Kind::kMIDIBufferToLegacyMIDIBuffer: {
        const IMIDIBUFFER& from = Kernel<IMIDIBUFFER>(source);
        CLegacyDatatypeImpl& to = LegacyValue(destination);
        Stamp(to);
        auto events = Query<com::ILegacyCOMMIDIBuffer>(to, com::IID_ILegacyCOMMIDIBuffer, IDS_NOT_A_MIDI_BUFFER);
        events->Clear();
        for (std::int32_t i = 0; i < from.GetCount(); ++i) {
            const MIDI_BUFFER_ENTRY* entry = from.GetAt(i);
            if (!entry)
                continue;
            events->AddEvent(static_cast<std::uint8_t>(entry->message), static_cast<std::uint8_t>(entry->message >> 8),
                             static_cast<std::uint8_t>(entry->message >> 16), entry->time);
        }
        break;
    }
    case Kind::kLegacyMatrixToIntMatrix:
        FromLegacyMatrix<std::int32_t>(LegacyValue(source), destination, m_legacyMatrixIsDouble, m_rows, m_columns);
        break;
    case Kind::kLegacyMatrixToDoubleMatrix:
        FromLegacyMatrix<double>(LegacyValue(source), destination, m_legacyMatrixIsDouble, m_rows, m_columns);
        break;
    case Kind::kIntMatrixToLegacyMatrix:
    case Kind::kDoubleMatrixToLegacyMatrix: {
        CLegacyDatatypeImpl& to = LegacyValue(destination);
        Stamp(to);
        if (m_kind == Kind::kIntMatrixToLegacyMatrix)
            ToLegacyMatrix<std::int32_t>(source, to, m_rows, m_columns);
        else
            ToLegacyMatrix<double>(source, to, m_rows, m_columns);
        break;
    }
    case Kind::kLegacyImageToImage: {
        IImage& to = Kernel<IImage>(destination);
        const com::LegacyIplImage& header = ImageHeader(LegacyValue(source), to);
        to.CopyFromBuffer(header.imageData, static_cast<std::uint32_t>(header.widthStep));
        if (m_bottomUp)
            to.MirrorInPlace(AXIS_HORIZONTAL);
        break;
    }
    case Kind::kImageToLegacyImage: {
        IImage& from = Kernel<IImage>(source);
        CLegacyDatatypeImpl& to = LegacyValue(destination);
        Stamp(to);
        com::LegacyIplImage& header = ImageHeader(to, from);
        std::memset(header.imageData, 0, static_cast<std::size_t>(header.imageSize));
        from.CopyToBuffer(header.imageData, static_cast<std::uint32_t>(header.widthStep));
        break;
    }
    case Kind::kAnyToLegacyAny: {
        CLegacyDatatypeImpl& to = LegacyValue(destination);
        ++m_counter;
        auto* from = dynamic_cast<CLegacyDatatypeImpl*>(source);
        to.SetSequenceNumber(from ? from->GetSequenceNumber() : static_cast<std::int32_t>(m_counter));
        break;
    }
    case Kind::kLegacyAnyToAnyLegacy:
        LegacyValue(destination).CopyFrom(&LegacyValue(source));
        break;
    case Kind::kNone:
        throw CCastExceptionImpl();
    }
}

}  // namespace Qev
