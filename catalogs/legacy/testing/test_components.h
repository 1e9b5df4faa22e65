#pragma once
// The test components and what the tests know of them: their CLSIDs and the
// default init data of the scalar (a 32-bit length 4, then its kind: 0
// integer), of the audio buffer, of the image and of the matrix. The string, the bang and the MIDI types
// have none. The block library serves four
// blocks: the threshold (one scalar input, one scalar output in place of it
// that becomes 1 when the input is above the threshold (or below, mode 1), else 0,
// the parameters "Threshold" (double, 0 to 1), "Mode" (combo) and "Label"
// (string), the threshold and label as private data, two icons), a block
// whose in-place output names the input count, a block without icons, and a
// block whose GetDescriptor and GetPrivateDataSize fail with E_UNEXPECTED.
#include <cstdint>

#include "catalogs/legacy/com/com_types.h"
#include "common/threads/platform/win32_api.h"

namespace Qev::legacy::testing {

// {44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}, the legacy scalar.
inline constexpr com::CLSID kScalarClsid{0x44AFB1CB, 0x88EF, 0x4AD7, {0x89, 0x4E, 0xDC, 0x44, 0xF5, 0x9F, 0x33, 0xE2}};
// {DF357CAF-E8AB-41AF-B775-76F0C0255B1C}, the legacy string.
inline constexpr com::CLSID kStringClsid{0xDF357CAF, 0xE8AB, 0x41AF, {0xB7, 0x75, 0x76, 0xF0, 0xC0, 0x25, 0x5B, 0x1C}};
// {DFFFF23D-A870-45A6-9FFE-DF921EFCA506}, the legacy bang.
inline constexpr com::CLSID kBangClsid{0xDFFFF23D, 0xA870, 0x45A6, {0x9F, 0xFE, 0xDF, 0x92, 0x1E, 0xFC, 0xA5, 0x06}};
// {1937EAF5-5BD8-4FF9-8850-9F5206257411}, the legacy audio buffer.
inline constexpr com::CLSID kAudioClsid{0x1937EAF5, 0x5BD8, 0x4FF9, {0x88, 0x50, 0x9F, 0x52, 0x06, 0x25, 0x74, 0x11}};
// {F865E346-15F1-4DDE-A98F-25E4B0FF3B83}, the legacy MIDI message.
inline constexpr com::CLSID kMIDIClsid{0xF865E346, 0x15F1, 0x4DDE, {0xA9, 0x8F, 0x25, 0xE4, 0xB0, 0xFF, 0x3B, 0x83}};
// {790A994A-F9BB-4C5F-984D-2F82F0156CA1}, the legacy MIDI buffer.
inline constexpr com::CLSID kMIDIBufferClsid{0x790A994A, 0xF9BB, 0x4C5F,
                                             {0x98, 0x4D, 0x2F, 0x82, 0xF0, 0x15, 0x6C, 0xA1}};
// {3897339F-60B4-11D4-A28A-CF461A886A4A}, the legacy image.
inline constexpr com::CLSID kImageClsid{0x3897339F, 0x60B4, 0x11D4, {0xA2, 0x8A, 0xCF, 0x46, 0x1A, 0x88, 0x6A, 0x4A}};
// {4A20BCDD-5F3D-432C-A855-8D49B0A9CE59}, the legacy matrix.
inline constexpr com::CLSID kMatrixClsid{0x4A20BCDD, 0x5F3D, 0x432C, {0xA8, 0x55, 0x8D, 0x49, 0xB0, 0xA9, 0xCE, 0x59}};
// {6E1B0C52-3D7A-4F18-9B2E-5A0C7D41E963}, a threshold block of our own.
inline constexpr com::CLSID kThresholdClsid{0x6E1B0C52, 0x3D7A, 0x4F18, {0x9B, 0x2E, 0x5A, 0x0C, 0x7D, 0x41, 0xE9, 0x63}};

// {6E1B0C53-3D7A-4F18-9B2E-5A0C7D41E963}, {6E1B0C54-...}, {6E1B0C55-...}
inline constexpr com::CLSID kBadInPlaceClsid{0x6E1B0C53, 0x3D7A, 0x4F18, {0x9B, 0x2E, 0x5A, 0x0C, 0x7D, 0x41, 0xE9, 0x63}};
inline constexpr com::CLSID kIconlessClsid{0x6E1B0C54, 0x3D7A, 0x4F18, {0x9B, 0x2E, 0x5A, 0x0C, 0x7D, 0x41, 0xE9, 0x63}};
inline constexpr com::CLSID kNoDescriptorClsid{0x6E1B0C55, 0x3D7A, 0x4F18,
                                               {0x9B, 0x2E, 0x5A, 0x0C, 0x7D, 0x41, 0xE9, 0x63}};
// {6E1B0C59-...}: a threshold whose descriptor counts 2147483647 inputs.
inline constexpr com::CLSID kHugeCountsClsid{0x6E1B0C59, 0x3D7A, 0x4F18,
                                             {0x9B, 0x2E, 0x5A, 0x0C, 0x7D, 0x41, 0xE9, 0x63}};
// {6E1B0C56-...}: the probe, which posts "probe: start", "probe: execute <n>",
// "probe: bang PLAY" and, for its trigger "Ask", what GetTime and
// SetOutputCLSID of its in-place output answered.
// In periodic mode the probe asks for a period of kProbeFirstPeriod ms at
// Initialize, and of kProbeSecondPeriod ms when "Ask" fires.
inline constexpr std::int32_t kProbeFirstPeriod = 20;
inline constexpr std::int32_t kProbeSecondPeriod = 50;
inline constexpr com::CLSID kProbeClsid{0x6E1B0C56, 0x3D7A, 0x4F18, {0x9B, 0x2E, 0x5A, 0x0C, 0x7D, 0x41, 0xE9, 0x63}};

// {38129ADD-240D-460C-B737-36B31BEADBDD}: the matrix-index clamp, whose two
// index parameters the wrapper bounds by its input matrix's header at Init;
// it posts "probe: index <i> <value>" for each index it is given.
inline constexpr com::CLSID kMatrixClampClsid{0x38129ADD, 0x240D, 0x460C,
                                              {0xB7, 0x37, 0x36, 0xB3, 0x1B, 0xEA, 0xDB, 0xDD}};

// Thresholds with a settings dialog of kDialogWidth x kDialogHeight pixels,
// made on the calling thread: {6E1B0C57-...}; {6E1B0C58-...}, whose dialog
// has an "OK" button of its own with control id 1, made disabled; and a class
// whose dialogs get no Apply button. The dialog takes kDialogEdit (lParam: a
// threshold in thousandths) as the user's edit, which it tells its host of
// (SettingsModified) and applies on the command of control id 1;
// kDialogChange changes the threshold at once and tells the host
// (PrivateDataChanged); kDialogEditElsewhere tells the host of an edit from
// a thread of the component's own; kDialogMarker makes it post "probe: marker". It
// posts "probe: dialog open" when opened and "probe: command <wParam>" for
// each command it handles. CloseCustomDlg destroys the dialog.
inline constexpr com::CLSID kDialogClsid{0x6E1B0C57, 0x3D7A, 0x4F18, {0x9B, 0x2E, 0x5A, 0x0C, 0x7D, 0x41, 0xE9, 0x63}};
inline constexpr com::CLSID kDialogWithOkClsid{0x6E1B0C58, 0x3D7A, 0x4F18,
                                               {0x9B, 0x2E, 0x5A, 0x0C, 0x7D, 0x41, 0xE9, 0x63}};
inline constexpr com::CLSID kExcludedDialogClsid{0x4B89A506, 0x9307, 0x4916,
                                                 {0x88, 0xB8, 0xEA, 0x1F, 0x33, 0xB1, 0x92, 0x43}};
inline constexpr int kDialogWidth = 220;
inline constexpr int kDialogHeight = 90;
inline constexpr UINT kDialogEdit = WM_APP + 1;
inline constexpr UINT kDialogChange = WM_APP + 2;
inline constexpr UINT kDialogMarker = WM_APP + 3;
inline constexpr UINT kDialogEditElsewhere = WM_APP + 4;
// The dialog's settings: the label "Threshold", the threshold it shows (two
// decimals) and the buttons "-" and "+" that step it by kDialogStep within
// 0 to 1, each step the user's edit (told to the host, applied on the
// command of control id 1).
inline constexpr int kDialogThresholdLabel = 20;
inline constexpr int kDialogThresholdValue = 21;
inline constexpr int kDialogStepDown = 22;
inline constexpr int kDialogStepUp = 23;
inline constexpr double kDialogStep = 0.05;

// The library's one bitmap, icon 101 (the threshold's and the probe's first
// icon; their second, 102, has none): kIconSize pixels square, transparent but
// for an opaque red square of kIconSquare pixels at its centre.
inline constexpr int kIconSize = 16;
inline constexpr int kIconSquare = 4;

// What the threshold posts through its host when attached.
inline constexpr const char* kThresholdAttachMessage = "Threshold at 100% of its range";

inline constexpr std::uint32_t kScalarInitData[2] = {4, 0};
// The audio buffer's: length 12, then 256 samples, 1 channel, 44100 Hz.
inline constexpr std::uint32_t kAudioInitData[4] = {12, 256, 1, 44100};
// The image's: length 36, then 4 x 3 pixels of depth 8, 3 channels, BGR, no
// alpha, origin top-left, pixel order 1, 0.
inline constexpr std::uint32_t kImageInitData[10] = {36, 4, 3, 8, 3, 0, 0, 0, 1, 0};
// The matrix's: length 12, then int32 elements, 1 row, 1 column.
inline constexpr std::uint32_t kMatrixInitData[4] = {12, 0, 1, 1};

}  // namespace Qev::legacy::testing
