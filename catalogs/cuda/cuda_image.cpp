#include "catalogs/cuda/cuda_image.h"

#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "kernel/objects/exception_impl.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "sdk/gpgpu_catalog_records.h"

namespace Qev {

namespace {

constexpr const char* kComputingDeviceClass = "cuda_computing_device";
constexpr const char* kNotCompatible = "CUDA Image not compatible";
constexpr const char* kOwner = "CUDA Image";

}  // namespace

struct cuda_image_impl::job_failure {
    // Runs the job unless an earlier posted one failed; a failure of a posted
    // job is kept (the first), of a waited one passed to the waiting caller.
    void Run(const Job& job, bool posted)
    {
        if (Failed())
            return;
        if (!posted) {
            job();
            return;
        }
        try {
            job();
        } catch (const std::exception& e) {
            Record(e.what());
        } catch (const IException& e) {
            Record(e.GetDescription());
        }
    }
    void Record(const char* text)
    {
        const std::lock_guard lock(m_lock);
        if (!m_failed)
            m_text = text ? text : "";
        m_failed = true;
    }
    bool Failed() const
    {
        const std::lock_guard lock(m_lock);
        return m_failed;
    }
    std::string Text() const
    {
        const std::lock_guard lock(m_lock);
        return m_text;
    }

private:
    mutable std::mutex m_lock;
    bool m_failed = false;
    std::string m_text;
};

cuda_image_impl::cuda_image_impl(const OBJECT_CREATIONCTX* context) : CDatatypeImpl(context)
{
    ICatalog* catalog = GetClass() ? GetClass()->GetCatalog() : nullptr;
    if (catalog)
        m_asynchronous =
            catalog->GetPropertyBool(gpgpu_catalog::kPropertySet, gpgpu_catalog::kCudaUseAsyncOperations);
    m_initInfo = counted_ref<cuda_image_init_info_impl>(new cuda_image_init_info_impl(context));
}

cuda_image_impl::~cuda_image_impl()
{
    try {
        Done();
    } catch (...) {
        // Nothing can be reported from a destructor: the device memory is
        // freed by the dispatcher's own end when its release failed.
    }
}

ICUDAComputingDevice& ConnectComputingDevice(IKernelServices* services, counted_ref<IDevice>& held,
                                             const char* owner)
{
    counted_ref<IDevice> device(services->CreateDevice(gpgpu_catalog::kCatalogID, kComputingDeviceClass, ""));
    auto* computing = dynamic_cast<ICUDAComputingDevice*>(device.get());
    if (!computing)
        throw CLogicExceptionImpl("%s: the CUDA computing device is not available.\n", owner);
    computing->Connect();
    held = std::move(device);
    return *computing;
}

ICUDAProcessor* TakeProcessor(ICUDAComputingDevice& computing, std::int32_t deviceIndex, const char* owner)
{
    const std::int32_t count = computing.GetProcessorCount();
    if (deviceIndex < 0 || deviceIndex >= count)
        throw CLogicExceptionImpl("%s: device index %d is not one of the %d processors of the CUDA computing "
                                  "device.\n",
                                  owner, deviceIndex, count);
    ICUDAProcessor* processor = computing.GetProcessor(deviceIndex);
    processor->AddRef();
    return processor;
}

void cuda_image_impl::Connect(std::int32_t deviceIndex)
{
    ICUDAComputingDevice& computing = ConnectComputingDevice(GetKernelServices(), m_device, kOwner);
    m_processor = TakeProcessor(computing, deviceIndex, kOwner);
}

void cuda_image_impl::AttachOrAllocate(cuda_image_dispatcher& dispatcher, ICUDAProcessor* processor,
                                       void* external, std::int32_t externalPitch)
{
    if (external)
        dispatcher.Attach(processor, external, externalPitch);
    else
        dispatcher.Allocate(processor, true);
}

void cuda_image_impl::Prepare(IDatatypeInitInfo* initInfo, bool onProcessorThread)
{
    m_initInfo->CopyFrom(initInfo);
    cuda_image_dispatcher_ptr dispatcher = CreateDispatcher(m_initInfo->GetWidth(), m_initInfo->GetHeight(),
                                                            m_initInfo->GetColorModel(), m_initInfo->GetPixelModel());
    // An image initialised again ends its previous state first, so that its
    // memory is freed and the device is disconnected as often as connected.
    cuda_image_dispatcher_ptr previous = std::exchange(m_dispatcher, std::move(dispatcher));
    ICUDAProcessor* processor = std::exchange(m_processor, nullptr);
    counted_ref<IDevice> device = std::exchange(m_device, counted_ref<IDevice>());
    m_failure = std::make_shared<job_failure>();
    EndState(previous, processor, device, onProcessorThread);
    Connect(m_initInfo->GetDeviceIndex());
}

void cuda_image_impl::Init(IDatatypeInitInfo* initInfo)
{
    // A format, device or allocation refused reaches the caller as the
    // kernel's exception, with the same text.
    try {
        Prepare(initInfo, false);
        // An image without its memory stays failed, posted or waited for: its
        // later jobs must not run on a null buffer.
        Submit(
            [self = m_dispatcher, processor = m_processor, external = m_initInfo->GetExternalMemory(),
             pitch = m_initInfo->GetPairSecond(), failure = m_failure] {
                try {
                    AttachOrAllocate(*self, processor, external, pitch);
                } catch (const std::exception& e) {
                    failure->Record(e.what());
                    throw;
                }
            },
            true);
    } catch (const IException&) {
        throw;
    } catch (const std::exception& e) {
        throw CStdExceptionImpl(e);
    }
}

void cuda_image_impl::InitInPlace(IDatatypeInitInfo* initInfo)
{
    Prepare(initInfo, true);
    AttachOrAllocate(*m_dispatcher, m_processor, m_initInfo->GetExternalMemory(), m_initInfo->GetPairSecond());
}

void cuda_image_impl::EndState(const cuda_image_dispatcher_ptr& dispatcher, ICUDAProcessor* processor,
                               const counted_ref<IDevice>& device, bool onProcessorThread)
{
    std::exception_ptr failure;
    if (dispatcher && processor && onProcessorThread) {
        try {
            dispatcher->Release();
        } catch (...) {
            failure = std::current_exception();
        }
    } else if (dispatcher && processor) {
        const std::int32_t id = dispatcher->RegisterJob([dispatcher] { dispatcher->Release(); });
        try {
            // Behind the jobs already queued on the processor.
            processor->Execute(dispatcher.get(), id);
        } catch (...) {
            failure = std::current_exception();
        }
        static_cast<IJob&>(*dispatcher).Release(id);
    }
    if (processor)
        processor->Release();
    if (auto* computing = dynamic_cast<ICUDAComputingDevice*>(device.get()))
        computing->Disconnect();
    if (failure)
        std::rethrow_exception(failure);
}

void cuda_image_impl::Done()
{
    cuda_image_dispatcher_ptr dispatcher = std::exchange(m_dispatcher, nullptr);
    ICUDAProcessor* processor = std::exchange(m_processor, nullptr);
    counted_ref<IDevice> device = std::exchange(m_device, counted_ref<IDevice>());
    m_failure.reset();
    EndState(dispatcher, processor, device, false);
    // Every job has run: the fonts they drew with may go.
    m_fontsInUse.clear();
}

void cuda_image_impl::RaiseRecordedFailure() const
{
    if (m_failure && m_failure->Failed())
        throw std::runtime_error(m_failure->Text());
}

void cuda_image_impl::Submit(Job job, bool followsFlag) const
{
    if (!m_processor || !m_dispatcher)
        return;
    // A posted job that failed is raised by the next operation, posted or
    // waited: the caller that goes on with the image hears of it.
    RaiseRecordedFailure();
    const bool posted = followsFlag && m_asynchronous;
    const std::int32_t id =
        m_dispatcher->RegisterJob([failure = m_failure, job = std::move(job), posted] { failure->Run(job, posted); });
    IJob* target = m_dispatcher.get();
    if (posted) {
        try {
            m_processor->ExecuteAsync(target, id);
        } catch (...) {
            // Refused: the job must not stay in the table.
            target->Release(id);
            throw;
        }
        return;
    }
    try {
        m_processor->Execute(target, id);
    } catch (...) {
        target->Release(id);
        throw;
    }
    RaiseRecordedFailure();
}

cuda_image_dispatcher_ptr cuda_image_impl::OperandOf(ISerialize* other)
{
    cuda_image_impl& image = datatypes::CastToSameClass<cuda_image_impl>(other);
    if (!image.m_dispatcher || !image.m_processor)
        throw CLogicExceptionImpl(kNotCompatible);
    // An operand whose posted job failed holds no value to use.
    image.RaiseRecordedFailure();
    return image.m_dispatcher;
}

cuda_image_dispatcher_ptr cuda_image_impl::CompatibleOperand(ISerialize* other) const
{
    const cuda_image_impl& image = datatypes::CastToSameClass<cuda_image_impl>(other);
    if (&image == this || !m_processor)
        return nullptr;
    if (!m_initInfo->IsEqual(image.m_initInfo.get()))
        throw CLogicExceptionImpl(kNotCompatible);
    return OperandOf(other);
}

void cuda_image_impl::CopyFrom(ISerialize* source)
{
    if (cuda_image_dispatcher_ptr from = CompatibleOperand(source))
        Submit([self = m_dispatcher, from] { self->CopyFrom(*from); }, true);
}

void cuda_image_impl::Swap(IDatatype* other)
{
    if (cuda_image_dispatcher_ptr with = CompatibleOperand(other)) {
        Submit([self = m_dispatcher, with] { self->Swap(*with); }, true);
        // What a posted job of either content records goes with the content:
        // the image that holds it now raises it.
        std::swap(m_failure, datatypes::CastToSameClass<cuda_image_impl>(other).m_failure);
    }
}

void cuda_image_impl::SetSize(std::uint32_t)
{
    throw CLogicExceptionImpl("Not implemented");
}

void cuda_image_impl::Fill(std::uint8_t)
{
    throw CLogicExceptionImpl("Not implemented");
}

void cuda_image_impl::CopyFromBuffer(const void* buffer, std::uint32_t step)
{
    const auto pitch = static_cast<std::int32_t>(step);
    Submit([self = m_dispatcher, buffer, pitch] { self->CopyFromBuffer(buffer, pitch); }, false);
}

void cuda_image_impl::CopyToBuffer(void* buffer, std::uint32_t step)
{
    const auto pitch = static_cast<std::int32_t>(step);
    Submit([self = m_dispatcher, buffer, pitch] { self->CopyToBuffer(buffer, pitch); }, false);
}

}  // namespace Qev
