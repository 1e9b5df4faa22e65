#include "catalogs/3d/render/space_renderer.h"

#include <algorithm>
#include <cmath>

#include "catalogs/3d/render/gl_capabilities.h"

namespace Qev::gl3d {

namespace {

// Radians to degrees as the scenes' angles have always been turned.
constexpr double kDegreesPerRadian = 180.0 / 3.14;
// An object this transparent, or more, is not drawn.
constexpr float kInvisibleAlpha = 1.0f / 2048.0f;
// Slices and stacks of the sphere that spheres and ellipsoids are drawn with.
constexpr GLint kSphereSlices = 10;
constexpr GLint kSphereStacks = 10;
// The lit background's tessellation step.
constexpr float kBackgroundStep = 0.02f;

// The arrowhead cone's rim directions, k x 36 degrees.
constexpr float kRimCos[11] = {1.0f, 0.809f, 0.309f, -0.309f, -0.809f, -1.0f, -0.809f, -0.309f, 0.309f, 0.809f, 1.0f};
constexpr float kRimSin[11] = {0.0f, 0.5877f, 0.951f, 0.951f, 0.5877f, 0.0f, -0.5877f, -0.951f, -0.951f, -0.5877f, 0.0f};

// A packed colour whose alpha byte is scaled by the object's alpha.
void SetColor(PackedColor color, float alpha)
{
    GLubyte bytes[4] = {GLubyte(color & 0xFF), GLubyte((color >> 8) & 0xFF), GLubyte((color >> 16) & 0xFF),
                        GLubyte(unsigned(float(color >> 24) * alpha) & 0xFF)};
    glColor4ubv(bytes);
}

void PushIdentityModelViewAndProjection()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
}

void PopModelViewAndProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The cone of an arrowhead with its apex at the origin and its base s along
// +z, in the current colour.
void DrawCone(float s, const GLubyte* color)
{
    // The side from the apex, then the base from its centre.
    for (const float centre : {0.0f, s}) {
        glBegin(GL_TRIANGLE_FAN);
        glColor4ubv(color);
        glNormal3f(0, 0, 1);
        glVertex3f(0, 0, centre);
        for (int k = 0; k < 11; ++k) {
            glColor4ubv(color);
            glNormal3f(kRimCos[k], kRimSin[k], 0);
            glVertex3f(s * kRimCos[k], s * kRimSin[k], s);
        }
        glEnd();
    }
}

void Arrowhead(const float e[3], const float u[3], bool atEnd, float s, const GLubyte* color)
{
    static constexpr float kZ[3] = {0, 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(e[0], e[1], e[2]);
    RotateToDirection(kZ, u);
    if (atEnd)
        glRotatef(180, 0, 1, 0);
    DrawCone(s, color);
    glPopMatrix();
}

void ApplyMaterial(IMaterial3D* material, float alpha)
{
    if (material) {
        glDisable(GL_COLOR_MATERIAL);
        float c[4];
        material->GetAmbient(&c[0], &c[1], &c[2], &c[3]);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
        material->GetDiffuse(&c[0], &c[1], &c[2], &c[3]);
        c[3] *= alpha;
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
        material->GetSpecular(&c[0], &c[1], &c[2], &c[3]);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->GetShininess());
        material->GetEmissive(&c[0], &c[1], &c[2], &c[3]);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    } else {
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
}

bool HasImage(const STextureInfo* texture)
{
    return texture && ((texture->fileName && *texture->fileName) ||
                       (texture->maskFileName && *texture->maskFileName) || texture->pixels);
}

bool InRange(std::int32_t index, std::int32_t count) { return index >= 0 && index < count; }

// A new reference that a datatype's getter gave, released at the end of the
// scope.
template <class T>
class Taken {
public:
    explicit Taken(T* object) : m_object(object) {}
    ~Taken()
    {
        if (m_object)
            m_object->Release();
    }
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;
    T* get() const { return m_object; }

private:
    T* m_object;
};

}  // namespace

GLint FilterOf(std::int32_t filterIndex)
{
    return kFilterTable[InRange(filterIndex, kFilterCount) ? filterIndex : kDefaultFilterIndex].glFilter;
}

void SetupLight(std::int32_t index, ILight3D* light)
{
    if (index < 0 || index > 7 || !light || !light->GetEnabled())
        return;
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(index);
    glEnable(id);
    float c[4];
    light->GetAmbient(&c[0], &c[1], &c[2], &c[3]);
    glLightfv(id, GL_AMBIENT, c);
    light->GetDiffuse(&c[0], &c[1], &c[2], &c[3]);
    glLightfv(id, GL_DIFFUSE, c);
    light->GetSpecular(&c[0], &c[1], &c[2], &c[3]);
    glLightfv(id, GL_SPECULAR, c);
    const std::int32_t type = light->GetType();
    float position[4] = {0, 0, 0, type == kDirectionalLight ? 0.0f : 1.0f};
    light->GetPosition(&position[0], &position[1], &position[2]);
    glLightfv(id, GL_POSITION, position);
    float direction[3] = {0, 0, 0};
    float exponent = 0;
    float cutoff = 180;
    if (type == kSpotLight)
        light->GetSpot(&direction[0], &direction[1], &direction[2], &exponent, &cutoff);
    glLightfv(id, GL_SPOT_DIRECTION, direction);
    glLightf(id, GL_SPOT_EXPONENT, exponent);
    glLightf(id, GL_SPOT_CUTOFF, cutoff);
    float attenuation[3] = {0, 0, 0};
    if (type != kDirectionalLight)
        light->GetAttenuation(&attenuation[0], &attenuation[1], &attenuation[2]);
    glLightf(id, GL_CONSTANT_ATTENUATION, attenuation[0]);
    glLightf(id, GL_LINEAR_ATTENUATION, attenuation[1]);
    glLightf(id, GL_QUADRATIC_ATTENUATION, attenuation[2]);
}

void RotateToDirection(const float a[3], const float b[3])
{
    const float axis[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float lengths = float(std::sqrt(double(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]))) *
                          float(std::sqrt(double(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])));
    if (!(lengths > 0))
        return;
    const float cosine = std::clamp((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / lengths, -1.0f, 1.0f);
    const float sine = float(std::sqrt(double(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]))) / lengths;
    if (sine < 1e-6f) {
        if (cosine > 0)
            return;
        // Opposite: half a turn about any axis across a.
        float across[3] = {a[1], -a[0], 0};
        if (std::fabs(a[0]) < 1e-6f && std::fabs(a[1]) < 1e-6f) {
            across[0] = 1;
            across[1] = 0;
        }
        glRotated(180.0, across[0], across[1], across[2]);
        return;
    }
    glRotated(std::acos(double(cosine)) * kDegreesPerRadian, axis[0], axis[1], axis[2]);
}

