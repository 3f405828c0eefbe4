#include "pack_base.hpp"

#include <optional>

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

// The image in front of the appended area, or nothing when the file carries no trailer.
std::optional<std::string> PackedImage(const std::string& data, const std::string& path) {
    const config::MemoryFileBytes file(View(data));
    const std::int64_t end = file.Size() - config::FindConfigTail(file);
    constexpr auto kTrailer = static_cast<std::int64_t>(config::kTrailerSize);
    constexpr auto kArea = static_cast<std::int64_t>(config::kEncipheredRecordSize) + kTrailer;
    if (end < kArea)
        return std::nullopt;
    const launcher::Bytes trailer = file.ReadAt(end - kTrailer, config::kTrailerSize);
    const launcher::ByteReader reader(trailer);
    if (reader.U32(4) != config::kConfigMarker)
        return std::nullopt;
    const std::int64_t image_size = reader.U32(0);
    if (image_size > end - kArea)
        throw FormatError(path + " ends in a configuration trailer whose image size (" +
                          std::to_string(image_size) + ") does not fit the file");
    return data.substr(0, static_cast<std::size_t>(image_size));
}

bool IsLauncherProgram(const std::string& image) {
    const auto info = launcher::pe::ReadVersionInfo(View(image));
    return info && info->Query("FileDescription") == launcher::launch::kLauncherDescription;
}

}  // namespace

PackBase ReadPackBase(const std::string& path, bool force) {
    PackBase base{ReadFile(path), false};
    if (auto image = PackedImage(base.image, path)) {
        base.image = std::move(*image);
        base.was_packed = true;
    }
    if (!force && !IsLauncherProgram(base.image)) {
        throw FormatError(path +
                          " is not a launcher program: it carries no launcher version "
                          "block (description \"" +
                          std::string(launcher::launch::kLauncherDescription) +
                          "\"); --force packs it anyway");
    }
    return base;
}

}  // namespace launcherctl
