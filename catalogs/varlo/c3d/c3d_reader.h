#pragma once
// QualisysC3DReader ("QualisysC3DReader"): plays the 3D marker trajectories
// of a C3D file (c3d_file.h), one frame per execution, as two labelled sets:
// the points with a label (every blank of the label removed) and those
// without ("Unidentified_%02d", the point's index in its frame).
//
// Pins and parameters: those of every motion-capture reader
// (readers/mocap_reader.h), file filter "C3D files (*.C3D)|*.C3D||".
//
// The file is opened at the first execution after Init or after a change of
// file_name; one that cannot be opened ("Can't open this file!\n") or is no
// C3D file ("This file is not a C3D file.") is told once and the reader
// emits nothing until the next Init or file name. Time and Polling build the
// time map of the frames from the frame rate (trunc of k / rate seconds in
// ticks, computed in single floats); Time emits the frame nearest the input
// time (a tie to the earlier one). Past the end of the file, by eof_mode:
//
//   Bang     Loop: frame 0 (the counter to 1); Pause: the last frame;
//            Stop: frame counter mod (N - 1), the counter kept (a file of
//            one frame: frame 0); NoOutput: nothing
//   Line     Loop: ((v mod N) + N) mod N; Stop: the last frame; Pause: frame
//            0 below the start, the last frame past the end; NoOutput: nothing
//   Time     Loop: the frame as far from the start (past the end) or from the
//            end (before the start) as the input is, modulo the map; Stop:
//            the first frame; Pause: the first or the last; NoOutput: nothing
//   Polling  Loop: frame 0 again (the map cursor back to its start); Stop:
//            frame 0, every time; Pause: the last frame; NoOutput: nothing
//
// Frames that the file does not hold whole, though its header counts them,
// are past the end.
#include <cstdint>
#include <vector>

#include "catalogs/varlo/c3d/c3d_file.h"
#include "catalogs/varlo/readers/mocap_reader.h"

namespace Qev {

class CQualisysC3DReader final : public CMocapFileReader {
public:
    explicit CQualisysC3DReader(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnReadModeChanged() override;
    void OnFileNameChanged() override;

private:
    void OpenFile();
    void BuildTimeMap();
    // The frame the execution emits, or -1 for none.
    std::int64_t ChooseFrame(std::int64_t n);
    std::int64_t TimeFrame(TIME t, std::int64_t n);
    // The frame of the map entry nearest the time (a tie to the earlier one).
    std::int64_t NearestFrame(TIME t) const;
    void Emit(std::int64_t frame);

    varlo::C3DFile m_file;
    bool m_reloadPending = true;
    // The next frame of Bang and Polling.
    std::int64_t m_counter = 0;
    // The points of a frame, and each set's share of them.
    std::vector<double> m_xyz;
    std::vector<std::size_t> m_identifiedPoints;
    std::vector<std::size_t> m_unidentifiedPoints;
    std::vector<double> m_identifiedXyz;
    std::vector<double> m_unidentifiedXyz;
};

}  // namespace Qev
