// glytab-history upload: which answers mark a batch as sent (only
// Nightscout's JSON documents back, one for each sent), what a refused
// answer's message shows, the JSON reader behind it, and the upload's time
// limit ending the tries on a clock of the test's own.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "history/open.h"
#include "historycmd/upload_answer.h"
#include "historycmd/upload_items.h"
#include "historycmd/upload_send.h"
#include "historycmd/upload_site.h"
#include "histfill.h"

namespace {

// Checks how an upload judges what a site answers, with no network involved. Hist fills a scratch
// history with a few readings and gathers what still waits for Url; SendItems sends that through
// an UpPoster whose callback is OneAnswer::Post, and a second Gather shows whether the batch was
// marked. Marks belong to a destination, so gathering and sending have to use the same Url.
// Waiting goes to Wait, which records the time and moves Clock instead of sleeping; Clock and
// Waits are shared by the tests, so a test that reads one resets it first. The quoting, the JSON
// reader and the limits are also called directly.
const char Url[] = "https://ns.example";

// n readings of a One Touch II a minute apart on 1 March 2026.
struct Hist {
    ScratchDir dir;
    Db db;
    explicit Hist(int n)
    {
        EXPECT_TRUE(OpenHistory(db, dir.path + "/h.sqlite").ok());
        std::vector<std::string> recs;
        // Counts down because a dump lists its newest reading first. Minute i gets the value 110 +
        // i, so Hist(3) writes 08:02 with 112, 08:01 with 111 and 08:00 with 110. The minute is
        // one digit after "08:0", so n can be at most 10.
        for (int i = n - 1; i >= 0; --i)
            recs.push_back("\"SUN\",\"03/01/26\",\"08:0" + std::to_string(i) + ":00   \",\"  1" +
                           std::to_string(10 + i) + " \", 00");
        AddTestDownload(db, MakeDump("OT1", " M.D.Y.  ", recs), "2026-03-02T09:00:00+01:00");
    }
    UpItems Gather()
    {
        std::vector<HistMeter> meters;
        UpItems items;
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which does not compile in
        // a function that returns one.
        EXPECT_TRUE(ReadMeters(db, &meters).ok());
        EXPECT_TRUE(GatherUpload(db, meters, Url, {}, &items).ok());
        return items;
    }
};

// A site that gives the same answer to every POST; "ECHO" as the body
// stands for the body posted, as Nightscout answers with what it stored.
struct OneAnswer {
    UpAnswer answer;
    int posts = 0;
    static UpAnswer Post(void* ctx, const char*, const std::string& body)
    {
        OneAnswer* s = static_cast<OneAnswer*>(ctx);
        ++s->posts;
        // Works on a copy, so the stored answer still says ECHO at the next POST and is filled
        // with that POST's own body.
        UpAnswer a = s->answer;
        if (a.body == "ECHO")
            a.body = body;
        return a;
    }
};

// The test's clock: each wait moves it on.
long long Clock = 0;
std::vector<long> Waits;
void Wait(long ms)
{
    Waits.push_back(ms);
    Clock += ms;
}
long long Now() { return Clock; }

UpPoster Poster(OneAnswer* site)
{
    UpPoster p;
    p.post = OneAnswer::Post;
    // A bare pointer that Post casts back to OneAnswer, so the site has to outlive the poster.
    p.ctx = site;
    p.wait = Wait;
    // The later waits double this one, which gives the 1000, 2000 and 4000 ms expected in
    // TimeLimitEndsTheTries. That test also sets now and deadlineMs, which stay at their defaults
    // here.
    p.firstWaitMs = 1000;
    return p;
}

UpAnswer Answer(long status, const char* line, const char* type, std::string body)
{
    UpAnswer a;
    a.status = status;
    a.statusLine = line;
    a.contentType = type;
    a.body = std::move(body);
    return a;
}

const char Json[] = "application/json; charset=utf-8";

// Each case gets a fresh history with as many readings as it sends. A 2xx status is not enough to
// be taken: 299 and 202 are refused even with the documents back, while 200 and 201 pass when the
// type is JSON and the documents match the number sent.
TEST(UploadAnswer, OnlyNightscoutsDocumentsMarkABatch)
{
    struct Case {
        const char* name;
        int sent;
        UpAnswer answer;
        bool taken;
        std::vector<std::string> says; // in the message when not taken
    } cases[] = {
        {"Nightscout's: the documents stored",
         3,
         Answer(200, "HTTP/1.1 200 OK", Json, "ECHO"),
         true,
         {}},
        {"the media type in capitals, no charset",
         3,
         Answer(201, "HTTP/2 201", "Application/JSON", "ECHO"),
         true,
         {}},
        {"one sent, one object back",
         1,
         Answer(200, "HTTP/1.1 200 OK", Json, "{\"_id\":\"65a1\",\"type\":\"mbg\"}"),
         true,
         {}},
        {"one sent, an array of it back",
         1,
         Answer(200, "HTTP/1.1 200 OK", Json, " [ {\"mbg\": 110} ]\n"),
         true,
         {}},
        {"a static host's log-in page",
         3,
         Answer(200, "HTTP/1.1 200 OK", "text/html; charset=UTF-8",
                "<html>\n<body>Please log in</body></html>"),
         false,
         {"not Nightscout's answer (text/html, not JSON)", "HTTP/1.1 200 OK",
          "Content-Type text/html; charset=UTF-8", "\"<html>\\x0a<body>Please log in"}},
        {"299 Weird",
         3,
         Answer(299, "HTTP/1.1 299 Weird", "text/plain", "weird"),
         false,
         {"status 299, not 200", "HTTP/1.1 299 Weird", "\"weird\""}},
        {"299 even with the documents",
         3,
         Answer(299, "HTTP/1.1 299 Weird", Json, "ECHO"),
         false,
         {"status 299"}},
        {"202: taken to store later, maybe",
         3,
         Answer(202, "HTTP/1.1 202 Accepted", Json, "ECHO"),
         false,
         {"status 202"}},
        {"204 and nothing",
         3,
         Answer(204, "HTTP/1.1 204 No Content", "", ""),
         false,
         {"status 204", "Content-Type none; no body"}},
        {"no Content-Type",
         3,
         Answer(200, "HTTP/1.1 200 OK", "", "ECHO"),
         false,
         {"no Content-Type, not JSON"}},
        {"JSON said, a page sent",
         3,
         Answer(200, "HTTP/1.1 200 OK", Json, "<html></html>"),
         false,
         {"not JSON from byte 0"}},
        {"an empty array",
         3,
         Answer(200, "HTTP/1.1 200 OK", Json, "[]"),
         false,
         {"0 documents back for 3 sent"}},
        {"fewer documents",
         3,
         Answer(200, "HTTP/1.1 200 OK", Json, "[{},{}]"),
         false,
         {"2 documents back for 3 sent"}},
        {"numbers, not documents",
         3,
         Answer(200, "HTTP/1.1 200 OK", Json, "[1,2,3]"),
         false,
         {"0 documents back for 3 sent"}},
        {"an object for three",
         3,
         Answer(200, "HTTP/1.1 200 OK", Json, "{\"status\":\"ok\"}"),
         false,
         {"no array of the documents"}},
        {"cut short",
         3,
         Answer(200, "HTTP/1.1 200 OK", Json, "[{\"a\":1},{\"a\":2},{\"a\""),
         false,
         {"not JSON from byte 21"}},
        {"a terminal's commands in the body",
         3,
         Answer(200, "HTTP/1.1 200 OK", "text/plain", "\x1b]0;owned\x07\x1b[2J"),
         false,
         {"\"\\x1b]0;owned\\x07\\x1b[2J\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hist h(c.sent);
        UpItems items = h.Gather();
        ASSERT_EQ(items.entries.size(), size_t(c.sent));
        OneAnswer site{c.answer};
        Waits.clear();
        UpResult res = SendItems(h.db, Url, items, Poster(&site));
        EXPECT_EQ(res.status, c.taken ? UpDone : UpFailed) << res.why;
        // One POST and no wait, taken or not: these answers are all 2xx, so the site was reached
        // and asking again would not change its mind.
        EXPECT_EQ(site.posts, 1);
        EXPECT_TRUE(Waits.empty());
        EXPECT_EQ(res.entries, c.taken ? size_t(c.sent) : 0u);
        // Asks the history and not the result: after a taken batch of 3 nothing waits, after a
        // refused one all 3 still do and go with the next upload.
        EXPECT_EQ(h.Gather().entries.size(), c.taken ? 0u : size_t(c.sent));
        // The pieces are looked for one by one, so a case lists just what matters to it. In "not
        // JSON from byte 21" the number is where reading failed: the text cut short has bytes 0 to
        // 20, so it fails at its end.
        for (const std::string& s : c.says)
            EXPECT_NE(res.why.find(s), std::string::npos) << s << " not in: " << res.why;
        if (!c.taken) {
            EXPECT_EQ(res.why.find("POST https://ns.example/api/v1/entries: "), 0u) << res.why;
            // The message may end up on a terminal, so the site's control bytes must show as text
            // such as \x1b and never raw.
            EXPECT_EQ(res.why.find_first_of("\x1b\x07\n"), std::string::npos) << res.why;
        }
    }
}

// A long refused body is quoted by its start only; one too long to keep
// is no acknowledgement whatever it starts with.
TEST(UploadAnswer, LongAnswers)
{
    UpAnswer page = Answer(200, "HTTP/1.1 200 OK", "text/html", std::string(5000, 'x'));
    std::string q = AnswerQuote(page);
    EXPECT_LT(q.size(), 300u);
    // The last four characters are the closing quote and three dots, which tell a shortened quote
    // from a whole one.
    EXPECT_EQ(q.substr(q.size() - 4), "\"...");

    UpAnswer cut = Answer(200, "HTTP/1.1 200 OK", Json, "[{},{}]");
    // The same two documents for two sent are refused with bodyCut set and accepted without it, so
    // the flag alone decides here.
    cut.bodyCut = true;
    std::string why;
    EXPECT_FALSE(IsNightscoutAck(cut, 2, &why));
    EXPECT_NE(why.find("too long"), std::string::npos) << why;
    cut.bodyCut = false;
    EXPECT_TRUE(IsNightscoutAck(cut, 2, &why));
}

TEST(UploadAnswer, JsonTop)
{
    struct Case {
        std::string text;
        char kind; // 0: not JSON
        // Both count the top level of an array: [{..},[],"s",..] with seven elements has count 7
        // and objects 1, and objects nested deeper are not counted. A lone object or value gives 0
        // and 0, and so does text that fails late, such as [{} without its end.
        size_t count, objects;
    } cases[] = {
        {"[]", '[', 0, 0},
        {" [ {} , {\"a\":[1,{\"b\":\"x\\\"]y\"}],\"c\":null} ]\r\n", '[', 2, 2},
        {"[{\"u\":\"\\u00e9\\n\"},[],\"s\",-0.5e+3,true,false,null]", '[', 7, 1},
        {"{\"a\":1}", '{', 0, 0},
        {"\"text\"", 'v', 0, 0},
        {"-12.5E-2", 'v', 0, 0},
        {std::string(150, '[') + std::string(150, ']'), '[', 1, 0},
        {"", 0, 0, 0},
        {"[1,]", 0, 0, 0},
        {"[01]", 0, 0, 0},
        {"[1.]", 0, 0, 0},
        {"{\"a\" 1}", 0, 0, 0},
        {"{1:2}", 0, 0, 0},
        {"[\"\\u12G4\"]", 0, 0, 0},
        {"[\"\\x\"]", 0, 0, 0},
        {"[\"tab\tin\"]", 0, 0, 0},
        {std::string("[\"\0\"]", 5), 0, 0, 0},
        {"[] []", 0, 0, 0},
        {"[nul]", 0, 0, 0},
        {"[{}", 0, 0, 0},
        // deeper than any answer: refused, not a crash
        {std::string(100000, '[') + std::string(100000, ']'), 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Shortened because one text is 200000 characters long. Nesting 150 deep must still be
        // read, so the reader's depth limit lies between that and 100000.
        SCOPED_TRACE(c.text.substr(0, 60));
        UpJsonTop top = ReadJsonTop(c.text);
        EXPECT_EQ(top.kind, c.kind);
        EXPECT_EQ(top.count, c.count);
        EXPECT_EQ(top.objects, c.objects);
    }
}

// No answer is tried again after 1, 2 and 4 s only while the upload's
// time lasts; an answer marked final (a certificate refused, the time up)
// is not tried again at all.
TEST(UploadAnswer, TimeLimitEndsTheTries)
{
    struct Case {
        const char* name;
        bool final;
        long long deadline; // on the test's clock, which starts at 0
        int posts;
        std::vector<long> waits;
        const char* says;
    } cases[] = {
        {"time for all", false, 100000, 4, {1000, 2000, 4000}, "(4 tries)"},
        {"time for two", false, 2500, 2, {1000}, "(2 tries, no time left for another)"},
        {"no time for a second", false, 1000, 1, {}, "(1 try, no time left for another)"},
        {"final", true, 100000, 1, {}, "the site's certificate was not accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hist h(2);
        OneAnswer site;
        site.answer.why = c.final ? "the site's certificate was not accepted" : "Timeout";
        site.answer.final = c.final;
        UpPoster p = Poster(&site);
        // Clock is global and the case before has moved it; each deadline is counted from 0.
        Clock = 0;
        Waits.clear();
        p.now = Now;
        // A wait is begun only if it ends before the deadline. With 2500, the second try comes at
        // 1000 and the next wait of 2000 would end at 3000, so it stops after 2 tries. With 1000,
        // the first wait would end right at the deadline, so there is 1 try.
        p.deadlineMs = c.deadline;
        UpResult res = SendItems(h.db, Url, h.Gather(), p);
        EXPECT_EQ(res.status, UpFailed);
        EXPECT_EQ(site.posts, c.posts);
        EXPECT_EQ(Waits, c.waits);
        EXPECT_NE(res.why.find(c.says), std::string::npos) << res.why;
        EXPECT_EQ(h.Gather().entries.size(), 2u);
    }
}

TEST(UploadAnswer, LimitsFromTheEnvironment)
{
    struct Case {
        const char *connect, *stall;
        long connectMs, stallS;
    } cases[] = {
        {nullptr, nullptr, 10000, 30}, {"250", "1", 250, 1},     {"", "", 10000, 30},
        {"0", "-2", 10000, 30},        {"5s", "1.5", 10000, 30},
    };
    for (const Case& c : cases) {
        // Null, empty, zero, negative and partly numeric texts all fall back to 10000 ms and 30 s;
        // "5s" is not read as 5. The total is passed through as given.
        UpLimits l = UpLimitsOf(c.connect, c.stall, 42);
        EXPECT_EQ(l.connectMs, c.connectMs);
        EXPECT_EQ(l.stallS, c.stallS);
        EXPECT_EQ(l.totalS, 42);
    }
}

} // namespace
