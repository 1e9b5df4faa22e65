#include "catalogs/cuda/cuda_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <limits>
#include <cstring>
#include <utility>
#include <vector>

#include "catalogs/cuda/cuda_image.h"
#include "catalogs/cuda/format_names.h"
#include "common/files/files.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IKernelServices.h"
#include "sdk/block_limits.h"
#include "sdk/gpgpu_catalog_records.h"

namespace Qev {

namespace {

constexpr const char* kOwner = "CUDA Font";
constexpr const char* kImageClass = "cuda_image";
constexpr const char* kNotCompatible = "CUDA Font not compatible";
// FreeType's 26.6 fixed point.
constexpr double kUnitsPerPixel = 64.0;
constexpr FT_Pos kUnitsPerPixelInt = 64;
// FreeType's largest character size in pixels.
constexpr double kLargestSize = 65535.0;
constexpr std::uint64_t kWidestPixelBytes = 4 * sizeof(float);

// The module's one FreeType library, from the first face opened to the last
// closed; FreeType calls on it and its faces are made under its lock.
struct freetype_library {
    std::mutex lock;
    FT_Library library = nullptr;
    std::int32_t users = 0;
};

freetype_library& FreeType()
{
    static freetype_library library;
    return library;
}

// One run of coverage: x and row (FreeType's upward rows), length, 0..255.
struct span {
    std::int32_t x, y, length, coverage;
};

void CollectSpans(int y, int count, const FT_Span* spans, void* user)
{
    auto& list = *static_cast<std::vector<span>*>(user);
    for (int i = 0; i < count; ++i)
        list.push_back({spans[i].x, y, spans[i].len, spans[i].coverage});
}

std::vector<span> RenderSpans(FT_Library library, FT_Outline* outline)
{
    std::vector<span> spans;
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
    params.gray_spans = &CollectSpans;
    params.user = &spans;
    FT_Outline_Render(library, outline, &params);
    return spans;
}

// The spans of the glyph's outline stroked with the radius.
std::vector<span> OutlineSpans(FT_Library library, FT_GlyphSlot slot, double width)
{
    std::vector<span> spans;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library, &stroker) != 0)
        return spans;
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(width * kUnitsPerPixel), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) == 0) {
        if (FT_Glyph_StrokeBorder(&glyph, stroker, false, true) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            spans = RenderSpans(library, &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline);
        FT_Done_Glyph(glyph);
    }
    FT_Stroker_Done(stroker);
    return spans;
}

struct coverage_box {
    float xmin, xmax, ymin, ymax;
    std::int32_t Width() const { return static_cast<std::int32_t>(xmax - xmin + 1); }
    std::int32_t Height() const { return static_cast<std::int32_t>(ymax - ymin + 1); }
};

coverage_box BoxOf(const std::vector<span>& fill, const std::vector<span>& outline)
{
    const auto x = static_cast<float>(fill.front().x);
    const auto y = static_cast<float>(fill.front().y);
    coverage_box box{x, x, y, y};
    for (const std::vector<span>* list : {&fill, &outline})
        for (const span& s : *list) {
            box.xmin = std::min(box.xmin, static_cast<float>(s.x));
            box.xmax = std::max(box.xmax, static_cast<float>(s.x + s.length - 1));
            box.ymin = std::min(box.ymin, static_cast<float>(s.y));
            box.ymax = std::max(box.ymax, static_cast<float>(s.y));
        }
    return box;
}

// Coverage rows, the glyph's top first.
void Rasterise(const std::vector<span>& spans, const coverage_box& box, std::vector<std::uint8_t>& buffer)
{
    const std::int32_t width = box.Width();
    const std::int32_t height = box.Height();
    std::fill(buffer.begin(), buffer.end(), 0);
    for (const span& s : spans) {
        const auto row = static_cast<std::int32_t>((height - 1) - (static_cast<float>(s.y) - box.ymin));
        const auto column = static_cast<std::int32_t>(static_cast<float>(s.x) - box.xmin);
        for (std::int32_t i = 0; i < s.length; ++i)
            buffer[static_cast<std::size_t>(row * width + column + i)] = static_cast<std::uint8_t>(s.coverage);
    }
}

cuda_image_impl& ImageOf(const counted_ref<IDatatype>& image) { return dynamic_cast<cuda_image_impl&>(*image.get()); }

}  // namespace

cuda_image_dispatcher_ptr cuda_font_impl::FontCharBitmapElement::Glyph() const
{
    return glyphImage ? ImageOf(glyphImage).Dispatcher() : nullptr;
}

cuda_image_dispatcher_ptr cuda_font_impl::FontCharBitmapElement::Outline() const
{
    return outlineImage ? ImageOf(outlineImage).Dispatcher() : nullptr;
}

cuda_font_impl::cuda_font_impl(const OBJECT_CREATIONCTX* context) : CDatatypeImpl(context)
{
    if (!GetKernelServices())
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    m_initInfo = counted_ref<cuda_font_init_info_impl>(new cuda_font_init_info_impl(context));
}

