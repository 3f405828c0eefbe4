// UnpackArchive: the libarchive read loop and what each kind of entry becomes on disk.
#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/common/error.hpp"
#include "core/text/encoding.hpp"
#include "platform/archive/archive.hpp"
#include "platform/archive/entry_path.hpp"
#include "platform/archive/file_output.hpp"
#include "platform/archive/reader.hpp"

namespace launcher::platform {

namespace fs = std::filesystem;

namespace {

// Bytes outside printable ASCII written as \xNN, for a report line.
std::string Printable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x20 through 0x7e pass unchanged; any other byte becomes four characters, high
        // digit then low, so 0xE4 shows as \xE4 and a tab as \x09.
        if (byte >= 0x20 && byte < 0x7f) {
            text += c;
        } else {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            text += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xf]};
        }
    }
    return text;
}

// A ZIP name without the UTF-8 flag that the code page cannot read: the same entry read again
// by a second reader that keeps the stored bytes.
class StoredNames {
  public:
    explicit StoredNames(const fs::path& file) : file_(file) {}

    // The stored name of entry number `index` (from 0), or empty.
    std::string At(std::size_t index) {
        // This reader only moves forward, so asking for an entry before the last one read reopens
        // the file without a code page and skips again from the start; UnpackAll asks in rising
        // order, so one opening usually serves.
        if (!reader_ || next_ > index) {
            reader_ = OpenReader(file_, "");
            next_ = 0;
        }
        archive_entry* entry = nullptr;
        // Reads headers up to and including `index`, leaving next_ at index + 1, so a later call
        // for index + 1 reads just one more header; a failed header read gives an empty name.
        for (; next_ <= index; ++next_) {
            if (archive_read_next_header(reader_.get(), &entry) < ARCHIVE_WARN)
                return {};
        }
        const char* name = entry ? archive_entry_pathname(entry) : nullptr;
        return name ? name : "";
    }

  private:
    // Refers to the caller's path, which must outlive this object; in UnpackAll it is that
    // function's parameter.
    const fs::path& file_;
    Reader reader_;
    std::size_t next_ = 0;
};

// Capped at 100 when more bytes arrive than the header stated: 150 of 200 gives 75, 300 of 200
// gives 100. Callers must pass a size above 0.
std::int32_t Percent(std::int64_t done, std::int64_t size) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(done * 100 / size, 100));
}

class EntryUnpacker {
  public:
    EntryUnpacker(archive* reader, const fs::path& file, const fs::path& root,
                  const UnpackOptions& options, UnpackReport& report)
        : reader_(reader), stored_names_(file), root_(root), options_(options), report_(report) {}

