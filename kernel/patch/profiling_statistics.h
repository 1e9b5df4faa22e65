#pragma once
// The statistics of an object's profiling infos without the infos: the engine
// times every phase of every block of a run, while the infos themselves are
// asked for only by the few who read them (reports, hosts). A profiler that
// can keep the statistics of the infos it was told about (declared) before it
// makes them offers this beside the patch model's profiler interface.
#include "qev/IProfiler.h"

namespace Qev {

class profiling_statistics_values;

class IProfilingStatisticsSource {
public:
    // The statistics of the object's info of that class id and name, the
    // same that the info's GetStatistics gives once the info is made (it is
    // made now when the profiler cannot keep its statistics without it); lent
    // without a reference, null when the class is unknown.
    virtual IProfilingStatistics* GetProfilingStatistics(IObject* object, const char* className,
                                                         const char* infoName) = 0;
    // What statistics that this source gave count, for the engine to join
    // the accumulators of its run to (see profiling_statistics_values); lent
    // for as long as the statistics live. Null when the source cannot say.
    virtual profiling_statistics_values* GetStatisticsValues(IProfilingStatistics* statistics)
    {
        static_cast<void>(statistics);
        return nullptr;
    }

protected:
    ~IProfilingStatisticsSource() = default;
};

}  // namespace Qev
