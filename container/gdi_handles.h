// Ownership of GDI objects: a font, brush, pen or bitmap made by a window is deleted by its
// holder's destruction.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace container {

template <typename Handle>
struct GdiObjectDeleter {
    void operator()(Handle handle) const {
        if (handle) DeleteObject(handle);
    }
};
template <typename Handle>
using unique_gdi = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter<Handle>>;

}  // namespace container
