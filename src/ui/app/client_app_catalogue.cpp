// TuClientApp: the catalogue: fetch with fallbacks, server list worker, server tree.
#include <QTreeWidgetItem>
#include <algorithm>
#include <exception>

#include "core/app/catalogue_retrieval.hpp"
#include "core/app/server_grouping.hpp"
#include "core/catalogue/json_fields.hpp"
#include "core/catalogue/modinfo.hpp"
#include "core/settings/resolution_list.hpp"
#include "core/text/encoding.hpp"
#include "core/text/html_charset.hpp"
#include "core/trust/release_policy.hpp"
#include "platform/http/http.hpp"
#include "ui/app/blocking_call.hpp"
#include "ui/app/client_app.hpp"
#include "ui/app/diagnostics.hpp"
#include "ui/app/release_trust.hpp"
#include "ui/app/qt_text.hpp"
#include "ui/gate/gate_link.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"
#include "ui/skin/web_browser.hpp"

namespace launcher::ui {

namespace {

constexpr char kFetchingCatalogue[] = "正在获取服务器列表信息...";
constexpr char kServerListFailed[] = "服务器列表信息获取失败";
constexpr char kRetryingCatalogue[] = "获取服务器列表失败，%1秒后自动重试";
// What players call the catalogue, in the line of an expired signature.
constexpr char kCatalogueName[] = "服务器列表";

// The document request fails on no answer or an error status other than 401 and 407.
bool DocumentFetched(const platform::HttpResult& result) {
    if (!result.error.empty() || result.status == 0)
        return false;
    return result.status < 400 || result.status == 401 || result.status == 407;
}

// The body in the character set its response declares, as UTF-8.
std::string BodyAsUtf8(const platform::HttpResult& result) {
    const std::string charset = text::CharsetParameter(result.Header("Content-Type").value_or(""));
    if (charset.empty() ||
        QString::fromStdString(charset).compare("utf-8", Qt::CaseInsensitive) == 0)
        return result.body;
    try {
        return text::AnsiToUtf8(result.body, charset);
    } catch (const std::exception&) {
        return result.body;  // an unknown character set: take the bytes as they are
    }
}

std::string HttpFailure(const platform::HttpResult& result) {
    return result.error.empty() ? "HTTP status " + std::to_string(result.status) : result.error;
}

// Why a catalogue document was not taken, on a trace line of its own.
void TraceCatalogueFailure(const std::string& address, const std::string& cause) {
    Diagnostics::Instance().Line(Q("catalogue: " + address + ": " + cause));
}

std::string JsonFailure(std::string_view text) {
    const auto fault = catalogue::FindJsonFault(text);
    if (!fault)
        return "not JSON";
    return "not JSON: line " + std::to_string(fault->line) + ", column " +
           std::to_string(fault->column) + ": " + fault->reason;
}

}  // namespace

bool TuClientApp::CheckServerInfo() {
    if (app::IsLocalMode(exe_info_.ServerListURL)) {
        server_info_->SetResFolder("VeskResource\\");
        app::AddLocalTestServers(server_info_->ServerList());
        LoadSettings();
        FillServerTree();
        return true;
    }
    Print(TMessageType::mtNormal, kFetchingCatalogue);
    const app::CatalogueFetch fetch{
        [this](const std::string& address) { return FetchModInfo(address); },
        [this](const std::string& body) { return ApplyModInfo(body); },
        [this](const std::string& text) { Print(TMessageType::mtNormal, Q(text)); },
    };
    app::FetchModInfoWithFallbacks(
        {exe_info_.ServerListURL, exe_info_.ServerListURL2, exe_info_.ServerListURL3}, fetch);
    if (cancel_transfers_)
        return false;  // the launcher is ending
    if (server_info_->Modinfo().ServerLstUrl().empty()) {
        Print(TMessageType::mtError, "获取登陆器列表失败...");
        return false;
    }
    Print(TMessageType::mtNormal, "更新登陆器列表完成...");
    return true;
}

// A catalogue that could not be read is tried again by itself, soon at first and then every
// minute, until it loads or the launcher ends; the status line counts down to the next try.
void TuClientApp::ScheduleCatalogueRetry() {
    const auto& delays = environment_.catalogue_retry_delays;
    if (delays.empty() || cancel_transfers_)
        return;
    catalogue_retry_delay_ =
        delays[std::min(static_cast<std::size_t>(catalogue_retries_), delays.size() - 1)];
    catalogue_retry_due_ = QDeadlineTimer(catalogue_retry_delay_);
    CatalogueRetryTick();
}

// Each tick lands where the whole seconds shown change.
void TuClientApp::CatalogueRetryTick() {
    const qint64 remaining = catalogue_retry_due_.remainingTime();
    if (remaining > 0) {
        const qint64 seconds = (remaining + 999) / 1000;
        Print(TMessageType::mtWaringin, QString(kRetryingCatalogue).arg(seconds));
        catalogue_retry_timer_.start(static_cast<int>(remaining - (seconds - 1) * 1000));
        return;
    }
    ++catalogue_retries_;
    Diagnostics::Instance().Line(QString("catalogue retry: %1 after %2 ms")
                                     .arg(catalogue_retries_)
                                     .arg(catalogue_retry_delay_.count()));
    RunStartupStage([this] { LoadCatalogueAndUpdate(); });
}

std::optional<std::string> TuClientApp::FetchModInfo(const std::string& address) {
    if (cancel_transfers_)
        return std::nullopt;
    platform::HttpOptions options;
    options.cancel = &cancel_transfers_;
    options.proxy = proxy_;
    const platform::HttpResult result =
        RunWhileProcessingEvents([&] { return platform::Http(options).Get(address); });
    if (!DocumentFetched(result)) {
        if (!result.cancelled)
            TraceCatalogueFailure(address, HttpFailure(result));
        return std::nullopt;
    }
    // Without a valid signature the document counts as not fetched: the backups are tried.
    if (const auto refused = RunWhileProcessingEvents(
            [&] { return RefuseUnsignedDocument(address, result.body, options, kCatalogueName); })) {
        Print(TMessageType::mtError, Q(*refused));
        return std::nullopt;
    }
    modinfo_address_ = address;
    return result.body;
}

bool TuClientApp::ApplyModInfo(const std::string& body) {
    // An error page of a proxy or CDN is no catalogue: the next address is tried, and the
    // catalogue in hand stays.
    if (!catalogue::ParseModinfoDocument(body)) {
        TraceCatalogueFailure(modinfo_address_, JsonFailure(body));
        return false;
    }
    // The tree's nodes, and a connection attempt waiting for its host's address, point at the
    // servers that Clear destroys.
    if (tree_view_)
        tree_view_->clear();
    gate_->AbandonPendingLookup();
    server_info_->Clear();
    try {
        server_info_->LoadModInfoFromJSONString(body);
    } catch (const std::exception& error) {
        TraceCatalogueFailure(modinfo_address_, error.what());
        return false;  // no usable "modData": this address failed
    }
    const std::string& address = server_info_->Modinfo().ServerLstUrl();
    if (address.empty())
        TraceCatalogueFailure(modinfo_address_, "names no server list (\"srvlist\" is empty)");
    else
        DownLoadSrvList(address);
    return true;
}

void TuClientApp::DownLoadSrvList(const std::string& address) {
    if (address.empty())
        return;
    Print(TMessageType::mtNormal, "开始请求服务器列表信息");
    if (server_list_worker_.joinable())
        server_list_worker_.join();
    server_list_worker_ = std::thread([this, address] {
        platform::HttpOptions options;
        options.user_agent.clear();  // the client's default headers
        options.no_cache = false;
        options.cancel = &cancel_transfers_;
        options.proxy = proxy_;  // set before any worker starts, never changed
        const platform::HttpResult result = platform::Http(options).Get(address);
        const auto refused = result.Ok() ? RefuseUnsignedDocument(address, result.body, options,
                                                                  kCatalogueName)
                                         : std::nullopt;
        if (refused) {
            emit ServerListRefused(Q(*refused));
        } else if (result.Ok()) {
            // A signed list is read as it was signed, in UTF-8: the unsigned Content-Type
            // header has no say over what the signature covers.
            emit ServerListReceived(Q(trust::ReleaseKeysRequired() ? result.body : BodyAsUtf8(result)));
        } else if (!result.cancelled) {
            emit ServerListFailed(Q(address + ": " + HttpFailure(result)));
        }
    });
}

void TuClientApp::ApplyServerList(const QString& text) {
    const std::string document = text.toStdString();
    const std::string& address = server_info_->Modinfo().ServerLstUrl();
    try {
        if (!server_info_->LoadServerListFromJSONString(document)) {
            ServerListFailure(Q(address + ": " + JsonFailure(document)));
            return;
        }
    } catch (const std::exception& error) {
        ServerListFailure(Q(address + ": " + error.what()));  // a rejected document
        return;
    }
    ApplyDisplayDefaults();
    LoadSettings();
    ShowResolutionChoice();
    FillServerTree();
    Print(TMessageType::mtNormal, "服务器列表信息获取完毕");
}

// The servers already shown stay; the red line replaces the earlier success text.
void TuClientApp::ServerListFailure(const QString& cause) {
    Diagnostics::Instance().Line("catalogue: " + cause);
    Print(TMessageType::mtError, kServerListFailed);
}

void TuClientApp::ApplyDisplayDefaults() {
    const catalogue::TServerInfo& info = *server_info_;
    settings_.full_screen = info.FullScreen;
    settings_.wait_vblank = info.VBlank;
    settings_.do_3d = info.Do3D;
    if (info.ClassicsUI)
        settings_.new_interface = 0;
    // The catalogue's display size is the resolution until the player has stored a choice.
    if (info.DisplaySize == catalogue::TDisplaySize::ds1024) {
        settings_.resolution_index = settings::ResolutionIndexOf("1024x768");
    } else if (info.DisplaySize == catalogue::TDisplaySize::ds800) {
        settings_.resolution_index = settings::ResolutionIndexOf("800x600");
    }
}

void TuClientApp::FillServerTree() {
    // Each catalogue load shows the news page afresh: one that failed while the catalogue's
    // server was down comes back with it.
    if (web_browser_)
        web_browser_->Navigate(QUrl(web_browser_->OpenUrl()));
    if (!tree_view_)
        return;
    TuTreeView& tree = *tree_view_;
    tree.setUpdatesEnabled(false);
    tree.clear();
    QTreeWidgetItem* group = nullptr;
    QTreeWidgetItem* default_node = nullptr;
    for (const app::ServerTreeEntry& entry : app::GroupServersByName(server_info_->ServerList())) {
        if (!entry.server) {
            group = new QTreeWidgetItem(&tree, QStringList{Q(entry.group)});
            continue;
        }
        auto* node = new QTreeWidgetItem(
            group, QStringList{Q(entry.server->DisplayName + entry.server->StateText())});
        tree.SetServer(node, entry.server);
        const bool remembered =
            settings_.CurServerID != 0
                ? app::MatchesRememberedServer(*entry.server, settings_.CurServerID)
                : default_node == nullptr;
        if (remembered)
            default_node = node;
    }
    tree.expandAll();
    tree.setUpdatesEnabled(true);
    if (tree.topLevelItemCount() == 0)
        return;
    SetLoginButtonsEnabled(false);
    if (default_node) {
        tree.scrollToItem(default_node->parent(), QAbstractItemView::PositionAtTop);
        tree.setCurrentItem(default_node);
    }
    if (tree.isEnabled())
        connect_pending_ = true;
    Diagnostics::Instance().TreeFilled(main_form_, tree);
}
}  // namespace launcher::ui
