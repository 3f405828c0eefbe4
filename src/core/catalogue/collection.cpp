/*
 * Collection items keep a name and an image index and copy them into an optional tree node and
 * list row. The collection owns its items by unique_ptr in index order and sets each item's
 * back-pointer when it is added. On request it builds child nodes or list rows for its items.
 * Destroying an item deletes its node, so clearing the collection also removes the items' nodes
 * from the tree.
 */
#include "core/catalogue/collection.hpp"

#include <algorithm>
#include <stdexcept>

namespace launcher::catalogue {

TuCollectionItem::~TuCollectionItem() {
    // The node is deleted; the list row is left alone.
    if (node_)
        node_->Delete();
}

std::int32_t TuCollectionItem::Index() const {
    // IndexOf is a linear search, so Index takes time in proportion to the collection's size.
    return collection_ ? collection_->IndexOf(*this) : -1;
}

void TuCollectionItem::SetName(const std::string& name) {
    // An unchanged name touches neither view.
    if (name == name_)
        return;
    name_ = name;
    if (node_)
        node_->SetText(name_);
    if (list_item_)
        list_item_->SetCaption(name_);
}

void TuCollectionItem::SetImageIndex(std::int32_t index) {
    if (index == image_index_)
        return;
    image_index_ = index;
    if (node_)
        node_->SetImageIndex(index);
    if (list_item_) {
        list_item_->SetImageIndex(index);
        // The row's state index follows the image index, the same as in SetListItem.
        list_item_->SetStateIndex(index);
    }
}

void TuCollectionItem::SetNode(ITreeNode* node) {
    // The old node is deleted first. The new node gets only the image index here; its text comes
    // from whoever created it, such as AddChild with the item's name.
    if (node_)
        node_->Delete();
    node_ = node;
    if (node_)
        node_->SetImageIndex(image_index_);
}

void TuCollectionItem::SetListItem(IListRow* row) {
    // The row is stored even when it is null. SetData(this) lets a row lead back to its item.
    list_item_ = row;
    if (!row)
        return;
    row->SetCaption(name_);
    row->SetImageIndex(image_index_);
    row->SetStateIndex(image_index_);
    row->SetData(this);
}

// Only the name and Enable are copied; the image index, collection and views of the destination
// stay as they are.
void TuCollectionItem::AssignTo(TuCollectionItem& destination) const {
    destination.name_ = name_;
    destination.Enable = Enable;
    if (destination.node_)
        destination.node_->SetText(name_);
    if (destination.list_item_)
        destination.list_item_->SetCaption(name_);
}

TuCollection::~TuCollection() {
    owner_ = nullptr;
    Clear();
}

TuCollectionItem& TuCollection::GetItem(std::int32_t index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("collection index " + std::to_string(index) + " out of bounds (" +
                                std::to_string(Count()) + " items)");
    }
    return *items_[static_cast<std::size_t>(index)];
}

std::int32_t TuCollection::IndexOf(const TuCollectionItem& item) const {
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [&](const auto& entry) { return entry.get() == &item; });
    return it == items_.end() ? -1 : static_cast<std::int32_t>(it - items_.begin());
}

void TuCollection::Clear() {
    // The items are removed one at a time from the back, so the last one is destroyed first and
    // each destructor deletes that item's node.
    while (!items_.empty())
        items_.pop_back();
}

void TuCollection::SetNode(ITreeNode* node) {
    // Each item deletes its own node before the collection's node is deleted.
    if (!node) {
        for (auto& item : items_)
            item->SetNode(nullptr);
        if (node_)
            node_->Delete();
        node_ = nullptr;
        return;
    }
    node_ = node;
    node_->SetImageIndex(ImageIndex);
    // With FillToTreeView off, the node shows only the collection's image.
    if (!FillToTreeView)
        return;
    for (auto& item : items_)
        item->SetNode(node_->AddChild(item->Name(), item.get()));
}

void TuCollection::SetListItems(IListRows* rows) {
    if (!rows)
        return;
    // Rows are added in index order inside one BeginUpdate/EndUpdate bracket.
    rows->BeginUpdate();
    for (auto& item : items_)
        AddListRow(*rows, *item, item->ImageIndex(), item->Name());
    rows->EndUpdate();
}

TuCollectionItem& TuCollection::AddItem(std::unique_ptr<TuCollectionItem> item) {
    item->collection_ = this;
    // The back-pointer is set before the node is created, so Index() is already valid when the
    // item is shown.
    TuCollectionItem& added = *items_.emplace_back(std::move(item));
    if (FillToTreeView && node_)
        added.SetNode(node_->AddChild(added.Name(), &added));
    return added;
}

// Unlike SetListItem, this sets the caption, data and image but not the state index, and writes
// list_item_ directly.
void TuCollection::AddListRow(IListRows& rows, TuCollectionItem& item, std::int32_t image_index,
                              const std::string& caption) {
    IListRow* row = rows.AddRow();
    row->SetCaption(caption);
    row->SetData(&item);
    row->SetImageIndex(image_index);
    item.list_item_ = row;
}

}  // namespace launcher::catalogue
