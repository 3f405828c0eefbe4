/*
 * Parses a release manifest with a streaming JSON cursor and throws FormatError on anything out of
 * shape: missing members, numbers out of range, bad sha256 hex, block lists that do not fit the
 * size, unsafe paths and paths that clash on a case-folding file system. Files come back sorted by
 * path, so the clash check and later readers see one order. WriteManifest writes the matching text
 * by hand in the same order, and ManifestFileAddress percent-encodes a path under a base address.
 */
#include "core/update/manifest.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "core/catalogue/json_fields.hpp"
#include "core/common/error.hpp"
#include "core/common/json_cursor.hpp"
#include "core/update/manifest_journal.hpp"
#include "core/update/upgrade_plan.hpp"

namespace launcher::update {

namespace {

using nlohmann::json;

// Which of an object's required members were read. JSON does not order members, so they are
// checked against each other only once the object is read.
class RequiredMembers {
  public:
    // names must outlive the object, as the constant tables here do; seen_ holds one bit per name,
    // so at most 32 names fit, and a key seen twice just sets its bit again.
    RequiredMembers(std::span<const std::string_view> names, std::string_view where)
        : names_(names), where_(where) {}
    void Saw(std::string_view key) {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == key)
                seen_ |= 1u << i;
        }
    }
    // Throws for the first missing name in table order.
    void Require() const {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (!(seen_ & (1u << i)))
                throw FormatError(std::string(where_) + " lacks \"" + std::string(names_[i]) +
                                  "\"");
        }
    }

  private:
    std::span<const std::string_view> names_;
    std::string_view where_;
    unsigned seen_ = 0;
};

constexpr std::string_view kManifestMembers[] = {"format", "release", "version", "block_size",
                                                 "files"};
constexpr std::string_view kFileMembers[] = {"path", "size", "sha256", "blocks"};

// Checks the kind before WholeNumber is asked. For example, a block_size outside kMinBlockSize to
// kMaxBlockSize fails as "out of range".
std::int64_t ReadWhole(JsonCursor& cursor, std::string_view name, std::int64_t minimum,
                       std::int64_t maximum) {
    if (cursor.Peek() != JsonCursor::Kind::kNumber)
        throw FormatError("\"" + std::string(name) + "\" is not a whole number");
    const std::int64_t number = cursor.WholeNumber();
    if (number < minimum || number > maximum)
        throw FormatError("\"" + std::string(name) + "\" is out of range");
    return number;
}

std::string ReadText(JsonCursor& cursor, const std::string& what) {
    if (cursor.Peek() != JsonCursor::Kind::kString)
        throw FormatError(what + " is not a text");
    return cursor.String();
}

// A non-string value and a string that is not 64 hex digits fail with the same message.
Digest ReadSha256(JsonCursor& cursor, std::string& scratch, std::string_view what) {
    std::optional<Digest> digest;
    if (cursor.Peek() == JsonCursor::Kind::kString)
        digest = DigestFromHex(cursor.String(scratch));
    if (!digest)
        throw FormatError(std::string(what) + " is not a sha256");
    return *digest;
}

// A repeated key overwrites the earlier value, and blocks is cleared first so a repeated list does
// not append; unknown members are skipped. The path is judged only after the whole object is read,
// since it may come last.
ManifestFile ReadFile(JsonCursor& cursor) {
    if (cursor.Peek() != JsonCursor::Kind::kObject)
        throw FormatError("a file entry is not an object");
    ManifestFile file;
    std::string scratch;
    RequiredMembers members(kFileMembers, "a file entry");
    cursor.Object([&](std::string_view key) {
        members.Saw(key);
        if (key == "path") {
            file.path = ReadText(cursor, "a file's path");
        } else if (key == "size") {
            file.size = ReadWhole(cursor, key, 0, kMaxManifestFileSize);
        } else if (key == "sha256") {
            file.sha256 = ReadSha256(cursor, scratch, "a file's sha256");
        } else if (key == "blocks") {
            if (cursor.Peek() != JsonCursor::Kind::kArray)
                throw FormatError("a file's blocks are not a list");
            file.blocks.clear();
            cursor.Array([&] { file.blocks.push_back(ReadSha256(cursor, scratch, "a block")); });
        } else {
            cursor.Skip();
        }
    });
    members.Require();
    if (const auto refusal = ManifestPathRefusal(file.path))
        throw FormatError("path \"" + file.path + "\": " + *refusal);
    return file;
}

