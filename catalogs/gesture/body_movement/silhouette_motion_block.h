#pragma once
// The base of the two silhouette motion blocks: the blob input, the output
// image, and the parameters they share (the pixel weight with its matrix
// input, the window length, the threshold, the reset and the median filter
// with its mask), declared, taken back from a stored signature, followed when
// they change and checked at Init.
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/gesture/body_movement/silhouette_motion.h"
#include "catalogs/gesture/gesture_block.h"

namespace Qev {

class CSilhouetteMotionBlock : public CGestureProcessingBlock {
public:
    static constexpr std::int32_t kDefaultWeight = silhouette::kNoWeight;
    static constexpr std::int32_t kDefaultWindow = 2;
    static constexpr double kDefaultThreshold = 10.0;
    static constexpr bool kDefaultMedian = true;
    static constexpr std::int32_t kDefaultMedianSize = 3;
    static constexpr std::int32_t kDefaultNormalisation = silhouette::kAreaOfBlob;

    // Both sizes of the median mask positive and odd.
    virtual bool IsMedianMaskValid() const;

protected:
    // The texts that differ between the blocks.
    struct MotionTexts {
        const char* weightID;
        std::vector<std::string> weightItems;
        const char* resetDescription;
        const char* medianDescription;
        const char* medianXDescription;
        const char* medianYDescription;
        // When "median" is switched on again.
        const char* medianXAgainDescription;
        const char* medianYAgainDescription;
        const char* matrixDescription;
    };

    CSilhouetteMotionBlock(const OBJECT_CREATIONCTX* context, MotionTexts texts);

    void DeclareBlobInput();
    void DeclareImageOutput();
    // Weight, window length, threshold and reset, in this order.
    void DeclareWeightWindowThresholdReset();
    // The median switch and its mask.
    void DeclareMedian();
    void DeclareNormalisation(const char* id);
    // The shared parameters of a stored signature (the matrix input looked up
    // when the weight needs it).
    void TakeMotionParameters();
    // Follows a change of a shared parameter; false for any other.
    bool OnMotionParameterChanged(const std::string& id);
    // The queues start over (a reset, a new window length).
    virtual void ClearQueues() = 0;

    bool UsesMatrix() const;
    // At Init: the weight matrix when the weight needs it (null otherwise),
    // false with the error posted when its size is not the frame's.
    bool TakeMatrix(std::int32_t width, std::int32_t height);
    // At Init: the window length, false with the error posted for 0.
    bool TakeWindow();
    // At Init: the median mask, false with the error posted when invalid.
    bool TakeMedianMask();
    // The output image of an earlier run gives way to one of the format.
    void InitOutputImage(IDatatypeInitInfo* format);
    // The median of the source written into the target (black outside the
    // region the mask covers).
    void FilterMedian(IDatatype* target, IDatatype* source, prim::Size size);
    // A Debug message at most once a run.
    void TellOnce(const char* text);
    // What both blocks tell when the distance weights of a blob cannot be
    // measured.
    static constexpr const char* kThinBlob =
        "Block Internal QOM : The blob is one pixel wide or high: the Euclidean weights cannot be measured.\n";

    IBlob2D* m_blob = nullptr;
    IImage* m_outputImage = nullptr;
    IMatrix<double>* m_matrix = nullptr;
    IInt* m_weight = nullptr;
    IInt* m_windowParameter = nullptr;
    IDouble* m_threshold = nullptr;
    IBool* m_median = nullptr;
    IInt* m_medianX = nullptr;
    IInt* m_medianY = nullptr;
    std::int32_t m_window = kDefaultWindow;
    std::int32_t m_maskWidth = kDefaultMedianSize;
    std::int32_t m_maskHeight = kDefaultMedianSize;
    std::int32_t m_anchorX = kDefaultMedianSize / 2;
    std::int32_t m_anchorY = kDefaultMedianSize / 2;
    bool m_matrixPresent = false;
    bool m_told = false;

private:
    void DeclareMedianSize(const char* widthText, const char* heightText);
    void SetMask(std::int32_t width, std::int32_t height);

    MotionTexts m_texts;
};

}  // namespace Qev
