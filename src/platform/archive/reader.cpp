#include "platform/archive/reader.hpp"

#include <memory>

#include "core/common/error.hpp"

namespace launcher::platform {

namespace fs = std::filesystem;

Utf8CtypeScope::Utf8CtypeScope() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    if (locale_)
        previous_ = uselocale(locale_);
}

Utf8CtypeScope::~Utf8CtypeScope() {
    if (!locale_)
        return;
    uselocale(previous_);
    freelocale(locale_);
}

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
    if (!zip_codepage.empty())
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

mode_t FilePermissions(archive_entry* entry) {
    return (archive_entry_perm(entry) & 07777 & ~static_cast<mode_t>(06000)) | 0600;
}

std::optional<std::time_t> EntryMtime(archive_entry* entry) {
    return archive_entry_mtime_is_set(entry)
               ? std::optional<std::time_t>(archive_entry_mtime(entry))
               : std::nullopt;
}

std::int64_t CopyEntryData(archive* reader, const std::string& name, FileOutput& output,
                           const std::atomic<bool>* cancel,
                           const std::function<void(std::int64_t)>& written) {
    std::int64_t done = 0;
    // Large blocks quarter the writes of a big entry; on the heap (readers run on threads) and
    // left uninitialised, since every entry gets its own.
    constexpr std::size_t kBlock = 1 << 18;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
    for (;;) {
        if (cancel && cancel->load())
            throw IoError("cancelled");
        const la_ssize_t read = archive_read_data(reader, buffer.get(), kBlock);
        if (read < 0)
            throw IoError(name + ": " + ErrorText(reader));
        if (read == 0)
            return done;
        output.Write({buffer.get(), static_cast<std::size_t>(read)});
        done += read;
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
        if (status < ARCHIVE_WARN)
            throw IoError(archive.string() + ": " + ErrorText(reader.get()));
        entries.push_back({EntryName(entry), archive_entry_filetype(entry),
                           archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1,
                           archive_entry_hardlink(entry) != nullptr, FilePermissions(entry),
                           EntryMtime(entry)});
    }
}

}  // namespace launcher::platform
