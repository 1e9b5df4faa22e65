#include "kernel/patch/patch_messages.h"

#include <iterator>

#include "qev/types.h"

namespace Qev::patch_messages {

namespace {

constexpr std::uint16_t kEnglish = LANGUAGE_ENGLISH;

// Sorted by id.
constexpr tqc::StringTableEntry kEntries[] = {
    {312, kEnglish, "Null pointer to kernel.\n"},
    {313, kEnglish, "Block activation is not on request.\n"},
    {315, kEnglish, "The item was not found in the collection.\n"},
    {317, kEnglish, "Block activation is not event-based.\n"},
    {318, kEnglish, "Block activation is not time-based.\n"},
    {319, kEnglish, "Block activation is not absolute-time-based.\n"},
    {321, kEnglish, "Block activation is not periodic.\n"},
    {324, kEnglish, "Block activation is not on predicate.\n"},
    {325, kEnglish, "Null pointer to block.\n"},
    {330, kEnglish, "Null pointer to subpatch.\n"},
    {348, kEnglish, "Null pin pointer.\n"},
    {349, kEnglish, "The selected pins cannot be linked.\n"},
    {355, kEnglish, "The datatype has already been created.\n"},
    {367, kEnglish, "Null pointer to subpatch.\n"},
    {373, kEnglish, "Trying to set a duplicate label.\n"},
    {374, kEnglish, "Trying to set an empty label.\n"},
    {382, kEnglish, "Datatype class not found.\n"},
    {393, kEnglish, "Out of memory.\n"},
    {410, kEnglish, "Null pointer to Block Activation request interface.\n"},
    {411, kEnglish, "Found a bad connection.\n"},
    {1063, kEnglish, "Active"},
    {1064, kEnglish, "Specifies whether the block is active, i.e., whether it is scheduled during runtime."},
    {1065, kEnglish, "Activate"},
    {1066, kEnglish, "Toggle the active status of the block."},
    {1150, kEnglish, "Block has already been added to the patch.\n"},
    {1151, kEnglish, "Cannot remove this block from the patch as it has never been added to it.\n"},
    {1706, kEnglish, "SyncIn mode"},
    {1707, kEnglish, "Run level"},
    {1708, kEnglish,
     "Specifies hoe the sync-in pin affects activation. In Exclusive mode the block is activated only basing "
     "on the sync-in pin; in Additive mode, the sync-in activation are added to the normale activations of "
     "the block; in Ignore mode, the sync-in pin is ignored."},
    {1709, kEnglish,
     "Specifies the run level of this block. Together with the reun level of the patch, it determines "
     "whether this blocks is excluded from execution or not. The run level may be design or production. If "
     "the run level is set to design, the block is executed only if the patch is executed with the same run "
     "level. If the run level of the block is set to production, the block is executed both if the path is "
     "run in design or production mode."},
    {1710, kEnglish, "Window rect X"},
    {1711, kEnglish, "X coordinate of the window rectangle"},
    {1712, kEnglish, "Window rect Y"},
    {1713, kEnglish, "Y coordinate of the window rectangle"},
    {1721, kEnglish, "Window rect height"},
    {1722, kEnglish, "Height of the window rectangle"},
    {1723, kEnglish, "Window rect width"},
    {1724, kEnglish, "Width of the window rectangle"},
    {1725, kEnglish, "Window title"},
    {1726, kEnglish, "Title of the window"},
    {1727, kEnglish, "Docked"},
    {1728, kEnglish, "Specifies whether the window is docked (inplace) or not (floating window)"},
    {1729, kEnglish, "Fullscreen"},
    {1730, kEnglish, "Specifies whether the window is in fullscreen mode"},
    {1731, kEnglish, "Zoom"},
    {1732, kEnglish, "Zoom level. 1.0 for no zoom, greater than 1.0 to magnify, less than 1.0 to reduce."},
    {1733, kEnglish, "Keep Aspect Ratio"},
    {1734, kEnglish, "Specifies whether to maintain the original ration between width and height"},
    {1735, kEnglish, "Horizontal scroll position"},
    {1736, kEnglish, "Position of the horizontal scrollbar"},
    {1737, kEnglish, "Vertical scroll position"},
    {1738, kEnglish, "Position of the vertical scrollbar"},
    {1739, kEnglish, "Show title bar"},
    {1740, kEnglish, "Specifies whether the title bar is visible or not"},
    {1741, kEnglish, "Refresh-rate mode"},
    {1742, kEnglish,
     "Specifies the policy to refresh the display. If set to no-limit the display is refreshed as soon as "
     "new data is available. Otherwise the refresh-rate is limited, and the limit can be expressed as a "
     "minimin time interval or as a maximum frequency."},
    {1743, kEnglish, "Min interval"},
    {1744, kEnglish,
     "Specifies the minimum time interval at which the display is refreshed. It is kept into account only "
     "if refresh-rate mode is set to Interval"},
    {1745, kEnglish, "Max frequency"},
    {1746, kEnglish,
     "Specifies the maximum frequency at which the display is refreshed. It is kept into account only if "
     "refresh-rate mode is set to Frequency"},
    {1747, kEnglish, "Fullscreen monitor index"},
    {1748, kEnglish, "Specifies the monitor where the window will appera when in fullscreen mode"},
    {1749, kEnglish, "Fit mode"},
    {1750, kEnglish,
     "Specifies the behavior when zoom or window size are changed:\nNo fit means that window size and zoom "
     "are not automatically changed.\nFit document to window means that the zoom level is changed in order "
     "to fit the window size.\nFit window to document means that the window size is changed in order adapt "
     "to the given zoom.\nFit automatically means that one of the previous algorithm is automatically "
     "selected according to the size of the document and of the display."},
    {8034, kEnglish, "Logging"},
    {8035, kEnglish,
     "Specifies the type of events which are logged to file. Note that each level includes the previous "
     "ones.\nLog nothing means that no event related to this block is logged.\nLog exceptions means that "
     "unhandled exception are logged to file when they occur.\nLog error means that errors (methods "
     "returning false) are logged to file.\nLog initialization means that invocation of "
     "initialization/deinitialization methods is logged to file regardless of the result (i.e., even if "
     "they succeed).\nLog signature means that invocation of signature related methods is logged to "
     "file.\nLog everything means that everything is logged to file. Note that this may slow down "
     "performance, as every activation of the block is logged to file.\n"},
};

}  // namespace

const tqc::StringTableEntry* Entries(std::size_t& count) noexcept
{
    count = std::size(kEntries);
    return kEntries;
}

const char* Lookup(unsigned id, std::uint16_t language) { return tqc::FindStringEntry(kEntries, id, language); }

}  // namespace Qev::patch_messages