// Past this an entry cannot be one an operator wrote; it is skipped unread, so a hostile one
// never becomes a large document tree.
constexpr std::size_t kLongestMirrorEntry = 64 << 10;

// Read as the mod information's winMirrors are: entries that are not usable are skipped, and
// everything after the first kMostMirrors usable ones.
std::vector<catalogue::MirrorEntry> ReadMirrors(JsonCursor& cursor) {
    std::vector<catalogue::MirrorEntry> mirrors;
    if (cursor.Peek() != JsonCursor::Kind::kArray) {
        cursor.Skip();
        return mirrors;
    }
    cursor.Array([&] {
        // The raw text of each entry is reparsed with the catalogue's reader, so mirrors follow
        // the same rules as mod information; over-long entries and those past the limit are never
        // parsed.
        const std::string_view item = cursor.Raw();
        if (mirrors.size() == catalogue::kMostMirrors || item.size() > kLongestMirrorEntry)
            return;
        if (const std::optional<catalogue::Json> parsed = catalogue::ParseJson(item)) {
            if (std::optional<catalogue::MirrorEntry> entry = catalogue::ReadMirrorEntry(*parsed))
                mirrors.push_back(std::move(*entry));
        }
    });
    return mirrors;
}

// For example, size 10 with block_size 4 needs 3 block hashes, and size 0 needs none.
void CheckBlocks(const ManifestFile& file, std::int64_t block_size) {
    if (static_cast<std::int64_t>(file.blocks.size()) != BlockCount(file.size, block_size))
        throw FormatError(file.path + ": the blocks do not match its size");
}

std::string Folded(std::string_view path) {
    std::string folded(path);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

// Windows folds letter case, so two paths differing only in case are one file there; a path
// that is also another's folder, or whose temporary name is another path, cannot coexist.
void RefuseClashes(const std::vector<ManifestFile>& files) {
    // seen holds folded paths, so every later check is case-blind too: "Data/A" and "data/a" are
    // named twice.
    std::set<std::string> seen;
    for (const ManifestFile& file : files) {
        if (!seen.insert(Folded(file.path)).second)
            throw FormatError("path \"" + file.path + "\" is named twice");
    }
    for (const std::string_view own : {kVersionDocument, kManifestJournal}) {
        if (seen.count(std::string(own)))  // the launcher's own record of the client
            throw FormatError("path \"" + std::string(own) + "\" is the launcher's own");
    }
    // For example, "a.pak" beside "a.pak.part" clashes with its temporary file, and "x" beside
    // "x/y" makes x both a file and a folder; each prefix up to a slash is looked up.
    for (const std::string& path : seen) {
        if (seen.count(path + ".part"))
            throw FormatError("path \"" + path + ".part\" clashes with the temporary file of \"" +
                              path + "\"");
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            if (seen.count(path.substr(0, slash)))
                throw FormatError("path \"" + path.substr(0, slash) + "\" is a file and a folder");
        }
    }
}

}  // namespace

// Ceiling division for positive sizes: size 10 with block 4 gives 9 / 4 + 1 = 3, and size 8 gives
// 7 / 4 + 1 = 2. block_size is a divisor, so it must be nonzero; manifests get it from ReadWhole's
// range.
std::int64_t BlockCount(std::int64_t size, std::int64_t block_size) {
    return size <= 0 ? 0 : (size - 1) / block_size + 1;
}

// Tests run in order and the first reason found is returned: "/x" is absolute, "C:x" names a
// drive, "a\b" holds a backslash, and "a//b", "./a" or "a/" hold a bad segment.
std::optional<std::string> ManifestPathRefusal(std::string_view path) {
    if (path.empty())
        return "empty";
    if (path.front() == '/')
        return "absolute";
    if (path.size() >= 2 && path[1] == ':')
        return "names a drive";
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f)
            return "holds a control character";
        if (c == '\\')
            return "holds a backslash";
    }
    std::size_t start = 0;
    // The test start <= size lets a trailing slash produce a final empty segment: "a/" splits into
    // "a" and "".
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return "holds an empty, \".\" or \"..\" segment";
        start = end + 1;
    }
    return std::nullopt;
}

