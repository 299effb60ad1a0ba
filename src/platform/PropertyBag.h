// A control's persisted properties: named values, where a value equal to its default is not
// stored and a missing name reads as its default.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Picture.h"

namespace hovk {

class PropertyBag {
public:
    using Value = std::variant<int32_t, bool, std::vector<uint8_t>, Picture>;

    // The stored value, or `default_value` when the name is missing or holds another type.
    template <class T>
    T ReadProperty(std::string_view name, T default_value) const {
        const auto it = values_.find(name);
        if (it == values_.end()) return default_value;
        const T* value = std::get_if<T>(&it->second);
        return value ? *value : default_value;
    }

    // Stores the value, or forgets the name when the value is its default.
    template <class T>
    void WriteProperty(std::string_view name, T value, const T& default_value) {
        if (value == default_value) {
            if (const auto it = values_.find(name); it != values_.end()) values_.erase(it);
            return;
        }
        values_.insert_or_assign(std::string(name), Value(std::move(value)));
    }

    // Stores the value whatever it is.
    template <class T>
    void WriteProperty(std::string_view name, T value) {
        values_.insert_or_assign(std::string(name), Value(std::move(value)));
    }

    bool Contains(std::string_view name) const { return values_.find(name) != values_.end(); }

private:
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace hovk