std::string GetGLErrorText()
{
    switch (glGetError()) {
    case GL_NO_ERROR:
        return "no error";
    case GL_INVALID_ENUM:
        return "invalid enum";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_STACK_OVERFLOW:
        return "stack overflow";
    case GL_STACK_UNDERFLOW:
        return "stack underflow";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    default:
        return "unknown error";
    }
}

CSpaceRenderer::CSpaceRenderer() : m_quadric(gluNewQuadric())
{
    if (m_quadric)
        gluQuadricNormals(static_cast<GLUquadric*>(m_quadric), GLU_SMOOTH);
}

CSpaceRenderer::~CSpaceRenderer()
{
    if (m_quadric)
        gluDeleteQuadric(static_cast<GLUquadric*>(m_quadric));
}

void CSpaceRenderer::InitGLState()
{
    RequestGLCapabilities();
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0.5f);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_INDEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_COLOR_MATERIAL);
}

void CSpaceRenderer::RenderSpace(RenderSettings s)
{
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (s.flipVertical)
        glScalef(1, -1, 1);
    const auto placeCamera = [&s] {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(-s.cameraRotation.x, 1, 0, 0);
        glRotated(-s.cameraRotation.y, 0, 1, 0);
        glRotated(-s.cameraRotation.z, 0, 0, 1);
        glTranslated(-s.cameraPosition.x, -s.cameraPosition.y, -s.cameraPosition.z);
    };
    switch (s.cameraType) {
    case kFreeCamera:
        if (s.orthonormal)
            glOrtho(s.clipLeft, s.clipRight, s.clipBottom, s.clipTop, s.zNear, s.zFar);
        else
            gluPerspective(kFixedFieldOfView, s.aspect, s.zNear, s.zFar);
        placeCamera();
        break;
    case kLookAtCamera:
        gluPerspective(kFixedFieldOfView, s.aspect, s.zNear, s.zFar);
        gluLookAt(s.cameraPosition.x, s.cameraPosition.y, s.cameraPosition.z, s.cameraTarget.x, s.cameraTarget.y,
                  s.cameraTarget.z, s.upVector.x, s.upVector.y, s.upVector.z);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        break;
    case kFieldOfViewCamera:
        gluPerspective(s.fieldOfView, s.aspect, s.zNear, s.zFar);
        placeCamera();
        break;
    default:
        break;
    }
    const bool pointSmooth = glIsEnabled(GL_POINT_SMOOTH);
    const bool lineSmooth = glIsEnabled(GL_LINE_SMOOTH);
    const auto setEnabled = [](GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); };
    setEnabled(GL_POINT_SMOOTH, s.pointSmoothing);
    setEnabled(GL_LINE_SMOOTH, s.lineSmoothing);
    if (s.space) {
        CSpaceVisitor visitor(2, s.imageTextures, s.fileTextures, FilterOf(s.filterIndex), m_quadric);
        s.space->Accept(&visitor);
    }
    setEnabled(GL_POINT_SMOOTH, pointSmooth);
    setEnabled(GL_LINE_SMOOTH, lineSmooth);
    if (s.axisGrid)
        DrawAxesAndGrid(s.axisScale, s.gridDims, s.gridScale, s.gridPlane, s.gridColor[0], s.gridColor[1],
                        s.gridColor[2]);
    glFinish();
}

