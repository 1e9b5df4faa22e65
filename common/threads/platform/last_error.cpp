// The per-thread "last error" of the process (GetLastError/SetLastError).
#include <cerrno>

#include "common/base/win32.h"

namespace {
thread_local DWORD t_last_error = 0;
}

DWORD GetLastError() noexcept { return t_last_error; }
void SetLastError(DWORD code) noexcept { t_last_error = code; }

namespace qev {

DWORD ErrorFromErrno(int e) noexcept {
  switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ESPIPE: return ERROR_SEEK;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOTSUP:  // == EOPNOTSUPP on Linux
    case ENOSYS: return ERROR_NOT_SUPPORTED;
    case ENODEV:
    case ENXIO: return ERROR_DEV_NOT_EXIST;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_BUSY;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ERANGE:
    case EOVERFLOW: return ERROR_ARITHMETIC_OVERFLOW;
    case EINTR: return ERROR_OPERATION_ABORTED;
    case EFAULT: return ERROR_NOACCESS;
    case EILSEQ: return ERROR_NO_UNICODE_TRANSLATION;
    case EIO: return ERROR_IO_DEVICE;
    case EDEADLK: return ERROR_POSSIBLE_DEADLOCK;
    case ECANCELED: return ERROR_CANCELLED;
    case ECONNREFUSED: return ERROR_CONNECTION_REFUSED;
    case EAGAIN: return ERROR_NO_SYSTEM_RESOURCES;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    default: return e > 0 ? (QEV_ERRNO_BASE | static_cast<DWORD>(e)) : ERROR_INVALID_FUNCTION;
  }
}

DWORD SetLastErrorFromErrno(int e) noexcept {
  const DWORD code = ErrorFromErrno(e);
  ::SetLastError(code);
  return code;
}

}  // namespace qev
