/*
 * Validates the parts of a release publication and then writes it. Mirror options are parsed and
 * bounded, and the client and publication folders are checked against each other. PublishRelease
 * makes the release through MakeRelease, reports its totals on `out` and, when given a key, signs
 * the written manifest. RequireReleaseFolders creates the publication folder when it is missing;
 * the other checks only throw UsageError.
 */
#include "release_publish.hpp"

#include <filesystem>

#include "core/catalogue/mirror_entry.hpp"

namespace launcherctl {

namespace fs = std::filesystem;
namespace catalogue = launcher::catalogue;
namespace update = launcher::update;

namespace {

catalogue::MirrorEntry MirrorOption(const std::string& text) {
    const catalogue::MirrorEntry entry = catalogue::MirrorFromText(text);
    // Both a usable address and a trailing '/' are required. A failing address stops the whole
    // command rather than being dropped.
    if (!catalogue::UsableMirrorAddress(entry.url) || entry.url.back() != '/')
        throw UsageError("--mirror takes an http:// or https:// address ending in '/', not \"" +
                         entry.url + "\"");
    return entry;
}

}  // namespace

std::vector<catalogue::MirrorEntry> MirrorOptions(const Args& args) {
    std::vector<catalogue::MirrorEntry> mirrors;
    for (const std::string& text : args.Repeated("mirror"))
        mirrors.push_back(MirrorOption(text));
    // The count is checked after every entry has parsed, so a malformed address is reported before
    // "too many".
    if (mirrors.size() > catalogue::kMostMirrors)
        throw UsageError("at most " + std::to_string(catalogue::kMostMirrors) +
                         " --mirror: launchers skip the rest");
    return mirrors;
}

OptionHelp MirrorOptionHelp() {
    return {"--mirror URL[=PRIORITY]",
            "another host serving the files (the manifest's own mirror list, beside the mod "
            "information's winMirrors; lower priority first, default 0); repeatable"};
}

void RequireReleaseFolders(const ReleaseInput& input) {
    if (!fs::is_directory(input.client))
        throw UsageError(input.client.string() + " is not a folder");
    fs::create_directories(input.out);
    // canonical needs paths that exist, which is why it comes after create_directories. It also
    // resolves symlinks and '..', so the comparison sees the real locations.
    const fs::path client = fs::canonical(input.client);
    const fs::path out = fs::canonical(input.out);
    // Appending '/' keeps sibling names apart. A client /srv/game with out /srv/game-pub is
    // allowed, while out /srv/game/pub is refused.
    if (out == client || out.string().rfind(client.string() + "/", 0) == 0 ||
        client.string().rfind(out.string() + "/", 0) == 0)
        throw UsageError("the client folder and the publication folder must not hold one another");
}

ReleaseMade PublishRelease(const ReleaseInput& input, const launcher::trust::SecretKey* key,
                           SigningTerms terms, std::ostream& out) {
    const ReleaseMade made = MakeRelease(input);
    std::int64_t bytes = 0;
    for (const update::ManifestFile& file : made.manifest.files)
        bytes += file.size;
    const fs::path manifest = input.out / update::kManifestDocument;
    out << "wrote " << manifest.string() << ": version " << made.manifest.version << ", release "
        << made.manifest.release << ", " << made.manifest.files.size() << " files, " << bytes
        << " bytes; " << made.files_read << " read, " << made.files_removed << " removed";
    if (!made.manifest.mirrors.empty())
        out << "; " << made.manifest.mirrors.size() << " mirrors listed";
    out << "\n";
    if (key) {
        // terms is a copy, so setting its release leaves the caller's terms untouched. It also
        // makes the signed release match the manifest just written.
        terms.release = made.manifest.release;
        out << SignedLine(manifest.string(), SignFile(terms, manifest.string(), *key)) << "\n";
    }
    return made;
}

}  // namespace launcherctl