cuda_font_impl::~cuda_font_impl()
{
    try {
        Done();
    } catch (...) {
        // Nothing can be reported from a destructor.
    }
    // The glyph images go before the device the font held.
    m_cache.clear();
}

void cuda_font_impl::CloseFace()
{
    if (!m_face)
        return;
    freetype_library& freeType = FreeType();
    const std::lock_guard lock(freeType.lock);
    FT_Done_Face(m_face);
    m_face = nullptr;
    m_faceFile.clear();
    m_faceFile.shrink_to_fit();
    if (--freeType.users == 0) {
        FT_Done_FreeType(freeType.library);
        freeType.library = nullptr;
    }
}

void cuda_font_impl::Init(IDatatypeInitInfo* initInfo)
{
    Done();
    const std::lock_guard lock(m_lock);
    m_initInfo->CopyFrom(initInfo);
    // Glyphs made with other settings would not be this font's.
    std::vector<std::uint8_t> settings = Settings();
    if (settings != m_cachedWith)
        m_cache.clear();
    m_cachedWith = std::move(settings);
    const double width = m_initInfo->FontWidth();
    const double height = m_initInfo->FontHeight();
    const double outlineWidth = m_initInfo->GetOutlineWidth();
    for (const double size : {width, height, outlineWidth})
        if (!(size >= 0.0 && size <= kLargestSize))
            throw CLogicExceptionImpl("CUDA Font: a size of %g x %g pixels with an outline of %g is not one of 0 to "
                                      "%g pixels.\n",
                                      width, height, outlineWidth, kLargestSize);
    const std::string path = FontFilePath(m_initInfo->GetFontPathname());
    {
        freetype_library& freeType = FreeType();
        const std::lock_guard freeTypeLock(freeType.lock);
        if (freeType.users == 0 && FT_Init_FreeType(&freeType.library) != 0)
            throw CLogicExceptionImpl("CUDA Font: FreeType could not be started.\n");
        ++freeType.users;
        // The file is read through the regular-file reader (a FIFO or a
        // folder of that name is refused, never waited on) and the face made
        // from the bytes, which live as long as it.
        std::string refusal;
        FT_Face face = nullptr;
        if (!tqc::ReadRegularFile(path.c_str(), m_faceFile))
            refusal = tqc::RegularFileRefusal(path);
        else if (FT_New_Memory_Face(freeType.library, reinterpret_cast<const FT_Byte*>(m_faceFile.data()),
                                    static_cast<FT_Long>(m_faceFile.size()), 0, &face) != 0)
            face = nullptr;
        if (!face) {
            m_faceFile.clear();
            if (--freeType.users == 0) {
                FT_Done_FreeType(freeType.library);
                freeType.library = nullptr;
            }
            if (!refusal.empty())
                throw CLogicExceptionImpl("CUDA Font: %s.\n", refusal.c_str());
            throw CLogicExceptionImpl("CUDA Font: the font file \"%s\" cannot be opened.\n", path.c_str());
        }
        m_face = face;
        FT_Set_Char_Size(m_face, static_cast<FT_F26Dot6>(width * kUnitsPerPixel),
                         static_cast<FT_F26Dot6>(height * kUnitsPerPixel), 0, 0);
        m_width = width;
        m_height = height;
        m_outlineWidth = outlineWidth;
    }
    try {
        ICUDAComputingDevice& computing = ConnectComputingDevice(GetKernelServices(), m_device, kOwner);
        m_connected = true;
        m_processor = TakeProcessor(computing, m_initInfo->GetDeviceIndex(), kOwner);
    } catch (...) {
        // The font stays as Done leaves it.
        CloseFace();
        if (std::exchange(m_connected, false))
            dynamic_cast<ICUDAComputingDevice&>(*m_device.get()).Disconnect();
        throw;
    }
}

std::vector<std::uint8_t> cuda_font_impl::Settings() const
{
    std::vector<std::uint8_t> bytes;
    if (SERIALIZATION_BUFFER* block = m_initInfo->Serialize()) {
        const std::uint8_t* data = SerializationBufferData(block);
        bytes.assign(data, data + block->size);
        m_initInfo->FreeSerializeBuffer(block);
    }
    return bytes;
}

void cuda_font_impl::Done()
{
    const std::lock_guard lock(m_lock);
    CloseFace();
    if (ICUDAProcessor* processor = std::exchange(m_processor, nullptr))
        processor->Release();
    if (std::exchange(m_connected, false))
        if (auto* computing = dynamic_cast<ICUDAComputingDevice*>(m_device.get()))
            computing->Disconnect();
}

void cuda_font_impl::CopyFrom(ISerialize* source)
{
    const cuda_font_impl& other = datatypes::CastToSameClass<cuda_font_impl>(source);
    if (!m_initInfo->IsEqual(other.m_initInfo.get()))
        throw CLogicExceptionImpl(kNotCompatible);
}

