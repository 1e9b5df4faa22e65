// The registration of the module QevBase: the block classes of catalog "base"
// that it contributes, one row each in the table below, in the order in which
// the module registers them; its string table and its bitmaps. The module
// declares no records of its own: the catalog's name and description, the
// author, the company and the licence are those that the base datatypes
// module registers. The catalog has no Italian texts here: a request for
// Italian receives the English signature.
//
// The table lists the classes whose blocks are built, at their positions in
// the module's order: video tape recorder, mouse, accelerometer board (1-4),
// note fraction difference (5), matrix drawings (6-7), accumulator (8),
// set-reset (9), threshold crossing (10), scalar display (11), counter (12),
// random generator (13), type cast (14), demultiplexer (15), duplicates and
// reliability (16-17), presentation time (18), unserialize (19), clock
// generator (20), image, MIDI and audio blocks (21-43), D flip-flop (44),
// inputs subset (45), monostable (46), trigger (47), special character (48).
#include <cstdint>

#include "catalogs/base/accumulator.h"
#include "catalogs/base/audio/audio_generator.h"
#include "catalogs/base/audio/audio_save.h"
#include "catalogs/base/audio/audio_threshold.h"
#include "catalogs/base/audio/energy_counter.h"
#include "catalogs/base/audio/envelope_follower.h"
#include "catalogs/base/audio/statistics.h"
#include "catalogs/base/base_icons.h"
#include "catalogs/base/base_messages.h"
#include "catalogs/base/clock_generator.h"
#include "catalogs/base/counter.h"
#include "catalogs/base/demux.h"
#include "catalogs/base/devices/set_mouse.h"
#include "catalogs/base/devices/video_tape_recorder.h"
#include "catalogs/base/devices/zstar_in.h"
#include "catalogs/base/devices/zstar_out.h"
#include "catalogs/base/display/audio_drawing.h"
#include "catalogs/base/display/graphic_object_drawing.h"
#include "catalogs/base/display/matrix_to_image.h"
#include "catalogs/base/display/scalar_display.h"
#include "catalogs/base/display/scalar_graph.h"
#include "catalogs/base/display/table_drawing.h"
#include "catalogs/base/flip_flop_d.h"
#include "catalogs/base/get_reliability.h"
#include "catalogs/base/image/bayer_to_rgb.h"
#include "catalogs/base/image/gray_to_color.h"
#include "catalogs/base/image/histogram.h"
#include "catalogs/base/image/image_description.h"
#include "catalogs/base/image/image_extract_even_odd.h"
#include "catalogs/base/image/image_split.h"
#include "catalogs/base/image/image_to_matrix.h"
#include "catalogs/base/image/keystone.h"
#include "catalogs/base/image/magic_mirror.h"
#include "catalogs/base/midi/extract_timecode.h"
#include "catalogs/base/midi/message_field.h"
#include "catalogs/base/midi/message_filter.h"
#include "catalogs/base/midi/message_generator.h"
#include "catalogs/base/midi/read_midi.h"
#include "catalogs/base/inputs_subset.h"
#include "catalogs/base/monostable.h"
#include "catalogs/base/note_fraction_difference.h"
#include "catalogs/base/random_generator.h"
#include "catalogs/base/re_presentation.h"
#include "catalogs/base/remove_duplicates.h"
#include "catalogs/base/set_reset.h"
#include "catalogs/base/special_char.h"
#include "catalogs/base/threshold_crossing.h"
#include "catalogs/base/trigger.h"
#include "catalogs/base/type_cast.h"
#include "catalogs/base/unserialize_from_text.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

namespace ids = base_catalog;
constexpr std::int32_t kEnglish = 1033;

constexpr const char* kFlowAndControl = "FlowAndControlStructures";
constexpr const char* kTypeCastDescription =
    "This block forces Qevra to convert the input to an explicit datatype by allowing the user  to specify the type "
    "of the input and output pins. It can be used when you want to let the user know which is the conversion chain. "
    "Note that this block does not perform the conversion, i.e., it is not a converter. However, it forces Qevra to "
    "perform an implicit conversion. Anyway, even if the conversion is implicit, the user is aware of it thanks to "
    "the presence of the block in the patch.\n";
