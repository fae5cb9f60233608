// The library's status translation: its runtime set with the aux profile,
// its own translator registrations, and the translator manager absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mwivi/iviwrapper/MxlWrapper.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxxlator/mxlate.h"
#include "qxxlator/registration.h"
#include "shareTree.h"

namespace {

constexpr uint32_t kExportFlags = 0x4000000A;  // dynamic description and nested errors
constexpr uint32_t kStaticAndNested = 0x09;

TEST(AuxTranslation, TheLibraryRegistersOnlyTheDefaultTranslator) {
  std::vector<std::string> names;
  const tXlatorRegistration& head = xlatorRegistrationList();
  for (const tXlatorRegistration* r = head.next; r != &head; r = r->next) names.push_back(r->name);
  EXPECT_EQ(names, std::vector<std::string>{"qxxlator_default"});
}

TEST(AuxTranslation, AStatusWithoutTranslatorGivesNoTextAndNoErrorOnTheExportPath) {
  qxtest::tShareTree tree;
  tree.write("errors/English/e.txt", qxtest::tShareTree::explanation("-5", "a static text"));
  qxerr::Status status;
  status.setError(-5, {"includes/unit", 3, "qxdmmPAL_aux", "errors::x"}, nullptr);
  qxhtl::String text("old", status);
  qxerr::Status own;
  mwivi::MxlWrapper().translate(status, 0, kExportFlags, text, own);
  EXPECT_STREQ(text.c_str(), "");
  EXPECT_EQ(own.code, 0);
}

// The last resort translates the code alone, recorded by this library.
TEST(AuxTranslation, TheBareCodeNamesTheLibrary) {
  std::vector<std::string> seen;
  static std::vector<std::string>* record = nullptr;
  record = &seen;
  auto failEveryTime = [](qxxlator::Session&, const qxerr::Status& status, int32_t, uint32_t, qxhtl::String&,
                          qxerr::Status& own) noexcept {
    record->push_back(status.detail != nullptr ? status.detail : "");
    own.mergeCode(qxrt::kResourceNotFound);
  };
  qxerr::Status status;
  status.setError(-5, {"includes/unit", 3, "qxdmmPAL_aux", "errors::x"}, nullptr);
  qxerr::Status own;
  qxerr::Status create;
  qxxlator::Session* session = qxxlator::createSession(create);
  ASSERT_NE(session, nullptr);
  qxhtl::String text;
  qxxlator::mxlate(*session, status, 0, 0x0B, failEveryTime, text, own);
  qxxlator::destroySession(session);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3], R"({"error_constant":"statusin.code","file":"qxxlator/mxlate","line":58,)"
                     R"("component":"qxdmmPAL_aux"})");
}

// Nested errors in the library's raw text: each level indented by three
// spaces more, each block followed by a blank line, no break at either end;
// nested codes written signed or unsigned name the same code.
TEST(AuxTranslation, TwoNestedErrorsFromExplanationFiles) {
  qxtest::tShareTree tree;
  tree.writeFile("errors/English/codes.err", {{"0xBFFA4011", "\nThe outer failure.\r\n"},
                                              {"-1074118638", "The first cause,\non two lines."},
                                              {"0x3FFA4200", "The second cause."}});
  qxerr::Status status;
  status.mergeCode(static_cast<int32_t>(0xBFFA4011u));
  status.resetDetail(R"({"file":"f","nested_error":[{"code":3220848658},{"code":1073365504,"line":2}]})");
  qxhtl::String text;
  qxerr::Status own;
  qxxlator::mxlateStatusToText(status, 0, kStaticAndNested, text, own);
  EXPECT_EQ(own.code, 0) << (own.detail != nullptr ? own.detail : "");
  EXPECT_STREQ(text.c_str(),
               "The outer failure.\n\n"
               "   The first cause,\n"
               "   on two lines.\n\n"
               "   The second cause.");
}

}  // namespace
