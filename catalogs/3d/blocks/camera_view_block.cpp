#include "catalogs/3d/blocks/camera_view_block.h"

#include "qev/IShapes3D.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

pin_info CCameraViewBlock::PointInfo(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description).type_catalog_id("base").type_class_id("point_3d_double");
    return info;
}

std::int32_t CCameraViewBlock::CameraType() const
{
    const auto* type = FindParameterDatatype<IInt>(m_view.cameraType);
    return type ? type->GetValue() : gl3d::kFreeCamera;
}

std::int32_t CCameraViewBlock::ProjectionType() const
{
    const auto* type = FindParameterDatatype<IInt>(m_view.projectionType);
    return type ? type->GetValue() : kPerspective;
}

void CCameraViewBlock::RememberDynamicValues()
{
    for (const DynamicDouble* d : {&m_view.clips[0], &m_view.clips[1], &m_view.clips[2], &m_view.clips[3],
                                   &m_view.fieldOfView, &m_view.aspectRatio})
        if (const auto* value = FindParameterDatatype<IDouble>(d->id))
            m_doubles[d->id] = value->GetValue();
    for (const DynamicPoint* p : {&m_view.target, &m_view.up})
        if (const auto* value = FindParameterDatatype<IPoint3DDouble>(p->id))
            m_points[p->id] = {value->GetX(), value->GetY(), value->GetZ()};
}

void CCameraViewBlock::ForgetDynamicValues()
{
    m_doubles.clear();
    m_points.clear();
}

void CCameraViewBlock::RemoveDynamicParameters()
{
    RememberDynamicValues();
    const std::int32_t camera = CameraType();
    if (ProjectionType() != kOrthonormal)
        for (const DynamicDouble& clip : m_view.clips)
            RemoveParameter(clip.id);
    if (camera != gl3d::kFieldOfViewCamera) {
        RemoveParameter(m_view.fieldOfView.id);
        RemoveParameter(m_view.aspectRatio.id);
    }
    // The rotation always starts again from zero.
    RemoveParameter(m_view.rotation.id);
    if (camera != gl3d::kLookAtCamera) {
        RemoveParameter(m_view.target.id);
        RemoveParameter(m_view.up.id);
    }
}

void CCameraViewBlock::AddDynamicParameters()
{
    const auto declareDouble = [this](const DynamicDouble& d) {
        if (FindParameterSignature(d.id))
            return;
        const auto kept = m_doubles.find(d.id);
        RegisterDoubleParameter(pin_info(d.id).name(d.name).description(d.description),
                                kept == m_doubles.end() ? d.fallback : kept->second);
        GetParameterSignature(d.id)->SetGroupIndex(d.group);
    };
    const auto declarePoint = [this](const DynamicPoint& p, bool kept) {
        if (FindParameterSignature(p.id))
            return;
        const auto value = m_points.find(p.id);
        const gl3d::SVector3d v = kept && value != m_points.end() ? value->second : p.fallback;
        RegisterParameter(PointInfo(p.id, p.name, p.description));
        GetParameterSignature(p.id)->SetGroupIndex(p.group);
        GetParameterDatatype<IPoint3DDouble>(p.id)->SetValue(v.x, v.y, v.z);
    };
    const std::int32_t camera = CameraType();
    if (ProjectionType() == kOrthonormal)
        for (const DynamicDouble& clip : m_view.clips)
            declareDouble(clip);
    if (camera == gl3d::kLookAtCamera) {
        declarePoint(m_view.target, true);
        declarePoint(m_view.up, true);
    } else {
        declarePoint(m_view.rotation, false);
    }
    if (camera == gl3d::kFieldOfViewCamera) {
        declareDouble(m_view.fieldOfView);
        declareDouble(m_view.aspectRatio);
    }
}

void CCameraViewBlock::CheckDynamicParameters()
{
    if (ProjectionType() == kOrthonormal)
        for (const DynamicDouble& clip : m_view.clips)
            GetParameterDatatype<IDouble>(clip.id);
    if (CameraType() == gl3d::kFieldOfViewCamera) {
        GetParameterDatatype<IDouble>(m_view.fieldOfView.id);
        GetParameterDatatype<IDouble>(m_view.aspectRatio.id);
    }
    if (CameraType() == gl3d::kLookAtCamera) {
        GetParameterDatatype<IPoint3DDouble>(m_view.target.id);
        GetParameterDatatype<IPoint3DDouble>(m_view.up.id);
    } else {
        GetParameterDatatype<IPoint3DDouble>(m_view.rotation.id);
    }
}

