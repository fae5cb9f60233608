// Translators that share a kept interpreter state: one translator at a time
// holds it, a translator made meanwhile builds its own, and a state given
// back while one is kept is closed. Threads that make translators at once
// each get the whole answers (the thread sanitizer's tree runs these too).

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "luaTestSupport.h"
#include "qxerr/Status.h"
#include "shareTree.h"
#include "xlatorTestSupport.h"

namespace {

// The value 1150001 is 0x118C31, which the French answer below shows as 0x00118C31.
constexpr char kKeptStatusJson[] =
    R"({"translator":"mxlator_qxDMM","translator_info":{"ordered_data":[)"
    R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1150001}]},"component":"qxdmmPAL","line":12})";

const qxtest::tScripts gKeptScripts = qxtest::v22aScripts();

// Expects rather than asserts, because a fatal gtest assertion cannot stand in a function that
// returns a value; callers check for null themselves.
tXlatorInterface* makeKept(tKeptLuaState& kept) {
  qxerr::Status status;
  tXlatorInterface* translator = createKeptLuaXlator(kLuaXlatorName, kLuaXlatorSettings,
                                                     {gKeptScripts.data(), gKeptScripts.size()}, kept, &status);
  EXPECT_NE(translator, nullptr) << qxtest::detail(status);
  return translator;
}

TEST(KeptLuaState, ATranslatorTakesTheStateTheLastOneGaveBack) {
  tKeptLuaState kept;
  tXlatorInterface* first = makeKept(kept);
  ASSERT_NE(first, nullptr);
  // Remembered before the destroy, after which the translator may not be read. Equal pointers
  // below then show that the state was reused and not rebuilt.
  void* const state = first->state;
  first->destroy(first);
  tXlatorInterface* second = makeKept(kept);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->state, state);
  second->destroy(second);
}

TEST(KeptLuaState, ATranslatorMadeWhileTheStateIsHeldBuildsItsOwnWhichIsNotKept) {
  tKeptLuaState kept;
  tXlatorInterface* holder = makeKept(kept);
  tXlatorInterface* other = makeKept(kept);
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->state, holder->state);
  void* const first = holder->state;
  // The order matters: the holder's state goes back first and is kept, so the next translator must
  // get that one and not the other's.
  holder->destroy(holder);
  // Given back while the first is kept: closed.
  other->destroy(other);
  tXlatorInterface* next = makeKept(kept);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->state, first);
  next->destroy(next);
}

TEST(KeptLuaState, ThreadsMakingTranslatorsAtOnceEachGetTheWholeAnswers) {
  qxtest::tShareTree tree;
  tree.write("errors/English/e.txt", qxtest::tShareTree::explanation("5", "five"));
  tKeptLuaState kept;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20;
  // One slot for each thread, sized before the threads start, so they can write without a lock.
  std::vector<std::string> faults(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop goes on changing it; what is captured by
    // reference lives until the joins.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Shared by the creation and both questions, so one check of the code below covers all
        // three.
        qxerr::Status status;
        tXlatorInterface* translator = createKeptLuaXlator(kLuaXlatorName, kLuaXlatorSettings,
                                                           {gKeptScripts.data(), gKeptScripts.size()}, kept, &status);
        if (translator == nullptr) {
          faults[t] += "no translator: " + qxtest::detail(status) + "; ";
          continue;
        }
        const std::string dynamic = qxtest::dynamicDesc(translator, kKeptStatusJson, 1, "json1", status);
        const std::string text = qxtest::staticDesc(translator, 5, 0, status);
        // Given back before the answers are examined, so that another thread can take the state
        // meanwhile.
        translator->destroy(translator);
        const std::vector<std::string> items = qxtest::items(dynamic, "dynamic");
        // The dynamic text is asked for in language 1 and the static one in language 0, so a round
        // also changes language on one state.
        if (status.code != 0 || items != std::vector<std::string>{"usage|ID d'attribut|0x00118C31"} || text != "five") {
          faults[t] += "status " + std::to_string(status.code) + ", " + dynamic + ", " + text + "; ";
        }
      }
    });
  }
  // The slots may be read only after every thread has ended.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], "") << "thread " << t;
}

}  // namespace
