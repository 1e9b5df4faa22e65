// The registration of the module QevSystemDirectX: its classes join catalog
// "system", which another module declares with its companies, licence and
// authors; this module only names their ids. Its signature is declared for
// catalog "system" in English. Classes of the older kind carry English and
// Italian records (but "dsound_input", English alone), classes of the newer
// kind one English record; a device enumerator has no texts. Each class's
// rows are turned on here as its code is built. In the registration part the
// factories reach the implementation part (sdk/implementation_part.h).
#include <cstdint>

#include "catalogs/system_directx/capture/screen_capture.h"
#include "catalogs/system_directx/display/d3d_image_display.h"
#include "catalogs/system_directx/display/image_display.h"
#include "catalogs/system_directx/joystick/joystick_block.h"
#include "catalogs/system_directx/joystick/joystick_device.h"
#include "catalogs/system_directx/player/file_player_block.h"
#include "catalogs/system_directx/player/file_player_device.h"
#include "catalogs/system_directx/sound/dsound_devices.h"
#include "catalogs/system_directx/sound/dsound_input.h"
#include "catalogs/system_directx/video/wdm_video_device.h"
#include "catalogs/system_directx/video/wdm_video_input.h"
#include "catalogs/system_directx/vtr/video_tape_recorder_device.h"
#include "catalogs/system_directx/sound/dsound_output.h"
#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/implementation_part.h"
#include "sdk/module_resources.h"
#include "sdk/registrant_languages.h"

