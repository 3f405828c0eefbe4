#pragma once
// The catalogue documents checked the way the launcher reads them. Each finding names the
// document and a JSON path ("$.serverData[2].port"), or for broken JSON its line and column.

#include <optional>
#include <string>
#include <string_view>

#include "check_report.hpp"
#include "core/catalogue/json_fields.hpp"

namespace launcherctl {

// The document as the launcher parses it (a mod information document may also be disguised);
// nothing, with an error naming the line and column, when it is not JSON.
std::optional<launcher::catalogue::Json> ParseCatalogueDocument(const std::string& name,
                                                                std::string_view text,
                                                                bool modinfo, CheckReport& report);

// The mod information: "modData" with a server list address, "updateItems" and "launcher".
void CheckModinfo(const std::string& name, const launcher::catalogue::Json& document,
                  CheckReport& report);

// The server list: its required members, groups, servers and their ports.
void CheckServerList(const std::string& name, const launcher::catalogue::Json& document,
                     CheckReport& report);

// 32 hexadecimal digits, either case.
bool IsDigestText(std::string_view text);

// An http:// or https:// address with a host.
bool IsWebAddress(std::string_view text);

}  // namespace launcherctl
