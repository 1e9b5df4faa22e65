#pragma once
// Hostile contents of the file formats the blocks read, for the file names a
// block's parameter takes (those its file dialog filters by extension): from
// a small valid sample of the format made here (WAV, AIFF, BMP, C3D, TSV,
// MIDI, ONI depth recordings; the containers and the other pictures by
// ffmpeg, where it is installed), the sample cut in its header, cut in its
// body, random bytes after its header, and its counts and sizes set past the
// end of the file.
#include <string>
#include <vector>

namespace Qev::sweep {

struct HostileContent {
    std::string label;  // "WAV cut in its body" ...
    std::string path;   // the file, made
};

// The extensions of a file dialog's filter ("Wave files (*.wav)|*.wav|All
// files (*.*)|*.*||": "wav"), lower case, without the wildcards.
std::vector<std::string> FilterExtensions(const std::string& filter);

// The formats a class's file parameter reads beyond those its dialog's
// filter names (a filter of every file, "*.*"): the extensions, or none.
std::vector<std::string> ExtensionsReadBeyondTheFilter(const std::string& catalogID, const std::string& classID,
                                                       const std::string& parameterID);

// Whether the sweep makes contents of the extension.
bool HasContents(const std::string& extension);

// The hostile files of the extension, made in the folder (once: those made
// already are named again).
std::vector<HostileContent> MakeHostileContents(const std::string& extension, const std::string& folder);

// The valid sample of the extension, made in the folder; empty when none can
// be made.
std::string MakeValidSample(const std::string& extension, const std::string& folder);

}  // namespace Qev::sweep
