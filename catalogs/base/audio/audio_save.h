#pragma once
// Wave file writer ("audiosave"): records the audio buffers arriving on its
// input into a PCM wave file, 8-bit unsigned or 16-bit signed. The engine
// thread only opens files and exchanges each input buffer with a recycled
// one; the conversion and the disk writes run on the block's worker thread,
// in arrival order, and every queued buffer is on disk before Done returns.
// A new "file" text while running closes the old file after its buffers and
// starts the new one; an empty text writes nothing.
//
// The format (channels, rate, buffer length) is the input's when the file is
// opened; a later buffer of another length is written whole, one of another
// channel count in the file's channels (a warning once per file). A failed
// write is reported once and stops the writing of that file; the data stay
// within what the wave format's 32-bit sizes hold. At most kPoolBound
// buffers are in flight: past that the engine thread waits for the disk, and
// says so once per file. The file's name is held from Init to Done: a
// second block of the process given it is refused at its Init, naming the
// first.
//
// Input:      input_audio_stream (audio buffer, read-write: its contents are
//             exchanged)
// Parameters: file (file name to save, design and run time, default empty),
//             format (combo PCM8, PCM16; design time; default 1)
#include <boost/shared_ptr.hpp>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/base/base_block.h"
#include "common/files/recording_file.h"
#include "qev/IAudioBuffer.h"
#include "qev/IStringDatatypes.h"
#include "sdk/typed_access.h"

namespace tqc {
class worker_thread;
}

namespace Qev {

class CAudioSave final : public base::CBaseBlock {
public:
    explicit CAudioSave(const OBJECT_CREATIONCTX* context);
    ~CAudioSave() override;

    static constexpr std::int32_t kDefaultFormat = 1;  // PCM16
    static constexpr std::size_t kPoolBound = 32;
    static constexpr const char* kFilter = "Audio File(*wav)|*.wav|All files (*.*)|*.*||";

    class FileWriter;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    counted<IDatatype> AcquireBuffer();
    void ReleaseBuffer(counted<IDatatype> buffer);
    // What the worker found wrong, for the engine thread to post.
    void Report(bool error, std::string text);
    void PostReports();

    std::mutex m_poolMutex;
    std::condition_variable m_returned;
    std::list<counted<IDatatype>> m_pool;
    std::size_t m_made = 0;  // buffers made since Init: in the pool or queued
    bool m_waitReported = false;
    std::vector<std::pair<bool, std::string>> m_reports;  // (error, text)
    std::string m_fileName;
    boost::shared_ptr<FileWriter> m_writer;
    tqc::RecordingName m_name;
    std::unique_ptr<tqc::worker_thread> m_worker;
    IDatatype* m_input = nullptr;
    IString* m_file = nullptr;
    IInt* m_format = nullptr;
};

}  // namespace Qev