constexpr const char* kMidiProcessing = "Peripherals.Midi.Processing";
constexpr const char* kMessageGeneratorDescription =
    "This block allows to manually generate some midi messages.\nMessage type must be specified, it can be choosen "
    "between: Note Off, Note On, Polyphonic key pressure, Control Change, Program Change, Channel pressure, Pitch "
    "Bend and Real Time Message. \nThen it is possible to specify the values of the two byte message's payload.\nMidi "
    "channel number (between 1 and 16) for the message to be generated must also be specified so that message will "
    "affect only the specified midi channel. Channel number can also be set to \"ALL\" to affect all midi channels "
    "at the same time.";
constexpr const char* kMessageGeneratorDetails =
    "The block checks the midi channel number and, if the value is between 1 and 16 it creates the message for the "
    "specified channel and sends it out; if the midi channel number instead is set to \"ALL\" the block creates and "
    "sends trough the output pin sixteen midi messages, one for each midi channel.\n-- REMARKS --\nIf channel number "
    "is set to \"ALL\" the block schedules itself sixteen times. If message's payload or type change before the "
    "block is scheduled completely, it may not works properly.";
constexpr const char* kReadMidiDescription =
    "This block reads a midi file.\nIt has three different output modalities:\n - Multi-channel: all the midi"
    " channels of the input file are separated and each channel has its own output line, so all the messages "
    "of a channel are sent trough out that channel's dedicated output line.\n - Mixed-channel: only one outpu"
    "t pin is created and all the midi messages red from the input file are sent trough out the output line w"
    "ithout taking care of the message's channel.\n - Buffered output: only one output line is created but, i"
    "nstead of sending out each single midi message, a buffer is created and filled with the messages red fro"
    "m the input file. The midi buffer is then sent trough out the output line only when it is full. The size"
    " of the output buffer can be manually specified (in milliseconds) or can be automatically calculated fro"
    "m an external audio clock input signal depending on which synchronization mode is selected.\n\nThe block"
    " has also three different synchronization modalities:\n - Internal clock: execution period is calculated"
    " from the values red from the input midi file such as the \"Time division\" value located in the file he"
    "ader chunk and the various Tempo values carried by the \"Set Tempo\" meta-event messages.\n - External a"
    "udio clock: a new input pin is created and you can connect to it an external audio clock signal (such as"
    " an audio buffer signal). The timing properties of the midi track (such as Tempo and Tick length) are re"
    "d from the midi input file like in the previous synchronization mode, but this time the output mode is a"
    "utomatically switched to \"Buffered output\" and the length of the midi buffer is calculated to match th"
    "e values acquired from the external audio signal. The execution of the block is no more set to periodic "
    "(like in the other synchronization modes) but his activation is set to \"Event based\", the block is act"
    "ivated each time it receives an audio buffer from the input pin. When an input audio buffer arrives, the"
    " block starts to fill the output buffer with midi messages until his length (in milliseconds) matches th"
    "e input one's and then it is sent trough out the output pin. In this way, each time an audio buffer is g"
    "enerated from i.e. an mp3 reader block, a midi buffer with the same length is generated too. This is ver"
    "y useful to synchronize a midi file with an external media source.\n - User specified period: the execut"
    "ion period can be specified by the user ignoring the \"Time division\" value and all the \"Set Tempo\" m"
    "eta-event messages in the input midi file.\n-- REMARKS --\nSome midi meta-event (like the \"Time Signatu"
    "re\" messages to change Metric values) are ignored by the midi file parser.";
constexpr const char* kDisplayDescription =
    "Displays one or more scalar (integer, double or bool) number(s). The user can select the font used to display "
    "the scalar value(s). If more than one scalar is displayed, then, the values are vertically stacked within the "
    "same window. Each input can be assigned a label (through the custom dialog of the block) which is displayed "
    "next to its value.";
