#pragma once
// The init info of ("RGB-D_Common", "K_User") (IK_UserInitInfo): the size of
// the sensor image a user's blob refers to, 0 by 0 when new.
//
// Binary form: origin width, then origin height (size_init_info.h). Text
// form: "origin_height=480;origin_width=640". Equal to another K_User init
// info of the same size only.
#include <cstdint>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "kernel/datatypes/size_init_info.h"

namespace Qev {

class CK_UserInitInfoImpl final : public CSizeInitInfoImpl<IK_UserInitInfo> {
public:
    explicit CK_UserInitInfoImpl(const OBJECT_CREATIONCTX* context)
        : CSizeInitInfoImpl(context, "origin_width", "origin_height")
    {
    }

    std::int32_t GetOriginWidth() const override { return m_width; }
    void SetOriginWidth(std::int32_t width) override { m_width = width; }
    std::int32_t GetOriginHeight() const override { return m_height; }
    void SetOriginHeight(std::int32_t height) override { m_height = height; }

    bool IsEqual(ISerialize* other) override
    {
        const auto* that = dynamic_cast<const CK_UserInitInfoImpl*>(other);
        return that && that->m_width == m_width && that->m_height == m_height;
    }
};

}  // namespace Qev
