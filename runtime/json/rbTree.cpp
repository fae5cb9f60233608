// Intrusive red-black tree. The header stands above the root as its parent;
// its child 1 stays null, so "which child of my parent am I" needs no special
// case for the root.

#include "qxjson/rbTree.h"

namespace {

constexpr uintptr_t kBlack = 1;

rbNode* parentOf(const rbNode* n) { return reinterpret_cast<rbNode*>(n->parentAndColour & ~kBlack); }

bool isBlack(const rbNode* n) { return n == nullptr || (n->parentAndColour & kBlack) != 0; }

void setParent(rbNode* n, rbNode* parent) {
  n->parentAndColour = reinterpret_cast<uintptr_t>(parent) | (n->parentAndColour & kBlack);
}

void setBlack(rbNode* n) { n->parentAndColour |= kBlack; }

void setRed(rbNode* n) { n->parentAndColour &= ~kBlack; }

void copyColour(rbNode* to, const rbNode* from) {
  to->parentAndColour = (to->parentAndColour & ~kBlack) | (from->parentAndColour & kBlack);
}

int sideOf(const rbNode* parent, const rbNode* child) { return parent->child[1] == child ? 1 : 0; }

// Rotates `x` toward `dir`: its child on the other side takes its place.
void rotate(rbNode* x, int dir) {
  rbNode* y = x->child[1 - dir];
  rbNode* parent = parentOf(x);
  x->child[1 - dir] = y->child[dir];
  if (y->child[dir] != nullptr) setParent(y->child[dir], x);
  parent->child[sideOf(parent, x)] = y;
  setParent(y, parent);
  y->child[dir] = x;
  setParent(x, y);
}

rbNode* outermost(rbNode* n, int side) {
  while (n->child[side] != nullptr) n = n->child[side];
  return n;
}

void rebalanceAfterInsert(rbTree* tree, rbNode* n) {
  rbNode* header = &tree->header;
  for (;;) {
    rbNode* parent = parentOf(n);
    if (parent == header) {
      setBlack(n);
      return;
    }
    if (isBlack(parent)) return;
    // A red parent is never the root, so the grandparent is a node.
    rbNode* grand = parentOf(parent);
    const int side = sideOf(grand, parent);
    rbNode* uncle = grand->child[1 - side];
    if (!isBlack(uncle)) {
      setBlack(parent);
      setBlack(uncle);
      setRed(grand);
      n = grand;
      continue;
    }
    if (parent->child[1 - side] == n) {
      rotate(parent, side);
      n = parent;
      parent = parentOf(n);
    }
    setBlack(parent);
    setRed(grand);
    rotate(grand, 1 - side);
    return;
  }
}

// Restores the black height after a black node was removed above `x` (which
// may be null), `parent` being x's parent.
void rebalanceAfterErase(rbTree* tree, rbNode* x, rbNode* parent) {
  while (x != tree->header.child[0] && isBlack(x)) {
    const int side = parent->child[0] == x ? 0 : 1;
    rbNode* sibling = parent->child[1 - side];
    if (!isBlack(sibling)) {
      setBlack(sibling);
      setRed(parent);
      rotate(parent, side);
      sibling = parent->child[1 - side];
    }
    if (isBlack(sibling->child[0]) && isBlack(sibling->child[1])) {
      setRed(sibling);
      x = parent;
      parent = parentOf(x);
      continue;
    }
    if (isBlack(sibling->child[1 - side])) {
      setBlack(sibling->child[side]);
      setRed(sibling);
      rotate(sibling, 1 - side);
      sibling = parent->child[1 - side];
    }
    copyColour(sibling, parent);
    setBlack(parent);
    setBlack(sibling->child[1 - side]);
    rotate(parent, side);
    x = tree->header.child[0];
  }
  if (x != nullptr) setBlack(x);
}

}  // namespace

void rbTreeInit(rbTree* tree) { tree->header = rbNode{0, {nullptr, nullptr}}; }

void rbTreeInsert(rbTree* tree, rbNode* node, rbLessFn less, void* user) {
  rbNode* parent = &tree->header;
  int side = 0;
  for (rbNode* at = tree->header.child[0]; at != nullptr; at = at->child[side]) {
    parent = at;
    side = less(node, at, user) ? 0 : 1;
  }
  node->child[0] = node->child[1] = nullptr;
  node->parentAndColour = reinterpret_cast<uintptr_t>(parent);  // red
  parent->child[side] = node;
  rebalanceAfterInsert(tree, node);
}

void rbTreeErase(rbTree* tree, rbNode* node) {
  rbNode* x = nullptr;
  rbNode* xParent = nullptr;
  bool removedBlack = false;
  if (node->child[0] != nullptr && node->child[1] != nullptr) {
    // The successor takes the node's place and colour; it left a hole, of its
    // own colour, at its old place.
    rbNode* successor = outermost(node->child[1], 0);
    x = successor->child[1];
    removedBlack = isBlack(successor);
    if (successor == node->child[1]) {
      xParent = successor;
    } else {
      xParent = parentOf(successor);
      if (x != nullptr) setParent(x, xParent);
      xParent->child[0] = x;
      successor->child[1] = node->child[1];
      setParent(node->child[1], successor);
    }
    successor->child[0] = node->child[0];
    setParent(node->child[0], successor);
    rbNode* parent = parentOf(node);
    parent->child[sideOf(parent, node)] = successor;
    setParent(successor, parent);
    copyColour(successor, node);
  } else {
    x = node->child[node->child[0] != nullptr ? 0 : 1];
    xParent = parentOf(node);
    removedBlack = isBlack(node);
    if (x != nullptr) setParent(x, xParent);
    xParent->child[sideOf(xParent, node)] = x;
  }
  if (removedBlack) rebalanceAfterErase(tree, x, xParent);
  *node = rbNode{0, {nullptr, nullptr}};
}

rbNode* rbTreeNext(rbTree* tree, rbNode* node, int direction) {
  const int side = direction != 0 ? 1 : 0;
  if (node == nullptr) {
    rbNode* root = tree->header.child[0];
    return root != nullptr ? outermost(root, 1 - side) : nullptr;
  }
  if (node->child[side] != nullptr) return outermost(node->child[side], 1 - side);
  rbNode* header = &tree->header;
  rbNode* parent = parentOf(node);
  while (parent != header && parent->child[side] == node) {
    node = parent;
    parent = parentOf(node);
  }
  return parent != header ? parent : nullptr;
}
