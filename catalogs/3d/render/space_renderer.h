#pragma once
// Draws a 3D space with OpenGL's fixed-function pipeline on the context
// current on the calling thread: viewport, projection and camera, then the
// space (background, lights, axis scale and flips) and its objects (faces
// with their material and texture, lines with arrowheads, triangles,
// ellipsoids and spheres), then the axes and the grid. Both drawing blocks
// fill a RenderSettings and call RenderSpace; textures come from the caches
// the block owns.
#include <cstdint>
#include <string>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/render/gl_api.h"
#include "catalogs/3d/render/textures.h"

namespace Qev::gl3d {

struct SVector3d {
    double x = 0, y = 0, z = 0;
};

// Rows of the texture filter table: the index a block's parameter takes, the
// text of its choice and the GL filter.
struct SFilterRow {
    std::int32_t index;
    std::int32_t textResource;
    GLint glFilter;
};
inline constexpr SFilterRow kFilterTable[2] = {{0, 8139, GL_NEAREST}, {1, 8140, GL_LINEAR}};
inline constexpr std::int32_t kFilterCount = 2;
inline constexpr std::int32_t kDefaultFilterIndex = 1;
// The GL filter of an index; the default row's for one outside the table.
GLint FilterOf(std::int32_t filterIndex);

// Camera types.
inline constexpr std::int32_t kFreeCamera = 0;
inline constexpr std::int32_t kLookAtCamera = 1;
inline constexpr std::int32_t kFieldOfViewCamera = 2;
// The field of view of the free and look-at cameras, in degrees.
inline constexpr double kFixedFieldOfView = 50.0;
// Grid planes: 0 XY, 1 XZ, 2 YZ; another draws no grid.
inline constexpr std::int32_t kGridXY = 0;
inline constexpr std::int32_t kGridXZ = 1;
inline constexpr std::int32_t kGridYZ = 2;
// More grid lines than this on a side draws none (a spacing far too small
// for its extent).
inline constexpr double kMaxGridSteps = 100000.0;

struct RenderSettings {
    ISpace3D* space = nullptr;
    bool orthonormal = false;
    std::int32_t cameraType = kFreeCamera;
    double clipLeft = 0, clipRight = 0, clipTop = 0, clipBottom = 0;
    double zNear = 1, zFar = 10;
    double fieldOfView = 60;
    double aspect = 4.0 / 3.0;
    std::int32_t viewport[4] = {0, 0, 640, 480};
    std::int32_t width = 640, height = 480;
    SVector3d cameraPosition{0, 0, 3};
    SVector3d cameraRotation{};
    SVector3d cameraTarget{};
    SVector3d upVector{0, 1, 0};
    bool axisGrid = false;
    double gridDims = 10;
    double gridScale = 1;
    std::int32_t gridPlane = kGridXY;
    double gridColor[3] = {0.5, 0.5, 0.5};
    double axisScale = 3;
    CGLTexturesDynamic* imageTextures = nullptr;
    CGlTextures* fileTextures = nullptr;
    std::int32_t filterIndex = kDefaultFilterIndex;
    bool flipVertical = false;
    bool lineSmoothing = true;
    bool pointSmoothing = true;
};

class CSpaceRenderer {
public:
    CSpaceRenderer();
    ~CSpaceRenderer();
    CSpaceRenderer(const CSpaceRenderer&) = delete;
    CSpaceRenderer& operator=(const CSpaceRenderer&) = delete;

    // Once per context, with it current: the state every frame relies on.
    void InitGLState();
    // One frame; a null space draws only the axes and grid (when asked for).
    void RenderSpace(RenderSettings settings);
    void DrawAxesAndGrid(double axisScale, double gridDims, double gridScale, std::int32_t gridPlane, double r,
                         double g, double b);

private:
    void* m_quadric;  // GLUquadric
};

// Configures GL light 0 to 7 from a light that is on; nothing otherwise.
void SetupLight(std::int32_t index, ILight3D* light);
// Multiplies the current matrix by the rotation taking direction a onto b
// (a half turn about an axis across a when they are opposite).
void RotateToDirection(const float a[3], const float b[3]);
// The text of the GL's error flag, read (and so cleared).
std::string GetGLErrorText();

// What walks a space for RenderSpace.
class CSpaceVisitor final : public CSpaceVisitorAbs {
public:
    CSpaceVisitor(std::int32_t mode, CGLTexturesDynamic* imageTextures, CGlTextures* fileTextures, GLint glFilter,
                  void* quadric);
    void VisitObject(IObj3D* object) override;
    void VisitSpace(ISpace3D* space) override;

private:
    // The texture of a record bound (0 when it has none or it cannot be
    // made); its size for a rectangle target.
    GLenum BindTexture(const STextureInfo* texture, std::int32_t* width, std::int32_t* height);
    // Whether the texture of a record holds the picture's bottom row first
    // (a file's, as the loader gives it) rather than its top row (an image's).
    static bool BottomRowFirst(const STextureInfo* texture);

    CGLTexturesDynamic* m_imageTextures;
    CGlTextures* m_fileTextures;
    GLenum m_polygonMode;
    GLint m_filter;
    void* m_quadric;
};

}  // namespace Qev::gl3d
