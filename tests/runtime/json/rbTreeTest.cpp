/*
 * Drives the red-black tree with records that embed their own node and compares it with a
 * std::multimap. Random inserts and erases go to both, and now and then the shape of the tree is
 * checked and walked in both directions against the model. A second test inserts ascending keys to
 * check balance and the order of equal keys. Records sit in vectors that are not resized while
 * nodes are linked, since the tree holds pointers into them.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "qxjson/rbTree.h"

namespace {

struct Record {
  rbNode link;
  int key;
  int serial;  // tells equal keys apart
};

// Steps back from the embedded link to its record. The tree header is a bare node in no Record, so
// it must not be passed here.
Record* recordOf(rbNode* node) {
  return reinterpret_cast<Record*>(reinterpret_cast<char*>(node) - offsetof(Record, link));
}

bool keyLess(const rbNode* a, const rbNode* b, void*) {
  return recordOf(const_cast<rbNode*>(a))->key < recordOf(const_cast<rbNode*>(b))->key;
}

// The low bit of parentAndColour is the colour, 1 for black, and is masked off to get the parent's
// address.
rbNode* parentOf(const rbNode* n) { return reinterpret_cast<rbNode*>(n->parentAndColour & ~uintptr_t{1}); }
bool isBlack(const rbNode* n) { return n == nullptr || (n->parentAndColour & 1) != 0; }

// Checks links, order and colours below `n`; returns the black height.
int checkSubtree(const rbNode* n, const rbNode* parent) {
  // A null child counts as one black level, so a black leaf returns 2 and a red leaf 1.
  if (n == nullptr) return 1;
  EXPECT_EQ(parentOf(n), parent);
  if (!isBlack(n)) {
    EXPECT_TRUE(isBlack(n->child[0]) && isBlack(n->child[1])) << "red node with a red child";
  }
  const int left = checkSubtree(n->child[0], n);
  const int right = checkSubtree(n->child[1], n);
  EXPECT_EQ(left, right) << "unequal black heights";
  return left + (isBlack(n) ? 1 : 0);
}

void checkInvariants(rbTree* tree) {
  EXPECT_EQ(tree->header.parentAndColour, 0u);
  EXPECT_EQ(tree->header.child[1], nullptr);
  rbNode* root = tree->header.child[0];
  if (root == nullptr) return;
  // The header stands in as the root's parent, and the root must be black, hence the set low bit.
  EXPECT_EQ(root->parentAndColour, reinterpret_cast<uintptr_t>(&tree->header) | 1);
  checkSubtree(root, &tree->header);
}

// (key, serial) in tree order, walking forward or backward.
std::vector<std::pair<int, int>> walk(rbTree* tree, int direction) {
  std::vector<std::pair<int, int>> out;
  for (rbNode* n = rbTreeNext(tree, nullptr, direction); n != nullptr; n = rbTreeNext(tree, n, direction)) {
    out.emplace_back(recordOf(n)->key, recordOf(n)->serial);
  }
  return out;
}

TEST(RbTree, RandomInsertsAndErasesMatchAMultimap) {
  std::mt19937 random(7);
  std::vector<Record> records(600);
  std::vector<bool> linked(records.size(), false);
  std::multimap<int, int> model;  // key -> serial, equal keys in insertion order
  rbTree tree;
  rbTreeInit(&tree);

  for (int step = 0; step < 6000; ++step) {
    const size_t i = random() % records.size();
    Record& r = records[i];
    if (!linked[i]) {
      // The key changes just while the record is out of the tree; changing it while linked would
      // break the order.
      r.key = static_cast<int>(random() % 40);  // many equal keys
      r.serial = step;
      rbTreeInsert(&tree, &r.link, &keyLess, nullptr);
      model.emplace(r.key, r.serial);
    } else {
      rbTreeErase(&tree, &r.link);
      EXPECT_EQ(r.link.parentAndColour, 0u);
      EXPECT_EQ(r.link.child[0], nullptr);
      EXPECT_EQ(r.link.child[1], nullptr);
      // Erasing by key would drop all equal keys from the model, so the one with the same serial
      // is searched for.
      for (auto it = model.lower_bound(r.key); it != model.end(); ++it) {
        if (it->second == r.serial) {
          model.erase(it);
          break;
        }
      }
    }
    linked[i] = !linked[i];
    if (step % 97 != 0) continue;
    checkInvariants(&tree);
    const std::vector<std::pair<int, int>> expected(model.begin(), model.end());
    ASSERT_EQ(walk(&tree, 1), expected) << "step " << step;
    const std::vector<std::pair<int, int>> reversed(expected.rbegin(), expected.rend());
    ASSERT_EQ(walk(&tree, 0), reversed);
  }

  // Empty it completely.
  for (size_t i = 0; i < records.size(); ++i) {
    if (linked[i]) rbTreeErase(&tree, &records[i].link);
  }
  checkInvariants(&tree);
  EXPECT_EQ(tree.header.child[0], nullptr);
  EXPECT_EQ(rbTreeNext(&tree, nullptr, 1), nullptr);
  EXPECT_EQ(rbTreeNext(&tree, nullptr, 0), nullptr);
}

TEST(RbTree, AscendingInsertsStayBalancedAndEqualKeysFollowEarlierOnes) {
  std::vector<Record> records(1024);
  rbTree tree;
  rbTreeInit(&tree);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].key = static_cast<int>(i / 2);
    records[i].serial = static_cast<int>(i);
    rbTreeInsert(&tree, &records[i].link, &keyLess, nullptr);
  }
  checkInvariants(&tree);
  int height = 0;
  for (rbNode* n = tree.header.child[0]; n != nullptr; n = n->child[0]) ++height;
  // A red-black tree of 1024 nodes is at most 2 * log2(1025), about 20, levels high, so the
  // leftmost path must stay below this bound.
  EXPECT_LE(height, 2 * 11);
  int serial = 0;
  for (const auto& [key, s] : walk(&tree, 1)) {
    // Records 6 and 7 share key 3, and 7 must come after 6 because it was inserted later.
    EXPECT_EQ(key, serial / 2);
    EXPECT_EQ(s, serial++);
  }
  EXPECT_EQ(serial, 1024);
}

}  // namespace
