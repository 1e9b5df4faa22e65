#pragma once
// The vector: an array of datatypes of the input's class with random access.
// At each activation it may write the input into the element at the write
// position and copy the element at the read position to the output, in the
// order "read_write_priority" chooses. A position outside the array is
// wrapped, clamped or ignored as that direction's mode says.
//
// Pins:
//   parameter "size"                        (kernel, int)  1 ... 65536; default 1
//   parameter "reset"                       (kernel, trigger) resizes to "size" while running
//   parameter "enable_read"                 (kernel, bool) default true
//   parameter "read_write_priority"         (kernel, int)  0 read first, 1 write first; default 1
//   parameter "invalid_read_position_mode"  (kernel, int)  0 Wrap, 1 Ignore, 2 Bound; default 0
//   parameter "read_position"               (kernel, int)  default 0
//   parameter "enable_write"                (kernel, bool) default true
//   parameter "invalid_write_position_mode" (kernel, int)  0 wrap, 1 ignore, 2 bound; default 0
//   parameter "write_position"              (kernel, int)  default 0
//   input     "input"                       (kernel, generic)
//   output    "output"                      (kernel, generic)  inherited from "input"
//
// Wrapping reads the position as an unsigned 32-bit number modulo the count,
// as stored patches expect (-1 with 4 elements is element 3, with 5 element 0).
// A resize asked for while running is applied by the next execution.
#include <atomic>
#include <vector>

#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr std::int32_t kVectorSizeDefault = 1;
inline constexpr std::int32_t kVectorSizeMax = 65536;
inline constexpr std::int32_t kVectorInvalidPosition = -1;

// The element a position addresses in an array of `count` elements, or
// kVectorInvalidPosition: mode 0 wraps, 2 clamps, any other ignores.
std::int32_t NormalisedVectorPosition(bool enabled, std::int32_t position, std::int32_t count, std::int32_t mode);

class CVectorImpl final : public CKernelBlock {
public:
    CVectorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Bind();
    void Resize();

    counted<IInt> m_size;
    counted<IInt> m_readPosition;
    counted<IInt> m_writePosition;
    counted<IInt> m_priority;
    counted<IInt> m_readMode;
    counted<IInt> m_writeMode;
    counted<IBool> m_enableRead;
    counted<IBool> m_enableWrite;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    std::vector<counted<IDatatype>> m_elements;
    std::atomic<bool> m_resizeRequested{false};
};

}  // namespace Qev
