// Temporal data and dynamic temporal data: Init checks and texts, channels
// by index, the range, resizing, copies and swaps, and the stored forms of
// the values and the init infos.
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/base_datatypes/media/dynamic_temporal_data.h"
#include "catalogs/base_datatypes/media/temporal_data.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"
#include "kernel/datatypes/test_support.h"

namespace Qev {
namespace time_series_test {

using testing::BlockHolder;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

class TimeSeriesTest : public ::testing::Test {
protected:
    template <class N>
    counted<N> NewInfo(const char* classID, std::int32_t channels, std::int32_t samples, double rate,
                       double minimum = 0.0, double maximum = 0.0)
    {
        counted<N> info = m_services.NewInitInfo<N>(classID);
        info->SetChannels(channels);
        info->SetSamplesPerChannel(samples);
        info->SetSamplingRate(rate);
        info->SetRange(minimum, maximum);
        return info;
    }
    counted<CTemporalDataImpl> NewTemporal(std::int32_t channels, std::int32_t samples, double rate = 30.0)
    {
        counted<CTemporalDataImpl> data = m_services.New<CTemporalDataImpl>("temporal_data");
        data->Init(NewInfo<CTemporalDataInitInfoImpl>("temporal_data", channels, samples, rate, -1e12, 1e12).get());
        return data;
    }
    counted<CDynamicTemporalDataImpl> NewDynamic(std::int32_t channels, std::int32_t samples)
    {
        counted<CDynamicTemporalDataImpl> data = m_services.New<CDynamicTemporalDataImpl>("dynamic_temporal_data");
        data->Init(NewInfo<CDynamicTemporalDataInitInfoImpl>("dynamic_temporal_data", channels, samples, 60.0, 1.0)
                       .get());
        return data;
    }

