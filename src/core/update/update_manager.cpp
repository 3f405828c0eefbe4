#include "core/update/update_manager.hpp"

namespace launcher::update {

namespace {

std::string WithTrailingSeparator(std::string path) {
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += '/';
    return path;
}

}  // namespace

int TUpdateManager::DownloadBy(catalogue::TutDownType type) {
    int failed = 0;
    const catalogue::TUpdateItems& items = server_info_.UpdateItems();
    for (std::int32_t i = 0; i < items.Count(); ++i) {
        const TUpdateItem& item = items.Items(i);
        if (!item.Enable || item.DownType != type)
            continue;
        if (OnFileBegin)
            OnFileBegin();
        if (!RunItem(item))
            ++failed;
        if (OnFileEnd)
            OnFileEnd();
    }
    return failed;
}

bool TUpdateManager::RunItem(const TUpdateItem& item) {
    try {
        const auto tool = TUpdateTool::CreateTool(item, services_);
        if (!tool)
            return true;
        Configure(*tool);
        return tool->Download();
    } catch (const std::exception&) {
        return false;  // one item's failure ends that item only
    }
}

void TUpdateManager::Configure(TUpdateTool& tool) const {
    tool.HomePath = WithTrailingSeparator(HomePath);
    tool.ResourcePath = WithTrailingSeparator(server_info_.ResFolder());
    tool.OnProgress = OnProgress;
    tool.OnPrint = OnPrint;
    tool.OnWarning = OnWarning;
}

}  // namespace launcher::update
