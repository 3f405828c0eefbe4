#pragma once
// Observer hooks through which a user interface shows collection items: a tree node per item and
// a list-view row per item. The core never creates a view; the shell attaches them and the
// collection keeps their text and images in step with the items.

#include <cstdint>
#include <string>

namespace launcher::catalogue {

class TuCollectionItem;

// A node of a tree view. The tree owns it; after Delete() the pointer must not be used again.
class ITreeNode {
  public:
    virtual ~ITreeNode() = default;
    virtual void SetText(const std::string& text) = 0;
    // Sets both the image and the selected-image index.
    virtual void SetImageIndex(std::int32_t index) = 0;
    // A new child node that shows `item`.
    virtual ITreeNode* AddChild(const std::string& text, TuCollectionItem* item) = 0;
    virtual void Delete() = 0;
};

// A row of a list view; the list owns it.
class IListRow {
  public:
    virtual ~IListRow() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetImageIndex(std::int32_t index) = 0;
    virtual void SetStateIndex(std::int32_t index) = 0;
    virtual void SetData(TuCollectionItem* item) = 0;
};

// The rows of a list view.
class IListRows {
  public:
    virtual ~IListRows() = default;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual IListRow* AddRow() = 0;
};

}  // namespace launcher::catalogue
