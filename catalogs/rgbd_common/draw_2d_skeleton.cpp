#include "catalogs/rgbd_common/draw_2d_skeleton.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "common/files/files.h"
#include "common/text/wide_text.h"
#include "kernel/objects/init_info_impl.h"
#include "qev/IImageInitInfo.h"
#include "qev/IPoint2DDouble.h"
#include "sdk/color_models.h"
#include "sdk/combo_parameters.h"
#include "sdk/block_files.h"

namespace Qev {

namespace {

constexpr const char* kDrawQuality = "Draw_Quality";
constexpr const char* kSkeletonMode = "Skeleton_Mode";
constexpr const char* kFileName = "FileName";
constexpr const char* kSaveToFile = "SaveToFile";
constexpr const char* kLoadFromFile = "LoadFromFile";
constexpr const char* kBonesNumber = "BonesNumber";
constexpr const char* kBonesList = "Bones_List";
constexpr const char* kDeleteBone = "DeleteBone";
constexpr const char* kNewNameLeft = "NewNameLeft";
constexpr const char* kNewNameRight = "NewNameRight";
constexpr const char* kAddBone = "AddBone";
constexpr const char* kDrawSkeleton = "Draw_Skeleton";
constexpr const char* kSkeletonColor = "Skeleton_Color";
constexpr const char* kSkeletonAlpha = "Skeleton_Alpha";
constexpr const char* kSkeletonThickness = "Skeleton_Thickness";
constexpr const char* kDrawPoints = "Draw_Points";
constexpr const char* kPointsColor = "Points_Color";
constexpr const char* kPointsAlpha = "Points_Alpha";
constexpr const char* kPointsDimension = "Points_Dimension";
constexpr const char* kInputImage = "Input_Image";
constexpr const char* kInputCoordinates = "Input_Coordinates";
constexpr const char* kOutputImage = "Output_Image";

constexpr const char* kCoordinatesClass = "geometric_labelled_set_2d_double";
constexpr const char* kPointClass = "point_2d_double";
constexpr const char* kNoBones = "none";
constexpr std::int32_t kSkeletonModeCount = 4;

constexpr const char* kUnsupportedFormat =
    "Input image format unsupported\nSupported formats are:\nbw\nrgb\nbgr\nbgra\nrgba\n";
constexpr const char* kCoupleExists = "Warning: the labels couple %s/%s already exists\n";
constexpr const char* kBoneAdded = "Bone %s/%s added to the set\n";
constexpr const char* kDuplicate = "Duplicate found \n";
constexpr const char* kOpenFailed = "Failed to open destination file \n";
constexpr const char* kWriteFailed = "Failed to write destination file \n";
constexpr const char* kSaved = "Data saved to: %s \n ";
constexpr const char* kNameWithSpace = "The name must not contain spaces\n";
constexpr const char* kLeftNameWithSlash = "The name must not contain / Characters\n";
constexpr const char* kRightNameWithSlash = "The name must not contain / characters\n";
constexpr const char* kFileEndsEarly = "The bones file ends after %d of the %d bones its first line counts\n";
constexpr const char* kNoBoneLine = "Line %d of the bones file is no bone (first/second in UTF-8 text): \"%s\"\n";
constexpr const char* kInnerSlash =
    "Line %d of the bones file holds more than one \"/\": \"%s\" is read as the bone %s (labels hold no \"/\")\n";

// The largest bones file read: far more than a list of bones ever holds.
constexpr std::uint64_t kMaximumFileBytes = std::uint64_t{16} << 20;

const RGB_COLOR_VALUE kBlack{0.0, 0.0, 0.0};
const RGB_COLOR_VALUE kRed{1.0, 0.0, 0.0};

// A bone line taken into the list: valid UTF-8 without control characters.
bool IsPlainText(const std::string& text)
{
    if (tqc::ValidUtf8Length(text.data(), text.size()) != text.size())
        return false;
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Whether the item is a point of the base catalog ("base", "point_2d_double").
IPoint2DDouble* AsPoint(IDatatype* item)
{
    const IObjectClass* itemClass = item ? item->GetClass() : nullptr;
    if (!itemClass || std::strcmp(itemClass->GetID() ? itemClass->GetID() : "", kPointClass) != 0 ||
        std::strcmp(GetObjectClassCatalogID(itemClass), "base") != 0)
        return nullptr;
    return dynamic_cast<IPoint2DDouble*>(item);
}

pin_info TriggerInfo(const char* id, const char* name, const char* description)
{
    return pin_info(id).name(name).description(description).trigger_type();
}

pin_info UnitInfo(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description);
    info.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    return info;
}

pin_info SizeInfo(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description);
    info.double_domain(true).lower_bound(0.0, true);
    return info;
}

}  // namespace