constexpr const char* kTimeAnalysis = "Audio.Analysis.Time;TimeSeries.Analysis";
constexpr const char* kImageConverter = "ImageAndVideo.Converter";
constexpr const char* kImageProcessing = "ImageAndVideo.Processing";
constexpr const char* kBayerDescription =
    "Convert Bayer-format images into color images. Bayer-format is a raw format output of certain color cameras. "
    "A Bayer-format image appears in Qevra as a BW image. ";
constexpr const char* kHistogramDescription =
    "Calculate the histogram of the image, operating on uniform bins of unitary size, i.e., each bin spans one color "
    "level. In an 8 bit image, where color levels span the range [0-255] there are 255 bins: [0-1], [1-2], [2-3], "
    "..., [254-255]. ";
constexpr const char* kMagicMirrorDescription =
    "This block deforms the input image as if it was reflected by some special kinds of mirrors. Three different "
    "mirror types are provided, and the percentage of deformation due to each single mirror can be specified by the "
    "user.";
constexpr const char* kThresholdDescription =
    "Detects wether the audio signal has gone over a specified threshold; provides the sample where the threshold has "
    "been exceeded";
constexpr const char* kStatisticsDescription =
    "Compute features on the input timeseries: Max, Min, AbsoluteMax, Mean, StandardDeviation, Correlation.Note that "
    "the features are computedonly on the data available in a single buffer of the timeseries, i.e., the block does "
    "not have internal memory.";
constexpr const char* kFlipFlopDescription =
    "This block implement the behaviour of D-type flip flop with some enhancement.The user acting on the 'mode' "
    "parameter can select if the input value is copied into output when the clock rise (0 -> 1), fall (1 -> 0) or "
    "each time a dataype arrives on the clock input.The block also have an input to set the startup value and a "
    "'reset' input to reset the output to the startup value.\r\n-- REMARKS --\r\nThe 'value' input and 'statup "
    "value' input must receive the same type of datatype. The 'reset' input act like a trigger, when a new "
    "datatype arrives the output is set to the 'startup value'.";
constexpr const char* kTriggerDescription =
    "This block acts like a switch which is always open, i.e., data does not pass through it. When a command is "
    "given the switch is closed just the time to let one datatype to pass through, then, the switch is open again";

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&base::LookUpBaseMessage);
    RegisterModuleIcons(base::Icons());
}

// The English texts of a class.
struct Texts {
    const char* name;
    const char* description;
    const char* library;
    std::uint32_t bitmap;
    const char* notes = nullptr;
};

