// Feeds arbitrary bytes as an album picture and, as text, as the share and album pages.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "core/update/album_picture.hpp"
#include "core/update/share_pages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    if (launcher::update::AppendPicturePayload(std::span(data, size), out) && out.size() > size)
        std::abort();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    launcher::update::BaiduShareLink(text);
    launcher::update::Share360Of(text);
    launcher::update::Share360DownloadUrl(text);
    launcher::update::AlbumSign(text);
    launcher::update::AlbumPictureUrls(text);
    return 0;
}
