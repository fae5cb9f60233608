#pragma once
// The pieces a pipeline builder has made so far: whatever is still here when
// the build ends is destroyed. Wrapping a piece into the next object hands
// its ownership over; the head takes the reader and the chain. A refused
// allocation is recorded under the builder's unit and line, and the piece
// held before stays.

#include <cstdint>
#include <utility>

#include "qxmdbg/tStatus2.h"
#include "qxrt/unitStatus.h"
#include "streams/iStreamFilter.h"
#include "streams/iStreamReader.h"
#include "streams/iStreamWordReader.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

class tPipelinePieces {
 public:
  tPipelinePieces(const qxrt::tUnitStatus& unit, int32_t line) noexcept : _unit(unit), _line(line) {}
  ~tPipelinePieces() {
    delete head;
    delete reader;
    delete chain;
  }
  tPipelinePieces(const tPipelinePieces&) = delete;
  tPipelinePieces& operator=(const tPipelinePieces&) = delete;

  template <class T, class... Args>
  T* wrapReader(nQXMDBG100::tStatus2& status, Args&&... args) {
    T* next = newWithStatus<T>(status, _unit, _line, std::forward<Args>(args)...);
    if (next != nullptr) reader = next;
    return next;
  }
  template <class T, class... Args>
  T* wrapFilter(nQXMDBG100::tStatus2& status, Args&&... args) {
    T* next = newWithStatus<T>(status, _unit, _line, std::forward<Args>(args)...);
    if (next != nullptr) chain = next;
    return next;
  }
  template <class T, class... Args>
  bool makeHead(nQXMDBG100::tStatus2& status, Args&&... args) {
    T* made = newWithStatus<T>(status, _unit, _line, std::forward<Args>(args)...);
    if (made == nullptr) return false;
    head = made;
    reader = nullptr;
    chain = nullptr;
    return true;
  }

  iStreamWordReader* reader = nullptr;
  iStreamFilter* chain = nullptr;
  iStreamReader* head = nullptr;

 private:
  const qxrt::tUnitStatus& _unit;
  int32_t _line;
};

}  // namespace nQXDMM220
