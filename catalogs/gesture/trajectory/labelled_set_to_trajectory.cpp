#include "catalogs/gesture/trajectory/labelled_set_to_trajectory.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/ILabelledSet.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

using namespace gesture;
namespace kinds = trajectory_kinds;
using FromSets = CGeomLabeledSetTrajectoryGeneratorFromPointsImpl;
using Worker = CGeomLabeledSetTrajectoryGeneratorFromPointsBaseImpl;

constexpr const char* kIntSet = "graphic_labeled_set_2d_int";
constexpr const char* kDoubleSet = "graphic_labeled_set_2d_double";

// The labelled-set class of both pins, a kind index.
constexpr std::array<const char*, kinds::kKindCount> kSetClassIDs = {kIntSet, kDoubleSet, kIntSet,
                                                                      kDoubleSet, kIntSet, kDoubleSet};

// The set's labels with their items (lent), in the set's order.
std::vector<std::pair<std::string, IDatatype*>> ItemsOf(ILabelledSet& set)
{
    std::vector<std::pair<std::string, IDatatype*>> items;
    const counted<ILabelledSet::iterator_type> end(set.End());
    for (counted<ILabelledSet::iterator_type> at(set.Begin()); !at->IsEqual(end.get()); at->Next())
        items.emplace_back(at->GetLabel(), at->Get());
    return items;
}

// K is the kind of the trajectories made: a graphic 2D kind or a 3D one.
template <class K>
class CGeomLabeledSetTrajectoryGeneratorFromPointsBaseImpl_T : public Worker {
public:
    using Worker::Worker;

    bool Init() override
    {
        try {
            FromSets& block = Owner();
            m_reset = false;
            m_input.reset(block.Input<ILabelledSet>(FromSets::kInputPoint));
            m_output.reset(block.Output<ILabelledSet>(FromSets::kOutputTrajectory));
            if (!m_input || !m_output)
                throw CCastExceptionImpl();
            counted<typename K::Trajectory> prototype = CreateDatatypeAs<typename K::Trajectory>(
                block.GetKernelServices(), trajectory_interface_ids::kCatalog, K::kTrajectoryClass);
            if (!prototype)
                throw CCastExceptionImpl();
            trajectory_source::Configure<K>(block, *prototype);
            m_prototype = std::move(prototype);
            m_rebuild = true;
            return true;
        } catch (const IException& e) {
            Owner().PostDebug(e);
            return false;
        }
    }

    bool Execute() override
    {
        FromSets& block = Owner();
        try {
            if (m_reset) {
                for (typename K::Trajectory* trajectory : Trajectories())
                    trajectory->Clear();
                m_output->SetCreationTime(block.ClockTime());
                m_reset = false;
                return true;
            }
            if (m_input->IsEmpty()) {
                m_rebuild = true;
                return true;
            }
            const auto items = ItemsOf(*m_input);
            if (m_rebuild) {
                m_output->Clear();
                for (const auto& [label, item] : items)
                    m_output->SetItem(NewTrajectory().get(), label.c_str());
                m_rebuild = false;
            }
            for (const auto& [label, item] : items) {
                auto* point = dynamic_cast<typename K::Point*>(item);
                if (!point)
                    continue;
                if (m_output->Contains(label.c_str())) {
                    if (auto* trajectory = dynamic_cast<typename K::Trajectory*>(m_output->GetItem(label.c_str())))
                        trajectory->AddPoint(point);
                    continue;
                }
                counted<typename K::Trajectory> made = NewTrajectory();
                made->AddPoint(point);
                m_output->SetItem(made.get(), label.c_str());
            }
            for (const auto& [label, item] : ItemsOf(*m_output))
                if (!m_input->Contains(label.c_str()))
                    m_output->Remove(label.c_str());
            m_output->SetCreationTime(block.ClockTime());
        } catch (const IException& e) {
            block.PostDebug(e);
        }
        return true;
    }

    void Done() override
    {
        m_prototype.reset();
        m_output.reset();
        m_input.reset();
    }

    void OnChangedParameter(const char* id) override
    {
        if (!m_prototype)
            return;
        const std::string changed = id;
        if (changed == FromSets::kReset) {
            m_reset = true;
            return;
        }
        try {
            trajectory_source::ApplyChange<K>(Owner(), *m_prototype, changed);
            for (typename K::Trajectory* trajectory : Trajectories())
                trajectory_source::ApplyChange<K>(Owner(), *trajectory, changed);
        } catch (const CLogicExceptionImpl& e) {
            Owner().PostError(e.GetDescription());
        }
    }

private:
    FromSets& Owner() const { return static_cast<FromSets&>(this->Block()); }

