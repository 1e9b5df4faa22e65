// The module QevBase as the kernel meets it: its exports, its signature in
// English for every language, the registration of every class byte for byte,
// and its classes in the kernel's catalog "base".
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/image/image_description.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/class_bitmaps.h"
#include "sdk/testing/catalog_kernel.h"

namespace base_module_test {

using namespace Qev;
using namespace Qev::testing;

// ---- The expected registrations, in registration order -------------------------------
// The rows of the later blocks join this table at their positions in the module's order.

struct ClassRow {
    std::string id;
    std::string name;
    std::string description;
    std::string library;
    std::int32_t bitmap;
    std::string notes;
};

const std::vector<ClassRow>& ExpectedClasses()
{
    static const std::vector<ClassRow> rows = {
        {"video_tape_recorder", "VideoTapeRecorder", "Controls a Video Tape Recorder (VTR) device",
         "Peripherals.VideoTapeRecorder", 8148, "With thanks to the people who lent their tape decks for testing."},
        {"SetMouse", "SetMousePosition", "This block moves the mouse to the given position", "Peripherals.Mouse.Output",
         109, ""},
        {"ZStarIn", "ZStarIn",
         "This block receive and decode the data sent by the ZStar triaxial accelerometer board  (RD3152MMA7260Q).",
         "Peripherals.Accelerometer.Input", 8144,
         "The output is refreshed only when a complete packet is received and decoded."},
        {"ZStarOut", "ZStarOut",
         "This block send control commands to the ZStar triaxial accelerometer board (RD3152MMA7260Q).",
         "Peripherals.Accelerometer.Output", 8144,
         "To schedulate the execution of this block you must use the syncIn pin feature."},
        {"NFDiff", "NoteFractionDifference",
         "This block computes the note fraction difference for each frequence in the input vector of frequencies "
         "with respect to a given reference frequence.",
         "Audio.Processing", 125, ""},
        {"DrawTable", "ImageMatrixGraph", "This block draws the value of the matrix items on the passthrough image",
         "Math.Matrix.Output;ImageAndVideo.Draw", 8089, ""},
        {"MatrixDisplay", "MapMatrixToImage",
         "This block displays the input mapping by mapping its entries onto the HSV color space",
         "Math.Matrix.Converter", 135, ""},
        {"CAccumulator", "Accumulator",
         "This block is similar to a counter, however, it also supports jumps and fast-forward/backward modes",
         "FlowAndControlStructures", 8157, ""},
        {"SetReset", "Set-Reset", "This blocks implements a set-reset flip-flop.", "FlowAndControlStructures", 8079,
         ""},
        {"ThresholdCrossing", "ThresholdCrossingDetector",
         "This blocks outputs a bang whenever a given threshold is crossed.", "FlowAndControlStructures", 116, ""},
        {"Display", "ScalarDisplay",
         "Displays one or more scalar (integer, double or bool) number(s). The user can select the font used to "
         "display the scalar value(s). If more than one scalar is displayed, then, the values are vertically stacked "
         "within the same window. Each input can be assigned a label (through the custom dialog of the block) which "
         "is displayed next to its value.",
         "Math.Scalar.Output", 104, ""},
        {"Counter", "Counter", "This block counts the number of inputs", "FlowAndControlStructures", 129, ""},
        {"RandomGenerator", "RandomNumbersGenerator",
         "This block generates random numbers according to the distribution specified as parameter.",
         "Math.Scalar.Generator", 122, ""},
        {"ConversionLegacy", "***TypeCast",
         "This block forces Qevra to convert the input to an explicit datatype by allowing the user  to specify the "
         "type of the input and output pins. It can be used when you want to let the user know which is the "
         "conversion chain. Note that this block does not perform the conversion, i.e., it is not a converter. "
         "However, it forces Qevra to perform an implicit conversion. Anyway, even if the conversion is implicit, the "
         "user is aware of it thanks to the presence of the block in the patch.\n",
         "DataStructures", 107, ""},
        {"Demux", "Demultiplexer", "Demultiplexer", "FlowAndControlStructures", 112, ""},
        {"remove_duplicates", "RemoveDuplicates", "This block removes adjacent consecutive duplicate datatypes",
         "FlowAndControlStructures", 103, ""},
        {"get_reliability", "GetReliability", "Gets the reliability associated with the input datatype",
         "Operations", 8156,
         "Reliability should assume values between 0.0 (unreliable) and 1.0 (safe). However, outliers might occur."},
        {"RePresentation", "PresentationTimeStabilizer",
         "This block changes the presentation time of a datatype by assuming that it was generated by a periodic "
         "process with a fixed sampling rate.",
         "FlowAndControlStructures", 8121, ""},
        {"UnserializeFromText", "UnserializeFromText",
         "This block converts a string, possibly received e.g., via OSC or ActiveMQ and formatted according to the "
         "rules defined for the corresponding Qevra datatype, to an instance of the datatype.",
         "DataStructures.Converters", 8158, ""},
        {"ClockGenerator", "ClockGenerator", "This block generate a signal clock", "FlowAndControlStructures", 8064,
         ""},
        {"Bayer2RBG", "BayerToRgb",
         "Convert Bayer-format images into color images. Bayer-format is a raw format output of certain color "
         "cameras. A Bayer-format image appears in Qevra as a BW image. ",
         "ImageAndVideo.Converter", 8132, ""},
        {"DrawAudio", "ImageAudioDisplay", "This block displays the waveform of the input audio stream",
         "Audio.Output", 8089, ""},
        {"DrawGraph", "ImageScalarGraph",
         "This block draws the graph of the input data on the passthrough video stream",
         "Math.Scalar.Output;ImageAndVideo.Draw", 8089, ""},
        {"DrawGraphicObject", "DrawGraphicObject", "This block draws the input graphic 2D object",
         "ImageAndVideo.Draw", 118, ""},
        {"GrayToColor", "GrayToColor", "Converts a gray scaled image into a colored image",
         "ImageAndVideo.Processing.ColorFormat", 134, ""},
        {"Histogram", "HistogramSimple",
         "Calculate the histogram of the image, operating on uniform bins of unitary size, i.e., each bin spans one "
         "color level. In an 8 bit image, where color levels span the range [0-255] there are 255 bins: [0-1], "
         "[1-2], [2-3], ..., [254-255]. ",
         "ImageAndVideo.Analysis", 102, ""},
        {"image_getdescription", "ImageGetDescription", CImageGetDescription::kDescription, "ImageAndVideo", 8084,
         ""},
        {"ImageExtractEvenOdd", "ExtractImageField",
         "Extract a field (even or odd depending on an user choice) from an interlaced frame",
         "ImageAndVideo.Processing", 110, ""},
        {"Split", "ImageSplit", "Splits an image into two halfs (horizontally or vertically)",
         "ImageAndVideo.Processing", 148, ""},
        {"image_to_matrix", "ImageToMatrix", "Converts an image to a matrix", "ImageAndVideo.Converter", 8077, ""},
        {"keystone", "KeyStoneCorrection", "Perform the keystone correction on an image.", "ImageAndVideo.Processing",
         8086, ""},
        {"MagicMirror", "MagicMirror",
         "This block deforms the input image as if it was reflected by some special kinds of mirrors. Three "
         "different mirror types are provided, and the percentage of deformation due to each single mirror can be "
         "specified by the user.",
         "ImageAndVideo.Effects", 8133, ""},
        {"GeneratorBufferAudio", "AudioGenerator", "Generate an Audio Sound Buffer", "Audio.Generator", 121, ""},
        {"MessageGenerator", "MessageGenerator",
         "This block allows to manually generate some midi messages.\nMessage type must be specified, it can be "
         "choosen between: Note Off, Note On, Polyphonic key pressure, Control Change, Program Change, Channel "
         "pressure, Pitch Bend and Real Time Message. \nThen it is possible to specify the values of the two byte "
         "message's payload.\nMidi channel number (between 1 and 16) for the message to be generated must also be "
         "specified so that message will affect only the specified midi channel. Channel number can also be set to "
         "\"ALL\" to affect all midi channels at the same time.",
         "Peripherals.Midi", 136,
         "The block checks the midi channel number and, if the value is between 1 and 16 it creates the message for "
         "the specified channel and sends it out; if the midi channel number instead is set to \"ALL\" the block "
         "creates and sends trough the output pin sixteen midi messages, one for each midi channel.\n-- REMARKS "
         "--\nIf channel number is set to \"ALL\" the block schedules itself sixteen times. If message's payload or "
         "type change before the block is scheduled completely, it may not works properly."},
        {"ReadMidi", "ReadMidi",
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
         "re\" messages to change Metric values) are ignored by the midi file parser.",
         "Peripherals.Midi.Input", 8085, ""},
        {"extract_midi_timeocde", "ExtractMidiTimecode", "Extract the timecode from a MIDI stream of data",
         "Peripherals.Midi.Processing", 131, ""},
        {"MessageField", "MessageField", "This block extracts a MIDI message field", "Peripherals.Midi.Processing",
         132, ""},
        {"MessageFilter", "MessageFilter", "This block filters a MIDI message", "Peripherals.Midi.Processing", 133,
         ""},
        {"audio_threshold_multi", "Multi-ChannelThreshold",
         "Detects wether the audio signal has gone over a specified threshold; provides the sample where the "
         "threshold has been exceeded",
         "Audio.Analysis.Time;TimeSeries.Analysis", 8135, ""},
        {"Counter Sample by Energy", "SampleCounterByEnergyPerc", "Count values by a given percentual of energy",
         "Audio.Analysis.Time;TimeSeries.Analysis", 8098, ""},
        {"Envelope", "EnvelopeFollower", "Detect the envelope of the input buffer",
         "Audio.Analysis.Time;TimeSeries.Analysis", 8104, ""},
        {"statistical_operation", "ComputeStatisticalInfo",
         "Compute features on the input timeseries: Max, Min, AbsoluteMax, Mean, StandardDeviation, Correlation.Note "
         "that the features are computedonly on the data available in a single buffer of the timeseries, i.e., the "
         "block does not have internal memory.",
         "Audio.Analysis.Time;TimeSeries.Analysis", 8100, ""},
        {"audiosave", "WaveFileWriter",
         "Save the audio stream to a wave file. Each sample is converted to the 8bit or 16bit format", "Audio.Output",
         8130, ""},
        {"FlipFlipD", "FlipFlopD",
         "This block implement the behaviour of D-type flip flop with some enhancement.The user acting on the "
         "'mode' parameter can select if the input value is copied into output when the clock rise (0 -> 1), fall "
         "(1 -> 0) or each time a dataype arrives on the clock input.The block also have an input to set the "
         "startup value and a 'reset' input to reset the output to the startup value.\r\n-- REMARKS --\r\nThe "
         "'value' input and 'statup value' input must receive the same type of datatype. The 'reset' input act like "
         "a trigger, when a new datatype arrives the output is set to the 'startup value'.",
         "FlowAndControlStructures", 8146, ""},
        {"input_subset", "InputsSubset",
         "This block copies a chosen subset of its inputs to its outputs: the subset string names, for each output, "
         "the input it copies.",
         "String.Operations", 8088, ""},
        {"Monostable", "Monostable", "This block realize monostable component", "FlowAndControlStructures", 8088, ""},
        {"Trigger", "Trigger",
         "This block acts like a switch which is always open, i.e., data does not pass through it. When a command is "
         "given the switch is closed just the time to let one datatype to pass through, then, the switch is open "
         "again",
         "FlowAndControlStructures", 123, ""},
        {"Special Char", "SpecialCharacterGenerator",
         "This block generates a special character, such as a newline, a tab, etc.", "String.Generator", 8083, ""},
    };
    return rows;
}

std::string Text(const char* text) { return text ? text : ""; }

// A module builds its class infos in the first language it is asked for: the
// module is asked for Italian first, in a process of its own.
TEST(BaseModule, AskedInItalianFirstItGivesTheEnglishRecordsOfEveryClass)
{
    InOwnProcess(QEV_BASE_MODULE, [](void* module) {
        auto identifier =
            reinterpret_cast<QevUserDll_GetDllIdentifier_t>(::dlsym(module, "QevUserDll_GetDllIdentifier"));
        auto signatureOf =
            reinterpret_cast<QevUserDll_GetDllSignature_t>(::dlsym(module, "QevUserDll_GetDllSignature"));
        ASSERT_NE(identifier, nullptr);
        ASSERT_NE(signatureOf, nullptr);
        EXPECT_STREQ(identifier(), "Base_6F0C2D7E-3B1A-4E59-9C84-27D5A1B3E960");
        for (std::int32_t language : {1040, 1033}) {
            IDllSignature* signature = signatureOf(language);
            ASSERT_NE(signature, nullptr);
            EXPECT_STREQ(signature->GetCatalogID(), "base");
            auto* blocks = signature->GetBlockClassInfos();
            const auto& rows = ExpectedClasses();
            ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(rows.size()));
            for (std::size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(rows[i].id);
                ILibraryObjectClassInfo* info = blocks->GetAt(static_cast<std::int32_t>(i));
                EXPECT_EQ(Text(info->GetID()), rows[i].id);
                EXPECT_EQ(Text(info->GetName()), rows[i].name);
                EXPECT_EQ(Text(info->GetDescription()), rows[i].description);
                EXPECT_EQ(Text(info->GetDetails()), "");
                EXPECT_EQ(Text(info->GetNotes()), rows[i].notes);
                EXPECT_EQ(Text(info->GetLibrary()), rows[i].library);
                EXPECT_PRED2(ShowsItsPicture, info->GetBitmap(), rows[i].bitmap);
                EXPECT_EQ(Text(info->GetLicence()), "dedo_rerover");
                EXPECT_EQ(Text(info->GetCompany()), "sorvel");
                const STRING_ARRAY* authors = info->GetAuthors();
                ASSERT_NE(authors, nullptr);
                ASSERT_EQ(authors->count, 1);
                EXPECT_STREQ(authors->items[0], "sorvel_blocks_author");
            }
            // Block classes only.
            EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
            EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
        }
    });
}

