#include "catalogs/base/audio/audio_save.h"

#include <boost/make_shared.hpp>
#include <cmath>
#include <utility>

#include "catalogs/base/audio/wave_file.h"
#include "common/threads/worker_thread.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/ITimeSeries.h"
#include "sdk/block_files.h"

namespace Qev {

using namespace base;

namespace {
constexpr const char* kInput = "input_audio_stream";
constexpr std::int32_t kCode8u = PCM_FORMAT_8U;
constexpr std::int32_t kCode16s = PCM_FORMAT_16S;
}  // namespace

// One file being written: opened on the engine thread, written and closed on
// the worker, kept alive by the jobs queued for it.
class CAudioSave::FileWriter {
public:
    FileWriter(CAudioSave* owner, std::string path) : m_owner(owner), m_path(std::move(path))
    {
        m_file.SetOwner(owner, owner->GetBlockName());
    }

    // Creates the file with the input's present format; false when it cannot.
    bool Open(std::int32_t code)
    {
        const auto& input = dynamic_cast<const IStaticTimeSeries&>(*m_owner->m_input);
        m_code = code;
        m_channels = static_cast<std::uint16_t>(input.GetNumChannels());
        const double rate = input.GetSamplingRate();
        const auto wholeRate = std::isfinite(rate) && rate >= 0.0 && rate < 4294967296.0
                                   ? static_cast<std::uint32_t>(rate)
                                   : std::uint32_t{0};
        if (!m_file.Open(m_path, m_channels, wholeRate, static_cast<std::uint16_t>(GetBitsPerSample(code))))
            return false;
        m_conversion.resize(static_cast<std::size_t>(std::max(input.GetNumSamples(), 0)) * m_file.BlockAlign());
        return true;
    }
    const WaveFile& File() const { return m_file; }
    std::string TakeNotice() { return m_file.TakeNotice(); }

    // Converts and appends one buffer (unless the writing has failed), then
    // gives it back to the pool.
    void Write(const counted<IDatatype>& buffer)
    {
        const auto* audio = dynamic_cast<const IAudioBuffer*>(buffer.get());
        const auto* series = dynamic_cast<const IStaticTimeSeries*>(buffer.get());
        if (audio && series && !m_file.Failed() && m_channels > 0) {
            if (series->GetNumChannels() != m_channels && !m_channelsWarned) {
                m_channelsWarned = true;
                m_owner->Report(false, "The audio buffer has " + std::to_string(series->GetNumChannels()) +
                                           " channels, the wave file " + m_path + " " + std::to_string(m_channels) +
                                           ": it is written in the file's channels\n");
            }
            const std::size_t bytes =
                static_cast<std::size_t>(std::max(series->GetNumSamples(), 0)) * m_file.BlockAlign();
            if (m_conversion.size() < bytes)
                m_conversion.resize(bytes);
            if (m_code == kCode8u)
                audio->GetInterleaved8u(m_conversion.data(), m_channels);
            else
                audio->GetInterleaved16s(reinterpret_cast<std::int16_t*>(m_conversion.data()), m_channels);
            if (!m_file.Append(m_conversion.data(), bytes))
                ReportFailure();
        }
        m_owner->ReleaseBuffer(buffer);
    }

    void Close()
    {
        const bool failedBefore = m_file.Failed();
        if (!m_file.Close() && !failedBefore)
            ReportFailure();
        if (const std::string notice = m_file.TakeNotice(); !notice.empty())
            m_owner->Report(false, notice + ".\n");
        m_conversion = {};
    }

    void ReportFailure()
    {
        m_owner->Report(true, FileFailureMessage(("Failed to write file " + m_path).c_str(), m_path, FileUse::Written, m_file.Error()));
    }

private:
    CAudioSave* m_owner;
    std::string m_path;
    WaveFile m_file;
    std::vector<std::uint8_t> m_conversion;
    std::int32_t m_code = kCode16s;
    std::uint16_t m_channels = 0;
    bool m_channelsWarned = false;
};

CAudioSave::CAudioSave(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({kInput}); }

CAudioSave::~CAudioSave() = default;

void CAudioSave::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Audio").description("Audio").read_write(true).audio_buffer_type());
    pin_info file("file");
    file.name("Name File").description("File Name").design_time(true).run_time(true);
    file.filename(true).save_mode(true).filter(kFilter);
    m_file = RegisterStringParameter(file, "");
    pin_info format("format");
    format.name("File Format").description("PCM Format").design_time(true).run_time(false);
    format.combo({"PCM8", "PCM16"}, true, true);
    m_format = RegisterIntParameter(format, kDefaultFormat);
}

void CAudioSave::CheckSignature()
{
    m_file = GetParameterDatatype<IString>("file");
    m_format = GetParameterDatatype<IInt>("format");
    // Execute exchanges the input's contents: the input must be read-write.
    if (!GetInputSignature(kInput)->IsReadWrite())
        throw CLogicExceptionImpl();
}