namespace {

using namespace Qev;
using namespace Qev::directx;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr const char* kTenquil = "tenquil";
constexpr const char* kSystemLicence = "system_license";

CDllSignatureImpl g_signature("system", kEnglish);

// The pictures of the module's blocks, every one of its class table, by
// bitmap number.
constexpr ModuleIcon kIcons[] = {{101, 16, 16, 24, icon_colours::kTeal},  {102, 16, 16, 24, icon_colours::kTeal},
                                 {103, 16, 16, 24, icon_colours::kOrange}, {104, 16, 16, 24, icon_colours::kBlue},
                                 {105, 16, 16, 24, icon_colours::kGreen}, {139, 16, 16, 24, icon_colours::kTeal},
                                 {140, 16, 16, 24, icon_colours::kBlue},  {141, 16, 16, 24, icon_colours::kTeal}};

__attribute__((constructor(102))) void RegisterIcons()
{
    RegisterModuleIcons(kIcons);
}

// ---- Classes of the older kind: one class info per class and language --------------

// The three authors of the sound devices and blocks.
char kAudioAuthor[] = "system_audio_author";
char kAudioSecondAuthor[] = "system_audio_second_author";
char kDevicesAuthor[] = "system_devices_author";
char* kSoundAuthorIDs[] = {kAudioAuthor, kAudioSecondAuthor, kDevicesAuthor};
const STRING_ARRAY kSoundAuthors = {kSoundAuthorIDs, 3};

inline constexpr char kSoundOutputID[] = "dsoundoutput_device";
inline constexpr char kSoundInputID[] = "dsoundinput_device";

constexpr auto kSoundOutputFactory = &ImplementedAs<ImplementationClassKind::kDevice, kSoundOutputID,
                                                    &CreateClassInstance<CDSoundOutputDeviceImpl>>;
constexpr auto kSoundOutputsFactory = &ImplementedAs<ImplementationClassKind::kDeviceEnumerator, kSoundOutputID,
                                                     &CreateClassInstance<CDSoundOutputDeviceEnumeratorImpl>>;
constexpr auto kSoundInputFactory = &ImplementedAs<ImplementationClassKind::kDevice, kSoundInputID,
                                                   &CreateClassInstance<CDSoundInputDeviceImpl>>;
constexpr auto kSoundInputsFactory = &ImplementedAs<ImplementationClassKind::kDeviceEnumerator, kSoundInputID,
                                                    &CreateClassInstance<CDSoundInputDeviceEnumeratorImpl>>;

CDeviceClassInfoImpl g_soundOutputEnglish(kSoundOutputID, "DirectSound output device",
    "Output sound device based on Microsoft DirectSound", &kSoundAuthors, kTenquil, kSystemLicence,
    kSoundOutputFactory, 0, kEnglish);
CDeviceClassInfoImpl g_soundOutputItalian(kSoundOutputID, "Dispositivo di uscita DirectSound",
    "Dispositivo di uscita audio basato su Microsoft DirectSound", &kSoundAuthors, kTenquil, kSystemLicence,
    kSoundOutputFactory, 0, kItalian);
CDeviceEnumeratorInfoImpl g_soundOutputs(kSoundOutputID, false, kSoundOutputsFactory);

CDeviceClassInfoImpl g_soundInputEnglish(kSoundInputID, "DirectSound input device",
    "Input sound device based on Microsoft DirectSound", &kSoundAuthors, kTenquil, kSystemLicence,
    kSoundInputFactory, 0, kEnglish);
CDeviceClassInfoImpl g_soundInputItalian(kSoundInputID, "Dispositivo di acquisizione DirectSound",
    "Dispositivo di acquisizione audio basato su Microsoft DirectSound", &kSoundAuthors, kTenquil, kSystemLicence,
    kSoundInputFactory, 0, kItalian);
CDeviceEnumeratorInfoImpl g_soundInputs(kSoundInputID, false, kSoundInputsFactory);

inline constexpr char kSoundInputBlockID[] = "dsound_input";
constexpr std::int32_t kSoundInputBitmap = 104;
constexpr auto kSoundInputBlockFactory = &ImplementedAs<ImplementationClassKind::kBlock, kSoundInputBlockID,
                                                        &CreateClassInstance<CDSoundInputImpl>>;

CBlockClassInfoImpl g_soundInputBlockEnglish(kSoundInputBlockID, "DirectSoundInput",
    "Captures an audio stream using Microsoft DirectSound", "Audio.Input", &kSoundAuthors, kTenquil, kSystemLicence,
    kSoundInputBlockFactory, kSoundInputBitmap, kEnglish);

inline constexpr char kSoundOutputBlockID[] = "dsound_output";
constexpr std::int32_t kSoundOutputBitmap = 103;
constexpr auto kSoundOutputBlockFactory = &ImplementedAs<ImplementationClassKind::kBlock, kSoundOutputBlockID,
                                                         &CreateClassInstance<CDSoundOutputImpl>>;

CBlockClassInfoImpl g_soundOutputBlockEnglish(kSoundOutputBlockID, "DirectSoundOutput",
    "Renders an audio stream using Microsoft DirectSound.", "Audio.Output", &kSoundAuthors, kTenquil, kSystemLicence,
    kSoundOutputBlockFactory, kSoundOutputBitmap, kEnglish);
CBlockClassInfoImpl g_soundOutputBlockItalian(kSoundOutputBlockID, "DirectSound Output",
    "Riproduce un segnale audio basandosi su Microsoft DirectSound", "Audio.Uscite", &kSoundAuthors, kTenquil,
    kSystemLicence, kSoundOutputBlockFactory, kSoundOutputBitmap, kItalian);
// The video capture device and its block, with the sound devices' authors.
inline constexpr char kVideoInputID[] = "WDMVideoinput_device";
inline constexpr char kFrameGrabberID[] = "wdmvideo_input";
constexpr std::int32_t kFrameGrabberBitmap = 139;

constexpr auto kVideoInputFactory = &ImplementedAs<ImplementationClassKind::kDevice, kVideoInputID,
                                                   &CreateClassInstance<CWDMVideoInputDeviceImpl>>;
constexpr auto kVideoInputsFactory = &ImplementedAs<ImplementationClassKind::kDeviceEnumerator, kVideoInputID,
                                                    &CreateClassInstance<CWDMVideoInputDeviceEnumeratorImpl>>;
constexpr auto kFrameGrabberFactory = &ImplementedAs<ImplementationClassKind::kBlock, kFrameGrabberID,
                                                     &CreateClassInstance<CWDMVideoInputImpl>>;

CDeviceClassInfoImpl g_videoInputEnglish(kVideoInputID, "WDM video input device",
    "Video Input device based on WDM device", &kSoundAuthors, kTenquil, kSystemLicence, kVideoInputFactory, 0,
    kEnglish);
CDeviceClassInfoImpl g_videoInputItalian(kVideoInputID, "Dispositivo di acquisizione video",
    "Dispositivo di acquisizione video basato su periferiche WDM", &kSoundAuthors, kTenquil, kSystemLicence,
    kVideoInputFactory, 0, kItalian);
CDeviceEnumeratorInfoImpl g_videoInputs(kVideoInputID, false, kVideoInputsFactory);

CBlockClassInfoImpl g_frameGrabberEnglish(kFrameGrabberID, "FrameGrabber",
    "Captures a video from from WDM Video Input Device", "ImageAndVideo.Input", &kSoundAuthors, kTenquil,
    kSystemLicence, kFrameGrabberFactory, kFrameGrabberBitmap, kEnglish);
CBlockClassInfoImpl g_frameGrabberItalian(kFrameGrabberID, "Acquisizione Periferica WDM ",
    "Acquisisce un immagine da una periferica video con driver WDM", "Immagini.Input", &kSoundAuthors, kTenquil,
    kSystemLicence, kFrameGrabberFactory, kFrameGrabberBitmap, kItalian);

// ---- Classes of the newer kind: one registrant per class -----------------------------

constexpr const char* kSorvel = "sorvel";

block_class_registrant g_screenCapture = block_class_registrant("screen_capture")
    .add_language(kEnglish).name("ScreenCapture")
        .description("Capture part of the screen into one image with BGR color space and alpha channel. This block "
                     "can do a single snapshot or repeatly capture the screen. Two different method are used to "
                     "capture the screen: The first use the GDIplus library; the second use the DirectX library.")
        .library("ImageAndVideo.Input").bitmap(101).registrant()
    .authors().add("system_devices_author").this_class_ref()
    .licences().add(kSystemLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CScreenCapture>);

// The image displays, drawn through OpenGL.
constexpr const char kDisplayErrors[] =
    "Error list:\r\n- Load of parameter values failed.\r\n- DirectX libraries could not be initialized.\r\n- DirectX "
    "libraries will be initialized in emulation mode. Not all the functionalities will be available.\r\n- The alpha "
    "channel is not supported for X color space\r\n- The X color space is not supported.";

block_class_registrant g_interactiveImageDisplay = block_class_registrant("D3DImageDisplay")
    .add_language(kEnglish).name("DisplayDirectX-Interact")
        .description("Show the input image using the DirectX graphic library, verion 9.0.\r\nThe user can chose "
                     "between two different visualization mode (ignore/respect presentation time). In the first "
                     "mode each image is shown as soon as it arrives; in the second the images wait in a queue "
                     "(of at most the queue size, purged on request) until their presentation time. The image can "
                     "be mirrored and the texture filter chosen; the queue status and the mouse position can be "
                     "given on outputs.")
        .notes(kDisplayErrors)
        .library("ImageAndVideo.Output").bitmap(141).registrant()
    .authors().add("system_devices_author").add("system_video_server_author").this_class_ref()
    .licences().add(kSystemLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CImageDisplay2>);

block_class_registrant g_imageDisplay = block_class_registrant("image_display")
    .add_language(kEnglish).name("DisplayDirectX")
        .description("Show the input image using the DirectX graphic library, verion 9.0.\r\nThe input image is "
                     "immediately painted on the display output. This block also permits to select the quality of "
                     "image scaling algorithm. ")
        .details("Most of this block operations are done by the hardware of the graphic board (GPU) without the "
                 "intervention of CPU. The I420, YV12 and HSV color spaces are not supported, nor the alpha channel "
                 "on BW, YUYV and UYVY; deeper pixels are converted to 8 bits per channel.")
        .notes(kDisplayErrors)
        .library("ImageAndVideo.Output").bitmap(102).registrant()
    .authors().add("system_devices_author").this_class_ref()
    .licences().add(kSystemLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CImageDisplay>);

device_class_registrant g_tapeRecorder = device_class_registrant("video_tape_recorder_device")
    .add_language(kEnglish).name("VideoTapeRecorderDevice")
        .description("Video Tape Recorder device, based on Microsoft DirectShow. Provides the possibility to control "
                     "an external tape recorder device (e.g., a Firewire DV camera)")
        .registrant()
    .authors().add("system_devices_author").add("system_video_server_author").this_class_ref()
    .licences().add("dedo_rerover").this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CVideoTapeRecorderDeviceImpl>);
