#pragma once
// AviWriter ("opencv_avi_writer"): every incoming 8-bit image written as a
// frame of an AVI file through the media writing layer, with a FourCC taken
// from a table of known codecs or given as four characters. A new file name
// while running closes the file and starts the new one. The block's picture
// shows bitmap 102 while idle and 103 while a file is open.
//
// Input:      input_image (base image, 8 bits per channel, of one, three or
//             four channels: a fourth one is left out)
// Parameters: name_file (the file, empty: nothing written), fps (25.0),
//             known_fourcc (0: the custom code, 1 to 4 the table's rows),
//             fourcc (the custom code, enabled while known_fourcc is 0).
//
// The FourCC number is c0 + 256 c1 + 65536 c2 + 16777216 c3. A code that is
// not four characters at Init, or a writer that cannot be made (a code no
// encoder takes, a folder that is not there, a name that is a folder or a
// FIFO), leaves the block idle with an error; the patch goes on, so that
// another name can be tried. The video is written beside the file named
// and takes its name when it is closed: a file already there is replaced by
// a whole video only. Each frame reaches the file as it is written, so that
// a process that dies leaves a video that reads up to its last frame; a
// write the disk refuses ends the video (what fitted reads) and is told at
// once with the file and the system's reason; a video that got no frame
// into the file replaces nothing. The file's name is held from Init to Done:
// a second block of the process given it is refused at its Init, naming the
// first.
#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core/mat.hpp>

#include "catalogs/opencv/opencv_block.h"
#include "common/files/recording_file.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev::opencv {

// What the block asks of a video writer: open a file, write frames, close it.
class IFrameWriter {
public:
    virtual ~IFrameWriter() = default;
    // Whether a file is open afterwards.
    virtual bool Open(const std::string& path, std::int32_t fourcc, double fps, cv::Size size, bool colour) = 0;
    virtual void Write(const cv::Mat& frame) = 0;
    virtual void Release() = 0;
    // A write or a close the system refused, once, with the file's name and
    // the reason; empty while all is well.
    virtual std::string TakeReport() { return {}; }
    // That a take an earlier recording left was moved aside, or that a take
    // without a frame was removed, once.
    virtual std::string TakeNotice() { return {}; }
    // The block whose recordings the files are (recording_file.h).
    virtual void SetOwner(const void* /*id*/, const std::string& /*name*/) {}
};
// The AVI writer over the media writing layer.
std::unique_ptr<IFrameWriter> MakeVideoWriter();

// The FourCC number of a code of four characters, the first the lowest byte.
std::int32_t FourCCNumber(const std::string& code);

// What asking a writer for a file came to.
enum class OpenOutcome {
    kNoName,             // an empty name: nothing asked
    kOpened,             // the writer has the file open
    kFailed,             // the writer could not open it, or no code to ask with at Init
    kNotFourCharacters,  // at run time, a code of another length: nothing asked
};
// Asks the writer for the file: the code's FourCC number, the rate, the
// size, colour frames for images of more than one channel. At Init a code of
// another length than four would ask for a codec dialog, which this system
// does not have: the writer is not asked and the answer is kFailed.
OpenOutcome OpenFrameWriter(IFrameWriter& writer, const std::string& name, const std::string& code, double fps,
                            cv::Size size, int channels, bool atInit);

struct KnownFourCC {
    const char* code;
    const char* name;
    const char* maker;
    const char* description;
};

class CWriteFrame final : public COpenCVBlock {
public:
    static constexpr double kDefaultFps = 25.0;
    static constexpr std::uint32_t kIdleBitmap = 102;
    static constexpr std::uint32_t kRecordingBitmap = 103;
    static constexpr int kKnownCodes = 4;
    static const KnownFourCC kKnown[kKnownCodes];
    // The code a selection asks for: row k of the table for k from 1 to 4,
    // the custom code for 0.
    static std::string ChosenFourCC(std::int32_t known, const std::string& custom);

    explicit CWriteFrame(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void OpenVideoWriter(bool atInit);
    void CloseVideoWriter();
    void Show(std::uint32_t bitmap);

    IString* m_fileName = nullptr;
    IDouble* m_fps = nullptr;
    IInt* m_known = nullptr;
    IString* m_fourcc = nullptr;
    std::int32_t m_selection = 0;
    IImage* m_input = nullptr;
    cv::Size m_size;
    int m_type = 0;
    // RGB and RGBA frames go to the writer, which takes blue first, in that
    // order.
    bool m_redFirst = false;
    cv::Mat m_blueFirst;
    std::unique_ptr<IFrameWriter> m_writer;
    bool m_ready = false;  // Init went through: the frames' size and type are known
    bool m_open = false;
    tqc::RecordingName m_name;
};

}  // namespace Qev::opencv
