// The Windows guard. The bundle links its C++ runtime statically, so nothing can replace its
// operator new; what every module (the test program and the bundle alike) does share are its
// imports from the C runtime and kernel32. RealtimeScope points those import-table entries of
// every non-system module at counting hooks. Locks of the statically linked pthread library
// are seen through the linker's --wrap in the test programs.
#include "RealtimeGuard.h"

#include <windows.h>

#include <psapi.h>
#include <pthread.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

std::atomic<DWORD> armedThread{0};
std::atomic<int> armedDepth{0};
std::atomic<size_t> allocations{0};
std::atomic<size_t> deallocations{0};
std::atomic<size_t> locks{0};

bool armed()
{
    return armedDepth.load(std::memory_order_relaxed) > 0 &&
           armedThread.load(std::memory_order_relaxed) == GetCurrentThreadId();
}
void noteAlloc()
{
    if (armed())
        ++allocations;
}
void noteFree(void* p)
{
    if (p && armed())
        ++deallocations;
}
void noteLock()
{
    if (armed())
        ++locks;
}

enum Kind
{
    Alloc,
    Free,
    Lock
};

struct Hook
{
    const char* dll;
    const char* name;
    void* hook;
    void* real;
};

// The originals, filled from the first import table that names them.
#define REAL(i, type) reinterpret_cast<type>(hooks[i].real)

extern Hook hooks[];

void* __cdecl hookMalloc(size_t n)
{
    noteAlloc();
    return REAL(0, decltype(&malloc))(n);
}
void* __cdecl hookCalloc(size_t n, size_t m)
{
    noteAlloc();
    return REAL(1, decltype(&calloc))(n, m);
}
void* __cdecl hookRealloc(void* p, size_t n)
{
    noteAlloc();
    return REAL(2, decltype(&realloc))(p, n);
}
void __cdecl hookFree(void* p)
{
    noteFree(p);
    REAL(3, decltype(&free))(p);
}
void* __cdecl hookAlignedMalloc(size_t n, size_t a)
{
    noteAlloc();
    return REAL(4, decltype(&_aligned_malloc))(n, a);
}
void __cdecl hookAlignedFree(void* p)
{
    noteFree(p);
    REAL(5, decltype(&_aligned_free))(p);
}
LPVOID WINAPI hookHeapAlloc(HANDLE h, DWORD f, SIZE_T n)
{
    noteAlloc();
    return REAL(6, decltype(&HeapAlloc))(h, f, n);
}
LPVOID WINAPI hookHeapReAlloc(HANDLE h, DWORD f, LPVOID p, SIZE_T n)
{
    noteAlloc();
    return REAL(7, decltype(&HeapReAlloc))(h, f, p, n);
}
BOOL WINAPI hookHeapFree(HANDLE h, DWORD f, LPVOID p)
{
    noteFree(p);
    return REAL(8, decltype(&HeapFree))(h, f, p);
}
void WINAPI hookEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    noteLock();
    REAL(9, decltype(&EnterCriticalSection))(cs);
}
BOOL WINAPI hookTryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    noteLock();
    return REAL(10, decltype(&TryEnterCriticalSection))(cs);
}
void WINAPI hookAcquireSRWLockExclusive(PSRWLOCK l)
{
    noteLock();
    REAL(11, decltype(&AcquireSRWLockExclusive))(l);
}
void WINAPI hookAcquireSRWLockShared(PSRWLOCK l)
{
    noteLock();
    REAL(12, decltype(&AcquireSRWLockShared))(l);
}
DWORD WINAPI hookWaitForSingleObject(HANDLE h, DWORD ms)
{
    noteLock();
    return REAL(13, decltype(&WaitForSingleObject))(h, ms);
}
DWORD WINAPI hookWaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL a)
{
    noteLock();
    return REAL(14, decltype(&WaitForSingleObjectEx))(h, ms, a);
}
DWORD WINAPI hookWaitForMultipleObjects(DWORD n, const HANDLE* h, BOOL all, DWORD ms)
{
    noteLock();
    return REAL(15, decltype(&WaitForMultipleObjects))(n, h, all, ms);
}
void WINAPI hookSleep(DWORD ms)
{
    noteLock();
    REAL(16, decltype(&Sleep))(ms);
}
DWORD WINAPI hookSleepEx(DWORD ms, BOOL a)
{
    noteLock();
    return REAL(17, decltype(&SleepEx))(ms, a);
}

