/*
 * Brings one update item up to date in a fixed order: a path check, the need test, the release-key
 * check, the transfer into a temporary file, the SHA-256 check, and finally the installation. The
 * kind-specific subclasses supply only DoDownload, which in the HTTP and FTP tools calls Transfer,
 * and Transfer reports its outcome through MarkDownloaded. Setup installs either the single file
 * or every file unpacked from the package. The temporary file and any extraction folder belong to
 * the tool, and its destructor removes them unless ownership was handed off.
 */
#include "core/update/update_tool.hpp"

#include <algorithm>
#include <limits>
#include <system_error>

#include "core/common/error.hpp"
#include "core/common/replace_file.hpp"
#include "core/update/album_tool.hpp"
#include "core/update/file_digest.hpp"
#include "core/trust/release_policy.hpp"
#include "core/update/release_checks.hpp"
#include "core/update/share_tools.hpp"
#include "core/update/update_path.hpp"

namespace launcher::update {

namespace fs = std::filesystem;
using catalogue::TupDownKind;

namespace {

// The bars and callbacks take 32-bit numbers; larger files saturate instead of turning
// negative.
std::int32_t Clamp32(std::int64_t value) {
    // Example: a 3 GiB total (3221225472) is reported as 2147483647, and a negative value is
    // reported as 0.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::unique_ptr<TUpdateTool> TUpdateTool::CreateTool(const TUpdateItem& item,
                                                     ToolServices& services) {
    switch (item.DownKind) {
        case TupDownKind::dkHttp:
            return std::make_unique<THttpUpdateTool>(item, services);
        case TupDownKind::dkFtp:
            return std::make_unique<TFtpUpdateTool>(item, services);
        case TupDownKind::dkBAIDUNetDisk:
            return std::make_unique<TBAIDUStoreUpdateTool>(item, services);
        case TupDownKind::dt360NetDisk:
            return std::make_unique<T360StoreUpdateTool>(item, services);
        case TupDownKind::dkAlbum:
            return std::make_unique<TAlbumUpdateTool>(item, services);
        default:
            return nullptr;
    }
}

TUpdateTool::TUpdateTool(const TUpdateItem& item, ToolServices& services)
    : item_(item), services_(services), temp_(services.NewTempFile()) {}

TUpdateTool::~TUpdateTool() {
    std::error_code ignored;
    // Still set only when Setup threw after unpacking, or before it cleared the flag.
    if (extract_pending_)
        fs::remove_all(extract_, ignored);
    if (DeleteTempFile && !temp_.empty())
        fs::remove(temp_, ignored);
}

std::string TUpdateTool::FullPath() const {
    return update::FullPath(HomePath, ResourcePath, item_.Path);
}

std::string TUpdateTool::FullName() const {
    return FullPath() + item_.FileName;
}

void TUpdateTool::Print(const std::string& text) {
    if (OnPrint)
        OnPrint(item_, text);
}

void TUpdateTool::PrintError(const std::string& text) {
    if (OnError)
        OnError(item_, text);
    else
        Print(text);
}

bool TUpdateTool::CheckNeedUpdate() {
    if (OnCheckNeedUpdateEvent) {
        bool need = false;
        OnCheckNeedUpdateEvent(item_, need);
        // The hook's answer replaces both the worked-out answer and the built-in test, and it is
        // also what NeededUpdate later reports.
        return needed_ = need;
    }
    Print("正在检查：" + item_.FileName);
    std::optional<NeedAnswer> answer = need_source_ ? need_source_() : std::nullopt;
    if (!answer)
        answer = TestNeed(FullName(), item_.Code, [this] { return Cancel && Cancel->load(); });
    return needed_ = answer == NeedAnswer::kNeeded;
}

bool TUpdateTool::Download() {
    // Item paths come from a downloaded document: they must not reach outside the home folder.
    if (!IsInsideFolder(HomePath, FullName()) || item_.FileName.empty()) {
        PrintError("更新失败：" + item_.FileName);
        return false;
    }
    // An item already up to date counts as installed.
    if (!CheckNeedUpdate())
        return true;
    if (trust::ReleaseKeysRequired()) {
        // When release keys are required, refused items stop here, before any transfer.
        if (const auto refused = KeyedItemRefusal(item_)) {
            PrintError(RefusedLine(item_.FileName, *refused));
            return false;
        }
    }
    Print("正在更新：" + item_.FileName);
    Prepare();
    bool installed = false;
    if (DoDownload()) {
        // A refused SHA-256 returns at once, and the generic failure line below is never printed.
        if (const auto refused = FileRefusal(temp_, item_.Sha256)) {
            PrintError(RefusedLine(item_.FileName, *refused));
            return false;
        }
        try {
            Setup();
            installed = true;
        } catch (const std::exception&) {
        }
    }
    if (installed)
        Print("更新完成：" + item_.FileName);
    else
        PrintError(last_error_.empty() ? "更新失败：" + item_.FileName
                                       : RefusedLine(item_.FileName, last_error_));
    return installed;
}

bool TUpdateTool::Transfer(const std::string& url, FetchScheme scheme) {
    // Reset first so Size() reports nothing stale when the fetch never reports progress.
    all_size_ = 0;
    // The limit depends on the item's published size and kUnsignedFileCap.
    const std::int64_t limit = TransferLimit(item_.Size, kUnsignedFileCap);
    const std::string error = services_.Fetch(
        url, scheme, temp_,
        [this](std::int64_t done, std::int64_t total) {
            all_size_ = std::max<std::int64_t>(total, 0);
            if (OnProgress)
                OnProgress(item_, Clamp32(all_size_), Clamp32(done));
        },
        limit);
    // Past the signed size the server is not serving what was signed: say so.
    if (item_.Size > 0 && error == kOverLimitError)
        last_error_ = "larger than the " + std::to_string(item_.Size) + " bytes published for it";
    return MarkDownloaded(error.empty());
}

bool TUpdateTool::MarkDownloaded(bool complete) {
    std::error_code size_error;
    const auto size = fs::file_size(temp_, size_error);
    // A complete transfer that left an empty file, or a file whose size cannot be read, still
    // counts as failed.
    file_is_ok_ = complete && !size_error && size > 0;
    return file_is_ok_;
}

void TUpdateTool::ExtractPackage() {
    // The folder name is stored and marked pending before unpacking, so a partial extraction is
    // still removed later.
    extract_ = services_.NewTempFolderName();
    extract_pending_ = true;
    const UnpackOutcome outcome = services_.Unpack(temp_, extract_);
    // Refused entries are only warned about. The package still installs from the entries that were
    // written.
    for (const std::string& entry : outcome.refused) {
        if (OnWarning)
            OnWarning(item_, "已跳过不安全的文件：" + entry);
    }
    if (!outcome.ok)
        throw IoError(item_.FileName + ": " + outcome.error);
    if (outcome.written.empty())
        throw IoError(item_.FileName + ": the package holds no file");
    file_list_ = outcome.written;
}

void TUpdateTool::VerifyCode(const fs::path& file) const {
    // With no Code, the content is not compared at all.
    if (item_.Code.empty())
        return;
    const auto digest = FileDigestHex(file, DigestKind::kMd5);
    if (!digest || !SameDigest(*digest, item_.Code))
        throw IoError(item_.FileName + ": the download differs from its Code");
}

void TUpdateTool::Setup() {
    std::error_code error;
    // Returns without error when nothing usable arrived, so a direct call after a failed transfer
    // installs nothing.
    if (!file_is_ok_ || !fs::exists(temp_, error))
        return;
    const fs::path folder = FullPath();
    fs::create_directories(folder);
    if (!item_.Zip) {
        VerifyCode(temp_);
        if (!CopyFileReplacing(temp_, folder / item_.FileName))
            throw IoError("cannot install " + FullName());
        return;
    }
    ExtractPackage();
    // For a package, only the unpacked file named like the item is checked against Code. The other
    // entries are installed unchecked.
    VerifyCode(extract_ / item_.FileName);
    for (const std::string& name : file_list_) {
        fs::create_directories((folder / name).parent_path());
        if (!CopyFileReplacing(extract_ / name, folder / name))
            throw IoError("cannot install " + (folder / name).string());
        // Each copied entry is removed at once. If a later copy throws, the rest are left for the
        // destructor's remove_all.
        fs::remove(extract_ / name, error);
    }
    fs::remove_all(extract_, error);
    extract_pending_ = false;
}

void TUpdateTool::ExtractFiles(std::vector<fs::path>& list) {
    if (!item_.Zip) {
        // For a plain file the temporary file itself is the result, and its parent folder stands
        // as the extraction path.
        extract_ = temp_.parent_path();
        list.push_back(temp_);
        return;
    }
    ExtractPackage();
    extract_pending_ = false;  // the caller takes the folder over
    for (const std::string& name : file_list_)
        list.push_back(extract_ / name);
}

void TUpdateTool::DeleteFile() {
    std::error_code error;
    if (temp_.empty() || !fs::exists(temp_, error))
        return;
    // Only a file that exists and cannot be removed throws. A missing file is not an error.
    if (!fs::remove(temp_, error) || error)
        throw IoError("cannot delete " + temp_.string());
}

}  // namespace launcher::update
