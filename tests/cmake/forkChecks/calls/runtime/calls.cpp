// What the check of C library calls that forks leave locked
// (cmake/CheckForkUnsafeCalls.cmake) reads outside the unit that makes them
// under the fork-held lock: it must report every line that ends in
// "// caught" and no other. Never compiled.
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <random>

namespace fixture {

void direct(std::time_t seconds, std::tm* fields) {
  // Forks: only ever called before the first thread starts.
  localtime_r(&seconds, fields);
  gmtime_r(&seconds, fields);  // caught
  std::mktime(fields);  // caught
  ::tzset();  // caught
}

// Calls through a pointer, and other mentions that are not calls.
auto gPointer = &localtime_r;  // caught
// Forks: a word does not make a pointer a call.
auto gSaidPointer = &localtime_r;  // caught
inline void throughThePointer(std::time_t seconds, std::tm* fields) { gPointer(&seconds, fields); }
using ::setenv;  // caught
int (*gEnvironment)(const char*, const char*, int) = setenv;  // caught
inline void parenthesised() { (srand)(1); }  // caught
decltype(&newlocale) gLocaleMaker = nullptr;  // caught

// Not the C library's.
const char* kText = "setlocale(LC_ALL, \"\") and rand()";
/* tzset(); in a comment */
// mktime(fields) in a comment
inline int member(const tDice& dice) { return dice.rand() + dice->random(); }
int random_value = 0;
std::random_device gDevice;

}  // namespace fixture