void CSpaceRenderer::DrawAxesAndGrid(double axisScale, double gridDims, double gridScale, std::int32_t gridPlane,
                                     double r, double g, double b)
{
    const double a = axisScale;
    const double w = std::min(a * 0.01 + 2, 4.0);
    const bool lighting = glIsEnabled(GL_LIGHTING);
    if (lighting)
        glDisable(GL_LIGHTING);
    const double h = a / (a / 20 + 50) * (a / 1500 + w);
    glLineWidth(float(w));
    static constexpr GLubyte kColors[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int axis = 0; axis < 3; ++axis) {
        float end[3] = {0, 0, 0};
        float line[3] = {0, 0, 0};
        float direction[3] = {0, 0, 0};
        end[axis] = float(a);
        line[axis] = float(a - h);
        direction[axis] = 1;
        glColor4ubv(kColors[axis]);
        glBegin(GL_LINES);
        glVertex3f(0, 0, 0);
        glVertex3fv(line);
        glEnd();
        Arrowhead(end, direction, true, float(h), kColors[axis]);
    }
    glLineWidth(1);
    const double d = gridDims;
    // A spacing of 0 or less, or one that would take more lines than any
    // picture shows, draws no grid.
    const bool grid = gridScale > 0 && std::isfinite(d) && std::isfinite(gridScale) &&
                      2 * std::fabs(d) / gridScale <= kMaxGridSteps && gridPlane >= kGridXY && gridPlane <= kGridYZ;
    glBegin(GL_LINES);
    if (grid) {
        glColor3d(r, g, b);
        for (double m = -d; m <= d; m += gridScale) {
            switch (gridPlane) {
            case kGridXY:
                glVertex3d(-d, m, 0), glVertex3d(d, m, 0), glVertex3d(m, -d, 0), glVertex3d(m, d, 0);
                break;
            case kGridXZ:
                glVertex3d(-d, 0, m), glVertex3d(d, 0, m), glVertex3d(m, 0, -d), glVertex3d(m, 0, d);
                break;
            default:
                glVertex3d(0, -d, m), glVertex3d(0, d, m), glVertex3d(0, m, -d), glVertex3d(0, m, d);
                break;
            }
        }
    }
    glEnd();
    if (lighting)
        glEnable(GL_LIGHTING);
}

