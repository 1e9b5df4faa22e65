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

}  // namespace tqc
