/*
 * Decides whether the running launcher is out of date and, if it is, fetches the replacement and
 * turns it into a plan for the script that swaps files after the launcher has ended.
 * PrepareSelfUpdate screens the catalogue record first: the address, the MD5 form, a safe file
 * name and, with release keys, the keyed refusal. It then builds an update item and a configured
 * tool. FetchAndPlan downloads, checks the sha256, unpacks, checks the entry names and the
 * launcher file's MD5, and records every source's sha256 for the script to check again.
 * FetchedFiles deletes what was fetched on every early return and keeps it only for a finished
 * plan.
 */
#include "core/update/self_update.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <system_error>
#include <vector>

#include "core/update/file_digest.hpp"
#include "core/trust/release_policy.hpp"
#include "core/update/release_checks.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

// Accepts exactly 32 hexadecimal digits in either letter case. A 31-digit value fails, as does one
// containing 'g' or an empty one.
bool IsDigestForm(std::string_view digest) {
    return digest.size() == 32 && std::all_of(digest.begin(), digest.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// What was fetched must not outlive a refused update.
struct FetchedFiles {
    fs::path temp_file;
    fs::path extract_folder;  // only for a package
    // Set only once a plan is returned. While it is false the destructor deletes both paths, so
    // each early return in FetchAndPlan cleans up without further code.
    bool keep = false;
    ~FetchedFiles() {
        if (keep)
            return;
        // The error_code overloads keep removal from throwing out of the destructor, and a path
        // that is already gone is simply skipped.
        std::error_code ignored;
        if (!temp_file.empty())
            fs::remove(temp_file, ignored);
        if (!extract_folder.empty())
            fs::remove_all(extract_folder, ignored);
    }
};

// Gives forward slashes on every platform, which is the separator IsSafePackageEntry splits on.
std::string Generic(const fs::path& path) {
    return path.generic_string();
}

// The source that becomes the launcher, when it carries the published digest.
bool LauncherIsVerified(const catalogue::TServerInfo& info, const std::vector<fs::path>& sources,
                        const std::vector<std::string>& names) {
    // names is read by the same index as sources, so it must be at least as long. Only the first
    // source whose name equals LoginVerFile is compared with the published MD5. When no name
    // matches, for example a package without the launcher file, the update is refused.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (names[i] != info.LoginVerFile)
            continue;
        const auto digest = FileDigestHex(sources[i], DigestKind::kMd5);
        return digest && SameDigest(*digest, info.LoginVerMD5);
    }
    return false;
}

// Each source's sha256 as it is now, for the swap script to check again; nothing when one
// cannot be read.
std::optional<std::vector<std::string>> Sha256Of(const std::vector<fs::path>& sources) {
    // These digests are taken before the plan is returned, so the script can refuse a file that
    // changes between this check and the swap.
    std::vector<std::string> digests;
    for (const fs::path& source : sources) {
        auto digest = FileDigestHex(source, DigestKind::kSha256);
        if (!digest)
            return std::nullopt;
        digests.push_back(std::move(*digest));
    }
    return digests;
}

// Each source's name relative to the launcher folder; nothing when a name is unsafe.
std::optional<std::vector<std::string>> DestinationNames(const TUpdateTool& tool,
                                                         const std::vector<fs::path>& sources) {
    std::vector<std::string> names;
    // A single file always takes the item's FileName, which PrepareSelfUpdate set to LoginVerFile,
    // whatever the fetched temp file is called.
    if (!tool.UpdateItem().Zip) {
        names.push_back(tool.UpdateItem().FileName);
        return names;
    }
    for (const fs::path& source : sources) {
        // Each unpacked path is made relative to the extraction folder, so ExtractPath/bin/a.dll
        // becomes "bin/a.dll". A path outside that folder starts with "..", fails the check, and
        // refuses the whole package.
        std::string name = Generic(source.lexically_relative(tool.ExtractPath()));
        if (!IsSafePackageEntry(name))
            return std::nullopt;
        names.push_back(std::move(name));
    }
    return names;
}

std::unique_ptr<TUpdateTool> ConfiguredTool(const SelfUpdateContext& context,
                                            const TUpdateItem& item) {
    std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item, context.services);
    if (!tool)
        return nullptr;
    tool->HomePath = context.home;
    tool->OnProgress = context.progress;
    // The callbacks capture context by reference, so the tool must not outlive it.
    tool->OnPrint = [&context](const TUpdateItem&, const std::string& text) {
        context.print(text, false);
    };
    // CheckNeedUpdate thus decides by NeedsSelfUpdate, comparing the running launcher's MD5 with
    // the item's Code.
    tool->OnCheckNeedUpdateEvent = [&context](const TUpdateItem& self, bool& need) {
        need = NeedsSelfUpdate(context.running, self.Code);
    };
    return tool;
}

