// The registration of the module QevSystem, catalog "system": its catalog
// record in English and Italian, its companies, licence and authors, its
// string table, and its classes, one row each below in the order in which
// the module registers them. The wave devices are declared in English alone;
// the mixer, MIDI and serial devices in English and Italian.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "catalogs/system/blocks/function_evaluator.h"
#include "catalogs/system/blocks/get_mouse.h"
#include "catalogs/system/blocks/midi_input.h"
#include "catalogs/system/blocks/midi_output.h"
#include "catalogs/system/blocks/mixer_output.h"
#include "catalogs/system/blocks/multimedia_timer.h"
#include "catalogs/system/blocks/serial_input.h"
#include "catalogs/system/blocks/serial_output.h"
#include "catalogs/system/blocks/wave_input.h"
#include "catalogs/system/blocks/wave_output.h"
#include "catalogs/system/devices/serial_device.h"
#include "catalogs/system/network/activemq_receiver.h"
#include "catalogs/system/network/activemq_sender.h"
#include "catalogs/system/network/get_from_video_server.h"
#include "catalogs/system/network/semaine_qevra_communication.h"
#include "catalogs/system/network/video_server.h"
#include "catalogs/system/devices/system_devices.h"
#include "catalogs/system/display/audio_display_gdi.h"
#include "catalogs/system/display/gdi_image_display.h"
#include "catalogs/system/display/mouse_display_gdi.h"
#include "catalogs/system/display/scalar_graph_display_gdi.h"
#include "catalogs/system/display/string_display.h"
#include "catalogs/system/display/table_display_gdi.h"
#include "catalogs/system/media/audio_file_reader.h"
#include "catalogs/system/media/video_file_reader.h"
#include "catalogs/system/network/patch_link/net_receiver.h"
#include "catalogs/system/network/patch_link/net_sender.h"
#include "catalogs/system/network/socket_blocks/client_tcp.h"
#include "catalogs/system/network/socket_blocks/client_udp.h"
#include "catalogs/system/network/socket_blocks/send_to_psyclone.h"
#include "catalogs/system/network/socket_blocks/server_udp.h"
#include "catalogs/system/network/socket_blocks/wake_on_lan.h"
#include "catalogs/system/system_messages.h"
#include "catalogs/system/text/font_generator.h"
#include "catalogs/system/text/title_machine.h"
#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::system;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr const char* kSorvel = "sorvel";
constexpr const char* kTenquil = "tenquil";
constexpr const char* kMorvane = "morvane";
constexpr const char* kSystemLicence = "system_license";
// Named by some classes, registered by another module.
constexpr const char* kRovererLicence = "dedo_rerover";

constexpr std::uint32_t kImageDisplayBitmap = 8075;
constexpr std::uint32_t kStringDisplayBitmap = 211;
constexpr std::uint32_t kMatrixDisplayBitmap = 130;
constexpr std::uint32_t kAudioDisplayBitmap = 8063;
constexpr std::uint32_t kScalarGraphBitmap = 130;
constexpr std::uint32_t kMouseDisplayBitmap = 130;
constexpr std::uint32_t kVideoFileReaderBitmap = 209;
constexpr std::uint32_t kWaveInputBitmap = 207;
constexpr std::uint32_t kWaveOutputBitmap = 8072;
constexpr std::uint32_t kAudioFileReaderBitmap = 146;
constexpr std::uint32_t kMidiInputBitmap = 105;
constexpr std::uint32_t kMidiOutputBitmap = 199;
constexpr std::uint32_t kMixerOutputBitmap = 169;
constexpr std::uint32_t kVideoServerBitmap = 210;
constexpr std::uint32_t kFontGeneratorBitmap = 8065;
constexpr std::uint32_t kTitleMachineBitmap = 148;

