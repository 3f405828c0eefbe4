/*
 * Reads the file `pack` builds on and splits it into the launcher program and any configuration a
 * previous pack appended. A trailer at the end of the appended area, before whatever
 * FindConfigTail measures, names the image size. The file is a packed launcher only when that
 * trailer is present. The version block and profile fingerprint are checked on the image alone,
 * and --force turns some refusals into warnings. ReadPackedContents then deciphers the record with
 * the profile's keys to recover the skin that a new pack keeps.
 */
#include "pack_base.hpp"

#include <iostream>

#include "command.hpp"
#include "core/config/appended_config.hpp"
#include "core/launch/client_location.hpp"
#include "platform/pe/file_version.hpp"

namespace launcherctl {

namespace {

using launcher::FormatError;
namespace config = launcher::config;

launcher::ByteView View(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// The image size a trailer at the end of the appended area names, or nothing without a trailer.
std::optional<std::int64_t> PackedImageSize(const config::FileBytes& file, const std::string& path) {
    // The appended area is the enciphered record followed by the trailer, so it ends where the
    // config tail begins.
    const std::int64_t end = file.Size() - config::FindConfigTail(file);
    constexpr auto kTrailer = static_cast<std::int64_t>(config::kTrailerSize);
    constexpr auto kArea = static_cast<std::int64_t>(config::kEncipheredRecordSize) + kTrailer;
    // Too short to hold a record and trailer, so the file cannot be packed.
    if (end < kArea)
        return std::nullopt;
    const launcher::Bytes trailer = file.ReadAt(end - kTrailer, config::kTrailerSize);
    const launcher::ByteReader reader(trailer);
    // The trailer holds the image size at offset 0 and the marker at offset 4. Without the marker,
    // the file is treated as an unpacked program.
    if (reader.U32(4) != config::kConfigMarker)
        return std::nullopt;
    const std::int64_t image_size = reader.U32(0);
    // The image plus record plus trailer must fit before `end`. For example, with end 1000 and an
    // area of 300, the image size may be at most 700.
    if (image_size > end - kArea)
        throw FormatError(path + " ends in a configuration trailer whose image size (" +
                          std::to_string(image_size) + ") does not fit the file");
    return image_size;
}

// The skin the packed launcher's record places behind its image.
}  // namespace

PackedContents ReadPackedContents(const PackBase& base,
                                  const launcher::profile::Profile& profile) {
    // An unpacked program carries no skin to keep.
    if (!base.was_packed)
        return {};
    const config::MemoryFileBytes file(View(base.file));
    const auto image_size = static_cast<std::int64_t>(base.image.size());
    const std::string& path = base.path;
    const config::TExecutableStructure record =
        config::ReadExecutableStructure(file, config::ConfigKeys::FromProfile(profile));
    const std::int64_t offset = record.SkinOffset, size = record.SkinSize;
    // The record starts here, so a skin must lie between the image and the record.
    const std::int64_t area_end = file.Size() - config::FindConfigTail(file) -
                                  static_cast<std::int64_t>(config::kEncipheredRecordSize +
                                                            config::kTrailerSize);
    if (size == 0)
        return {};
    // The check compares size against area_end - offset rather than summing offset + size, so a
    // huge size cannot overflow. For example, image 700, area_end 900, offset 750, size 200 gives
    // 200 > 150 and throws.
    if (size < 0 || offset < image_size || offset > area_end || size > area_end - offset)
        throw FormatError(path + ": the skin range of its record (offset " +
                          std::to_string(offset) + ", size " + std::to_string(size) +
                          ") lies outside its appended area");
    return {file.ReadAt(offset, static_cast<std::size_t>(size))};
}

namespace {

// What --force lets through is still said, as a warning.
void Refuse(const std::string& reason, bool force) {
    // Without --force the refusal is an error. With --force it becomes a warning and packing goes
    // on.
    if (!force)
        throw FormatError(reason + "; --force packs it anyway");
    std::cerr << "launcherctl pack: warning: " << reason << " (packed with --force)\n";
}

bool IsLauncherProgram(const std::string& image) {
    // Only the image is searched, so an appended area cannot supply or hide a version block.
    const auto info = launcher::pe::ReadVersionInfo(View(image));
    return info && info->Query("FileDescription") == launcher::launch::kLauncherDescription;
}

}  // namespace

void RequireProfile(const std::string& path, const std::string& program,
                    const launcher::profile::Profile& profile) {
    const auto built_with = launcher::profile::FindProgramFingerprint(program);
    // A file with no fingerprint passes here; only a differing one throws, and --force does not
    // bypass it.
    if (built_with && *built_with != profile.Fingerprint())
        throw FormatError(path + " was built with another profile (fingerprint " + *built_with +
                          ") than this one (fingerprint " + profile.Fingerprint() +
                          "); name the profile it was built with: --profile FILE");
}

PackBase ReadPackBase(const std::string& path, bool force,
                      const launcher::profile::Profile& profile) {
    // image and was_packed stay empty/false until every check below has passed.
    PackBase base{path, ReadFile(path), {}, false};
    const config::MemoryFileBytes file(View(base.file));
    const std::optional<std::int64_t> image_size = PackedImageSize(file, path);
    // Without a trailer the whole file is the image.
    const std::string image = base.file.substr(0, image_size.value_or(base.file.size()));
    if (!IsLauncherProgram(image))
        Refuse(path +
                   " is not a launcher program: it carries no launcher version block "
                   "(description \"" +
                   std::string(launcher::launch::kLauncherDescription) + "\")",
               force);
    // This runs before the missing-fingerprint check, so a profile mismatch throws even with
    // --force.
    RequireProfile(path, image, profile);
    if (!launcher::profile::FindProgramFingerprint(image))
        Refuse(path +
                   " carries no profile fingerprint, so which profile it was built with is "
                   "unknown",
               force);
    base.image = image;
    base.was_packed = image_size.has_value();
    return base;
}

}  // namespace launcherctl
