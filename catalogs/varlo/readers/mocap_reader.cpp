#include "catalogs/varlo/readers/mocap_reader.h"

#include <cstdio>
#include <vector>

#include "kernel/objects/exception_impl.h"

namespace Qev {

using namespace varlo;

namespace {

constexpr const char* kSetCatalog = "base";
constexpr const char* kSetClass = "base_geometric_labelled_set_3d_double";

constexpr const char* kReadModeText =
    "Activation mode:\r\n"
    " Bang: external clock connected to the input, is used to activate the block.\r\n"
    " On line number: external integer value connected to the input (which is interpreted as the line number of "
    "the file) is used to activate the block.\r\n"
    " On time: external time value connected to the input (which is interpreted as one of the time columns of the "
    "file) is used to activate the block.\r\n"
    " Polling: an internal signal is used to activate the block. If the file has at least one time column the "
    "signal is generated according to the offset of consecutive times. If there is no time, Qevra automatically "
    "activates the block.\r\n";
constexpr const char* kFrameModeLine =
    " On frame number: external integer value connected to the input (which is interpreted as the frame number of "
    "the file) is used to activate the block.\r\n";

constexpr const char* kEofHead = "Loop mode.\r\n";
constexpr const char* kEofLoop = " Loop: activates circular loop mode.\r\n";
constexpr const char* kEofTsvLoop =
    "It works only if ActivationMode is set to Polling mode.  Loop: activates circular loop mode.\r\n";
constexpr const char* kEofTail =
    " Stop: not implemented yet.\r\n"
    " Pause: generates the current value of file. If the input value of line or time is out of bound it generates "
    "first or last value of file.\r\n"
    " NoOutput: output is not generated.";

// The input pin of each mode: name, description and kernel class.
struct InputPin {
    const char* name;
    const char* description;
    const char* classID;
};
const InputPin* InputOf(std::int32_t mode)
{
    static constexpr InputPin kBangPin{"InputClock", "When it's triggered the block reads a line of a specified file.",
                                       "trigger"};
    static constexpr InputPin kLinePin{"InputLine", "Read the line specified by the input value.", "int"};
    static constexpr InputPin kTimePin{
        "InputTime", "If the file contains a time value, the block read the line contains that time.", "time"};
    static constexpr InputPin kFramePin{"InputFrame", "Read the frame specified by the input value.", "int"};
    switch (mode) {
    case kBang: return &kBangPin;
    case kLine: return &kLinePin;
    case kTime: return &kTimePin;
    case kFrame: return &kFramePin;
    default: return nullptr;
    }
}

}  // namespace

std::string varlo::UnidentifiedLabel(std::int64_t index)
{
    char text[32];
    std::snprintf(text, sizeof text, "Unidentified_%02lld", static_cast<long long>(index));
    return text;
}

CMocapFileReader::CMocapFileReader(const OBJECT_CREATIONCTX* context, const ReaderTraits& traits)
    : CCatalogBlock(context), m_traits(traits)
{
    // input_read activates the reader whenever it exists.
    ActivateOn({kInputRead}, true);
}

void CMocapFileReader::DeclareCommonOutputs()
{
    RegisterOutput(pin_info(kIdentifiedOutput).name("OutputDoubleLabelledSet")
                       .description("The labelled set of 3d points double, containing points from qualisys.")
                       .type_catalog_id(kSetCatalog).type_class_id(kSetClass));
    RegisterOutput(pin_info(kUnidentifiedOutput).name("OutputUnidentifiedDoubleLabelledSet")
                       .description("The labelled set of 3d points double, containing unidentified points from "
                                    "qualisys.")
                       .type_catalog_id(kSetCatalog).type_class_id(kSetClass));
}

void CMocapFileReader::DeclareCommonParameters()
{
    DeclareFileName();
    DeclareReadMode();
    DeclareEofMode();
}

void CMocapFileReader::DeclareFileName()
{
    pin_info file(kFileName);
    file.name("FileName").description("File name");
    file.filename(true).filter(m_traits.fileFilter).save_mode(false);
    m_fileName = RegisterStringParameter(file, "");
}

void CMocapFileReader::DeclareReadMode()
{
    std::vector<std::string> modes = {"Bang", "Line", "Time", "Polling"};
    std::string modeText = kReadModeText;
    if (m_traits.frameMode) {
        modes.emplace_back("Frame");
        modeText += kFrameModeLine;
    }
    pin_info mode(kReadMode);
    mode.name("ActivationMode").description(modeText).run_time(false);
    mode.combo(modes, true, true);
    m_readMode = RegisterIntParameter(mode, kDefaultReadMode);
    m_mode = kDefaultReadMode;
}

void CMocapFileReader::DeclareEofMode()
{
    pin_info eof(kEofMode);
    eof.name("LoopMode").description(std::string(kEofHead) + (m_traits.tsvEofText ? kEofTsvLoop : kEofLoop) +
                                     kEofTail);
    eof.combo({"Loop", "Stop", "Pause", "NoOutput"}, true, true);
    m_eofMode = RegisterIntParameter(eof, kDefaultEofMode);
}

void CMocapFileReader::LookUpCommonPins()
{
    m_fileName = GetParameterDatatype<IString>(kFileName);
    m_readMode = GetParameterDatatype<IInt>(kReadMode);
    m_eofMode = GetParameterDatatype<IInt>(kEofMode);
    m_mode = m_readMode->GetValue();
    GetOutputSignature(kIdentifiedOutput);
    GetOutputSignature(kUnidentifiedOutput);
    // A stored input of another kind than the mode's would be read as the
    // wrong type: the signature is refused and declared afresh.
    if (const InputPin* pin = InputOf(m_mode)) {
        IInputPinSignature* input = GetInputSignature(kInputRead);
        const IObjectClass* type = input->GetDatatypeClass();
        if (!type || std::string(type->GetID()) != pin->classID)
            throw CLogicExceptionImpl("The input of the activation mode is a %s, not a %s.\n",
                                      type ? type->GetID() : "", pin->classID);
        SetActivatingInput(kInputRead, true);
    }
}

void CMocapFileReader::DoneSignature()
{
    m_fileName = nullptr;
    m_readMode = nullptr;
    m_eofMode = nullptr;
}

void CMocapFileReader::RestoreParameterValues(IBlockSignature* stored)
{
    CCatalogBlock::RestoreParameterValues(stored);
    if (m_readMode && m_readMode->GetValue() != m_mode) {
        m_mode = m_readMode->GetValue();
        RemoveInput(kInputRead);
        DeclareInput();
    }
}

void CMocapFileReader::DeclareInput()
{
    const InputPin* pin = InputOf(m_mode);
    if (!pin)
        return;
    RegisterInput(pin_info(kInputRead).name(pin->name).description(pin->description).type_catalog_id("kernel")
                      .type_class_id(pin->classID));
    SetActivatingInput(kInputRead, true);
}

void CMocapFileReader::OnChangedParameter(const std::string& id)
{
    if (id == kReadMode) {
        m_mode = m_readMode->GetValue();
        OnReadModeChanged();
        RemoveInput(kInputRead);
        DeclareInput();
        FireSignatureChanged();
    } else if (id == kFileName) {
        OnFileNameChanged();
    }
}

void CMocapFileReader::BindCommonPins()
{
    m_mode = m_readMode->GetValue();
    m_input = nullptr;
    m_inputInt = nullptr;
    m_inputTime = nullptr;
    if (InputOf(m_mode)) {
        m_input = GetInputSignature(kInputRead)->GetDatatype();
        m_inputInt = dynamic_cast<IInt*>(m_input);
        m_inputTime = dynamic_cast<ITime*>(m_input);
    }
    m_identified.Bind(GetOutputDatatype<ILabelledSet>(kIdentifiedOutput), GetKernelServices());
    m_unidentified.Bind(GetOutputDatatype<ILabelledSet>(kUnidentifiedOutput), GetKernelServices());
}

void CMocapFileReader::ReleaseCommonPins()
{
    m_input = nullptr;
    m_inputInt = nullptr;
    m_inputTime = nullptr;
    m_identified.Bind(nullptr, nullptr);
    m_unidentified.Bind(nullptr, nullptr);
}

std::int32_t CMocapFileReader::InputInt() const
{
    if (!m_inputInt)
        throw CCastExceptionImpl();
    return m_inputInt->GetValue();
}

TIME CMocapFileReader::InputTime() const
{
    if (!m_inputTime)
        throw CCastExceptionImpl();
    return m_inputTime->GetValue();
}

void CMocapFileReader::ActivateOnClockTicks(bool on)
{
    IEventBasedActivationInfo* events = GetSchedulingInfo()->GetEventBasedActivationInfo();
    if (on)
        events->AddKernelEvent("kernel", "clock-tick");
    else
        events->RemoveKernelEvent("kernel", "clock-tick");
}

void CMocapFileReader::ActivateOnPatchStart(bool on)
{
    IEventBasedActivationInfo* events = GetSchedulingInfo()->GetEventBasedActivationInfo();
    if (on)
        events->AddKernelEvent("kernel", "patch-start");
    else
        events->RemoveKernelEvent("kernel", "patch-start");
}

void CMocapFileReader::RequestActivationAfter(TIME delay)
{
    GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation(delay);
}

void CMocapFileReader::PollingStep(std::int64_t counter, std::int64_t n)
{
    if (n <= 0)
        return;
    if (counter + 1 < n && m_cursor + 1 < m_timeMap.Size()) {
        ++m_cursor;
        m_delay = m_timeMap.At(m_cursor).first - m_timeMap.At(m_cursor - 1).first;
    }
    // No step to the next record: running again at once would spin.
    if (m_delay <= 0) {
        if (!m_idleTold)
            NotifyWarning("The frames of the file share one time: polling waits.\n");
        m_idleTold = true;
        return;
    }
    RequestActivationAfter(m_delay);
}

void CMocapFileReader::StampSets()
{
    if (m_identified.LabelCount() != 0)
        Stamp(m_identified.Set());
    if (m_unidentified.LabelCount() != 0)
        Stamp(m_unidentified.Set());
}

}  // namespace Qev