// The module's bitmaps: the catalog's, then its classes'.
constexpr ModuleIcon kIcons[] = {{101, 16, 16, 4, icon_colours::kTeal},
                                 {175, 32, 32, 24, icon_colours::kTeal},
                                 {8052, 48, 32, 24, icon_colours::kBlue},
                                 {kImageDisplayBitmap, 16, 16, 24, icon_colours::kTeal},
                                 {kStringDisplayBitmap, 16, 16, 24, icon_colours::kTeal},
                                 {kMatrixDisplayBitmap, 16, 16, 24, icon_colours::kTeal},
                                 {kAudioDisplayBitmap, 48, 32, 24, icon_colours::kTeal},
                                 {8073, 48, 32, 24, icon_colours::kTeal},
                                 {8074, 48, 32, 24, icon_colours::kTeal},
                                 {8062, 48, 32, 24, icon_colours::kTeal},
                                 {8066, 48, 32, 24, icon_colours::kBlue},
                                 {kVideoFileReaderBitmap, 16, 16, 24, icon_colours::kTeal},
                                 {kAudioFileReaderBitmap, 16, 16, 24, icon_colours::kTeal},
                                 {8058, 48, 32, 24, icon_colours::kBlue},
                                 {8059, 48, 32, 24, icon_colours::kBlue},
                                 {kWaveInputBitmap, 16, 16, 24, icon_colours::kBlue},
                                 {kMidiInputBitmap, 48, 48, 24, icon_colours::kBlue},
                                 {kMidiOutputBitmap, 48, 48, 24, icon_colours::kBlue},
                                 {kMixerOutputBitmap, 16, 16, 24, icon_colours::kBlue},
                                 {115, 16, 16, 24, icon_colours::kBlue},
                                 {127, 16, 16, 24, icon_colours::kBlue},
                                 {128, 16, 16, 24, icon_colours::kBlue},
                                 {8057, 48, 32, 24, icon_colours::kBlue},
                                 {8071, 48, 32, 24, icon_colours::kBlue},
                                 {kWaveOutputBitmap, 48, 32, 24, icon_colours::kBlue},
                                 {kVideoServerBitmap, 16, 16, 24, icon_colours::kTeal},
                                 {kFontGeneratorBitmap, 48, 32, 24, icon_colours::kTeal},
                                 {kTitleMachineBitmap, 16, 16, 24, icon_colours::kTeal}};

// After the SDK's own start-up (priority 101). Nothing else to start on this
// system: no signal-processing dispatcher needs choosing.
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&LookUpSystemMessage);
    RegisterModuleIcons(kIcons);
}

// The creator of the devices and enumerators declared with Italian texts: the
// creation context is checked before the object is made.
template <class T>
IObject* CreateChecked(const OBJECT_CREATIONCTX* context)
{
#ifdef QEV_CATALOG_REGISTRATION_PART
    static_cast<void>(context);
    sdk_detail::RefuseUnboundFactory();
#else
    if (!context)
        throw CLogicExceptionImpl("%s", LoadResourceString(IDS_NULL_CREATION_CONTEXT).c_str());
    if (!context->kernelServices)
        throw CLogicExceptionImpl("%s", LoadResourceString(IDS_NULL_KERNEL_SERVICES).c_str());
    T* object = nullptr;
    try {
        object = new T(context);
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl();
    }
    return object;
#endif
}

// ---- Catalog, companies, licence, authors ------------------------------------------

CDllSignatureImpl g_catalogEnglish("system", "System", "System Catalog", 101, kEnglish);
CDllSignatureImpl g_catalogItalian("system", "Sistema", "Catalogo di sistema", 101, kItalian);

CCompanyClassInfoImpl g_sorvelEnglish(kSorvel, "SorvelLab", "SorvelLab, makers of Qevra", 0, kEnglish);
CCompanyClassInfoImpl g_sorvelItalian(kSorvel, "SorvelLab - Laboratorio Sorvel", "SorvelLab, autori di Qevra", 0,
                                      kItalian);
CCompanyClassInfoImpl g_tenquilEnglish(kTenquil, "Tenquil", "Tenquil, partner of SorvelLab for devices", 0, kEnglish);
CCompanyClassInfoImpl g_tenquilItalian(kTenquil, "Tenquil", "Tenquil, partner di SorvelLab per i dispositivi", 0,
                                       kItalian);
CCompanyClassInfoImpl g_morvaneEnglish(kMorvane, "Morvane", "Morvane, partner of SorvelLab for networking", 0,
                                       kEnglish);
CCompanyClassInfoImpl g_morvaneItalian(kMorvane, "Morvane", "Morvane, partner di SorvelLab per le reti", 0, kItalian);

CLicenceClassInfoImpl g_licenceEnglish(kSystemLicence, "System catalog licence",
                                       "The classes of the system catalog may be used and redistributed under the "
                                       "terms of the licence that comes with Qevra.",
                                       0, kEnglish);
CLicenceClassInfoImpl g_licenceItalian(kSystemLicence, "Licenza del catalogo di sistema",
                                       "Le classi del catalogo di sistema possono essere usate e ridistribuite "
                                       "secondo i termini della licenza fornita con Qevra.",
                                       0, kItalian);

