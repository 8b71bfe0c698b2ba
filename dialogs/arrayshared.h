// What the files of the array dialogs share: the name their internal
// errors carry, row arithmetic kept inside the 32-bit row range, and the
// storage of an element. An element index handed to elementData is always
// inside the array's declared count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "values/field.h"

constexpr const char* ARRAY_SRC = "i_array";

// In a namespace of their own, as the editor's helpers are: common names.
namespace arrayrow {

// A row number from a sum that may leave the 32-bit range (numbers from
// the program or the front end), kept inside it.
inline int rowOf(long long n) {
    return static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

// The storage of element i of an array (i within its count).
inline char* elementData(const Field& array, int32_t i) {
    return array.data + static_cast<ptrdiff_t>(i) * array.type->elem->len;
}

}  // namespace arrayrow
