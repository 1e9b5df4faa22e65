#include "catalogs/3d/render/gl_report.h"

#include <cstdint>
#include <sstream>

#include "catalogs/3d/render/color_swap.h"
#include "catalogs/3d/render/gl_capabilities.h"
#include "catalogs/3d/render/space_renderer.h"

namespace Qev::gl3d {

namespace {

// The string, or the text of the pending error when the GL gives none.
std::string GLString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? std::string(text) : GetGLErrorText();
}

const char* TextureMethod(std::int32_t rectangleLevel)
{
    switch (rectangleLevel) {
        case 0:
            return "The code use the standard openGL implementation to apply textures to objects.";
        case 1:
            return "The code use the texture rectangle extension to apply textures to objects.";
        case 2:
            return "The code use the ARB texture rectangle extension to apply textures to objects.";
        case 3:
            return "The code use the NVIDIA texture rectangle to apply textures to objects.";
        default:
            return "The code use a unknown extexnsion to apply textures to objects.";
    }
}

}  // namespace

std::vector<std::string> GLReportLines(std::size_t textures)
{
    std::vector<std::string> lines;
    for (GLenum name : {GLenum(GL_VENDOR), GLenum(GL_RENDERER), GLenum(GL_VERSION)})
        lines.push_back(GLString(name));
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions) {
        std::istringstream tokens{std::string(extensions)};
        for (std::string token; tokens >> token;)
            lines.push_back(token);
    } else {
        lines.push_back(GetGLErrorText());
    }
    lines.push_back("-._.-._.-._.-._.-._.-._.-._.-");
    const std::int64_t bytes = TextureScratchBytes();
    lines.push_back("Total memory allocated for texture scaling : " + std::to_string(bytes) + " bytes (" +
                    std::to_string(bytes >> 20) + " Megabytes)");
    lines.push_back("Created " + std::to_string(textures) + " openGL textures");
    DetectGLCapabilities();
    const GLCapabilities& gl = Capabilities();
    if (gl.bgraSupported) {
        lines.push_back("Conversion from BGR to RGB is done in hardware.");
    } else {
        const CColorSpaceConversion& swap = CColorSpaceConversion::Instance();
        lines.push_back("Conversion from BGR to RGB is done in software.");
        lines.push_back(
            "The following list is the speed of RGB to BGR color space conversion using different algoritm :");
        lines.push_back(std::string("Conversion from BGR to RGB is done in software using ") +
                        swap.Name(swap.Selected()) + " coded algorithm.");
        for (std::int32_t i = 0; i < swap.Count(); ++i)
            lines.push_back(std::string("\tAlgorithm ") + swap.Name(i) + " speed " + std::to_string(swap.Speed(i)) +
                            " Kilobytes/sec");
    }
    lines.push_back(TextureMethod(gl.rectangleLevel));
    lines.push_back("Maximum texture size (power of two dimension): " + std::to_string(gl.maxTextureSize));
    lines.push_back("Maximum texture size (non power of two dimension): " + std::to_string(gl.maxRectangleTextureSize));
    lines.push_back("Maximum number of lights: " + std::to_string(gl.maxLights));
    return lines;
}

}  // namespace Qev::gl3d