bool CAudioSave::OnInit()
{
    try {
        m_worker = std::make_unique<tqc::worker_thread>(std::string());
        m_input = GetInputDatatype<IDatatype>(kInput);
        GetInputDatatype<IAudioBuffer>(kInput);
        m_fileName.clear();
        m_waitReported = false;
        // One block records to a name.
        if (!m_name.Hold(m_file->GetValue(), this, GetBlockName())) {
            NotifyFileFailure(*this, (std::string("Failed to open file ") + m_file->GetValue()).c_str(), m_file->GetValue(), FileUse::Write, MESSAGE_LEVEL_ERROR,
                              m_name.Refusal());
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

counted<IDatatype> CAudioSave::AcquireBuffer()
{
    std::unique_lock lock(m_poolMutex);
    if (m_pool.empty() && m_made >= kPoolBound) {
        if (!m_waitReported) {
            m_waitReported = true;
            lock.unlock();
            NotifyWarning("Writing %s falls behind: the engine waits for the disk (%zu buffers queued)\n",
                          m_fileName.c_str(), kPoolBound);
            lock.lock();
        }
        m_returned.wait(lock, [&] { return !m_pool.empty(); });
    }
    if (!m_pool.empty()) {
        counted<IDatatype> buffer = std::move(m_pool.front());
        m_pool.pop_front();
        lock.unlock();
        // Contents are exchanged between buffers of one format only: a
        // recycled buffer of an earlier format takes the input's.
        const auto& from = dynamic_cast<const IStaticTimeSeries&>(*buffer.get());
        const auto& to = dynamic_cast<const IStaticTimeSeries&>(*m_input);
        if (from.GetNumChannels() != to.GetNumChannels() || from.GetNumSamples() != to.GetNumSamples() ||
            from.GetSamplingRate() != to.GetSamplingRate()) {
            buffer->Done();
            buffer->Init(m_input->GetInitInfo());
        }
        return buffer;
    }
    ++m_made;
    lock.unlock();
    const IObjectClass* inputClass = m_input->GetClass();
    counted<IDatatype> buffer = NewDatatype<IDatatype>(inputClass->GetCatalog()->GetID(), inputClass->GetID());
    buffer->Init(m_input->GetInitInfo());
    return buffer;
}

void CAudioSave::ReleaseBuffer(counted<IDatatype> buffer)
{
    {
        std::lock_guard lock(m_poolMutex);
        m_pool.push_back(std::move(buffer));
    }
    m_returned.notify_one();
}

void CAudioSave::Report(bool error, std::string text)
{
    std::lock_guard lock(m_poolMutex);
    m_reports.emplace_back(error, std::move(text));
}

void CAudioSave::PostReports()
{
    std::vector<std::pair<bool, std::string>> reports;
    {
        std::lock_guard lock(m_poolMutex);
        reports.swap(m_reports);
    }
    for (const auto& [error, text] : reports) {
        if (error)
            NotifyError("%s", text.c_str());
        else
            NotifyWarning("%s", text.c_str());
    }
}

bool CAudioSave::OnExecute()
{
    try {
        PostReports();
        const std::string name = m_file->GetValue();
        if (name != m_fileName) {
            if (m_writer) {
                boost::shared_ptr<FileWriter> writer = std::move(m_writer);
                m_worker->async_execute(boost::function<void()>([writer] { writer->Close(); }));
            }
            m_fileName.clear();
            m_waitReported = false;
            if (!name.empty()) {
                if (!m_name.Hold(name, this, GetBlockName())) {
                    NotifyFileFailure(*this, ("Failed to open file " + name).c_str(), name, FileUse::Write, MESSAGE_LEVEL_ERROR,
                                      m_name.Refusal());
                    return false;
                }
                auto writer = boost::make_shared<FileWriter>(this, name);
                if (!writer->Open(m_format->GetValue() != 0 ? kCode16s : kCode8u)) {
                    NotifyFileFailure(*this, ("Failed to open file " + name).c_str(), name, FileUse::Write);
                    return false;
                }
                if (const std::string notice = writer->TakeNotice(); !notice.empty())
                    NotifyWarning("%s.\n", notice.c_str());
                if (writer->File().Failed())
                    writer->ReportFailure();
                PostReports();
                m_writer = std::move(writer);
                m_fileName = name;
            }
        }
        if (m_writer) {
            counted<IDatatype> buffer = AcquireBuffer();
            SwapDatatype(buffer.get(), m_input);
            boost::shared_ptr<FileWriter> writer = m_writer;
            m_worker->async_execute(boost::function<void()>([writer, buffer] { writer->Write(buffer); }));
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CAudioSave::OnDone()
{
    m_input = nullptr;
    if (m_worker) {
        if (m_writer) {
            boost::shared_ptr<FileWriter> writer = std::move(m_writer);
            m_worker->execute(boost::function<void()>([writer] { writer->Close(); }));
        }
        m_worker->stop_and_wait();
        m_worker.reset();
    }
    PostReports();
    m_name.Release();
    std::lock_guard lock(m_poolMutex);
    m_pool.clear();
    m_made = 0;
}

}  // namespace Qev