    testing::MediaServices m_services;
};

// The consumers' series: 10 samples, 1 channel, rate 1.0, range -1e12..1e12;
// Init refuses bad shapes with the temporal data's own texts.
TEST_F(TimeSeriesTest, TemporalDataInitChecksAndZeroedChannels)
{
    struct Case {
        std::int32_t channels, samples;
        double rate;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 1.0, "Number of samples must be greater than 0"},
        {0, 10, 1.0, "Number of channels must be greater than 0"},
        {1, 10, 0.0, "Sampling rate must be greater than 0"},
        {1, 10, -30.0, "Sampling rate must be greater than 0"},
    };
    for (const Case& c : cases) {
        counted<CTemporalDataImpl> data = m_services.New<CTemporalDataImpl>("temporal_data");
        EXPECT_EQ(ThrownText([&] {
                      data->Init(NewInfo<CTemporalDataInitInfoImpl>("temporal_data", c.channels, c.samples, c.rate)
                                     .get());
                  }),
                  c.text);
    }
    counted<CTemporalDataImpl> data = NewTemporal(1, 10, 1.0);
    EXPECT_EQ(ThrownText([&] { data->Init(data->GetInitInfo()); }), "TemporalData already initialized");
    EXPECT_EQ(data->GetNumSamples(), 10);
    EXPECT_EQ(data->GetNumChannels(), 1);
    EXPECT_EQ(data->GetSamplingRate(), 1.0);
    double minimum = 0.0, maximum = 0.0;
    data->GetRange(&minimum, &maximum);
    EXPECT_EQ(minimum, -1e12);
    EXPECT_EQ(maximum, 1e12);
    double* channel = data->GetChannelData(0);
    EXPECT_EQ(std::vector<double>(channel, channel + 10), std::vector<double>(10, 0.0));
    channel[9] = 4.0;
    EXPECT_EQ(data->GetChannelData(0), channel);  // stable
    for (std::int32_t bad : {-1, 1, 50})
        EXPECT_EQ(ThrownText([&] { data->GetChannelData(bad); }), "Invalid channel index") << bad;
    // Faces: a static series, not a dynamic one.
    IDatatype* datatype = data.get();
    EXPECT_NE(dynamic_cast<IStaticTimeSeries*>(datatype), nullptr);
    EXPECT_EQ(dynamic_cast<IDynamicTimeSeries*>(datatype), nullptr);
}

TEST_F(TimeSeriesTest, TemporalDataInitInfoFormsRoundTrip)
{
    counted<CTemporalDataInitInfoImpl> fresh = m_services.NewInitInfo<CTemporalDataInitInfoImpl>("temporal_data");
    EXPECT_EQ(TextOf(*fresh), "max_value=0;min_value=0;num_channels=0;num_samples=0;sampling_rate=0");
    counted<CTemporalDataInitInfoImpl> info =
        NewInfo<CTemporalDataInitInfoImpl>("temporal_data", 3, 100, 30.5, -1e12, 0.125);
    EXPECT_EQ(TextOf(*info), "max_value=0.125;min_value=-1e+12;num_channels=3;num_samples=100;sampling_rate=30.5");
    ASSERT_TRUE(fresh->UnserializeFromText(TextOf(*info).c_str()));
    EXPECT_TRUE(fresh->IsEqual(info.get()));
    counted<CTemporalDataInitInfoImpl> binary = m_services.NewInitInfo<CTemporalDataInitInfoImpl>("temporal_data");
    binary->CopyFrom(info.get());
    EXPECT_TRUE(binary->IsEqual(info.get()));
    // A text without the range is refused and changes nothing.
    EXPECT_FALSE(binary->UnserializeFromText("num_channels=1;num_samples=1;sampling_rate=1"));
    EXPECT_TRUE(binary->IsEqual(info.get()));
}

TEST_F(TimeSeriesTest, TemporalDataCopiesSwapsAndForms)
{
    counted<CTemporalDataImpl> a = NewTemporal(2, 3);
    counted<CTemporalDataImpl> b = NewTemporal(2, 3);
    a->GetChannelData(1)[2] = 5.0;
    b->CopyFrom(a.get());
    EXPECT_TRUE(b->IsEqual(a.get()));
    b->GetChannelData(0)[0] = -1.0;
    a->Swap(b.get());
    EXPECT_EQ(a->GetChannelData(0)[0], -1.0);
    EXPECT_EQ(b->GetChannelData(0)[0], 0.0);
    const std::string text = "Temporal data must have the same number of channels, samples and sampling rate";
    for (counted<CTemporalDataImpl> other : {NewTemporal(1, 3), NewTemporal(2, 4), NewTemporal(2, 3, 31.0)}) {
        EXPECT_EQ(ThrownText([&] { a->CopyFrom(other.get()); }), text);
        EXPECT_EQ(ThrownText([&] { a->Swap(other.get()); }), text);
    }
    counted<CTemporalDataImpl> read = NewTemporal(2, 3);
    ASSERT_TRUE(read->UnserializeFromText(TextOf(*a).c_str()));
    EXPECT_EQ(read->GetChannelData(0)[0], -1.0);
    EXPECT_EQ(read->GetChannelData(1)[2], 5.0);
    EXPECT_FALSE(NewTemporal(3, 2)->UnserializeFromText(TextOf(*a).c_str()));
}

TEST_F(TimeSeriesTest, DynamicDataResizesKeepingTheSharedSamples)
{
    counted<CDynamicTemporalDataImpl> data = NewDynamic(1, 1);
    IDynamicTimeSeries& series = *data;
    EXPECT_EQ(data->GetSamplingRate(), 60.0);
    series.SetSize(4, 3);
    for (std::int32_t c = 0; c < 3; ++c)
        for (std::int32_t i = 0; i < 4; ++i)
            series.GetChannel(c)[i] = 10.0 * c + i;
    series.SetSize(6, 2);
    EXPECT_EQ(std::vector<double>(series.GetChannel(1), series.GetChannel(1) + 6),
              (std::vector<double>{10, 11, 12, 13, 0, 0}));
    // Every channel starts on a cache line, after Init and after a resize.
    counted<CDynamicTemporalDataImpl> other = NewDynamic(3, 5);
    for (IDynamicTimeSeries* each : {&series, static_cast<IDynamicTimeSeries*>(other.get())})
        for (std::int32_t c = 0; c < each->GetNumChannels(); ++c)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(each->GetChannel(c)) % 64, 0u) << c;
    EXPECT_EQ(ThrownText([&] { series.GetChannel(2); }), "Invalid channel index");
    const auto* info = dynamic_cast<ITimeSeriesInitInfo*>(data->GetInitInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetNumSamples(), 6);
    EXPECT_EQ(info->GetNumChannels(), 2);
    struct Case {
        std::int32_t samples, channels;
        const char* text;
    };
    for (const Case& c : {Case{0, 2, "Number of samples must be greater than 0.\n"},
                          Case{-3, 2, "Number of samples must be greater than 0.\n"},
                          Case{4, 0, "Number of channels must be greater than 0.\n"}}) {
        EXPECT_EQ(ThrownText([&] { series.SetSize(c.samples, c.channels); }), c.text);
        EXPECT_EQ(series.GetNumSamples(), 6);
        EXPECT_EQ(series.GetNumChannels(), 2);
        EXPECT_EQ(series.GetChannel(0)[3], 3.0);
    }
    // The faces of a dynamic series.
    IDatatype* datatype = data.get();
    EXPECT_NE(dynamic_cast<ITimeSeries*>(datatype), nullptr);
    EXPECT_EQ(dynamic_cast<IStaticTimeSeries*>(datatype), nullptr);
    counted<CDynamicTemporalDataInitInfoImpl> fresh =
        m_services.NewInitInfo<CDynamicTemporalDataInitInfoImpl>("dynamic_temporal_data");
    EXPECT_EQ(TextOf(*fresh), "max_value=0;min_value=0;num_channels=0;num_samples=0;sampling_rate=0");
}

