// ALSA's mixers as the mixer layer shows them, where the machine has a sound
// card: every card listed under a unique id, two destinations each, the
// sources' controls faders and switches. Nothing is written to the cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/devices/mixer_layer.h"

namespace alsa_mixer_test {

using namespace Qev::system;

TEST(AlsaMixers, EveryCardOpensWithAPlaybackAndACaptureLineOfFadersAndSwitches)
{
    const std::shared_ptr<IMixerBackend> mixers = MakeAlsaMixers();
    const std::int32_t count = mixers->GetMixerCount();
    if (count == 0)
        GTEST_SKIP() << "this machine has no sound card: ALSA lists no mixer";
    const DeviceList list = ListMixers(mixers.get());
    ASSERT_EQ(list.ids.size(), static_cast<std::size_t>(count));
    for (std::int32_t index = 0; index < count; ++index) {
        SCOPED_TRACE(list.ids[static_cast<std::size_t>(index)]);
        EXPECT_EQ(list.names[static_cast<std::size_t>(index)].substr(list.names[index].size() - 4), " [2]");
        std::uint32_t error = 0;
        std::unique_ptr<IMixerConnection> mixer = mixers->Open(index, error);
        ASSERT_NE(mixer, nullptr) << "error " << error;
        const char* sides[] = {"Playback", "Capture"};
        for (std::uint32_t destination = 0; destination < 2; ++destination) {
            const MixerLineRecord line = mixer->Destination(destination);
            EXPECT_EQ(line.name, sides[destination]);
            std::vector<MixerControlRecord> controls;
            EXPECT_TRUE(mixer->Controls(line, controls));
            EXPECT_EQ(controls.size(), line.controls);
            for (std::uint32_t source = 0; source < line.sources; ++source) {
                MixerLineRecord record;
                ASSERT_TRUE(mixer->Source(destination, source, record, error)) << source;
                EXPECT_FALSE(record.name.empty());
                ASSERT_TRUE(mixer->Controls(record, controls));
                ASSERT_EQ(controls.size(), record.controls);
                ASSERT_GE(controls.size(), 1u);
                for (const MixerControlRecord& control : controls)
                    EXPECT_NE(control.kind, MixerControlKind::kOther) << control.name;
            }
        }
    }
}

}  // namespace alsa_mixer_test
