#include "catalogs/varlo/tsv/tsv_reader_base.h"

namespace Qev {

using namespace varlo;

namespace {
constexpr ReaderTraits kTsvTraits{"TSV files (*.tsv)|*.tsv||", false, true};
constexpr ReaderTraits kTsvFrameTraits{"TSV files (*.tsv)|*.tsv||", true, true};
}  // namespace

CQualisysTsvReaderBase::CQualisysTsvReaderBase(const OBJECT_CREATIONCTX* context, bool frameMode)
    : CMocapFileReader(context, frameMode ? kTsvFrameTraits : kTsvTraits)
{
}

void CQualisysTsvReaderBase::DeclareTsvOutputs()
{
    DeclareCommonOutputs();
    RegisterKernelOutput(pin_info(kFrameNumberOutput).name("OutputFrameNumber")
                             .description("Extracted data's frame number."),
                         "int");
    RegisterKernelOutput(pin_info(kSmpteOutput).name("SMPTE").description("Extracted data's SMPTE."), "time");
}

void CQualisysTsvReaderBase::DeclareUseSmpte()
{
    m_useSmpte = RegisterBoolParameter(
        pin_info(kUseSmpte).name("UseSMPTE")
            .description("It specifies if the block use SMPTE or time column to read the file."),
        true);
}

void CQualisysTsvReaderBase::LookUpTsvPins()
{
    LookUpCommonPins();
    GetOutputSignature(kFrameNumberOutput);
    GetOutputSignature(kSmpteOutput);
    m_useSmpte = GetParameterDatatype<IBool>(kUseSmpte);
}

void CQualisysTsvReaderBase::DoneSignature()
{
    CMocapFileReader::DoneSignature();
    m_useSmpte = nullptr;
}

void CQualisysTsvReaderBase::BindTsvPins()
{
    BindCommonPins();
    m_frameNumber = GetOutputDatatype<IInt>(kFrameNumberOutput);
    m_smpte = GetOutputDatatype<ITime>(kSmpteOutput);
}

void CQualisysTsvReaderBase::ReleaseTsvPins()
{
    ReleaseCommonPins();
    m_frameNumber = nullptr;
    m_smpte = nullptr;
}

void CQualisysTsvReaderBase::WriteFrameNumber(std::int32_t frame)
{
    m_frameNumber->SetValue(frame);
    Stamp(m_frameNumber);
}

void CQualisysTsvReaderBase::WriteSmpte(TIME key)
{
    m_smpte->SetValue(key);
    Stamp(m_smpte);
}

void CQualisysTsvReaderBase::SetMediaTimes(TIME time)
{
    m_unidentified.Set()->SetMediaTime(time);
    m_identified.Set()->SetMediaTime(time);
    m_frameNumber->SetMediaTime(time);
    m_smpte->SetMediaTime(time);
}

}  // namespace Qev
