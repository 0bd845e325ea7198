// RunApart: the child's answer comes back whole, its memory stays its own,
// and a child ended by a signal gives no answer, the program's handler
// for that signal not run there.
#include "platform/apart.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace {

volatile sig_atomic_t Caught = 0;
void OnUsr1(int) { Caught = 1; }

int Touched = 0;

std::string Big(void*)
{
    Touched = 1; // the child's copy only
    return std::string(100000, 'x') + "end";
}

std::string Raise(void* sig)
{
    raise(*static_cast<int*>(sig));
    return "never";
}

TEST(RunApart, AnswerAndSignals)
{
    std::string answer;
    // more than a pipe holds at once: the parent reads while the child writes
    EXPECT_EQ(RunApart(Big, nullptr, &answer), ApartDone);
    EXPECT_EQ(answer, std::string(100000, 'x') + "end");
    EXPECT_EQ(Touched, 0);

    struct sigaction sa = {}, old;
    sa.sa_handler = OnUsr1;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);
    for (int sig : {SIGUSR1, SIGKILL}) {
        SCOPED_TRACE(sig);
        EXPECT_EQ(RunApart(Raise, &sig, &answer), ApartNoAnswer);
        EXPECT_EQ(answer, "");
    }
    EXPECT_EQ(Caught, 0);
    sigaction(SIGUSR1, &old, nullptr);
}

} // namespace
