#pragma once
// The common base of the trajectory blocks of the gesture module: a block
// that binds, at Init, a typed worker for the kind of trajectory it meets
// (trajectory_kinds.h) and forwards its executions to it.
//
// - Activation: event-based, by the input "InputTrajectory" alone (or the
//   one input a block names).
// - Init: the block's OnInit builds the family's worker (BindWorker); a kernel
//   exception on the way (an input without a datatype, a class that is not a
//   trajectory, a point of another kind) is posted as an Error and Init
//   fails, the block then without a worker. The worker's own Init answers
//   for the block (its failures are posted at Debug level). A block whose
//   worker follows a kind parameter makes it with its signature instead
//   (ReplaceWorker) and keeps it from one run to the next.
// - Execute: nothing without a worker; otherwise the worker's Execute, a
//   kernel exception escaping it posted at Debug level, the outputs as they
//   were, and the execution still a success.
// - Done and destruction: the worker's Done, then it goes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

#include "catalogs/gesture/gesture_block.h"
#include "catalogs/gesture/trajectory/trajectory_kinds.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IClock.h"
#include "qev/IException.h"
#include "sdk/typed_access.h"

namespace Qev {

class CTrajectoryBlock;

// One family's worker over one kind, bound to its block's datatypes at Init.
class CTrajectoryWorker {
public:
    explicit CTrajectoryWorker(CTrajectoryBlock& block) : m_block(block) {}
    virtual ~CTrajectoryWorker() = default;
    CTrajectoryWorker(const CTrajectoryWorker&) = delete;
    CTrajectoryWorker& operator=(const CTrajectoryWorker&) = delete;

    virtual bool Init() { return false; }
    virtual bool Execute() { return false; }
    virtual void Done() {}
    virtual void OnChangedParameter(const char*) {}

protected:
    CTrajectoryBlock& Block() const { return m_block; }

private:
    CTrajectoryBlock& m_block;
};

class CTrajectoryBlock : public CGestureProcessingBlock {
public:
    static constexpr const char* kInputTrajectory = "InputTrajectory";

    // Activated by new values of `activatingInput` only (null: a block that
    // sets its activation itself).
    explicit CTrajectoryBlock(const OBJECT_CREATIONCTX* context, const char* activatingInput = kInputTrajectory)
        : CGestureProcessingBlock(context)
    {
        if (activatingInput)
            ActivateOn({activatingInput});
    }
    ~CTrajectoryBlock() override { DisposeWorker(); }

    // What workers reach of their block.
    template <class T>
    T* Input(const char* id) const
    {
        return GetInputDatatype<T>(id);
    }
    template <class T>
    T* Output(const char* id) const
    {
        return GetOutputDatatype<T>(id);
    }
    // The output's datatype becomes a new one of the class (no event).
    void RetypeOutput(const char* id, const char* catalogID, const char* classID)
    {
        Signature().SetOutputDatatype(id, catalogID, classID);
    }
    void PostDebug(const IException& e) { NotifyDebug("%s", e.GetDescription()); }
    void PostError(const char* text) { NotifyError("%s", text); }
    // The time of the clock the block was initialised with.
    TIME ClockTime() const { return GetClock()->GetTime(); }
    // A new init info of the class, as a T; a logic exception when none.
    template <class T>
    counted<T> InitInfoOf(const char* catalogID, const char* classID)
    {
        return NewInitInfo<T>(catalogID, classID);
    }
    // A new datatype of the source's class with its init info and value.
    counted<IDatatype> CloneOf(IDatatype* source) { return CloneDatatypeCounted(GetKernelServices(), source); }

protected:
    // Replaces the worker by the one `make` gives and answers its Init; a
    // kernel exception (from make too) is posted as an Error and answers
    // false, the block then without a worker.
    template <class Make>
    bool BindWorker(Make&& make)
    {
        DisposeWorker();
        try {
            m_worker = make();
            return m_worker->Init();
        } catch (const IException& e) {
            m_worker.reset();
            PostError(e.GetDescription());
            return false;
        }
    }
    CTrajectoryWorker* Worker() const { return m_worker.get(); }
    // The worker becomes `worker`, the one there was done and gone first.
    void ReplaceWorker(std::unique_ptr<CTrajectoryWorker> worker)
    {
        DisposeWorker();
        m_worker = std::move(worker);
    }

