#include "catalogs/gesture/body_movement/symmetry_index_3d.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "catalogs/gesture/body_movement/skeleton_label_presets.h"
#include "common/files/files.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_files.h"

namespace Qev {

namespace {

constexpr const char* kInput = "Input3DLabelledSet";
constexpr const char* kOutput = "SymmetryIndex";
constexpr const char* kIndexType = "IndexType";
constexpr const char* kOutputType = "OutputType";
constexpr const char* kAlgorithmType = "AlgorithmType";
constexpr const char* kNormalizeSkeleton = "NormalizeSkeleton";
constexpr const char* kInputType = "InputType";
constexpr const char* kFileName = "FileName";
constexpr const char* kSaveToFile = "SaveToFile";
constexpr const char* kLoadFromFile = "LoadFromFile";
constexpr const char* kPointsNumber = "PointsNumber";
constexpr const char* kPointsList = "PointsList";
constexpr const char* kDeletePoint = "DeletePoint";
constexpr const char* kNewNameLeft = "NewNameLeft";
constexpr const char* kNewNameRight = "NewNameRight";
constexpr const char* kAddPoint = "AddPoint";
constexpr const char* kReferenceType = "ReferenceType";
constexpr const char* kReferencePoint = "ReferencePoint";

constexpr const char* kPointCatalog = "base";
constexpr const char* kPointClass = "base_geometric_point_3d_double";
constexpr const char* kSet3DClass = "base_geometric_labelled_set_3d_double";

constexpr const char* kEmptyListItem = "none";
constexpr const char* kLeftPrefix = "left_";
constexpr const char* kRightPrefix = "right_";

constexpr const char* kCoupleExists = "Warning: the labels couple %s/%s already exists\n";
constexpr const char* kDuplicateFound = "Error While loading data from file: duplicate found \n";
constexpr const char* kBadName = "The name must not contain spaces or / characters\n";
constexpr const char* kCoupleAdded = "Label %s/%s added to the set\n";
constexpr const char* kCoupleDeleted = "Joint couple %s successfully deleted from the set\n";
constexpr const char* kOpenFailed = "Failed to open destination file \n";
constexpr const char* kDataSaved = "Data saved to: %s \n ";

constexpr const char* kPointsListName = "Points List";
constexpr const char* kPointsListDescription = "List of the points that will be used in the computation of the index";
constexpr const char* kReferencePointName = "Reference Point";
constexpr const char* kReferencePointDescription =
    "If a point with this name is found in the input labelled set then the index is calculated using that point as "
    "reference";

pin_info Trigger(const char* id, const char* name, const char* description)
{
    return pin_info(id).name(name).description(description).run_time(false).trigger_type();
}

pin_info ReferencePointInfo()
{
    return pin_info(kReferencePoint).name(kReferencePointName).description(kReferencePointDescription);
}

double Coordinate(const IGeometricPoint3DDouble& point, int axis)
{
    return axis == 0 ? point.GetX() : axis == 1 ? point.GetY() : point.GetZ();
}

IGeometricPoint3DDouble* Joint(ILabelledSet& set, const std::string& label)
{
    return CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(set.GetItem(label.c_str())));
}

// Brings the joint to unit distance from the origin (a joint at the origin
// gets the factor 1 / 0).
void ToUnitDistance(IGeometricPoint3DDouble& point)
{
    const double x = point.GetX(), y = point.GetY(), z = point.GetZ();
    const double factor = 1.0 / std::sqrt(x * x + y * y + z * z);
    point.SetPoint(x * factor, y * factor, z * factor);
}

}  // namespace

