#pragma once

#include "support/process.h"

#include <gtest/gtest.h>

// Begins a death test of the "threadsafe" style, which runs the statement in
// a new start of this program, so that nothing an earlier test did in this
// process is there. Skips the test where the program cannot start itself
// again (see CanStartItselfAgain).
#define BEGIN_THREADSAFE_DEATH_TEST()                                                                \
  do {                                                                                               \
    if (!support::CanStartItselfAgain())                                                             \
      GTEST_SKIP() << "this death test starts the test program again, which this system cannot run " \
                      "(a program of another processor under qemu-user, without a binfmt handler)";  \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                                  \
  } while (false)
