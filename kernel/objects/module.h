#pragma once
// The module record: every module that compiles the object model in (the kernel
// and each catalog module) keeps one, with its handle, its name, its language and
// the matching locale. Also the creation context of new objects and the two
// kernel properties every object reads.
#include <locale>
#include <memory>
#include <mutex>

#include "common/text/string_table.h"
#include "qev/IKernelServices.h"
#include "qev/types.h"

namespace Qev {

// Records the module's handle and name once (names are cut to 259 characters)
// and creates the module mutexes. False, with nothing changed, when a handle is
// already recorded.
bool InitModule(HINSTANCE instance, const char* name);
HINSTANCE GetModuleInstance();
// Forgets the instance handle, so that InitModule may record again.
void ClearModuleInstance();
const char* GetModuleName();

// The handle of the module this code is linked into (its load address).
HINSTANCE GetThisModuleHandle();

// The objects of this module's code that are alive: every object made through
// the object base (CObjectImpl) counts from its construction to its deletion.
// While any is alive the module must stay loaded, since deleting one runs the
// module's code; the kernel asks before it unloads a catalog module.
void CountModuleObject(std::int32_t change) noexcept;
std::int32_t GetModuleObjectCount() noexcept;

// Makes the module's compiled-in string table reachable under its handle.
void SetModuleStringTable(tqc::StringTableLookup lookup);

// The terminated flag of the record.
bool IsModuleTerminated();
void SetModuleTerminated(bool terminated);

// Language of the module (1033 at load) and its locale. Both are guarded, so
// they may be read and changed from any thread.
LANGID GetModuleLanguage();
void SetModuleLanguage(LANGID language);
std::locale GetModuleLocale();

// 1033 gives "en_US.UTF-8", 1040 "it_IT.UTF-8"; any other language, or a locale
// the system cannot make, gives a copy of the global locale.
std::locale MakeLanguageLocale(LANGID language);

// The two module-wide recursive mutexes.
void CreateModuleMutexes();
void ReleaseModuleMutexes();
std::shared_ptr<std::recursive_mutex> GetModuleMutex(int index);

// Fills a creation context: a new instance id, the module language, the class
// and the services. Null services throw before anything is written.
void MakeCreationContext(OBJECT_CREATIONCTX* context, IKernelServices* services, IObjectClass* objectClass);

// The kernel properties "kernel"/"abort_timeout" and "kernel"/"clock_period".
TIME GetAbortTimeout(IKernelServices* services);
TIME GetClockInterval(IKernelServices* services);

}  // namespace Qev
