// Memory of the loaded program: modules, functions, types, globals and
// constants are taken from one zero-filled bump arena and live until the
// process ends (or a test resets the loader).
#pragma once

#include <cstddef>
#include <new>

class PcArena {
public:
    // n zero-filled bytes aligned to 16; never null (an exhausted heap is an
    // internal error).
    static void* alloc(size_t n);
    // Gives every block back (tests only; nothing may still point into it).
    static void reset();
};

template <class T>
T* pcNew(size_t n = 1) {
    void* p = PcArena::alloc(sizeof(T) * n);
    T* t = static_cast<T*>(p);
    for (size_t i = 0; i < n; i++)
        new (t + i) T();
    return t;
}