TEST(BaseModule, TheKernelCatalogHasEveryClassByItsIdWithItsBitmap)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetName(), "Base");
    for (const ClassRow& row : ExpectedClasses()) {
        IBlockClass* blockClass = base->GetBlockClasses()->GetByID(row.id.c_str());
        ASSERT_NE(blockClass, nullptr) << row.id;
        EXPECT_EQ(Text(blockClass->GetName()), row.name);
        EXPECT_NE(blockClass->GetBitmap(), nullptr) << row.id;
        ASSERT_NE(blockClass->GetAuthors(), nullptr);
        EXPECT_EQ(blockClass->GetAuthors()->GetCount(), 1) << row.id;
        Held<IBlock> block(Services().CreateBlock("base", row.id.c_str()));
        EXPECT_NE(block.get(), nullptr) << row.id;
    }
    // Patch files and lookups use the class id, not the registered name.
    EXPECT_FALSE(base->GetBlockClasses()->Contains("Set-Reset"));
    EXPECT_FALSE(base->GetBlockClasses()->Contains("ThresholdCrossingDetector"));
    EXPECT_FALSE(base->GetBlockClasses()->Contains("setreset"));
    EXPECT_FALSE(base->GetBlockClasses()->Contains("FlipFlopD"));
    EXPECT_FALSE(base->GetBlockClasses()->Contains("Accumulator"));
}

}  // namespace base_module_test