CSpaceVisitor::CSpaceVisitor(std::int32_t mode, CGLTexturesDynamic* imageTextures, CGlTextures* fileTextures,
                             GLint glFilter, void* quadric)
    : m_imageTextures(imageTextures),
      m_fileTextures(fileTextures),
      m_polygonMode(mode ? GL_FILL : GL_POINT),
      m_filter(glFilter),
      m_quadric(quadric)
{
}

bool CSpaceVisitor::BottomRowFirst(const STextureInfo* texture)
{
    return texture &&
           ((texture->fileName && *texture->fileName) || (texture->maskFileName && *texture->maskFileName));
}

GLenum CSpaceVisitor::BindTexture(const STextureInfo* texture, std::int32_t* width, std::int32_t* height)
{
    if (!HasImage(texture))
        return 0;
    if (BottomRowFirst(texture))
        return m_fileTextures ? m_fileTextures->GetFileTexture(texture->fileName, texture->maskFileName, width,
                                                               height, m_filter)
                              : 0;
    if (!m_imageTextures || texture->StoredPixelBytes() <= 0)
        return 0;
    *width = texture->width;
    *height = texture->height;
    const GLenum target = m_imageTextures->GetImageTexture(
        texture->width, texture->height, texture->hasAlpha, texture->pixelOrder, texture->pixels,
        static_cast<std::int32_t>(static_cast<std::uint32_t>(texture->time & 0xFFFFFFFF)), m_filter);
    if (target)
        m_imageTextures->UploadedSize(texture->pixels, width, height);
    return target;
}

namespace {

// The material of a lit background: the colour is the material (ambient and
// diffuse), with no highlight or glow that an object's material left behind.
void LitBackgroundMaterial()
{
    static constexpr float kBlack[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kBlack);
    ApplyMaterial(nullptr, 1);
}

// The background's quad from -1 to 1 in strips of kBackgroundStep, so that
// the light is computed across it (at four corners alone a spot falls
// between them); `at` sets each vertex's texture coordinate.
template <class At>
void DrawBackgroundGrid(At at)
{
    for (float x = -1; x < 1; x += kBackgroundStep) {
        glBegin(GL_QUAD_STRIP);
        at(x, -1), glVertex3f(x, -1, 0);
        at(x + kBackgroundStep, -1), glVertex3f(x + kBackgroundStep, -1, 0);
        for (float y = -0.98f; y <= 1; y += kBackgroundStep) {
            at(x, y), glVertex3f(x, y, 0);
            at(x + kBackgroundStep, y), glVertex3f(x + kBackgroundStep, y, 0);
        }
        glEnd();
    }
}

}  // namespace

