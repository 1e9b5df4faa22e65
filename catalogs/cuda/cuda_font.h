#pragma once
// The CUDA font bitmap ("gpgpu", "cuda_font_bitmap"): a TrueType face opened
// with FreeType at the init info's size, whose characters are rendered on the
// host into 8-bit coverage the first time they are asked for, uploaded into
// two CUDA images (the filled glyph and its stroked outline, all zero without
// an outline width) in the init info's colour and pixel model and kept in a
// glyph cache for the life of the font.
//
// Init copies the init info, opens the face ("<fonts folder>/<path
// name>.ttf"; a file FreeType cannot open is a logic exception naming the
// path, and the font stays without a face), connects the computing device
// ("gpgpu", "cuda_computing_device") and takes the processor of the device
// index. Sizes and the outline width are pixels from 0 to 65535 (FreeType's
// largest size); others are a logic exception. The face file is read as a regular file: a FIFO, a folder or a
// device of that name is refused with the reason, never waited on. Init with other settings than the cached glyphs were made with
// empties the cache. Done closes the face and lets the device go; the cache
// stays. Copy and swap only check: another CUDA font (else the cast
// exception) with an equal init info (else "CUDA Font not compatible").
//
// A glyph whose images would pass the largest buffer a block makes is not
// rendered (an element without images).
//
// GetGlyph makes CUDA images and runs their operations on the calling
// thread, which must be the worker thread of the font's processor: the text
// drawing of the CUDA image calls it from its jobs. MeasureText makes no CUDA
// call. The cache and the face are guarded by a lock, so both may run while
// a posted drawing job renders glyphs.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/cuda/cuda_font_init_info.h"
#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "catalogs/cuda_computing_device/cuda_computing_device.h"
#include "kernel/core/counted_ref.h"
#include "kernel/datatypes/datatype_impl.h"

struct FT_FaceRec_;

namespace Qev {

class cuda_font_impl : public CDatatypeImpl<ICUDAFontBitmap> {
public:
    // One cached character.
    struct FontCharBitmapElement {
        cuda_font_impl* owner = nullptr;
        // Coverage of the filled glyph and of its outline, the size of the
        // box of both; null until rendered.
        counted_ref<IDatatype> glyphImage;
        counted_ref<IDatatype> outlineImage;
        std::int32_t advance = 0;
        std::int32_t lineAdvance = 0;
        // The line advance less the glyph's height above the baseline.
        std::int32_t topOffset = 0;
        std::int32_t reserved = 0;

        // The images' dispatchers (null when not rendered).
        cuda_image_dispatcher_ptr Glyph() const;
        cuda_image_dispatcher_ptr Outline() const;
    };
    using Element = std::shared_ptr<FontCharBitmapElement>;

    // Null kernel services: the logic exception "Null pointer to kernel
    // services.\n".
    explicit cuda_font_impl(const OBJECT_CREATIONCTX* context);
    ~cuda_font_impl() override;

    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }
    void CopyFrom(ISerialize* source) override;
    void Swap(IDatatype* other) override;

    void MeasureText(const char* text, std::int32_t* width, std::int32_t* height) override;

    // The character's element, rendered on first use (on the processor's
    // thread); an element without images for a character that gives no
    // coverage, tried again at the next call.
    Element GetGlyph(char c);
    const cuda_font_init_info_impl& Info() const { return *m_initInfo.get(); }
    // The character width, height and outline width the font was initialised
    // with (0 before).
    double FontWidth() const { return m_width; }
    double FontHeight() const { return m_height; }
    double OutlineWidth() const { return m_outlineWidth; }

private:
    // The element of the cache, made when missing; loads the glyph into the
    // face's slot (false when it cannot be loaded as an outline).
    Element& Entry(char c);
    bool LoadGlyph(char c);
    void TakeMetrics(FontCharBitmapElement& element) const;
    void Render(FontCharBitmapElement& element);
    void CloseFace();

    counted_ref<cuda_font_init_info_impl> m_initInfo;
    // The init info's binary form: the settings the cached glyphs were made
    // with.
    std::vector<std::uint8_t> Settings() const;
    std::vector<std::uint8_t> m_cachedWith;
    std::mutex m_lock;
    FT_FaceRec_* m_face = nullptr;
    std::string m_faceFile;  // the bytes the face reads
    double m_width = 0.0;
    double m_height = 0.0;
    double m_outlineWidth = 0.0;
    std::map<unsigned char, Element> m_cache;
    counted_ref<IDevice> m_device;
    bool m_connected = false;
    ICUDAProcessor* m_processor = nullptr;  // one reference held
};

}  // namespace Qev
