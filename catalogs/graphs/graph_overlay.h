#pragma once
// A graph kind K painted over the image that passes through the block: the
// output is the input image itself, with the graph on it. An 8-bit BGRA
// image is drawn on in place; any other goes through a BGRA working image
// and back into its own format. The block executes once per image; where the
// canvas and the plot background are left transparent, the image shows.
//
// Input:  input_image "Input Image" (image; required)
// Output: output_image "Output Image" (image, in place of input_image)
// The canvas and plot background have a "_fill_transparent" parameter.
#include <mutex>

#include "catalogs/graphs/graph_block.h"
#include "common/drawing/image_canvas.h"
#include "qev/IImage.h"

namespace Qev {

// The pixels a graph is painted on: the image's own or those of a working
// image of its size, converted in before and back after.
class CGraphOverlaySurface {
public:
    explicit CGraphOverlaySurface(IKernelServices* services) : m_services(services) {}

    // Makes the working image an image needs: none for 8-bit BGRA, else one
    // of the image's size (made again when the size changes). The kernel's
    // exceptions when it cannot be made.
    void Prepare(IImage& image);
    bool Converts() const { return m_convert; }
    // The canvas over the pixels, the image converted into the working image
    // first; null for an image with no pixels.
    tqc::draw::CTQCanvas* Begin(IImage& image);
    // The drawing made visible, and converted back into the image.
    void End(IImage& image);
    void Release();

private:
    IKernelServices* m_services;
    bool m_convert = false;
    counted<IImage> m_work;
    tqc::draw::CTQImageCanvas m_canvas;
};

namespace graph_overlay {
inline constexpr const char* kInputImage = "input_image";
inline constexpr const char* kOutputImage = "output_image";
}  // namespace graph_overlay

template <class K>
class CGraphOverlay : public K {
public:
    explicit CGraphOverlay(const OBJECT_CREATIONCTX* context) : K(context), m_surface(this->GetKernelServices())
    {
        this->m_has_transparent_fill_option = true;
        this->ActivateOn({graph_overlay::kInputImage});
    }

protected:
    void InitSignature() override
    {
        this->RegisterInput(pin_info(graph_overlay::kInputImage)
                                .name("Input Image")
                                .description("The graph will be painted over this input image")
                                .image_type());
        this->RegisterOutput(pin_info(graph_overlay::kOutputImage)
                                 .name("Output Image")
                                 .description("The image containing the graph painted over the input image")
                                 .image_type()
                                 .inplace_id(graph_overlay::kInputImage));
        K::InitSignature();
    }
    void CheckSignature() override
    {
        this->GetInputSignature(graph_overlay::kInputImage);
        this->GetInPlaceOutputSignature(graph_overlay::kOutputImage, graph_overlay::kInputImage);
        K::CheckSignature();
    }
    bool OnInit() override
    {
        if (!K::OnInit())
            return false;
        {
            const std::lock_guard lock(this->m_mutex);
            this->m_renderer = std::make_unique<CGraphRenderer>(*this->m_graph_info);
        }
        try {
            m_input_image.reset(interface_cast<IImage>(this->GetInputSignature(graph_overlay::kInputImage)->GetDatatype()));
            m_surface.Prepare(*m_input_image);
        } catch (const IException& e) {
            this->NotifyDebug("%s", e.GetDescription());
            return false;
        }
        return true;
    }
    bool OnExecute() override
    {
        if (!K::OnExecute())
            return false;
        // The image the input carries now, of whatever size it has now.
        IImage* image = dynamic_cast<IImage*>(this->GetInputSignature(graph_overlay::kInputImage)->GetDatatype());
        if (!image)
            return false;
        m_surface.Prepare(*image);
        tqc::draw::CTQCanvas* canvas = m_surface.Begin(*image);
        if (!canvas)
            return false;
        {
            const std::lock_guard lock(this->m_mutex);
            this->m_renderer->Render(canvas, {image->GetWidth(), image->GetHeight()}, 0);
        }
        m_surface.End(*image);
        return true;
    }
    void OnDone() override
    {
        {
            const std::lock_guard lock(this->m_mutex);
            this->m_renderer.reset();
        }
        m_surface.Release();
        m_input_image.reset();
        K::OnDone();
    }

private:
    CGraphOverlaySurface m_surface;
    counted<IImage> m_input_image;
};

}  // namespace Qev
