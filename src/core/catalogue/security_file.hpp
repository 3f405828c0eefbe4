#pragma once
// A file protected by a password, and the collection of them. Copying uses the base copy only.

#include <string>

#include "core/catalogue/collection.hpp"

namespace launcher::catalogue {

class TSecurityFile : public TuCollectionItem {
  public:
    std::string FileName;
    std::string Password;
};

class TSecurityFiles : public TuTypedCollection<TSecurityFile> {
  public:
    using TuTypedCollection::TuTypedCollection;
};

}  // namespace launcher::catalogue
