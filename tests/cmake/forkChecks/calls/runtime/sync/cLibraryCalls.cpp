// The unit that makes the C library calls that forks leave locked, as the
// check (cmake/CheckForkUnsafeCalls.cmake) reads it: each call directly, under
// the fork-held lock's helper. It must report every line that ends in
// "// caught" and no other. Never compiled.
#include <ctime>
#include <mutex>

namespace {

// Forks: held through a record.
constinit std::mutex gCalls;

template <class Call>
auto underForkHeldLock(Call&& call) noexcept {
  gCalls.lock();
  const auto result = call();
  gCalls.unlock();
  return result;
}

}  // namespace

bool localCalendar(std::time_t seconds, std::tm& fields) noexcept {
  return underForkHeldLock([&] { return localtime_r(&seconds, &fields) != nullptr; });
}

std::time_t localSeconds(std::tm& fields) noexcept {
  return underForkHeldLock([&] {
    tzset();
    return std::mktime(&fields);
  });
}

int unlocked() { return sem_close(nullptr); }  // caught
// Forks: a word does not excuse a call outside the lock here.
void saidUnlocked() { tzset(); }  // caught
auto pointerUnderTheLock() {
  return underForkHeldLock([&] { return &localtime_r; });  // caught
}
auto lockedThenNot(std::tm& fields) {
  underForkHeldLock([&] { return std::mktime(&fields); });
  return std::mktime(&fields);  // caught
}
