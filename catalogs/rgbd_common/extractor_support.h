#pragma once
// What the RGB-D extractor blocks over sensor layers of their own share:
// the sensor list of their "Kinect_ID" combo, declared and refreshed; their
// design-time combos; hooks that post an exception as an error and fail;
// and the users set rebuilt from the user slots seen in a pass, numbered
// stably ("User_" + number) with the new and lost users posted as debug
// messages.
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/user_numbering.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ILabelledSet.h"
#include "sdk/block_limits.h"
#include "sdk/catalog_block.h"
#include "sdk/combo_parameters.h"

namespace Qev::rgbd {

inline constexpr const char* kNoSensorItem = "No Kinect Found";

// The combo items for N sensors: item 0 (`noneItem` with sensors, "No
// Kinect Found" without), then "Kinect 1" .. "Kinect N".
inline std::vector<std::string> SensorItems(std::int32_t sensors, const char* noneItem = "None")
{
    if (sensors <= 0)
        return {kNoSensorItem};
    std::vector<std::string> items{noneItem};
    for (std::int32_t k = 1; k <= sensors; ++k)
        items.push_back("Kinect " + std::to_string(k));
    return items;
}

// A combo parameter editable at design time (and at run time when asked).
inline pin_info DesignCombo(const char* id, const char* name, const char* description,
                            const std::vector<std::string>& items, bool runTime = false)
{
    pin_info info = ComboParameterInfo(id, name, description, items);
    info.design_time(true).run_time(runTime);
    return info;
}

// "Kinect_ID": the sensors of the list, design time only.
inline pin_info SensorIDCombo(const std::vector<std::string>& items)
{
    return DesignCombo("Kinect_ID", "Kinect ID",
                       "The ID of the connected Kinect\nWarning: if more than one Kinect is used ensure that the "
                       "Kinects are connected on different usb buses\n",
                       items);
}

// The trigger "Update_devices_list", design time only.
inline pin_info UpdateDevicesTrigger()
{
    return std::move(pin_info("Update_devices_list")
                         .name("Update Devices List")
                         .description("Updates the list of connected Kinects")
                         .trigger_type()
                         .design_time(true)
                         .run_time(false));
}

// The outputs "Output_users" (a labelled set of users) and
// "Audio_beam_angle" (a double), as the extractors declare them.
inline pin_info UsersOutput()
{
    return std::move(pin_info("Output_users")
                         .name("Tracked_Users")
                         .description("Labeled set of tracked users.\n Use the 'UsersDataManager' block to extract "
                                      "the data from the labelled set")
                         .type_catalog_id("kernel")
                         .type_class_id("labeled_set"));
}
inline pin_info BeamAngleOutput()
{
    return std::move(pin_info("Audio_beam_angle")
                         .name("Audio Beam Angle")
                         .description("The direction of the source of an audio stream expressed in degrees with "
                                      "respect to the Kinect sensor")
                         .type_catalog_id("kernel")
                         .type_class_id("double"));
}

inline void SetComboItems(IComboDatatypeLayout& combo, const std::vector<std::string>& items)
{
    combo.SetItemCount(static_cast<std::int32_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i)
        combo.SetItem(static_cast<std::int32_t>(i), items[i].c_str());
}

// Tells the editors that the sensor list of the combo changed.
inline void AnnounceSensorList(CCatalogBlock& block, IEventDispatcher* dispatcher, const char* id,
                               IComboDatatypeLayout* combo)
{
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(dispatcher))
        events->FireComboItemsChanged(&block, id, combo);
}

// A buffer size parameter held at its smallest value at least; a value
// raised is told as a value not kept.
inline void HoldAtLeast(CCatalogBlock& block, const char* id, IInt* parameter, std::int32_t smallest)
{
    if (parameter && parameter->GetValue() < smallest)
        block.ReplaceStoredValue<IInt>(id, smallest, "the smallest size is " + std::to_string(smallest));
}

// The audio buffer size parameter of an extractor (samples a channel, from
// `lowest` to the shared limit), not run-time.
inline pin_info AudioBufferSizeInfo(const char* id, std::int32_t lowest)
{
    pin_info size(id);
    size.name("Audio Buffer Size")
        .description("The buffer size of the audio channel, expressed in number of samples")
        .design_time(true)
        .run_time(false);
    size.int_domain(true).lower_bound(lowest, true).upper_bound(limits::kMaxBufferSamples, true).bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples);
    return size;
}

// The step's answer; an exception out of it is posted by the block as an
// error and answers false.
template <class F>
bool PostingFailures(CCatalogBlock& block, F&& step)
{
    try {
        return std::forward<F>(step)();
    } catch (const IException& e) {
        block.NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        block.NotifyError("%s\n", e.what());
    }
    return false;
}

// A user of the pass: its slot and its user with the status set.
struct SeenUser {
    std::int32_t slot;
    IK_User* user;
};

// The users set cleared and filled with copies of the users seen, in slot
// order, under "User_" and their numbers; "Kinect %d: New User %d\n" and
// "Kinect %d: Lost User %d\n" posted at level Debug. The count of the set.
inline std::int32_t PublishUsers(CCatalogBlock& block, std::int32_t sensorNumber, CUserNumbering& numbering,
                                 ILabelledSet& users, const std::vector<SeenUser>& seen)
{
    users.Clear();
    std::vector<std::int32_t> slots;
    for (const SeenUser& user : seen)
        slots.push_back(user.slot);
    const CUserNumbering::Pass pass = numbering.Update(slots);
    for (std::int32_t number : pass.newNumbers)
        block.NotifyDebug("Kinect %d: New User %d\n", sensorNumber, number);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const std::string label = "User_" + std::to_string(pass.users[i].second);
        const counted<ILabelledSet::iterator_type> added(users.AddItem(label.c_str(), seen[i].user));
    }
    for (std::int32_t number : pass.lostNumbers)
        block.NotifyDebug("Kinect %d: Lost User %d\n", sensorNumber, number);
    return users.GetCount();
}

}  // namespace Qev::rgbd
