#include "RealtimeGuard.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MFK_OBSERVE_MALLOC 0
#else
#define MFK_OBSERVE_MALLOC 1
#endif

namespace
{

thread_local int armed = 0;
thread_local mfk::test::RealtimeCounts counts;

inline void noteAlloc()
{
    if (armed)
        ++counts.allocations;
}
inline void noteFree(void* p)
{
    if (armed && p)
        ++counts.deallocations;
}
inline void noteLock()
{
    if (armed)
        ++counts.locks;
}

template <typename Fn> Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace mfk::test
{

RealtimeScope::RealtimeScope() : start(::counts)
{
    ++armed;
}
RealtimeScope::~RealtimeScope()
{
    --armed;
}

RealtimeCounts RealtimeScope::counts() const
{
    RealtimeCounts now = ::counts;
    now.allocations -= start.allocations;
    now.deallocations -= start.deallocations;
    now.locks -= start.locks;
    return now;
}

bool observesMalloc()
{
    return MFK_OBSERVE_MALLOC != 0;
}

} // namespace mfk::test

// ---- allocation functions ---------------------------------------------------------------------

#if MFK_OBSERVE_MALLOC
extern "C"
{
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);
    void __libc_free(void*);

    void* malloc(size_t size)
    {
        noteAlloc();
        return __libc_malloc(size);
    }
    void* calloc(size_t n, size_t size)
    {
        noteAlloc();
        return __libc_calloc(n, size);
    }
    void* realloc(void* p, size_t size)
    {
        noteAlloc();
        return __libc_realloc(p, size);
    }
    void* memalign(size_t alignment, size_t size)
    {
        noteAlloc();
        return __libc_memalign(alignment, size);
    }
    void* aligned_alloc(size_t alignment, size_t size)
    {
        noteAlloc();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        noteAlloc();
        void* p = __libc_memalign(alignment, size);
        if (!p)
            return 12; // ENOMEM
        *out = p;
        return 0;
    }
    void free(void* p)
    {
        noteFree(p);
        __libc_free(p);
    }
}
#endif

namespace
{
void* allocate(size_t size)
{
    noteAlloc();
    if (size == 0)
        size = 1;
    if (void* p = std::malloc(size))
        return p;
    throw std::bad_alloc();
}
void* allocateAligned(size_t size, std::align_val_t alignment)
{
    noteAlloc();
    const size_t a = static_cast<size_t>(alignment);
    void* p = nullptr;
    if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1) != 0)
        throw std::bad_alloc();
    return p;
}
void release(void* p)
{
    noteFree(p);
    std::free(p);
}
} // namespace

// The inner malloc call is counted again when malloc is observed; scopes only ask for zero.
void* operator new(size_t size)
{
    return allocate(size);
}
void* operator new[](size_t size)
{
    return allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
void* operator new[](size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    release(p);
}

// ---- lock entry points ------------------------------------------------------------------------

extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        static auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
        noteLock();
        return real(m);
    }
    int pthread_mutex_trylock(pthread_mutex_t* m)
    {
        static auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
        noteLock();
        return real(m);
    }
    int pthread_rwlock_rdlock(pthread_rwlock_t* l)
    {
        static auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
        noteLock();
        return real(l);
    }
    int pthread_rwlock_wrlock(pthread_rwlock_t* l)
    {
        static auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
        noteLock();
        return real(l);
    }
}

// ---- leak checker ----------------------------------------------------------------------------

// fontconfig keeps one configuration and its pattern caches for the life of the process; LSan
// reports them although nothing of ours holds them. Every binary that starts the toolkit (or
// loads the bundle, which starts it) needs this. Weak, so a test binary may still bring its own.
extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