device_enumerator_class_registrant g_tapeRecorders = device_enumerator_class_registrant("video_tape_recorder_device")
    .flag(true)
    .factory(&CreateClassInstance<CVideoTapeRecorderDeviceEnumeratorImpl>);

// The game controllers, read through evdev, and their block.
device_enumerator_class_registrant g_joysticks = device_enumerator_class_registrant("joystick_device")
    .factory(&CreateClassInstance<CJoystickDeviceEnumeratorImpl>);
device_class_registrant g_joystick = device_class_registrant("joystick_device")
    .add_language(kEnglish).name("Joystick device")
        .description("Joystick device, based on Microsoft DirectInput. Provides the possibility of retrieving "
                     "joystick information.")
        .registrant()
    .authors().add("system_devices_author").this_class_ref()
    .licences().add(kSystemLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CJoystickDeviceImpl>);
block_class_registrant g_joystickBlock = block_class_registrant("Joystick")
    .add_language(kEnglish).name("Joystick")
        .description("This block retrives data from a joystick device.")
        .library("Peripherals.Joystick").bitmap(105).registrant()
    .authors().add("system_devices_author").this_class_ref()
    .licences().add(kSystemLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CJoystickImpl>);

// The file player device, over the render endpoints, and its block.
device_class_registrant g_filePlayer = device_class_registrant("dshow_file_player_device")
    .add_language(kEnglish).name("DShowFilePlayerDevice")
        .description("Audio file player device based on Microsoft Direct Show")
        .registrant()
    .authors().add("system_devices_author").this_class_ref()
    .licences().add("dedo_rerover").this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CDShowFilePlayerDeviceImpl>);
