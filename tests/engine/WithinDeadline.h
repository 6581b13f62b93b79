#pragma once
// For checks that could block forever (opening a named pipe waits for a writer): the check runs in a
// child process that SIGALRM ends after a few seconds, so a block fails the test instead of hanging the
// suite. The child's stderr, shown on failure, says what went wrong.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace salvo::testing {

// `check` returns what went wrong, or an empty string.
inline void expectWithinDeadline(const std::function<std::string()>& check, unsigned seconds = 5) {
    EXPECT_EXIT(
        {
            alarm(seconds);
            const std::string fault = check();
            std::fputs(fault.c_str(), stderr);
            std::_Exit(fault.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace salvo::testing
