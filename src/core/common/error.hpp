#pragma once
// Error types of the core. Each has one meaning; callers catch them at a work item's boundary.

#include <stdexcept>
#include <string>

namespace launcher {

// Outside input does not have the expected form (record, document, frame, text).
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A cryptographic operation failed (bad key, library failure).
struct CipherError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file could not be opened, read or written.
struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A required setting is missing or malformed (operator profile, configuration).
struct SettingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace launcher
