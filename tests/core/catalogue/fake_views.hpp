/*
 * FakeTree owns every FakeNode, and each node points back to its tree. AddChild can then create
 * more nodes in the same store, and Delete can log into the tree's shared deleted list. FakeRows
 * likewise owns the FakeRow objects it hands out and logs the bracket calls around them.
 */
#pragma once
// Tree and list views that record what the collections do to them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/catalogue/views.hpp"

namespace launcher::catalogue::testing {

// Declared ahead so FakeNode can hold a reference; AddChild and Delete are defined once FakeTree
// is complete.
class FakeTree;

struct FakeNode : ITreeNode {
    FakeNode(FakeTree& owner, std::string label, TuCollectionItem* shown)
        : tree(owner), text(std::move(label)), item(shown) {}

    void SetText(const std::string& value) override { text = value; }
    void SetImageIndex(std::int32_t index) override { image = index; }
    ITreeNode* AddChild(const std::string& label, TuCollectionItem* shown) override;
    void Delete() override;

    FakeTree& tree;
    std::string text;
    TuCollectionItem* item;
    // -100 marks a value that no collection call has set, so a test can tell an untouched image
    // from a real one.
    std::int32_t image = -100;
    bool deleted = false;
};

// Keeps every node alive after Delete() so tests can look at it; logs deletions by text.
class FakeTree {
  public:
    FakeNode* Make(const std::string& text, TuCollectionItem* item = nullptr) {
        nodes_.push_back(std::make_unique<FakeNode>(*this, text, item));
        return nodes_.back().get();
    }
    std::vector<std::string> deleted;

  private:
    std::vector<std::unique_ptr<FakeNode>> nodes_;
};

// A child is just another node in the same store, with no parent link kept, so the deletion order
// is entirely what the collection chooses.
inline ITreeNode* FakeNode::AddChild(const std::string& label, TuCollectionItem* shown) {
    return tree.Make(label, shown);
}

inline void FakeNode::Delete() {
    // A second Delete fails the current test but is still logged, so the log shows the repeat.
    EXPECT_FALSE(deleted) << "node '" << text << "' deleted twice";
    deleted = true;
    tree.deleted.push_back(text);
}

struct FakeRow : IListRow {
    void SetCaption(const std::string& value) override { caption = value; }
    void SetImageIndex(std::int32_t index) override { image = index; }
    void SetStateIndex(std::int32_t index) override { state = index; }
    void SetData(TuCollectionItem* value) override { item = value; }

    std::string caption;
    std::int32_t image = -100;
    // The state also starts at -100, which lets the SetListItems test show that path leaves it
    // unset.
    std::int32_t state = -100;
    TuCollectionItem* item = nullptr;
};

struct FakeRows : IListRows {
    void BeginUpdate() override { log.push_back("begin"); }
    void EndUpdate() override { log.push_back("end"); }
    // Rows stay owned by the vector; unique_ptr keeps their addresses stable as the vector grows.
    IListRow* AddRow() override {
        log.push_back("row");
        rows.push_back(std::make_unique<FakeRow>());
        return rows.back().get();
    }

    std::vector<std::string> log;
    std::vector<std::unique_ptr<FakeRow>> rows;
};

}  // namespace launcher::catalogue::testing