C3DSymmetryIndex::C3DSymmetryIndex(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

void C3DSymmetryIndex::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Input 3D Labelled Set")
                      .description("A labelled set of three dimensional points")
                      .type_catalog_id("base").type_class_id(kSet3DClass).required(true));
    m_indexType = RegisterIntParameter(
        ComboInfo(kIndexType, "Index Type", "Index type, the user can select different types of indexes related to Symmetry",
              {"Symmetry", "Symmetry/Asimmetry"}),
        kSymmetry);
    m_outputType = RegisterIntParameter(
        ComboInfo(kOutputType, "Output Type",
              "Output type, the user can select different options for the output of the block:\noverall index that "
              "is a single index reassuming the overall symmetry;\n symmetry components that represents the symmetry "
              "over the three axes (x,y,z).\n",
              {"Overall Symmetry", "Symmetry Components"})
            .run_time(false),
        kOverall);
    m_algorithm = RegisterIntParameter(ComboInfo(kAlgorithmType, "Algorithm type",
                                             "The algorithm used in the index computation",
                                             {"Mean", "Min", "Max", "Weighted Mean"})
                                           .run_time(false),
                                       kMean);
    m_normalize = RegisterBoolParameter(
        pin_info(kNormalizeSkeleton).name("Manipulate Skeleton")
            .description("whether the block has to manipulate the skeleton before the index computation or not."),
        true);
    m_inputType = RegisterIntParameter(
        ComboInfo(kInputType, "Input Type", "input type, a preset of kinect points can be selected",
              {"Use Kinect OpenNi labels", "Use Microsoft SDK labels", "Use custom defined labels"})
            .run_time(false),
        gesture::OpenNiLabels);
    pin_info file(kFileName);
    file.name("File Name").description("The file used to save and load lists of joints").run_time(false);
    file.filename(true).filter("Text files (*.txt)|*.txt||").save_mode(true);
    m_fileName = RegisterStringParameter(file, "");
    RegisterParameter(Trigger(kSaveToFile, "Save To file", "press this button to save the list to file"));
    RegisterParameter(Trigger(kLoadFromFile, "Load From File", "press this button to load a list of joints from file"));
    m_pointsNumber = RegisterIntParameter(
        pin_info(kPointsNumber).name("Points Number")
            .description("The number of the points that will be used during the comutation of the index, read only "
                         "not editable")
            .run_time(false)
            .enabled(false),
        6);
    m_pointsList =
        RegisterIntParameter(ComboInfo(kPointsList, kPointsListName, kPointsListDescription, {kEmptyListItem}).run_time(false), 0);
    RegisterParameter(Trigger(kDeletePoint, "Delete Couple", "Used to delete the currently selected joints couple"));
    m_newNameLeft = RegisterStringParameter(
        pin_info(kNewNameLeft).name("New Name 1").description("The name of the first joint of the new couple").run_time(false),
        "");
    m_newNameRight = RegisterStringParameter(pin_info(kNewNameRight).name("New Name 2")
                                                 .description("The name of the second joint of the new couple")
                                                 .run_time(false),
                                             "");
    RegisterParameter(Trigger(kAddPoint, "Add Couple", "Used to add a joints couple"));
    m_referenceType = RegisterIntParameter(
        ComboInfo(kReferenceType, "Reference Type",
              "What the index is calculated relative to: a joint of the set by its label, the barycenter, or a point",
              {"Label", "Barycenter", "Point"})
            .run_time(false),
        kByLabel);
    m_referencePoint = RegisterStringParameter(ReferencePointInfo(), kDeclaredReference);
    m_couples.clear();
    ApplyLabelPreset();
    RegisterPointsList();
    DeclareOutput(false, "an evaluation of the simmetry of the provided set of points");
}

