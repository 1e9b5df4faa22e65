// The registration of the module QevSystemDirectX: its classes join catalog
// "system", which another module declares with its companies, licence and
// authors; this module only names their ids. Its signature is declared for
// catalog "system" in English. Classes of the older kind carry English and
// Italian records (but "dsound_input", English alone), classes of the newer
// kind one English record; a device enumerator has no texts. Each class's
// rows are turned on here as its code is built. In the registration part the
// factories reach the implementation part (sdk/implementation_part.h).
#include <cstdint>

#include "catalogs/system_directx/sound/dsound_devices.h"
#include "catalogs/system_directx/video/wdm_video_device.h"
#include "catalogs/system_directx/video/wdm_video_input.h"
#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/dll_signature_impl.h"
#include "sdk/catalog_module.h"
#include "sdk/implementation_part.h"

namespace {

using namespace Qev;
using namespace Qev::directx;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr const char* kTenquil = "tenquil";
constexpr const char* kSystemLicence = "system_license";

CDllSignatureImpl g_signature("system", kEnglish);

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


}  // namespace
