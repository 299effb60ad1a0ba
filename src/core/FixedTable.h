// A fixed-size table whose every access is checked: an index from the wire or a file that
// lies outside raises the run-time error the error traps expect, never a stray read.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/Errors.h"

namespace hovk {

template <class T, size_t N>
class FixedTable {
public:
    T& operator[](long index) { return items_[Checked(index)]; }
    const T& operator[](long index) const { return items_[Checked(index)]; }

    static constexpr long size() { return static_cast<long>(N); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void fill(const T& value) { items_.fill(value); }
    bool operator==(const FixedTable&) const = default;

private:
    static size_t Checked(long index) {
        if (index < 0 || index >= static_cast<long>(N))
            throw RuntimeError("Subscript out of range: " + std::to_string(index), 9);
        return static_cast<size_t>(index);
    }
    std::array<T, N> items_{};
};

}  // namespace hovk
