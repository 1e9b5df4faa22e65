#include "catalogs/varlo/c3d/c3d_reader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include "sdk/block_files.h"

namespace Qev {

using namespace varlo;

namespace {

constexpr ReaderTraits kC3DTraits{"C3D files (*.C3D)|*.C3D||", false, false};
constexpr float kTicksPerSecond = 10'000'000.0f;

void Gather(const std::vector<double>& xyz, const std::vector<std::size_t>& points, std::vector<double>& into)
{
    for (std::size_t k = 0; k < points.size(); ++k)
        std::memcpy(&into[3 * k], &xyz[3 * points[k]], 3 * sizeof(double));
}

}  // namespace

CQualisysC3DReader::CQualisysC3DReader(const OBJECT_CREATIONCTX* context) : CMocapFileReader(context, kC3DTraits) {}

void CQualisysC3DReader::InitSignature()
{
    DeclareCommonOutputs();
    DeclareCommonParameters();
}

void CQualisysC3DReader::CheckSignature() { LookUpCommonPins(); }

void CQualisysC3DReader::OnReadModeChanged() { m_file.Close(); }

void CQualisysC3DReader::OnFileNameChanged()
{
    m_file.Close();
    m_reloadPending = true;
}

bool CQualisysC3DReader::OnInit()
{
    BindCommonPins();
    m_reloadPending = true;
    // Polling: a time map from the last load lets the file's own times
    // drive the reader from the patch's start; without one the clock ticks
    // do until the first execution builds it. No other mode is activated
    // by either.
    const bool polling = Mode() == kPolling;
    ActivateOnClockTicks(polling && m_timeMap.Empty());
    ActivateOnPatchStart(polling && !m_timeMap.Empty());
    return true;
}

void CQualisysC3DReader::OnDone()
{
    m_file.Close();
    ReleaseCommonPins();
}

void CQualisysC3DReader::OpenFile()
{
    m_identifiedPoints.clear();
    m_unidentifiedPoints.clear();
    m_identified.SetLabels({});
    m_unidentified.SetLabels({});
    switch (m_file.Open(FileName())) {
    case C3DOpenResult::kCannotOpen: NotifyFileFailure(*this, "Can't open this file!\n", FileName()); return;
    case C3DOpenResult::kNotC3D: NotifyError("%s", "This file is not a C3D file."); return;
    case C3DOpenResult::kOpened: break;
    }
    std::vector<std::string> identified, unidentified;
    const std::vector<std::string>& labels = m_file.PointLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i].empty()) {
            identified.push_back(labels[i]);
            m_identifiedPoints.push_back(i);
        } else {
            unidentified.push_back(UnidentifiedLabel(static_cast<std::int64_t>(i)));
            m_unidentifiedPoints.push_back(i);
        }
    }
    m_identified.SetLabels(std::move(identified));
    m_unidentified.SetLabels(std::move(unidentified));
    m_xyz.assign(3 * labels.size(), 0.0);
    m_identifiedXyz.assign(3 * m_identifiedPoints.size(), 0.0);
    m_unidentifiedXyz.assign(3 * m_unidentifiedPoints.size(), 0.0);
    if (Mode() == kTime || Mode() == kPolling)
        BuildTimeMap();
    m_counter = 0;
    ResetPolling();
}

void CQualisysC3DReader::BuildTimeMap()
{
    m_timeMap.Clear();
    const float rate = m_file.Header().frameRate;
    for (std::int64_t k = 0; k < m_file.FrameCount(); ++k) {
        const std::optional<TIME> key = C3DFrameTimeKey(rate, k);
        if (!key) {
            // A rate that gives no times: the file has none.
            m_timeMap.Clear();
            return;
        }
        m_timeMap.Add(*key, k);
    }
}