std::optional<SelfUpdatePlan> FetchAndPlan(const SelfUpdateContext& context, TUpdateTool& tool) {
    const catalogue::TServerInfo& info = context.info;
    tool.DeleteTempFile = false;  // the script moves the fetched file; `fetched` cleans up
    // Only the temp file is tracked at first. The extraction folder is added once unpacking has
    // run.
    FetchedFiles fetched{tool.TempFileName(), {}};
    context.print("开始下载登陆器...", false);
    tool.Prepare();
    if (!tool.DoDownload()) {
        context.print("登陆器更新失败：" + info.LoginVerFile, true);
        return std::nullopt;
    }
    // With release keys the signed digest covers every byte fetched, the package included,
    // before anything of it is unpacked.
    if (const auto refused = FileRefusal(tool.TempFileName(), info.LoginVerSha256)) {
        context.print(RefusedLine(info.LoginVerFile, *refused), true);
        return std::nullopt;
    }
    std::vector<fs::path> sources;
    tool.ExtractFiles(sources);
    // From here a refusal below also deletes the unpacked files.
    if (info.LoginVerZip)
        fetched.extract_folder = tool.ExtractPath();
    const auto names = DestinationNames(tool, sources);
    if (!names) {
        context.print(RefusedLine(info.LoginVerFile, "the package holds a file outside the launcher folder"), true);
        return std::nullopt;
    }
    const auto digests = Sha256Of(sources);
    // Both conditions are evaluated before the plan is built. For a single file the one name is
    // LoginVerFile, so its MD5 is always checked.
    if (!LauncherIsVerified(info, sources, *names) || !digests) {
        context.print("登陆器更新失败：" + info.LoginVerFile, true);
        return std::nullopt;
    }
    SelfUpdatePlan plan;
    plan.script.sha256 = *digests;
    plan.temp_folder = tool.TempFileName().parent_path();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        plan.script.sources.push_back(sources[i].string());
        // home ends with a separator, so plain concatenation gives a full path: home "/opt/l/" and
        // name "bin/x" give "/opt/l/bin/x".
        plan.script.destinations.push_back(context.home + (*names)[i]);
    }
    plan.script.running = context.running.string();
    plan.script.old_launcher = context.home + context.running.filename().string();
    plan.script.start = context.home + info.LoginVerFile;
    // The script removes this folder only when it differs from the temp folder.
    plan.script.remove_folder = tool.ExtractPath().string();
    context.print("登陆器更新完成，请重新打开登陆器", false);
    if (info.LoginVerZip) {
        fetched.temp_file.clear();  // the unpacked files are moved; the package goes now
        std::error_code ignored;
        fs::remove(tool.TempFileName(), ignored);
    }
    // From here the fetched files belong to the script, which moves them into place.
    fetched.keep = true;
    return plan;
}

}  // namespace

// A launcher whose MD5 cannot be computed counts as out of date, so it is updated rather than
// skipped.
bool NeedsSelfUpdate(const fs::path& launcher, std::string_view digest) {
    if (!IsDigestForm(digest))
        return false;
    const auto own = FileDigestHex(launcher, DigestKind::kMd5);
    return !own || !SameDigest(*own, digest);
}

// The checks run cheapest first. A missing address or a malformed MD5 ends silently before
// anything is printed, and an unsafe file name is refused before it can reach a script.
std::optional<SelfUpdatePlan> PrepareSelfUpdate(const SelfUpdateContext& context) {
    const catalogue::TServerInfo& info = context.info;
    if (info.LoginVerURL.empty() || !IsDigestForm(info.LoginVerMD5))
        return std::nullopt;
    context.print("检查登陆器版本...", false);
    if (!IsSafeScriptName(info.LoginVerFile)) {
        context.print("登陆器更新失败：" + info.LoginVerFile, true);
        return std::nullopt;
    }
    if (trust::ReleaseKeysRequired()) {
        if (const auto refused = KeyedLauncherRefusal(info)) {
            context.print(RefusedLine(info.LoginVerFile, *refused), true);
            return std::nullopt;
        }
    }
    TUpdateItem item;
    item.Url = info.LoginVerURL;
    item.Zip = info.LoginVerZip;
    item.DownKind = info.LoginVerKind;
    item.Path = "\\";
    item.FileName = info.LoginVerFile;
    item.Code = info.LoginVerMD5;
    item.Size = info.LoginVerSize;
    // Any std::exception from building or running the tool ends in the same red line as a failed
    // download instead of reaching the caller.
    try {
        std::unique_ptr<TUpdateTool> tool = ConfiguredTool(context, item);
        if (!tool || !tool->CheckNeedUpdate())
            return std::nullopt;
        return FetchAndPlan(context, *tool);
    } catch (const std::exception&) {
        context.print("登陆器更新失败：" + info.LoginVerFile, true);
        return std::nullopt;
    }
}

}  // namespace launcher::update