// One block class: its English texts, its author, the licence and the
// company of catalog "base", and its factory.
template <class Block>
block_class_registrant Row(const char* id, const Texts& texts, const char* company = ids::kCompany)
{
    block_class_registrant registrant(id);
    auto& english = registrant.add_language(kEnglish);
    english.name(texts.name).description(texts.description).library(texts.library).bitmap(texts.bitmap);
    if (texts.notes)
        english.notes(texts.notes);
    registrant.authors().add(ids::kBlocksAuthor);
    registrant.licences().add(ids::kLicence);
    registrant.companies().add(company);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// The catalog: its id only, so that its name and description stay those that
// the base datatypes module gives.
CDllSignatureImpl g_catalog(ids::kCatalogID, kEnglish);

// ---- The classes, in registration order ---------------------------------------------

block_class_registrant g_classes[] = {
    Row<CVideoTapeRecorder>("video_tape_recorder",
                            {"VideoTapeRecorder", "Controls a Video Tape Recorder (VTR) device",
                             "Peripherals.VideoTapeRecorder", 8148,
                             "With thanks to the people who lent their tape decks for testing."}),
    Row<SetMouse>("SetMouse", {"SetMousePosition", "This block moves the mouse to the given position",
                               "Peripherals.Mouse.Output", 109}),
    Row<CZStarIN>("ZStarIn", {"ZStarIn",
                              "This block receive and decode the data sent by the ZStar triaxial accelerometer board "
                              " (RD3152MMA7260Q).",
                              "Peripherals.Accelerometer.Input", 8144,
                              "The output is refreshed only when a complete packet is received and decoded."}),
    Row<CZStarOUT>("ZStarOut", {"ZStarOut",
                                "This block send control commands to the ZStar triaxial accelerometer board "
                                "(RD3152MMA7260Q).",
                                "Peripherals.Accelerometer.Output", 8144,
                                "To schedulate the execution of this block you must use the syncIn pin feature."}),
    Row<CNFDiff>("NFDiff", {"NoteFractionDifference",
                            "This block computes the note fraction difference for each frequence in the input vector "
                            "of frequencies with respect to a given reference frequence.",
                            "Audio.Processing", 125}),
    Row<CDrawTableImpl>("DrawTable", {"ImageMatrixGraph",
                                      "This block draws the value of the matrix items on the passthrough image",
                                      "Math.Matrix.Output;ImageAndVideo.Draw", 8089}),
    Row<CMatrixVideoDisplay>("MatrixDisplay",
                             {"MapMatrixToImage",
                              "This block displays the input mapping by mapping its entries onto the HSV color space",
                              "Math.Matrix.Converter", 135}),
    Row<CAccumulator>("CAccumulator", {"Accumulator",
                                       "This block is similar to a counter, however, it also supports jumps and "
                                       "fast-forward/backward modes",
                                       kFlowAndControl, 8157}),
    Row<CSetReset>("SetReset",
                   {"Set-Reset", "This blocks implements a set-reset flip-flop.", kFlowAndControl, 8079}),
    Row<CThresholdCrossing>("ThresholdCrossing", {"ThresholdCrossingDetector",
                                                  "This blocks outputs a bang whenever a given threshold is crossed.",
                                                  kFlowAndControl, 116}),
    Row<CDisplay>("Display", {"ScalarDisplay", kDisplayDescription, "Math.Scalar.Output", 104}),
    Row<CCounter>("Counter", {"Counter", "This block counts the number of inputs", kFlowAndControl, 129}),
    Row<CRandomGenerator>("RandomGenerator",
                          {"RandomNumbersGenerator",
                           "This block generates random numbers according to the distribution specified as parameter.",
                           "Math.Scalar.Generator", 122}),
    Row<CConversionLegacy>("ConversionLegacy", {"***TypeCast", kTypeCastDescription, "DataStructures", 107}),
    Row<CDemux>("Demux", {"Demultiplexer", "Demultiplexer", kFlowAndControl, 112}),
    Row<CEraseRepeat>("remove_duplicates", {"RemoveDuplicates",
                                            "This block removes adjacent consecutive duplicate datatypes",
                                            kFlowAndControl, 103}),
    Row<CGetReliability>("get_reliability",
                         {"GetReliability", "Gets the reliability associated with the input datatype", "Operations",
                          8156, "Reliability should assume values between 0.0 (unreliable) and 1.0 (safe). However, "
                                "outliers might occur."}),
    Row<CRePresentation>("RePresentation",
                         {"PresentationTimeStabilizer",
                          "This block changes the presentation time of a datatype by assuming that it was generated "
                          "by a periodic process with a fixed sampling rate.",
                          kFlowAndControl, 8121}),
    Row<CUnserializeFromTextImpl>(
        "UnserializeFromText",
        {"UnserializeFromText",
         "This block converts a string, possibly received e.g., via OSC or ActiveMQ and formatted according to the "
         "rules defined for the corresponding Qevra datatype, to an instance of the datatype.",
         "DataStructures.Converters", 8158}),
    Row<CClockGenerator>("ClockGenerator",
                         {"ClockGenerator", "This block generate a signal clock", kFlowAndControl, 8064}),
    Row<CBayer2RGB>("Bayer2RBG", {"BayerToRgb", kBayerDescription, kImageConverter, 8132}),
    Row<CDrawAudioImpl>("DrawAudio", {"ImageAudioDisplay", "This block displays the waveform of the input audio stream",
                                      "Audio.Output", 8089}),
    Row<CDrawGraphImpl>("DrawGraph", {"ImageScalarGraph",
                                      "This block draws the graph of the input data on the passthrough video stream",
                                      "Math.Scalar.Output;ImageAndVideo.Draw", 8089}),
    Row<CDrawGraphicObjectImpl>("DrawGraphicObject", {"DrawGraphicObject", "This block draws the input graphic 2D object",
                                                      "ImageAndVideo.Draw", 118}),
    Row<CGrayToColor>("GrayToColor", {"GrayToColor", "Converts a gray scaled image into a colored image",
                                      "ImageAndVideo.Processing.ColorFormat", 134}),
    Row<CHistogram>("Histogram", {"HistogramSimple", kHistogramDescription, "ImageAndVideo.Analysis", 102}),
    Row<CImageGetDescription>("image_getdescription",
                              {"ImageGetDescription", CImageGetDescription::kDescription, "ImageAndVideo", 8084}),
    Row<CImageExtractEvenOdd>(
        "ImageExtractEvenOdd",
        {"ExtractImageField", "Extract a field (even or odd depending on an user choice) from an interlaced frame",
         kImageProcessing, 110}),
    Row<CImageSplit>("Split", {"ImageSplit", "Splits an image into two halfs (horizontally or vertically)",
                               kImageProcessing, 148}),
    Row<CImageToMatrix>("image_to_matrix",
                        {"ImageToMatrix", "Converts an image to a matrix", kImageConverter, 8077}),
    Row<CImageKeyStone>("keystone", {"KeyStoneCorrection", "Perform the keystone correction on an image.",
                                     kImageProcessing, 8086}),
    Row<CMagicMirror>("MagicMirror", {"MagicMirror", kMagicMirrorDescription, "ImageAndVideo.Effects", 8133}),
    Row<CGeneratorBufferAudio>("GeneratorBufferAudio", {"AudioGenerator", "Generate an Audio Sound Buffer",
                                                        "Audio.Generator", 121}),
    Row<CMessageGenerator>("MessageGenerator", {"MessageGenerator", kMessageGeneratorDescription, "Peripherals.Midi",
                                                136, kMessageGeneratorDetails}),
    Row<ReadMidi>("ReadMidi", {"ReadMidi", kReadMidiDescription, "Peripherals.Midi.Input", 8085}),
    Row<CExtractMidiTimecode>("extract_midi_timeocde",
                              {"ExtractMidiTimecode", "Extract the timecode from a MIDI stream of data",
                               kMidiProcessing, 131}),
    Row<CMessageField>("MessageField",
                       {"MessageField", "This block extracts a MIDI message field", kMidiProcessing, 132}),
    Row<CMessageFilter>("MessageFilter",
                        {"MessageFilter", "This block filters a MIDI message", kMidiProcessing, 133}),
    Row<CAudioThresholdMulti>("audio_threshold_multi",
                              {"Multi-ChannelThreshold", kThresholdDescription, kTimeAnalysis, 8135}),
    Row<CCounterEn>("Counter Sample by Energy",
                    {"SampleCounterByEnergyPerc", "Count values by a given percentual of energy", kTimeAnalysis, 8098}),
    Row<CInviluppo>("Envelope", {"EnvelopeFollower", "Detect the envelope of the input buffer", kTimeAnalysis, 8104}),
    Row<COperations2>("statistical_operation", {"ComputeStatisticalInfo", kStatisticsDescription, kTimeAnalysis, 8100}),
    Row<CAudioSave>("audiosave", {"WaveFileWriter",
                                  "Save the audio stream to a wave file. Each sample is converted to the 8bit or "
                                  "16bit format",
                                  "Audio.Output", 8130}),
    Row<CFlipFlopD>("FlipFlipD", {"FlipFlopD", kFlipFlopDescription, kFlowAndControl, 8146}),
    Row<CInputsSubset>("input_subset", {"InputsSubset",
                                        "This block copies a chosen subset of its inputs to its outputs: the subset "
                                        "string names, for each output, the input it copies.",
                                        "String.Operations", 8088}),
    Row<CMonostable>("Monostable",
                     {"Monostable", "This block realize monostable component", kFlowAndControl, 8088}),
    Row<CTrigger>("Trigger", {"Trigger", kTriggerDescription, kFlowAndControl, 123}),
    Row<CSpecialChar>("Special Char",
                      {"SpecialCharacterGenerator",
                       "This block generates a special character, such as a newline, a tab, etc.", "String.Generator",
                       8083}),
};

}  // namespace
