#pragma once
// Contours ("ExtractContours"): the outer boundaries of a blob's regions as
// 2D contours, found by OpenCV's contour finder on a copy of the blob's mask.
//
// Input:   InputBlob (base blob2d; activates)
// Outputs: ExtractedContours (kernel labeled_set, while "ExtractContours"):
//            every contour, "Contour0" the one with most points;
//          OuterContour (the contour class of "ContourType", while
//            "ExtractOuterContours"): the contour with most points.
// Parameters: ExtractContours (false), ExtractOuterContours (true),
//   ContourType (0 integer geometric, 1 real geometric, 2 integer graphic,
//   3 real graphic) - these three at design time only, and never both
//   outputs off; MinNumOfPoints (1: a contour needs more points to count),
//   ApproxMethod (0 none, 1 simple, 2 TC89 L1, 3 TC89 KCOS), Color and
//   Thickness (graphic types only), IsFilled, FillColor (while filled).
//
// Integer contours hold frame pixels (px + x0, py + y0), real ones the
// frame coordinates normalised by its size. Every top-level region counts,
// the first one that the finder returns as well; holes never do. Among
// equal point counts the region met last comes first.
#include <memory>
#include <string>

#include "catalogs/gesture/gesture_block.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

class CExtractContoursImpl;

// The work of one contour type (the four instances are in the .cpp).
class CExtractContoursBaseImpl {
public:
    virtual ~CExtractContoursBaseImpl() = default;
    // Index 0 to 3 as "ContourType"; any other the logic exception.
    static std::unique_ptr<CExtractContoursBaseImpl> CreateInstance(CExtractContoursImpl& owner, std::int32_t index);
    virtual bool Init() { return false; }
    virtual bool Execute() { return false; }
    virtual void Done() {}
};

class CExtractContoursImpl final : public CGestureProcessingBlock {
public:
    explicit CExtractContoursImpl(const OBJECT_CREATIONCTX* context);
    ~CExtractContoursImpl() override;

    static constexpr bool kDefaultExtractContours = false;
    static constexpr bool kDefaultExtractOuterContour = true;
    static constexpr std::int32_t kDefaultContourType = 0;
    static constexpr std::int32_t kDefaultMinNumOfPoints = 1;
    static constexpr std::int32_t kDefaultApproxMethod = 1;
    static constexpr double kDefaultThickness = 1.0;
    static constexpr bool kDefaultIsFilled = false;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    template <class, class, class>
    friend class CExtractContoursBaseImpl_T;

    void DeclareOuterContour();
    void TakeAppearance();
    void ReplaceWorker();

    IBool* m_extractContours = nullptr;
    IBool* m_extractOuterContour = nullptr;
    IInt* m_contourType = nullptr;
    IInt* m_minNumOfPoints = nullptr;
    IInt* m_approxMethod = nullptr;
    IRGBColor* m_color = nullptr;
    IDouble* m_thickness = nullptr;
    IBool* m_isFilled = nullptr;
    IRGBColor* m_fillColor = nullptr;
    std::unique_ptr<CExtractContoursBaseImpl> m_worker;
};

}  // namespace Qev