// Size is checked before any parsing. format, the required members and the block counts are
// checked only after the object is read, since members come in any order and the block check needs
// block_size.
Manifest ReadManifest(std::string_view text) {
    if (text.size() > kMaxManifestBytes)
        throw FormatError("the manifest is too large");
    JsonCursor cursor(text);
    if (cursor.Peek() != JsonCursor::Kind::kObject)
        throw FormatError("the manifest is not a JSON object");
    Manifest manifest;
    RequiredMembers members(kManifestMembers, "the manifest");
    std::int64_t format = 0;
    cursor.Object([&](std::string_view key) {
        members.Saw(key);
        if (key == "format") {
            format = ReadWhole(cursor, key, 0, INT64_MAX);
        } else if (key == "release") {
            manifest.release = static_cast<std::uint64_t>(ReadWhole(cursor, key, 0, INT64_MAX));
        } else if (key == "version") {
            manifest.version = ReadText(cursor, "\"version\"");
        } else if (key == "block_size") {
            manifest.block_size = ReadWhole(cursor, key, kMinBlockSize, kMaxBlockSize);
        } else if (key == "mirrors") {
            manifest.mirrors = ReadMirrors(cursor);
        } else if (key == "files") {
            if (cursor.Peek() != JsonCursor::Kind::kArray)
                throw FormatError("\"files\" is not a list of at most " +
                                  std::to_string(kMaxManifestFiles) + " entries");
            manifest.files.clear();
            cursor.Array([&] {
                // Tested before each push, so exactly kMaxManifestFiles entries pass and one more
                // throws.
                if (manifest.files.size() == kMaxManifestFiles)
                    throw FormatError("\"files\" is not a list of at most " +
                                      std::to_string(kMaxManifestFiles) + " entries");
                manifest.files.push_back(ReadFile(cursor));
            });
        } else {
            cursor.Skip();
        }
    });
    cursor.End();
    members.Require();
    if (format != kManifestFormat)
        throw FormatError("the manifest's format is not " + std::to_string(kManifestFormat));
    for (const ManifestFile& file : manifest.files)
        CheckBlocks(file, manifest.block_size);
    // Plain byte order of the unfolded paths.
    std::sort(manifest.files.begin(), manifest.files.end(),
              [](const ManifestFile& a, const ManifestFile& b) { return a.path < b.path; });
    RefuseClashes(manifest.files);
    return manifest;
}

// Sorts pointers so the manifest itself stays untouched. Text values go through json dump for
// quoting and escaping, digests are written straight as hex, and "mirrors" is written only when
// there are any.
std::string WriteManifest(const Manifest& manifest) {
    std::vector<const ManifestFile*> files;
    for (const ManifestFile& file : manifest.files)
        files.push_back(&file);
    std::sort(files.begin(), files.end(),
              [](const ManifestFile* a, const ManifestFile* b) { return a->path < b->path; });
    std::string out = "{\n \"format\": " + std::to_string(kManifestFormat) +
                      ",\n \"release\": " + std::to_string(manifest.release) +
                      ",\n \"version\": " + json(manifest.version).dump() +
                      ",\n \"block_size\": " + std::to_string(manifest.block_size);
    if (!manifest.mirrors.empty()) {
        out += ",\n \"mirrors\": [";
        for (std::size_t i = 0; i < manifest.mirrors.size(); ++i) {
            out += i ? ",\n  " : "\n  ";
            out += "{\"url\": " + json(manifest.mirrors[i].url).dump() +
                   ", \"priority\": " + std::to_string(manifest.mirrors[i].priority) + "}";
        }
        out += "\n ]";
    }
    out += ",\n \"files\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ManifestFile& file = *files[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"path\": " + json(file.path).dump() + ", \"size\": " + std::to_string(file.size) +
               ", \"sha256\": \"" + HexOf(file.sha256) + "\", \"blocks\": [";
        for (std::size_t b = 0; b < file.blocks.size(); ++b) {
            out += b ? ", \"" : "\"";
            AppendHex(out, file.blocks[b]);
            out += '"';
        }
        out += "]}";
    }
    out += "\n ]\n}\n";
    return out;
}

// Keeps letters, digits, '/', '-', '_', '.' and '~', and percent-encodes every other byte with
// upper-case hex: "a b.pak" becomes "a%20b.pak" under the base and the files folder.
std::string ManifestFileAddress(const std::string& base, std::string_view path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string address = base + std::string(kManifestFilesFolder);
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += kDigits[c >> 4];
            address += kDigits[c & 0x0F];
        }
    }
    return address;
}

}  // namespace launcher::update
