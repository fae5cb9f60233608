// Two tests that each leave the process changed in one way, for the check
// that a test leaves the process as it found it: run together, each must
// fail, naming what it left and nothing the other left (runFixture.cmake).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

TEST(LeftoverFixture, LeavesTheLocale) { ASSERT_NE(std::setlocale(LC_NUMERIC, "C.UTF-8"), nullptr); }

TEST(LeftoverFixture, LeavesAVariable) { ASSERT_EQ(setenv("QX_LEFTOVER_FIXTURE", "left", 1), 0); }
