#pragma once
// WaveFileWriter ("wave_file_writer"): records the time series that reaches
// its input, one buffer an activation, as a wave file of 32-bit float
// samples (wave_format.h), with its tags as a LIST/INFO chunk or an iXML
// chunk. The file work runs on a writer thread of the block's own, from
// Init to Done (a thread that cannot be made fails Init with a message): an
// execution exchanges the input's contents with a free working copy (the
// input is read-write) and hands it to the writer, which writes the copies
// handed to it in their order and frees them; the engine waits only when
// the writer is eight buffers behind.
//
// Input:      input (a static time series; activates; read-write)
// Parameters: param_filename (a new name while running closes the file and
//             starts the next one; empty: recording stops), param_format
//             (combo, design time; the samples are 32-bit floats whatever
//             it says), param_title, param_datetime, param_comment,
//             param_timecode (the tags), add_metadata_info (No metadata,
//             Using InfoChunk, Using iXml; design time)
//
// The recording is written to its file as it comes (recording_file.h), its
// RIFF and data sizes put in at least twice a second, so that the file reads
// whole up to its last second when the process dies; over an existing file
// it is written as "<name>.partial", which replaces the file when the
// recording closes whole (at Done, or with a new name). A recording that got
// no buffer leaves the name as it was (or absent). No message for a name
// that cannot be written at the opening; a write the system refuses stops
// the recording, whose frames that reached the file stay readable, and is
// told at the next execution ("Failed to write file %s\n", then the file
// written and the system's reason); a recording that could not be made is
// told at the execution after its close, or at Done. The sizes are 32 bits:
// a recording ends whole at 4 GiB, and says so. A take that held no frame
// replaces nothing (recording_file.h). The file's name is held from Init to
// Done: a second block of the process given it is refused at its Init,
// naming the first.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/varlo/wave/wave_format.h"
#include "common/files/recording_file.h"
#include "common/threads/worker_thread.h"
#include "kernel/patch/counted.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CWaveFileWriter final : public CCatalogBlock {
public:
    explicit CWaveFileWriter(const OBJECT_CREATIONCTX* context);
    ~CWaveFileWriter() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    varlo::wave::Tags CollectInfoTags() const;
    void QueueClose();
    void QueueOpen();
    void PostFailures();
    // The jobs of the writer thread.
    void OpenWaveFile(const std::string& name, const varlo::wave::Tags& tags, std::int32_t mode);
    void WriteWaveBuffer(IStaticTimeSeries* buffer);
    void DrainBuffers();
    IDatatype* AcquireCopy();
    void WaitForWrites();
    void CloseWaveFile(const varlo::wave::Tags& tags);

    IString* m_fileName = nullptr;
    IInt* m_metadata = nullptr;

    std::unique_ptr<tqc::worker_thread> m_writer;
    using Completion = boost::shared_ptr<tqc::worker_thread_types::async_execute_info_void>;
    IDatatype* m_input = nullptr;
    // The working copies: free ones, and those handed to the writer in their
    // order; whether a drain of them is queued, its completion, and the
    // completion of the opening queued last (after the close of the file
    // before).
    std::vector<counted<IDatatype>> m_copies;
    std::mutex m_copiesLock;
    std::condition_variable m_freed;
    std::vector<IDatatype*> m_free;
    std::deque<IDatatype*> m_handed;
    bool m_draining = false;
    Completion m_drain;
    Completion m_lastOpen;
    double m_sampleRate = 0;
    std::uint16_t m_channels = 0;
    bool m_initialised = false;

    // The file, touched by the writer thread only (its failure is read by
    // the engine's). `pending` holds the bytes of one buffer; `failed` once
    // the file could not be made or a write failed, `told` once that was
    // told.
    struct File {
        bool open = false;
        bool failed = false;
        bool told = false;
        bool full = false;  // at the 4 GiB the sizes hold
        std::string name;
        std::int32_t mode = 0;
        tqc::RecordingFile file;
        std::string pending;
        std::size_t headerSize = 0;
        std::size_t listSize = 0;
        std::uint64_t frames = 0;
        std::vector<const double*> channels;
    } m_file;
    // The pending bytes as a whole of sample frames, or of no frame (a
    // header, the iXML chunk).
    bool WritePending(bool frames);
    bool PutSizes(std::size_t ixmlSize);
    void WriteFailed();
    void ResetFile();
    std::mutex m_failuresLock;
    // The name of each file that failed, and why.
    std::vector<std::pair<std::string, std::string>> m_failures;
    // That a take an earlier recording left was moved aside (the file is
    // opened on the writing thread), told at the next execution.
    std::vector<std::string> m_notices;
    // The file's name, held from Init to Done for the block named so.
    tqc::RecordingName m_name;
    std::string m_ownerName;
};

}  // namespace Qev
