/*
 * Checks how the text for a status code is looked up in explanation files, in widening steps: one
 * file, one directory, the language directories with their fallback, and last the default
 * translator, which answers from the same kind of tree. Each test writes small files into its own
 * tShareTree and compares the returned text, the status code and often the JSON detail. Text and
 * status are checked apart, because a search that finds nothing can end with an empty text and
 * status 0.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "fifoRelease.h"
#include "heldDescriptor.h"
#include "localeScope.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxxlator/defaultTranslator.h"
#include "qxxlator/explanationFiles.h"
#include "runtimeCopy.h"
#include "shareTree.h"
#include "xlatorTestSupport.h"

namespace {

using qxtest::tShareTree;

// The two lines that must come before the codes: the rows that leave out either one expect an
// empty text with status 0, not an error.
constexpr char kHead[] = "<?xml version=\"1.0\"?>\n<qxdocument>\n";

struct tParseCase {
  const char* what;
  // A std::string, because one row starts a line with a NUL byte, which would end a C string; that
  // row gives its length of 6 explicitly.
  std::string file;
  int32_t code;
  const char* text;
  int32_t status;
  // An empty value is found at position 0 of whatever the detail holds, so it puts no condition on
  // the detail.
  const char* debug;  // part of the detail
};

// Every row of the table, in the locale of the calling thread.
void expectTheDescriptionsOfTheTable() {
  // Named so that it outlives the table, whose row keeps the pointer from c_str() and not a copy.
  const std::string kLong(1500, 'x');
  // Codes follow the C prefixes: 0x1F is 31, 010 is octal 8, and 0xBFFA4011 keeps its bits and
  // becomes -1074118639. A section without its end is an error even when another code was asked
  // for. In the last two rows sscanf gives 0 when the characters do not form a number, and -1 when
  // the input ends before there is anything to convert.
  const tParseCase cases[] = {
      {"capitalised header with encoding",
       "<?XML VERSION=\"1.0\" encoding=\"UTF-8\"?>\n<QXDOCUMENT>\n<QXERROR CODE=\"5\">\nfive\n</QXERROR>\n", 5, "five",
       0, ""},
      {"decimal", std::string(kHead) + "<qxerror code=\"42\">\nforty-two\n</qxerror>\n", 42, "forty-two", 0, ""},
      {"negative", std::string(kHead) + "<qxerror code=\"-200000\">\nneg\n</qxerror>\n", -200000, "neg", 0, ""},
      {"0x", std::string(kHead) + "<qxerror code=\"0x1F\">\nhex\n</qxerror>\n", 31, "hex", 0, ""},
      {"octal", std::string(kHead) + "<qxerror code=\"010\">\noct\n</qxerror>\n", 8, "oct", 0, ""},
      {"above 0x7FFFFFFF keeps its pattern", std::string(kHead) + "<qxerror code=\"0xBFFA4011\">\nbusy\n</qxerror>\n",
       static_cast<int32_t>(0xBFFA4011u), "busy", 0, ""},
      {"three CRLF lines", std::string(kHead) + "<qxerror code=\"3\">\r\na\r\nb\r\nc\r\n</qxerror>\r\n", 3,
       "a\r\nb\r\nc", 0, ""},
      {"a line past 1023 bytes arrives whole", std::string(kHead) + "<qxerror code=\"4\">\n" + kLong + "\n</qxerror>\n",
       4, kLong.c_str(), 0, ""},
      {"other codes are passed over",
       std::string(kHead) + "<qxerror code=\"1\">\none\n</qxerror>\n<qxerror code=\"2\">\ntwo\n</qxerror>\n", 2, "two",
       0, ""},
      {"comments are skipped",
       std::string(kHead) + "<qxcomment>\n<qxerror code=\"7\">\nhidden\n</qxerror>\n</qxcomment>\n"
                            "<qxerror code=\"7\">\nshown\n</qxerror>\n",
       7, "shown", 0, ""},
      {"the document end stops the search",
       std::string(kHead) + "</qxdocument>\n<qxerror code=\"6\">\nlate\n</qxerror>\n", 6, "", 0, ""},
      {"no such code", std::string(kHead) + "<qxerror code=\"1\">\none\n</qxerror>\n", 9, "", 0, ""},
      {"no declaration", "<qxdocument>\n<qxerror code=\"1\">\none\n</qxerror>\n", 1, "", 0, ""},
      {"no document line", "<?xml version=\"1.0\"?>\n<qxerror code=\"1\">\none\n</qxerror>\n", 1, "", 0, ""},
      {"missing end, the requested code", std::string(kHead) + "<qxerror code=\"8\">\nopen\n", 8, "",
       qxrt::kResourceNotFound,
       R"("qxxlator_debug":{"debug":"Bad explanation file. Could not find the end of the status code definition !"})"},
      {"missing end, another code", std::string(kHead) + "<qxerror code=\"8\">\nopen\n", 1, "", qxrt::kResourceNotFound,
       "Could not find the end of the status code definition !"},
      {"a line starting with NUL", std::string(kHead) + std::string("\0junk\n", 6), 1, "", qxrt::kResourceNotFound,
       R"("qxxlator_debug":{"debug":"Bad explanation file. Unidentified section heading !"})"},
      {"an unreadable code", std::string(kHead) + "<qxerror code=\"abc\">\nx\n</qxerror>\n", 1, "",
       qxrt::kResourceNotFound,
       R"("qxxlator_debug":{"debug":"Could not successfully read the status data!","sscanf":0})"},
      {"an empty code", std::string(kHead) + "<qxerror code=\"\n", 1, "", qxrt::kResourceNotFound, R"("sscanf":-1)"},
  };
  tShareTree tree;
  for (const tParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    tree.write("case.txt", c.file);
    // New for each row, so an error or a text left by one row cannot reach the next.
    qxerr::Status status;
    qxhtl::String text;
    parseExplanationFile(tree.path("case.txt").c_str(), c.code, text, status);
    EXPECT_EQ(std::string(text.c_str()), c.text);
    EXPECT_EQ(status.code, c.status);
    EXPECT_NE(qxtest::detail(status).find(c.debug), std::string::npos) << qxtest::detail(status);
  }
}

TEST(ExplanationFile, ReadsTheDescriptionOfOneCode) { expectTheDescriptionsOfTheTable(); }

// The tags are the catalogue's own words: a thread's Turkish locale, whose
// "I" does not lower to "i", reads the capitalised ones all the same.
TEST(ExplanationFile, ReadsTheDescriptionUnderATurkishLocale) {
  qxtest::tThreadLocaleScope turkish(qxtest::kTurkishLocale);
  // Without the locale the table would run under the wrong lowering rules and prove nothing, so a
  // system that lacks it fails here instead of passing.
  ASSERT_TRUE(turkish.active()) << qxtest::kTurkishLocale << " is not installed";
  expectTheDescriptionsOfTheTable();
}

// A missing file, or a path that names no file (a FIFO never waited on), is
// named with the reason.
TEST(ExplanationFile, AMissingFileIsNamed) {
  tShareTree tree;
  // Writing a file below it makes folder.txt a directory: the ending fits, but there is no file to
  // read.
  tree.write("folder.txt/inner.txt", "");
  const std::string fifo = tree.path("fifo.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reason is a raw piece of JSON with its leading comma, spliced in after the path; it is
  // empty where the detail ends with the path.
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {.path = "/nonexistent/qx.txt", .reason = ""},
      {.path = tree.path("folder.txt"), .reason = R"(,"reason":"The path names a folder, not a file.")"},
      {.path = fifo, .reason = R"(,"reason":"The path names a FIFO, not a file.")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    qxerr::Status status;
    qxhtl::String text;
    // A plain open of a FIFO for reading blocks until a writer comes, so the call runs under a
    // helper that reports whether it returned without one.
    EXPECT_TRUE(qxtest::returnsWithoutAWriter(c.path, [&] { parseExplanationFile(c.path.c_str(), 1, text, status); }));
    EXPECT_EQ(status.code, qxrt::kResourceNotFound);
    // The detail is compared whole, so the order of its members and the "line":71 value count as
    // well as the message.
    EXPECT_EQ(qxtest::detail(status),
              R"({"error_constant":"qxapalerr_resourceNotFound","file":"qxxlator/explanationFiles","line":71,)"
              R"("component":")" QX_TEST_COMPONENT
              R"(","qxxlator_debug":{"debug":"Could not open status explanations file",)"
              R"("path":")" +
                  c.path + R"(")" + c.reason + "}}");
  }
}

// A program the host starts from another thread while a file is read must
// not inherit its descriptor.
TEST(ExplanationFile, IsOpenedCloseOnExec) {
  tShareTree tree;
  const std::string path = tree.path("held.txt");
  qxerr::Status status;
  qxhtl::String text;
  const qxtest::tHeldDescriptor held = qxtest::whileReading(
      path, tShareTree::explanation("5", "five"), [&] { parseExplanationFile(path.c_str(), 5, text, status); });
  // The close-on-exec answer means something only if the descriptor was seen while the file was
  // being read.
  EXPECT_TRUE(held.seen);
  EXPECT_TRUE(held.closeOnExec);
  EXPECT_EQ(status.code, 0);
  EXPECT_STREQ(text.c_str(), "five");
}

// Three decoys hold code 1 but must be passed over: an ending in capitals, a longer ending, and a
// directory whose own name ends in .txt. Finding nothing in a readable directory is not an error.
TEST(ExplanationFile, OnlyRegularTxtAndErrFilesAreRead) {
  tShareTree tree;
  tree.write("dir/upper.TXT", tShareTree::explanation("1", "upper"));
  tree.write("dir/long.text", tShareTree::explanation("1", "long"));
  tree.write("dir/sub.txt/inner.txt", tShareTree::explanation("1", "inner"));
  qxerr::Status status;
  qxhtl::String text;
  findDescriptionInDir(tree.path("dir").c_str(), 1, text, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_STREQ(text.c_str(), "");

  // The same call now succeeds, which shows that the empty answer above came from the choice of
  // files and not from a directory that was never searched.
  tree.write("dir/codes.err", tShareTree::explanation("1", "from err"));
  findDescriptionInDir(tree.path("dir").c_str(), 1, text, status);
  EXPECT_STREQ(text.c_str(), "from err");
}

TEST(ExplanationFile, DirectoryFailuresCarryTheErrno) {
  qxerr::Status status;
  qxhtl::String text;
  findDescriptionInDir("/nonexistent/errors", 1, text, status);
  EXPECT_EQ(status.code, qxrt::kResourceNotFound);
  // Code 2 is ENOENT, the errno for a directory that does not exist.
  EXPECT_NE(qxtest::detail(status).find(R"("internal_error":{"api":"errno","code":2,)"), std::string::npos);
  EXPECT_NE(
      qxtest::detail(status).find(R"("qxxlator_debug":{"debug":"open dir failed","path":"/nonexistent/errors"}})"),
      std::string::npos)
      << qxtest::detail(status);
}

TEST(ExplanationFile, LanguageDirectoriesAndTheirFallback) {
  tShareTree tree;
  tree.write("errors/French/fr.txt", tShareTree::explanation("1", "un"));
  tree.write("errors/plain.txt", tShareTree::explanation("2", "two"));
  const std::string errors = tree.path("errors");
  // Code 2 stands only in errors/plain.txt. French (1) has a directory without it, so the search
  // goes on to the errors directory and gives "two". English (0) has no directory at all, and that
  // is an error although plain.txt would have the answer.
  struct {
    int32_t code;
    int32_t language;
    const char* text;
    int32_t status;
  } const cases[] = {
      {1, 1, "un", 0},
      {2, 1, "two", 0},                     // the errors directory itself
      {2, 0, "", qxrt::kResourceNotFound},  // no English directory
      {1, 6, "", qxrt::kInvalidParameter},  // no such language
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    qxerr::Status status;
    qxhtl::String text;
    findDescriptionInErrorsDir(errors.c_str(), c.code, c.language, text, status);
    EXPECT_STREQ(text.c_str(), c.text);
    EXPECT_EQ(status.code, c.status);
  }
  qxerr::Status status;
  // 6 is one past the last language, 5. The name comes back as an empty string and not as null,
  // with the error in the status.
  EXPECT_STREQ(languageDirName(6, status), "");
  EXPECT_NE(qxtest::detail(status).find(R"("qxxlator_debug":{"jwerrorsparser":"invalid language","lang":6})"),
            std::string::npos);
}

class DefaultTranslator : public ::testing::Test {
 protected:
  void SetUp() override {
    qxerr::Status status;
    translator = defaultXlatorRegistration().create(kDefaultXlatorName, "{}", &status);
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the
    // translator without checking it again.
    ASSERT_NE(translator, nullptr);
  }
  tShareTree tree;
  tXlatorInterface* translator = nullptr;
};

TEST_F(DefaultTranslator, AnswersInTheLanguageThenInEnglish) {
  tree.write("errors/English/en.txt", tShareTree::explanation("-52006", "not found"));
  tree.write("errors/French/fr.txt", tShareTree::explanation("1", "un"));
  // The low byte of the flags is the language and the bits above it the environment: 0x301 is
  // language 1 with environment 3. A missing directory or an unknown language is an error for the
  // directory search alone, but here the English answer replaces it and the status must end at 0.
  struct {
    int32_t flags;
    int32_t code;
    const char* text;
  } const cases[] = {
      {1, 1, "un"},
      {1, -52006, "not found"},  // French lacks it
      {4, -52006, "not found"},  // no Korean directory
      {6, -52006, "not found"},  // no such language
      {0x301, -52006, "not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    qxerr::Status status;
    EXPECT_EQ(qxtest::staticDesc(translator, c.code, c.flags, status), c.text);
    EXPECT_EQ(status.code, 0) << qxtest::detail(status);
  }
  // This translator has static descriptions only, so a caller has to test this pointer before
  // using it.
  EXPECT_EQ(translator->getDynamicDesc, nullptr);
  EXPECT_EQ(translator->size, kXlatorInterfaceSize);
}

TEST_F(DefaultTranslator, AMissingCodeEndsInEnglishWithTheEnvironment) {
  // Both directories exist but are empty, so the searches run through without a failure and the
  // error left to report is the missing code itself.
  tree.makeDirectories("errors/English");
  tree.makeDirectories("errors/French");
  qxerr::Status status;
  EXPECT_EQ(qxtest::staticDesc(translator, 77, 0x301, status), "<null>");
  EXPECT_EQ(status.code, qxrt::kResourceNotFound);
  // The flags 0x301 asked for language 1, yet the detail says "lang":0 because the English search
  // was the last one; "ade":3 is the part above the low byte.
  EXPECT_STREQ(status.detail,
               R"({"error_constant":"qxapalerr_resourceNotFound","file":"qxxlator/defaultTranslator","line":62,)"
               R"("component":")" QX_TEST_COMPONENT R"(","qxxlator_debug":{"qxxlator_defaultTranslator":)"
               R"("couldn't find description for code","code":77,"lang":0,"ade":3}})");
}

// French is asked for and has no directory. That first failure is dropped, while the parse error
// of the English file, which leaves its section open, is the one the caller sees.
TEST_F(DefaultTranslator, AnEnglishFailureReachesTheCaller) {
  tree.write("errors/English/bad.txt", std::string(kHead) + "<qxerror code=\"1\">\nopen\n");
  qxerr::Status status;
  EXPECT_EQ(qxtest::staticDesc(translator, 1, 1, status), "<null>");
  EXPECT_EQ(status.code, qxrt::kResourceNotFound);
  EXPECT_NE(qxtest::detail(status).find("Could not find the end"), std::string::npos);
}

TEST_F(DefaultTranslator, RefusesWithAHeldError) {
  qxerr::Status status;
  // The status holds an error before either call. Both must then give nothing and leave this first
  // code in place, even though the fixture's translator itself works.
  status.mergeCode(qxrt::kOsFault);
  EXPECT_EQ(defaultXlatorRegistration().create(kDefaultXlatorName, "{}", &status), nullptr);
  EXPECT_EQ(qxtest::staticDesc(translator, 1, 0, status), "<null>");
  EXPECT_EQ(status.code, qxrt::kOsFault);
}

}  // namespace
