#pragma once
// Hand-built component stream bytes for the tests of this folder.

#include <cstdint>
#include <string>

#include "core/common/bytes.hpp"

namespace skin_test {

inline std::string Short(const std::string& text) {
    return std::string(1, static_cast<char>(text.size())) + text;
}

inline std::string Le(std::uint64_t v, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(v >> (8 * i));
    return bytes;
}

inline std::string Kind(int kind) {
    return std::string(1, static_cast<char>(kind));
}

inline std::string Prop(const std::string& name, const std::string& value) {
    return Short(name) + value;
}

// An object with no prefix: class, name, properties, children.
inline std::string Obj(const std::string& class_name, const std::string& name,
                       const std::string& properties, const std::string& children = "") {
    return Short(class_name) + Short(name) + properties + '\0' + children + '\0';
}

inline launcher::Bytes Stream(const std::string& root) {
    return launcher::ToBytes("TPF0" + root);
}

}  // namespace skin_test
