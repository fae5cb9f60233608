#pragma once
// Intrusive red-black tree. A node is embedded in the caller's record; the tree
// allocates nothing.
//
// The parent word holds the parent's address with the colour in bit 0
// (1 = black). The header is node-like: its child 0 is the root and its own
// parent word is 0; the root's parent word is the header's address with bit 0
// set.

#include <cstdint>

struct rbNode {
  uintptr_t parentAndColour;
  rbNode* child[2];
};

struct rbTree {
  rbNode header;
};

// True when `a` orders before `b`.
using rbLessFn = bool (*)(const rbNode* a, const rbNode* b, void* user);

void rbTreeInit(rbTree* tree);
// Equal keys go after existing ones.
void rbTreeInsert(rbTree* tree, rbNode* node, rbLessFn less, void* user);
void rbTreeErase(rbTree* tree, rbNode* node);
// Direction 1: successor; 0: predecessor. A null node gives the first (1) or
// last (0) node.
rbNode* rbTreeNext(rbTree* tree, rbNode* node, int direction);
