// The way out: the queued notes reach stderr in their order, each with its
// line end, and outside text in them unable to command the terminal.
#include "base/exitprog.h"
#include "base/progname.h"
#include "platform/process.h"
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ExitProg, NotesWithOutsideTextShown)
{
    PlatExitThrows(true);
    ExitNote("%s: first\n", ProgName);
    // a title from the configuration file that sets the window's title
    ExitNote("%s: no space for title: %s\n", ProgName, "\x1b]0;owned\x07");
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        ExitProgMsg(1, "%s: internal event group count error: %d\n", ProgName, 3);
    } catch (const ProgExit& e) {
        status = e.status;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    const std::string p = ProgName;
    EXPECT_EQ(err, p + ": first\n" + p + ": no space for title: \\x1b]0;owned\\x07\n" + p +
                       ": internal event group count error: 3\n");
}

} // namespace
