#pragma once
// TUpdateTool: brings one update item up to date. It decides whether the local copy must be
// replaced, fetches the new content into a temporary file and installs it as a plain file or by
// unpacking a RAR package. Runs on the caller's thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/update_item.hpp"
#include "core/update/file_digest.hpp"
#include "core/update/tool_services.hpp"

namespace launcher::update {

using catalogue::TUpdateItem;

using TPrintEvent = std::function<void(const TUpdateItem&, const std::string&)>;
using TProgressEvent = std::function<void(const TUpdateItem&, std::int32_t all, std::int32_t pos)>;
using TCheckNeedUpdateEvent = std::function<void(const TUpdateItem&, bool& need)>;

class TUpdateTool {
  public:
    // The tool for the item's kind; nothing for unknown values. Throws IoError when no temporary
    // file can be made.
    static std::unique_ptr<TUpdateTool> CreateTool(const TUpdateItem& item, ToolServices& services);
    TUpdateTool(const TUpdateTool&) = delete;
    TUpdateTool& operator=(const TUpdateTool&) = delete;
    // Deletes the temporary file unless DeleteTempFile was cleared, and an extraction folder
    // that Setup left behind.
    virtual ~TUpdateTool();

    virtual std::int64_t Size() const { return all_size_; }
    virtual void Prepare() {}
    // Fetches the content into TempFileName; true when a non-empty file arrived.
    virtual bool DoDownload() = 0;

    // The item's folder (see update_path.hpp) and file.
    std::string FullPath() const;
    std::string FullName() const;
    // The hook's answer when set; otherwise a missing file, or one whose MD5 differs from Code.
    // False when Cancel was set during the test.
    bool CheckNeedUpdate();
    // Where the built-in need test takes its answer when it was worked out ahead (by the
    // manager); a source that answers nothing leaves the test to the tool.
    using NeedSource = std::function<std::optional<NeedAnswer>()>;
    void SetNeedSource(NeedSource source) { need_source_ = std::move(source); }
    // Whether the last need test asked for the update (so files may have changed).
    bool NeededUpdate() const { return needed_; }
    // Need test, transfer and installation, with their status lines: "更新完成：" once the item
    // is installed, "更新失败：" when it could not be. An item whose file would land outside the
    // home folder is refused. False when the item is left without its new content.
    bool Download();
    // Installs the downloaded file, or the package's files with their sub-folders, into FullPath.
    // Throws IoError, leaving the installed file as it was, when the content differs from a set
    // Code, the package cannot be unpacked or yields no file, or a file cannot be installed.
    void Setup();
    // Makes the content available without installing it and appends the resulting files.
    void ExtractFiles(std::vector<std::filesystem::path>& list);
    // Throws IoError when the temporary file exists and cannot be deleted.
    void DeleteFile();

    const TUpdateItem& UpdateItem() const { return item_; }
    const std::filesystem::path& TempFileName() const { return temp_; }
    const std::filesystem::path& ExtractPath() const { return extract_; }

    std::string HomePath;
    std::string ResourcePath;
    bool DeleteTempFile = true;
    TPrintEvent OnPrint;
    TPrintEvent OnWarning;  // package entries refused as unsafe
    TPrintEvent OnError;    // a failed or refused item (OnPrint when unset)
    TProgressEvent OnProgress;
    TCheckNeedUpdateEvent OnCheckNeedUpdateEvent;
    const std::atomic<bool>* Cancel = nullptr;  // ends the need test between blocks of its file

  protected:
    TUpdateTool(const TUpdateItem& item, ToolServices& services);
    // The whole-file transfer of `url` into TempFileName; `scheme` limits the addresses followed.
    bool Transfer(const std::string& url, FetchScheme scheme);
    // Records whether a complete transfer left content in TempFileName, which Setup then
    // installs; returns that.
    bool MarkDownloaded(bool complete);
    void Print(const std::string& text);
    void PrintError(const std::string& text);
    ToolServices& Services() { return services_; }

  private:
    void ExtractPackage();
    // Throws IoError when `file` is not the content Code publishes.
    void VerifyCode(const std::filesystem::path& file) const;

    const TUpdateItem& item_;
    ToolServices& services_;
    std::filesystem::path temp_;
    std::filesystem::path extract_;
    bool extract_pending_ = false;
    std::string last_error_;  // why the transfer was refused, for the item's line  // Setup's extraction folder still exists
    std::vector<std::string> file_list_;
    bool file_is_ok_ = false;
    std::int64_t all_size_ = 0;
    NeedSource need_source_;
    bool needed_ = false;
};

class THttpUpdateTool final : public TUpdateTool {
  public:
    THttpUpdateTool(const TUpdateItem& item, ToolServices& services)
        : TUpdateTool(item, services) {}
    bool DoDownload() override { return Transfer(UpdateItem().Url, FetchScheme::kHttp); }
};

class TFtpUpdateTool final : public TUpdateTool {
  public:
    TFtpUpdateTool(const TUpdateItem& item, ToolServices& services) : TUpdateTool(item, services) {}
    bool DoDownload() override { return Transfer(UpdateItem().Url, FetchScheme::kFtp); }
};

}  // namespace launcher::update
