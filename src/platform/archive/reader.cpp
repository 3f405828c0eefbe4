/*
 * Reader helpers over libarchive shared by both unpackers. OpenReader enables ZIP, RAR4 and RAR5
 * and the ZIP code page. The entry helpers read a header's name, permissions, link target and
 * time. CopyEntryData copies the current entry's blocks into a FileOutput, and ListEntries walks
 * every header without extracting, inside its own Utf8CtypeScope.
 */
#include "platform/archive/reader.hpp"

#include <algorithm>
#include <array>

#include "core/common/error.hpp"

namespace launcher::platform {

namespace fs = std::filesystem;

// newlocale fails when C.UTF-8 is not available; the thread's locale is then left unchanged, and
// the destructor does nothing.
Utf8CtypeScope::Utf8CtypeScope() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    if (locale_)
        previous_ = uselocale(locale_);
}

Utf8CtypeScope::~Utf8CtypeScope() {
    if (!locale_)
        return;
    // The previous locale is restored before freeing, since a locale still in use by the thread
    // must not be freed.
    uselocale(previous_);
    freelocale(locale_);
}

namespace {

void WriteZeros(FileOutput& output, std::int64_t count) {
    // One static 64 KiB block of zeros is reused: a gap of 100000 bytes is written as 65536 and
    // then 34464 bytes, and a count of 0 or less writes nothing.
    static constexpr std::array<char, 1 << 16> kZeros{};
    for (; count > 0; count -= static_cast<std::int64_t>(kZeros.size()))
        output.Write({kZeros.data(), static_cast<std::size_t>(std::min<std::int64_t>(
                                         count, static_cast<std::int64_t>(kZeros.size())))});
}

}  // namespace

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
    // An empty code page sets no option, leaving libarchive's default handling of names without
    // the UTF-8 flag.
    if (!zip_codepage.empty())
        archive_read_set_format_option(reader.get(), "zip", "hdrcharset", zip_codepage.c_str());
    // 1 << 16 is the block size libarchive reads the file in.
    if (archive_read_open_filename(reader.get(), file.c_str(), 1 << 16) != ARCHIVE_OK)
        throw IoError(file.string() + ": " + ErrorText(reader.get()));
    return reader;
}

std::string EntryName(archive_entry* entry) {
    // The UTF-8 conversion is tried first, then the raw name; when both are missing the name is
    // empty.
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name)
        name = archive_entry_pathname(entry);
    return name ? name : "";
}

mode_t FilePermissions(archive_entry* entry) {
    // 07777 keeps only permission bits and ~06000 drops setuid and setgid, keeping the sticky bit.
    // For example, 0444 becomes 0644 and 04755 becomes 0755.
    return (archive_entry_perm(entry) & 07777 & ~static_cast<mode_t>(06000)) | 0600;
}

std::optional<std::string> LinkTarget(archive_entry* entry) {
    if (archive_entry_filetype(entry) != AE_IFLNK)
        return std::nullopt;
    const char* target = archive_entry_symlink_utf8(entry);
    if (!target)
        target = archive_entry_symlink(entry);
    // A link whose target cannot be read still gets a value, the empty text, so every link entry
    // has one.
    return std::string(target ? target : "");
}

std::optional<std::time_t> EntryMtime(archive_entry* entry) {
    return archive_entry_mtime_is_set(entry)
               ? std::optional<std::time_t>(archive_entry_mtime(entry))
               : std::nullopt;
}

std::int64_t CopyEntryData(archive* reader, const std::string& name, FileOutput& output,
                           const std::atomic<bool>* cancel,
                           const std::function<void(std::int64_t)>& written) {
    // Blocks are written straight from the reader's own buffer, without a copy; any status
    // short of a whole block (a warning too: a checksum mismatch is one) fails the entry.
    std::int64_t done = 0;
    for (;;) {
        // Cancellation is checked before every block, the first included.
        if (cancel && cancel->load())
            throw IoError("cancelled");
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return done;
        if (status != ARCHIVE_OK || offset < done)
            throw IoError(name + ": " + ErrorText(reader));
        // Example: done 4096 and offset 8192 write 4096 zeros before the block.
        WriteZeros(output, offset - done);  // a hole reads as zeros
        output.Write({static_cast<const char*>(block), size});
        // The returned count is the end of the last block, holes between blocks included.
        done = offset + static_cast<std::int64_t>(size);
        if (written)
            written(done);
    }
}

std::vector<ListedEntry> ListEntries(const fs::path& archive, const std::string& zip_codepage) {
    Utf8CtypeScope utf8;
    Reader reader = OpenReader(archive, zip_codepage);
    std::vector<ListedEntry> entries;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return entries;
        // Headers read with only a warning are still listed.
        if (status < ARCHIVE_WARN)
            throw IoError(archive.string() + ": " + ErrorText(reader.get()));
        // The size is -1 when the header does not give one.
        entries.push_back({EntryName(entry), archive_entry_filetype(entry),
                           archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1,
                           archive_entry_hardlink(entry) != nullptr, FilePermissions(entry),
                           EntryMtime(entry), LinkTarget(entry)});
    }
}

}  // namespace launcher::platform
