#pragma once
// WriteImage ("write_image"): every image that reaches the input written to
// the file of the path parameter, through the input datatype's own file
// writer (IImageExchangeFormat), in the format of image_file_type or, with
// 36 (Automatic), the one of the path's extension. Each activation
// overwrites the same file.
//
// Input:      input (any datatype with "image_exchange_format")
// Parameters: path (empty), image_file_type (36 Automatic),
//             quality (0 to 1, 0.8; handed to the writer)
//
// A stored signature whose quality is an int (a percentage) is rebuilt with
// that value divided by 100.
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

class CWriteImage final : public CImagingBlock {
public:
    static constexpr double kDefaultQuality = 0.8;

    explicit CWriteImage(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IString* m_path = nullptr;
    IInt* m_imageFileType = nullptr;
    IDouble* m_quality = nullptr;
    IImageExchangeFormat* m_inputFile = nullptr;

    // Carried from an older stored signature into the rebuilt one.
    double m_carriedQuality = kDefaultQuality;
};

}  // namespace Qev
