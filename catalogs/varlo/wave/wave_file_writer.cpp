#include "catalogs/varlo/wave/wave_file_writer.h"

#include <algorithm>

#include <boost/thread/exceptions.hpp>

#include "common/files/files.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_files.h"
#include "sdk/typed_access.h"

namespace Qev {

using namespace varlo;

namespace {

constexpr const char* kInput = "input";
constexpr const char* kFileName = "param_filename";
constexpr const char* kFormat = "param_format";
constexpr const char* kTitle = "param_title";
constexpr const char* kDatetime = "param_datetime";
constexpr const char* kComment = "param_comment";
constexpr const char* kTimecode = "param_timecode";
constexpr const char* kMetadata = "add_metadata_info";

constexpr std::int32_t kDefaultFormat = 1;
constexpr std::int32_t kNoMetadata = 0;
constexpr std::int32_t kInfoChunk = 1;
constexpr std::int32_t kIxml = 2;
constexpr std::int32_t kDefaultMetadata = kIxml;
// The most buffers handed to the writer and not yet written.
constexpr std::size_t kMostCopies = 8;

}  // namespace

CWaveFileWriter::CWaveFileWriter(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

CWaveFileWriter::~CWaveFileWriter()
{
    if (m_writer)
        m_writer->stop_and_wait();
}

void CWaveFileWriter::InitSignature()
{
    pin_info input(kInput);
    input.name("TimeSeries").description("Time series to be saved to file").required(true).read_write(true);
    input.required_interfaces(false).add("kernel", "static_time_series");
    RegisterKernelInput(input, "generic_datatype");
    pin_info file(kFileName);
    file.name("Filename").description("Name of the wav file. Use an empty name to stop the recording");
    file.filename(true).save_mode(true).filter("Wave files (*wav)|*.wav|All files (*.*)|*.*|All files (*.*)|*.*||");
    m_fileName = RegisterStringParameter(file, "");
    pin_info format(kFormat);
    format.name("Format")
        .description("Defines the format used to write the sample into the file :\n'float' each sample is writed as "
                     "32bit floating value;\n'double' each sample is writed as 32bit floating value;\n")
        .run_time(false);
    format.combo({"32bit float (float)", "64bit float (Double)", "Normalized 32bit float (float)",
                  "Normalized 64bit float (Double)"},
                 true, true);
    RegisterIntParameter(format, kDefaultFormat);
    RegisterStringParameter(
        pin_info(kTitle).name("Title").description("Title tag. It will be mapped to the 'INAM' Exif tag"), "");
    RegisterStringParameter(
        pin_info(kDatetime).name("Datetime").description("Datetime tag. It will be mapped to the 'ICRD' Exif tag"),
        "");
    RegisterStringParameter(pin_info(kComment).name("Comment").description(
                                "Comment tag. Free text that will be mapped to the 'ICMT' Exif tag"),
                            "");
    RegisterStringParameter(
        pin_info(kTimecode).name("Timecode").description("Timecode tag. It will be mapped to the 'ISMP' Exif tag.\n"),
        "");
    pin_info metadata(kMetadata);
    metadata.name("AddMetaData").description("Defines the format used to write metadata into the file. \n")
        .run_time(false);
    metadata.combo({"No metadata", "Using InfoChunk", "Using iXml"}, true, true);
    m_metadata = RegisterIntParameter(metadata, kDefaultMetadata);
}

void CWaveFileWriter::CheckSignature()
{
    GetInputSignature(kInput);
    m_fileName = GetParameterDatatype<IString>(kFileName);
    for (const char* tag : {kTitle, kDatetime, kComment, kTimecode})
        GetParameterDatatype<IString>(tag);
    m_metadata = GetParameterDatatype<IInt>(kMetadata);
}

void CWaveFileWriter::DoneSignature()
{
    m_fileName = nullptr;
    m_metadata = nullptr;
}

wave::Tags CWaveFileWriter::CollectInfoTags() const
{
    const auto text = [this](const char* id) {
        auto* value = FindParameterDatatype<IString>(id);
        return value ? std::string(value->GetValue()) : std::string();
    };
    return {text(kTitle), text(kDatetime), text(kComment), text(kTimecode)};
}

void CWaveFileWriter::QueueClose()
{
    // The tags as they are now, taken here rather than on the writer thread.
    const wave::Tags tags = CollectInfoTags();
    m_writer->async_execute([this, tags] { CloseWaveFile(tags); });
}

void CWaveFileWriter::QueueOpen()
{
    const std::string name = m_fileName->GetValue();
    const wave::Tags tags = CollectInfoTags();
    const std::int32_t mode = m_metadata->GetValue();
    // The next execution waits for it, and so for the close before it (whose
    // failure it tells).
    m_lastOpen = m_writer->async_execute([this, name, tags, mode] { OpenWaveFile(name, tags, mode); });
}

void CWaveFileWriter::OnChangedParameter(const std::string& id)
{
    if (id != kFileName || !m_initialised)
        return;
    // The buffers handed over so far belong to the file before.
    WaitForWrites();
    QueueClose();
    if (!m_name.Hold(m_fileName->GetValue(), this, m_ownerName)) {
        NotifyFileFailure(*this, (std::string("Failed to write file ") + m_fileName->GetValue()).c_str(), m_fileName->GetValue(), FileUse::Write, MESSAGE_LEVEL_ERROR,
                          m_name.Refusal());
        return;
    }
    QueueOpen();
}

bool CWaveFileWriter::OnInit()
{
    // The writer runs from Init to Done only: a block that is not running
    // holds no thread (nor the thread's stack and allocation arena).
    if (!m_writer) {
        try {
            m_writer = std::make_unique<tqc::worker_thread>(std::string());
        } catch (const boost::thread_resource_error& e) {
            NotifyError("Cannot start the thread that writes the wave file: %s\n", e.what());
            return false;
        }
    }
    m_input = GetInputSignature(kInput)->GetDatatype();
    if (!dynamic_cast<IStaticTimeSeriesInitInfo*>(m_input->GetInitInfo()))
        throw CCastExceptionImpl();
    m_copies.clear();
    m_free.clear();
    m_handed.clear();
    m_free.push_back(AcquireCopy());
    const auto& info = dynamic_cast<IStaticTimeSeriesInitInfo&>(*m_input->GetInitInfo());
    m_sampleRate = info.GetSamplingRate();
    m_channels = static_cast<std::uint16_t>(std::clamp(info.GetChannels(), 0, 0xFFFF));
    // One block records to a name.
    m_ownerName = GetBlockName();
    if (!m_name.Hold(m_fileName->GetValue(), this, m_ownerName)) {
        NotifyFileFailure(*this, (std::string("Failed to write file ") + m_fileName->GetValue()).c_str(), m_fileName->GetValue(), FileUse::Write, MESSAGE_LEVEL_ERROR,
                          m_name.Refusal());
        return false;
    }
    m_initialised = true;
    QueueOpen();
    return true;
}

void CWaveFileWriter::PostFailures()
{
    std::vector<std::pair<std::string, std::string>> failures;
    std::vector<std::string> notices;
    {
        const std::lock_guard lock(m_failuresLock);
        failures.swap(m_failures);
        notices.swap(m_notices);
    }
    for (const std::string& notice : notices)
        NotifyWarning("%s.\n", notice.c_str());
    for (const auto& [name, reason] : failures)
        NotifyFileFailure(*this, ("Failed to write file " + name).c_str(), name, FileUse::Written, MESSAGE_LEVEL_ERROR, reason);
}

IDatatype* CWaveFileWriter::AcquireCopy()
{
    std::unique_lock lock(m_copiesLock);
    if (m_free.empty() && m_copies.size() < kMostCopies) {
        counted<IDatatype> copy = CreateDatatypeLike<IDatatype>(GetKernelServices(), m_input);
        if (!copy)
            throw CCastExceptionImpl();
        copy->Init(m_input->GetInitInfo());
        if (!dynamic_cast<IStaticTimeSeries*>(copy.get()))
            throw CCastExceptionImpl();
        m_copies.push_back(std::move(copy));
        return m_copies.back().get();
    }
    m_freed.wait(lock, [this] { return !m_free.empty(); });
    IDatatype* copy = m_free.back();
    m_free.pop_back();
    return copy;
}

void CWaveFileWriter::WaitForWrites()
{
    if (m_drain) {
        Completion drain = std::move(m_drain);
        m_drain.reset();
        drain->wait();
    }
}

bool CWaveFileWriter::OnExecute()
{
    if (m_lastOpen) {
        Completion open = std::move(m_lastOpen);
        m_lastOpen.reset();
        open->wait();
    }
    PostFailures();
    IDatatype* copy = AcquireCopy();
    m_input->Swap(copy);
    bool queue = false;
    {
        const std::lock_guard lock(m_copiesLock);
        m_handed.push_back(copy);
        queue = !m_draining;
        m_draining = true;
    }
    if (queue)
        m_drain = m_writer->async_execute([this] { DrainBuffers(); });
    return true;
}

void CWaveFileWriter::DrainBuffers()
{
    for (;;) {
        IDatatype* copy = nullptr;
        {
            const std::lock_guard lock(m_copiesLock);
            if (m_handed.empty()) {
                m_draining = false;
                return;
            }
            copy = m_handed.front();
            m_handed.pop_front();
        }
        WriteWaveBuffer(dynamic_cast<IStaticTimeSeries*>(copy));
        {
            const std::lock_guard lock(m_copiesLock);
            m_free.push_back(copy);
        }
        m_freed.notify_one();
    }
}

void CWaveFileWriter::OnDone()
{
    if (m_initialised) {
        QueueClose();
        // The recording is whole once its close has run.
        m_writer->execute([] {});
    }
    if (m_writer) {
        m_writer->stop_and_wait();
        m_writer.reset();
    }
    m_drain.reset();
    m_lastOpen.reset();
    PostFailures();
    m_name.Release();
    m_input = nullptr;
    m_free.clear();
    m_handed.clear();
    m_copies.clear();
    m_initialised = false;
}

void CWaveFileWriter::ResetFile()
{
    m_file.file.Discard();
    m_file.open = false;
    m_file.failed = false;
    m_file.told = false;
    m_file.full = false;
    m_file.name.clear();
    m_file.pending.clear();
    m_file.headerSize = 0;
    m_file.listSize = 0;
    m_file.frames = 0;
}

void CWaveFileWriter::OpenWaveFile(const std::string& name, const wave::Tags& tags, std::int32_t mode)
{
    ResetFile();
    if (name.empty())
        return;
    m_file.open = true;
    m_file.name = name;
    m_file.mode = mode;
    m_file.file.SetOwner(this, m_ownerName);
    m_file.failed = !m_file.file.Open(name);
    if (std::string notice = m_file.file.TakeNotice(); !notice.empty()) {
        const std::lock_guard lock(m_failuresLock);
        m_notices.push_back(std::move(notice));
    }
    m_file.pending = wave::Header(m_channels, m_sampleRate);
    if (mode == kInfoChunk) {
        const std::string list = wave::InfoList(tags);
        m_file.listSize = list.size();
        m_file.pending += list;
    }
    m_file.pending += wave::DataChunkHeader();
    m_file.headerSize = m_file.pending.size();
    m_file.channels.assign(m_channels, nullptr);
    // The header waits for the first buffer: a recording that gets none
    // leaves nothing.
}

bool CWaveFileWriter::WritePending(bool frames)
{
    if (!m_file.failed && !m_file.pending.empty()) {
        m_file.failed = !m_file.file.Append(m_file.pending);
        if (frames)
            m_file.file.MarkWhole();
        else
            m_file.file.MarkHeader();
    }
    m_file.pending.clear();
    return !m_file.failed;
}

bool CWaveFileWriter::PutSizes(std::size_t ixmlSize)
{
    const wave::Sizes sizes = wave::SizesOf(m_channels, m_file.frames, m_file.listSize, ixmlSize);
    const std::string riff = wave::LittleEndian32(sizes.riff);
    const std::string data = wave::LittleEndian32(sizes.data);
    return m_file.file.WriteAt(4, riff.data(), riff.size()) &&
           m_file.file.WriteAt(sizes.dataSizeOffset, data.data(), data.size());
}

// A write the file refused: its sizes are made those of the frames that
// reached it, and the failure is told at the next execution.
void CWaveFileWriter::WriteFailed()
{
    m_file.failed = true;
    if (!m_file.file.IsOpen() || m_file.told)
        return;
    const std::uint64_t onDisk = m_file.file.WholeOnDisk();
    const std::uint64_t frameBytes = std::uint64_t{m_channels} * wave::kBytesPerSample;
    m_file.frames = onDisk > m_file.headerSize && frameBytes ? (onDisk - m_file.headerSize) / frameBytes : 0;
    if (onDisk >= m_file.headerSize)
        PutSizes(0);
    m_file.told = true;
    const std::lock_guard lock(m_failuresLock);
    m_failures.emplace_back(m_file.name, m_file.file.Reason());
}

void CWaveFileWriter::WriteWaveBuffer(IStaticTimeSeries* buffer)
{
    if (!m_file.open || m_file.told || m_file.full)
        return;
    const std::int32_t samples = buffer->GetNumSamples();
    const auto channels = static_cast<std::uint16_t>(std::min<std::int32_t>(buffer->GetNumChannels(), m_channels));
    if (samples <= 0 || channels != m_channels)
        return;
    // A file that could not be made is told at its close.
    if (m_file.failed) {
        m_file.frames += static_cast<std::uint64_t>(samples);
        return;
    }
    for (std::uint16_t c = 0; c < m_channels; ++c)
        m_file.channels[c] = buffer->GetChannelData(c);
    // The sizes are 32 bits: the file ends whole where the next frame would
    // not fit them, and says so.
    const std::uint64_t fit =
        wave::FramesThatFit(m_channels, m_file.frames, m_file.listSize, static_cast<std::uint64_t>(samples));
    wave::AppendFrames(m_file.pending, m_file.channels.data(), m_channels, static_cast<std::size_t>(fit));
    if (!WritePending(true))
        return WriteFailed();
    m_file.frames += fit;
    if (fit < static_cast<std::uint64_t>(samples)) {
        m_file.full = true;
        const std::lock_guard lock(m_failuresLock);
        m_failures.emplace_back(m_file.name, "\"" + m_file.file.WrittenName() +
                                                 "\" reached the 4 GiB the sizes of a wave file hold: the recording "
                                                 "ends there, the frames after it are not written");
    }
    if ((m_file.full || m_file.file.CheckpointDue()) && !PutSizes(0))
        WriteFailed();
}

void CWaveFileWriter::CloseWaveFile(const wave::Tags& tags)
{
    if (!m_file.open)
        return;
    // A recording without a buffer leaves the name as it was.
    if (m_file.frames != 0 || m_file.told) {
        std::size_t ixmlSize = 0;
        if (m_file.mode == kIxml && !m_file.failed) {
            const std::string ixml = wave::Ixml(tags);
            // Tags longer than the room kept for them past 4 GiB are left out.
            if (ixml.size() <= wave::kIxmlRoom || !m_file.full) {
                ixmlSize = ixml.size();
                m_file.pending += ixml;
            }
        }
        const bool whole = WritePending(false) && PutSizes(ixmlSize) && m_file.file.Finish();
        if (!whole && !m_file.told) {
            const std::lock_guard lock(m_failuresLock);
            m_failures.emplace_back(m_file.name, m_file.file.Reason());
        }
        m_file.file.Finish();
        m_file.open = false;
    }
    if (std::string notice = m_file.file.TakeNotice(); !notice.empty()) {
        const std::lock_guard lock(m_failuresLock);
        m_notices.push_back(std::move(notice));
    }
    ResetFile();
}

}  // namespace Qev
