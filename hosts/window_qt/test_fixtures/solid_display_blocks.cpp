#include "hosts/window_qt/test_fixtures/solid_display_blocks.h"

#include <GL/gl.h>

#include "qev/IKernelEventDispatcher.h"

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

CBangDisplayBlock::CBangDisplayBlock(const Qev::OBJECT_CREATIONCTX* context) : Qev::CCatalogBlockImplBase(context)
{
    m_ownerDrawn = true;
    m_ownerDrawnFlag = false;
    m_documentSize = {kDocumentWidth, kDocumentHeight};
    Qev::IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetEventBasedActivation(true);
    scheduling->GetEventBasedActivationInfo()->SetInputActivation("bang", true);
}

void CBangDisplayBlock::InitSignature()
{
    RegisterInput(Qev::pin_info("bang")
                      .name("Bang")
                      .description("Each bang changes the colour.")
                      .type_catalog_id("kernel")
                      .type_class_id("trigger")
                      .required(true));
}

bool CBangDisplayBlock::OnExecute()
{
    ++m_bangs;
    if (auto* events = dynamic_cast<Qev::IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireOwnerDrawnAreaChanged(this, Qev::TIME_UNKNOWN);
    return true;
}

void CBangDisplayBlock::DrawOwnerDrawnArea(Qev::BlockCanvas* canvas, const Qev::BlockRect&,
                                           const Qev::BlockRect& destination, std::int32_t)
{
    canvas->rectangle(destination, nullptr, m_bangs % 2 == 1 ? kBangColor : kIdleColor);
}

}  // namespace window_fixture
