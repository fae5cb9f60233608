/*
 * Runs an intrusive list through random pushes, inserts and erasures and compares it with a
 * std::list of the same keys. The list only links nodes embedded in records the test owns, so each
 * node is mapped back to its record to read a key. Walking in both directions after each step
 * means that links wrong in only one direction also show up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <list>
#include <random>
#include <vector>

#include "qxjson/intrusiveList.h"

namespace {

struct ListRecord {
  int key;
  ilistNode link;  // deliberately not the first member
};

// The offset of link is not zero, so a plain cast of the node pointer would read the wrong bytes
// as key.
ListRecord* listRecordOf(ilistNode* node) {
  return reinterpret_cast<ListRecord*>(reinterpret_cast<char*>(node) - offsetof(ListRecord, link));
}

// Direction 1 walks first to last and 0 walks last to first; a null node asks for the starting
// end.
std::vector<int> walkList(ilist* list, int direction) {
  std::vector<int> out;
  for (ilistNode* n = ilistNext(list, nullptr, direction); n != nullptr; n = ilistNext(list, n, direction)) {
    out.push_back(listRecordOf(n)->key);
  }
  return out;
}

TEST(IntrusiveList, EmptyListHasNoFirstOrLastNode) {
  ilist list;
  ilistInit(&list);
  EXPECT_TRUE(ilistEmpty(&list));
  EXPECT_EQ(ilistNext(&list, nullptr, 1), nullptr);
  EXPECT_EQ(ilistNext(&list, nullptr, 0), nullptr);
}

// Random pushes at both ends, inserts before arbitrary nodes and erasures,
// checked after every step against std::list walked both ways.
TEST(IntrusiveList, AgreesWithStdListUnderRandomOperations) {
  std::mt19937 rng(20240611);
  // Sized once and never resized, because the list keeps pointers into these records. Each key
  // equals its index, so a key picked from linked leads straight to its node.
  std::vector<ListRecord> pool(400);
  for (size_t i = 0; i < pool.size(); ++i) pool[i].key = static_cast<int>(i);

  ilist list;
  ilistInit(&list);
  std::list<int> model;
  std::vector<int> linked;  // keys currently in the list
  size_t nextUnused = 0;

  for (int step = 0; step < 2000; ++step) {
    const unsigned op = rng() % 4;
    // A record is linked at most once. When all 400 are used up, each operation becomes an
    // erasure, and an erasure on an empty list does nothing.
    if (op < 3 && nextUnused < pool.size()) {
      ListRecord& r = pool[nextUnused++];
      if (op == 0 || linked.empty()) {
        ilistPushBack(&list, &r.link);
        model.push_back(r.key);
      } else if (op == 1) {
        ilistPushFront(&list, &r.link);
        model.push_front(r.key);
      } else {
        const int before = linked[rng() % linked.size()];
        ilistInsertBefore(&pool[static_cast<size_t>(before)].link, &r.link);
        model.insert(std::find(model.begin(), model.end(), before), r.key);
      }
      linked.push_back(r.key);
    } else if (!linked.empty()) {
      const size_t at = rng() % linked.size();
      const int key = linked[at];
      ilistErase(&pool[static_cast<size_t>(key)].link);
      model.remove(key);
      linked.erase(linked.begin() + static_cast<std::ptrdiff_t>(at));
    }
    ASSERT_EQ(walkList(&list, 1), std::vector<int>(model.begin(), model.end()));
    ASSERT_EQ(walkList(&list, 0), std::vector<int>(model.rbegin(), model.rend()));
    ASSERT_EQ(ilistEmpty(&list), model.empty());
  }
}

}  // namespace
