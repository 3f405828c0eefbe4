#pragma once
// What the whole-file and the streaming unpackers share over libarchive: the reader handle, entry
// names and permissions, the data copy and the listing of an archive's entries.

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive/file_output.hpp"

namespace launcher::platform {

// libarchive converts entry names through the thread's LC_CTYPE; without a UTF-8 one, names
// outside ASCII come back empty. Switched for this thread only.
class Utf8CtypeScope {
  public:
    Utf8CtypeScope();
    ~Utf8CtypeScope();
    Utf8CtypeScope(const Utf8CtypeScope&) = delete;
    Utf8CtypeScope& operator=(const Utf8CtypeScope&) = delete;

  private:
    locale_t locale_;
    locale_t previous_ = nullptr;
};

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

std::string ErrorText(archive* reader);

// A reader of `file` for ZIP, RAR4 and RAR5; `zip_codepage` reads ZIP names without the UTF-8
// flag (empty: their bytes are kept). Throws IoError.
Reader OpenReader(const std::filesystem::path& file, const std::string& zip_codepage);

// The entry's name in UTF-8; empty when the code page cannot read it.
std::string EntryName(archive_entry* entry);

// Owner read and write always: a stored read-only bit must not stop the next update.
mode_t FilePermissions(archive_entry* entry);

std::optional<std::time_t> EntryMtime(archive_entry* entry);

// Copies the data of the current entry, `name`, into `output`; `written` is told the bytes so
// far. Throws IoError when the archive or the disk fails, or on `cancel`.
std::int64_t CopyEntryData(archive* reader, const std::string& name, FileOutput& output,
                           const std::atomic<bool>* cancel,
                           const std::function<void(std::int64_t)>& written = {});

// An entry as the archive's directory describes it.
struct ListedEntry {
    std::string name;  // as EntryName reads it
    mode_t type = 0;   // AE_IFREG, AE_IFDIR, AE_IFLNK, ...
    std::int64_t size = -1;
    bool hardlink = false;
    mode_t permissions = 0;  // as FilePermissions gives them
    std::optional<std::time_t> mtime;
    std::optional<std::string> link_target;  // symbolic links only: the path they point to
};

// Every entry of `archive` in order, without unpacking. Throws IoError.
std::vector<ListedEntry> ListEntries(const std::filesystem::path& archive,
                                     const std::string& zip_codepage);

}  // namespace launcher::platform
