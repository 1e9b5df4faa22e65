#pragma once
// Remap ("remap"): geometrically transforms an image through two map images
// that give, for every destination pixel, the source x and y coordinates in
// pixels.
//
// Inputs:     input_video_stream "Image" (image of 8-bit or float samples;
//             activates the block), x_map "X map", y_map "Y map" (BW images of
//             the input's size; float, or of integer samples converted to float
//             at every image, each sample keeping its value as a coordinate)
// Output:     output_remapped "Remapped image" (the input's format)
// Parameters: dest-roi (the region the output carries afterwards; empty: the
//             whole image), interpolation_algorithm (Nearest neighbour)
//
// New maps alone do not run the block: the next image uses them. Maps are
// checked against the image at every image: maps of another size or colour
// model are skipped with a warning, the output left as it was.
#include <cstdint>

#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IPins.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CRemap final : public CCatalogBlock {
public:
    explicit CRemap(const OBJECT_CREATIONCTX* context);
    ~CRemap() override;

    static constexpr std::int32_t kDefaultInterpolation = 0;  // nearest neighbour

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The map as float, converted into its conversion image when it is not;
    // null (with a warning the first time) when it does not fit the input.
    IImage* FloatMap(IImage* map, counted<IImage>& conversion);
    bool Fits(const IImage& map) const;

    IRoi2DInt* m_destinationRoi = nullptr;
    IInt* m_interpolation = nullptr;
    IImage* m_input = nullptr;
    IImage* m_xMap = nullptr;
    IImage* m_yMap = nullptr;
    IImage* m_output = nullptr;
    counted<IImage> m_xConversion;
    counted<IImage> m_yConversion;
    // The maps did not fit at the last image (reported once until they do).
    bool m_mismatchReported = false;
};

}  // namespace Qev
