#pragma once
// TUpdateManager: runs the tools for every enabled item of one download type and forwards their
// progress and messages. Errors of one item never leave the run.

#include <functional>
#include <string>

#include "core/catalogue/server_info.hpp"
#include "core/update/update_tool.hpp"

namespace launcher::update {

using TNotifyEvent = std::function<void()>;

class TUpdateManager {
  public:
    TUpdateManager(const catalogue::TServerInfo& server_info, ToolServices& services)
        : server_info_(server_info), services_(services) {}

    // Every enabled item of `type`, in collection order. File begin and end are raised for each
    // such item, also when its kind has no tool. Returns how many items were left without their
    // new content (an item whose kind has no tool is not attempted and not counted).
    int DownloadBy(catalogue::TutDownType type);

    std::string HomePath;
    TPrintEvent OnPrint;
    TPrintEvent OnWarning;
    TProgressEvent OnProgress;
    TNotifyEvent OnFileBegin;
    TNotifyEvent OnFileEnd;

  private:
    bool RunItem(const TUpdateItem& item);
    void Configure(TUpdateTool& tool) const;

    const catalogue::TServerInfo& server_info_;
    ToolServices& services_;
};

}  // namespace launcher::update
