#include "core/update/manifest.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include <nlohmann/json.hpp>

#include "core/common/error.hpp"
#include "core/update/manifest_journal.hpp"
#include "core/update/upgrade_plan.hpp"

namespace launcher::update {

namespace {

using nlohmann::json;

const json& Member(const json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end())
        throw FormatError(std::string("the manifest lacks \"") + name + "\"");
    return *found;
}

std::int64_t WholeNumber(const json& object, const char* name, std::int64_t minimum,
                         std::int64_t maximum) {
    const json& value = Member(object, name);
    if (!value.is_number_integer())
        throw FormatError(std::string("\"") + name + "\" is not a whole number");
    const bool is_unsigned = value.is_number_unsigned();
    const auto number = is_unsigned ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                          value.get<std::uint64_t>(), INT64_MAX))
                                    : value.get<std::int64_t>();
    if (number < minimum || number > maximum)
        throw FormatError(std::string("\"") + name + "\" is out of range");
    return number;
}

std::string Sha256Text(const json& value, const std::string& what) {
    if (!value.is_string())
        throw FormatError(what + " is not a sha256");
    std::string text = value.get<std::string>();
    if (text.size() != 64 || !std::all_of(text.begin(), text.end(), [](unsigned char c) {
            return std::isxdigit(c) != 0;
        }))
        throw FormatError(what + " is not a sha256");
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

ManifestFile ReadFile(const json& entry, std::int64_t block_size) {
    if (!entry.is_object())
        throw FormatError("a file entry is not an object");
    ManifestFile file;
    const json& path = Member(entry, "path");
    if (!path.is_string())
        throw FormatError("a file's path is not a text");
    file.path = path.get<std::string>();
    if (const auto refusal = ManifestPathRefusal(file.path))
        throw FormatError("path \"" + file.path + "\": " + *refusal);
    file.size = WholeNumber(entry, "size", 0, kMaxManifestFileSize);
    file.sha256 = Sha256Text(Member(entry, "sha256"), file.path + ": sha256");
    const json& blocks = Member(entry, "blocks");
    if (!blocks.is_array() ||
        static_cast<std::int64_t>(blocks.size()) != BlockCount(file.size, block_size))
        throw FormatError(file.path + ": the blocks do not match its size");
    file.blocks.reserve(blocks.size());
    for (const json& block : blocks)
        file.blocks.push_back(Sha256Text(block, file.path + ": a block"));
    return file;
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
    std::set<std::string> seen;
    for (const ManifestFile& file : files) {
        if (!seen.insert(Folded(file.path)).second)
            throw FormatError("path \"" + file.path + "\" is named twice");
    }
    for (const std::string_view own : {kVersionDocument, kManifestJournal}) {
        if (seen.count(std::string(own)))  // the launcher's own record of the client
            throw FormatError("path \"" + std::string(own) + "\" is the launcher's own");
    }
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

std::int64_t BlockCount(std::int64_t size, std::int64_t block_size) {
    return size <= 0 ? 0 : (size - 1) / block_size + 1;
}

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
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return "holds an empty, \".\" or \"..\" segment";
        start = end + 1;
    }
    return std::nullopt;
}

Manifest ReadManifest(std::string_view text) {
    if (text.size() > kMaxManifestBytes)
        throw FormatError("the manifest is too large");
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        throw FormatError("the manifest is not a JSON object");
    if (WholeNumber(document, "format", 0, INT64_MAX) != kManifestFormat)
        throw FormatError("the manifest's format is not " + std::to_string(kManifestFormat));
    Manifest manifest;
    manifest.release = static_cast<std::uint64_t>(WholeNumber(document, "release", 0, INT64_MAX));
    const json& version = Member(document, "version");
    if (!version.is_string())
        throw FormatError("\"version\" is not a text");
    manifest.version = version.get<std::string>();
    manifest.block_size = WholeNumber(document, "block_size", kMinBlockSize, kMaxBlockSize);
    const json& files = Member(document, "files");
    if (!files.is_array() || files.size() > kMaxManifestFiles)
        throw FormatError("\"files\" is not a list of at most " +
                          std::to_string(kMaxManifestFiles) + " entries");
    manifest.files.reserve(files.size());
    for (const json& entry : files)
        manifest.files.push_back(ReadFile(entry, manifest.block_size));
    std::sort(manifest.files.begin(), manifest.files.end(),
              [](const ManifestFile& a, const ManifestFile& b) { return a.path < b.path; });
    RefuseClashes(manifest.files);
    return manifest;
}

std::string WriteManifest(const Manifest& manifest) {
    std::vector<const ManifestFile*> files;
    for (const ManifestFile& file : manifest.files)
        files.push_back(&file);
    std::sort(files.begin(), files.end(),
              [](const ManifestFile* a, const ManifestFile* b) { return a->path < b->path; });
    std::string out = "{\n \"format\": " + std::to_string(kManifestFormat) +
                      ",\n \"release\": " + std::to_string(manifest.release) +
                      ",\n \"version\": " + json(manifest.version).dump() +
                      ",\n \"block_size\": " + std::to_string(manifest.block_size) +
                      ",\n \"files\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ManifestFile& file = *files[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"path\": " + json(file.path).dump() + ", \"size\": " +
               std::to_string(file.size) + ", \"sha256\": \"" + file.sha256 + "\", \"blocks\": [";
        for (std::size_t b = 0; b < file.blocks.size(); ++b)
            out += (b ? ", \"" : "\"") + file.blocks[b] + "\"";
        out += "]}";
    }
    out += "\n ]\n}\n";
    return out;
}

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