struct AuthorRow {
    const char* id;
    const char* name;
    const char* description;
    const char* italianName = nullptr;
    const char* italianDescription = nullptr;
};

// Eleven authors, four of them with Italian texts.
constexpr AuthorRow kAuthors[] = {
    {"system_audio_author", "Sorvel audio team", "Author of the wave devices and blocks", "Gruppo audio Sorvel",
     "Autore dei dispositivi e dei blocchi audio"},
    {"system_audio_second_author", "Sorvel audio co-author", "Co-author of the wave devices"},
    {"system_mixer_author", "Tenquil mixer team", "Author of the mixer device and block", "Gruppo mixer Tenquil",
     "Autore del dispositivo e del blocco mixer"},
    {"system_midi_author", "Sorvel MIDI team", "Author of the MIDI devices and blocks", "Gruppo MIDI Sorvel",
     "Autore dei dispositivi e dei blocchi MIDI"},
    {"system_serial_author", "Tenquil serial team", "Author of the serial device and blocks", "Gruppo seriale Tenquil",
     "Autore del dispositivo e dei blocchi seriali"},
    {"system_devices_author", "Sorvel devices team", "Co-author of the device base and enumerators"},
    {"system_timer_author", "Sorvel timing team", "Author of the multimedia timer"},
    {"system_formula_author", "Sorvel formula team", "Author of the function evaluator"},
    {"system_network_author", "Sorvel network team", "Author of the network blocks"},
    {"system_messaging_author", "Sorvel messaging team", "Author of the message-broker blocks"},
    {"system_video_server_author", "Morvane video team", "Author of the HTTP video server and client"},
};

struct AuthorRecords {
    AuthorRecords()
    {
        for (const AuthorRow& row : kAuthors) {
            english.push_back(std::make_unique<CAuthorClassInfoImpl>(row.id, row.name, row.description, 0, kEnglish));
            if (row.italianName)
                italian.push_back(std::make_unique<CAuthorClassInfoImpl>(row.id, row.italianName,
                                                                         row.italianDescription, 0, kItalian));
        }
    }
    std::vector<std::unique_ptr<CAuthorClassInfoImpl>> english;
    std::vector<std::unique_ptr<CAuthorClassInfoImpl>> italian;
};
AuthorRecords g_authors;

// ---- Device classes and their enumerators ------------------------------------------

device_class_registrant g_waveInput = device_class_registrant(device_classes::kWaveInput)
    .add_language(kEnglish).name("WaveInputDevice")
        .description("Audio input device based on the Micrososft Windows multimedia subsystem (waveInXxxx functions)")
        .registrant()
    .authors().add("system_audio_author").add("system_audio_second_author").this_class_ref()
    .licences().add(kRovererLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CAudioSoundInDeviceImpl>);
device_enumerator_class_registrant g_waveInputs = device_enumerator_class_registrant(device_classes::kWaveInput)
    .flag(true)
    .factory(&CreateClassInstance<CAudioSoundInDeviceEnumeratorImpl>);

device_class_registrant g_waveOutput = device_class_registrant(device_classes::kWaveOutput)
    .add_language(kEnglish).name("WaveOutputDevice")
        .description("Audio output device based on the Micrososft Windows multimedia subsystem (waveOutXxxx functions)")
        .registrant()
    .authors().add("system_audio_author").add("system_audio_second_author").this_class_ref()
    .licences().add(kRovererLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CAudioSoundOutDeviceImpl>);
device_enumerator_class_registrant g_waveOutputs = device_enumerator_class_registrant(device_classes::kWaveOutput)
    .flag(false)
    .factory(&CreateClassInstance<CAudioSoundOutDeviceEnumeratorImpl>);

// A device class with English and Italian texts, three authors, and a shared
// enumerator.
device_class_registrant Bilingual(const char* id, const char* english, const char* description, const char* italian,
                                  const char* italianDescription, const char* company, const char* firstAuthor,
                                  IObject* (*factory)(const OBJECT_CREATIONCTX*))
{
    return device_class_registrant(id)
        .add_language(kEnglish).name(english).description(description).registrant()
        .add_language(kItalian).name(italian).description(italianDescription).registrant()
        .authors().add(firstAuthor).add("system_devices_author").add("system_audio_author").this_class_ref()
        .licences().add(kSystemLicence).this_class_ref()
        .companies().add(company).this_class_ref()
        .factory(factory);
}

