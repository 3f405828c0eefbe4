#pragma once
// A skin as the operator hands it to launcherctl (its text form, a compiled skin block or a packed
// launcher) and its check against what the launcher reads.

#include <filesystem>
#include <optional>
#include <string>

#include "core/common/bytes.hpp"
#include "core/profile/profile.hpp"
#include "core/skin/component_stream.hpp"

namespace launcherctl {

class Args;
class CheckReport;

struct SkinSource {
    launcher::skin::Object root;
    std::optional<launcher::skin::ObjectPositions> positions;  // a text form's
    std::vector<launcher::skin::TextFormWarning> text_warnings;
};

// The text form's tree, with its positions. Throws FormatError naming the file, line and column.
SkinSource ReadSkinText(const std::string& path, const std::string& text,
                        const launcher::profile::Profile& profile);

// A compiled skin block read whole with the profile's skin password. Throws FormatError telling
// the operator to compile the skin when the bytes are no such block (a text form, a picture, a
// block for another profile).
launcher::skin::Object ReadCompiledSkin(const std::string& path, launcher::ByteView block,
                                        const Args& args);

// The skin a packed launcher carries; any other file is a skin block. Empty when a packed
// launcher carries none.
launcher::Bytes SkinBlockOf(const std::string& path, const Args& args);

// The text form's warnings and each finding of the check as warnings of `report`, located in
// `file`; returns how many.
std::size_t ReportSkinFindings(const SkinSource& skin, const std::string& file,
                        const std::filesystem::path* assets, CheckReport& report);

}  // namespace launcherctl
