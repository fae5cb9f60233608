#pragma once
// Intrusive doubly linked list. A node is embedded in the caller's record;
// the list allocates nothing. The head is a sentinel node: an empty list's
// head points at itself both ways, so insertion and removal never branch on
// the ends.

struct ilistNode {
  ilistNode* prev;
  ilistNode* next;
};

struct ilist {
  ilistNode head;
};

inline void ilistInit(ilist* list) {
  list->head.prev = &list->head;
  list->head.next = &list->head;
}

inline bool ilistEmpty(const ilist* list) { return list->head.next == &list->head; }

// Links `node` in front of `position` (the head: at the end).
inline void ilistInsertBefore(ilistNode* position, ilistNode* node) {
  node->next = position;
  node->prev = position->prev;
  position->prev->next = node;
  position->prev = node;
}

inline void ilistPushBack(ilist* list, ilistNode* node) { ilistInsertBefore(&list->head, node); }
inline void ilistPushFront(ilist* list, ilistNode* node) { ilistInsertBefore(list->head.next, node); }

// Unlinks `node`; its own links are left dangling.
inline void ilistErase(ilistNode* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
}

// Direction 1: successor; 0: predecessor. A null node gives the first (1) or
// last (0) node; the end gives null.
inline ilistNode* ilistNext(ilist* list, ilistNode* node, int direction) {
  ilistNode* from = node != nullptr ? node : &list->head;
  ilistNode* next = direction != 0 ? from->next : from->prev;
  return next == &list->head ? nullptr : next;
}