device_class_registrant g_mixer = Bilingual(device_classes::kMixer, "Mixer device",
    "Mixer device provides the interface towar Windows audio mixers", "Dispositivo di mixaggio",
    "Fornisce l'interfaccia verso il mixer di Windows", kTenquil, "system_mixer_author",
    &CreateChecked<CMixerDeviceImpl>);
device_enumerator_class_registrant g_mixers = device_enumerator_class_registrant(device_classes::kMixer)
    .flag(true).factory(&CreateChecked<CMixerDeviceEnumeratorImpl>);

device_class_registrant g_midiIn = Bilingual(device_classes::kMidiIn, "Midi In device",
    "Midi In device provides the interface towar Midi In ports", "Dispositivo Midi",
    "Fornisce l'interfaccia verso le porte Midi In", kSorvel, "system_midi_author",
    &CreateChecked<CMidiInDeviceImpl>);
device_enumerator_class_registrant g_midiIns = device_enumerator_class_registrant(device_classes::kMidiIn)
    .flag(true).factory(&CreateChecked<CMidiInDeviceEnumeratorImpl>);

device_class_registrant g_midiOut = Bilingual(device_classes::kMidiOut, "Midi Out device",
    "Midi Out device provides the Outterface towar Midi Out ports", "Dispositivo Midi",
    "Fornisce l'Outterfaccia verso le porte Midi Out", kSorvel, "system_midi_author",
    &CreateChecked<CMidiOutDeviceImpl>);
device_enumerator_class_registrant g_midiOuts = device_enumerator_class_registrant(device_classes::kMidiOut)
    .flag(true).factory(&CreateChecked<CMidiOutDeviceEnumeratorImpl>);

device_class_registrant g_serial = Bilingual(device_classes::kSerial, "Serial device",
    "Serial device provides the interface towar serial (COM) ports", "Dispositivo seriale",
    "Fornisce l'interfaccia verso le porte seriali (COM)", kTenquil, "system_serial_author",
    &CreateChecked<CSerialDeviceImpl>);
device_enumerator_class_registrant g_serials = device_enumerator_class_registrant(device_classes::kSerial)
    .flag(true).factory(&CreateChecked<CSerialDeviceEnumeratorImpl>);

// ---- Blocks ------------------------------------------------------------------------

constexpr const char* kFunctionEvaluatorDescription =
    "Evaluate an arbitrary user-specified function on every input data.\n--- REMARKS ---\nAllowed functions: abs, "
    "arg, acos, asin, atan, ceil, cos, cosh, exp, floor,log, log10, sin, sinh, sqrt, tan, tanh, atan2, mod, pow\n"
    "Allowed constants: integer number, floating point numbers (decimal separator is .), or pi (3.1415...)\n"
    "Allowed operators: +, -, *, /, ^ (means pow)\nAllowed variables: x1, x2, x3, ..., xN (the number depends on "
    "the number of inputs of the block)\nExamples: sqrt(x1)/(x1^2)\nAvoid white spaces. The above example works, "
    "but sqrt( x1 )/(x1^2) does not work--- ERROR AND WARNING MESSAGE ---\n- DURING INITIALIZATION PHASE --The "
    "number of inputs of the signature does not match the value specified by the parameter of the block.\n-Syntax "
    "error: if evaluation tree is full\n";

block_class_registrant g_functionEvaluator = block_class_registrant("function_evaluator")
    .add_language(kEnglish).name("FunctionEvaluator").description(kFunctionEvaluatorDescription)
        .library("Math.Scalar.Operations").bitmap(8052).registrant()
    .authors().add("system_formula_author").this_class_ref()
    .licences().add(kSystemLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CFunctionEvaluator>);

block_class_registrant g_multimediaTimer = block_class_registrant("multimedia_timer")
    .add_language(kEnglish).name("MultimediaTimer")
        .description("Provides the functionalities offered by the Windows Multimedia Timer.")
        .library("FlowAndControlStructures").bitmap(8066).registrant()
    .authors().add("system_timer_author").this_class_ref()
    .licences().add(kRovererLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CMultimediaTimer>);

block_class_registrant g_getMouse = block_class_registrant("GetMouse")
    .add_language(kEnglish).name("GetMouse").description("This block capture the position of mouse pointer")
        .library("Peripherals.Mouse.Input").bitmap(8062).registrant()
    .authors().add("system_devices_author").this_class_ref()
    .licences().add(kSystemLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<GetMouse>);

// A wave block class, in English alone, by the audio team.
constexpr const char* kAudioFundingNotes =
    "Developed within the SorvelLab audio research programme, with public research funding.";

