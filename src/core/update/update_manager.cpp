#include "core/update/update_manager.hpp"

namespace launcher::update {

namespace {

std::string WithTrailingSeparator(std::string path) {
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += '/';
    return path;
}

}  // namespace

void TUpdateManager::DownloadBy(catalogue::TutDownType type) {
    const catalogue::TUpdateItems& items = server_info_.UpdateItems();
    for (std::int32_t i = 0; i < items.Count(); ++i) {
        const TUpdateItem& item = items.Items(i);
        if (!item.Enable || item.DownType != type)
            continue;
        if (OnFileBegin)
            OnFileBegin();
        RunItem(item);
        if (OnFileEnd)
            OnFileEnd();
    }
}

void TUpdateManager::RunItem(const TUpdateItem& item) {
    try {
        const auto tool = TUpdateTool::CreateTool(item, services_);
        if (!tool)
            return;
        Configure(*tool);
        tool->Download();
    } catch (const std::exception&) {
        // One item's failure ends that item only.
    }
}

void TUpdateManager::Configure(TUpdateTool& tool) const {
    tool.HomePath = WithTrailingSeparator(HomePath);
    tool.ResourcePath = WithTrailingSeparator(server_info_.ResFolder());
    tool.OnProgress = OnProgress;
    tool.OnPrint = OnPrint;
}

}  // namespace launcher::update
