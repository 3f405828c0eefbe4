/*
 * Copies an update item onto another collection item: the base part first, then the download
 * fields, but only when the destination is a TUpdateItem.
 */
#include "core/catalogue/update_item.hpp"

namespace launcher::catalogue {

void TUpdateItem::AssignTo(TuCollectionItem& destination) const {
    TuCollectionItem::AssignTo(destination);
    auto* update = dynamic_cast<TUpdateItem*>(&destination);
    // Any other kind of destination keeps just the base copy.
    if (!update)
        return;
    update->Url = Url;
    update->Code = Code;
    update->Sha256 = Sha256;
    update->Size = Size;
    update->Zip = Zip;
    update->FileName = FileName;
    update->Path = Path;
    update->DownKind = DownKind;
    update->DownType = DownType;
}

}  // namespace launcher::catalogue
