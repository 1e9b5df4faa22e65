#pragma once
// The string table of the module QevLegacy (English alone): the catalog's
// texts, the failures of its threads, the generic datatype's texts and the
// names and descriptions of its converters.
#include <cstdint>
#include <string>

namespace Qev::legacy {

enum StringID : unsigned {
    IDS_THREAD_CREATION_FAILED = 314,
    IDS_INVALID_PARAMETER_TYPE = 317,
    IDS_INVALID_PARAMETER_CAST = 318,
    IDS_GUI_THREAD_NO_MEMORY = 319,
    IDS_NOT_A_SCALAR = 323,
    IDS_NOT_A_STRING = 324,
    IDS_NOT_A_MATRIX = 325,
    IDS_NO_MEMORY = 326,
    IDS_SET_PARAM_FAILED = 367,
    IDS_INVALID_INPLACE_INDEX = 369,
    IDS_GUI_THREAD_FAILED = 320,
    IDS_PASSIVE_NEEDS_INPUT = 321,
    IDS_INPLACE_OUTPUT_CLSID = 322,
    IDS_DATATYPE_INIT_FAILED = 370,
    IDS_OPEN_CUSTOM_DIALOG_FAILED = 381,
    IDS_CLOSE_CUSTOM_DIALOG_FAILED = 382,
    IDS_OPEN_ABOUT_DIALOG_FAILED = 383,
    IDS_CLOSE_ABOUT_DIALOG_FAILED = 384,
    IDS_ON_PAINT_FAILED = 385,
    IDS_SIGNATURE_CHANGED = 386,
    IDS_APPLY_BUTTON_FAILED = 387,
    IDS_APPLY = 1054,
    IDS_INVALID_PARAMETER_ID = 1055,
    IDS_CATALOG_NAME = 2004,
    IDS_CATALOG_DESCRIPTION = 2005,
    IDS_ANY_DATATYPE_NAME = 2006,
    IDS_ANY_DATATYPE_DESCRIPTION = 2007,
    IDS_NOT_AN_AUDIO_BUFFER = 2014,
    IDS_AUDIO_CHANNELS_MISMATCH = 2020,
    IDS_AUDIO_SAMPLES_MISMATCH = 2021,
    IDS_AUDIO_SAMPLES_UNAVAILABLE = 2022,
    IDS_COLOR_MODEL_UNKNOWN = 2033,
    IDS_NOT_AN_IMAGE = 2034,
    IDS_NO_IMAGE_HEADER = 2035,
    IDS_COLOR_DEPTH_UNKNOWN = 2038,
    IDS_ALPHA_UNSUPPORTED = 2039,
    IDS_PLANE_ORDER_UNSUPPORTED = 2041,
    IDS_MATRIX_SIZES_MISMATCH = 2044,
    IDS_CANNOT_DEDUCE_TYPE = 2055,
    IDS_NOT_A_MIDI_BUFFER = 2056,
    IDS_COPY_MISMATCH = 2061,
    IDS_INPUT_REQUIRED = 2072,
    IDS_NOT_A_MIDI = 2078,
    IDS_MAX_DATA_RATE_NAME = 10000,
    IDS_MAX_DATA_RATE_DESCRIPTION = 10001,
    IDS_ACTIVATE = 10002,
    IDS_ACTIVE_NAME = 10004,
    IDS_ACTIVE_DESCRIPTION = 10005,
};

// The lookup the module registers as its string table.
const char* LookUpLegacyMessage(unsigned id, std::uint16_t language);

// The text of an id in the module's language ("" when there is none).
std::string LegacyMessage(unsigned id);

}  // namespace Qev::legacy
