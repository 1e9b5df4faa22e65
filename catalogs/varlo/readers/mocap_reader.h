#pragma once
// The base of the motion-capture file readers (the C3D reader and the two
// Qualisys TSV readers): the contract they share.
//
// Outputs:    output_labelled_set, output__unidentify_labelled_set (base
//             base_geometric_labelled_set_3d_double: the labelled markers,
//             and those without a label)
// Input:      input_read, by read_mode: Bang a trigger ("InputClock"), Line
//             an int ("InputLine"), Time a time ("InputTime"), Frame an int
//             ("InputFrame"); none in Polling
// Parameters: file_name (string, open-file layout with the reader's filter;
//             empty), read_mode (combo Bang, Line, Time, Polling, and Frame
//             where the reader has it; 3, Polling; design time only),
//             eof_mode (combo Loop, Stop, Pause, NoOutput; 0, Loop)
//
// A change of read_mode replaces input_read (one signature change each);
// the reader's Part of each execution chooses the record by mode and eof mode.
// In Polling mode the reader asks the engine for its next activation after
// the time between the record emitted and the next one of the file's time
// map, so that the file plays at its recorded pace. A time map of no step (a
// file whose frames all share one time) gives no next activation: the
// reader idles after its first record and says so once ("The frames of the
// file share one time: polling waits.\n", a warning), instead of asking to
// run again at once for ever.
#include <cstdint>
#include <string>

#include "catalogs/varlo/readers/labelled_points_output.h"
#include "catalogs/varlo/readers/reader_times.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

namespace varlo {

enum ReadMode : std::int32_t { kBang = 0, kLine = 1, kTime = 2, kPolling = 3, kFrame = 4 };
enum EofMode : std::int32_t { kLoop = 0, kStop = 1, kPause = 2, kNoOutput = 3 };

inline constexpr std::int32_t kDefaultReadMode = kPolling;
inline constexpr std::int32_t kDefaultEofMode = kLoop;

inline constexpr const char* kFileName = "file_name";
inline constexpr const char* kReadMode = "read_mode";
inline constexpr const char* kEofMode = "eof_mode";
inline constexpr const char* kInputRead = "input_read";
inline constexpr const char* kIdentifiedOutput = "output_labelled_set";
inline constexpr const char* kUnidentifiedOutput = "output__unidentify_labelled_set";

// What tells the readers apart in the shared contract.
struct ReaderTraits {
    const char* fileFilter;
    // The 3D TSV reader's fifth mode, Frame.
    bool frameMode;
    // The TSV readers' text of eof_mode, which says that Loop works in
    // Polling mode only.
    bool tsvEofText;
};

// "Unidentified_%02d" for the marker of that index in its record.
std::string UnidentifiedLabel(std::int64_t index);

}  // namespace varlo

class CMocapFileReader : public CCatalogBlock {
public:
    CMocapFileReader(const OBJECT_CREATIONCTX* context, const varlo::ReaderTraits& traits);

protected:
    // InitSignature's parts, in the order each reader declares them.
    void DeclareCommonOutputs();
    // file_name, read_mode and eof_mode, one after the other.
    void DeclareCommonParameters();
    void DeclareFileName();
    void DeclareReadMode();
    void DeclareEofMode();
    // CheckSignature's: the parameters bound, the outputs looked up, and
    // input_read when the mode has one.
    void LookUpCommonPins();
    void DoneSignature() override;
    // After a stored signature was refused and declared afresh with its
    // values: the input pin of the restored mode.
    void RestoreParameterValues(IBlockSignature* stored) override;
    void OnChangedParameter(const std::string& id) override;

    // What a reader does when the mode or the file name changes (before the
    // pin is replaced).
    virtual void OnReadModeChanged() {}
    virtual void OnFileNameChanged() {}

    // Init's common steps: the mode cached, the input and outputs bound.
    void BindCommonPins();
    void ReleaseCommonPins();

    std::int32_t Mode() const { return m_mode; }
    std::int32_t EofMode() const { return m_eofMode ? m_eofMode->GetValue() : varlo::kLoop; }
    std::string FileName() const { return m_fileName ? m_fileName->GetValue() : std::string(); }
    // The input's value in Line and Frame modes, and in Time mode; the cast
    // exception when the input is not of the mode's type.
    std::int32_t InputInt() const;
    TIME InputTime() const;

    // Polling: the kernel events that activate the reader.
    void ActivateOnClockTicks(bool on);
    void ActivateOnPatchStart(bool on);
    // The self-scheduling step of each Polling execution, over `n` entries
    // (of the time map, or the records): the cursor moves on while
    // counter + 1 < n, and the next activation is asked for after the delay.
    void PollingStep(std::int64_t counter, std::int64_t n);
    // The cursor back to the first entry (a Loop that starts again, a load).
    void RestartPolling() { m_cursor = 0; }
    void ResetPolling()
    {
        m_cursor = 0;
        m_delay = 0;
        m_idleTold = false;
    }

    // Stamps each set whose reader has labels of that kind.
    void StampSets();

    varlo::TimeMap m_timeMap;
    varlo::LabelledPointsOutput m_identified;
    varlo::LabelledPointsOutput m_unidentified;

private:
    void DeclareInput();
    void RequestActivationAfter(TIME delay);

    const varlo::ReaderTraits m_traits;
    IString* m_fileName = nullptr;
    IInt* m_readMode = nullptr;
    IInt* m_eofMode = nullptr;
    std::int32_t m_mode = varlo::kDefaultReadMode;
    IDatatype* m_input = nullptr;
    IInt* m_inputInt = nullptr;
    ITime* m_inputTime = nullptr;
    // Polling: the time-map entry of the record emitted last, and the delay
    // to the next activation.
    std::int64_t m_cursor = 0;
    TIME m_delay = 0;
    bool m_idleTold = false;
};

}  // namespace Qev
