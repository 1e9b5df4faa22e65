#pragma once
// Draw2DSkeleton ("RGB-D_Common", "Draw2DSkeleton"): a tracked person's 2D
// skeleton drawn over a copy of an image: a line for every bone (a pair of
// joint labels) whose two joints the coordinates hold, and a marker on every
// joint, through the base catalog's graphic line and point.
//
// Inputs:  Input_Image (base image: BW, RGB, BGR, BGRA or RGBA; activates),
//          Input_Coordinates (base geometric_labelled_set_2d_double of
//          ("base", "point_2d_double"), in fractions of the image; activates)
// Output:  Output_Image (base image), the input with the drawing.
// Parameters:
//   Draw_Quality (1: 0 High, 1 Medium, 2 Low; design time; a BW image is
//     drawn at 0), Skeleton_Mode (0 OpenNI, 1 Kinect SDK, 2 Kinect SDK 2
//     labels, 3 custom): choosing a mode takes its bone table.
//   FileName ("Text files (*.txt)|*.txt||"), SaveToFile, LoadFromFile: the
//     bones list file (bones_list.h).
//   BonesNumber (16, shown only), Bones_List (the bones as "first/second"
//     items, "none" without bones), DeleteBone, NewNameLeft, NewNameRight,
//     AddBone: the user's own list (Skeleton_Mode then 3).
//   Draw_Skeleton (true), Skeleton_Color (black), Skeleton_Alpha (1.0, 0..1),
//     Skeleton_Thickness (10.0, at least 0); Draw_Points (true), Points_Color
//     (red), Points_Alpha (1.0), Points_Dimension (10.0): the lines and the
//     markers. Bones are shifted by a quarter of Points_Dimension (pixels) in
//     x and y.
//
// The bone list lives in a saved patch as the Bones_List items and the
// BonesNumber value. A bones file is read to its end: a count beyond its
// lines is said once and the lines there are read, a line that is no bone
// ("first/second") or is not UTF-8 text is left out with an error, and a
// line with more than one "/" is read as its first and last labels with a
// warning that says so. Saving writes beside the file and replaces it once
// the whole list is written.
#include <cstdint>
#include <mutex>
#include <string>

#include "catalogs/rgbd_common/bones_list.h"
#include "kernel/patch/counted.h"
#include "qev/IGeometric2D.h"
#include "qev/IImage.h"
#include "qev/IPoint2DDouble.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CDrawUserSkeleton final : public CCatalogBlock {
public:
    explicit CDrawUserSkeleton(const OBJECT_CREATIONCTX* context);

    enum EQuality : std::int32_t { kHighQuality = 0, kMediumQuality = 1, kLowQuality = 2 };

    static constexpr std::int32_t kDefaultQuality = kMediumQuality;
    static constexpr std::int32_t kDefaultBonesNumber = 16;
    static constexpr double kDefaultAlpha = 1.0;
    static constexpr double kDefaultThickness = 10.0;
    static constexpr double kDefaultPointsDimension = 10.0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    // The Bones_List items (and the range of its value) from the bone list,
    // its value 0; no event.
    void RefreshBonesListItems();
    // The bone list from the Bones_List items, when as many as BonesNumber.
    void RebuildBonesFromListItems();
    void FireBonesListChanged();
    bool AddBoneFromNewNames();
    void DeleteSelectedBone();
    bool LoadBonesFile(const std::string& path);
    void SaveBonesFile(const std::string& path);
    void TakeCustomMode();
    // A new name parameter's text: a space or a "/" is refused.
    void CheckNewName(IString* name, const char* id, const char* slashMessage);
    void ApplyPointsStyle();
    void ApplySkeletonStyle();
    void DrawBone(double x1, double y1, double x2, double y2, std::uint8_t* pixels, std::int32_t format);
    void DrawJoint(double x, double y, std::uint8_t* pixels, std::int32_t format);

    IInt* m_quality = nullptr;
    IInt* m_mode = nullptr;
    IString* m_fileName = nullptr;
    IInt* m_bonesNumber = nullptr;
    IInt* m_bonesList = nullptr;
    IString* m_newNameLeft = nullptr;
    IString* m_newNameRight = nullptr;
    IBool* m_drawSkeleton = nullptr;
    IRGBColor* m_skeletonColor = nullptr;
    IDouble* m_skeletonAlpha = nullptr;
    IDouble* m_skeletonThickness = nullptr;
    IBool* m_drawPoints = nullptr;
    IRGBColor* m_pointsColor = nullptr;
    IDouble* m_pointsAlpha = nullptr;
    IDouble* m_pointsDimension = nullptr;

    ILabelledSet* m_coordinates = nullptr;
    IImage* m_inputImage = nullptr;
    IImage* m_outputImage = nullptr;
    // The joint marker and the bone line with the faces the drawing uses.
    counted<IDatatype> m_marker;
    IGraphicPoint2DDouble* m_markerPoint = nullptr;
    IStrokeProperties* m_markerStroke = nullptr;
    IDrawing* m_markerDrawing = nullptr;
    counted<IDatatype> m_line;
    IGraphicLine2DDouble* m_linePoints = nullptr;
    IStrokeProperties* m_lineStroke = nullptr;
    IDrawing* m_lineDrawing = nullptr;
    std::int32_t m_drawQuality = kDefaultQuality;

    // The bones and the graphic objects, shared by the parameter changes and
    // Execute (recursive: an event fired under it may set a parameter).
    std::recursive_mutex m_lock;
    rgbd::BoneList m_bones;
};

}  // namespace Qev