Hook hooks[] = {
    {"msvcrt.dll", "malloc", reinterpret_cast<void*>(&hookMalloc), nullptr},
    {"msvcrt.dll", "calloc", reinterpret_cast<void*>(&hookCalloc), nullptr},
    {"msvcrt.dll", "realloc", reinterpret_cast<void*>(&hookRealloc), nullptr},
    {"msvcrt.dll", "free", reinterpret_cast<void*>(&hookFree), nullptr},
    {"msvcrt.dll", "_aligned_malloc", reinterpret_cast<void*>(&hookAlignedMalloc), nullptr},
    {"msvcrt.dll", "_aligned_free", reinterpret_cast<void*>(&hookAlignedFree), nullptr},
    {"kernel32.dll", "HeapAlloc", reinterpret_cast<void*>(&hookHeapAlloc), nullptr},
    {"kernel32.dll", "HeapReAlloc", reinterpret_cast<void*>(&hookHeapReAlloc), nullptr},
    {"kernel32.dll", "HeapFree", reinterpret_cast<void*>(&hookHeapFree), nullptr},
    {"kernel32.dll", "EnterCriticalSection", reinterpret_cast<void*>(&hookEnterCriticalSection),
     nullptr},
    {"kernel32.dll", "TryEnterCriticalSection",
     reinterpret_cast<void*>(&hookTryEnterCriticalSection), nullptr},
    {"kernel32.dll", "AcquireSRWLockExclusive",
     reinterpret_cast<void*>(&hookAcquireSRWLockExclusive), nullptr},
    {"kernel32.dll", "AcquireSRWLockShared", reinterpret_cast<void*>(&hookAcquireSRWLockShared),
     nullptr},
    {"kernel32.dll", "WaitForSingleObject", reinterpret_cast<void*>(&hookWaitForSingleObject),
     nullptr},
    {"kernel32.dll", "WaitForSingleObjectEx", reinterpret_cast<void*>(&hookWaitForSingleObjectEx),
     nullptr},
    {"kernel32.dll", "WaitForMultipleObjects", reinterpret_cast<void*>(&hookWaitForMultipleObjects),
     nullptr},
    {"kernel32.dll", "Sleep", reinterpret_cast<void*>(&hookSleep), nullptr},
    {"kernel32.dll", "SleepEx", reinterpret_cast<void*>(&hookSleepEx), nullptr},
};
constexpr size_t kHooks = sizeof(hooks) / sizeof(hooks[0]);

bool sameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

void patchModule(HMODULE module)
{
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         desc->Name; ++desc)
    {
        const char* dll = reinterpret_cast<const char*>(base + desc->Name);
        if (!desc->OriginalFirstThunk)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots)
        {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char* fn = reinterpret_cast<const char*>(
                reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            for (size_t i = 0; i < kHooks; ++i)
            {
                Hook& h = hooks[i];
                if (!sameName(dll, h.dll) || std::strcmp(fn, h.name) != 0)
                    continue;
                void* current = reinterpret_cast<void*>(slots->u1.Function);
                if (current == h.hook)
                    break;
                if (!h.real)
                    h.real = current;
                DWORD old = 0;
                VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(h.hook);
                VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
                break;
            }
        }
    }
}

bool isSystemModule(HMODULE module)
{
    wchar_t path[MAX_PATH];
    wchar_t system[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    const UINT s = GetWindowsDirectoryW(system, MAX_PATH);
    return n == 0 || (s > 0 && _wcsnicmp(path, system, s) == 0);
}

// Modules loaded since the last scope (the bundle, typically) get their imports patched too.
void patchModules()
{
    HMODULE modules[256];
    DWORD bytes = 0;
    if (!K32EnumProcessModules(GetCurrentProcess(), modules, sizeof(modules), &bytes))
        return;
    const DWORD n = bytes / sizeof(HMODULE);
    for (DWORD i = 0; i < n && i < 256; ++i)
        if (!isSystemModule(modules[i]))
            patchModule(modules[i]);
}

} // namespace

namespace mfk::test
{

RealtimeScope::RealtimeScope()
{
    patchModules();
    start.allocations = allocations.load();
    start.deallocations = deallocations.load();
    start.locks = locks.load();
    armedThread = GetCurrentThreadId();
    ++armedDepth;
}

RealtimeScope::~RealtimeScope()
{
    --armedDepth;
}

RealtimeCounts RealtimeScope::counts() const
{
    RealtimeCounts now;
    now.allocations = allocations.load() - start.allocations;
    now.deallocations = deallocations.load() - start.deallocations;
    now.locks = locks.load() - start.locks;
    return now;
}

bool observesMalloc()
{
    return true;
}

} // namespace mfk::test

// ---- locks of the statically linked pthread library (linked with --wrap) ---------------------

extern "C"
{
    int __real_pthread_mutex_lock(pthread_mutex_t* m);
    int __real_pthread_mutex_trylock(pthread_mutex_t* m);
    int __real_pthread_rwlock_rdlock(pthread_rwlock_t* l);
    int __real_pthread_rwlock_wrlock(pthread_rwlock_t* l);

    int __wrap_pthread_mutex_lock(pthread_mutex_t* m)
    {
        noteLock();
        return __real_pthread_mutex_lock(m);
    }
    int __wrap_pthread_mutex_trylock(pthread_mutex_t* m)
    {
        noteLock();
        return __real_pthread_mutex_trylock(m);
    }
    int __wrap_pthread_rwlock_rdlock(pthread_rwlock_t* l)
    {
        noteLock();
        return __real_pthread_rwlock_rdlock(l);
    }
    int __wrap_pthread_rwlock_wrlock(pthread_rwlock_t* l)
    {
        noteLock();
        return __real_pthread_rwlock_wrlock(l);
    }
}
