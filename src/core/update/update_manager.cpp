#include "core/update/update_manager.hpp"

#include "core/update/update_path.hpp"

namespace launcher::update {

namespace {

std::string WithTrailingSeparator(std::string path) {
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += '/';
    return path;
}

}  // namespace

std::vector<const TUpdateItem*> TUpdateManager::Selected(catalogue::TutDownType type) const {
    std::vector<const TUpdateItem*> selected;
    const catalogue::TUpdateItems& items = server_info_.UpdateItems();
    for (std::int32_t i = 0; i < items.Count(); ++i) {
        const TUpdateItem& item = items.Items(i);
        if (item.Enable && item.DownType == type)
            selected.push_back(&item);
    }
    return selected;
}

std::optional<NeedQuery> TUpdateManager::QueryOf(const TUpdateItem& item) const {
    const std::string home = WithTrailingSeparator(HomePath);
    const std::string file =
        FullPath(home, WithTrailingSeparator(server_info_.ResFolder()), item.Path) + item.FileName;
    // Items the tool refuses, and those that only test presence, read nothing ahead.
    if (item.Code.empty() || item.FileName.empty() || !IsInsideFolder(home, file))
        return std::nullopt;
    return NeedQuery{file, item.Code};
}

bool TUpdateManager::DownloadBy(catalogue::TutDownType type) {
    const std::vector<const TUpdateItem*> selected = Selected(type);
    std::vector<std::optional<NeedQuery>> queries;
    for (const TUpdateItem* item : selected)
        queries.push_back(QueryOf(*item));
    NeedTestsAhead ahead(std::move(queries), Cancel);
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (Cancelled())
            return false;
        if (OnFileBegin)
            OnFileBegin();
        const bool updated = RunItem(*selected[i], [&ahead, i] {
            const std::optional<NeedAnswer> need = ahead.Take(i);
            if (need == NeedAnswer::kNeeded)
                ahead.Stop();  // no reading beside the transfer
            return need;
        });
        if (OnFileEnd)
            OnFileEnd();
        // An item that installed may have changed the files of the ones after it.
        if (updated)
            ahead.StartAt(i + 1);
    }
    return !Cancelled();
}

bool TUpdateManager::RunItem(const TUpdateItem& item, TUpdateTool::NeedSource need) {
    std::unique_ptr<TUpdateTool> tool;
    try {
        tool = TUpdateTool::CreateTool(item, services_);
        if (!tool)
            return false;
        Configure(*tool);
        tool->SetNeedSource(std::move(need));
        tool->Download();
    } catch (const std::exception&) {
        // One item's failure ends that item only.
    }
    return tool && tool->NeededUpdate();
}

void TUpdateManager::Configure(TUpdateTool& tool) const {
    tool.HomePath = WithTrailingSeparator(HomePath);
    tool.ResourcePath = WithTrailingSeparator(server_info_.ResFolder());
    tool.OnProgress = OnProgress;
    tool.OnPrint = OnPrint;
    tool.Cancel = Cancel;
}

}  // namespace launcher::update
