// packages publish: writes the version document for a folder of packages, with their digests,
// after making sure the launcher can use what it publishes.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "check_report.hpp"
#include "command.hpp"
#include "core/common/error.hpp"
#include "core/common/replace_file.hpp"
#include "core/update/upgrade_plan.hpp"
#include "core/update/version_check.hpp"
#include "core/update/version_document.hpp"
#include "platform/archive/archive.hpp"
#include "platform/archive/entry_path.hpp"
#include "release_publish.hpp"
#include "release_signing.hpp"
#include "signature_claims.hpp"

namespace launcherctl {
namespace {

namespace fs = std::filesystem;
namespace update = launcher::update;

// The launcher compares versions part by part as whole numbers.
bool IsComparableVersion(const std::string& version) {
    // Refuses empty text, a leading or trailing dot and an empty part, so every part between dots
    // holds a number: "1.2.9" passes, while "1..2", ".1" and "1." fail here.
    if (version.empty() || version.front() == '.' || version.back() == '.' ||
        version.find("..") != std::string::npos)
        return false;
    // Only digits and dots may remain, so "1.2a" or "v1" fails; the cast keeps isdigit defined for
    // bytes above 127.
    return std::all_of(version.begin(), version.end(), [](char c) {
        return c == '.' || std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// A ZIP whose every entry unpacks inside the client folder; throws otherwise.
void RequireSafeZip(const fs::path& package, const std::string& codepage) {
    // A file shorter than four bytes leaves the unread bytes zero, so it fails the signature test
    // below.
    std::string head(4, '\0');
    std::ifstream(package, std::ios::binary).read(head.data(), 4);
    // Takes the local file header signature that starts a ZIP with entries, and the
    // end-of-central-directory signature that starts an empty ZIP, such as the one WriteEmptyZip
    // writes.
    if (head != std::string("PK\3\4", 4) && head != std::string("PK\5\6", 4))
        throw launcher::FormatError(package.string() + " is not a ZIP file");
    // Entry names are read with the code page the caller passes, which CheckPackages takes from
    // the profile.
    for (const auto& entry : launcher::platform::ListArchive(package, codepage)) {
        if (!launcher::platform::SafeEntryPath(entry.name))
            throw launcher::FormatError(package.string() + ": entry \"" + entry.name +
                                        "\" is absolute or has a \"..\" part; the launcher "
                                        "would skip it");
        // Only entries that carry a link target get this second test, made against the entry's own
        // name.
        if (entry.link_target &&
            !launcher::platform::LinkStaysInside(entry.name, *entry.link_target))
            throw launcher::FormatError(package.string() + ": entry \"" + entry.name +
                                        "\" is a link to \"" + *entry.link_target +
                                        "\", outside the client folder");
    }
}

// The version of the document published in `folder` before, if there is one with a version.
std::optional<std::string> PublishedVersion(const fs::path& folder) {
    const fs::path document = folder / update::kVersionDocument;
    if (!fs::exists(document))
        return std::nullopt;
    // Parsing without exceptions turns a malformed file into a discarded value, which is not an
    // object, so a damaged earlier document yields no version and does not stop the publish.
    const auto json = nlohmann::json::parse(ReadFile(document.string()), nullptr, false);
    if (!json.is_object() || !json.contains("version") || !json["version"].is_string())
        return std::nullopt;
    return json["version"].get<std::string>();
}

// Launchers that have the published version never install a lower one over it.
void RequireNotLower(const fs::path& folder, const std::string& version) {
    // With no earlier document, or one without a string version, there is nothing to compare and
    // any version passes.
    const auto published = PublishedVersion(folder);
    if (published && update::IsOlderVersion(version, *published))
        throw launcher::FormatError((folder / update::kVersionDocument).string() +
                                    " already publishes version " + *published + ", higher than " +
                                    version);
}

// Puts back what a publish wrote when a later step fails, so a failed publish leaves the folder
// as it found it.
class PublishRollback {
  public:
    // Copying is refused, so only one object restores the document and removes the created files.
    PublishRollback(const PublishRollback&) = delete;
    PublishRollback& operator=(const PublishRollback&) = delete;
    // Reads the current document before anything is written, which is why RunPublish builds this
    // object ahead of the empty patch and the new document; with no earlier document old_document_
    // stays empty and a rollback deletes the file instead.
    explicit PublishRollback(fs::path document) : document_(std::move(document)) {
        if (fs::exists(document_))
            old_document_ = ReadFile(document_.string());
    }
    // Runs on every exit from RunPublish's scope. Unless Done was called, it removes the created
    // files first and then restores or deletes the document. Errors are swallowed, because a
    // destructor that throws during unwinding would end the program.
    ~PublishRollback() {
        if (done_)
            return;
        std::error_code ignored;
        for (const fs::path& file : created_)
            fs::remove(file, ignored);
        try {
            if (old_document_)
                launcher::ReplaceFile(document_, {*old_document_});
            else
                fs::remove(document_, ignored);
        } catch (const std::exception&) {
            // The first failure is the one reported.
        }
    }
    // Records a file this publish made where none existed, so that a rollback removes it.
    void Created(fs::path file) { created_.push_back(std::move(file)); }
    // Called once every step has succeeded; after it the destructor leaves the folder as written.
    void Done() { done_ = true; }

  private:
    fs::path document_;
    // The document's content before the publish, or empty when the folder had no document.
    std::optional<std::string> old_document_;
    std::vector<fs::path> created_;
    bool done_ = false;
};

// The end-of-central-directory record alone: a ZIP with no entries.
void WriteEmptyZip(const fs::path& file) {
    // Four signature bytes plus eighteen zero bytes give the 22-byte record: zero disk numbers,
    // zero entries, zero central directory size and offset, and no comment.
    launcher::ReplaceFile(file, {std::string("PK\5\6", 4) + std::string(18, '\0')});
}

// Refuses any text IsComparableVersion rejects, before anything is checked or written.
std::string RequireVersion(const Args& args) {
    const std::string version = args.RequireOption("version");
    if (!IsComparableVersion(version))
        throw UsageError(
            "--version takes digits and dots only (1.2.9): the launcher compares "
            "versions part by part as numbers");
    return version;
}

// The packages in `folder` as the launcher needs them; throws for what it cannot use.
void CheckPackages(const Args& args, const fs::path& folder, CheckReport& report) {
    const fs::path full = folder / update::kFullPackage;
    const fs::path patch = folder / update::kPatchPackage;
    // A missing full package is an error unless --patch-only is given.
    if (!fs::exists(full) && !args.Flag("patch-only"))
        throw launcher::FormatError(
            folder.string() + " holds no " + std::string(update::kFullPackage) +
            ": every fresh install downloads it (--patch-only publishes the patch alone)");
    // Even with --patch-only, a folder holding neither package has nothing to publish.
    if (!fs::exists(full) && !fs::exists(patch))
        throw launcher::FormatError(folder.string() + " holds no " +
                                    std::string(update::kPatchPackage));
    // Each package present is opened and its entries listed, so an unreadable or unsafe archive
    // stops the publish before any write.
    for (const fs::path& package : {full, patch}) {
        if (fs::exists(package))
            RequireSafeZip(package, args.Profile().AnsiCodepage());
    }
    // A missing patch is only a warning, and not even that with --empty-patch, because RunPublish
    // writes an empty patch later; under --strict the warning still stops the publish.
    if (!fs::exists(patch) && !args.Flag("empty-patch"))
        report.Warn(patch.string(),
                    "is missing: every fresh install fetches it and shows "
                    "\"更新失败：mod_tarn_patch.zip\" in red; --empty-patch "
                    "publishes an empty one");
}

// With --manifest, the release manifest of that client beside the packages, of the same version:
// old launchers take the packages, new ones the manifest, from one publication. --release, when
// given, is the manifest's too; without it the manifest's own numbering goes on.
std::optional<ReleaseInput> ManifestRelease(const Args& args, const fs::path& folder,
                                            const std::string& version,
                                            const SigningTerms& terms) {
    // Without --manifest only the packages are published, and --mirror has nowhere to go, so it is
    // refused.
    if (!args.Option("manifest")) {
        if (args.Option("mirror"))
            throw UsageError("--mirror goes with --manifest: only the manifest lists mirrors");
        return std::nullopt;
    }
    ReleaseInput input;
    input.client = args.RequireOption("manifest");
    input.out = folder;
    input.version = version;
    input.mirrors = MirrorOptions(args);
    // input.release takes the number ReadSigningTerms already parsed from --release; when the
    // option is absent the field stays unset.
    if (args.Option("release"))
        input.release = terms.release;
    // The client and output folders are checked here, which RunPublish does before CheckPackages
    // and before any file is written.
    RequireReleaseFolders(input);
    return input;
}

int RunPublish(const Args& args) {
    const fs::path folder = args.Positional(0, "DIR");
    if (!fs::is_directory(folder))
        throw UsageError(folder.string() + " is not a folder");
    const std::string version = RequireVersion(args);
    // Without --digest the document carries sha256 digests; only sha256 and md5 are accepted.
    const std::string digest = args.Option("digest").value_or("sha256");
    if (digest != "sha256" && digest != "md5")
        throw UsageError("--digest takes sha256 or md5");
    const auto key_path = args.Option("key");
    if (key_path && digest != "sha256")
        throw UsageError("--key needs --digest sha256: launchers with a release key require it");
    // --release and --expires are refused without --key, so with --manifest an explicit release
    // number also needs a key.
    if (!key_path && (args.Option("release") || args.Option("expires")))
        throw UsageError("--release and --expires go with --key");
    // Signing terms are read even without a key, because ManifestRelease takes the release number
    // from them.
    const SigningTerms terms = ReadSigningTerms(args, NowSeconds());
    const auto release = ManifestRelease(args, folder, version, terms);
    // The key and its password are loaded before any check or write, so a key that cannot be
    // loaded leaves the folder untouched.
    const auto key = key_path ? std::optional(LoadSecretKey(args, *key_path)) : std::nullopt;
    CheckReport report;
    // The checks throw before the rollback object exists, so a refusal writes nothing.
    CheckPackages(args, folder, report);
    RequireNotLower(folder, version);
    // Under --strict, Finish(true) treats the missing-patch warning as an error, and the command
    // returns 1 before any write.
    if (args.Flag("strict") && report.Finish(true) != 0)
        return 1;  // nothing published
    const fs::path document_path = folder / update::kVersionDocument;
    // Built before the first write so that it captures the old document; from here any exception
    // unwinds through its destructor and undoes the empty patch and the document.
    PublishRollback rollback(document_path);
    // The empty patch is written only where no patch exists, and it is recorded so that a failure
    // removes it but never a patch the operator supplied.
    if (const fs::path patch = folder / update::kPatchPackage;
        args.Flag("empty-patch") && !fs::exists(patch)) {
        WriteEmptyZip(patch);
        rollback.Created(patch);
    }
    // Built after the empty patch exists, so VersionDocument finds that patch in the folder beside
    // the full package.
    const std::string document = update::VersionDocument(
        folder, version, digest == "md5" ? update::DigestKind::kMd5 : update::DigestKind::kSha256);
    // If signing or the manifest fails after this write, the rollback puts the previous document
    // back or deletes this one.
    launcher::ReplaceFile(document_path, {document});
    if (key) {
        // Standard output stays the document alone.
        std::cerr << SignedLine(document_path.string(),
                                SignFile(terms, document_path.string(), *key))
                  << '\n';
    }
    // The manifest is signed with the same key when one is given, and its output also goes to
    // standard error.
    if (release)
        PublishRelease(*release, key ? &*key : nullptr, terms, std::cerr);
    // Every step succeeded, so the written files stay.
    rollback.Done();
    std::cout << document;
    // With --strict the report was already finished above without findings, so the result is 0;
    // otherwise the warnings are printed now, after publishing, and decide the exit status.
    return args.Flag("strict") ? 0 : report.Finish(false);
}

// Registers the command during static initialisation; the bool exists only to run RegisterCommand.
const bool registered = RegisterCommand(
    {"packages publish",
     "DIR --version VERSION [--digest sha256|md5] [--empty-patch] [--patch-only] "
     "[--manifest CLIENT_DIR [--mirror URL[=PRIORITY]]...] [--strict] [--key NAME.key "
     "[--password-file FILE] [--release N] [--expires DATE|DAYS]]",
     "Checks the update packages in DIR and writes DIR/mod_tarn_version.txt, the version "
     "document launchers read, with each package's size and digest. With --manifest, also "
     "writes the release manifest of a client folder and its files into DIR, as release make "
     "does, so old and new launchers are served from one publication.",
     {{"DIR", "the folder holding mod_tarn.zip (the full package) and mod_tarn_patch.zip"},
      {"--version VERSION", "the packages' version: digits and dots, e.g. 1.0.12"},
      {"--digest sha256|md5", "the digest to publish (default sha256; a release key needs it)"},
      {"--empty-patch", "publish an empty patch package when DIR has none"},
      {"--patch-only", "publish without mod_tarn.zip (fresh installs then fail to update)"},
      {"--manifest CLIENT_DIR",
       "also publish this client folder as a release manifest of the same version "
       "(DIR/mod_tarn_manifest.json, DIR/mod_tarn_files/); its release is --release when given, "
       "else the previous one plus one when anything changed"},
      MirrorOptionHelp(),
      {"--strict", "warnings count as errors (exit 1)"},
      {"--key NAME.key", "sign the version document, and the manifest, with this secret key"},
      {"--password-file FILE", "read the key's password from FILE instead of the terminal"},
      ReleaseOptionHelp(),
      ExpiresOptionHelp()},
     RunPublish});

}  // namespace
}  // namespace launcherctl
