// Control arrays: element 0 exists from the start; loading element i makes a hidden copy of
// element 0 (picture, size, handlers and all). Elements are never removed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Errors.h"

namespace hovk {

template <class T>
class ControlArray {
public:
    ControlArray(Container* parent, std::string name) {
        elements_.push_back(std::make_unique<T>(parent, std::move(name)));
        elements_[0]->SetArrayIndex(0);
    }

    // Checked access: an element that is not loaded is a run-time error, never a bad read.
    T& operator[](int index) {
        if (!Exists(index)) throw RuntimeError("Control array element " + std::to_string(index) + " doesn't exist", 340);
        return *elements_[static_cast<size_t>(index)];
    }
    const T& operator[](int index) const { return const_cast<ControlArray&>(*this)[index]; }

    bool Exists(int index) const {
        return index >= 0 && static_cast<size_t>(index) < elements_.size() && elements_[static_cast<size_t>(index)];
    }

    T& Load(int index) {
        if (index < 0 || index > 32767) throw RuntimeError("Invalid control array index", 340);
        if (Exists(index)) throw RuntimeError("Object already loaded", 360);
        if (static_cast<size_t>(index) >= elements_.size()) elements_.resize(static_cast<size_t>(index) + 1);
        elements_[static_cast<size_t>(index)].reset(new T(*elements_[0], index));
        return *elements_[static_cast<size_t>(index)];
    }

    // The highest loaded index.
    int UBound() const { return static_cast<int>(elements_.size()) - 1; }
    int LBound() const { return 0; }

private:
    std::vector<std::unique_ptr<T>> elements_;
};

}  // namespace hovk
