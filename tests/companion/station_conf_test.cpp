// The station's configuration: a whole file read, and each bad line
// refused with its file, line and why.
#include "companion/station_conf.h"

#include <gtest/gtest.h>

// Runs the station configuration reader on text held in memory, then checks how the file's path is
// chosen and what happens when the file is absent. Parsing takes the text and a path separately,
// so no file has to exist; the path serves to resolve relative file names and to prefix error
// messages. Each call fills a StationConf and, on refusal, a reason string. The tests set HOME and
// XDG_CONFIG_HOME for the whole process, so each one sets the variables it relies on.
TEST(StationConf, ReadsSettingsAndDestinations)
{
    const char* text = "# the clinic's station\n"
                       "report-days = 28\n"
                       "print = Clinic_Laser\n"
                       "\n"
                       "report-units = mmol/L\n"
                       "nightscout = https://ns.example.org\n"
                       "  api = 3\n"
                       "  token-file = ns.token\n"
                       "  readings-as = entries\n"
                       "nightscout = http://127.0.0.1:8080\n"
                       "  secret-file = /etc/glytab/secret\n"
                       "  allow-http = yes\n"
                       "fhir = https://fhir.example.org/base\n"
                       "  token-file = ~/fhir.token\n";
    // The last token-file starts with ~/, which is expanded from HOME, so this must be set before
    // the read.
    setenv("HOME", "/home/ann", 1);
    StationConf c;
    std::string why;
    ASSERT_TRUE(ReadStationConf(text, "/etc/glytab/station.conf", &c, &why)) << why;
    EXPECT_EQ(c.reportDays, 28);
    EXPECT_EQ(c.print, "Clinic_Laser");
    EXPECT_EQ(c.reportUnits, "mmol/L");
    // Stops the test here on a wrong count, since the checks below index dests[0] to dests[2].
    ASSERT_EQ(c.dests.size(), 3u);
    EXPECT_EQ(c.dests[0].kind, StationDest::Nightscout);
    EXPECT_EQ(c.dests[0].api, "3");
    EXPECT_EQ(c.dests[0].tokenFile, "/etc/glytab/ns.token"); // beside the configuration
    EXPECT_EQ(c.dests[0].readingsAs, "entries");
    EXPECT_EQ(c.dests[0].line, 6);
    EXPECT_EQ(c.dests[1].secretFile, "/etc/glytab/secret");
    EXPECT_TRUE(c.dests[1].allowHttp);
    // The api = 3 of the first destination does not carry over; a destination without the key gets
    // auto.
    EXPECT_EQ(c.dests[1].api, "auto");
    EXPECT_EQ(c.dests[2].kind, StationDest::Fhir);
    EXPECT_EQ(c.dests[2].tokenFile, "/home/ann/fhir.token");
}

TEST(StationConf, RefusesBadLinesWithFileLineAndWhy)
{
    // Each why is the start of the expected message. A missing credential is reported at the line
    // that opened the destination, a duplicate at the second occurrence with the first one's line
    // in brackets.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"report-days = 0\n", "f.conf:1: report-days takes a number of days from 1 to 3660"},
        {"report-days = 14x\n", "f.conf:1: report-days takes"},
        {"\n# c\nprint\n", "f.conf:3: not a key = value line"},
        {"print =\n", "f.conf:1: print has no value"},
        {"= x\n", "f.conf:1: no key before the ="},
        {"colour = red\n", "f.conf:1: unknown key colour"},
        {"report-units = mmol\n", "f.conf:1: report-units takes mg/dL or mmol/L"},
        {"api = 3\n", "f.conf:1: api belongs to a destination"},
        {"nightscout = https://a\nsecret = hunter2\n", "f.conf:2: a secret is not written here"},
        {"nightscout = https://a\napi = 2\n", "f.conf:2: api takes 1, 3 or auto"},
        {"nightscout = https://a\nsecret-file = s\ntoken-file = t\n",
         "f.conf:3: give secret-file or token-file, not both"},
        {"fhir = https://f\nsecret-file = s\n", "f.conf:2: secret-file is a Nightscout site's"},
        {"nightscout = https://a\ntoken-file = t\nnightscout = https://a\n",
         "f.conf:3: nightscout https://a is given twice (line 1)"},
        {"print = q\nnightscout = https://a\n\n",
         "f.conf:2: nightscout https://a needs a secret-file or a token-file"},
    };
    for (const auto& t : cases) {
        StationConf c;
        std::string why;
        EXPECT_FALSE(ReadStationConf(t.text, "f.conf", &c, &why)) << t.text;
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "report-days takes" is enough for the 14x case.
        EXPECT_EQ(why.rfind(t.why, 0), 0u) << t.text << " gave " << why;
    }
}

TEST(StationConf, PlaceAndMissingFile)
{
    std::string why;
    EXPECT_EQ(StationConfPath("/x/s.conf", &why), "/x/s.conf");
    // XDG_CONFIG_HOME is used when set; it has to be unset again before the fallback to .config
    // under HOME can show.
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(StationConfPath(nullptr, &why), "/cfg/glytab/station.conf");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(StationConfPath(nullptr, &why), "/home/ann/.config/glytab/station.conf");

    StationConf c;
    bool missing = false;
    // the default file may be absent; one the user names may not
    EXPECT_TRUE(LoadStationConf("/nonexistent/station.conf", false, &c, &missing, &why));
    // Success alone does not mean a file was read; this flag tells an absent file from an empty
    // one.
    EXPECT_TRUE(missing);
    EXPECT_TRUE(c.dests.empty());
    EXPECT_FALSE(LoadStationConf("/nonexistent/station.conf", true, &c, &missing, &why));
    EXPECT_NE(why.find("/nonexistent/station.conf: "), std::string::npos) << why;
}