void C3DSymmetryIndex::CacheParameters()
{
    m_outputType = GetParameterDatatype<IInt>(kOutputType);
    m_algorithm = GetParameterDatatype<IInt>(kAlgorithmType);
    m_inputType = GetParameterDatatype<IInt>(kInputType);
    m_fileName = GetParameterDatatype<IString>(kFileName);
    GetParameterSignature(kSaveToFile);
    GetParameterSignature(kLoadFromFile);
    m_pointsNumber = GetParameterDatatype<IInt>(kPointsNumber);
    GetParameterSignature(kDeletePoint);
    m_newNameLeft = GetParameterDatatype<IString>(kNewNameLeft);
    m_newNameRight = GetParameterDatatype<IString>(kNewNameRight);
    GetParameterSignature(kAddPoint);
    m_pointsList = GetParameterDatatype<IInt>(kPointsList);
    m_referenceType = GetParameterDatatype<IInt>(kReferenceType);
    m_normalize = GetParameterDatatype<IBool>(kNormalizeSkeleton);
    m_indexType = GetParameterDatatype<IInt>(kIndexType);
    // The reference point has the shape its reference type gave it: a label,
    // nothing for the barycenter, a point.
    m_referencePoint = nullptr;
    switch (m_referenceType->GetValue()) {
    case kByLabel:
        m_referencePoint = GetParameterDatatype<IString>(kReferencePoint);
        break;
    case kByPoint:
        GetParameterDatatype<IGeometricPoint3DDouble>(kReferencePoint);
        break;
    default:
        break;
    }
}

void C3DSymmetryIndex::CheckSignature()
{
    GetInputSignature(kInput);
    CacheParameters();
    // The output of the stored output type: a file edited by hand that
    // changed one and not the other has the block declared afresh.
    const char* stored = GetOutputSignature(kOutput)->GetDatatypeClass()->GetID();
    const char* expected = m_outputType->GetValue() == kComponents ? kPointClass : "double";
    if (std::strcmp(stored, expected) != 0)
        throw CLogicExceptionImpl("The stored output is of the class \"%s\", its output type makes it \"%s\".\n",
                                  stored, expected);
    ReadPointsList(false);
}

void C3DSymmetryIndex::DoneSignature()
{
    m_indexType = m_outputType = m_algorithm = m_inputType = m_pointsNumber = m_pointsList = m_referenceType = nullptr;
    m_normalize = nullptr;
    m_fileName = m_newNameLeft = m_newNameRight = m_referencePoint = nullptr;
}

void C3DSymmetryIndex::DeclareOutput(bool components, const char* description)
{
    RegisterOutput(pin_info(kOutput).name("SymmetryIndex").description(description)
                       .type_catalog_id(components ? kPointCatalog : "kernel")
                       .type_class_id(components ? kPointClass : "double"));
}

void C3DSymmetryIndex::ApplyLabelPreset()
{
    const std::int32_t preset = m_inputType->GetValue();
    if (preset != gesture::OpenNiLabels && preset != gesture::MicrosoftSdkLabels)
        return;
    // The preset's couples: each left joint with the right joint of the same
    // name, in the preset's order.
    m_couples.clear();
    const std::size_t prefix = std::strlen(kLeftPrefix);
    for (const gesture::SkeletonJoint& joint : gesture::PresetJoints(preset)) {
        if (std::strncmp(joint.label, kLeftPrefix, prefix) != 0)
            continue;
        const std::string right = kRightPrefix + std::string(joint.label + prefix);
        if (gesture::FindPresetJoint(preset, right.c_str()))
            m_couples.append(joint.label, right);
    }
    m_pointsNumber->SetValue(static_cast<std::int32_t>(m_couples.size()));
    if (m_referencePoint)
        m_referencePoint->SetValue(gesture::CentreJoint(preset));
}

void C3DSymmetryIndex::RegisterPointsList()
{
    std::vector<std::string> items = m_couples.labels();
    if (items.empty())
        items.push_back(kEmptyListItem);
    RegisterParameter(ComboInfo(kPointsList, kPointsListName, kPointsListDescription, items).run_time(false));
    m_pointsList = GetParameterDatatype<IInt>(kPointsList);
    m_pointsList->SetValue(0);
}

