/*
 * Runs every enabled item of one download type through its tool, in collection order, while the
 * need tests of the items still ahead are worked out in the background. DownloadBy first builds
 * one need query per selected item and hands them all to a NeedTestsAhead. Each tool then takes
 * its item's answer from it instead of reading the file itself. Configure copies the manager's
 * folders, callbacks and cancel flag into each tool, and RunItem turns any exception into a failed
 * item, so the loop always goes on to the next one.
 */
#include "core/update/update_manager.hpp"

#include "core/update/update_path.hpp"

namespace launcher::update {

namespace {

std::string WithTrailingSeparator(std::string path) {
    // An empty path also gets the separator, so an empty HomePath becomes "/".
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += '/';
    return path;
}

}  // namespace

std::vector<const TUpdateItem*> TUpdateManager::Selected(catalogue::TutDownType type) const {
    std::vector<const TUpdateItem*> selected;
    const catalogue::TUpdateItems& items = server_info_.UpdateItems();
    // Pointers into the server info's collection are kept, so that collection must outlive the run
    // and stay unchanged during it.
    for (std::int32_t i = 0; i < items.Count(); ++i) {
        const TUpdateItem& item = items.Items(i);
        if (item.Enable && item.DownType == type)
            selected.push_back(&item);
    }
    return selected;
}

std::optional<NeedQuery> TUpdateManager::QueryOf(const TUpdateItem& item) const {
    // Built the same way as TUpdateTool::FullName after Configure, so the file read ahead is the
    // file the tool would test.
    const std::string home = WithTrailingSeparator(HomePath);
    const std::string file =
        FullPath(home, WithTrailingSeparator(server_info_.ResFolder()), item.Path) + item.FileName;
    // Items the tool refuses, and those that only test presence, read nothing ahead.
    if (item.Code.empty() || item.FileName.empty() || !IsInsideFolder(home, file))
        return std::nullopt;
    return NeedQuery{file, item.Code};
}

// Queries are indexed like `selected`: query i belongs to item i, and Take(i) relies on that.
int TUpdateManager::DownloadBy(catalogue::TutDownType type) {
    const std::vector<const TUpdateItem*> selected = Selected(type);
    std::vector<std::optional<NeedQuery>> queries;
    for (const TUpdateItem* item : selected)
        queries.push_back(QueryOf(*item));
    NeedTestsAhead ahead(std::move(queries), Cancel);
    int failed = 0;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        // A cancelled run leaves this item and the ones after it as they were.
        if (Cancelled())
            return failed + static_cast<int>(selected.size() - i);
        if (OnFileBegin)
            OnFileBegin();
        const ItemOutcome outcome = RunItem(*selected[i], [&ahead, i] {
            // Take(i) may answer nothing; the tool then runs its own need test.
            const std::optional<NeedAnswer> need = ahead.Take(i);
            if (need == NeedAnswer::kNeeded)
                ahead.Stop();  // no reading beside the transfer
            return need;
        });
        if (OnFileEnd)
            OnFileEnd();
        if (Cancelled())
            return failed + static_cast<int>(selected.size() - i);
        if (!outcome.installed)
            ++failed;
        // An item that went past its need test may have changed the files of the ones after it.
        if (outcome.touched_files)
            ahead.StartAt(i + 1);
    }
    return failed;
}

TUpdateManager::ItemOutcome TUpdateManager::RunItem(const TUpdateItem& item,
                                                    TUpdateTool::NeedSource need) {
    std::unique_ptr<TUpdateTool> tool;
    try {
        tool = TUpdateTool::CreateTool(item, services_);
        // A kind with no tool counts as installed and untouched, so it never adds to `failed`.
        if (!tool)
            return {true, false};
        Configure(*tool);
        tool->SetNeedSource(std::move(need));
        return {tool->Download(), tool->NeededUpdate()};
    } catch (const std::exception&) {
        // NeededUpdate is read from a tool that may have got past its need test before throwing,
        // so the following items' answers are then read again.
        return {false, tool && tool->NeededUpdate()};  // one item's failure ends that item only
    }
}

void TUpdateManager::Configure(TUpdateTool& tool) const {
    tool.HomePath = WithTrailingSeparator(HomePath);
    tool.ResourcePath = WithTrailingSeparator(server_info_.ResFolder());
    tool.OnProgress = OnProgress;
    tool.OnPrint = OnPrint;
    tool.OnWarning = OnWarning;
    tool.OnError = OnError;
    tool.Cancel = Cancel;
}

}  // namespace launcher::update