device_enumerator_class_registrant g_filePlayers = device_enumerator_class_registrant("dshow_file_player_device")
    .factory(&CreateClassInstance<CDShowFilePlayerDeviceEnumeratorImpl>);
block_class_registrant g_filePlayerBlock = block_class_registrant("file_player")
    .add_language(kEnglish).name("FilePlayer")
        .description("This block plays the given file on the given output device. It replaces a file reader joined "
                     "to an output block: everything is done inside the block, so the data stream cannot be "
                     "processed (for instance with effects); in simple cases, where only the playback is needed, it "
                     "may improve the performance and simplify the patch layout.")
        .details("The block internally uses DirectShow to playback the stream; for each file a new DirectShow graph "
                 "is created. If some files file to play, you probably miss some codecs in Windows.")
        .notes("Currently, only the audio stream of the file is played")
        .library("Audio.Output").bitmap(140).registrant()
    .authors().add("system_devices_author").this_class_ref()
    .licences().add(kSystemLicence).this_class_ref()
    .companies().add(kSorvel).this_class_ref()
    .factory(&CreateClassInstance<CFilePlayer>);

// Last of the module's static objects: a class of the newer kind is listed in
// the English signature alone, as its one record is English; so is its
// device enumerator, which has no texts.
const bool g_keptToOwnLanguages = [] {
    KeepRegistrantsToOwnLanguages<block_class_registrant>(false);
    KeepRegistrantsToOwnLanguages<device_class_registrant>(false);
    KeepRegistrantsToOwnLanguages<device_enumerator_class_registrant>(true);
    return true;
}();

}  // namespace