template <class Block>
block_class_registrant AudioBlock(const char* id, const BlockClassTexts& texts)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), texts);
    registrant.authors().add("system_audio_author").add("system_audio_second_author");
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kSorvel);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

block_class_registrant g_waveInputBlock = AudioBlock<CAudioSoundInputImpl>(
    "wave_input",
    {"WaveInput",
     "Gets audio data from an input audio device using Microsoft Windows Multimedia API (also known as Wave APIs).",
     "Audio.Input", kWaveInputBitmap,
     "The block provides two different settings for the number of buffers to be used. The first setting is for the "
     "number of buffers used by the device, the device is for the number of buffers used by the block",
     kAudioFundingNotes});
block_class_registrant g_waveOutputBlock = AudioBlock<CAudioSoundOutputImpl>(
    "wave_output",
    {"WaveOutput",
     "Send audio data to an output audio device using Microsoft Windows Multimedia API (also known as Wave API).",
     "Audio.Output", kWaveOutputBitmap, nullptr, kAudioFundingNotes});

block_class_registrant g_mixerOutput = [] {
    block_class_registrant registrant("mixer_output");
    registrant.add_language(kEnglish)
        .name("OSAudioMixerOutput")
        .description("Sends the received values to the mixer to set its sliders")
        .library("Audio.Output")
        .bitmap(kMixerOutputBitmap);
    registrant.authors().add("system_mixer_author").add("system_devices_author").add("system_audio_author");
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kTenquil);
    return std::move(registrant.factory(&CreateClassInstance<CMixerOutputImpl>));
}();

// A block class of the devices, in English alone, by its authors and company.
template <class Block>
block_class_registrant DeviceBlock(const char* id, const BlockClassTexts& texts, const char* company,
                                   std::initializer_list<const char*> authors)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), texts);
    for (const char* author : authors)
        registrant.authors().add(author);
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(company);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// By the serial team.
template <class Block>
block_class_registrant SerialBlock(const char* id, const BlockClassTexts& texts)
{
    return DeviceBlock<Block>(id, texts, kTenquil,
                              {"system_serial_author", "system_devices_author", "system_audio_author"});
}

block_class_registrant g_serialInput = SerialBlock<CSerialInputImpl>(
    "serial_input", {"SerialInput", "Gets bytes from the serial (COM) port", "Peripherals.Serial.Input", 175});
block_class_registrant g_serialOutput = SerialBlock<CSerialOutputImpl>(
    "serial_output", {"SerialOutput", "Writes bytes to the serial (COM) port", "Peripherals.Serial.Output", 175});

block_class_registrant g_midiInput = DeviceBlock<CMidiInputImpl>(
    "midi_input", {"MidiInput", "Gets message from the Midi port", "Peripherals.Midi.Input", kMidiInputBitmap},
    kSorvel, {"system_midi_author"});
block_class_registrant g_midiOutput = DeviceBlock<CMidiOutputImpl>(
    "midi_output", {"MidiOutput", "Send message to the Midi port", "Peripherals.Midi.Output", kMidiOutputBitmap},
    kSorvel, {"system_midi_author"});

constexpr const char* kImageDisplayDescription =
    "Show the input image using the Windows GDI library.\r\n"
    "The image can be visualised in two modes. 'ignore the presentation time' (the default): each image is painted "
    "as soon as it arrives. 'respect the presentation time': images whose presentation time is past are dropped, "
    "images close to the current time are painted, and later ones wait in an ordered queue until their time comes; "
    "the maximum size of the queue is set at design time, and the queue can be purged at run time.\r\n"
    "The mouse axes can be mirrored horizontally and vertically, and the quality of the scaling (nearest neighbour, "
    "linear, cubic, Lanczos) chosen.\r\n"
    "With 'Output queue status' the block outputs the number of images taken from the queue since the last output "
    "and the number of images queued.\r\n"
    "Mouse handling outputs the pointer position, the click position or the selection rectangle, in pixels or "
    "normalised, as coordinates, a point or a rectangle.\r\n"
    "Remarks: I420, YV12 and HSV images are not supported. Images in other colour spaces than BW and BGR are "
    "converted to BGR, and pixels deeper than 8 bits to 8 bits per channel, at a CPU cost: feed BW or BGR images "
    "of 8 bits per channel where you can.\r\n"
    "Messages: 'Load of parameter values failed': the stored parameters could not be read. 'The <MODEL> color "
    "space is not supported': add an image converter block before this block. 'Found outdated version of GDI "
    "display block, ignored parameter list: <LIST>': the parameters named come from an old version of the block "
    "and are ignored.";

