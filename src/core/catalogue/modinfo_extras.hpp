#pragma once
// Optional members of the mod information document that feed the update machinery: the update
// items, the resource folder and the launcher's own update source. A document without them
// leaves the server information as it was.

#include "core/catalogue/json_fields.hpp"

namespace launcher::catalogue {

class TServerInfo;

// Reads "updateItems" (appended to UpdateItems), "resFolder" and "launcher" from the parsed
// mod information `document`. Elements of "updateItems" that are not objects are skipped.
void ReadModInfoExtras(const Json& document, TServerInfo& info);

}  // namespace launcher::catalogue
