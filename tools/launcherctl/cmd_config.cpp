// pack and inspect: the configuration appended to a launcher file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "check_report.hpp"
#include "command.hpp"
#include "core/common/replace_file.hpp"
#include "core/config/appended_config.hpp"
#include "core/profile/embedded.hpp"
#include "core/trust/minisign.hpp"
#include "core/trust/release_keys.hpp"
#include "pack_base.hpp"
#include "pack_config.hpp"
#include "pack_release_keys.hpp"
#include "signature_claims.hpp"
#include "skin_source.hpp"

namespace launcherctl {

namespace {

namespace trust = launcher::trust;
using launcher::config::ConfigKeys;
using launcher::config::RecordNumberField;
using launcher::config::RecordTextField;
using launcher::config::TExecutableStructure;

// Head and tail are passed as two parts of one replacement, so the output holds the program
// followed by the appended area; the tail is viewed as characters, not converted.
void WriteFile(const std::string& path, const std::string& head, launcher::ByteView tail) {
    launcher::ReplaceFile(
        path, {head, std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size())});
}

// The base's mode bits, read before the output may replace it (packing in place).
std::filesystem::perms OutputPermissions(const std::string& base_path) {
    // std::filesystem::status follows symlinks, so these are the target's bits; reading them
    // before the write matters because OUT may be the base file itself.
    const auto perms = std::filesystem::status(base_path).permissions();
    // Owner execute is always added, so a base with mode 0644 gives an output with 0744 and the
    // packed launcher can be run.
    return perms | std::filesystem::perms::owner_exec;
}

// A skin given with --skin must be one the launcher can read with this profile (unless --force);
// its findings join the others.
launcher::Bytes GivenSkin(const Args& args, CheckReport& findings) {
    // Only reached when --skin was given, so the option is present here.
    const std::string path = args.RequireOption("skin");
    const launcher::Bytes block = launcher::ToBytes(ReadFile(path));
    std::optional<launcher::skin::Object> root;
    try {
        root = ReadCompiledSkin(path, block, args);
    } catch (const launcher::FormatError& error) {
        // Without --force a skin that cannot be read stops the pack; with it the block is packed
        // as read and no findings are reported for it.
        if (!args.Flag("force"))
            throw;
        // Operators and tests may ship a damaged skin on purpose, to see the built-in window.
        std::cerr << "launcherctl pack: warning: " << error.what() << " (packed with --force)\n";
        return block;
    }
    // A readable skin joins its findings to the shared report, which Pack's Finish later weighs
    // under --strict.
    ReportSkinFindings({std::move(*root), std::nullopt, {}}, path, nullptr, findings);
    return block;
}

// --skin FILE, none with --no-skin, else the skin a packed launcher already carries.
launcher::Bytes SkinToPack(const Args& args, const PackBase& base, CheckReport& findings) {
    // Both options at once are refused before any file is read.
    if (args.Option("skin") && args.Flag("no-skin"))
        throw UsageError("--skin and --no-skin exclude each other");
    if (args.Option("skin"))
        return GivenSkin(args, findings);
    // An empty result means no skin is packed; a plain, never packed program has no skin to keep.
    if (args.Flag("no-skin") || !base.was_packed)
        return {};
    // A packed base keeps its own skin by default; the notice is printed only when that skin is
    // non-empty.
    launcher::Bytes kept = ReadPackedContents(base, args.Profile()).skin;
    if (!kept.empty())
        std::cerr << "launcherctl pack: keeping the skin " << base.path << " carries ("
                  << kept.size() << " bytes); --skin FILE replaces it, --no-skin drops it\n";
    return kept;
}

// A launcher built with the public development profile has published secrets.
std::optional<std::string> DevelopmentProfileNotice(const std::string& program) {
    // The notice is returned only when the program's fingerprint equals the development profile's;
    // any other fingerprint gives nullopt.
    if (launcher::profile::FindProgramFingerprint(program) !=
        launcher::profile::DevelopmentProfileFingerprint())
        return std::nullopt;
    return std::string(launcher::profile::kDevelopmentProfileNotice) +
           " (its passwords and keys are known to all; build the launcher with your own "
           "profile: -DLAUNCHER_PROFILE=FILE)";
}

// Every check (the development profile notice, the configuration and the skin) is finished before
// any key or output work, so a failing --strict run writes nothing.
int Pack(const Args& args) {
    const std::string base_path = args.RequireOption("launcher");
    const std::string out_path = args.RequireOption("output");
    const std::string config_path = args.RequireOption("config");
    const PackBase base = ReadPackBase(base_path, args.Flag("force"), args.Profile());
    CheckReport findings;
    if (const auto notice = DevelopmentProfileNotice(base.image))
        findings.Warn(base_path, *notice);
    const TExecutableStructure record = ReadPackConfig(ReadFile(config_path), config_path,
                                                       args.Profile().AnsiCodepage(), findings);
    const launcher::Bytes skin = SkinToPack(args, base, findings);
    // A non-zero result under --strict means findings were found; the throw happens before the
    // output file is touched.
    if (findings.Finish(args.Flag("strict")) != 0)
        throw launcher::FormatError("--strict packs nothing with findings");
    const ConfigKeys keys = ConfigKeys::FromProfile(args.Profile());
    const auto release_keys = PackReleaseKeys(args, base_path, keys);
    // The area is built for a file whose program part is base.image, whose size is passed as a
    // 64-bit value; the release keys go in as a block built with the same profile keys.
    const launcher::Bytes area = launcher::config::BuildConfigArea(
        record, skin, static_cast<std::int64_t>(base.image.size()), keys,
        launcher::trust::BuildReleaseKeysBlock(release_keys, keys));
    if (base.was_packed)
        std::cerr << "launcherctl pack: " << base_path
                  << " is a packed launcher: its record and trailer are replaced\n";
    // The mode is taken before WriteFile because packing in place replaces the base file that
    // holds it.
    const auto perms = OutputPermissions(base_path);
    WriteFile(out_path, base.image, area);
    // The mode is set after the write, on the new file that ReplaceFile left.
    std::filesystem::permissions(out_path, perms);
    // The printed size is the program part plus the appended area, e.g. 900000 + 4096 prints
    // 904096 bytes.
    std::cout << "packed " << out_path << " (" << base.image.size() + area.size() << " bytes)\n";
    return 0;
}

// A packed launcher's record as JSON on standard output; whether it requires signed documents
// beside it, on standard error.
int InspectLauncher(const std::string& path, const std::string& program, const Args& args) {
    // The profile check comes first, so a launcher built for another profile is refused before its
    // record is read.
    RequireProfile(path, program, args.Profile());
    const launcher::config::DiskFileBytes file(path);
    const ConfigKeys keys = ConfigKeys::FromProfile(args.Profile());
    const TExecutableStructure record = launcher::config::ReadExecutableStructure(file, keys);
    // ordered_json keeps insertion order, so the output lists text fields, then number fields,
    // then TailLength and ReleaseKeys, in the order of the field tables.
    nlohmann::ordered_json out;
    for (const RecordTextField& field : launcher::config::RecordTextFields()) {
        // Each table entry pairs a JSON name with a member pointer, so adding a record field to
        // the table adds it here without editing this loop.
        out[std::string(field.name)] = record.*field.member;
    }
    for (const RecordNumberField& field : launcher::config::RecordNumberFields()) {
        out[std::string(field.name)] = record.*field.member;
    }
    out["TailLength"] = launcher::config::FindConfigTail(file);
    out["ReleaseKeys"] = ReleaseKeyIds(file, keys);
    // The replace handler substitutes invalid UTF-8 in record text instead of throwing, so a
    // record with bytes in the profile's code page still prints.
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (const auto notice = DevelopmentProfileNotice(program))
        std::cerr << "launcherctl inspect: " << path << ": " << *notice << '\n';
    // The warning goes to standard error, so standard output stays pure JSON for scripts.
    if (out["ReleaseKeys"].empty())
        std::cerr << "launcherctl inspect: " << path
                  << " carries no release key: it accepts unsigned documents\n";
    return 0;
}

// What a signature claims, read without a key: the operator sees what was published.
int InspectSignature(const std::string& signature_path, const std::string& document_name) {
    // The statement is parsed without any key; the output says plainly that the signature is not
    // checked here.
    const auto statement = trust::ReadSignatureStatement(ReadFile(signature_path));
    if (!statement)
        throw launcher::FormatError(signature_path + " is no minisign signature");
    std::cout << "signature " << signature_path
              << " (not checked here: 'launcherctl verify' checks it)\nkey ID "
              << trust::KeyIdText(statement->key_id)
              << "\ntrusted comment: " << statement->trusted_comment << '\n'
              << ClaimsReport(trust::ParseTrustedComment(statement->trusted_comment),
                              NowSeconds(), document_name);
    return 0;
}

// A .minisig file, a packed launcher, or a document with its .minisig beside it.
int Inspect(const Args& args) {
    const std::string path = args.Positional(0, "FILE");
    const std::string text = ReadFile(path);
    const std::string name = std::filesystem::path(path).filename().string();
    // Signature text is recognised first; for a name ending in ".minisig" the document name is the
    // name without those 8 characters, e.g. "mods.json.minisig" gives "mods.json", otherwise it is
    // empty.
    if (trust::ReadSignatureStatement(text))
        return InspectSignature(path, name.ends_with(".minisig")
                                          ? name.substr(0, name.size() - 8)
                                          : std::string());
    // Anything else is tried as a packed launcher; only NotConfiguredError with a FILE.minisig
    // beside it turns into a signature inspection, and every other error propagates.
    try {
        return InspectLauncher(path, text, args);
    } catch (const launcher::config::NotConfiguredError&) {
        if (!std::filesystem::exists(path + ".minisig"))
            throw;
        return InspectSignature(path + ".minisig", name);
    }
}

// One statement each: chained with &&, GCC warns about the temporaries of the commands
// it would skip.
const bool registered = [] {
    // Registered at static initialisation, like the cipher commands; the lambda's result only
    // forces it to run.
    RegisterCommand(
        {"pack",
         "--launcher BIN --config CONFIG.json [--skin SKIN.bin | --no-skin] -o OUT [--force] "
         "[--strict] [--release-key CURRENT.pub[,NEXT.pub] | --no-release-key]",
         "Appends the operator's enciphered configuration, skin and release keys to a launcher "
         "program, giving the launcher players run. The same inputs give the same bytes.",
         {{"--launcher BIN",
           "the launcher program, or a packed launcher whose skin and release "
           "keys are kept unless told otherwise"},
          {"--config CONFIG.json", "the configuration to pack"},
          {"--skin SKIN.bin", "a compiled skin (see 'skin compile'); it is checked first"},
          {"--no-skin", "pack without a skin (the built-in layout), dropping a kept one"},
          {"-o OUT", "the packed launcher to write"},
          {"--force", "take any program as BIN, and a skin that cannot be read, with a warning"},
          {"--strict",
           "every finding (configuration, skin, a launcher built with the development profile) "
           "is an error: nothing is packed"},
          {"--release-key CURRENT.pub[,NEXT.pub]",
           "the public keys catalogue documents and packages must be signed with"},
          {"--no-release-key", "drop kept release keys: nothing needs to be signed"}},
         Pack});
    RegisterCommand(
        {"inspect",
         "FILE",
         "Prints a packed launcher's configuration, appended length and release keys as JSON "
         "(and says when it accepts unsigned documents); for a signature, or a document with "
         "one beside it, the release, role and expiry the signature names.",
         {{"FILE", "a packed launcher, a FILE.minisig, or a signed document"}},
         Inspect});
    return true;
}();

}  // namespace

}  // namespace launcherctl
