#include "hosts/window_qt/test_fixtures/info_window_block.h"

#include <stdexcept>
#include <string>

#include "qev/IDatatypeDomains.h"

namespace window_fixture {

// A docked window of one colour with a line of text.
class CInfoWindowBlock::CPanel final : public tqc::windows::IWindowEvents {
public:
    CPanel(tqc::windows::IWindowBackend& backend, HWND parent, int width, int height, tqc::draw::Rgba8 color,
           std::string text)
        : m_color(color), m_text(std::move(text))
    {
        tqc::windows::WindowSpec spec;
        spec.kind = tqc::windows::WindowKind::Docked;
        spec.rect = {0, 0, width, height};
        spec.parent = parent;
        window = backend.CreateNativeWindow(spec, *this);
        Paint();
    }
    ~CPanel() { window.reset(); }

    // The back buffer keeps the picture: it is drawn again only at a new size.
    void OnPaint() override {}
    void OnMovedOrSized(const tqc::windows::RectI&, tqc::windows::SizeI size) override
    {
        if (size == m_painted) return;
        Paint();
    }
    void Paint()
    {
        m_painted = window->ClientSize();
        window->Draw([this](tqc::draw::CTQCanvas& canvas) {
            const tqc::windows::SizeI size = window->ClientSize();
            const tqc::draw::RectD area{0, 0, static_cast<double>(size.width), static_cast<double>(size.height)};
            canvas.rectangle(area, nullptr, m_color);
            canvas.drawText(m_text, tqc::draw::FontSpec{}, tqc::draw::Rgba8{0, 0, 0, 255}, {8.0, 8.0});
        });
    }
    void OnMouse(tqc::windows::MouseAction, tqc::windows::PointI, unsigned) override {}
    void OnRightButtonDown(tqc::windows::PointI, tqc::windows::PointI) override {}
    bool OnKeyDown(int) override { return false; }
    void OnClose() override {}
    void OnScroll(tqc::windows::ScrollAxis, tqc::windows::ScrollAction, int) override {}
    void OnTimer() override {}

    std::unique_ptr<tqc::windows::INativeWindow> window;

private:
    tqc::draw::Rgba8 m_color;
    std::string m_text;
    tqc::windows::SizeI m_painted;
};

CInfoWindowBlock::CInfoWindowBlock(const Qev::OBJECT_CREATIONCTX* context) : Qev::CCatalogBlockImplBase(context)
{
    m_infoWindow = true;
    m_infoWindowFlag = true;     // the about window can be sized with its dialog
    m_customWindowFlag = false;  // the custom window keeps its size
}

CInfoWindowBlock::~CInfoWindowBlock()
{
    m_info.reset();
    m_custom.reset();
}

void CInfoWindowBlock::InitSignature()
{
    RegisterInput(Qev::pin_info("in").name("In").description("A number.").type_catalog_id("kernel").type_class_id("int")
                      .required(true));
    RegisterOutput(Qev::pin_info("out").name("Out").description("The number again.").type_catalog_id("kernel")
                       .type_class_id("int").inplace_id("in"));
    Qev::IParameterPinSignature* level = RegisterParameter(
        Qev::pin_info("level").name("Level").description("A level of 0 to 255.").type_catalog_id("kernel")
            .type_class_id("int").domain_catalog_id("kernel").domain_class_id("int-domain"));
    Qev::interface_cast<Qev::IIntDomain>(level->GetDomain())
        ->SetBounds(0, Qev::DOMAIN_BOUND_INCLUSIVE, 255, Qev::DOMAIN_BOUND_INCLUSIVE);
    Qev::IParameterPinSignature* gain = RegisterParameter(
        Qev::pin_info("gain").name("Gain").description("A gain above one half.").type_catalog_id("kernel")
            .type_class_id("double").domain_catalog_id("kernel").domain_class_id("double-domain").run_time(false));
    Qev::interface_cast<Qev::IDoubleDomain>(gain->GetDomain())
        ->SetBounds(0.5, Qev::DOMAIN_BOUND_EXCLUSIVE, 0, Qev::DOMAIN_BOUND_NONE);
}

HWND CInfoWindowBlock::MakePanel(std::unique_ptr<CPanel>& panel, HWND parent, int width, int height,
                                 tqc::draw::Rgba8 color, const char* text)
{
    panel.reset();
    try {
        if (!m_backend.Backend()) m_backend.LoadHostedFromProcess();
        panel = std::make_unique<CPanel>(*m_backend.Backend(), parent, width, height, color, text);
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    return static_cast<HWND>(panel->window->Handle());
}

HWND CInfoWindowBlock::CreateInfoWindow(HWND parent)
{
    return MakePanel(m_info, parent, kInfoWindowWidth, kInfoWindowHeight, kInfoWindowColor, "About the info block");
}

void CInfoWindowBlock::DestroyInfoWindow() { m_info.reset(); }

HWND CInfoWindowBlock::CreateCustomWindow(HWND parent)
{
    return MakePanel(m_custom, parent, kCustomWindowWidth, kCustomWindowHeight, kCustomWindowColor,
                     "Custom settings");
}

void CInfoWindowBlock::DestroyCustomWindow() { m_custom.reset(); }

}  // namespace window_fixture