CDrawUserSkeleton::CDrawUserSkeleton(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInputCoordinates, kInputImage});
}

// ---- Signature -----------------------------------------------------------------------------

void CDrawUserSkeleton::InitSignature()
{
    m_quality = RegisterIntParameter(ComboParameterInfo(kDrawQuality, "Draw Quality",
                                                        "This parameter is used to set the draw quality",
                                                        {"High", "Medium", "Low"})
                                         .run_time(false),
                                     kDefaultQuality);
    m_mode = RegisterIntParameter(
        ComboParameterInfo(kSkeletonMode, "Skeleton Mode",
                           "This parameter is used to set the SDK used to extract skeleton data",
                           {"Use Kinect OpenNi labels", "Use Microsoft SDK labels", "Use Microsoft SDKV2 labels",
                            "Use custom defined labels"}),
        rgbd::kOpenNiLabels);
    pin_info file(kFileName);
    file.name("File Name").description("The file used to save and load lists of joints");
    file.filename(true).save_mode(true).filter("Text files (*.txt)|*.txt||");
    m_fileName = RegisterStringParameter(file, "");
    RegisterParameter(TriggerInfo(kSaveToFile, "Save To file", "press this button to save the list to file"));
    RegisterParameter(TriggerInfo(kLoadFromFile, "Load From File", "press this button to load a list of joints from "
                                                                   "file"));
    m_bonesNumber = RegisterIntParameter(pin_info(kBonesNumber).name("bones Number")
                                             .description("The number of the bones that will be drawn")
                                             .run_time(false)
                                             .enabled(false),
                                         kDefaultBonesNumber);
    m_bonesList = RegisterIntParameter(
        ComboParameterInfo(kBonesList, "Bones List", "List of the Bones that will be drawn by the block", {kNoBones}),
        0);
    RegisterParameter(TriggerInfo(kDeleteBone, "Delete Bone", "Used to delete the currently selected bone"));
    m_newNameLeft = RegisterStringParameter(
        pin_info(kNewNameLeft).name("New Name 1").description("The name of the first joint of the new couple"), "");
    m_newNameRight = RegisterStringParameter(
        pin_info(kNewNameRight).name("New Name 2").description("The name of the second joint of the new couple"), "");
    RegisterParameter(TriggerInfo(kAddBone, "Add Couple", "Used to add a joints couple"));
    {
        const std::lock_guard lock(m_lock);
        m_bones = rgbd::MakeDefaultBones(m_mode->GetValue());
        RefreshBonesListItems();
    }
    m_drawSkeleton = RegisterBoolParameter(
        pin_info(kDrawSkeleton).name("Draw Skeleton")
            .description("This parameter is used to set if the block has to draw the user's skeleton"),
        true);
    RegisterParameter(pin_info(kSkeletonColor).name("Skeleton Color")
                          .description("The color used to draw the skeleton lines")
                          .type_catalog_id("kernel").type_class_id("rgbcolor"));
    m_skeletonColor = GetParameterDatatype<IRGBColor>(kSkeletonColor);
    m_skeletonColor->SetValue(&kBlack);
    m_skeletonAlpha = RegisterDoubleParameter(
        UnitInfo(kSkeletonAlpha, "Skeleton Alpha", "This parameter is used to set skeleton lines alpha"),
        kDefaultAlpha);
    m_skeletonThickness = RegisterDoubleParameter(SizeInfo(kSkeletonThickness, "Skeleton Lines Thickness",
                                                           "This parameter is used to set skeleton lines thickness"),
                                                  kDefaultThickness);
    m_drawPoints = RegisterBoolParameter(
        pin_info(kDrawPoints).name("Draw points")
            .description("This parameter is used to set if the block has to draw the joints points or not"),
        true);
    RegisterParameter(pin_info(kPointsColor).name("Points Color")
                          .description("The color used to draw the joints points")
                          .type_catalog_id("kernel").type_class_id("rgbcolor"));
    m_pointsColor = GetParameterDatatype<IRGBColor>(kPointsColor);
    m_pointsColor->SetValue(&kRed);
    m_pointsAlpha = RegisterDoubleParameter(
        UnitInfo(kPointsAlpha, "Points Alpha", "This parameter is used to set points alpha channel"), kDefaultAlpha);
    m_pointsDimension = RegisterDoubleParameter(
        SizeInfo(kPointsDimension, "Points dimensions", "This parameter is used to set points dimension"),
        kDefaultPointsDimension);
    RegisterInput(pin_info(kInputImage).name("Input Image").description("The image used to draw the skeleton")
                      .type_catalog_id("base").type_class_id("image"));
    RegisterInput(pin_info(kInputCoordinates).name("Input Coordinates").description("Coordinates of the skeleton")
                      .type_catalog_id("base").type_class_id(kCoordinatesClass));
    RegisterOutput(pin_info(kOutputImage).name("Output Image").description("The output image")
                       .type_catalog_id("base").type_class_id("image"));
}