block_class_registrant g_imageDisplay = [] {
    block_class_registrant registrant("display_gdi");
    registrant.add_language(kEnglish)
        .name("DisplayGDI-Interact")
        .description(kImageDisplayDescription)
        .library("ImageAndVideo.Output")
        .bitmap(kImageDisplayBitmap);
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kSorvel);
    return std::move(registrant.factory(&CreateClassInstance<CGDIImageDisplay>));
}();

// An owner-drawn display of SorvelLab, in English alone.
template <class Block>
block_class_registrant DisplayBlock(const char* id, const BlockClassTexts& texts)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), texts);
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kSorvel);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

block_class_registrant g_stringDisplay = DisplayBlock<CStringDisplayImpl>(
    "string_display", {"StringDisplay",
                       "Draws the input string inside the block area or in a separate window. The string is "
                       "refreshed each time the input value changes.",
                       "String.Output", kStringDisplayBitmap});

constexpr const char* kOutdatedParameterRemark =
    "'Found outdated version of GDI display block, ignored parameter list: <LIST>': the patch was saved with an "
    "older version of the block that showed its drawing in a window of its own; the window parameters named "
    "(position, size, caption) are kept in the patch but ignored.";

const std::string kAudioDisplayDescription =
    std::string("This block visualizes the input audio signal using the Windows GDI library.\r\nWhen small "
                 "buffers arrive at a high rate, drawing the display generates a very high refresh rate and some "
                 "personal computers seem not responsive, because they miss the processing power required to both "
                 "refresh the display and interact with the user. To avoid this situation, set the 'Refresh mode' "
                 "parameter to 'Frequency limited' or to 'Time limited'.\r\n-- REMARKS --\r\nThe waveform is "
                 "drawn with one pixel column per sample, up to 640 columns; when the display is shrunk below the "
                 "buffer size (or below 640 pixels) the waveform is deformed.\r\n-- MESSAGES --\r\n") +
    kOutdatedParameterRemark;

block_class_registrant g_audioDisplay = DisplayBlock<CAudioDisplayGDI>(
    "audio_display_gdi",
    {"AudioDisplay", kAudioDisplayDescription.c_str(), "Audio.Output;TimeSeries.Output", kAudioDisplayBitmap});

block_class_registrant g_matrixDisplay = DisplayBlock<CTableDisplayGDI>(
    "table_display_gdi",
    {"MatrixDisplay",
     "This block display the input matrix formatted as spreadsheet table.\r\nWhen the bitrate of input is high, "
     "drawing the display generates a very high refesh rate. In this case some personal computers seem not "
     "responsive because the miss the processing power required to both refresh the display and iteract with the "
     "user. To avoid this situation, set the 'Refresh mode' parameter to 'Frequency limited' or to 'time "
     "limited'.\r\n-- REMARKS --\r\nWhen the display is shrinked to a dimension too small the cells became "
     "unreadable.In this case the suggested solution is to set the zoom mode to 'No fit' and then set a correct "
     "value into the zoom parameter.Use the scrollbars to see all cells.",
     "Math.Matrix.Output", kMatrixDisplayBitmap});

block_class_registrant g_mouseDisplay = DisplayBlock<CMouseDisplayGDI>(
    "mouse_display_gdi", {"MouseClickDisplay", "Show the input image", "Peripherals.Mouse.Input", kMouseDisplayBitmap});

const std::string kScalarGraphDescription =
    std::string("This block display the graph of input scalar values using the Windows GDI library.\r\nThe graph "
                 "is composed on a canvas of 320x240 pixel. When the input rate is high, drawing the display "
                 "generates a very high refresh rate and some personal computers seem not responsive. To avoid "
                 "this situation, set the 'Refresh mode' parameter to 'Frequency limited' or to 'time "
                 "limited'.\r\n-- REMARKS --\r\nWhen the display is smaller than 320x240 pixels the lines of "
                 "the graph are deformed.\r\n-- MESSAGES --\r\n") +
    kOutdatedParameterRemark;

block_class_registrant g_scalarGraph = DisplayBlock<CScalarGraphDisplayGDI>(
    "scalar_graph_display_gdi",
    {"ScalarGraph", kScalarGraphDescription.c_str(), "Math.Scalar.Output", kScalarGraphBitmap});