void CSpaceVisitor::VisitSpace(ISpace3D* space)
{
    if (!space)
        return;
    const PackedColor packed = space->GetBackgroundColor();
    const float background[3] = {float((packed & 0xFF) / 255.0), float(((packed >> 8) & 0xFF) / 255.0),
                                 float(((packed >> 16) & 0xFF) / 255.0)};
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(background[0], background[1], background[2], 1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const bool lighting = space->GetLightsEnabled();
    if (lighting) {
        glEnable(GL_LIGHTING);
        for (std::int32_t i = 0; i < 4; ++i)
            SetupLight(i, Taken<ILight3D>(space->GetLight(i)).get());
    } else {
        glDisable(GL_LIGHTING);
    }

    const STextureInfo* record = space->GetBackground();
    std::int32_t w = 0;
    std::int32_t h = 0;
    const GLenum target = BindTexture(record, &w, &h);
    if (target) {
        // The quad's top shows the texture's first row: a file's rows come
        // bottom first, so they are turned over to stand upright.
        const bool flipX = (record->flipFlags & 1) != 0;
        const bool flipY = ((record->flipFlags & 2) != 0) != BottomRowFirst(record);
        glDisable(GL_DEPTH_TEST);
        if (lighting && !space->GetBackgroundLight())
            glDisable(GL_LIGHTING);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        if (target == GL_TEXTURE_2D)
            glScalef(flipX ? -1.0f : 1.0f, flipY ? 1.0f : -1.0f, 1.0f);
        PushIdentityModelViewAndProjection();
        glColor3d(1, 1, 1);
        const GLint left = flipX ? w : 0, right = flipX ? 0 : w;
        const GLint top = flipY ? h : 0, bottom = flipY ? 0 : h;
        // The texture coordinate of a point (x, y) of the quad from -1 to 1.
        const auto corner = [&](float x, float y) {
            const double u = (x + 1) / 2.0, v = (y + 1) / 2.0;
            if (target == GL_TEXTURE_2D)
                glTexCoord2d(u, v);
            else
                glTexCoord2d(left + (right - left) * u, bottom + (top - bottom) * v);
        };
        if (lighting && space->GetBackgroundLight()) {
            // Lit as the plain lit background is: the same light on the same
            // tessellated quad, a white material (ambient and diffuse, no
            // highlight or glow) that the texture modulates.
            const bool colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
            LitBackgroundMaterial();
            DrawBackgroundGrid(corner);
            if (!colourMaterial)
                glDisable(GL_COLOR_MATERIAL);
            glColor3d(1, 1, 1);
        } else {
            glBegin(GL_QUADS);
            corner(-1, 1), glVertex3d(-1, 1, 1);
            corner(-1, -1), glVertex3d(-1, -1, 1);
            corner(1, -1), glVertex3d(1, -1, 1);
            corner(1, 1), glVertex3d(1, 1, 1);
            glEnd();
        }
        PopModelViewAndProjection();
        glDisable(target);
        glEnable(GL_DEPTH_TEST);
        if (lighting)
            glEnable(GL_LIGHTING);
    } else if (lighting && space->GetBackgroundLight()) {
        glDisable(GL_DEPTH_TEST);
        PushIdentityModelViewAndProjection();
        // The light falls on the background's own colour: the colour is the
        // material (ambient and diffuse), with no highlight or glow that an
        // object's material left behind.
        const bool colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
        LitBackgroundMaterial();
        glColor3fv(background);
        DrawBackgroundGrid([](float, float) {});
        if (!colourMaterial)
            glDisable(GL_COLOR_MATERIAL);
        PopModelViewAndProjection();
        glEnable(GL_DEPTH_TEST);
        glColor3d(1, 1, 1);
    }

    float scale[3] = {1, 1, 1};
    space->GetAxisScale(&scale[0], &scale[1], &scale[2]);
    bool flip[3] = {false, false, false};
    space->GetAxisFlip(&flip[0], &flip[1], &flip[2]);
    glMatrixMode(GL_PROJECTION);
    glScaled(flip[0] ? -scale[0] : scale[0], flip[1] ? -scale[1] : scale[1], flip[2] ? -scale[2] : scale[2]);
}

void CSpaceVisitor::VisitObject(IObj3D* object)
{
    if (!object)
        return;
    const std::int32_t vertexCount = object->GetVertexCount();
    const float alpha = object->GetAlpha();
    if (!(alpha > kInvisibleAlpha) || vertexCount <= 0)
        return;
    const SObjVector* vertices = object->GetVertices();
    if (!vertices)
        return;
    const SObjVector* normals = object->GetNormals();
    const std::int32_t normalCount = normals ? object->GetNormalCount() : 0;
    const bool lighting = glIsEnabled(GL_LIGHTING);
    const bool objectLights = object->GetLightsEnabled();
    const Taken<IMaterial3D> heldMaterial(object->GetMaterial());
    IMaterial3D* material = heldMaterial.get();
    ApplyMaterial(material, alpha);

    const std::int32_t faceCount = object->GetFaceCount();
    const SObjFace* faces = object->GetFaces();
    if (faceCount > 0 && faces) {
        const STextureInfo* texture = object->GetTexture();
        std::int32_t tw = 0;
        std::int32_t th = 0;
        GLenum target = 0;
        if (!texture)
            glDisable(GL_TEXTURE_2D);
        const SObjTexCoord* coords = object->GetTexCoords();
        const std::int32_t coordCount = coords ? object->GetTexCoordCount() : 0;
        // A face's coordinates put the texture's first row at v = 1, the
        // bottom of a rectangle: right for a file's rows, which come bottom
        // first; an image's come top first and are turned over.
        const bool flipS = texture && (texture->flipFlags & 1);
        const bool flipT = texture && (((texture->flipFlags & 2) != 0) != !BottomRowFirst(texture));
        if (texture && coords) {
            target = BindTexture(texture, &tw, &th);
            if (target) {
                glMatrixMode(GL_TEXTURE);
                glLoadIdentity();
                if (target == GL_TEXTURE_2D)
                    glScalef(flipS ? -1.0f : 1.0f, flipT ? 1.0f : -1.0f, 1.0f);
            }
        }
        const bool sendCoords = target != 0;
        ApplyMaterial(material, alpha);
        double position[3] = {0, 0, 0};
        object->GetPosition(position);
        double rotation[3] = {0, 0, 0};
        object->GetRotation(rotation);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslated(position[0], position[1], position[2]);
        if (rotation[0] != 0)
            glRotated(rotation[0], 1, 0, 0);
        if (rotation[1] != 0)
            glRotated(rotation[1], 0, 1, 0);
        if (rotation[2] != 0)
            glRotated(rotation[2], 0, 0, 1);
        if (objectLights) {
            if (!lighting)
                glEnable(GL_LIGHTING);
            for (std::int32_t i = 0; i < 4; ++i)
                SetupLight(4 + i, Taken<ILight3D>(object->GetLight(i)).get());
        }
        glBegin(GL_TRIANGLES);
        for (std::int32_t f = 0; f < faceCount; ++f) {
            const SObjFace& face = faces[f];
            SetColor(face.color, alpha);
            for (int k = 0; k < 3; ++k) {
                if (InRange(face.normal[k], normalCount))
                    glNormal3dv(&normals[face.normal[k]].x);
                if (sendCoords && InRange(face.texCoord[k], coordCount)) {
                    const SObjTexCoord& c = coords[face.texCoord[k]];
                    if (target == GL_TEXTURE_2D) {
                        glTexCoord2d(c.u, c.v);
                    } else {
                        GLint st[2] = {GLint(tw * c.u), GLint(th * c.v)};
                        if (flipS)
                            st[0] = tw - st[0];
                        if (!flipT)
                            st[1] = th - st[1];
                        glTexCoord2iv(st);
                    }
                }
                const std::int32_t v = InRange(face.vertex[k], vertexCount) ? face.vertex[k] : 0;
                glVertex3dv(&vertices[v].x);
            }
        }
        glEnd();
        glPopMatrix();
        if (sendCoords)
            glDisable(target);
        material ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
        if (objectLights)
            for (GLenum l = GL_LIGHT4; l <= GL_LIGHT7; ++l)
                glDisable(l);
        if (!lighting)
            glDisable(GL_LIGHTING);
    }

    const std::int32_t lineCount = object->GetLineCount();
    const SObjLine* lines = object->GetLines();
    if (lineCount > 0 && lines) {
        const SObjLine& first = lines[0];
        glLineWidth(first.width);
        SetColor(first.color, alpha);
        GLubyte color[4];
        {
            const PackedColor c = first.color;
            color[0] = GLubyte(c & 0xFF), color[1] = GLubyte((c >> 8) & 0xFF), color[2] = GLubyte((c >> 16) & 0xFF);
            color[3] = GLubyte(unsigned(float(c >> 24) * alpha) & 0xFF);
        }
        const std::int32_t mode = first.arrows;
        for (std::int32_t i = 0; i < lineCount && mode >= kNoArrow && mode <= kArrowsAtBothEnds; ++i) {
            const SObjLine& line = lines[i];
            if (!InRange(line.first, vertexCount) || !InRange(line.second, vertexCount))
                continue;
            const SObjVector& p = vertices[line.first];
            const SObjVector& q = vertices[line.second];
            const float d[3] = {float(q.x - p.x), float(q.y - p.y), float(q.z - p.z)};
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (!(length > 0))
                continue;
            const float u[3] = {d[0] / length, d[1] / length, d[2] / length};
            const double exact = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
            const float s = float(exact / 15 + first.width / 5);
            const float pf[3] = {float(p.x), float(p.y), float(p.z)};
            const float qf[3] = {float(q.x), float(q.y), float(q.z)};
            const bool atBeginning = mode == kArrowAtBeginning || mode == kArrowsAtBothEnds;
            const bool atEnd = mode == kArrowAtEnd || mode == kArrowsAtBothEnds;
            const float from = atBeginning ? s : 0;
            const float to = atEnd ? s : 0;
            glColor4ubv(color);
            glBegin(GL_LINES);
            glVertex3f(pf[0] + u[0] * from, pf[1] + u[1] * from, pf[2] + u[2] * from);
            glVertex3f(qf[0] - u[0] * to, qf[1] - u[1] * to, qf[2] - u[2] * to);
            glEnd();
            if (atBeginning)
                Arrowhead(pf, u, false, s, color);
            if (atEnd)
                Arrowhead(qf, u, true, s, color);
        }
    }

    const std::int32_t triangleCount = object->GetTriangleCount();
    const SObjTriangle* triangles = object->GetTriangles();
    if (triangleCount > 0 && triangles) {
        SetColor(triangles[0].color, alpha);
        glBegin(GL_TRIANGLES);
        for (std::int32_t i = 0; i < triangleCount; ++i) {
            const SObjTriangle& t = triangles[i];
            if (!InRange(t.vertex[0], vertexCount) || !InRange(t.vertex[1], vertexCount) ||
                !InRange(t.vertex[2], vertexCount))
                continue;
            for (int k = 0; k < 3; ++k) {
                const SObjVector& v = vertices[t.vertex[k]];
                glVertex3f(float(v.x), float(v.y), float(v.z));
            }
        }
        glEnd();
    }

    auto* quadric = static_cast<GLUquadric*>(m_quadric);
    const std::int32_t ellipseCount = object->GetEllipseCount();
    const SObjEllipse* ellipses = object->GetEllipses();
    if (ellipseCount > 0 && ellipses && quadric) {
        SetColor(ellipses[0].color, alpha);
        for (std::int32_t i = 0; i < ellipseCount; ++i) {
            const SObjEllipse& e = ellipses[i];
            if (!InRange(e.center, vertexCount))
                continue;
            const SObjVector& c = vertices[e.center];
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glTranslatef(float(c.x), float(c.y), float(c.z));
            glRotatef(float(e.angleZ * kDegreesPerRadian), 0, 0, 1);
            glRotatef(float(e.angleY * kDegreesPerRadian), 0, 1, 0);
            glRotatef(float(e.angleX * kDegreesPerRadian), 1, 0, 0);
            glScalef(e.radiusX, e.radiusY, e.radiusZ);
            gluSphere(quadric, 1.0, kSphereSlices, kSphereStacks);
            glPopMatrix();
        }
    }

    const std::int32_t sphereCount = object->GetSphereCount();
    const SObjSphere* spheres = object->GetSpheres();
    if (sphereCount > 0 && spheres && quadric) {
        SetColor(spheres[0].color, alpha);
        for (std::int32_t i = 0; i < sphereCount; ++i) {
            const SObjSphere& sphere = spheres[i];
            if (!InRange(sphere.center, vertexCount))
                continue;
            const SObjVector& c = vertices[sphere.center];
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glTranslatef(float(c.x), float(c.y), float(c.z));
            glScalef(sphere.radius, sphere.radius, sphere.radius);
            gluSphere(quadric, 1.0, kSphereSlices, kSphereStacks);
            glPopMatrix();
        }
    }
}

}  // namespace Qev::gl3d