void CDrawUserSkeleton::TakeParameters()
{
    m_quality = GetParameterDatatype<IInt>(kDrawQuality);
    m_mode = GetParameterDatatype<IInt>(kSkeletonMode);
    m_fileName = GetParameterDatatype<IString>(kFileName);
    GetParameterDatatype<ITrigger>(kSaveToFile);
    GetParameterDatatype<ITrigger>(kLoadFromFile);
    m_bonesNumber = GetParameterDatatype<IInt>(kBonesNumber);
    m_bonesList = GetParameterDatatype<IInt>(kBonesList);
    GetParameterDatatype<ITrigger>(kDeleteBone);
    m_newNameLeft = GetParameterDatatype<IString>(kNewNameLeft);
    m_newNameRight = GetParameterDatatype<IString>(kNewNameRight);
    GetParameterDatatype<ITrigger>(kAddBone);
    m_drawSkeleton = GetParameterDatatype<IBool>(kDrawSkeleton);
    m_skeletonColor = GetParameterDatatype<IRGBColor>(kSkeletonColor);
    m_skeletonAlpha = GetParameterDatatype<IDouble>(kSkeletonAlpha);
    m_skeletonThickness = GetParameterDatatype<IDouble>(kSkeletonThickness);
    m_drawPoints = GetParameterDatatype<IBool>(kDrawPoints);
    m_pointsColor = GetParameterDatatype<IRGBColor>(kPointsColor);
    m_pointsAlpha = GetParameterDatatype<IDouble>(kPointsAlpha);
    m_pointsDimension = GetParameterDatatype<IDouble>(kPointsDimension);
}

void CDrawUserSkeleton::CheckSignature()
{
    TakeParameters();
    {
        const std::lock_guard lock(m_lock);
        RebuildBonesFromListItems();
    }
    const IObjectClass* coordinates = GetInputSignature(kInputCoordinates)->GetDatatypeClass();
    if (!coordinates || std::strcmp(coordinates->GetID() ? coordinates->GetID() : "", kCoordinatesClass) != 0 ||
        GetComboLayout(kSkeletonMode)->GetItemCount() != kSkeletonModeCount)
        throw CLogicExceptionImpl("Reset signature");
    GetInputSignature(kInputImage);
    GetOutputSignature(kOutputImage);
    // Any stored item can be selected.
    if (auto* domain = dynamic_cast<IIntDomain*>(GetParameterSignature(kBonesList)->GetDomain()))
        domain->SetBounds(0, DOMAIN_BOUND_INCLUSIVE, GetComboLayout(kBonesList)->GetItemCount(),
                          DOMAIN_BOUND_EXCLUSIVE);
}

