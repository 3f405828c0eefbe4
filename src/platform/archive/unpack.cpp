// UnpackArchive: the libarchive read loop and what each kind of entry becomes on disk.
#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <memory>
#include <system_error>

#include "core/common/error.hpp"
#include "platform/archive/archive.hpp"
#include "platform/archive/entry_path.hpp"
#include "platform/archive/file_output.hpp"

namespace launcher::platform {

namespace fs = std::filesystem;

namespace {

// libarchive converts entry names through the thread's LC_CTYPE; without a UTF-8 one, names
// outside ASCII come back empty. Switched for this thread only.
class Utf8CtypeScope {
  public:
    Utf8CtypeScope() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
        if (locale_)
            previous_ = uselocale(locale_);
    }
    ~Utf8CtypeScope() {
        if (!locale_)
            return;
        uselocale(previous_);
        freelocale(locale_);
    }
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

std::string ErrorText(archive* reader) {
    const char* text = archive_error_string(reader);
    return text ? text : "unreadable archive";
}

Reader OpenReader(const fs::path& file, const std::string& zip_codepage) {
    Reader reader(archive_read_new());
    if (!reader)
        throw IoError("cannot create an archive reader");
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    archive_read_set_format_option(reader.get(), "zip", "hdrcharset", zip_codepage.c_str());
    if (archive_read_open_filename(reader.get(), file.c_str(), 1 << 16) != ARCHIVE_OK)
        throw IoError(file.string() + ": " + ErrorText(reader.get()));
    return reader;
}

std::string EntryName(archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name)
        name = archive_entry_pathname(entry);
    return name ? name : "";
}

std::int32_t Percent(std::int64_t done, std::int64_t size) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(done * 100 / size, 100));
}

// Owner read and write always: a stored read-only bit must not stop the next update.
mode_t FilePermissions(archive_entry* entry) {
    return (archive_entry_perm(entry) & 07777 & ~static_cast<mode_t>(06000)) | 0600;
}

class EntryUnpacker {
  public:
    EntryUnpacker(archive* reader, const fs::path& root, const UnpackOptions& options,
                  UnpackReport& report)
        : reader_(reader), root_(root), options_(options), report_(report) {}

    // Throws IoError when the archive or the disk fails.
    void Unpack(archive_entry* entry) {
        const std::string name = EntryName(entry);
        const auto relative = SafeEntryPath(name);
        const fs::path target = relative ? root_ / *relative : fs::path();
        if (!relative || !ResolvesInside(root_, target.parent_path())) {
            report_.refused.push_back(name);
            return;
        }
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            CopyHardlink(name, hardlink, target);
        } else if (archive_entry_filetype(entry) == AE_IFDIR) {
            fs::create_directories(target);
        } else if (archive_entry_filetype(entry) == AE_IFLNK) {
            Symlink(entry, name, target);
        } else if (archive_entry_filetype(entry) == AE_IFREG) {
            WriteFile(entry, *relative, target);
        } else {
            report_.refused.push_back(name);
        }
    }

  private:
    void WriteFile(archive_entry* entry, const std::string& relative, const fs::path& target) {
        fs::create_directories(target.parent_path());
        FileOutput output(target);
        const std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        std::int64_t done = 0;
        Progress(relative, 0);
        std::array<char, 1 << 16> buffer;
        for (;;) {
            if (options_.cancel && options_.cancel->load())
                throw IoError("cancelled");
            const la_ssize_t read = archive_read_data(reader_, buffer.data(), buffer.size());
            if (read < 0)
                throw IoError(relative + ": " + ErrorText(reader_));
            if (read == 0)
                break;
            output.Write({buffer.data(), static_cast<std::size_t>(read)});
            done += read;
            if (size > 0)
                Progress(relative, Percent(done, size));
        }
        Progress(relative, 100);
        const auto mtime = archive_entry_mtime_is_set(entry)
                               ? std::optional<std::time_t>(archive_entry_mtime(entry))
                               : std::nullopt;
        output.Commit(FilePermissions(entry), mtime);
        report_.written.push_back(relative);
    }

    void Symlink(archive_entry* entry, const std::string& name, const fs::path& target) {
        const char* pointed = archive_entry_symlink_utf8(entry);
        if (!pointed)
            pointed = archive_entry_symlink(entry);
        if (!pointed || !ResolvesInside(root_, target.parent_path() / pointed)) {
            report_.refused.push_back(name);
            return;
        }
        fs::create_directories(target.parent_path());
        std::error_code ignored;
        fs::remove(target, ignored);
        fs::create_symlink(pointed, target);
    }

    // Hard links become copies of the file they name, which the archive must already have put
    // inside the destination.
    void CopyHardlink(const std::string& name, const char* source, const fs::path& target) {
        const auto relative_source = SafeEntryPath(source);
        if (!relative_source || !ResolvesInside(root_, root_ / *relative_source)) {
            report_.refused.push_back(name);
            return;
        }
        fs::create_directories(target.parent_path());
        fs::copy_file(root_ / *relative_source, target, fs::copy_options::overwrite_existing);
    }

    void Progress(const std::string& relative, std::int32_t percent) {
        if (options_.on_progress && percent != last_percent_)
            options_.on_progress({relative, percent});
        last_percent_ = percent;
    }

    archive* reader_;
    const fs::path& root_;
    const UnpackOptions& options_;
    UnpackReport& report_;
    std::int32_t last_percent_ = -1;
};

void UnpackAll(const fs::path& file, const fs::path& destination, const UnpackOptions& options,
               UnpackReport& report) {
    Reader reader = OpenReader(file, options.zip_codepage);
    fs::create_directories(destination);
    const fs::path root = fs::canonical(destination);
    EntryUnpacker unpacker(reader.get(), root, options, report);
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return;
        if (status < ARCHIVE_WARN)
            throw IoError(file.string() + ": " + ErrorText(reader.get()));
        unpacker.Unpack(entry);
    }
}

}  // namespace

UnpackReport UnpackArchive(const fs::path& archive, const fs::path& destination,
                           const UnpackOptions& options) {
    Utf8CtypeScope utf8;
    UnpackReport report;
    try {
        UnpackAll(archive, destination, options, report);
    } catch (const IoError& error) {
        report.error = error.what();
    } catch (const fs::filesystem_error& error) {
        report.error = error.what();
    }
    return report;
}

std::vector<std::string> ListArchive(const fs::path& archive, const std::string& zip_codepage) {
    Utf8CtypeScope utf8;
    Reader reader = OpenReader(archive, zip_codepage);
    std::vector<std::string> names;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return names;
        if (status < ARCHIVE_WARN)
            throw IoError(archive.string() + ": " + ErrorText(reader.get()));
        names.push_back(EntryName(entry));
    }
}

bool ArchiveReadsRar() {
    Reader reader(archive_read_new());
    return reader && archive_read_support_format_rar(reader.get()) == ARCHIVE_OK &&
           archive_read_support_format_rar5(reader.get()) == ARCHIVE_OK;
}

}  // namespace launcher::platform