constexpr const char* kAudioFileReaderDescription =
    "Reads an audio stream from file.\r\n--- REMARKS ---\r\nThe block reads the files that the system's media "
    "libraries read, and only the main audio stream of each. Since the file can change at run time, the block "
    "converts the file's audio to the buffer format given by its parameters (sampling rate, channels, samples per "
    "buffer).\r\n--- ERROR AND WARNING MESSSAGE ---\r\n'Failed to create the multimedia file reader allocation "
    "thread. JoinInit failed.' and 'Failed to create the multimedia file reader allocation thread. Thread "
    "initialization failed.': a thread of the block could not be started. 'Invalid Master ID': a master or a slave "
    "needs a master id. 'CAudioFileReaderImplMMStream::CMMediaCreationThread::WaitFileReaderCreated -- FAIL': the "
    "block could not wait for its file to be opened.";

block_class_registrant g_audioFileReader = [] {
    block_class_registrant registrant("audio_file_reader_mmstream");
    registrant.add_language(kEnglish)
        .name("AudioFileReader")
        .description(kAudioFileReaderDescription)
        .library("Audio.Input")
        .bitmap(kAudioFileReaderBitmap);
    registrant.authors().add("system_video_server_author").add("system_devices_author").add("system_audio_author");
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kTenquil);
    return std::move(registrant.factory(&CreateClassInstance<CAudioFileReaderImplMMStream>));
}();

block_class_registrant g_videoFileReader = [] {
    block_class_registrant registrant("video-file-reader_ver_2");
    registrant.add_language(kEnglish)
        .name("VideoFileReader")
        .description("Reads a video stream from file.")
        .library("ImageAndVideo.Input")
        .bitmap(kVideoFileReaderBitmap);
    registrant.authors().add("system_video_server_author").add("system_devices_author").add("system_audio_author");
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kTenquil);
    return std::move(registrant.factory(&CreateClassInstance<CVideoFileReaderImpl2>));
}();

constexpr const char* kReceiverDescription =
    "Receive an ActiveMQ message.\n\nThe block can receive both map messages and text messages\nwhen the block "
    "receives a new message it checks the message type (->getCMSType() method) and checks if the type corresponds "
    "to 'Map' or 'Text' if a sender other than the Qevra ActiveMq sender block is used please make sure to set the "
    "message type to the correct one otherwise this block will ouptut an error message.\n\n";

// A message-broker block, in English alone, by the messaging and network teams.
template <class Block>
block_class_registrant BrokerBlock(const char* id, const char* description)
{
    block_class_registrant registrant(id);
    registrant.add_language(kEnglish).name(id).description(description).library("Peripherals.Network.ActiveMQ")
        .bitmap(8073);
    registrant.authors().add("system_messaging_author").add("system_network_author");
    registrant.licences().add(kRovererLicence);
    registrant.companies().add(kSorvel);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

block_class_registrant g_brokerReceiver = BrokerBlock<CActiveMQReceiver>("ActiveMQReceiver", kReceiverDescription);
block_class_registrant g_brokerSender = BrokerBlock<CActiveMQSender>("ActiveMQSender", "Send an ActiveMQ map message.");

// A block of the HTTP video server and its client, in English alone, by the
// video, network and devices teams.
template <class Block>
block_class_registrant VideoServerBlock(const char* id, const char* name, const char* category,
                                        const char* details = nullptr)
{
    block_class_registrant registrant(id);
    auto& english = registrant.add_language(kEnglish);
    english.name(name).description("").library(category).bitmap(kVideoServerBitmap);
    if (details)
        english.details(details);
    registrant.authors().add("system_video_server_author").add("system_network_author").add("system_devices_author");
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kMorvane);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

constexpr const char* kVideoServerDetails =
    "At most 64 clients are connected at once, 32 from one address. At a cap the connection that has waited "
    "longest without a whole request is closed to admit the new one; when every connection is being answered the "
    "new one is refused. A client that sends nothing for 10 s, or is not answered within 30 s of its connecting, "
    "is closed. Refusals and closed connections are told as warnings, at most once a second, and those not "
    "told yet are counted once more when the server stops.";

block_class_registrant g_videoServer = VideoServerBlock<CVideoServer>("video-server", "HTTPVideoServer",
                                                                      "ImageAndVideo.Output", kVideoServerDetails);
block_class_registrant g_getFromVideoServer =
    VideoServerBlock<CGetFromVideoServer>("get-from-video-server", "GetFromHTTPVideoServer", "ImageAndVideo.Input");
// Its author is registered by the component kit's own catalog, not here.
block_class_registrant g_componentBlock = [] {
    block_class_registrant registrant("SemaineQevraCommunication");
    registrant.add_language(kEnglish)
        .name("SemaineQevraCommunication")
        .description("Creates and register a Semaine component.")
        .library("Peripherals.Network")
        .bitmap(8074);
    registrant.authors().add("system_component_author");
    registrant.licences().add(kRovererLicence);
    registrant.companies().add(kSorvel);
    return std::move(registrant.factory(&CreateClassInstance<CSemaineQevraCommunication>));
}();

// A patch-to-patch network block, in English alone, by the network team.
template <class Block>
block_class_registrant NetBlock(const char* id, const BlockClassTexts& texts)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), texts);
    registrant.authors().add("system_network_author").add("system_devices_author");
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kSorvel);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

