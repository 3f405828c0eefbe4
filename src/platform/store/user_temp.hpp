#pragma once
// The user's temporary folder: private to the user and lasting, never the shared /tmp. It
// holds the settings file and the update pipeline's temporary files.

#include <filesystem>

namespace launcher::platform {

// $TMPDIR when it is an absolute folder owned by the user and not writable by others, else
// $XDG_CACHE_HOME/vesk-launcher (~/.cache/vesk-launcher), created with mode 0700.
std::filesystem::path UserTempFolder();

// A fresh, empty file with a unique name there (mode 0600). Throws IoError.
std::filesystem::path NewUserTempFile();

// A unique folder name there, 32 hexadecimal digits, not created.
std::filesystem::path NewUserTempFolderName();

}  // namespace launcher::platform
