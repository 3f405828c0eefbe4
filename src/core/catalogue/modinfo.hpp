#pragma once
// The mod information document: the server list address, the package base address and the
// operator's web pages. Accepted plain or disguised (substitution.hpp).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/json_fields.hpp"
#include "core/catalogue/mirror_entry.hpp"

namespace launcher::catalogue {

// The document as JSON, plain or disguised; nothing when `text` is empty or neither.
std::optional<Json> ParseModinfoDocument(std::string_view text);

// One mod of "modData".
struct TModDateItem {
    std::string id;
    std::string name;
    std::string logo;
    std::string srvlist;  // address of the server list document
    std::string operid;   // operator identifier
    std::string winURL;   // base address of the game resource packages
    std::vector<MirrorEntry> winMirrors;  // other addresses serving what winURL serves
    std::string noticeURL;
    std::string homeURL;
    std::string helpURL;
};

class TModinfo {
  public:
    // Returns false, changing nothing, when `text` is empty or neither JSON nor disguised JSON.
    // Otherwise reads the top-level fields and the first element of "modData" (an empty array
    // keeps the previous mod). Throws FormatError when "modData" is absent or not an array; the
    // top-level fields keep their new values then.
    bool InitModinfo(std::string_view text);
    // The same on a document already parsed.
    void InitModinfoDocument(const Json& document);

    const std::string& WinUrl() const { return ModeItemAray.winURL; }
    const std::vector<MirrorEntry>& WinMirrors() const { return ModeItemAray.winMirrors; }
    const std::string& NoticeUrl() const { return ModeItemAray.noticeURL; }
    const std::string& HomeUrl() const { return ModeItemAray.homeURL; }
    const std::string& HelpUrl() const { return ModeItemAray.helpURL; }
    const std::string& Ver() const { return resVer; }
    const std::string& ServerLstUrl() const { return ModeItemAray.srvlist; }
    void SetServerLstUrl(const std::string& url) { ModeItemAray.srvlist = url; }

    std::string resURL;
    std::string resVer;
    std::string refer;
    std::int32_t urlsuffix = 0;
    std::int32_t currVersion = 0;
    std::int32_t reviewVersion = 0;
    TModDateItem ModeItemAray;  // the mod in use: always the first of "modData"
};

}  // namespace launcher::catalogue
