#pragma once
// The core's UTF-8 text as Qt text.

#include <QString>
#include <string>

namespace launcher::ui {

inline QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace launcher::ui