    bool OnExecute() override
    {
        if (!m_worker)
            return true;
        try {
            return m_worker->Execute();
        } catch (const IException& e) {
            PostDebug(e);
            return true;
        }
    }
    void OnDone() override { DisposeWorker(); }

private:
    void DisposeWorker()
    {
        if (!m_worker)
            return;
        m_worker->Done();
        m_worker.reset();
    }

    std::unique_ptr<CTrajectoryWorker> m_worker;
};

// A family's table: one factory a kind, in kind order, each making a new
// Typed<Kind> worker for the block (a failed allocation is the memory
// exception).
template <class Worker>
using WorkerTable = std::array<std::unique_ptr<Worker> (*)(CTrajectoryBlock&), trajectory_kinds::kKindCount>;

namespace trajectory_detail {
template <class Worker, class Typed>
std::unique_ptr<Worker> NewWorker(CTrajectoryBlock& block)
{
    try {
        return std::make_unique<Typed>(block);
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl();
    }
}
template <class Worker, template <class> class Typed, std::size_t... I>
constexpr WorkerTable<Worker> MakeWorkerTable(std::index_sequence<I...>)
{
    return {&NewWorker<Worker, Typed<std::tuple_element_t<I, trajectory_kinds::Kinds>>>...};
}
}  // namespace trajectory_detail

template <class Worker, template <class> class Typed>
constexpr WorkerTable<Worker> MakeWorkerTable()
{
    return trajectory_detail::MakeWorkerTable<Worker, Typed>(std::make_index_sequence<trajectory_kinds::kKindCount>());
}

// The family's worker for the trajectory class: the one of its kind's row, or
// the family's text as a logic exception when the class is none of the six.
template <class Worker>
std::unique_ptr<Worker> CreateKindWorker(const WorkerTable<Worker>& table, CTrajectoryBlock& block,
                                         const char* trajectoryClassID, const char* notATrajectory)
{
    const auto kind = trajectory_kinds::KindOf(trajectoryClassID ? trajectoryClassID : "");
    if (!kind)
        throw CLogicExceptionImpl("%s", notATrajectory);
    return table[*kind](block);
}

// The binding of the workers that read a trajectory into a point (GetPoint,
// RemovePoint): the input trajectory as the kind's trajectory, and
// "OutputPoint" made a point of the kind's class (no event) and taken as the
// kind's point. A kernel exception is posted at Debug level and Init fails.
// Done releases the point, then the trajectory.
template <class K, class Worker>
class CPointOutputWorker_T : public Worker {
public:
    static constexpr const char* kOutputPoint = "OutputPoint";

    using Worker::Worker;
    ~CPointOutputWorker_T() override = default;

    bool Init() override
    {
        try {
            CTrajectoryBlock& block = this->Block();
            m_trajectory.reset(block.template Input<typename K::Trajectory>(CTrajectoryBlock::kInputTrajectory));
            block.RetypeOutput(kOutputPoint, "base", K::kPointClass);
            m_point.reset(block.template Output<typename K::Point>(kOutputPoint));
            m_point->Init(nullptr);
            return true;
        } catch (const IException& e) {
            this->Block().PostDebug(e);
            return false;
        }
    }
    void Done() override
    {
        m_point.reset();
        m_trajectory.reset();
    }

protected:
    typename K::Trajectory& Trajectory() const { return *m_trajectory; }
    typename K::Point& Point() const { return *m_point; }
    // The point's creation time becomes the block's clock time.
    void StampPoint() const { m_point->SetCreationTime(this->Block().ClockTime()); }

private:
    counted<typename K::Trajectory> m_trajectory;
    counted<typename K::Point> m_point;
};

// The class id of the datatype.
inline const char* ClassIDOf(IDatatype* datatype) { return datatype->GetClass()->GetID(); }

}  // namespace Qev
