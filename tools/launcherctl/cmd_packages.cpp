// packages publish: writes the version document for a folder of packages, with their digests.
#include <filesystem>
#include <iostream>

#include "command.hpp"
#include "core/common/replace_file.hpp"
#include "core/update/upgrade_plan.hpp"
#include "core/update/version_document.hpp"
#include "release_signing.hpp"

namespace launcherctl {
namespace {

namespace update = launcher::update;

int RunPublish(const Args& args) {
    const std::filesystem::path folder = args.Positional(0, "package folder");
    if (!std::filesystem::is_directory(folder))
        throw UsageError(folder.string() + " is not a folder");
    const std::string version = args.RequireOption("version");
    const std::string digest = args.Option("digest").value_or("sha256");
    if (digest != "sha256" && digest != "md5")
        throw UsageError("--digest is sha256 or md5");
    const auto key_path = args.Option("key");
    if (key_path && digest != "sha256")
        throw UsageError("--key needs --digest sha256: launchers with a release key require it");
    const auto key = key_path ? std::optional(LoadSecretKey(args, *key_path)) : std::nullopt;
    const std::string document = update::VersionDocument(
        folder, version, digest == "md5" ? update::DigestKind::kMd5 : update::DigestKind::kSha256);
    launcher::ReplaceFile(folder / update::kVersionDocument, {document});
    if (key)
        SignFile(args, (folder / update::kVersionDocument).string(), *key);
    std::cout << document;
    return 0;
}

const bool registered = RegisterCommand(
    {"packages publish",
     "DIR --version VERSION [--digest sha256|md5] [--key NAME.key [--password-file FILE]]   "
     "(writes DIR/mod_tarn_version.txt for the packages in DIR, signed with --key)",
     RunPublish});

}  // namespace
}  // namespace launcherctl
