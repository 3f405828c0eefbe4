#pragma once
// One file or package that the update tools fetch, and the collection of them.

#include <cstdint>
#include <string>

#include "core/catalogue/collection.hpp"

namespace launcher::catalogue {

// Transport of an update item.
enum class TupDownKind : std::uint8_t {
    dkHttp = 0,
    dkBAIDUNetDisk = 1,
    dt360NetDisk = 2,
    dkFtp = 3,
    dkAlbum = 4,
};

// When an update item is fetched.
enum class TutDownType : std::uint8_t {
    dtSystem = 0,
    dtBackground = 1,
    dtDownIfNeed = 2,
};

class TUpdateItem : public TuCollectionItem {
  public:
    // The base copy, then (onto another TUpdateItem) every field below.
    void AssignTo(TuCollectionItem& destination) const override;

    std::string Url;
    // Expected MD5 of the target as 32 hexadecimal digits, any case; empty: an existing file is
    // up to date.
    std::string Code;
    // SHA-256 of the download (the file or the archive); required by a launcher with release keys.
    std::string Sha256;
    // Size of the download in bytes (0: not named); a transfer never writes past it. Required
    // with Sha256 by a launcher with release keys.
    std::int64_t Size = 0;
    bool Zip = false;  // the download is an archive to unpack
    std::string FileName;
    std::string Path;
    TupDownKind DownKind = TupDownKind::dkHttp;
    TutDownType DownType = TutDownType::dtSystem;
};

class TUpdateItems : public TuTypedCollection<TUpdateItem> {
  public:
    using TuTypedCollection::TuTypedCollection;
};

}  // namespace launcher::catalogue
