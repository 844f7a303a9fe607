// Base types of the toolkit: coordinates, string pointers, reference counting and SharedPointer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#define VSTGUI_NEWER_THAN_4_10 1
#define VSTGUI_OVERRIDE_VMETHOD override
#define VSTGUI_FINAL_VMETHOD final

namespace VSTGUI
{

using CCoord = double;
using IdStringPtr = const char*;
using UTF8StringPtr = const char*;
using UTF8StringBuffer = char*;

enum CMessageResult
{
    kMessageUnknown = 0,
    kMessageNotified = 1
};

class IReference
{
public:
    virtual ~IReference() noexcept = default;
    virtual void forget() = 0;
    virtual void remember() = 0;
};

// Reference counting with the counter type T; a new object holds one reference, and a copy
// starts with its own single reference.
template <typename T> class ReferenceCounted : virtual public IReference
{
public:
    ReferenceCounted() = default;
    ~ReferenceCounted() noexcept override = default;
    ReferenceCounted(const ReferenceCounted&) : IReference(), nbReference(1) {}
    ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }

    void forget() override
    {
        if (--nbReference == 0)
        {
            beforeDelete();
            delete this;
        }
    }
    void remember() override { ++nbReference; }
    virtual int32_t getNbReference() const { return nbReference; }

protected:
    virtual void beforeDelete() {}

private:
    T nbReference{1};
};

using NonAtomicReferenceCounted = ReferenceCounted<int32_t>;
using AtomicReferenceCounted = ReferenceCounted<std::atomic<int32_t>>;

class CBaseObject : public NonAtomicReferenceCounted
{
public:
    CBaseObject() = default;
    ~CBaseObject() noexcept override = default;
    CBaseObject(const CBaseObject& o) : IReference(), NonAtomicReferenceCounted(o) {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }

    virtual CMessageResult notify(CBaseObject* /*sender*/, IdStringPtr /*message*/)
    {
        return kMessageUnknown;
    }
    virtual CBaseObject* newCopy() const { return nullptr; }
};

// Holds one reference to an IReference object.
template <class I> class SharedPointer
{
public:
    SharedPointer() noexcept = default;
    SharedPointer(std::nullptr_t) noexcept {}
    SharedPointer(I* p, bool remember = true) noexcept : ptr(p)
    {
        if (ptr && remember)
            ptr->remember();
    }
    SharedPointer(const SharedPointer& o) noexcept : ptr(o.ptr)
    {
        if (ptr)
            ptr->remember();
    }
    SharedPointer(SharedPointer&& o) noexcept : ptr(o.ptr) { o.ptr = nullptr; }
    template <class T, typename = std::enable_if_t<std::is_convertible_v<T*, I*>>>
    SharedPointer(const SharedPointer<T>& o) noexcept : ptr(o.get())
    {
        if (ptr)
            ptr->remember();
    }
    template <class T, typename = std::enable_if_t<std::is_convertible_v<T*, I*>>>
    SharedPointer(SharedPointer<T>&& o) noexcept : ptr(o.take())
    {
    }
    ~SharedPointer() noexcept
    {
        if (ptr)
            ptr->forget();
    }

    // Assigning a raw pointer adds a reference to it.
    I* operator=(I* p) noexcept
    {
        if (p != ptr)
        {
            if (p)
                p->remember();
            I* old = ptr;
            ptr = p;
            if (old)
                old->forget();
        }
        return ptr;
    }
    SharedPointer& operator=(const SharedPointer& o) noexcept
    {
        operator=(o.ptr);
        return *this;
    }
    SharedPointer& operator=(SharedPointer&& o) noexcept
    {
        if (this != &o)
        {
            I* old = ptr;
            ptr = o.ptr;
            o.ptr = nullptr;
            if (old)
                old->forget();
        }
        return *this;
    }
    template <class T, typename = std::enable_if_t<std::is_convertible_v<T*, I*>>>
    SharedPointer& operator=(const SharedPointer<T>& o) noexcept
    {
        operator=(static_cast<I*>(o.get()));
        return *this;
    }
    SharedPointer& operator=(std::nullptr_t) noexcept
    {
        operator=(static_cast<I*>(nullptr));
        return *this;
    }

    operator I*() const noexcept { return ptr; }
    I* operator->() const noexcept { return ptr; }
    I* get() const noexcept { return ptr; }
    bool operator==(const I* p) const noexcept { return ptr == p; }
    bool operator!=(const I* p) const noexcept { return ptr != p; }
    bool operator==(const SharedPointer& o) const noexcept { return ptr == o.ptr; }
    bool operator!=(const SharedPointer& o) const noexcept { return ptr != o.ptr; }
    bool operator==(std::nullptr_t) const noexcept { return ptr == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return ptr != nullptr; }

    template <class T> T* cast() const { return dynamic_cast<T*>(ptr); }

    // Gives up the reference without forgetting it.
    I* take() noexcept
    {
        I* p = ptr;
        ptr = nullptr;
        return p;
    }

private:
    I* ptr = nullptr;
};

// Takes over the reference the caller already holds.
template <class I> SharedPointer<I> owned(I* p) noexcept
{
    return SharedPointer<I>(p, false);
}

// Adds a reference.
template <class I> SharedPointer<I> shared(I* p) noexcept
{
    return SharedPointer<I>(p, true);
}

template <class I, typename... Args> SharedPointer<I> makeOwned(Args&&... args)
{
    return SharedPointer<I>(new I(std::forward<Args>(args)...), false);
}

} // namespace VSTGUI
