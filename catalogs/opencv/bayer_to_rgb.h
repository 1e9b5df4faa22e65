#pragma once
// OpenCVBayerToRGB ("opencv_bayer_to_rgb"): a raw Bayer mosaic (one channel,
// 8 bits) demosaiced into a BGR image of the same size by OpenCV's colour
// conversion, the layout of the sensor chosen by "type".
//
// Input:     input_image (base image, one channel of 8 bits; another is refused at Init)
// Output:    input_image (base image, BGR, the input's size and pixel model)
// Parameter: type (0 BG, 1 GB, 2 RG, 3 GR: conversion code 46 + type, read
//            at every execution; 0). It has no range: another value passes
//            another code to OpenCV, whose error the block base reports, as
//            it does for a mosaic OpenCV cannot demosaic.
//
#include <cstdint>

#include "catalogs/opencv/opencv_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::opencv {

class CBayer2RGB final : public COpenCVBlock {
public:
    // OpenCV's code of the BG layout to BGR; the other three follow it.
    static constexpr int kFirstBayerCode = 46;
    static constexpr std::int32_t kDefaultType = 0;

    explicit CBayer2RGB(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_layoutType = nullptr;
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    int m_inputType = 0;
    int m_outputType = 0;
};

}  // namespace Qev::opencv
