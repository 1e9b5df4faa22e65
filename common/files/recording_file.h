#pragma once
// A recording written to its file as it comes (sound, rows, frames, analysis
// frames), so that a process that dies, or a disk that fills, leaves on disk
// a readable file of what came before:
//
// - A name that names no file is written under that name from the start.
//   Over an existing file the take is written beside it, as
//   "<name>.partial", and replaces it at Finish only when the take holds at
//   least one whole record and ended whole; a take that failed, or that the
//   process did not live to finish, stays there as it stands and the file of
//   that name is as it was. A take that ended refused (a write, a flush,
//   the close or the rename the system refused) removes its "<name>.partial"
//   there and then, and says so (Notice): the file of that name stays, and
//   a full disk is not filled further by what the take left. The next
//   recording to that name moves a take that a process did not live to
//   finish aside, to the first free "<name>.partial.<n>" (n from 1;
//   "<stem>.partial.<n><extension>" for a library that keeps the extension),
//   and says so (Notice).
// - A take's live file (the name, or "<name>.partial") is locked while the
//   take writes it (an advisory lock, flock(2), taken at Open or Prepare and
//   let go at its end, when the process ends whatever way): a recording of
//   another process to that name is refused, naming the process that
//   writes it ("process 1234 (QevConsole)"), and only a "<name>.partial"
//   that nobody holds is taken for a crashed take and moved aside.
// - A take over a file the user may not write is refused with the system's
//   reason ("Permission denied"), as a plain write of the file is: written
//   beside and put in its place, it would replace it all the same.
// - A take that holds no whole record when it ends (it failed before its
//   first one, or none came) is removed: over an existing file that file is
//   kept as it was, and both are said (Notice); a failed take of a new name
//   leaves no file. A whole take of a new name that got no record stays (a
//   file of its header alone). A take appended to an existing file (Append
//   mode) never removes it: it is cut back to its last whole record.
// - Two recordings never write one name: in one process a name is held,
//   from a block's Init to its Done (RecordingName) and while a take writes
//   it, and a second holder is refused with the first one named; a name
//   whose take another process writes (its live file locked) is refused at
//   the hold already, with that process named.
// - The bytes appended are gathered in a buffer of the file's own and go to
//   the file by whole records: the writer marks the end of each readable
//   whole (MarkWhole), and when a write fails the file is cut back to the
//   last whole that reached it. Its sizes and counts (a header patched with
//   WriteAt) are the writer's to keep valid: it asks CheckpointDue after each
//   record and, when due (at least twice a second while records come), puts
//   them in after a Flush.
// - A write the system refuses stops the writing for good and is kept as a
//   sentence with the file's name and the system's reason (Failure), which
//   the block tells at its next execution (TakeReport, callable from any
//   thread). Every result is checked: the writes, the flushes, the close
//   and the rename.
//
// A writer that takes a file name (a library's own open) writes
// WrittenName(), reports what the library says with Fail, and ends with
// Finish, which then only puts the take in place.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tqc {

class RecordingFile {
public:
    static constexpr const char* kPartialSuffix = ".partial";
    static constexpr std::chrono::milliseconds kCheckpointPeriod{500};

    enum class Target {
        RegularOnly,    // a folder, a FIFO or a device is refused
        AcceptDevices,  // a FIFO or a device is written as it is
    };
    enum class Mode {
        Take,    // a new take (see above)
        Append,  // appended to the file of the name, made when missing
    };

    RecordingFile() = default;
    // Finishes a take that is still open.
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Starts a take at `path` (see above); false with Failure() set when the
    // file cannot be made. A link is followed: what it leads to is replaced.
    bool Open(const std::string& path, Target target = Target::RegularOnly, Mode mode = Mode::Take);
    // Chooses and makes the file as Open does, then closes it, for a library
    // that opens WrittenName() itself. A library that tells the kind of file
    // by its extension writes beside an existing file as
    // "<stem>.partial<extension>" (`keepExtension`).
    bool Prepare(const std::string& path, bool keepExtension = false);

    // Appends bytes; false once the writing has failed.
    bool Append(const void* bytes, std::size_t count);
    bool Append(const std::string& bytes) { return Append(bytes.data(), bytes.size()); }
    // What is appended so far is a readable whole record (a line, a block of
    // frames). A writer whose library writes the file (Prepare) marks each
    // record once the library has put it in the file.
    void MarkWhole();
    // What is appended so far is a readable whole that holds no record (a
    // header, an index, a trailer): a take of it alone holds nothing.
    void MarkHeader();
    // The wholes marked so far (records and headers), and of them those on
    // disk (after a failure, the wholes the file holds).
    std::uint64_t Wholes() const { return m_wholes; }
    std::uint64_t WholesOnDisk() const { return m_wholesOnDisk; }
    // The same of records alone.
    std::uint64_t Records() const { return m_records; }
    std::uint64_t RecordsOnDisk() const { return m_recordsOnDisk; }
    // Sends what is gathered to the file.
    bool Flush();
    // Writes bytes at an offset of the file (a size in a header), after a
    // Flush; where appending goes on is not moved. Also allowed after a
    // failure, so that the sizes match what stayed.
    bool WriteAt(std::uint64_t offset, const void* bytes, std::size_t count);
    // Appending goes on at `offset` (a take restarted after its header),
    // over what the file holds there; the bytes past it stay until written
    // over.
    bool Rewind(std::uint64_t offset);
    // The file ends where appending is (what an earlier, longer content left
    // past it goes), after a Flush.
    bool EndHere();
    // True at most once a period: time to flush and put the sizes in.
    bool CheckpointDue();

