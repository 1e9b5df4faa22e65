#include "hosts/window_qt/test_fixtures/solid_display_blocks.h"

#include <GL/gl.h>

namespace window_fixture {

CSolidDisplayBlock::CSolidDisplayBlock(const Qev::OBJECT_CREATIONCTX* context) : Qev::CCatalogBlockImplBase(context)
{
    m_ownerDrawn = true;
    m_ownerDrawnFlag = false;  // floating, not docked
    m_documentSize = {kDocumentWidth, kDocumentHeight};
}

void CSolidDisplayBlock::DrawOwnerDrawnArea(Qev::BlockCanvas* canvas, const Qev::BlockRect&,
                                            const Qev::BlockRect& destination, std::int32_t)
{
    canvas->rectangle(destination, nullptr, kCanvasColor);
}

bool CSolidOpenGLDisplayBlock::DrawOpenGL(const Qev::BlockRect&, const Qev::BlockRect&, std::int32_t)
{
    glClearColor(kOpenGLColor.r / 255.0f, kOpenGLColor.g / 255.0f, kOpenGLColor.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

}  // namespace window_fixture
