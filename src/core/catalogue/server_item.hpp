#pragma once
// One selectable game server and the collection of them.

#include <cstdint>
#include <string>

#include "core/catalogue/collection.hpp"

namespace launcher::catalogue {

class TServerItem : public TuCollectionItem {
  public:
    // The base copy, then (onto another TServerItem) Port, Host, ServerName, GroupName, Key,
    // DisplayName and ImageIndex; the destination keeps its Active, Srvid, State and IP.
    void AssignTo(TuCollectionItem& destination) const override;

    // "-新服", "-畅通", "-爆满", "-维护" for states 1 to 4; empty for any other state.
    std::string StateText() const;

    std::int32_t Port = 0;
    std::string Host;
    std::string ServerName;
    std::string GroupName;
    std::string Key;  // bytes of the system ANSI code page, handed to the gate link as they are
    std::string DisplayName;
    // Image of the server's tree node. Hides the base item's ImageIndex() on purpose: the two
    // are separate values.
    std::int32_t ImageIndex = -1;
    bool Active = true;
    std::string Srvid;
    std::int32_t State = 0;
    std::string IP;
};

class TServerList : public TuTypedCollection<TServerItem> {
  public:
    using TuTypedCollection::TuTypedCollection;
};

}  // namespace launcher::catalogue