    // Entry number `index` (from 0). Throws IoError when the archive or the disk fails.
    void Unpack(archive_entry* entry, std::size_t index) {
        std::string name = EntryName(entry);
        if (name.empty()) {
            // Not valid in the code page: a name stored in UTF-8 without the flag is taken as
            // UTF-8; any other is refused under its bytes.
            name = stored_names_.At(index);
            if (!text::IsValidUtf8(name)) {
                report_.refused.push_back(Printable(name));
                return;
            }
        }
        // The target is built only when SafeEntryPath accepts the name; its parent folder is also
        // checked with ResolvesInside against root_, and a failure of either check refuses the
        // entry under its name.
        const auto relative = SafeEntryPath(name);
        const fs::path target = relative ? root_ / *relative : fs::path();
        if (!relative || !ResolvesInside(root_, target.parent_path())) {
            report_.refused.push_back(name);
            return;
        }
        // Tested before the file type, so a hard-link entry is copied from its source rather than
        // handled by its type.
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            CopyHardlink(entry, *relative, hardlink, target);
        } else if (archive_entry_filetype(entry) == AE_IFDIR) {
            fs::create_directories(target);
        } else if (archive_entry_filetype(entry) == AE_IFLNK) {
            Symlink(entry, name, target);
        } else if (archive_entry_filetype(entry) == AE_IFREG) {
            WriteFile(entry, *relative, target);
        } else {
            // Any type other than link, folder or regular file is refused by name.
            report_.refused.push_back(name);
        }
    }

  private:
    void WriteFile(archive_entry* entry, const std::string& relative, const fs::path& target) {
        fs::create_directories(target.parent_path());
        FileOutput output(target);
        // Without a stated size, the size counts as 0 and the in-between percentages are skipped,
        // so only 0 and 100 are reported.
        const std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        Progress(relative, 0);
        CopyEntryData(reader_, relative, output, options_.cancel, [&](std::int64_t done) {
            if (size > 0)
                Progress(relative, Percent(done, size));
        });
        Progress(relative, 100);
        // Permissions and time are applied only after all data has been copied; a throw from
        // CopyEntryData skips this and the written entry.
        output.Commit(FilePermissions(entry), EntryMtime(entry));
        report_.written.push_back(relative);
    }

    void Symlink(archive_entry* entry, const std::string& name, const fs::path& target) {
        // The UTF-8 form of the link target is preferred over the raw one; the target is checked
        // against the link's own folder, so a link such as ../../outside that leaves root_ is
        // refused.
        const char* pointed = archive_entry_symlink_utf8(entry);
        if (!pointed)
            pointed = archive_entry_symlink(entry);
        if (!pointed || !ResolvesInside(root_, target.parent_path() / pointed)) {
            report_.refused.push_back(name);
            return;
        }
        fs::create_directories(target.parent_path());
        // An existing file or link at the target is removed first because create_symlink fails on
        // an existing path; a failed removal is ignored here and shows up as create_symlink's
        // filesystem_error.
        std::error_code ignored;
        fs::remove(target, ignored);
        fs::create_symlink(pointed, target);
    }

    // Hard links become copies of the file they name, which the archive must already have put
    // inside the destination; written like every other file.
    void CopyHardlink(archive_entry* entry, const std::string& relative, const char* source,
                      const fs::path& target) {
        const auto relative_source = SafeEntryPath(source);
        if (!relative_source || !ResolvesInside(root_, root_ / *relative_source)) {
            report_.refused.push_back(EntryName(entry));
            return;
        }
        // The source is read from what was already unpacked below root_, so the archive must list
        // it before the link; a missing source ends the whole unpack with IoError.
        std::ifstream input(root_ / *relative_source, std::ios::binary);
        if (!input)
            throw IoError(relative + ": the file it links to is missing");
        fs::create_directories(target.parent_path());
        FileOutput output(target);
        std::array<char, 1 << 16> buffer;
        // The loop also runs for the last, short read, where read fails but gcount still holds its
        // bytes: 70000 bytes are written as 65536 and then 4464.
        while (input.read(buffer.data(), buffer.size()) || input.gcount() > 0)
            output.Write({buffer.data(), static_cast<std::size_t>(input.gcount())});
        output.Commit(FilePermissions(entry), std::nullopt);
        report_.written.push_back(relative);
    }

    void Progress(const std::string& relative, std::int32_t percent) {
        // last_percent_ is shared by every entry, so a repeated percent is sent once; a new file's
        // 0 always differs from the previous file's 100.
        if (options_.on_progress && percent != last_percent_)
            options_.on_progress({relative, percent});
        last_percent_ = percent;
    }

    archive* reader_;
    StoredNames stored_names_;
    const fs::path& root_;
    const UnpackOptions& options_;
    UnpackReport& report_;
    std::int32_t last_percent_ = -1;
};

// The destination is made canonical so that ResolvesInside compares against a path without links
// or dots. The index counts every header, refused ones included, which keeps it in step with the
// StoredNames reader.
void UnpackAll(const fs::path& file, const fs::path& destination, const UnpackOptions& options,
               UnpackReport& report) {
    Reader reader = OpenReader(file, options.zip_codepage);
    fs::create_directories(destination);
    const fs::path root = fs::canonical(destination);
    EntryUnpacker unpacker(reader.get(), file, root, options, report);
    for (std::size_t index = 0;; ++index) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return;
        // ARCHIVE_OK and ARCHIVE_WARN go on; worse statuses throw, and the entries unpacked so far
        // stay on disk.
        if (status < ARCHIVE_WARN)
            throw IoError(file.string() + ": " + ErrorText(reader.get()));
        unpacker.Unpack(entry, index);
    }
}

}  // namespace

// IoError and filesystem_error become report.error instead of propagating, and what was written or
// refused before the failure stays in the report; other exception types still propagate.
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

std::vector<ArchiveEntryName> ListArchive(const fs::path& archive,
                                          const std::string& zip_codepage) {
    std::vector<ArchiveEntryName> names;
    // Keeps only each listed entry's name and link target.
    for (ListedEntry& entry : ListEntries(archive, zip_codepage))
        names.push_back({std::move(entry.name), std::move(entry.link_target)});
    return names;
}

bool ArchiveReadsRar() {
    // True only when a new libarchive reader accepts both the RAR and RAR5 formats.
    Reader reader(archive_read_new());
    return reader && archive_read_support_format_rar(reader.get()) == ARCHIVE_OK &&
           archive_read_support_format_rar5(reader.get()) == ARCHIVE_OK;
}

}  // namespace launcher::platform