void CDrawUserSkeleton::DoneSignature()
{
    m_quality = m_mode = m_bonesNumber = m_bonesList = nullptr;
    m_fileName = m_newNameLeft = m_newNameRight = nullptr;
    m_drawSkeleton = m_drawPoints = nullptr;
    m_skeletonColor = m_pointsColor = nullptr;
    m_skeletonAlpha = m_skeletonThickness = m_pointsAlpha = m_pointsDimension = nullptr;
}

// ---- The bone list -------------------------------------------------------------------------

void CDrawUserSkeleton::RefreshBonesListItems()
{
    IComboDatatypeLayout* combo = GetComboLayout(kBonesList);
    const auto count = static_cast<std::int32_t>(m_bones.size());
    if (count > 0) {
        combo->SetItemCount(count);
        for (std::int32_t i = 0; i < count; ++i)
            combo->SetItem(i, rgbd::BoneText(m_bones[static_cast<std::size_t>(i)]).c_str());
    } else {
        combo->SetItemCount(1);
        combo->SetItem(0, kNoBones);
    }
    if (auto* domain = dynamic_cast<IIntDomain*>(GetParameterSignature(kBonesList)->GetDomain()))
        domain->SetBounds(0, DOMAIN_BOUND_INCLUSIVE, combo->GetItemCount(), DOMAIN_BOUND_EXCLUSIVE);
    m_bonesList->SetValue(0);
}

void CDrawUserSkeleton::RebuildBonesFromListItems()
{
    m_bones.clear();
    IComboDatatypeLayout* combo = GetComboLayout(kBonesList);
    if (combo->GetItemCount() != m_bonesNumber->GetValue())
        return;
    for (std::int32_t i = 0; i < combo->GetItemCount(); ++i) {
        rgbd::Bone bone;
        const char* item = combo->GetItem(i);
        if (!rgbd::SplitBone(item ? item : "", bone))
            continue;
        if (rgbd::FindBone(m_bones, bone.first, bone.second) < 0)
            m_bones.push_back(std::move(bone));
        else
            NotifyWarning("%s", kDuplicate);
    }
}

void CDrawUserSkeleton::FireBonesListChanged()
{
    IComboDatatypeLayout* combo = GetComboLayout(kBonesList);
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireComboItemsChanged(this, kBonesList, combo);
}

void CDrawUserSkeleton::TakeCustomMode()
{
    if (m_mode->GetValue() == rgbd::kCustomLabels)
        return;
    m_mode->SetValue(rgbd::kCustomLabels);
    NotifyParameterValueChanged(kSkeletonMode, m_mode);
}

bool CDrawUserSkeleton::AddBoneFromNewNames()
{
    const std::string left = m_newNameLeft->GetValue() ? m_newNameLeft->GetValue() : "";
    const std::string right = m_newNameRight->GetValue() ? m_newNameRight->GetValue() : "";
    if (left.empty() || right.empty())
        return false;
    if (rgbd::FindBone(m_bones, left, right) >= 0) {
        NotifyWarning(kCoupleExists, left.c_str(), right.c_str());
        return false;
    }
    if (m_bonesNumber->GetValue() == 0)
        m_bones.clear();
    m_bones.push_back({left, right});
    m_bonesNumber->SetValue(m_bonesNumber->GetValue() + 1);
    RefreshBonesListItems();
    return true;
}

void CDrawUserSkeleton::DeleteSelectedBone()
{
    const std::int32_t selected = m_bonesList->GetValue();
    if (m_bonesNumber->GetValue() <= 0 || selected < 0 || static_cast<std::size_t>(selected) >= m_bones.size())
        return;
    TakeCustomMode();
    m_bones.erase(m_bones.begin() + selected);
    RefreshBonesListItems();
    m_bonesNumber->SetValue(m_bonesNumber->GetValue() - 1);
    NotifyParameterValueChanged(kBonesNumber, m_bonesNumber);
    FireBonesListChanged();
    NotifyParameterValueChanged(kBonesList, m_bonesList);
}