bool C3DSymmetryIndex::ReadPointsList(bool report)
{
    IComboDatatypeLayout* combo = GetComboLayout(kPointsList);
    const std::int32_t items = combo->GetItemCount();
    m_couples.clear();
    if (items != m_pointsNumber->GetValue()) {
        if (report && m_pointsNumber->GetValue() <= 0)
            NotifyError("The list of joint couples is empty: there is no symmetry to measure.\n");
        else if (report)
            NotifyError("The list shows %d joint couples where Points Number counts %d.\n", items,
                        m_pointsNumber->GetValue());
        return false;
    }
    for (std::int32_t i = 0; i < items; ++i) {
        const char* text = combo->GetItem(i);
        if (!m_couples.append_unique(text ? text : "")) {
            NotifyError("%s", kDuplicateFound);
            m_couples.clear();
            return false;
        }
    }
    return true;
}

bool C3DSymmetryIndex::AddJointCouple()
{
    const std::string left = m_newNameLeft->GetValue();
    const std::string right = m_newNameRight->GetValue();
    if (left.empty() || right.empty())
        return false;
    if (m_couples.has_couple(left, right)) {
        NotifyWarning(kCoupleExists, left.c_str(), right.c_str());
        return false;
    }
    if (m_pointsNumber->GetValue() == 0)
        m_couples.clear();
    m_couples.append(left, right);
    RegisterPointsList();
    m_pointsNumber->SetValue(m_pointsNumber->GetValue() + 1);
    return true;
}

bool C3DSymmetryIndex::DeleteJointCouple()
{
    const std::int32_t selected = m_pointsList->GetValue();
    if (m_pointsNumber->GetValue() <= 0 || selected < 0 || static_cast<std::size_t>(selected) >= m_couples.size())
        return false;
    if (m_inputType->GetValue() != gesture::CustomLabels)
        m_inputType->SetValue(gesture::CustomLabels);
    m_couples.erase(static_cast<std::size_t>(selected));
    RegisterPointsList();
    m_pointsNumber->SetValue(m_pointsNumber->GetValue() - 1);
    FireSignatureChanged();
    return true;
}

bool C3DSymmetryIndex::LoadJointCouples()
{
    // A regular file only: a FIFO is not waited on, a folder or a device refused.
    std::FILE* file = tqc::OpenRegularFileStream(m_fileName->GetValue());
    if (!file) {
        NotifyFileFailure(*this, kOpenFailed, m_fileName->GetValue());
        return false;
    }
    int count = 0;
    const gesture::CoupleFileRead read = gesture::ReadCoupleList(file, m_couples, count);
    std::fclose(file);
    if (count > 0) {
        m_pointsNumber->SetValue(count);
        if (m_inputType->GetValue() != gesture::CustomLabels)
            m_inputType->SetValue(gesture::CustomLabels);
    }
    if (read == gesture::CoupleFileRead::kDuplicate) {
        NotifyError("%s", kDuplicateFound);
        return false;
    }
    RegisterPointsList();
    return true;
}

void C3DSymmetryIndex::SaveJointCouples()
{
    const std::string name = m_fileName->GetValue();
    if (name.empty())
        return;
    // Written beside the file and put in its place once whole: a failed save
    // leaves the file as it was.
    const bool saved = tqc::ReplaceFileThrough(name.c_str(), [&](const CTQString& temporary) {
        std::FILE* file = std::fopen(temporary.GetString(), "wb");
        if (!file)
            return false;
        const bool written = gesture::WriteCoupleList(file, m_couples) == 0;
        return std::fclose(file) == 0 && written;
    });
    if (!saved) {
        NotifyFileFailure(*this, kOpenFailed, name);
        return;
    }
    NotifyDebug(kDataSaved, name.c_str());
}

void C3DSymmetryIndex::ClearNameField(const char* id, IString*& field)
{
    field = GetParameterDatatype<IString>(id);
    field->SetValue("");
    NotifyParameterValueChanged(id, field);
}

