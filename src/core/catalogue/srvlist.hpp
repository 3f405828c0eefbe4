#pragma once
// The JSON server list document: groups of server entries, parsed before they become the
// TServerItem objects of TServerInfo.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace launcher::catalogue {

// One "serverData" element as read; every member kept as text except the two numbers.
struct TServerItem_JSON {
    std::string FColor;  // "name_color"
    std::string Fsrvip;  // the address, after the default-address rule
    std::string Fsrvid;
    std::string Fsrvname;
    std::string Fport;
    std::string Fbeta;
    std::string Fstate;
    std::string Furlsuffix;
    std::int32_t Fmainsrvid = 0;
    std::int32_t FTag = 0;
    bool FConnected = false;
    std::string FHomePage;
};

class TServerGroupItem {
  public:
    TServerGroupItem(std::string name, std::int32_t tag, std::int32_t hide)
        : name_(std::move(name)), tag_(tag), hide_(hide) {}

    const std::string& Name() const { return name_; }
    std::int32_t Tag() const { return tag_; }  // binds servers to the group
    std::int32_t Hide() const { return hide_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(server_data_.size()); }

    void AddItem(TServerItem_JSON server) { server_data_.push_back(std::move(server)); }
    // The entry at `index`, or null when out of range.
    const TServerItem_JSON* GetItem(std::int32_t index) const;

  private:
    std::string name_;
    std::int32_t tag_;
    std::int32_t hide_;
    std::vector<TServerItem_JSON> server_data_;
};

struct TcustomRec {
    std::int32_t hideCopyright = 0;
};

class TSrvlist {
  public:
    // Returns false when `text` is empty (nothing changes) or not JSON (no groups remain).
    // Throws FormatError for a document without "serverGroup", "custom" or "serverData", or
    // whose "serverData" is not an array; the groups read up to that point stay.
    bool InitServerLst(std::string_view text);

    // Destroy every group, last first.
    void Clear() { ClearServerGroupLst(); }
    void ClearServerGroupLst();
    void AddItem(std::unique_ptr<TServerGroupItem> group) { groups_.push_back(std::move(group)); }
    // The group at `index`, or null when out of range.
    TServerGroupItem* GetItem(std::int32_t index) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(groups_.size()); }

    const std::string& resURL() const { return resURL_; }
    const std::string& sceneURL() const { return sceneURL_; }
    const std::string& gmResURL() const { return gmResURL_; }
    const std::string& resVer() const { return resVer_; }
    const std::string& refer() const { return refer_; }
    const std::string& srvRoot() const { return srvRoot_; }  // domain of default addresses
    const TcustomRec& custom() const { return custom_; }

  private:
    std::string resURL_;
    std::string sceneURL_;
    std::string gmResURL_;
    std::string resVer_;
    std::string refer_;
    std::string srvRoot_;
    std::vector<std::unique_ptr<TServerGroupItem>> groups_;
    TcustomRec custom_;
};

}  // namespace launcher::catalogue
