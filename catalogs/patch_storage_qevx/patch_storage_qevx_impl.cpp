#include "catalogs/patch_storage_qevx/patch_storage_qevx_impl.h"

#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "catalogs/patch_storage_qevx/patch_edit.h"
#include "catalogs/patch_storage_qevx/patch_serializer.h"
#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "common/base/win32.h"
#include "common/files/xml_part.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev::qevx {

namespace {

constexpr const char* kSyntaxErrors = "The patch file has syntax errors";
// A document whose entities would expand past their bound (xml_tree.h).
constexpr const char* kEntitiesRefused = "The patch file is refused: %s";
constexpr const char* kBinaryUnsupported = "Binary format is not supported";
constexpr const char* kTemporarySuffix = ".qevtmp";
constexpr std::size_t kPostedLength = 511;
constexpr const char* kExtension = ".qevx";

enum class FileKindOf { Missing, Regular, Other };

struct FileState {
    FileKindOf kind = FileKindOf::Missing;
    CPatchStorageQevxImpl::FileIdentity identity;
};

std::int64_t Nanoseconds(const timespec& time) { return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

FileState StatFile(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return {S_ISREG(status.st_mode) ? FileKindOf::Regular : FileKindOf::Other,
            {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
             static_cast<std::int64_t>(status.st_size), Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)}};
}

// A file's tree is built, and taken apart, on threads of their own. The tree
// lies in memory mapped for it alone, given back whole; what the parse takes
// from the C library for a while (the XML library's pieces above all, for a
// document that is not plain) comes from the parsing thread's own malloc
// arena, so that it never lies among the objects that a load makes on the
// calling thread, where the holes it left would stay in the process's
// resident memory as long as the patch (about 3 KB a block). Where no thread
// can be started, the work is done here.
template <class Work>
void RunApart(const Work& work)
{
    std::optional<std::thread> thread;
    try {
        thread.emplace(work);
    } catch (const std::system_error&) {
        work();
        return;
    }
    thread->join();
}

// What the parse throws passes to the caller.
ParsedDocument ParseFileApart(const std::string& path)
{
    std::optional<ParsedDocument> document;
    std::exception_ptr failure;
    RunApart([&] {
        try {
            document.emplace(ParsedDocument::FromFile(path));
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*document);
}

// The tree's memory is then unmapped, and what the parse left free in its
// thread's malloc arena given back to the system at once.
void DiscardApart(ParsedDocument document)
{
    RunApart([&document] {
        { const ParsedDocument gone(std::move(document)); }
#if defined(__GLIBC__)
        ::malloc_trim(0);
#endif
    });
}

// A document the plain reader declines needs the XML part: where it cannot
// be loaded, the load says so.
[[noreturn]] void PartUnavailable(const tqc::XmlPartUnavailable& e)
{
    throw CLogicExceptionImpl("%s", e.what());
}

// The syntax error of a patch, with where its first fault lies when the
// parser says: "The patch file has syntax errors: line 3, column 7: ...".
CLogicExceptionImpl SyntaxErrors(const XmlSyntaxError& e)
{
    if (e.line == 0)
        return CLogicExceptionImpl("%s", kSyntaxErrors);
    return CLogicExceptionImpl("%s: line %zu, column %zu: %s", kSyntaxErrors, e.line, e.column, e.fault.c_str());
}

ParsedDocument ParsePatchFile(const std::string& path)
{
    try {
        return ParseFileApart(path);
    } catch (const tqc::XmlEntityBoundError& e) {
        throw CLogicExceptionImpl(kEntitiesRefused, e.what());
    } catch (const XmlSyntaxError& e) {
        throw SyntaxErrors(e);
    } catch (const tqc::XmlPartUnavailable& e) {
        PartUnavailable(e);
    }
}

// Writes the bytes to the file, replacing it; false with errno set on failure.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written)
        errno = writeError;
    return written && closed;
}

// Takes out of the collection what a load added after its first count
// entries.
void TakeBackCreated(IPatchObjectCollection* created, std::int32_t count) noexcept
{
    try {
        for (std::int32_t i = created ? created->GetCount() - 1 : -1; i >= count; --i)
            created->RemoveAt(i);
    } catch (...) {
        // The caller's collection reports its own failures.
    }
}

// Reads the document into the patch through the serializer of its version. A
// load that fails is taken back, from the patch and from the collection of
// created objects; with replace, one that succeeds removes what the patch held
// before, in one update bracket.
void ReadInto(IKernelServices* services, IPatch* patch, const ParsedDocument& document, const std::string& path,
              IPatchObjectCollection* created, bool replace)
{
    const std::unique_ptr<CPatchSerializer> serializer = CreatePatchSerializer(services, document.Root());
    const UpdateScope update(patch);
    PatchEdit edit(patch);
    const std::int32_t createdBefore = created ? created->GetCount() : 0;
    std::vector<std::pair<IBlock*, std::string>> labels;
    const ReadScope scope{created, replace ? &edit.Existing() : nullptr, replace ? &labels : nullptr};
    try {
        serializer->Deserialize(patch, document.Root(), path, scope);
    } catch (...) {
        TakeBackCreated(created, createdBefore);
        edit.Rollback();
        throw;
    }
    if (replace)
        edit.ReplaceExisting(labels);
}

}  // namespace

CPatchStorageQevxImpl::CPatchStorageQevxImpl(const OBJECT_CREATIONCTX* context, KernelFolderLookup kernelFolder)
    : CObjectImpl(context), m_kernelFolder(std::move(kernelFolder))
{
}

std::string CPatchStorageQevxImpl::ResolvePath(IPatch* patch, const char* pathname) const
{
    const std::filesystem::path path(pathname ? pathname : "");
    if (path.is_absolute())
        return path.string();
    if (!m_kernelFolder)
        throw CLogicExceptionImpl("The kernel folder is not known: the patch path \"%s\" must be absolute.\n",
                                  path.c_str());
    return (std::filesystem::path(m_kernelFolder(patch)) / path).string();
}

void CPatchStorageQevxImpl::Post(IPatch* patch, const IException& error)
{
    try {
        const char* description = error.GetDescription();
        std::string text = description ? description : "";
        if (text.size() > kPostedLength)
            text.resize(kPostedLength);
        if (IEventDispatcher* dispatcher = PatchModelServices(GetKernelServices()).GetEventDispatcher())
            dispatcher->FireMessage(MessageSource(patch), MESSAGE_LEVEL_DEBUG, text.c_str());
    } catch (...) {
    }
}

bool CPatchStorageQevxImpl::CanLoadFile(const char* pathname)
{
    const std::filesystem::path path(pathname ? pathname : "");
    // A relative path starts at the kernel folder of the patch that will be
    // loaded, which this check does not know: the load itself judges it.
    {
        std::lock_guard guard(m_checkedLock);
        m_checked.reset();
    }
    if (path.is_relative())
        return path.extension() == kExtension;
    const FileState file = StatFile(path.string());
    if (file.kind != FileKindOf::Regular)
        return false;
    try {
        ParsedDocument document = ParseFileApart(path.string());
        if (ReadDocumentVersion(document.Root()).empty())
            return false;
        std::lock_guard guard(m_checkedLock);
        m_checked.emplace(CheckedFile{path.string(), file.identity, std::move(document)});
        return true;
    } catch (const XmlSyntaxError&) {
        return false;
    } catch (const tqc::XmlPartUnavailable& e) {
        PartUnavailable(e);
    }
}

bool CPatchStorageQevxImpl::CanLoadText(const char* text)
{
    const std::string input = text ? text : "";
    ParsedDocument document = [&] {
        try {
            return ParsedDocument::FromText(input.data(), input.size(), "the patch text");
        } catch (const tqc::XmlEntityBoundError& e) {
            throw CLogicExceptionImpl(kEntitiesRefused, e.what());
        } catch (const XmlSyntaxError& e) {
            throw SyntaxErrors(e);
        } catch (const tqc::XmlPartUnavailable& e) {
            PartUnavailable(e);
        }
    }();
    return !ReadDocumentVersion(document.Root()).empty();
}

bool CPatchStorageQevxImpl::CanLoadBinary(const void*, std::int32_t) { return false; }

void CPatchStorageQevxImpl::LoadPatch(IPatch* patch, const char* pathname)
{
    // What CanLoadFile kept serves this load at most, when it is of this file
    // in this state.
    std::optional<CheckedFile> checked = [this] {
        std::lock_guard guard(m_checkedLock);
        return std::exchange(m_checked, std::nullopt);
    }();
    try {
        const std::string path = ResolvePath(patch, pathname);
        const FileState file = StatFile(path);
        switch (file.kind) {
        case FileKindOf::Missing:
            throw CLogicExceptionImpl("The specified patch file doesn't exist");
        case FileKindOf::Other:
            // A folder, a FIFO or a device: never opened, so nothing blocks.
            throw CLogicExceptionImpl("The specified patch file is not a regular file");
        case FileKindOf::Regular:
            break;
        }
        ParsedDocument document = checked && checked->path == path && checked->identity == file.identity
                                      ? std::move(checked->document)
                                      : ParsePatchFile(path);
        ReadInto(GetKernelServices(), patch, document, path, nullptr, true);
        DiscardApart(std::move(document));
    } catch (const IException& error) {
        Post(patch, error);
        throw;
    }
}

void CPatchStorageQevxImpl::SavePatch(IPatch* patch, const char* pathname)
{
    std::string target;
    std::string bytes;
    try {
        target = ResolvePath(patch, pathname);
        const std::unique_ptr<CPatchSerializer> serializer = CreatePatchSerializer(GetKernelServices(), "");
        const WrittenDocument document = serializer->Serialize(patch, target, nullptr);
        bytes = document.Text();
    } catch (const IException& error) {
        Post(patch, error);
        throw;
    } catch (const tqc::xml::DomError&) {
        throw CIOExceptionImpl();
    } catch (const tqc::XmlPartUnavailable& e) {
        PartUnavailable(e);
    }
    // The target is replaced only by a complete file.
    const std::string temporary = target + kTemporarySuffix;
    if (!WriteFile(temporary, bytes)) {
        const int error = errno;
        std::remove(temporary.c_str());
        throw CIOExceptionImpl(temporary.c_str(), qev::ErrorFromErrno(error));
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        throw CIOExceptionImpl(temporary.c_str(), qev::ErrorFromErrno(errno));
}

char* CPatchStorageQevxImpl::SavePatchToText(IPatch* patch, IPatchObjectCollection* selection)
{
    std::string bytes;
    try {
        try {
            const std::unique_ptr<CPatchSerializer> serializer = CreatePatchSerializer(GetKernelServices(), "");
            const WrittenDocument document = serializer->Serialize(patch, "", selection);
            bytes = document.Text();
        } catch (const tqc::xml::DomError&) {
            throw CIOExceptionImpl();
        } catch (const tqc::XmlPartUnavailable& e) {
            PartUnavailable(e);
        }
    } catch (const IException& error) {
        Post(patch, error);
        return nullptr;
    }
    if (bytes.empty())
        return nullptr;
    char* text = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (text)
        std::memcpy(text, bytes.c_str(), bytes.size() + 1);
    return text;
}

void CPatchStorageQevxImpl::LoadPatchFromText(IPatch* patch, const char* text, IPatchObjectCollection* created)
{
    const std::string input = text ? text : "";
    try {
        const ParsedDocument document = [&] {
            try {
                return ParsedDocument::FromText(input.data(), input.size(), "the patch text");
            } catch (const tqc::XmlEntityBoundError& e) {
                throw CLogicExceptionImpl(kEntitiesRefused, e.what());
            } catch (const XmlSyntaxError&) {
                throw CLogicExceptionImpl();
            } catch (const tqc::XmlPartUnavailable& e) {
                PartUnavailable(e);
            }
        }();
        ReadInto(GetKernelServices(), patch, document, "", created, false);
    } catch (const tqc::xml::DomError&) {
        throw CLogicExceptionImpl();
    }
}

void CPatchStorageQevxImpl::SavePatchToBinary(PATCH_BINARY_BUFFER*, IPatch*, IPatchObjectCollection*)
{
    throw CLogicExceptionImpl("%s", kBinaryUnsupported);
}

void CPatchStorageQevxImpl::LoadPatchFromBinary(IPatch*, const void*, std::int32_t, IPatchObjectCollection*)
{
    throw CLogicExceptionImpl("%s", kBinaryUnsupported);
}

void CPatchStorageQevxImpl::FreeTextBuffer(char* text) { std::free(text); }

void CPatchStorageQevxImpl::FreeBinaryBuffer(void*, std::int32_t) {}

}  // namespace Qev::qevx