bool CDrawUserSkeleton::LoadBonesFile(const std::string& path)
{
    std::string bytes;
    if (!tqc::ReadRegularFile(path.c_str(), bytes, kMaximumFileBytes)) {
        NotifyFileFailure(*this, kOpenFailed, path, FileUse::Read, MESSAGE_LEVEL_ERROR, tqc::RegularFileFailureText(path));
        return false;
    }
    const rgbd::BonesFile file = rgbd::ReadBonesFile(bytes);
    if (file.count > 0) {
        m_bones.clear();
        const std::int32_t lines = static_cast<std::int32_t>(std::min<std::size_t>(file.lines.size(), INT32_MAX));
        const std::int32_t count = std::min(file.count, lines);
        if (count < file.count)
            NotifyError(kFileEndsEarly, count, file.count);
        TakeCustomMode();
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string& line = file.lines[static_cast<std::size_t>(i)];
            rgbd::Bone bone;
            if (!IsPlainText(line) || !rgbd::SplitBone(line, bone)) {
                NotifyError(kNoBoneLine, i + 2, IsPlainText(line) ? line.c_str() : "(not UTF-8 text)");
                continue;
            }
            // Split at its first and last "/": what lies between is left out.
            if (line.find('/') != line.rfind('/'))
                NotifyWarning(kInnerSlash, i + 2, line.c_str(), rgbd::BoneText(bone).c_str());
            if (rgbd::FindBone(m_bones, bone.first, bone.second) < 0)
                m_bones.push_back(std::move(bone));
            else
                NotifyError("%s", kDuplicate);
        }
        // The bones kept, not the count the file claims: a stored patch
        // rebuilds its list from this count.
        m_bonesNumber->SetValue(static_cast<std::int32_t>(m_bones.size()));
    }
    RefreshBonesListItems();
    return true;
}

void CDrawUserSkeleton::SaveBonesFile(const std::string& path)
{
    // An existing path must be a regular file (or a link to one): a folder,
    // a FIFO or a device is not replaced.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        NotifyFileFailure(*this, kOpenFailed, path, FileUse::Write);
        return;
    }
    const std::string text = rgbd::WriteBonesFile(m_bones);
    if (!tqc::ReplaceFileFromMem(text.data(), text.size(), path.c_str())) {
        const int error = errno;
        NotifyFileFailure(*this, error == ENOSPC || error == EIO || error == EDQUOT ? kWriteFailed : kOpenFailed, path,
                          FileUse::Write, MESSAGE_LEVEL_ERROR, std::strerror(error));
        return;
    }
    NotifyDebug(kSaved, path.c_str());
}

void CDrawUserSkeleton::CheckNewName(IString* name, const char* id, const char* slashMessage)
{
    const std::string text = name->GetValue() ? name->GetValue() : "";
    if (text.find(' ') != std::string::npos) {
        NotifyError("%s", kNameWithSpace);
        name->SetValue("");
        NotifyParameterValueChanged(id, name);
    }
    if (text.find('/') != std::string::npos) {
        NotifyError("%s", slashMessage);
        name->SetValue("");
        NotifyParameterValueChanged(id, name);
    }
}

// ---- Parameter changes ---------------------------------------------------------------------

