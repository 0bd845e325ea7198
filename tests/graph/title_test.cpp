// ExpandTitle on a fixed clock: date and time macros, variables,
// environment variables, and the four errors.
#include "graph/title.h"
#include "platform/clock.h"
#include "base/settings.h"
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

// The fields are read as UTC, which matches local time only because SetUp sets TZ to UTC0. Years
// count from 1900 and months from 0 in struct tm.
time_t At(int y, int mo, int d, int h, int mi, int s)
{
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return timegm(&t);
}

class Title : public ::testing::Test {
  protected:
    void SetUp() override
    {
        setenv("TZ", "UTC0", 1);
        tzset();
        // Settings start over for each test: one test defines variable 5 and another expects it to
        // be undefined.
        InitSettings();
        ClkUseFake(At(1996, 3, 30, 8, 5, 9)); // a Saturday
    }
    void TearDown() override
    {
        ClkUseReal();
        InitSettings();
    }
    void SetTitle(const std::string& t)
    {
        // The length is checked before the unbounded copy. A failed ASSERT leaves only this
        // helper, so the calling test would go on with the former title.
        ASSERT_LE(t.size(), (size_t)MaxTitle);
        strcpy(Settings.GraphTitle, t.c_str());
    }
};

TEST_F(Title, Expansions)
{
    setenv("GLYTAB_TEST_VAR", "value", 1);
    unsetenv("GLYTAB_NO_SUCH_VAR");
    Settings.TitleVar[5] = strdup("five");
    Settings.TitleVar[0] = strdup("");
    // Letter case chooses the form. $Hr pads the hour with a zero and $hr with a blank, while for
    // minutes and seconds it is the small first letter that gives the zero: $mn is "05" and $Mn is
    // " 5".
    struct {
        const char* title;
        const char* exp;
    } cases[] = {
        {"$Dy $dY.$mo.$Yr", "Sat 30.03.1996"},
        {"$DY $dy $Mo $MO $yr $yR", "Sat 30 Mar Mar 96 96"},
        {"$Hr:$mn:$se", "08:05:09"},
        {"$hr:$Mn:$Se", " 8: 5: 9"},
        {"$HR $hR $mN $MN $sE $SE", "08  8 05  5 09  9"},
        {"$$5", "$5"},
        {"$5/$0.", "five/."},
        {"${GLYTAB_TEST_VAR}!", "value!"},
        {"${GLYTAB_NO_SUCH_VAR}", ""},
        {"a${GLYTAB_NO_SUCH_VAR}b", "ab"},
        {"${}", ""},
        {"", ""},
        {"plain \xcd text", "plain \xcd text"},
    };
    for (auto& c : cases) {
        SetTitle(c.title);
        EXPECT_EQ(ExpandTitle(), 0) << c.title;
        EXPECT_STREQ(TitleExp, c.exp) << c.title;
    }

    // A one-digit day and month show the padding that 30 March hides for the day: $dY gives " 5"
    // and $dy gives "05". Hour 23 looks the same in both forms.
    ClkUseFake(At(2001, 1, 5, 23, 0, 0));
    struct {
        const char* title;
        const char* exp;
    } jan[] = {{"$dY", " 5"}, {"$dy", "05"},          {"$mO", " 1"},       {"$mo", "01"},
               {"$yr", "01"}, {"$Dy $Mo", "Fri Jan"}, {"$Hr $hr", "23 23"}};
    for (auto& c : jan) {
        SetTitle(c.title);
        EXPECT_EQ(ExpandTitle(), 0) << c.title;
        EXPECT_STREQ(TitleExp, c.exp) << c.title;
    }
}

TEST_F(Title, Errors)
{
    setenv("GLYTAB_LONG_VAR", std::string(70, 'v').c_str(), 1);
    std::string s62(62, 'p'), s63(63, 'p');
    // Text expanded before the error stays in TitleExp. In the overflow cases it is cut at 66
    // characters: 63 letters leave room for just "199" of the year, and the bracket leaves room
    // for 65 of the 70 letters. Quoted text is shortened too, to 15 characters of a variable's
    // name or 16 of an unknown macro.
    struct {
        std::string title;
        std::string err;
        std::string partial; // TitleExp after the error
    } cases[] = {
        {"ab$5", "variable 5 undefined", "ab"},
        {"x${PATH", "unterminated environment variable, \"PATH...\"", "x"},
        {"${ABCDEFGHIJKLMNOPQRST", "unterminated environment variable, \"ABCDEFGHIJKLMNO...\"", ""},
        {"1$x", "unrecognized title macro, starting at \"$x\"", "1"},
        {"end$", "unrecognized title macro, starting at \"$\"", "end"},
        {"$d", "unrecognized title macro, starting at \"$d\"", ""},
        {"$zz 123456789012345678", "unrecognized title macro, starting at \"$zz 123456789012\"",
         ""},
        {s63 + "$Yr", "title expansion too large", s63 + "199"},
        {"[${GLYTAB_LONG_VAR}]", "title expansion too large", "[" + std::string(65, 'v')},
    };
    for (auto& c : cases) {
        SetTitle(c.title);
        EXPECT_EQ(ExpandTitle(), 1) << c.title;
        EXPECT_EQ(std::string(TitleErr), c.err) << c.title;
        EXPECT_EQ(std::string(TitleExp), c.partial) << c.title;
        EXPECT_LT(strlen(TitleErr), 64u);
    }
    // 62 characters and a four-digit year fill the 66 exactly.
    SetTitle(s62 + "$Yr");
    EXPECT_EQ(ExpandTitle(), 0);
    EXPECT_EQ(std::string(TitleExp), s62 + "1996");
}

} // namespace
