#pragma once
// The runs of update items at start-up (system files, then background files): the update
// manager on a worker thread while the UI thread keeps processing events, its progress on the
// window's bars and its messages on the status line.

#include <QString>
#include <atomic>
#include <functional>
#include <string>

#include "core/catalogue/server_info.hpp"
#include "core/net/proxy_route.hpp"
#include "ui/app/application.hpp"

class QWidget;

namespace launcher::ui {

struct UpdateRunContext {
    const catalogue::TServerInfo& info;
    QWidget* form;         // holds the bars; may be null
    std::string home;      // the launcher's folder: base of every item path
    std::string codepage;  // the profile's ANSI code page
    const std::atomic<bool>* cancel;
    std::function<void(TMessageType, const QString&)> print;
    net::ProxyRoute proxy;  // which proxy the items' transfers go through
};

// UpdateSysFiles ("关键更新已完成,可以进入游戏了") and UpdateBgFiles ("所有后台文件更新完成...").
void RunUpdateItems(const UpdateRunContext& context, catalogue::TutDownType type);

}  // namespace launcher::ui
