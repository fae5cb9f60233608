// What the fork-lock check (cmake/CheckForkLocks.cmake) reads: it must report
// every line that ends in "// caught" and no other. Never compiled.
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <vector>

namespace fixture {

// Forks: held through a record.
std::mutex gSaid;
std::mutex gUnsaid;  // caught
static std::recursive_mutex gStaticUnsaid;  // caught
pthread_mutex_t gRaw = PTHREAD_MUTEX_INITIALIZER;  // caught
std::shared_mutex gArray[2];  // caught
/* Forks: held through a record,
   as the one above. */
std::timed_mutex gBlockSaid;

// One word for several locks.
// Forks: held through a record.
std::mutex gFirst, gSecond;  // caught
// Forks: held through a record.
std::mutex gWithBraces{}, gAfterBraces;  // caught
// Forks: held through a record.
pthread_mutex_t gOne = PTHREAD_MUTEX_INITIALIZER, gTwo = PTHREAD_MUTEX_INITIALIZER;  // caught
// Forks: held through a record.
std::mutex gNameOnly, *gPointerToo;  // caught

// Locks made through an alias, a container, a new or a base.
using tAlias = std::mutex;  // caught
tAlias gThroughTheAlias;
typedef pthread_mutex_t tOldAlias;  // caught
using std::mutex;  // caught
// Forks: what this alias makes is held through a record.
using tSaidAlias = std::recursive_mutex;
std::vector<std::mutex> gContainer(4);  // caught
std::mutex* gMade = new std::mutex;  // caught
struct tHolder : std::mutex {};  // caught
auto gCopied = pthread_mutex_t();  // caught
Kodrel::CqxCS gSection;  // caught
tRecursiveSyncLock gLock;  // caught

// What a line cannot show.
// Forks: held through a record.
std::mutex  // caught
    gNameBelow;
// Forks: held through a record.
std::mutex gEndsBelow  // caught
    , gHiddenSecond;

// Forms that make no lock.
void takes(std::mutex& lock, pthread_mutex_t* raw, const Kodrel::CqxCS &section);
inline void holds() { std::lock_guard<std::mutex> hold(gSaid); }
inline void holdsUnique() { std::unique_lock< std::mutex > hold(gSaid); }
inline void renews(void* storage) { new (storage) std::mutex(); }
inline std::mutex* cast(void* context) { return static_cast<std::mutex*>(context); }
static_assert(std::is_trivially_destructible_v<std::mutex>);
static_assert(sizeof(pthread_mutex_t) > 0 && alignof(std::mutex) > 0);
class tRecursiveSyncLock;
const char* kText = "std::mutex gInText;";
/* std::mutex gInComment; */
// std::mutex gInLineComment;
int gNamedAfter_pthread_mutex_t = 0;

}  // namespace fixture

namespace Kodrel {

class CqxCS : public CqxSyncObject {
 public:
  CqxCS() noexcept;
  ~CqxCS() override;
  CqxCS(const CqxCS&) = delete;
  CqxCS& operator=(const CqxCS&) = delete;
};

CqxCS::CqxCS() noexcept {}
CqxCS::~CqxCS() {}
CqxCS gUnqualified;  // caught

}  // namespace Kodrel

namespace hidden {

using namespace std;  // caught
mutex gHidden;

}  // namespace hidden
