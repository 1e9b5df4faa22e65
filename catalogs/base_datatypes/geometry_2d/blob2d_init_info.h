#pragma once
// The blob init info ("base", "blob2d"): the size of the image (the origin) a
// blob belongs to.
//
// Binary form: width and height, two 32-bit little-endian integers. Text form:
// the key/value text of init infos, "height=480;width=640". A read that fails
// leaves the init info as it was (size_init_info.h).
#include <cstdint>

#include "kernel/datatypes/size_init_info.h"
#include "qev/IBlob2D.h"

namespace Qev {

class CBlob2DInitInfoImpl : public CSizeInitInfoImpl<IBlob2DInitInfo> {
public:
    explicit CBlob2DInitInfoImpl(const OBJECT_CREATIONCTX* context) : CSizeInitInfoImpl(context, "width", "height") {}

    std::int32_t GetImageWidth() const override { return m_width; }
    void SetImageWidth(std::int32_t width) override { m_width = width; }
    std::int32_t GetImageHeight() const override { return m_height; }
    void SetImageHeight(std::int32_t height) override { m_height = height; }
};

}  // namespace Qev
