// packages publish: writes the version document for a folder of packages, with their digests,
// after making sure the launcher can use what it publishes.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "check_report.hpp"
#include "command.hpp"
#include "core/common/error.hpp"
#include "core/common/replace_file.hpp"
#include "core/update/upgrade_plan.hpp"
#include "core/update/version_document.hpp"
#include "platform/archive/archive.hpp"
#include "platform/archive/entry_path.hpp"
#include "release_signing.hpp"
#include "signature_claims.hpp"

namespace launcherctl {
namespace {

namespace fs = std::filesystem;
namespace update = launcher::update;

// The launcher compares versions part by part as whole numbers.
bool IsComparableVersion(const std::string& version) {
    if (version.empty() || version.front() == '.' || version.back() == '.' ||
        version.find("..") != std::string::npos)
        return false;
    return std::all_of(version.begin(), version.end(), [](char c) {
        return c == '.' || std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// A ZIP whose every entry unpacks inside the client folder; throws otherwise.
void RequireSafeZip(const fs::path& package, const std::string& codepage) {
    std::string head(4, '\0');
    std::ifstream(package, std::ios::binary).read(head.data(), 4);
    if (head != std::string("PK\3\4", 4) && head != std::string("PK\5\6", 4))
        throw launcher::FormatError(package.string() + " is not a ZIP file");
    for (const std::string& name : launcher::platform::ListArchive(package, codepage)) {
        if (!launcher::platform::SafeEntryPath(name))
            throw launcher::FormatError(package.string() + ": entry \"" + name +
                                        "\" is absolute or has a \"..\" part; the launcher "
                                        "would skip it");
    }
}

// The end-of-central-directory record alone: a ZIP with no entries.
void WriteEmptyZip(const fs::path& file) {
    launcher::ReplaceFile(file, {std::string("PK\5\6", 4) + std::string(18, '\0')});
}

int RunPublish(const Args& args) {
    const fs::path folder = args.Positional(0, "DIR");
    if (!fs::is_directory(folder))
        throw UsageError(folder.string() + " is not a folder");
    const std::string version = args.RequireOption("version");
    if (!IsComparableVersion(version))
        throw UsageError(
            "--version takes digits and dots only (1.2.9): the launcher compares "
            "versions part by part as numbers");
    const std::string digest = args.Option("digest").value_or("sha256");
    if (digest != "sha256" && digest != "md5")
        throw UsageError("--digest takes sha256 or md5");
    const auto key_path = args.Option("key");
    if (key_path && digest != "sha256")
        throw UsageError("--key needs --digest sha256: launchers with a release key require it");
    if (!key_path && (args.Option("release") || args.Option("expires")))
        throw UsageError("--release and --expires go with --key");
    const SigningTerms terms = ReadSigningTerms(args, NowSeconds());
    const auto key = key_path ? std::optional(LoadSecretKey(args, *key_path)) : std::nullopt;
    const fs::path full = folder / update::kFullPackage;
    const fs::path patch = folder / update::kPatchPackage;
    if (!fs::exists(patch) && args.Flag("empty-patch"))
        WriteEmptyZip(patch);
    if (!fs::exists(full) && !fs::exists(patch))
        throw launcher::FormatError(folder.string() + " holds neither " +
                                    std::string(update::kFullPackage) + " nor " +
                                    std::string(update::kPatchPackage));
    for (const fs::path& package : {full, patch}) {
        if (fs::exists(package))
            RequireSafeZip(package, args.Profile().AnsiCodepage());
    }
    CheckReport report;
    if (!fs::exists(patch))
        report.Warn(patch.string(),
                    "is missing: every fresh install fetches it and shows "
                    "\"更新失败：mod_tarn_patch.zip\" in red; --empty-patch "
                    "publishes an empty one");
    if (args.Flag("strict") && report.Finish(true) != 0)
        return 1;  // nothing published
    const std::string document = update::VersionDocument(
        folder, version, digest == "md5" ? update::DigestKind::kMd5 : update::DigestKind::kSha256);
    launcher::ReplaceFile(folder / update::kVersionDocument, {document});
    if (key) {
        const std::string path = (folder / update::kVersionDocument).string();
        // Standard output stays the document alone.
        std::cerr << SignedLine(path, SignFile(terms, path, *key)) << '\n';
    }
    std::cout << document;
    return args.Flag("strict") ? 0 : report.Finish(false);
}

const bool registered = RegisterCommand(
    {"packages publish",
     "DIR --version VERSION [--digest sha256|md5] [--empty-patch] [--strict] [--key NAME.key "
     "[--password-file FILE] [--release N] [--expires DATE|DAYS]]",
     "Checks the update packages in DIR and writes DIR/mod_tarn_version.txt, the version "
     "document launchers read, with each package's size and digest.",
     {{"DIR", "the folder holding mod_tarn_full.zip and mod_tarn_patch.zip"},
      {"--version VERSION", "the packages' version: digits and dots, e.g. 1.0.12"},
      {"--digest sha256|md5", "the digest to publish (default sha256; a release key needs it)"},
      {"--empty-patch", "publish an empty patch package when DIR has none"},
      {"--strict", "warnings count as errors (exit 1)"},
      {"--key NAME.key", "sign the version document with this secret key"},
      {"--password-file FILE", "read the key's password from FILE instead of the terminal"},
      ReleaseOptionHelp(),
      ExpiresOptionHelp()},
     RunPublish});

}  // namespace
}  // namespace launcherctl