block_class_registrant g_netReceiver = NetBlock<CNetReceiverImpl>(
    "net_receiver",
    {"NetReceiver", "Receive data from the network.", "Discontinued.Peripherals.Network.Other", 8059});
block_class_registrant g_netSender = NetBlock<CNetSenderImpl>(
    "net_sender",
    {"NetSender", "Send data to the network.", "Discontinued.Peripherals.Network.Other", 8058,
     "New receivers are taken in at once, whatever the ones before them do: each has 5 s to send its filter (at "
     "most 64 KiB) or is closed. At most 64 receivers are connected at once, 16 from one address; at a cap the "
     "connection that has waited longest for its filter makes room, and when all are receivers the new one is "
     "refused, with a warning at most once a second (those not told yet are counted once more when the block "
     "stops). A receiver that cannot take a whole value at once is dropped."});
block_class_registrant g_clientTcp = NetBlock<CClientTCPImpl>(
    "client_tcp", {"TCPClient", "This block send the data received in input over a TCP connection",
                   "Peripherals.Network.TCP", 115});
block_class_registrant g_sendToPsyclone = NetBlock<CSendToPsycloneImpl>(
    "send_to_psyclone",
    {"SendToPsyclone", "This block send data to a Psyclone whiteboard.", "Peripherals.Network.TCP", 8071});
// The UDP client's id is spelt so in the patches that name it.
block_class_registrant g_clientUdp = NetBlock<CClientUDPImpl>(
    "client_upd", {"UdpClient", "UDP client", "Discontinued.Peripherals.Network.UDP", 127});
block_class_registrant g_serverUdp = NetBlock<CServerUDPImpl>(
    "server_udp",
    {"UdpServer", "UDP server", "Discontinued.Peripherals.Network.UDP", 128,
     "At most 4096 values (and 1 MiB of text) wait for the patch: past that the oldest are dropped, and a warning "
     "counts them, at most once a second and once more when the patch stops."});
block_class_registrant g_wakeOnLan = NetBlock<CWakeOnLanImpl>(
    "wake_on_lan",
    {"WakeOnLAN", "Send a magic packet over the network to wakeup a PC.", "Peripherals.Network", 8057});

block_class_registrant g_fontGenerator = [] {
    block_class_registrant registrant("font_generator");
    registrant.add_language(kEnglish)
        .name("fontgenerator")
        .description("This block generates font datatype according to parameters value.")
        .library("ImageAndVideo.Effects")
        .bitmap(kFontGeneratorBitmap);
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kSorvel);
    return std::move(registrant.factory(&CreateClassInstance<CFontGenerator>));
}();

block_class_registrant g_titleMachine = [] {
    block_class_registrant registrant("title_machine");
    registrant.add_language(kEnglish)
        .name("TitleMachine")
        .description("Superimpose text to the input image. It works in-place.")
        .library("ImageAndVideo.Effects")
        .bitmap(kTitleMachineBitmap);
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kTenquil);
    return std::move(registrant.factory(&CreateClassInstance<CTitleMachine>));
}();

// Last of the module's static objects: each class is listed in the languages
// it has texts in and no other, so the English-only classes stay out of the
// Italian signature; a device enumerator, which has no texts, belongs to the
// English signature alone.
template <class R>
void KeepToOwnLanguages(bool english)
{
    if (std::vector<R*>* registrants = registrant_list<R>::instances)
        for (R* registrant : *registrants) {
            if (english && registrant->get_languages().empty())
                registrant->add_language(kEnglish);
            registrant->language_fallback(false);
        }
}

const bool g_keptToOwnLanguages = [] {
    KeepToOwnLanguages<block_class_registrant>(false);
    KeepToOwnLanguages<device_class_registrant>(false);
    KeepToOwnLanguages<device_enumerator_class_registrant>(true);
    return true;
}();

}  // namespace