void C3DSymmetryIndex::DeclareReferencePoint(std::int32_t type)
{
    m_referencePoint = nullptr;
    if (type == kByLabel) {
        RegisterParameter(ReferencePointInfo().type_catalog_id("kernel").type_class_id("string"));
        m_referencePoint = GetParameterDatatype<IString>(kReferencePoint);
        m_referencePoint->SetValue(kDeclaredReference);
    } else if (type == kByBarycenter) {
        RemoveParameter(kReferencePoint);
    } else if (type == kByPoint) {
        RegisterParameter(ReferencePointInfo().type_catalog_id(kPointCatalog).type_class_id(kPointClass));
        GetParameterDatatype<IGeometricPoint3DDouble>(kReferencePoint)->SetPoint(0.0, 0.0, 0.0);
    }
}

void C3DSymmetryIndex::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kOutputType) {
            Signature().RemoveOutput(kOutput);
            DeclareOutput(m_outputType->GetValue() == kComponents,
                          "An evaluation of the simmetry of the provided set of points");
            FireSignatureChanged();
        } else if (id == kInputType) {
            m_couples.clear();
            m_pointsNumber->SetValue(0);
            ApplyLabelPreset();
            RegisterPointsList();
            FireSignatureChanged();
        } else if (id == kAddPoint) {
            const std::string left = m_newNameLeft->GetValue();
            const std::string right = m_newNameRight->GetValue();
            if (AddJointCouple()) {
                NotifyDebug(kCoupleAdded, left.c_str(), right.c_str());
                if (m_inputType->GetValue() != gesture::CustomLabels)
                    m_inputType->SetValue(gesture::CustomLabels);
                m_newNameLeft->SetValue("");
                m_newNameRight->SetValue("");
                FireSignatureChanged();
            } else {
                ClearNameField(kNewNameLeft, m_newNameLeft);
                ClearNameField(kNewNameRight, m_newNameRight);
            }
        } else if (id == kDeletePoint) {
            const std::int32_t selected = m_pointsList->GetValue();
            if (selected >= 0 && static_cast<std::size_t>(selected) < m_couples.size()) {
                const std::string label = m_couples.label(static_cast<std::size_t>(selected));
                if (DeleteJointCouple())
                    NotifyDebug(kCoupleDeleted, label.c_str());
            }
        } else if (id == kLoadFromFile) {
            if (m_fileName->GetValue()[0] != '\0') {
                if (!LoadJointCouples()) {
                    m_couples.clear();
                    m_pointsNumber->SetValue(0);
                    ApplyLabelPreset();
                    RegisterPointsList();
                }
                FireSignatureChanged();
            }
        } else if (id == kNewNameLeft || id == kNewNameRight) {
            IString*& field = id == kNewNameLeft ? m_newNameLeft : m_newNameRight;
            field = GetParameterDatatype<IString>(id.c_str());
            if (std::strpbrk(field->GetValue(), " /")) {
                NotifyError("%s", kBadName);
                ClearNameField(id.c_str(), field);
            }
        } else if (id == kSaveToFile) {
            SaveJointCouples();
        } else if (id == kReferenceType) {
            DeclareReferencePoint(m_referenceType->GetValue());
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool C3DSymmetryIndex::OnInit()
{
    try {
        m_outputIndex = nullptr;
        m_outputComponents = nullptr;
        if (m_outputType->GetValue() == kComponents)
            m_outputComponents = GetOutputDatatype<IGeometricPoint3DDouble>(kOutput);
        else
            m_outputIndex = GetOutputDatatype<IDouble>(kOutput);
        m_input = GetInputDatatype<ILabelledSet>(kInput);
        counted<IDatatype> working = NewDatatype<IDatatype>("base", kSet3DClass);
        m_working = CheckCastResult(dynamic_cast<ILabelledSet*>(working.get()));
        m_workingDatatype = working;
        return ReadPointsList(true);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    return false;
}

double C3DSymmetryIndex::Aggregate(const std::vector<double>& ratios, const std::vector<double>& weights) const
{
    if (ratios.empty())
        return 0.0;
    switch (m_algorithm->GetValue()) {
    case kMin: {
        double least = kMinStart;
        for (double q : ratios)
            if (q < least)
                least = q;
        return least;
    }
    case kMax: {
        double most = kMaxStart;
        for (double q : ratios)
            if (q > most)
                most = q;
        return most;
    }
    case kWeightedMean: {
        double weighted = 0.0, total = 0.0;
        for (std::size_t i = 0; i < ratios.size(); ++i) {
            weighted += ratios[i] * weights[i];
            total += weights[i];
        }
        return weighted / total;
    }
    default: {
        double sum = 0.0;
        for (double q : ratios)
            sum += q;
        return sum / static_cast<double>(ratios.size());
    }
    }
}

bool C3DSymmetryIndex::OnExecute()
{
    try {
        for (int axis = 0; axis < 3; ++axis) {
            m_ratios[axis].clear();
            m_weights[axis].clear();
        }
        m_allRatios.clear();
        m_allWeights.clear();
        m_working->CopyFrom(m_input);
        ILabelledSet& set = *m_working;

        if (m_referenceType->GetValue() == kByLabel && m_referencePoint &&
            set.Contains(m_referencePoint->GetValue())) {
            const IGeometricPoint3DDouble* r = Joint(set, m_referencePoint->GetValue());
            const double rx = r->GetX(), ry = r->GetY(), rz = r->GetZ();
            CheckCastResult(dynamic_cast<I3DTranslate_T<double>*>(m_working))->Translate(-rx, -ry, -rz);
        }

        const auto compared = [&set](std::size_t i, const gesture::JointCouples& couples) {
            return set.Contains(couples.left(i).c_str()) && set.Contains(couples.right(i).c_str());
        };
        if (m_normalize->GetValue())
            for (std::size_t i = 0; i < m_couples.size(); ++i)
                if (compared(i, m_couples)) {
                    ToUnitDistance(*Joint(set, m_couples.left(i)));
                    ToUnitDistance(*Joint(set, m_couples.right(i)));
                }

        const bool sideTest = m_indexType->GetValue() == kSymmetry;
        for (std::size_t i = 0; i < m_couples.size(); ++i) {
            if (!compared(i, m_couples))
                continue;
            const IGeometricPoint3DDouble& left = *Joint(set, m_couples.left(i));
            const IGeometricPoint3DDouble& right = *Joint(set, m_couples.right(i));
            for (int axis = 0; axis < 3; ++axis) {
                const double a = Coordinate(left, axis), b = Coordinate(right, axis);
                double w = std::fabs(a), q = std::fabs(b) / std::fabs(a);
                if (std::fabs(b) > std::fabs(a)) {
                    w = std::fabs(b);
                    q = std::fabs(a) / std::fabs(b);
                }
                if (sideTest) {
                    const bool opposite = (a > 0.0) != (b > 0.0);
                    if (axis == 0 ? !opposite : opposite)
                        q = 0.0;
                }
                m_ratios[axis].push_back(q);
                m_weights[axis].push_back(w);
                m_allRatios.push_back(q);
                m_allWeights.push_back(w);
            }
        }

        if (m_outputComponents) {
            m_outputComponents->SetPoint(Aggregate(m_ratios[0], m_weights[0]), Aggregate(m_ratios[1], m_weights[1]),
                                         Aggregate(m_ratios[2], m_weights[2]));
            Stamp(m_outputComponents);
        } else if (m_outputIndex) {
            m_outputIndex->SetValue(Aggregate(m_allRatios, m_allWeights));
            Stamp(m_outputIndex);
        }
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

void C3DSymmetryIndex::OnDone()
{
    for (int axis = 0; axis < 3; ++axis) {
        m_ratios[axis].clear();
        m_weights[axis].clear();
    }
    m_input = nullptr;
    m_outputIndex = nullptr;
    m_outputComponents = nullptr;
}

}  // namespace Qev
