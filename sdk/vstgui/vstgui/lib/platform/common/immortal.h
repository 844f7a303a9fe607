// Module state that the C++ runtime never destroys: a host may remove an editor, release it or
// shut the toolkit down from its own exit handlers, after this module's static objects are gone.
// It sits in the module's own storage, so nothing stays on the heap once the toolkit has let go
// of what it held.
#pragma once

#include <new>
#include <utility>

namespace VSTGUI
{

template <class T> class Immortal
{
public:
    template <class... Args> explicit Immortal(Args&&... args)
    {
        new (storage) T(std::forward<Args>(args)...);
    }
    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;

    T& operator*() { return *get(); }
    T* operator->() { return get(); }

private:
    T* get() { return std::launder(reinterpret_cast<T*>(storage)); }

    alignas(T) unsigned char storage[sizeof(T)];
};

} // namespace VSTGUI
