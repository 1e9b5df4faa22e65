// The registration of the module QevSystemDirectX: its classes join catalog
// "system", which another module declares with its companies, licence and
// authors; this module only names their ids. Its signature is declared for
// catalog "system" in English. Classes of the older kind carry English and
// Italian records (but "dsound_input", English alone), classes of the newer
// kind one English record; a device enumerator has no texts. Each class's
// rows are turned on here as its code is built.
#include <cstdint>

#include "catalogs/system_directx/sound/dsound_devices.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/registrant_languages.h"

namespace {

using namespace Qev;
using namespace Qev::directx;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr const char* kTenquil = "tenquil";
constexpr const char* kSystemLicence = "system_license";

CDllSignatureImpl g_signature("system", kEnglish);

// A device class of the older kind: English and Italian records, the three
// authors of the sound devices, company "tenquil", licence "system_license".
device_class_registrant SoundDevice(const char* id, const char* english, const char* description,
                                    const char* italian, const char* italianDescription,
                                    IObject* (*factory)(const OBJECT_CREATIONCTX*))
{
    return device_class_registrant(id)
        .add_language(kEnglish).name(english).description(description).registrant()
        .add_language(kItalian).name(italian).description(italianDescription).registrant()
        .authors().add("system_audio_author").add("system_audio_second_author").add("system_devices_author")
            .this_class_ref()
        .licences().add(kSystemLicence).this_class_ref()
        .companies().add(kTenquil).this_class_ref()
        .factory(factory);
}

device_class_registrant g_soundOutput = SoundDevice("dsoundoutput_device", "DirectSound output device",
    "Output sound device based on Microsoft DirectSound", "Dispositivo di uscita DirectSound",
    "Dispositivo di uscita audio basato su Microsoft DirectSound", &CreateClassInstance<CDSoundOutputDeviceImpl>);
device_enumerator_class_registrant g_soundOutputs = device_enumerator_class_registrant("dsoundoutput_device")
    .flag(false)
    .factory(&CreateClassInstance<CDSoundOutputDeviceEnumeratorImpl>);

device_class_registrant g_soundInput = SoundDevice("dsoundinput_device", "DirectSound input device",
    "Input sound device based on Microsoft DirectSound", "Dispositivo di acquisizione DirectSound",
    "Dispositivo di acquisizione audio basato su Microsoft DirectSound", &CreateClassInstance<CDSoundInputDeviceImpl>);
device_enumerator_class_registrant g_soundInputs = device_enumerator_class_registrant("dsoundinput_device")
    .flag(false)
    .factory(&CreateClassInstance<CDSoundInputDeviceEnumeratorImpl>);

// Last of the module's static objects: each class is listed in the languages
// it has texts in and no other; a device enumerator, which has no texts,
// belongs to the English signature alone.
const bool g_keptToOwnLanguages = [] {
    KeepRegistrantsToOwnLanguages<device_class_registrant>(false);
    KeepRegistrantsToOwnLanguages<device_enumerator_class_registrant>(true);
    return true;
}();

}  // namespace
