#pragma once
// The release manifest: every file of a client with its size, sha256 and the sha256 of each of
// its fixed-size blocks. Launchers read it to fetch only the files and blocks they lack; the
// operator's tool writes it. The files are published under kManifestFilesFolder beside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/mirror_entry.hpp"
#include "core/update/digest.hpp"

namespace launcher::update {

inline constexpr std::string_view kManifestDocument = "mod_tarn_manifest.json";
inline constexpr std::string_view kManifestFilesFolder = "mod_tarn_files/";
inline constexpr std::int64_t kManifestFormat = 1;
inline constexpr std::int64_t kDefaultBlockSize = 1 << 20;
// Blocks smaller than a page make the manifest huge; larger ones make a changed byte costly.
inline constexpr std::int64_t kMinBlockSize = 4 << 10;
inline constexpr std::int64_t kMaxBlockSize = 64 << 20;
// Far beyond any game client; a manifest claiming more is refused before anything is planned.
inline constexpr std::size_t kMaxManifestFiles = 1'000'000;
inline constexpr std::int64_t kMaxManifestFileSize = 1LL << 40;
inline constexpr std::size_t kMaxManifestBytes = 256u << 20;

struct ManifestFile {
    std::string path;  // relative to the client folder, '/' between folders
    std::int64_t size = 0;
    Digest sha256{};
    std::vector<Digest> blocks;  // sha256 of each block, the last one possibly short

    bool operator==(const ManifestFile&) const = default;
};

struct Manifest {
    std::uint64_t release = 0;
    std::string version;
    std::int64_t block_size = kDefaultBlockSize;
    // More addresses serving the files, read and used as the mod information's winMirrors.
    std::vector<catalogue::MirrorEntry> mirrors;
    std::vector<ManifestFile> files;  // ordered by path

    bool operator==(const Manifest&) const = default;
};

// Reads a manifest; throws FormatError naming the first fault. Never reads out of bounds.
Manifest ReadManifest(std::string_view text);
// The same manifest gives the same bytes: files ordered by path, keys in fixed order, the
// mirrors in their own order and only when there are any.
std::string WriteManifest(const Manifest& manifest);

// Why `path` cannot name a file inside the client folder: absolute, a drive, "..", ".", an
// empty segment, a backslash or a control character. Nothing when it is a plain relative path.
std::optional<std::string> ManifestPathRefusal(std::string_view path);

// The number of blocks a file of `size` bytes has.
std::int64_t BlockCount(std::int64_t size, std::int64_t block_size);

// The address of a published file: `base` (ending in '/') + the files folder + the path, each
// segment percent-encoded.
std::string ManifestFileAddress(const std::string& base, std::string_view path);

}  // namespace launcher::update
