#pragma once
// The parameters the media file readers share: the pin descriptions of a
// time, a trigger and a combo parameter, the player's texts, and the
// parameters of the part of a file to play.
#include <exception>
#include <string>
#include <vector>

#include "kernel/objects/pin_info.h"

namespace Qev::media {

pin_info TimeParameter(const char* id, const char* name, const char* description);
// Triggers fire only while running.
pin_info TriggerParameter(const char* id, const char* name, const char* description);
pin_info ComboParameter(const char* id, const char* name, const char* description,
                        const std::vector<std::string>& items);

extern const char* const kPlaybackRateDescription;
extern const char* const kStatusDescription;

// The text of a failure to open a file, for the readers' "Error opening
// file: %s" warning: the exception's own text, or "Unknown Error loading
// file" when it has none.
std::string OpeningFailureText(const std::exception_ptr& failure);

// "frames_before_seek" (>= 0, not run time), "media_startime" and
// "media_duration" (time parameters).
pin_info FramesBeforeSeekParameter();
pin_info MediaStartTimeParameter();
pin_info MediaDurationParameter();

}  // namespace Qev::media