    // Ends the take: flushes and closes the file and, when the take is whole
    // and written beside an existing file, puts it in that file's place (see
    // above for a take without a record). Bytes appended after the last mark
    // make a last record of a take that ends whole. False (Failure() set)
    // when the take was not whole.
    bool Finish();
    // Ends the take and removes what it wrote (a take that got nothing); a
    // file appended to is cut back to what it held before.
    void Discard() noexcept;
    // Records a failure the writer found (a library's own write or close).
    void Fail(const std::string& reason);
    void FailWithErrno(int error);

    bool IsOpen() const { return m_open; }
    bool Failed() const { return m_failed; }
    bool IsPartial() const { return m_partial; }
    int Descriptor() const { return m_fd; }
    // The bytes appended so far, and of them those in the file in readable
    // wholes (after a failure, what the file holds).
    std::uint64_t Appended() const { return m_appended; }
    std::uint64_t WholeOnDisk() const { return m_wholeOnDisk; }
    const std::string& TargetName() const { return m_target; }
    const std::string& WrittenName() const { return m_written; }
    bool IsSeekable() const { return m_seekable; }
    // "Cannot write \"<file>\": <the system's reason>"; empty while all is well.
    std::string Failure() const;
    // The system's reason alone ("File too large").
    std::string Reason() const;
    // The failure once, for the block to tell; empty when there is none new.
    std::string TakeReport();
    // "The take an earlier recording left in \"<partial>\" is kept as
    // \"<aside>\"", once, after the Open or Prepare that moved it, and after
    // a Finish that removed a take without a record "The take held no whole
    // record: \"<name>\" is kept as it was" (or "... \"<name>\" is
    // removed" for a new name); several joined by ".\n"; empty when there
    // is none.
    std::string TakeNotice();
    // Who holds the names this file writes (RecordingName): a take of a name
    // held by another is refused, naming the holder. By default the file is
    // a holder of its own, "another recording".
    void SetOwner(const void* id, const std::string& name);

private:
    bool Choose(const std::string& path, Target target, bool keepExtension, Mode mode);
    bool Hold(const std::string& path);
    void Unhold() noexcept;
    void Notice(const std::string& text);
    bool OpenWritten(bool device);
    bool LockWritten(int fd);
    void Unlock() noexcept;
    // The take refused, as one whose name another recording writes: false.
    bool RefuseAsRecorded(const std::string& sentence);
    bool RefuseAsLocked(int fd);
    bool KeepEarlierTake();
    bool WriteOut(const char* bytes, std::size_t count);
    void CutBackToWhole() noexcept;
    void ReachMarks() noexcept;

    int m_fd = -1;
    // The live file's lock, from Open or Prepare to the end of the take
    // (after its rename): a descriptor of its own, since a library that
    // writes the file (Prepare) opens and closes it itself.
    int m_lockFd = -1;
    bool m_open = false;
    bool m_failed = false;
    bool m_partial = false;
    bool m_seekable = true;
    std::string m_target;
    std::string m_written;
    std::uint32_t m_targetMode = 0;
    std::uint32_t m_targetUid = 0;
    std::uint32_t m_targetGid = 0;
    bool m_targetExists = false;
    bool m_appending = false;
    std::uint64_t m_appendedTo = 0;  // the length of the file appended to
    bool m_device = false;
    const void* m_ownerId = nullptr;
    std::string m_ownerName;
    std::string m_held;  // the name held while a take writes it
    std::vector<char> m_buffer;
    std::uint64_t m_appended = 0;   // logical length
    std::uint64_t m_onDisk = 0;     // bytes sent to the file
    std::uint64_t m_wholeOnDisk = 0;
    std::uint64_t m_lastMark = 0;   // the end of the last whole
    std::uint64_t m_wholes = 0;
    std::uint64_t m_wholesOnDisk = 0;
    std::uint64_t m_records = 0;
    std::uint64_t m_recordsOnDisk = 0;
    struct Mark {
        std::uint64_t end;
        std::uint64_t wholes;
        std::uint64_t records;
    };
    std::vector<Mark> m_marks;  // wholes not yet on disk
    std::chrono::steady_clock::time_point m_lastCheckpoint{};

    mutable std::mutex m_failureLock;
    std::string m_failure;
    std::string m_reason;
    bool m_reported = false;
    std::string m_notice;
};

// A name a block records to, held from its Init to its Done, so that a
// second block of the process given the same name is refused at its Init
// with the first named (its take would replace the first's at its end, or
// write over it). The names are compared as the files they lead to.
class RecordingName {
public:
    RecordingName() = default;
    ~RecordingName() { Release(); }
    RecordingName(const RecordingName&) = delete;
    RecordingName& operator=(const RecordingName&) = delete;

    // Holds the name for the owner (an empty name holds nothing); a name held
    // before by this object is let go. False, with Refusal() set, when
    // another owner holds it: "\"<file>\" is recorded by \"<owner>\"
    // already", the owner a block of this process or the process of another
    // whose take of the name is live ("process 1234 (QevConsole)").
    bool Hold(const std::string& path, const void* ownerId, const std::string& ownerName);
    void Release() noexcept;
    const std::string& Refusal() const { return m_refusal; }

private:
    std::string m_held;
    const void* m_ownerId = nullptr;
    std::string m_refusal;
};

}  // namespace tqc