TEST_F(TimeSeriesTest, DynamicDataCopiesTakeTheOthersShapeAndReadersCheckLengths)
{
    counted<CDynamicTemporalDataImpl> source = NewDynamic(2, 3);
    source->GetChannelData(1)[2] = 8.0;
    counted<CDynamicTemporalDataImpl> copy = NewDynamic(1, 1);
    copy->CopyFrom(source.get());
    EXPECT_EQ(copy->GetNumChannels(), 2);
    EXPECT_EQ(copy->GetChannelData(1)[2], 8.0);
    EXPECT_TRUE(copy->IsEqual(source.get()));
    counted<CDynamicTemporalDataImpl> small = NewDynamic(1, 1);
    small->Swap(source.get());
    EXPECT_EQ(small->GetNumSamples(), 3);
    EXPECT_EQ(source->GetNumSamples(), 1);
    // A block reshapes the series when its lengths agree.
    counted<CDynamicTemporalDataImpl> read = NewDynamic(1, 1);
    ASSERT_TRUE(read->UnserializeFromText(TextOf(*copy).c_str()));
    EXPECT_EQ(read->GetNumChannels(), 2);
    EXPECT_EQ(read->GetChannelData(1)[2], 8.0);
    // Headers that promise more (or other) samples than the block holds are
    // refused before anything is allocated.
    const auto header = [](std::int32_t channels, std::int32_t samples, std::size_t doubles) {
        std::string bytes(8 + 8 * doubles, '\0');
        std::memcpy(bytes.data(), &channels, 4);
        std::memcpy(bytes.data() + 4, &samples, 4);
        return bytes;
    };
    for (const std::string& bytes : {header(1 << 30, 1 << 30, 1), header(2, 3, 5), header(2, 3, 7),
                                     header(-2, -3, 6), header(0, 5, 0), std::string(7, '\0')}) {
        const BlockHolder block(bytes);
        EXPECT_FALSE(read->Unserialize(block.block));
        EXPECT_EQ(read->GetNumChannels(), 2);
        EXPECT_EQ(read->GetNumSamples(), 3);
    }
}

}  // namespace time_series_test
}  // namespace Qev
