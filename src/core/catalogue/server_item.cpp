/*
 * Copies server fields between collection items and maps a server's state number to a display
 * suffix.
 */
#include "core/catalogue/server_item.hpp"

namespace launcher::catalogue {

void TServerItem::AssignTo(TuCollectionItem& destination) const {
    TuCollectionItem::AssignTo(destination);
    // A destination of another item type gets only the base copy.
    auto* server = dynamic_cast<TServerItem*>(&destination);
    if (!server)
        return;
    server->Port = Port;
    server->Host = Host;
    server->ServerName = ServerName;
    server->GroupName = GroupName;
    server->Key = Key;
    server->DisplayName = DisplayName;
    server->ImageIndex = ImageIndex;
}

std::string TServerItem::StateText() const {
    // State 0, the default, and every value other than 1 to 4 give empty text.
    switch (State) {
        case 1:
            return "-新服";
        case 2:
            return "-畅通";
        case 3:
            return "-爆满";
        case 4:
            return "-维护";
        default:
            return {};
    }
}

}  // namespace launcher::catalogue
