#include "catalogs/legacy/legacy_messages.h"

#include "common/text/string_table.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev::legacy {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_THREAD_CREATION_FAILED, kEnglish, "Failed to create a new thread."},
    {IDS_INVALID_PARAMETER_TYPE, kEnglish, "Invalid legacy parameter type."},
    {IDS_INVALID_PARAMETER_CAST, kEnglish, "Invalid legacy parameter cast."},
    {IDS_GUI_THREAD_NO_MEMORY, kEnglish, "Error creating Legacy GUI thread."},
    {IDS_GUI_THREAD_FAILED, kEnglish, "Error creating Legacy GUI thread."},
    {IDS_PASSIVE_NEEDS_INPUT, kEnglish, "Legacy passive blocks need at least one input."},
    {IDS_OPEN_CUSTOM_DIALOG_FAILED, kEnglish, "OpenCustomDlg failed"},
    {IDS_CLOSE_CUSTOM_DIALOG_FAILED, kEnglish, "CloseCustomDlg failed"},
    {IDS_OPEN_ABOUT_DIALOG_FAILED, kEnglish, "OpenAboutDlg failed"},
    {IDS_CLOSE_ABOUT_DIALOG_FAILED, kEnglish, "CloseAboutDlg failed"},
    {IDS_ON_PAINT_FAILED, kEnglish, "OnPaint failed"},
    {IDS_INPLACE_OUTPUT_CLSID, kEnglish, "SetOutputCLSID cannot be called for inplace outputs.\n"},
    {IDS_INPUT_REQUIRED, kEnglish,
     "Input %d is required for execution but it has not been provided. Please check whether all required inputs "
     "are connected.\n"},
    {IDS_NOT_A_SCALAR, kEnglish, "Legacy datatype converter failed because the input datatype is not a scalar."},
    {IDS_NOT_A_STRING, kEnglish, "Legacy datatype converter failed because the input datatype is not a string."},
    {IDS_NOT_A_MATRIX, kEnglish, "Legacy datatype converter failed because the input datatype is not a matrix."},
    {IDS_NO_MEMORY, kEnglish, "Failed to allocate memory."},
    {IDS_SET_PARAM_FAILED, kEnglish, "SetParam faile (Legacy Catalog)."},
    {IDS_INVALID_INPLACE_INDEX, kEnglish, "Invalid inplace input index."},
    {IDS_DATATYPE_INIT_FAILED, kEnglish, "Legacy datatype initialization failed."},
    {IDS_SIGNATURE_CHANGED, kEnglish, "Signature changed when not allowed to do so."},
    {IDS_APPLY_BUTTON_FAILED, kEnglish, "Cannot add apply button to the custom dialog."},
    {IDS_APPLY, kEnglish, "Apply"},
    {IDS_INVALID_PARAMETER_ID, kEnglish, "Invalid parameter identifier"},
    {IDS_MAX_DATA_RATE_NAME, kEnglish, "MaxDataRate"},
    {IDS_MAX_DATA_RATE_DESCRIPTION, kEnglish,
     "Specifies the minimum time that must elapse between two consecutive activations of the block. 0 means that "
     "there is no limit."},
    {IDS_ACTIVATE, kEnglish, "Activate"},
    {IDS_ACTIVE_NAME, kEnglish, "Active"},
    {IDS_ACTIVE_DESCRIPTION, kEnglish, "Active status of the block (when not active, the block is not executed)."},
    {IDS_CATALOG_NAME, kEnglish, "Legacy"},
    {IDS_CATALOG_DESCRIPTION, kEnglish, "Legacy Catalog"},
    {IDS_ANY_DATATYPE_NAME, kEnglish, "Legacy \"Any\" datatype."},
    {IDS_ANY_DATATYPE_DESCRIPTION, kEnglish,
     "Implements the fatures of the generic datatype (\"Any\") of the Legacy catalog."},
    {IDS_COPY_MISMATCH, kEnglish,
     "Error while trying to copy legacy datatypes. Destination pointer is 0x%p whereas source ptr is 0x%p.\n"},
    {2008, kEnglish, "LegacyScalarToDouble"},
    {2009, kEnglish, "Convertes a legacy Scalar datatype to a Double"},
    {2010, kEnglish, "Convertes a legacy Scalar datatype to an Integer"},
    {2011, kEnglish, "LegacyScalarToInt"},
    {2012, kEnglish, "Convertes a legacy String datatype to a String"},
    {2013, kEnglish, "LegacyStringToString"},
    {IDS_NOT_AN_AUDIO_BUFFER, kEnglish, "The specified datatype is not and audio buffer."},
    {2015, kEnglish, "Convertes a legacy Bang datatype to a Trigger"},
    {2016, kEnglish, "LegacyBangToTrigger"},
    {IDS_AUDIO_CHANNELS_MISMATCH, kEnglish,
     "The num of audio channels in source and destination buffers mismatches."},
    {IDS_AUDIO_SAMPLES_MISMATCH, kEnglish, "The num of audio samples in source and destination buffers mismatches."},
    {IDS_AUDIO_SAMPLES_UNAVAILABLE, kEnglish, "Failed to get the sample buffer."},
    {2023, kEnglish, "LegacyAudioToSystemAudio"},
    {2024, kEnglish, "Convertes a legacy Audio datatype to a System Audio buffer"},
    {2025, kEnglish, "AnythingToLegacyAny"},
    {2026, kEnglish, "Converts any Qevra datatype to the legacy any datatype."},
    {2027, kEnglish, "DoubleToLegacyScalar"},
    {2028, kEnglish, "Convertes a double datatype to a legacy Scalar datatype"},
    {2029, kEnglish, "IntToLegacyScalar"},
    {2030, kEnglish, "Convertes a int datatype to a legacy Scalar datatype"},
    {2031, kEnglish, "SystemAudioToLegacyAudio"},
    {2032, kEnglish, "Convertes a system Audio datatype to a Legacy Audio buffer"},
    {IDS_COLOR_MODEL_UNKNOWN, kEnglish, "The color model is not known."},
    {IDS_NOT_AN_IMAGE, kEnglish, "The specified datatype is not an image buffer."},
    {IDS_NO_IMAGE_HEADER, kEnglish, "Failed to get the IPL image info."},
    {2036, kEnglish, "SystemImageToLegacyImage"},
    {2037, kEnglish, "Converts a system Image datatype to a Legacy Image buffer"},
    {IDS_COLOR_DEPTH_UNKNOWN, kEnglish, "The color depth is not known."},
    {IDS_ALPHA_UNSUPPORTED, kEnglish, "Alpha channel is not supported."},
    {IDS_PLANE_ORDER_UNSUPPORTED, kEnglish, "Plane order is not supported."},
    {2042, kEnglish, "LegacyImageToSystemImage"},
    {2043, kEnglish, "Converts a Legacy Image datatype to a system Image buffer"},
    {IDS_MATRIX_SIZES_MISMATCH, kEnglish, "The matrices sizes mismatch."},
    {2045, kEnglish, "LegacyMatrixToIntMatrix"},
    {2046, kEnglish, "Converts a Legacy Matrix datatype to a kernel Int Matrix"},
    {2047, kEnglish, "IntMatrixToLegacyMatrix"},
    {2048, kEnglish, "Converts a Int Matrix to a legacy matrix datatype."},
    {2049, kEnglish, "LegacyMatrixToDoubleMatrix"},
    {2050, kEnglish, "Converts a Legacy Matrix datatype to a kernel Double Matrix"},
    {2051, kEnglish, "DoubleMatrixToLegacyMatrix"},
    {2052, kEnglish, "Converts a Double Matrix to a legacy matrix datatype."},
    {2053, kEnglish, "Legacy Any to Any Legacy"},
    {2054, kEnglish, "Converts a legacy any datatype to any legacy datatypr"},
    {IDS_CANNOT_DEDUCE_TYPE, kEnglish, "Cannot deduce the type of the input legacy datatype."},
    {IDS_NOT_A_MIDI_BUFFER, kEnglish, "The specified datatype is not a MIDI buffer."},
    {2057, kEnglish, "SystemMIDIToLegacyMIDI"},
    {2058, kEnglish, "Convertes a system MIDI datatype to a Legacy MIDI"},
    {2059, kEnglish, "LegacyMIDIToSystemMIDI"},
    {2060, kEnglish, "Convertes a legacy MIDI datatype to a System MIDI"},
    {2062, kEnglish, "Converts a legacy scalar datatype (integer or boolean) to a boolean datatype."},
    {2063, kEnglish, "LegacyScalarToBool"},
    {2064, kEnglish, "Convertes a bool datatype to a legacy Scalar datatype"},
    {2065, kEnglish, "BoolToLegacyScalar"},
    {2066, kEnglish, "LegacyScalarToByte"},
    {2067, kEnglish, "Converts a legacy scalar datatype (int or double) to a scalar datatype"},
    {2068, kEnglish, "LegacyByteToScalar"},
    {2069, kEnglish, "Converts byte datatype to a legacy scalar datatype (int)"},
    {2070, kEnglish, "Converts trigger datatype to a legacy bang datatype (int)"},
    {2071, kEnglish, "TriggerToLegacyBang"},
    {2073, kEnglish, "Convertes a legacy MIDIBuffer datatype to a System MIDI buffer"},
    {2074, kEnglish, "LegacyMIDIBufferToSystemMIDIBuffer"},
    {2075, kEnglish, "Convertes a system MIDIBuffer datatype to a Legacy MIDI buffer"},
    {2076, kEnglish, "SystemMIDIBufferToLegacyMIDIBuffer"},
    {IDS_NOT_A_MIDI, kEnglish, "The specified datatype is not a MIDI."},
};

}  // namespace

const char* LookUpLegacyMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

std::string LegacyMessage(unsigned id) { return LoadResourceString(static_cast<int>(id)); }

}  // namespace Qev::legacy
