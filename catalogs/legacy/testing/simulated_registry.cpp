// Writes the store of the simulated components (the file named by the first
// argument), whose libraries lie beside it: the scalar, string, bang,
// audio, MIDI, MIDI buffer, image and matrix datatypes and the threshold block.
#include <cstdio>

#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/testing/registry_writer.h"
#include "catalogs/legacy/testing/test_components.h"

int main(int argc, char** argv)
{
    using namespace Qev::legacy;
    using namespace Qev::legacy::testing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <registry file>\n", argv[0]);
        return 2;
    }
    try {
        WriteRegistry(argv[1],
                      {{kScalarClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Scalar.1", "", "scalar.dll"},
                       {kStringClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.String.1", "", "string.dll"},
                       {kBangClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Bang.1", "", "bang.dll"},
                       {kAudioClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Audio.1", "", "audio.dll"},
                       {kMIDIClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.MIDI.1", "", "midi.dll"},
                       {kMIDIBufferClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.MIDIBuffer.1", "",
                        "midibuffer.dll"},
                       {kImageClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Image.1", "", "image.dll"},
                       {kMatrixClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Matrix.1", "", "matrix.dll"},
                       {kThresholdClsid, {com::CATID_LegacyBlocks}, "Sorvel.Imaging.Threshold.1", "Imaging.Filters",
                        "threshold.dll"}},
                      std::nullopt);
    } catch (const CTQException& e) {
        char text[512];
        e.FormatDescription(text, sizeof text);
        std::fprintf(stderr, "%s\n", text);
        return 1;
    }
    return 0;
}
