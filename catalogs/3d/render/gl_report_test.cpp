// The report on the OpenGL shown to the display's user, on Mesa and through
// a record standing for a GL without blue-first pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/3d/render/gl_capabilities.h"
#include "catalogs/3d/render/gl_report.h"
#include "catalogs/3d/testing/offscreen_fixture.h"

namespace gl_report_test {

using namespace Qev::gl3d;

class GLReport : public Qev::testing::OffscreenFixture {
protected:
    void OnTearDown() override { ResetGLCapabilities(); }
};

std::string Text(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

TEST_F(GLReport, NamesTheGLAndEachExtensionWholeOnALine)
{
    const std::vector<std::string> lines = GLReportLines(3);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], Text(GL_VENDOR));
    EXPECT_EQ(lines[1], Text(GL_RENDERER));
    EXPECT_EQ(lines[2], Text(GL_VERSION));
    // Every extension, however long the list (several kilobytes on Mesa).
    std::istringstream tokens(Text(GL_EXTENSIONS));
    std::size_t line = 3;
    for (std::string token; tokens >> token; ++line) {
        ASSERT_LT(line, lines.size());
        EXPECT_EQ(lines[line], token);
    }
    RecordProperty("extensions", int(line - 3));
    ASSERT_LT(line + 2, lines.size());
    EXPECT_EQ(lines[line], "-._.-._.-._.-._.-._.-._.-._.-");
    EXPECT_EQ(lines[line + 1].rfind("Total memory allocated for texture scaling : ", 0), 0u) << lines[line + 1];
    EXPECT_EQ(lines[line + 2], "Created 3 openGL textures");
    // Mesa takes blue-first pixels and offers rectangle textures.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Conversion from BGR to RGB is done in hardware."), lines.end());
    EXPECT_EQ(lines.back().rfind("Maximum number of lights: ", 0), 0u);
}

TEST_F(GLReport, WithoutBlueFirstPixelsTellsTheSoftwareSwapAndItsSpeeds)
{
    GLCapabilities record;
    record.rectangleLevel = 3;
    record.bgraSupported = false;
    record.maxTextureSize = 2048;
    record.maxRectangleTextureSize = 1024;
    record.maxLights = 8;
    InjectGLCapabilities(record);
    const std::vector<std::string> lines = GLReportLines(0);
    const auto software = std::find(lines.begin(), lines.end(), "Conversion from BGR to RGB is done in software.");
    ASSERT_NE(software, lines.end());
    // Its five implementations, in index order.
    ASSERT_EQ(lines.end() - software, 12);
    EXPECT_EQ(software[1],
              "The following list is the speed of RGB to BGR color space conversion using different algoritm :");
    EXPECT_EQ(software[2].rfind("Conversion from BGR to RGB is done in software using ", 0), 0u) << software[2];
    EXPECT_EQ(software[3].rfind("\tAlgorithm C++ speed ", 0), 0u) << software[3];
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(software[i].rfind("\tAlgorithm ", 0), 0u) << software[i];
    EXPECT_EQ(software[8], "The code use the NVIDIA texture rectangle to apply textures to objects.");
    EXPECT_EQ(software[9], "Maximum texture size (power of two dimension): 2048");
    EXPECT_EQ(software[10], "Maximum texture size (non power of two dimension): 1024");
    EXPECT_EQ(software[11], "Maximum number of lights: 8");
}

}  // namespace gl_report_test
