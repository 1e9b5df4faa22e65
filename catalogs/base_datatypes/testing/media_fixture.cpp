#include "catalogs/base_datatypes/testing/media_fixture.h"

#include "catalogs/base_datatypes/media/audio_buffer.h"
#include "catalogs/base_datatypes/media/audio_clock.h"
#include "catalogs/base_datatypes/base_messages.h"
#include "catalogs/base_datatypes/media/dynamic_temporal_data.h"
#include "catalogs/base_datatypes/media/fft_buffer.h"
#include "catalogs/base_datatypes/media/midi.h"
#include "catalogs/base_datatypes/media/midi_buffer.h"
#include "catalogs/base_datatypes/media/raw_data.h"
#include "catalogs/base_datatypes/media/temporal_data.h"
#include "kernel/objects/module.h"

namespace Qev::testing {

MediaServices::MediaServices()
{
    m_services.Register<CAudioBufferImpl>("base", "audio_buffer");
    m_services.RegisterInitInfo<CAudioBufferInitInfoImpl>("base", "audio_buffer");
    m_services.Register<CTemporalDataImpl>("base", "temporal_data");
    m_services.RegisterInitInfo<CTemporalDataInitInfoImpl>("base", "temporal_data");
    m_services.Register<CDynamicTemporalDataImpl>("base", "dynamic_temporal_data");
    m_services.RegisterInitInfo<CDynamicTemporalDataInitInfoImpl>("base", "dynamic_temporal_data");
    m_services.Register<CAudioClockImpl>("base", "audio_clock");
    m_services.RegisterInitInfo<CAudioClockInitInfoImpl>("base", "audio_clock");
    m_services.Register<CFftBufferImpl>("base", "audio_fftbuffer");
    m_services.RegisterInitInfo<CFftBufferInitInfoImpl>("base", "audio_fftbuffer");
    m_services.Register<CMidiImpl>("base", "midi");
    m_services.Register<CMidiBufferImpl>("base", "midibuffer");
    m_services.Register<CRawDataImpl>("base", "raw_data");
    SetModuleStringTable(&base::LookUpBaseMessage);
}

}  // namespace Qev::testing
