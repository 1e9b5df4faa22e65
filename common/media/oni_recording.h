#pragma once
// The structure of a depth recording (".oni", as the OpenNI recorders write
// it), walked before a vendor player is given the file, so that a damaged
// recording is refused with the first offset that does not fit instead of
// reaching a parser that trusts it.
//
// The layout, as the recordings made here show it (all numbers little-endian):
//   file header, 24 bytes: "NI10", the version (8 bytes), a 64-bit
//     value (-1 in every recording made here), the highest node id (32 bits);
//   then records, each with a 28-byte header: "NIR\0", the type, the node
//     id, the size of the header and fields, the size of the payload (each
//     32 bits), and the 64-bit position of the node's previous record (its
//     undo position, 0 for none); the next record follows the payload.
//   Record types: 13 node added (a name, the node type, the codec, the
//     frame count, the first and last timestamps, the position of the
//     node's seek table), 3 to 6 properties (a name, a value size and the
//     value), 7 node removed, 8 and 9 node state, 10 new data (timestamp
//     and frame id, the frame as payload), 14 seek table (entries of a
//     64-bit timestamp, a 32-bit configuration id and the 64-bit position of
//     a data record), 11 end of the recording (what follows it is not read).
// The check reads the headers and fields only, never the frames.
#include <cstdint>
#include <map>
#include <string>

namespace tqc {

struct OniRecordingCheck {
    bool sound = false;
    std::int64_t offset = 0;  // of the first thing that does not fit
    std::string reason;       // what does not fit there
};

// Walks the recording at `path` (a regular file; the caller has checked).
OniRecordingCheck CheckOniRecording(const std::string& path);

// "The recording \"<path>\" is damaged at offset <n>: <reason>", or "" when sound.
std::string OniRecordingDamageText(const std::string& path, const OniRecordingCheck& check);

// The frame counts of a recording that a library is still writing, kept in
// its node records so that a recording cut short (a process that dies, a
// disk that fills) tells the frames it holds: a library writes them (the
// count, the first and the last timestamp of each node) only when the
// recording ends, and leaves "unknown" there until then. Each Update reads
// the records appended since the last one (a library only appends while it
// records) up to the last whole one, or up to the seek tables and the end
// that a library writes when it closes, and puts the counts of the nodes
// that got frames (without a seek table: the frames are read in order), and
// raises the file header's highest node id to the highest node added (a
// library puts it in once, with the first frame, and a node added after the
// first frame's is then above it, which a player refuses). The
// library writes its own at the end: an Update after it has closed the
// recording is for a recording whose writes were refused, whose end (seek
// tables that name frames not in the file) CutToWhole then cuts.
class OniRecordingCounts {
public:
    // The next Update reads `path` from its start.
    void Restart(const std::string& path);
    // False when the file cannot be read or written, or holds what is no
    // recording (the counts are then left as they are).
    bool Update();
    // Frames of the node counted so far (0 for a node without any), and of
    // every node.
    std::uint32_t Frames(std::uint32_t node) const;
    std::uint64_t AllFrames() const;
    // Whether every node added so far has frames counted (a node without
    // any keeps the library's "unknown", which a player refuses).
    bool EveryNodeHasFrames() const;
    // The file's length at the last Update (-1 before the first).
    std::int64_t Size() const { return m_size; }
    // Whether the file stayed as it was between the last two Updates.
    bool Unchanged() const { return m_unchanged; }
    // Cuts the file after its last whole record (what a refused write left
    // past it is no part of the recording).
    bool CutToWhole();
    // Cuts it so and ends the recording there with the end record a library
    // writes at its close, for a recording whose library will not (a player
    // reads it to its end then).
    bool EndAfterLastWhole();
    // Why the system refuses to make the file longer, as far as it can be
    // told from outside the writer: the process's file-size limit reached
    // ("File too large"), a full file system ("No space left on device"),
    // else a sentence that the file stopped growing.
    std::string Refusal() const;

private:
    struct Node {
        std::int64_t countsAt = -1;  // its frame count, then the two timestamps
        std::uint32_t frames = 0;
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        bool changed = false;
    };
    std::string m_path;
    std::int64_t m_next = 0;  // the next record to read
    std::int64_t m_size = -1;  // at the last Update
    bool m_unchanged = false;
    std::map<std::uint32_t, Node> m_nodes;
};

}  // namespace tqc
