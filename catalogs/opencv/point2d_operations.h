#pragma once
// Point2DOperation ("Point2DOperations"): the barycentre, the bounding
// rectangle and the convex hull's area of the 2D points of a geometric
// labelled set, all of double or all of int coordinates.
//
// Input:   input_labeled_set (base geometric_labelled_set_2d_double, or _int
//          for "type" 1; activating). Items that are not points of that
//          kind are skipped; a set without such points outputs nothing.
// Outputs, each while its switch is on, of the kind of "type":
//          outputCOG (base point_2d_double / point_2d_int; named "Baricenter"
//          / "Barycenter"; int means truncated toward zero), outputBR (base
//          roi2d_double / roi2d_int: smallest x and y, extents),
//          outputArea (kernel double / int: the convex hull's area).
// Parameters: type (combo: 0 "Double", 1 "Int"; 0; not at run time; the
//          pins are declared again for the new kind), Baricenter (true),
//          BR (false), Area (false): the switches; the last one on cannot be
//          turned off.
#include <cstdint>
#include <string>

#include "catalogs/opencv/opencv_block.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::opencv {

class CPoint2DOperations final : public COpenCVBlock {
public:
    enum EType : std::int32_t { kDouble, kInt, kTypeCount };
    static constexpr std::int32_t kDefaultType = kDouble;
    static constexpr bool kDefaultBarycentre = true;
    static constexpr bool kDefaultRectangle = false;
    static constexpr bool kDefaultArea = false;

    explicit CPoint2DOperations(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePins();
    void DeclareOutput(const char* id);
    template <class T>
    bool Compute();

    IInt* m_type = nullptr;
    IBool* m_barycentre = nullptr;
    IBool* m_rectangle = nullptr;
    IBool* m_area = nullptr;

    std::int32_t m_kind = kDouble;
    ILabelledSet* m_input = nullptr;
    IDatatype* m_barycentreOutput = nullptr;
    IDatatype* m_rectangleOutput = nullptr;
    IDatatype* m_areaOutput = nullptr;
};

}  // namespace Qev::opencv