bool CQualisysC3DReader::OnExecute()
{
    if (m_reloadPending) {
        m_reloadPending = false;
        OpenFile();
    }
    if (!m_file.IsOpen())
        return true;
    const std::int64_t n = m_file.FrameCount();
    if (n == 0)
        return true;
    if (Mode() == kPolling)
        PollingStep(m_counter, m_timeMap.Size());
    const std::int64_t frame = ChooseFrame(n);
    if (frame >= 0)
        Emit(frame);
    return true;
}

std::int64_t CQualisysC3DReader::ChooseFrame(std::int64_t n)
{
    const std::int32_t eof = EofMode();
    switch (Mode()) {
    case kBang:
        if (m_counter >= 0 && m_counter < n)
            return m_counter++;
        switch (eof) {
        case kLoop: m_counter = 1; return 0;
        case kPause: return n - 1;
        case kStop: return n == 1 ? 0 : m_counter % (n - 1);
        default: return -1;
        }
    case kLine: {
        const std::int64_t v = InputInt();
        if (v >= 0 && v < n)
            return v;
        switch (eof) {
        case kLoop: return ((v % n) + n) % n;
        case kStop: return n - 1;
        case kPause: return v < 0 ? 0 : n - 1;
        default: return -1;
        }
    }
    case kTime: return TimeFrame(InputTime(), n);
    case kPolling:
        if (m_counter < n)
            return m_counter++;
        switch (eof) {
        case kLoop:
            m_counter = 1;
            RestartPolling();
            return 0;
        case kStop: return 0;
        case kPause: return n - 1;
        default: return -1;
        }
    default: return -1;
    }
}

std::int64_t CQualisysC3DReader::TimeFrame(TIME t, std::int64_t n)
{
    if (m_timeMap.Empty())
        return -1;
    const float s = static_cast<float>(t) / kTicksPerSecond;
    const float first = static_cast<float>(m_timeMap.Front().first) / kTicksPerSecond;
    const float last = static_cast<float>(m_timeMap.Back().first) / kTicksPerSecond;
    if (first <= s && s <= last)
        return NearestFrame(static_cast<TIME>(s * kTicksPerSecond));
    switch (EofMode()) {
    case kLoop: {
        const std::int64_t entries = m_timeMap.Size();
        if (entries <= 1)
            return NearestFrame(0);
        const float period = 1.0f / m_file.Header().frameRate;
        const float steps = std::floor(std::fabs(s - first) / period + 0.5f);
        const auto k = static_cast<std::int64_t>(std::fmod(static_cast<double>(steps), static_cast<double>(entries)));
        // Before the start, k frames back from the first (the first itself
        // at k = 0, the last at k = 1): the last frame has its time too.
        const std::int64_t j = s < first ? (entries - k) % entries : k;
        return NearestFrame(static_cast<TIME>(period * kTicksPerSecond * static_cast<float>(j)) +
                            m_timeMap.Front().first);
    }
    case kStop: return NearestFrame(0);
    case kPause: return s < first ? 0 : n - 1;
    default: return -1;
    }
}

std::int64_t CQualisysC3DReader::NearestFrame(TIME t) const
{
    const std::int64_t at = m_timeMap.LowerBound(t);
    if (at == m_timeMap.Size())
        return m_timeMap.Back().second;
    if (at == 0)
        return m_timeMap.Front().second;
    const float before = std::fabs(static_cast<float>(t - m_timeMap.At(at - 1).first));
    const float after = std::fabs(static_cast<float>(t - m_timeMap.At(at).first));
    return before <= after ? m_timeMap.At(at - 1).second : m_timeMap.At(at).second;
}

void CQualisysC3DReader::Emit(std::int64_t frame)
{
    if (!m_file.ReadFrame(frame, m_xyz.data()))
        return;
    Gather(m_xyz, m_identifiedPoints, m_identifiedXyz);
    Gather(m_xyz, m_unidentifiedPoints, m_unidentifiedXyz);
    m_identified.Write(m_identifiedXyz.data());
    m_unidentified.Write(m_unidentifiedXyz.data());
    StampSets();
}

}  // namespace Qev
