#pragma once
// The scalar graph of values against their presentation time: the last
// "visible_duration" of each input along X in seconds from the start of the
// run, and up to "invisible_duration" more kept for the Y autoscale. The time
// axis follows the patch clock: a series that gets no value is continued as a
// step to the present at every execution; a value stamped later than the
// clock waits right of the visible range until the clock reaches it.
//
// Parameters: visible_duration "Visible Duration" (time, 10 s; above 0),
//             invisible_duration "Invisible Duration" (time, 10 s; 0 or
//             more), then the X axis mode and the wrap marker
//             (scalar_history_graph.h), then the scalar base's
#include <cstdint>
#include <deque>
#include <vector>

#include "catalogs/graphs/scalar_history_graph.h"

namespace Qev {

class CScalarValueVsTime : public CScalarHistoryGraph {
public:
    static constexpr TIME kDefaultVisibleDuration = 100000000;    // 10 s
    static constexpr TIME kDefaultInvisibleDuration = 100000000;  // 10 s
    static constexpr double kTicksPerSecond = 10000000.0;

    explicit CScalarValueVsTime(const OBJECT_CREATIONCTX* context) : CScalarHistoryGraph(context) {}

    TIME StartTime() const { return m_start_time; }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnDone() override;
    void Reset() override;
    void AddSample(std::int32_t index, IDouble* value) override;

private:
    struct Record {
        TIME time;
        double value;
    };
    TIME VisibleDuration() const;
    TIME InvisibleDuration() const;

    counted<ITime> m_visible_duration, m_invisible_duration;
    std::vector<std::vector<Record>> m_pending;
    // When each point of the overwritten strokes of Wrap Around was written.
    std::vector<std::deque<TIME>> m_overwritten_times;
    TIME m_start_time = 0;
    TIME m_x_origin = 0;
    TIME m_x_end = 0;
    TIME m_invisible_origin = 0;
};

}  // namespace Qev
