// glytab-history upload: what it gathers (export's JSON items, each copy
// of a record apart, the acknowledged ones left out), its batches and
// marks against a fake site, the site's address and the secret's sources.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "history/open.h"
#include "historycmd/upload_items.h"
#include "historycmd/upload_send.h"
#include "historycmd/upload_site.h"
#include "histfill.h"

namespace {

const char Url[] = "http://127.0.0.1:8080";

struct Hist {
    ScratchDir dir;
    std::string path = dir.path + "/h.sqlite";
    Db db;
    Hist() { EXPECT_TRUE(OpenHistory(db, path).ok()); }
    RunOut Run(std::vector<std::string> args) { return RunHist(path, args); }
    UpItems Gather(const DayRange& days = {}, int which = UpEntries | UpTreatments)
    {
        std::vector<HistMeter> meters;
        UpItems items;
        EXPECT_TRUE(ReadMeters(db, &meters).ok());
        EXPECT_TRUE(GatherUpload(db, meters, Url, days, &items, which).ok());
        return items;
    }
};

// n readings of a One Touch II, one a minute from 00:00 of a day of March
// 2026, newest first.
TestDump Readings(const char* serial, int n, int day = 1)
{
    std::vector<std::string> recs;
    for (int i = n - 1; i >= 0; --i) {
        char t[80];
        snprintf(t, sizeof t, "\"SUN\",\"03/%02d/26\",\"%02d:%02d:00   \",\"  %3d \", 00", day,
                 i / 60 % 24, i % 60, 60 + i % 300);
        recs.push_back(t);
    }
    return MakeDump(serial, " M.D.Y.  ", recs);
}

// A site whose answers follow a script: answer[k] for the k-th request
// (from 0), 200 past its end, with the documents back as Nightscout's;
// each request's path and item count kept.
struct FakeSite {
    std::vector<long> answer;
    std::vector<std::string> paths;
    std::vector<int> counts;
    static UpAnswer Post(void* ctx, const char* path, const std::string& body)
    {
        FakeSite* s = static_cast<FakeSite*>(ctx);
        size_t k = s->paths.size();
        s->paths.push_back(path);
        int n = 0;
        for (size_t at = body.find("\n{"); at != std::string::npos; at = body.find("\n{", at + 1))
            ++n;
        s->counts.push_back(body.front() == '[' && body.back() == ']' ? n : -1);
        UpAnswer a;
        a.status = k < s->answer.size() ? s->answer[k] : 200;
        if (!a.status)
            a.why = "Couldn't connect to server";
        // Nightscout answers with the documents it stored
        if (a.status == 200) {
            a.contentType = "application/json; charset=utf-8";
            a.body = body;
        }
        return a;
    }
};
std::vector<long> Waits;
void Wait(long ms) { Waits.push_back(ms); }

UpPoster Poster(FakeSite* site)
{
    UpPoster p;
    p.post = FakeSite::Post;
    p.ctx = site;
    p.wait = Wait;
    p.firstWaitMs = 5;
    return p;
}

const char E[] = "/api/v1/entries", T[] = "/api/v1/treatments";

// 604 entries (3 downloads of 200, a dump's most is 256, and the
// Profile's 4) and 5 treatments: three requests
// when all goes well. Each case: the site's script, what comes back, what
// was asked, the waits, and what a second gathering still finds.
TEST(Upload, BatchesMarkedOnlyWhenAcknowledged)
{
    struct Case {
        const char* name;
        std::vector<long> answer;
        int status;
        std::vector<std::string> paths;
        std::vector<int> counts;
        std::vector<long> waits;
        size_t entriesLeft, treatmentsLeft;
    } cases[] = {
        {"all taken", {}, UpDone, {E, E, T}, {500, 104, 5}, {}, 0, 0},
        {"a 500 mid-way, and again on every retry",
         {200, 500, 500, 500, 500},
         UpFailed,
         {E, E, E, E, E},
         {500, 104, 104, 104, 104},
         {5, 10, 20},
         104,
         5},
        {"a 503 and no answer, then taken",
         {200, 503, 0},
         UpDone,
         {E, E, E, E, T},
         {500, 104, 104, 104, 5},
         {5, 10},
         0,
         0},
        {"treatments failing",
         {200, 200, 502, 502, 502, 502},
         UpFailed,
         {E, E, T, T, T, T},
         {500, 104, 5, 5, 5, 5},
         {5, 10, 20},
         0,
         5},
        {"the secret refused", {401}, UpRefused, {E}, {500}, {}, 604, 5},
        {"forbidden later on", {200, 403}, UpRefused, {E, E}, {500, 104}, {}, 104, 5},
        {"not found: no retry", {404}, UpFailed, {E}, {500}, {}, 604, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hist h;
        for (int day = 1; day <= 3; ++day)
            AddTestDownload(h.db, Readings("OT1", 200, day), "2026-03-04T09:00:00+01:00");
        AddTestDownload(h.db, ReadTestDump(ExportFixture("one_minute.dmp")),
                        "2026-03-02T09:01:00+01:00");
        UpItems items = h.Gather();
        ASSERT_EQ(items.entries.size(), 604u);
        ASSERT_EQ(items.treatments.size(), 5u);
        FakeSite site;
        site.answer = c.answer;
        Waits.clear();
        UpResult res = SendItems(h.db, Url, items, Poster(&site));
        EXPECT_EQ(res.status, c.status) << res.why;
        EXPECT_EQ(site.paths, c.paths);
        EXPECT_EQ(site.counts, c.counts);
        EXPECT_EQ(Waits, c.waits);
        EXPECT_EQ(res.entries, 604 - c.entriesLeft);
        EXPECT_EQ(res.treatments, 5 - c.treatmentsLeft);
        if (c.status == UpRefused) {
            EXPECT_EQ(res.why.find("Nightscout refused the secret"), 0u) << res.why;
        }
        UpItems left = h.Gather();
        EXPECT_EQ(left.entries.size(), c.entriesLeft);
        EXPECT_EQ(left.treatments.size(), c.treatmentsLeft);
        // the rest is what was not acknowledged: the newest 500 went first
        if (c.entriesLeft == 104) {
            EXPECT_EQ(left.entries.front().json, items.entries[500].json);
        }
        // another site has been sent nothing
        std::vector<HistMeter> meters;
        ASSERT_TRUE(ReadMeters(h.db, &meters).ok());
        UpItems other;
        ASSERT_TRUE(GatherUpload(h.db, meters, "https://ns.example", {}, &other).ok());
        EXPECT_EQ(other.entries.size() + other.treatments.size(), 609u);
    }
}

// The upload as the readings stream: a batch goes as soon as it is full,
// so no more than one batch is held, and it is marked before the walk goes
// on; a refusal stops the walk.
struct Streamed {
    FakeSite site;
    UpPoster poster;
    UpSender sender;
    size_t taken = 0;
    std::vector<size_t> takenAtPost; // items taken when each POST went
    Db* db = nullptr;
    std::vector<int64_t> markedAtPost; // rows of sent when each POST went
    static UpAnswer Post(void* ctx, const char* path, const std::string& body)
    {
        Streamed* s = static_cast<Streamed*>(ctx);
        s->takenAtPost.push_back(s->taken);
        Stmt st;
        EXPECT_TRUE(st.Prepare(*s->db, "SELECT count(*) FROM sent").ok());
        EXPECT_EQ(st.Step().code, SQLITE_ROW);
        s->markedAtPost.push_back(st.Int(0));
        return FakeSite::Post(&s->site, path, body);
    }
    static bool Take(UpItem& item, void* ctx)
    {
        Streamed* s = static_cast<Streamed*>(ctx);
        ++s->taken;
        EXPECT_LE(s->sender.batch.size(), size_t(UpBatch));
        return UpSend(&s->sender, item);
    }
};

TEST(Upload, SentBatchByBatchAsTheReadingsCome)
{
    struct Case {
        const char* name;
        std::vector<long> answer;
        std::vector<size_t> takenAtPost;
        std::vector<int64_t> markedAtPost;
        size_t entries;
    } cases[] = {
        {"all taken", {}, {501, 1001, 1200}, {0, 500, 1000}, 1200},
        {"refused on the second", {200, 401}, {501, 1001}, {0, 500}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hist h;
        for (int day = 1; day <= 6; ++day)
            AddTestDownload(h.db, Readings("OT1", 200, day), "2026-03-07T09:00:00+01:00");
        std::vector<HistMeter> meters;
        ASSERT_TRUE(ReadMeters(h.db, &meters).ok());
        Streamed s;
        s.db = &h.db;
        s.site.answer = c.answer;
        s.poster = Poster(&s.site);
        s.poster.post = Streamed::Post;
        s.poster.ctx = &s;
        s.sender.db = &h.db;
        s.sender.url = Url;
        s.sender.poster = &s.poster;
        ASSERT_TRUE(
            ForEachUpItem(h.db, meters, Url, {}, UpEntries, Streamed::Take, &s, nullptr).ok());
        if (!s.sender.stopped)
            UpSendRest(&s.sender);
        EXPECT_EQ(s.takenAtPost, c.takenAtPost);
        EXPECT_EQ(s.markedAtPost, c.markedAtPost);
        EXPECT_EQ(s.sender.res.entries, c.entries);
        EXPECT_EQ(h.Gather().entries.size(), 1200 - c.entries);
    }
}

// The dry run prints export's own JSON and sends and marks nothing.
TEST(Upload, DryRunIsExportsJson)
{
    for (const char* name :
         {"ot_mdy_ampm.dmp", "pr_dmy_24_mmol.dmp", "one_minute.dmp", "odd_serial.dmp"}) {
        SCOPED_TRACE(name);
        Hist h;
        AddTestDownload(h.db, ReadTestDump(ExportFixture(name)), "2026-12-25T17:05:09+01:00");
        RunOut want = h.Run({"export", "--json"});
        ASSERT_EQ(want.status, 0) << want.err;
        UpItems all = h.Gather({}, UpAll);
        std::string summary = "glytab-history: upload: " + std::string(Url) + ": " +
                              std::to_string(all.entries.size()) + " entries and " +
                              std::to_string(all.treatments.size()) + " treatments would be sent\n";
        for (int pass = 0; pass < 2; ++pass) {
            RunOut got = h.Run({"upload", "--url", Url, "--dry-run"});
            EXPECT_EQ(got.status, 0) << got.err;
            EXPECT_EQ(got.out, want.out);
            ASSERT_GE(got.err.size(), summary.size());
            EXPECT_EQ(got.err.substr(got.err.size() - summary.size()), summary) << got.err;
        }
        Stmt st;
        ASSERT_TRUE(st.Prepare(h.db, "SELECT count(*) FROM sent").ok());
        ASSERT_EQ(st.Step().code, SQLITE_ROW);
        EXPECT_EQ(st.Int(0), 0);
    }
}

// A record the meter holds twice (two like readings in one minute) goes
// as two entries a second apart; a later download holding it three times
// adds one entry, and those sent keep their times. --since keeps the
// seconds that the whole meter gives.
TEST(Upload, EachCopyOfARecordApart)
{
    Hist h;
    const char* same = "\"MON\",\"03/03/26\",\"12:00:00   \",\"  103 \", 00";
    const char* later = "\"TUE\",\"03/04/26\",\"08:00:00   \",\"  110 \", 00";
    AddTestDownload(h.db, MakeDump("OT1", " M.D.Y.  ", {same, same}), "2026-03-03T13:00:00+01:00");
    UpItems first = h.Gather();
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.entries[0].from.record, first.entries[1].from.record);
    EXPECT_NE(first.entries[0].from.copy, first.entries[1].from.copy);
    EXPECT_NE(first.entries[0].json, first.entries[1].json);
    FakeSite site;
    ASSERT_EQ(SendItems(h.db, Url, first, Poster(&site)).status, UpDone);
    EXPECT_TRUE(h.Gather().entries.empty());

    AddTestDownload(h.db, MakeDump("OT1", " M.D.Y.  ", {later, same, same, same}),
                    "2026-03-04T09:00:00+01:00");
    UpItems next = h.Gather(); // in time order
    ASSERT_EQ(next.entries.size(), 2u);
    EXPECT_NE(next.entries[1].json.find("\"mbg\":110"), std::string::npos);
    EXPECT_EQ(next.entries[0].from.copy, 2);
    for (const UpItem& old : first.entries)
        EXPECT_NE(next.entries[0].json, old.json);

    DayRange fromThe4th;
    ASSERT_TRUE(ReadDay("2026-03-04", &fromThe4th.since));
    UpItems chosen = h.Gather(fromThe4th);
    ASSERT_EQ(chosen.entries.size(), 1u);
    EXPECT_EQ(chosen.entries[0].json, next.entries[1].json);
}

TEST(Upload, SiteAddress)
{
    struct Case {
        const char* url;
        bool allowHttp;
        const char* base; // nullptr: refused
    } cases[] = {
        {"https://ns.example/", false, "https://ns.example"},
        {"https://ns.example:1337/ns//", false, "https://ns.example:1337/ns"},
        {"http://127.0.0.1:8080", false, "http://127.0.0.1:8080"},
        {"http://127.3.2.1/", false, "http://127.3.2.1"},
        {"http://[::1]:8080/", false, "http://[::1]:8080"},
        {"HTTP://LocalHost:80", false, "HTTP://LocalHost:80"},
        {"http://ns.example", false, nullptr},
        {"http://ns.example", true, "http://ns.example"},
        {"http://127.0.0.1.ns.example/", false, nullptr},
        {"http://128.0.0.1/", false, nullptr},
        {"http://127.0.0.256/", false, nullptr},
        {"http://localhost.ns.example/", false, nullptr},
        {"http://[::2]/", false, nullptr},
        {"ftp://127.0.0.1/", false, nullptr},
        {"127.0.0.1:8080", false, nullptr},
        {"https://ns.example/?token=x", false, nullptr},
        {"https://ns.example/#x", false, nullptr},
        {"https://me:secret@ns.example/", false, nullptr},
        {"https:///api", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string base, why;
        bool ok = ReadSiteUrl(c.url, c.allowHttp, &base, &why);
        EXPECT_EQ(ok, c.base != nullptr) << c.url << ": " << why;
        if (ok && c.base) {
            EXPECT_EQ(base, c.base) << c.url;
        }
        if (!ok) {
            EXPECT_EQ(why.find("secret@"), std::string::npos) << why;
        }
    }
}

TEST(Upload, SecretSources)
{
    ScratchDir dir;
    std::string file = dir.path + "/secret";
    WriteText(file, "file-secret-1234\n");
    struct Case {
        int mode;
        const char *env, *token;
        bool useFile, ok;
        const char *secret, *tok;
    } cases[] = {
        {0600, "env-secret", "tok", true, true, "file-secret-1234", ""},
        {0400, nullptr, nullptr, true, true, "file-secret-1234", ""},
        {0640, "env-secret", nullptr, true, false, "", ""},
        {0604, nullptr, nullptr, true, false, "", ""},
        {0600, "env-secret", "tok", false, true, "env-secret", ""},
        {0600, "", "tok", false, true, "", "tok"},
        {0600, nullptr, nullptr, false, false, "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(file.c_str(), mode_t(c.mode)), 0);
        UpSecret s;
        std::string why;
        bool ok = ReadSecret(c.useFile ? file.c_str() : nullptr, c.env, c.token, &s, &why);
        EXPECT_EQ(ok, c.ok) << std::oct << c.mode << " " << why;
        EXPECT_EQ(s.apiSecret, c.secret);
        EXPECT_EQ(s.token, c.tok);
        EXPECT_EQ(why.find("secret-1234"), std::string::npos) << why;
        if (!ok && c.useFile) {
            EXPECT_NE(why.find("chmod 600"), std::string::npos) << why;
        }
    }
    // the command: status 2 for the file others may read, nothing sent
    Hist h;
    AddTestDownload(h.db, Readings("OT1", 3), "2026-03-02T09:00:00+01:00");
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    RunOut r = h.Run({"upload", "--url", Url, "--secret-file", file});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("may read the secret file"), std::string::npos) << r.err;
    EXPECT_EQ((r.out + r.err).find("secret-1234"), std::string::npos);
}

TEST(Upload, Usage)
{
    Hist h;
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "--url is needed"},
        {{"--url"}, "--url needs a value"},
        {{"--url", Url, "--since", "2026-02-30"}, "--since takes a date"},
        {{"--url", Url, "--until", "2026-02-03"}, "unknown option --until"},
        {{"--url", Url, "--dry-run=yes"}, "--dry-run takes no value"},
        {{"--url", Url, "--secret", "x"}, "unknown option --secret"},
        {{"--url", "http://ns.example", "--dry-run"}, "plain http:// only"},
        {{"--url", Url, "--meter", "NOSUCH", "--dry-run"}, "no meter NOSUCH"},
        {{"--url", Url, "--timeout"}, "--timeout needs a value"},
        {{"--url", Url, "--timeout=0"}, "--timeout takes seconds from 1 to 86400, not 0"},
        {{"--url", Url, "--timeout", "2m"}, "--timeout takes seconds from 1 to 86400, not 2m"},
        {{"--url", Url, "--cacert"}, "--cacert needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"upload"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunOut r = h.Run(args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

} // namespace

// A glucose reading goes as an entry and as a BG Check, each marked on its
// own: a site that took the entries still gets the BG Checks, and
// --readings-as chooses which a glucose reading goes as.
TEST(Upload, BgChecksMarkedApartFromEntries)
{
    Hist h;
    AddTestDownload(h.db, Readings("OT1", 3), "2026-03-02T09:00:00+01:00");
    UpItems all = h.Gather({}, UpAll);
    ASSERT_EQ(all.entries.size(), 3u);
    ASSERT_EQ(all.treatments.size(), 3u);
    for (const UpItem& t : all.treatments) {
        EXPECT_EQ(t.from.kind, SentBgCheck);
        EXPECT_NE(t.json.find("\"eventType\":\"BG Check\""), std::string::npos) << t.json;
    }
    std::vector<HistSent> entries;
    for (const UpItem& e : all.entries)
        entries.push_back(e.from);
    ASSERT_TRUE(MarkSent(h.db, Url, entries).ok());
    UpItems left = h.Gather({}, UpAll);
    EXPECT_EQ(left.entries.size(), 0u);
    EXPECT_EQ(left.treatments.size(), 3u);

    struct Case {
        const char* as;
        int status;
        const char* said; // the end of standard error
    } cases[] = {
        {"entries", 0, ": 0 entries and 0 treatments would be sent\n"},
        {"treatments", 0, ": 0 entries and 3 treatments would be sent\n"},
        {"both", 0, ": 0 entries and 3 treatments would be sent\n"},
        {"mbg", 2, "--readings-as takes entries, treatments or both, not mbg\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.as);
        RunOut got = h.Run({"upload", "--url", Url, "--dry-run", "--readings-as", c.as});
        EXPECT_EQ(got.status, c.status);
        std::string said = c.said;
        ASSERT_GE(got.err.size(), said.size()) << got.err;
        EXPECT_NE(got.err.find(said), std::string::npos) << got.err;
    }
    // none marked: the BG Checks alone, and the entries alone
    Hist fresh;
    AddTestDownload(fresh.db, Readings("OT1", 3), "2026-03-02T09:00:00+01:00");
    RunOut bg = fresh.Run({"upload", "--url", Url, "--dry-run", "--readings-as=treatments"});
    EXPECT_NE(bg.err.find(": 0 entries and 3 treatments would be sent"), std::string::npos)
        << bg.err;
    RunOut en = fresh.Run({"upload", "--url", Url, "--dry-run", "--readings-as", "entries"});
    EXPECT_NE(en.err.find(": 3 entries and 0 treatments would be sent"), std::string::npos)
        << en.err;
}
