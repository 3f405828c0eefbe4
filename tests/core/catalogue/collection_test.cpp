/*
 * Tests the shared collection behaviour through TSecurityFiles, TServerList and TUpdateItems.
 * Items know their collection and index, and tree nodes and list rows are created, kept in step
 * with name and image, and deleted. AssignTo copies fields according to the item type. The fake
 * views record each call, so the tests can check order and count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/catalogue/security_file.hpp"
#include "core/catalogue/server_item.hpp"
#include "core/catalogue/update_item.hpp"
#include "fake_views.hpp"

namespace launcher::catalogue {
namespace {

using ::testing::ElementsAre;
using testing::FakeNode;
using testing::FakeRow;
using testing::FakeRows;
using testing::FakeTree;

// Every node in these tests comes from FakeTree, so downcasting the returned ITreeNode is valid.
FakeNode* AsFake(ITreeNode* node) {
    return static_cast<FakeNode*>(node);
}

TEST(Collection, ItemsKnowTheirCollectionAndIndex) {
    // Any address works as the owner; the test only checks that it is returned unchanged.
    int owner = 0;
    TSecurityFiles files(&owner);
    TSecurityFile& first = files.Add();
    TSecurityFile& second = files.Add();
    EXPECT_EQ(files.Owner(), &owner);
    // A security-file collection starts with image 7 and tree filling on; each new item starts
    // with image 8, enabled and unnamed.
    EXPECT_EQ(files.ImageIndex, 7);
    EXPECT_TRUE(files.FillToTreeView);
    EXPECT_EQ(files.Count(), 2);
    EXPECT_EQ(first.Collection(), &files);
    EXPECT_EQ(first.Index(), 0);
    EXPECT_EQ(second.Index(), 1);
    EXPECT_EQ(&files.Items(1), &second);
    EXPECT_EQ(first.ImageIndex(), 8);
    EXPECT_TRUE(first.Enable);
    EXPECT_TRUE(first.Name().empty());
    // Items throws std::out_of_range both past the end and for a negative index.
    EXPECT_THROW(files.Items(2), std::out_of_range);
    EXPECT_THROW(files.Items(-1), std::out_of_range);
}

TEST(Collection, AddGivesChildNodeOnlyWhenFillingTheTree) {
    FakeTree tree;
    TSecurityFiles files(nullptr);
    files.SetNode(tree.Make("files"));
    EXPECT_EQ(AsFake(files.Node())->image, 7);

    // With FillToTreeView on and a collection node present, Add creates a child node that points
    // back to the item and has the item image 8. With it off, the new item gets no node.
    TSecurityFile& shown = files.Add();
    ASSERT_NE(shown.Node(), nullptr);
    EXPECT_EQ(AsFake(shown.Node())->item, &shown);
    EXPECT_EQ(AsFake(shown.Node())->image, 8);

    files.FillToTreeView = false;
    EXPECT_EQ(files.Add().Node(), nullptr);
}

TEST(Collection, SetNodeFillsChildrenAndNoneDeletesItemNodesThenOwn) {
    FakeTree tree;
    TSecurityFiles files(nullptr);
    files.Add().SetName("a");
    files.Add().SetName("b");
    // Giving the collection a node after items exist adds one child per item, labelled with the
    // item's name.
    files.SetNode(tree.Make("files"));
    EXPECT_EQ(AsFake(files.Items(0).Node())->text, "a");
    EXPECT_EQ(AsFake(files.Items(1).Node())->item, &files.Items(1));

    // Setting a null node deletes the item nodes in index order, then the collection node, and
    // leaves every node pointer null.
    files.SetNode(nullptr);
    EXPECT_THAT(tree.deleted, ElementsAre("a", "b", "files"));
    EXPECT_EQ(files.Node(), nullptr);
    EXPECT_EQ(files.Items(0).Node(), nullptr);
}

TEST(Collection, ItemNodeFollowsNameImageAndReplacement) {
    FakeTree tree;
    TSecurityFiles files(nullptr);
    TSecurityFile& item = files.Add();
    FakeRow row;
    // The item keeps both its node and its row in step. A new name or image reaches both, and the
    // row's state index follows the image.
    item.SetNode(tree.Make("old"));
    item.SetListItem(&row);
    item.SetName("new name");
    item.SetImageIndex(3);
    EXPECT_EQ(AsFake(item.Node())->text, "new name");
    EXPECT_EQ(AsFake(item.Node())->image, 3);
    EXPECT_EQ(row.caption, "new name");
    EXPECT_EQ(row.image, 3);
    EXPECT_EQ(row.state, 3);

    FakeNode* replacement = tree.Make("replacement");
    // Replacing the node deletes the old one, logged under its current text "new name", and gives
    // the replacement the current image.
    item.SetNode(replacement);
    EXPECT_THAT(tree.deleted, ElementsAre("new name"));
    EXPECT_EQ(replacement->image, 3);
}

TEST(Collection, SetListItemFillsTheRow) {
    TSecurityFiles files(nullptr);
    TSecurityFile& item = files.Add();
    item.SetName("x");
    FakeRow row;
    // Attaching a row fills its caption, image and state and sets a pointer back to the item, all
    // at once.
    item.SetListItem(&row);
    EXPECT_EQ(item.ListItem(), &row);
    EXPECT_EQ(row.caption, "x");
    EXPECT_EQ(row.image, 8);
    EXPECT_EQ(row.state, 8);
    EXPECT_EQ(row.item, &item);
}

TEST(Collection, SetListItemsAddsOneRowPerItemInOneBracket) {
    TSecurityFiles files(nullptr);
    files.Add().SetName("a");
    files.Add().SetName("b");
    files.Items(1).SetImageIndex(5);
    FakeRows rows;
    // SetListItems wraps all its AddRow calls in one BeginUpdate/EndUpdate pair; the later call
    // with null adds nothing to the log.
    files.SetListItems(&rows);
    files.SetListItems(nullptr);
    EXPECT_THAT(rows.log, ElementsAre("begin", "row", "row", "end"));
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[1]->caption, "b");
    EXPECT_EQ(rows.rows[1]->image, 5);
    EXPECT_EQ(rows.rows[1]->item, &files.Items(1));
    EXPECT_EQ(rows.rows[1]->state, -100);  // only the image index is set on this path
    EXPECT_EQ(files.Items(1).ListItem(), rows.rows[1].get());
}

TEST(Collection, ClearAndDestructionDeleteNodesLastFirst) {
    FakeTree tree;
    {
        TSecurityFiles files(nullptr);
        files.SetNode(tree.Make("files"));
        files.Add().SetName("a");
        files.Add().SetName("b");
        // Clear deletes nodes from the last item to the first, and destroying the collection does
        // the same for what remains. The collection's own node does not appear in the log on
        // either path.
        files.Clear();
        EXPECT_EQ(files.Count(), 0);
        EXPECT_THAT(tree.deleted, ElementsAre("b", "a"));
        files.Add().SetName("c");
    }
    EXPECT_THAT(tree.deleted, ElementsAre("b", "a", "c"));
}

TEST(Collection, BaseAssignCopiesNameAndEnableAndShowsTheName) {
    FakeTree tree;
    TSecurityFiles files(nullptr);
    TSecurityFile& source = files.Add();
    TSecurityFile& target = files.Add();
    source.SetName("src");
    source.Enable = false;
    source.FileName = "not copied";
    FakeRow row;
    target.SetNode(tree.Make("dst"));
    target.SetListItem(&row);
    // The base AssignTo copies only the name and Enable, so FileName stays empty; the new name is
    // pushed to the target's node and row.
    source.AssignTo(target);
    EXPECT_EQ(target.Name(), "src");
    EXPECT_FALSE(target.Enable);
    EXPECT_TRUE(target.FileName.empty());
    EXPECT_EQ(AsFake(target.Node())->text, "src");
    EXPECT_EQ(row.caption, "src");
}

TEST(Collection, ServerAssignLeavesActiveSrvidStateAndIp) {
    TServerList servers(nullptr);
    TServerItem& source = servers.Add();
    source.SetName("n");
    source.Port = 7000;
    source.Host = "h";
    source.ServerName = "sn";
    source.GroupName = "g";
    source.Key = "k";
    source.DisplayName = "d";
    source.ImageIndex = 4;
    source.Active = false;
    source.Srvid = "9";
    source.State = 2;
    source.IP = "1.2.3.4";
    TServerItem& target = servers.Add();
    target.Srvid = "kept";
    target.State = 3;
    target.IP = "5.6.7.8";
    // For servers, the connection and display fields are copied but Srvid, State and IP keep the
    // target's values. Active ends true on the target although it is false on the source.
    source.AssignTo(target);
    EXPECT_EQ(target.Name(), "n");
    EXPECT_EQ(target.Port, 7000);
    EXPECT_EQ(target.Host, "h");
    EXPECT_EQ(target.ServerName, "sn");
    EXPECT_EQ(target.GroupName, "g");
    EXPECT_EQ(target.Key, "k");
    EXPECT_EQ(target.DisplayName, "d");
    EXPECT_EQ(target.ImageIndex, 4);
    EXPECT_TRUE(target.Active);
    EXPECT_EQ(target.Srvid, "kept");
    EXPECT_EQ(target.State, 3);
    EXPECT_EQ(target.IP, "5.6.7.8");
}

TEST(Collection, UpdateItemAssignCopiesEveryFieldAndCrossTypeOnlyTheBase) {
    TUpdateItems items(nullptr);
    TUpdateItem& source = items.Add();
    source.SetName("u");
    source.Url = "http://127.0.0.1/a.rar";
    source.Code = "ABC";
    source.Zip = true;
    source.FileName = "a.rar";
    source.Path = "$Mir\\";
    source.DownKind = TupDownKind::dkFtp;
    source.DownType = TutDownType::dtDownIfNeed;
    TUpdateItem& target = items.Add();
    // Between two update items every field is copied.
    source.AssignTo(target);
    EXPECT_EQ(target.Url, source.Url);
    EXPECT_EQ(target.Code, "ABC");
    EXPECT_TRUE(target.Zip);
    EXPECT_EQ(target.FileName, "a.rar");
    EXPECT_EQ(target.Path, "$Mir\\");
    EXPECT_EQ(target.DownKind, TupDownKind::dkFtp);
    EXPECT_EQ(target.DownType, TutDownType::dtDownIfNeed);

    TServerList servers(nullptr);
    TServerItem& server = servers.Add();
    // Assigning an update item to a server item falls back to the base copy: the name arrives and
    // server fields such as Port stay 0.
    source.AssignTo(server);
    EXPECT_EQ(server.Name(), "u");
    EXPECT_EQ(server.Port, 0);
}

}  // namespace
}  // namespace launcher::catalogue
