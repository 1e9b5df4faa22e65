#include "catalogs/system/media/player_parameters.h"

#include "qev/IException.h"

namespace Qev::media {

const char* const kPlaybackRateDescription =
    "Specifies the playback rate. Use 1.0 for normal speed, higher values (e.g., 2.0) for fast-forward, lower values "
    "for slow motion. Negative values mean going backward. Note that audio is always muted for playback rate "
    "different from 1.0.";
const char* const kStatusDescription =
    "Specifies the status of the player. If no file is currently executing, this parameter is ignored, however it "
    "specifies whether the block is stopped, is paused, or is playing. When the block is stopped the output is a "
    "black frame; when the block is paused the output is a fixed frame (the last played one); when the block is "
    "playing the output changes at each step. If this parameter is changed at design time or when no file is "
    "playing, its value is used as an initial status.";

pin_info TimeParameter(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description).type_catalog_id("kernel").type_class_id("time");
    return info;
}

pin_info TriggerParameter(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description).trigger_type().design_time(false);
    return info;
}

pin_info ComboParameter(const char* id, const char* name, const char* description,
                        const std::vector<std::string>& items)
{
    pin_info info(id);
    info.name(name).description(description);
    info.combo(items, true, true);
    return info;
}

pin_info FramesBeforeSeekParameter()
{
    pin_info framesBeforeSeek("frames_before_seek");
    framesBeforeSeek.name("Frames before seek")
        .description("Specifies the number of frames to skip before performing a seek. In many cases, decompressing "
                     "and skipping frames gives a better performance than seeking to the desired position.")
        .run_time(false);
    framesBeforeSeek.int_domain(true).lower_bound(0, true);
    return framesBeforeSeek;
}

pin_info MediaStartTimeParameter()
{
    return TimeParameter("media_startime", "Start time", "Specifies the start position of the file");
}

pin_info MediaDurationParameter()
{
    return TimeParameter("media_duration", "Duration",
                         "Specifies the length of the portion of the file to be read. Use zero to specify the whole "
                         "file.");
}

std::string OpeningFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const IException& e) {
        if (e.GetDescription() && *e.GetDescription())
            return e.GetDescription();
    } catch (const std::exception& e) {
        if (*e.what())
            return e.what();
    } catch (...) {
    }
    return "Unknown Error loading file";
}

}  // namespace Qev::media
