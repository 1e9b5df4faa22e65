#include "catalogs/pcm_audio_buffer/testing/pcm_fixture.h"

#include "kernel/datatypes/registered_fakes.h"
#include "qev/IInitInfos.h"

namespace Qev::testing {

PCMServices::PCMServices()
{
    RegisterKernelDatatypes(m_services);
    m_services.Register<CPCMAudioBufferImpl>("base", "pcm_audio_buffer");
    m_services.RegisterInitInfo<CPCMAudioBufferInitInfoImpl>("base", "pcm_audio_buffer");
    m_services.Register<CPCMAudioDynamicBufferImpl>("base", "pcm_audio_dynamic_buffer");
    m_services.RegisterInitInfo<CPCMAudioDynamicBufferInitInfoImpl>("base", "pcm_audio_dynamic_buffer");
}

counted<CPCMAudioBufferInitInfoImpl> PCMServices::NewInfo(std::int32_t format, std::uint16_t channels,
                                                         std::int32_t samples, std::int32_t rate)
{
    counted<CPCMAudioBufferInitInfoImpl> info(
        dynamic_cast<CPCMAudioBufferInitInfoImpl*>(m_services.CreateDatatypeInitInfo("base", "pcm_audio_buffer")));
    info->SetSampleFormat(format);
    info->SetChannels(channels);
    info->SetNumberOfSamples(samples);
    info->SetSampleRate(rate);
    return info;
}

counted<CPCMAudioDynamicBufferInitInfoImpl> PCMServices::NewDynamicInfo(std::int32_t format, std::uint16_t channels,
                                                                       std::int32_t rate)
{
    counted<CPCMAudioDynamicBufferInitInfoImpl> info(dynamic_cast<CPCMAudioDynamicBufferInitInfoImpl*>(
        m_services.CreateDatatypeInitInfo("base", "pcm_audio_dynamic_buffer")));
    info->SetSampleFormat(format);
    info->SetChannels(channels);
    info->SetSampleRate(rate);
    return info;
}

counted<CPCMAudioBufferImpl> PCMServices::NewBuffer()
{
    return counted<CPCMAudioBufferImpl>(
        dynamic_cast<CPCMAudioBufferImpl*>(m_services.CreateDatatype("base", "pcm_audio_buffer")));
}

counted<CPCMAudioDynamicBufferImpl> PCMServices::NewDynamicBuffer()
{
    return counted<CPCMAudioDynamicBufferImpl>(
        dynamic_cast<CPCMAudioDynamicBufferImpl*>(m_services.CreateDatatype("base", "pcm_audio_dynamic_buffer")));
}

counted<CPCMAudioBufferImpl> PCMServices::Buffer(std::int32_t format, std::uint16_t channels, std::int32_t samples,
                                                 std::int32_t rate)
{
    counted<CPCMAudioBufferImpl> buffer = NewBuffer();
    buffer->Init(NewInfo(format, channels, samples, rate).get());
    return buffer;
}

counted<CPCMAudioDynamicBufferImpl> PCMServices::DynamicBuffer(std::int32_t format, std::uint16_t channels,
                                                               std::int32_t rate)
{
    counted<CPCMAudioDynamicBufferImpl> buffer = NewDynamicBuffer();
    buffer->Init(NewDynamicInfo(format, channels, rate).get());
    return buffer;
}

counted<IDoubleMatrix> PCMServices::Gains(std::int32_t rows, std::int32_t columns, const std::vector<double>& values)
{
    counted<IDoubleMatrix> matrix(dynamic_cast<IDoubleMatrix*>(m_services.CreateDatatype("kernel", "double-matrix")));
    auto* shape = dynamic_cast<IMatrixInitInfo*>(matrix->GetInitInfo());
    shape->rows = rows;
    shape->columns = columns;
    matrix->Init(shape);
    dynamic_cast<IMatrix<double>&>(*matrix).SetData(values.data());
    return matrix;
}

}  // namespace Qev::testing
