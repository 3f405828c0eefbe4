#pragma once
// Digests of files on disk, written as lower-case hexadecimal, and the need test of an update
// item built on them.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::update {

enum class DigestKind { kMd5, kSha256 };

// The digest of the file's bytes, or nothing when it cannot be read or `cancelled` (asked
// between blocks) answered true.
std::optional<std::string> FileDigestHex(const std::filesystem::path& file, DigestKind kind,
                                         const std::function<bool()>& cancelled = {});

// Compares hexadecimal digests without regard to letter case.
bool SameDigest(std::string_view a, std::string_view b);

enum class NeedAnswer { kUpToDate, kNeeded, kCancelled };

// A missing file always needs the update; a present one only when `code` is set and differs
// from its MD5 (an unreadable file counts as differing). `cancelled` is asked between blocks of
// the file.
NeedAnswer TestNeed(const std::filesystem::path& file, std::string_view code,
                    const std::function<bool()>& cancelled);
bool FileNeedsUpdate(const std::filesystem::path& file, std::string_view code);

}  // namespace launcher::update
