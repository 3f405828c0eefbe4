#pragma once
// Update tool for an item published as an album of pictures: Prepare reads the album page and its
// picture-detail document for the pictures in name order; DoDownload fetches each picture and
// joins their payloads into the temporary file.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/update/update_tool.hpp"

namespace launcher::update {

class TAlbumUpdateTool final : public TUpdateTool {
  public:
    TAlbumUpdateTool(const TUpdateItem& item, ToolServices& services)
        : TUpdateTool(item, services) {}

    // The number of pictures Prepare found.
    std::int64_t Size() const override { return static_cast<std::int64_t>(pictures_.size()); }
    void Prepare() override;
    // False when there are no pictures, a picture cannot be fetched, is not a 24-bit BMP or
    // stores a negative length, or the pictures carry nothing.
    bool DoDownload() override;

  private:
    // Fetches one picture into `scratch` and writes its payload to `out`.
    bool AppendPicture(const std::string& url, const std::filesystem::path& scratch,
                       std::ofstream& out);

    std::vector<std::string> pictures_;
};

}  // namespace launcher::update
