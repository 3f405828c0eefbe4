/*
 * Loads a skin from whichever form the operator gives. Text is parsed together with its source
 * positions and warnings. A compiled block is read with the profile's skin password. A packed
 * launcher has its skin range cut out. Read failures become FormatError naming the file; for
 * compiled input the message also tells the operator to compile first. ReportSkinFindings feeds
 * the text warnings and the check's findings into a CheckReport, using AssetProblem to probe each
 * asset reference.
 */
#include "skin_source.hpp"

#include "check_report.hpp"
#include "command.hpp"
#include "core/config/appended_config.hpp"
#include "core/skin/skin_block.hpp"
#include "core/skin/skin_check.hpp"
#include "pack_base.hpp"
#include "skin_assets.hpp"

namespace launcherctl {

namespace skin = launcher::skin;
using launcher::FormatError;

SkinSource ReadSkinText(const std::string& path, const std::string& text,
                        const launcher::profile::Profile& profile) {
    SkinSource source;
    // Positions are created before parsing because TextToObject fills them through the reference.
    // Only a text source has positions.
    source.positions.emplace();
    try {
        source.root = skin::TextToObject(text, *source.positions, profile.AnsiCodepage(),
                                         &source.text_warnings);
    } catch (const skin::TextFormError& error) {
        throw FormatError(path + ":" + std::to_string(error.line) + ":" +
                          std::to_string(error.column) + ": " + error.reason);
    }
    return source;
}

skin::Object ReadCompiledSkin(const std::string& path, launcher::ByteView block,
                              const Args& args) {
    const std::string hint =
        " is not a compiled skin readable with this profile; compile the skin's text form "
        "first: launcherctl skin compile FORM.txt --assets DIR -o SKIN.bin";
    skin::ReadResult read;
    try {
        // A cipher error and a format error both mean the bytes are no block for this profile, so
        // both get the same compile hint.
        read = skin::ReadSkinBlock(block, args.Profile().Require("blowfish", "skin_password"));
    } catch (const launcher::CipherError&) {
        throw FormatError(path + hint);
    } catch (const FormatError&) {
        throw FormatError(path + hint);
    }
    // The block was read, but its component stream reported an error; the skin is still refused,
    // and the stream's message is appended.
    if (read.error)
        throw FormatError(path + hint + " (its component stream: " + *read.error + ")");
    return std::move(read.root);
}

launcher::Bytes SkinBlockOf(const std::string& path, const Args& args) {
    RequireProfile(path, ReadFile(path), args.Profile());
    const launcher::config::DiskFileBytes file(path);
    launcher::config::TExecutableStructure record;
    try {
        record = launcher::config::ReadExecutableStructure(
            file, launcher::config::ConfigKeys::FromProfile(args.Profile()));
    } catch (const launcher::config::NotConfiguredError&) {
        return file.ReadAt(0, static_cast<std::size_t>(file.Size()));
    }
    const std::int64_t offset = record.SkinOffset, size = record.SkinSize;
    // A size of 0 means the launcher carries no skin. Empty bytes are returned before the offset
    // is checked, so the offset does not matter in that case.
    if (size == 0)
        return {};
    // The test compares size with Size() - offset rather than computing offset + size, which
    // cannot overflow. For example, a file of 1000 bytes with offset 900 and size 200 is refused,
    // because 200 > 100.
    if (offset < 0 || size < 0 || offset > file.Size() || size > file.Size() - offset)
        throw FormatError("the launcher's skin range (offset " + std::to_string(offset) +
                          ", size " + std::to_string(size) + ") is not inside the file");
    return file.ReadAt(offset, static_cast<std::size_t>(size));
}

std::size_t ReportSkinFindings(const SkinSource& source, const std::string& file,
                               const std::filesystem::path* assets, CheckReport& report) {
    for (const skin::TextFormWarning& warning : source.text_warnings)
        report.Warn(file + ":" + std::to_string(warning.line) + ":" +
                        std::to_string(warning.column),
                    warning.message);
    const skin::AssetProbe probe = [assets](const std::string& reference) {
        return AssetProblem(reference, assets);
    };
    // A compiled skin has no positions, so the check receives null and its findings carry no line.
    const auto* positions = source.positions ? &*source.positions : nullptr;
    const std::vector<skin::SkinFinding> findings = skin::CheckSkin(source.root, positions, probe);
    for (const skin::SkinFinding& finding : findings) {
        // The location is "FILE:LINE:COLUMN" when the finding has a position, and the bare file
        // name otherwise.
        const std::string line = finding.at ? ":" + std::to_string(finding.at->line) + ":" +
                                                  std::to_string(finding.at->column)
                                            : "";
        if (finding.error)
            report.Error(file + line + ": " + finding.where, finding.message);
        else
            report.Warn(file + line + ": " + finding.where, finding.message);
    }
    // The count covers text warnings plus every finding, whether it was reported as an error or as
    // a warning.
    return source.text_warnings.size() + findings.size();
}

}  // namespace launcherctl
