#pragma once
// TUpdateManager: runs the tools for every enabled item of one download type and forwards their
// progress and messages. Errors of one item never leave the run.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/server_info.hpp"
#include "core/update/need_tests.hpp"
#include "core/update/update_tool.hpp"

namespace launcher::update {

using TNotifyEvent = std::function<void()>;

class TUpdateManager {
  public:
    TUpdateManager(const catalogue::TServerInfo& server_info, ToolServices& services)
        : server_info_(server_info), services_(services) {}

    // Every enabled item of `type`, in collection order. File begin and end are raised for each
    // such item, also when its kind has no tool. The need tests of the items ahead are read on
    // every core. Returns how many items were left without their new content (an item whose
    // kind has no tool is not attempted and not counted; a cancelled run counts the items it
    // did not finish).
    int DownloadBy(catalogue::TutDownType type);

    std::string HomePath;
    TPrintEvent OnPrint;
    TPrintEvent OnWarning;
    TPrintEvent OnError;
    TProgressEvent OnProgress;
    TNotifyEvent OnFileBegin;
    TNotifyEvent OnFileEnd;
    const std::atomic<bool>* Cancel = nullptr;  // checked between items and inside need tests

  private:
    struct ItemOutcome {
        bool installed;      // the item holds its new content (or needed none)
        bool touched_files;  // it went past its need test, so files may have changed
    };
    std::vector<const TUpdateItem*> Selected(catalogue::TutDownType type) const;
    // The file and digest an item's built-in need test reads, when it reads one.
    std::optional<NeedQuery> QueryOf(const TUpdateItem& item) const;
    ItemOutcome RunItem(const TUpdateItem& item, TUpdateTool::NeedSource need);
    void Configure(TUpdateTool& tool) const;
    bool Cancelled() const { return Cancel && Cancel->load(); }

    const catalogue::TServerInfo& server_info_;
    ToolServices& services_;
};

}  // namespace launcher::update