void CDrawUserSkeleton::OnChangedParameter(const std::string& id)
{
    const std::lock_guard lock(m_lock);
    if (id == kSkeletonMode) {
        m_bones.clear();
        m_bonesNumber->SetValue(0);
        m_bones = rgbd::MakeDefaultBones(m_mode->GetValue());
        RefreshBonesListItems();
        m_bonesNumber->SetValue(static_cast<std::int32_t>(m_bones.size()));
        NotifyParameterValueChanged(kBonesNumber, m_bonesNumber);
        FireBonesListChanged();
        NotifyParameterValueChanged(kBonesList, m_bonesList);
    } else if (id == kAddBone) {
        if (AddBoneFromNewNames()) {
            NotifyDebug(kBoneAdded, m_newNameLeft->GetValue(), m_newNameRight->GetValue());
            TakeCustomMode();
            FireBonesListChanged();
            NotifyParameterValueChanged(kBonesList, m_bonesList);
            NotifyParameterValueChanged(kBonesNumber, m_bonesNumber);
        }
        m_newNameLeft->SetValue("");
        m_newNameRight->SetValue("");
        NotifyParameterValueChanged(kNewNameLeft, m_newNameLeft);
        NotifyParameterValueChanged(kNewNameRight, m_newNameRight);
    } else if (id == kDeleteBone) {
        DeleteSelectedBone();
    } else if (id == kLoadFromFile) {
        const char* path = m_fileName->GetValue();
        if (!path || !*path)
            return;
        if (!LoadBonesFile(path)) {
            m_bonesNumber->SetValue(0);
            RefreshBonesListItems();
        }
        NotifyParameterValueChanged(kBonesNumber, m_bonesNumber);
        FireBonesListChanged();
        NotifyParameterValueChanged(kBonesList, m_bonesList);
    } else if (id == kNewNameLeft) {
        CheckNewName(m_newNameLeft, kNewNameLeft, kLeftNameWithSlash);
    } else if (id == kNewNameRight) {
        CheckNewName(m_newNameRight, kNewNameRight, kRightNameWithSlash);
    } else if (id == kSaveToFile) {
        const char* path = m_fileName->GetValue();
        if (path && *path)
            SaveBonesFile(path);
    } else if (id == kDrawSkeleton) {
        const bool enabled = m_drawSkeleton->GetValue();
        for (const char* dependent : {kSkeletonColor, kSkeletonAlpha, kSkeletonThickness})
            EnableParameter(dependent, enabled);
    } else if (id == kDrawPoints) {
        const bool enabled = m_drawPoints->GetValue();
        for (const char* dependent : {kPointsColor, kPointsAlpha, kPointsDimension})
            EnableParameter(dependent, enabled);
    } else if (m_marker && (id == kPointsColor || id == kPointsAlpha || id == kPointsDimension)) {
        ApplyPointsStyle();
    } else if (m_line && (id == kSkeletonColor || id == kSkeletonAlpha || id == kSkeletonThickness)) {
        ApplySkeletonStyle();
    }
}

void CDrawUserSkeleton::ApplyPointsStyle()
{
    const RGB_COLOR_VALUE& color = *m_pointsColor->GetValue();
    m_markerStroke->SetRed(color.red);
    m_markerStroke->SetGreen(color.green);
    m_markerStroke->SetBlue(color.blue);
    m_markerStroke->SetAlpha(m_pointsAlpha->GetValue());
    m_markerStroke->SetThickness(m_pointsDimension->GetValue());
}

void CDrawUserSkeleton::ApplySkeletonStyle()
{
    const RGB_COLOR_VALUE& color = *m_skeletonColor->GetValue();
    m_lineStroke->SetRed(color.red);
    m_lineStroke->SetGreen(color.green);
    m_lineStroke->SetBlue(color.blue);
    m_lineStroke->SetAlpha(m_skeletonAlpha->GetValue());
    m_lineStroke->SetThickness(m_skeletonThickness->GetValue());
}

// ---- Life ----------------------------------------------------------------------------------

bool CDrawUserSkeleton::OnInit()
{
    m_inputImage = GetInputDatatype<IImage>(kInputImage);
    m_outputImage = GetOutputDatatype<IImage>(kOutputImage);
    counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
    info->CopyFrom(m_inputImage->GetInitInfo());
    m_outputImage->Init(info.get());
    m_coordinates = GetInputDatatype<ILabelledSet>(kInputCoordinates);

    counted<IDatatype> marker = NewDatatype<IDatatype>("base", "graphic_point_2d_double");
    counted<IDatatype> line = NewDatatype<IDatatype>("base", "graphic_line_2d_double");
    {
        const std::lock_guard lock(m_lock);
        m_marker = marker;
        m_markerPoint = interface_cast<IGraphicPoint2DDouble>(m_marker.get());
        m_markerStroke = interface_cast<IStrokeProperties>(m_marker.get());
        m_markerDrawing = interface_cast<IDrawing>(m_marker.get());
        m_line = line;
        m_linePoints = interface_cast<IGraphicLine2DDouble>(m_line.get());
        m_lineStroke = interface_cast<IStrokeProperties>(m_line.get());
        m_lineDrawing = interface_cast<IDrawing>(m_line.get());
        ApplyPointsStyle();
        ApplySkeletonStyle();
    }
    m_drawQuality = m_quality->GetValue();
    const std::int32_t format = DrawingFormatOf(m_outputImage->GetColorModel());
    if (format < 0) {
        NotifyError("%s", kUnsupportedFormat);
        return false;
    }
    if (format == DRAWING_FORMAT_GREY)
        m_drawQuality = kHighQuality;
    return true;
}