void CCameraViewBlock::OnCameraOrProjectionChanged()
{
    if (CameraType() != gl3d::kFreeCamera) {
        // Only the free camera has an orthonormal projection.
        GetParameterDatatype<IInt>(m_view.projectionType)->SetValue(kPerspective);
        EnableParameter(m_view.projectionType, false);
    } else {
        EnableParameter(m_view.projectionType, true);
    }
    RemoveDynamicParameters();
    AddDynamicParameters();
    FireSignatureChanged();
}

const char* CCameraViewBlock::ClipOrderRefusal(const std::string& id, double proposed) const
{
    const auto current = [this](const char* other) { return DoubleParameter(other, 0); };
    const DynamicDouble* clips = m_view.clips;
    if (id == clips[0].id && proposed >= current(clips[1].id))
        return kLeftRight;
    if (id == clips[1].id && proposed <= current(clips[0].id))
        return kLeftRight;
    if (id == clips[2].id && proposed >= current(clips[3].id))
        return kBottomTop;
    if (id == clips[3].id && proposed <= current(clips[2].id))
        return kBottomTop;
    if (id == m_view.zNear && proposed >= current(m_view.zFar))
        return kNearFar;
    if (id == m_view.zFar && proposed <= current(m_view.zNear))
        return kNearFar;
    return nullptr;
}

double CCameraViewBlock::DoubleParameter(const char* id, double absent) const
{
    const auto* value = FindParameterDatatype<IDouble>(id);
    return value ? value->GetValue() : absent;
}

gl3d::SVector3d CCameraViewBlock::PointParameter(const char* id) const
{
    const auto* value = FindParameterDatatype<IPoint3DDouble>(id);
    return value ? gl3d::SVector3d{value->GetX(), value->GetY(), value->GetZ()} : gl3d::SVector3d{};
}

void CCameraViewBlock::RegisterSmoothingParameters()
{
    RegisterBoolParameter(pin_info(m_view.lineSmoothing)
                              .name("Enable line smoothing")
                              .description("Specifies whether to enable lines smoothing. Smoothing lines improve "
                                           "their visual quality; disabling smoothing may improve rendering "
                                           "performace"),
                          true);
    RegisterBoolParameter(pin_info(m_view.pointSmoothing)
                              .name("Enable point smoothing")
                              .description("Specifies whether to enable points smoothing. Smoothing points improve "
                                           "their visual quality (if not smoothed they appear as squares); "
                                           "disabling smoothing may improve rendering performace"),
                          true);
}

void CCameraViewBlock::FillViewSettings(gl3d::RenderSettings& s, std::int32_t width, std::int32_t height) const
{
    const std::int32_t camera = CameraType();
    s.orthonormal = ProjectionType() == kOrthonormal;
    s.cameraType = camera;
    s.clipLeft = DoubleParameter(m_view.clips[0].id, 0);
    s.clipRight = DoubleParameter(m_view.clips[1].id, 0);
    s.clipBottom = DoubleParameter(m_view.clips[2].id, 0);
    s.clipTop = DoubleParameter(m_view.clips[3].id, 0);
    s.zNear = DoubleParameter(m_view.zNear, s.zNear);
    s.zFar = DoubleParameter(m_view.zFar, s.zFar);
    s.fieldOfView = DoubleParameter(m_view.fieldOfView.id, kDefaultFieldOfView);
    const auto* aspect = FindParameterDatatype<IDouble>(m_view.aspectRatio.id);
    s.aspect = aspect && camera == gl3d::kFieldOfViewCamera ? aspect->GetValue() : double(width) / height;
    s.width = width;
    s.height = height;
    s.cameraPosition = PointParameter(m_view.cameraPosition);
    s.cameraRotation = PointParameter(m_view.rotation.id);
    s.cameraTarget = PointParameter(m_view.target.id);
    s.upVector = PointParameter(m_view.up.id);
    s.axisGrid = GetParameterDatatype<IBool>(m_view.axisGrid)->GetValue();
    s.gridDims = DoubleParameter(m_view.gridDims, 10);
    s.gridScale = DoubleParameter(m_view.gridScale, 1);
    s.gridPlane = GetParameterDatatype<IInt>(m_view.gridPlane)->GetValue();
    const RGB_COLOR_VALUE* grid = GetParameterDatatype<IRGBColor>(m_view.gridColor)->GetValue();
    s.gridColor[0] = grid->red, s.gridColor[1] = grid->green, s.gridColor[2] = grid->blue;
    s.axisScale = DoubleParameter(m_view.axisScale, 3);
    s.flipVertical = GetParameterDatatype<IBool>(m_view.imageFlip)->GetValue();
    s.lineSmoothing = GetParameterDatatype<IBool>(m_view.lineSmoothing)->GetValue();
    s.pointSmoothing = GetParameterDatatype<IBool>(m_view.pointSmoothing)->GetValue();
}

}  // namespace Qev
