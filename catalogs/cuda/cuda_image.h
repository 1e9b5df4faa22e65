#pragma once
// The CUDA image ("gpgpu", "cuda_image"): an image whose pixels live in the
// memory of a CUDA device. The object holds no pixels and calls no runtime
// function: it keeps its init info and a handle to the image dispatcher of its
// format, which holds the device memory, and turns each operation into a job
// that the processor of its device runs on its worker thread.
//
// Submission: an operation that follows the image's flag (the catalog
// property "cuda_use_async_operations", read when the image is made) is
// posted when the flag is set and waited for otherwise; the operations that
// lend the job the caller's memory or need its result always wait. Jobs of a
// processor run one at a time in the order submitted. An image without a
// processor (never initialised, or done) submits nothing: its operations do
// nothing and raise nothing.
//
// Failures of posted jobs: the first one is recorded on the image; the jobs
// after it do nothing, and every waited operation raises it (std::runtime_error
// with the job's text, "CUDA ERROR 2" for a failed allocation) until the image
// is initialised again or done.
//
// Init copies the init info, makes a dispatcher of its format ("NOT SUPPORTED
// YET" for others, the image unchanged), ends the previous state (a release
// job behind the queued ones, the device disconnected), connects the computing
// device ("gpgpu", "cuda_computing_device"), takes the processor of the init
// info's device index (an index outside the processors: a logic exception)
// and submits the allocation, or the attachment of the init info's external
// memory, which Done then does not free. Done submits the release behind the
// queued jobs and waits for it.
//
// CopyFrom and Swap take another CUDA image (else the cast exception) whose
// init info is equal to this one's and which has device memory (else the
// logic exception "CUDA Image not compatible"), and follow the flag. The image
// has no stored form: Serialize and SerializeAsText give null, and any two
// CUDA images compare equal.
#include <cstdint>
#include <functional>
#include <memory>

#include "catalogs/cuda/cuda_image_init_info.h"
#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "catalogs/cuda_computing_device/cuda_computing_device.h"
#include "kernel/core/counted_ref.h"
#include "kernel/datatypes/datatype_impl.h"
#include "qev/IMemoryBuffer.h"

namespace Qev {

class cuda_image_impl : public CDatatypeImpl<IDatatype>, public IMemoryBuffer {
public:
    using Job = cuda_image_dispatcher::Job;

    explicit cuda_image_impl(const OBJECT_CREATIONCTX* context);
    ~cuda_image_impl() override;

    void Destroy() override { CDatatypeImpl::Destroy(); }

    // ---- IDatatype
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }
    void Swap(IDatatype* other) override;

    // ---- ISerialize
    void CopyFrom(ISerialize* source) override;

    // ---- IMemoryBuffer: the uploads and downloads wait; the image has no
    // host buffer and no free size.
    void SetSize(std::uint32_t size) override;
    void Fill(std::uint8_t byte) override;
    void CopyFromBuffer(const void* buffer, std::uint32_t step) override;
    void CopyToBuffer(void* buffer, std::uint32_t step) override;
    std::uint32_t GetSize() const override { return 0; }
    void* GetBuffer() override { return nullptr; }
    const void* GetBuffer() const override { return nullptr; }

    // Init on the calling thread, without a job: for images made and used on
    // the processor's thread itself.
    void InitInPlace(IDatatypeInitInfo* initInfo);

    // Runs the job on this image's processor: posted when `followsFlag` and
    // the flag is set, else waited for. Without a processor: nothing.
    void Submit(Job job, bool followsFlag);
    bool Asynchronous() const { return m_asynchronous; }
    const cuda_image_dispatcher_ptr& Dispatcher() const { return m_dispatcher; }
    ICUDAProcessor* Processor() const { return m_processor; }
    // The dispatcher of another image that an operation reads: a CUDA image
    // (else the cast exception) that has device memory (else "CUDA Image not
    // compatible").
    static cuda_image_dispatcher_ptr OperandOf(ISerialize* other);

private:
    // The first failure of a posted job of one dispatcher's life.
    struct job_failure;

    // The steps Init and InitInPlace share: the init info copied, the new
    // dispatcher kept, the previous state ended, the device connected and
    // the processor taken.
    void Prepare(IDatatypeInitInfo* initInfo, bool onProcessorThread);
    void Connect(std::int32_t deviceIndex);
    static void AttachOrAllocate(cuda_image_dispatcher& dispatcher, ICUDAProcessor* processor, void* external,
                                 std::int32_t externalPitch);
    // The steps of Done on a state taken out of the image: the release of
    // the device memory (behind the queued jobs, or at once when called on
    // the processor's thread), the processor let go, the device disconnected.
    static void EndState(const cuda_image_dispatcher_ptr& dispatcher, ICUDAProcessor* processor,
                         const counted_ref<IDevice>& device, bool onProcessorThread);
    void RaiseRecordedFailure() const;
    // The dispatcher of the other image of a copy or swap, checked as
    // OperandOf does and for an init info equal to this one's; null when
    // there is nothing to do (the image itself, or no processor here).
    cuda_image_dispatcher_ptr CompatibleOperand(ISerialize* other) const;

    bool m_asynchronous = false;
    counted_ref<cuda_image_init_info_impl> m_initInfo;
    cuda_image_dispatcher_ptr m_dispatcher;
    std::shared_ptr<job_failure> m_failure;
    counted_ref<IDevice> m_device;
    ICUDAProcessor* m_processor = nullptr;  // one reference held
};

}  // namespace Qev
