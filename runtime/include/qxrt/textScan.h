#pragma once
// Scans for trimming a text range by a character predicate.

namespace qxrt {

// First position in [begin, end) whose character the predicate rejects, or end.
template <class Iterator, class Predicate>
Iterator findFirstNotMatching(Iterator begin, Iterator end, Predicate matches) {
  while (begin != end && matches(*begin)) ++begin;
  return begin;
}

// End of the last character in [begin, end) that the predicate rejects, or
// begin when every character matches.
template <class Iterator, class Predicate>
Iterator findLastNotMatching(Iterator begin, Iterator end, Predicate matches) {
  while (end != begin && matches(*(end - 1))) --end;
  return end;
}

}  // namespace qxrt
