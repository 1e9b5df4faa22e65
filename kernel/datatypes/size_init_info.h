#pragma once
// The base of the init infos that hold the size of an image (a blob's origin,
// the sensor image of a tracked user): a width and a height.
//
// Binary form: the width, then the height, 32-bit little-endian signed
// integers; a block of another length is refused. Text form: the key/value
// text of init infos (init_info_text.h) under the class's two keys, in key
// order; reading needs both keys with whole decimal numbers, else it fails
// and the init info keeps its size.
#include <cstdint>

#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/init_info_text.h"
#include "kernel/objects/init_info_impl.h"

namespace Qev {

template <class I>
class CSizeInitInfoImpl : public CDatatypeInitInfoImpl<I> {
public:
    CSizeInitInfoImpl(const OBJECT_CREATIONCTX* context, const char* widthKey, const char* heightKey)
        : CDatatypeInitInfoImpl<I>(context), m_widthKey(widthKey), m_heightKey(heightKey)
    {
    }

    SERIALIZATION_BUFFER* Serialize() override
    {
        SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kBodySize);
        if (buffer) {
            datatypes::PayloadWriter writer(buffer);
            writer.Put(m_width);
            writer.Put(m_height);
        }
        return buffer;
    }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        if (datatypes::PayloadSize(buffer) != kBodySize)
            return false;
        datatypes::PayloadReader reader(buffer);
        reader.Get(m_width);
        reader.Get(m_height);
        return true;
    }
    char* SerializeAsText() override
    {
        init_info_text::Writer writer;
        writer.Put(m_widthKey, m_width);
        writer.Put(m_heightKey, m_height);
        return writer.Release();
    }
    bool UnserializeFromText(const char* text) override
    {
        if (!text)
            return false;
        const init_info_text::Reader reader(text);
        std::int32_t width = 0, height = 0;
        if (!reader.Get(m_widthKey, width) || !reader.Get(m_heightKey, height))
            return false;
        m_width = width;
        m_height = height;
        return true;
    }

protected:
    static constexpr std::uint32_t kBodySize = 8;

    std::int32_t m_width = 0;
    std::int32_t m_height = 0;

private:
    const char* m_widthKey;
    const char* m_heightKey;
};

}  // namespace Qev