    // The output's trajectories of the kind (lent).
    std::vector<typename K::Trajectory*> Trajectories() const
    {
        std::vector<typename K::Trajectory*> trajectories;
        for (const auto& [label, item] : ItemsOf(*m_output))
            if (auto* trajectory = dynamic_cast<typename K::Trajectory*>(item))
                trajectories.push_back(trajectory);
        return trajectories;
    }
    // A copy of the prototype.
    counted<typename K::Trajectory> NewTrajectory() const
    {
        counted<IDatatype> copy = Owner().CloneOf(m_prototype.get());
        auto* trajectory = dynamic_cast<typename K::Trajectory*>(copy.get());
        if (!trajectory)
            throw CCastExceptionImpl();
        return counted<typename K::Trajectory>(trajectory);
    }

    bool m_rebuild = true;
    bool m_reset = false;
    counted<ILabelledSet> m_input;
    counted<ILabelledSet> m_output;
    counted<typename K::Trajectory> m_prototype;
};

template <class K>
using Typed = CGeomLabeledSetTrajectoryGeneratorFromPointsBaseImpl_T<K>;

// The worker a kind index: the graphic kinds for the 2D rows, geometric or not.
constexpr WorkerTable<Worker> kWorkers = {
    &trajectory_detail::NewWorker<Worker, Typed<kinds::IntGraphic2D>>,
    &trajectory_detail::NewWorker<Worker, Typed<kinds::DoubleGraphic2D>>,
    &trajectory_detail::NewWorker<Worker, Typed<kinds::IntGraphic2D>>,
    &trajectory_detail::NewWorker<Worker, Typed<kinds::DoubleGraphic2D>>,
    &trajectory_detail::NewWorker<Worker, Typed<kinds::IntGeometric3D>>,
    &trajectory_detail::NewWorker<Worker, Typed<kinds::DoubleGeometric3D>>,
};

}  // namespace

std::unique_ptr<CGeomLabeledSetTrajectoryGeneratorFromPointsBaseImpl>
CGeomLabeledSetTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(
    CGeomLabeledSetTrajectoryGeneratorFromPointsImpl& block, std::int32_t kind)
{
    if (kind < 0 || static_cast<std::size_t>(kind) >= kinds::kKindCount)
        throw CLogicExceptionImpl("CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance -- Unexpected trajectory "
                                  "type.\n");
    block.DeclarePins(static_cast<std::size_t>(kind));
    return kWorkers[static_cast<std::size_t>(kind)](block);
}

void CGeomLabeledSetTrajectoryGeneratorFromPointsImpl::DeclarePins(std::size_t kind)
{
    RegisterInput(pin_info(kInputPoint)
                      .name(IDS_FROM_POINTS_INPUT_POINT)
                      .description(IDS_FROM_POINTS_INPUT_POINT_DESCRIPTION)
                      .type_catalog_id("base")
                      .type_class_id(kSetClassIDs[kind]));
    RegisterOutput(pin_info(kOutputTrajectory)
                       .name(IDS_FROM_POINTS_OUTPUT_TRAJECTORY)
                       .description(IDS_FROM_POINTS_OUTPUT_TRAJECTORY_DESCRIPTION)
                       .type_catalog_id("base")
                       .type_class_id(kSetClassIDs[kind]));
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireBlockSignatureChanged(this, &Signature());
}

void CGeomLabeledSetTrajectoryGeneratorFromPointsImpl::InitSignature()
{
    RegisterKindParameters({IDS_TRAJECTORY_LABEL, IDS_TRAJECTORY_LABEL_DESCRIPTION, IDS_SAMPLING_RATE,
                            IDS_SAMPLING_RATE_DESCRIPTION, IDS_IS_SIZE_FIXED, IDS_IS_SIZE_FIXED_DESCRIPTION,
                            IDS_MAX_SIZE, IDS_MAX_SIZE_DESCRIPTION});
    RegisterStrokeParameters(IDS_RESET, IDS_RESET_DESCRIPTION, true);
    TakeSourceParameters();
    MakeWorker();
}

void CGeomLabeledSetTrajectoryGeneratorFromPointsImpl::CheckSignature()
{
    TakeSourceParameters();
    MakeWorker();
}

void CGeomLabeledSetTrajectoryGeneratorFromPointsImpl::MakeWorker()
{
    // The worker there was goes first: a kind that is none leaves none.
    ReplaceWorker(nullptr);
    ReplaceWorker(CGeomLabeledSetTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(*this, Kind()));
}

void CGeomLabeledSetTrajectoryGeneratorFromPointsImpl::DoneSignature() { ReleaseSourceParameters(); }

void CGeomLabeledSetTrajectoryGeneratorFromPointsImpl::OnChangedParameter(const std::string& id)
{
    ChangeSourceParameter(id, [this] { MakeWorker(); });
}

}  // namespace Qev
