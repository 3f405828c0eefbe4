#pragma once
// Ordered, index-addressed collections that own their items. Items know their collection and
// index; optional tree nodes and list rows (views.hpp) follow the items' names and images.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/catalogue/views.hpp"

namespace launcher::catalogue {

class TuCollection;

class TuCollectionItem {
  public:
    TuCollectionItem() = default;
    TuCollectionItem(const TuCollectionItem&) = delete;
    TuCollectionItem& operator=(const TuCollectionItem&) = delete;
    // Deletes the item's tree node.
    virtual ~TuCollectionItem();

    TuCollection* Collection() const { return collection_; }
    // Position in the collection, or -1 for an item outside any collection.
    std::int32_t Index() const;

    const std::string& Name() const { return name_; }
    // Updates the node text and the row caption when the name changes.
    void SetName(const std::string& name);

    std::int32_t ImageIndex() const { return image_index_; }
    // Updates the node's images and the row's image and state index when the index changes.
    void SetImageIndex(std::int32_t index);

    ITreeNode* Node() const { return node_; }
    // Deletes the current node, then shows the item in `node` (none allowed).
    void SetNode(ITreeNode* node);

    IListRow* ListItem() const { return list_item_; }
    // Stores the row and, when there is one, fills its caption, images and data.
    void SetListItem(IListRow* row);

    // Copies Name and Enable into `destination` and shows the name in its node and row.
    virtual void AssignTo(TuCollectionItem& destination) const;

    bool Enable = true;

  private:
    friend class TuCollection;

    TuCollection* collection_ = nullptr;
    ITreeNode* node_ = nullptr;
    std::int32_t image_index_ = 8;
    IListRow* list_item_ = nullptr;
    std::string name_;
};

class TuCollection {
  public:
    // `owner` is the object that holds the collection (returned by Owner()).
    explicit TuCollection(void* owner) : owner_(owner) {}
    TuCollection(const TuCollection&) = delete;
    TuCollection& operator=(const TuCollection&) = delete;
    // Destroys the items, last first; each deletes its node.
    virtual ~TuCollection();

    void* Owner() const { return owner_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // Throws std::out_of_range for an index outside 0..Count()-1.
    TuCollectionItem& GetItem(std::int32_t index) const;
    std::int32_t IndexOf(const TuCollectionItem& item) const;
    // Destroys every item, last first.
    void Clear();

    ITreeNode* Node() const { return node_; }
    // With a node: shows the collection in it and, when FillToTreeView is set, gives every item
    // a child node. With none: removes the items' nodes and deletes the collection's own node.
    void SetNode(ITreeNode* node);
    // Adds one row per item, in index order, inside one update bracket of `rows` (none allowed).
    void SetListItems(IListRows* rows);

    std::int32_t ImageIndex = 7;
    bool FillToTreeView = true;

  protected:
    // Appends `item` and, when FillToTreeView is set and the collection has a node, gives it a
    // child node.
    TuCollectionItem& AddItem(std::unique_ptr<TuCollectionItem> item);

  private:
    void AddListRow(IListRows& rows, TuCollectionItem& item, std::int32_t image_index,
                    const std::string& caption);

    void* owner_;
    ITreeNode* node_ = nullptr;
    std::vector<std::unique_ptr<TuCollectionItem>> items_;
};

// A collection whose items are all of one class.
template <class Item>
class TuTypedCollection : public TuCollection {
  public:
    using TuCollection::TuCollection;

    Item& Add() { return static_cast<Item&>(AddItem(std::make_unique<Item>())); }
    Item& Items(std::int32_t index) const { return static_cast<Item&>(GetItem(index)); }
};

}  // namespace launcher::catalogue