void cuda_font_impl::Swap(IDatatype* other) { CopyFrom(other); }

bool cuda_font_impl::LoadGlyph(char c)
{
    if (!m_face)
        return false;
    const std::lock_guard freeTypeLock(FreeType().lock);
    // Codes 128 to 255 are Latin-1, which Unicode begins with.
    const FT_UInt index = FT_Get_Char_Index(m_face, static_cast<unsigned char>(c));
    return FT_Load_Glyph(m_face, index, FT_LOAD_NO_BITMAP) == 0 && m_face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

void cuda_font_impl::TakeMetrics(FontCharBitmapElement& element) const
{
    const FT_GlyphSlot slot = m_face->glyph;
    element.advance = static_cast<std::int32_t>(slot->advance.x / kUnitsPerPixelInt);
    element.lineAdvance = static_cast<std::int32_t>(slot->metrics.vertAdvance / kUnitsPerPixelInt);
    element.topOffset = static_cast<std::int32_t>(slot->metrics.vertAdvance / kUnitsPerPixelInt -
                                                  slot->metrics.horiBearingY / kUnitsPerPixelInt);
    element.reserved = 0;
}

cuda_font_impl::Element& cuda_font_impl::Entry(char c)
{
    Element& element = m_cache[static_cast<unsigned char>(c)];
    if (!element) {
        element = std::make_shared<FontCharBitmapElement>();
        element->owner = this;
    }
    return element;
}

void cuda_font_impl::MeasureText(const char* text, std::int32_t* width, std::int32_t* height)
{
    const std::lock_guard lock(m_lock);
    const auto spaceStep = static_cast<std::int32_t>(m_width);
    std::int32_t w = 0, h = 0;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\r')
            continue;
        if (*c == ' ') {
            w += spaceStep;
        } else if (*c == '\n') {
            h = static_cast<std::int32_t>(std::min<double>(h + m_height, std::numeric_limits<std::int32_t>::max()));
        } else if (const auto found = m_cache.find(static_cast<unsigned char>(*c)); found != m_cache.end()) {
            w += found->second->advance;
        } else if (LoadGlyph(*c)) {
            Element& element = Entry(*c);
            TakeMetrics(*element);
            w += element->advance;
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

cuda_font_impl::Element cuda_font_impl::GetGlyph(char c)
{
    const std::lock_guard lock(m_lock);
    Element element = Entry(c);
    if (!element->glyphImage && LoadGlyph(c))
        Render(*element);
    return element;
}

void cuda_font_impl::Render(FontCharBitmapElement& element)
{
    std::vector<span> fill, outline;
    {
        freetype_library& freeType = FreeType();
        const std::lock_guard freeTypeLock(freeType.lock);
        fill = RenderSpans(freeType.library, &m_face->glyph->outline);
        if (m_outlineWidth != 0.0)
            outline = OutlineSpans(freeType.library, m_face->glyph, m_outlineWidth);
    }
    if (fill.empty())
        return;
    const coverage_box box = BoxOf(fill, outline);
    const std::int32_t width = box.Width();
    const std::int32_t height = box.Height();
    // Coverage and the images in the widest format, four channels of floats.
    if (!limits::FitsBuffer(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height), kWidestPixelBytes))
        return;

    // Both images, in the font's models on its device, on this thread.
    counted_ref<IDatatype> images[2];
    for (counted_ref<IDatatype>& image : images) {
        image = counted_ref<IDatatype>(GetKernelServices()->CreateDatatype(gpgpu_catalog::kCatalogID, kImageClass));
        counted_ref<IDatatypeInitInfo> info(
            GetKernelServices()->CreateDatatypeInitInfo(gpgpu_catalog::kCatalogID, kImageClass));
        auto& fields = dynamic_cast<ICUDAImageInitInfo&>(*info.get());
        dynamic_cast<ICUDAProperties&>(fields).SetDeviceIndex(m_initInfo->GetDeviceIndex());
        fields.SetPixelModel(m_initInfo->GetPixelModel());
        fields.SetColorModel(m_initInfo->GetColorModel());
        fields.SetWidth(width);
        fields.SetHeight(height);
        ImageOf(image).InitInPlace(info.get());
    }
    element.glyphImage = std::move(images[0]);
    element.outlineImage = std::move(images[1]);
    TakeMetrics(element);

    // Coverage goes up as bytes and becomes the font's models on the device.
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const cuda_image_dispatcher_ptr upload = CreateAllocated(width, height, COLOR_MODEL_BW, PIXEL_MODEL_8U, m_processor);
    const std::pair<const std::vector<span>*, cuda_image_dispatcher_ptr> targets[] = {
        {&outline, element.Outline()}, {&fill, element.Glyph()}};
    for (const auto& [spans, target] : targets) {
        Rasterise(*spans, box, coverage);
        upload->CopyFromBuffer(coverage.data(), width);
        target->ConvertFrom(*upload, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
    }
}

}  // namespace Qev