void CDrawUserSkeleton::OnDone()
{
    m_coordinates = nullptr;
    m_inputImage = nullptr;
    m_outputImage = nullptr;
}

bool CDrawUserSkeleton::OnExecute()
{
    m_outputImage->CopyFrom(m_inputImage);
    // The input may have changed its format since Init: the drawing follows
    // the copy's.
    const std::int32_t format = DrawingFormatOf(m_outputImage->GetColorModel());
    auto* pixels = static_cast<std::uint8_t*>(m_outputImage->GetBuffer());
    const bool skeleton = m_drawSkeleton->GetValue();
    const bool points = m_drawPoints->GetValue();
    if (format >= 0 && pixels && (skeleton || points) && m_coordinates->GetCount() > 0) {
        const std::lock_guard lock(m_lock);
        if (skeleton)
            for (const rgbd::Bone& bone : m_bones) {
                if (!m_coordinates->Contains(bone.first.c_str()) || !m_coordinates->Contains(bone.second.c_str()))
                    continue;
                IPoint2DDouble* first = AsPoint(m_coordinates->GetItem(bone.first.c_str()));
                IPoint2DDouble* second = AsPoint(m_coordinates->GetItem(bone.second.c_str()));
                if (first && second)
                    DrawBone(first->GetX(), first->GetY(), second->GetX(), second->GetY(), pixels, format);
            }
        if (points) {
            struct Joints final : ILabelledCollectionConstVisitor<IDatatype> {
                CDrawUserSkeleton& block;
                std::uint8_t* pixels;
                std::int32_t format;
                Joints(CDrawUserSkeleton& b, std::uint8_t* p, std::int32_t f) : block(b), pixels(p), format(f) {}
                bool Visit(const char*, IDatatype* item) override
                {
                    if (IPoint2DDouble* point = AsPoint(item))
                        block.DrawJoint(point->GetX(), point->GetY(), pixels, format);
                    return true;
                }
            } joints(*this, pixels, format);
            static_cast<const ILabelledSet*>(m_coordinates)->Accept(&joints);
        }
    }
    Stamp(m_outputImage);
    return true;
}

void CDrawUserSkeleton::DrawBone(double x1, double y1, double x2, double y2, std::uint8_t* pixels, std::int32_t format)
{
    const std::int32_t width = m_outputImage->GetWidth();
    const std::int32_t height = m_outputImage->GetHeight();
    // A quarter of the markers' size in pixels, as fractions of the image.
    const double d = m_pointsDimension->GetValue();
    const double dx = d / static_cast<double>(4 * std::int64_t{width});
    const double dy = d / static_cast<double>(4 * std::int64_t{height});
    m_linePoints->SetLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    m_lineDrawing->Draw(pixels, width, height, m_outputImage->GetStep(), format,
                        format == DRAWING_FORMAT_GREY ? kHighQuality : m_drawQuality);
}

void CDrawUserSkeleton::DrawJoint(double x, double y, std::uint8_t* pixels, std::int32_t format)
{
    m_markerPoint->SetPoint(x, y);
    m_markerDrawing->Draw(pixels, m_outputImage->GetWidth(), m_outputImage->GetHeight(), m_outputImage->GetStep(),
                          format, format == DRAWING_FORMAT_GREY ? kHighQuality : m_drawQuality);
}

}  // namespace Qev
