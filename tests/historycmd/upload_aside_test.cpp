// glytab-history upload and the readings set aside: left out of what is
// sent without moving anyone else's time or identifier, withdrawn from an
// API v3 site and a FHIR server with their marks taken back, and --person.
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "export/fhir.h"
#include "history/flags.h"
#include "history/open.h"
#include "history/people.h"
#include "history/sent.h"
#include "historycmd/upload_fhir.h"
#include "historycmd/upload_items.h"
#include "historycmd/upload_v3.h"
#include "histfill.h"
#include "reading/flag.h"

namespace {

// Checks what an upload does with readings that were set aside after, or before, a site took them.
// Hist makes a history of six readings per meter, marks them as sent and flags one; ForEachUpItem
// with UpAside then hands the flagged ones to a callback, which collects them or withdraws them.
// DeletingV3 and Fhir stand in for the servers: they answer DELETEs with a chosen status and keep
// the paths asked for. The tests then compare three things that must agree: the DELETEs sent, the
// counts in the result and the marks left in the history. The last test runs the command itself to
// check --person.
const char Url[] = "https://ns.example";

// Six readings of meter serial, one a minute from 08:00 of day, 90 mg/dL on.
TestDump Six(const char* serial, int day = 1)
{
    std::vector<std::string> recs;
    // Newest first, as a dump lists them. Minute i has the value 90 + i, so the reading of 08:02
    // is 92; tests find a reading by either.
    for (int i = 5; i >= 0; --i) {
        char t[80];
        snprintf(t, sizeof t, "\"SUN\",\"03/%02d/26\",\"08:%02d:00   \",\"  %3d \", 00", day, i,
                 90 + i);
        recs.push_back(t);
    }
    return MakeDump(serial, " M.D.Y.  ", recs);
}

struct Hist {
    ScratchDir dir;
    Db db;
    std::vector<HistMeter> meters;
    explicit Hist(std::vector<const char*> serials = {"OT7"})
    {
        EXPECT_TRUE(OpenHistory(db, dir.path + "/h.sqlite").ok());
        for (const char* s : serials)
            AddTestDownload(db, Six(s), "2026-03-04T09:00:00+01:00");
        // Read once, after the downloads. A later download from the same meter adds readings under
        // the same id, so the list stays good for it.
        EXPECT_TRUE(ReadMeters(db, &meters).ok());
    }
    std::string Path() const { return dir.path + "/h.sqlite"; }
    // the record of meter's reading of minute 08:0m
    int64_t Record(int m, size_t meter = 0)
    {
        std::vector<HistRecord> recs;
        EXPECT_TRUE(ReadRecords(db, meters[meter].id, &recs).ok());
        // Takes the first record whose line has the minute, with m a single digit. Where two
        // readings share a minute this cannot tell them apart, and LeftOutAndTheOthersUnmoved
        // searches by value instead.
        for (const HistRecord& r : recs)
            if (r.line.find("\"08:0" + std::to_string(m)) != std::string::npos)
                return r.id;
        // ADD_FAILURE records the failure but does not stop, hence the 0 returned after it.
        ADD_FAILURE() << "no reading at 08:0" << m;
        return 0;
    }
    int64_t Flag(int m, size_t meter = 0)
    {
        HistFlag f;
        f.meter = meters[meter].id;
        f.record = Record(m, meter);
        f.why = FlagTest;
        int64_t id = 0;
        std::string refused;
        EXPECT_TRUE(AddFlag(db, f, &id, &refused).ok());
        EXPECT_EQ(refused, "");
        // The flag's id, which WithdrawnFromAFhirServer needs to remove the flag again.
        return id;
    }
    UpItems Gather(int which = UpAll)
    {
        UpItems items;
        EXPECT_TRUE(GatherUpload(db, meters, Url, {}, &items, which).ok());
        return items;
    }
    void MarkAll(const std::string& url, int kind)
    {
        std::vector<HistSent> all;
        for (int m = 0; m < 6; ++m)
            all.push_back(HistSent{Record(m), 0, kind});
        // ASSERT is possible here because the function returns nothing; the helpers that return a
        // value use EXPECT.
        ASSERT_TRUE(MarkSent(db, url, all).ok());
    }
    std::set<HistSent> Marks(const std::string& url)
    {
        std::set<HistSent> s;
        // Reads the first meter's marks alone, which is the whole history in the tests that call
        // it.
        EXPECT_TRUE(ReadSent(db, url, meters[0].id, &s).ok());
        return s;
    }
};

std::vector<std::string> Idents(const std::vector<UpItem>& items)
{
    std::vector<std::string> o;
    for (const UpItem& i : items)
        o.push_back(i.ident);
    return o;
}

bool Collect(UpItem& item, void* ctx)
{
    // Stores a copy, as the item belongs to the walk. Returning true lets the walk go on to the
    // next one.
    static_cast<std::vector<UpItem>*>(ctx)->push_back(item);
    return true;
}

// A set-aside reading is left out of entries and BG Checks alike; the
// others keep their identifiers and times, and only the walk for
// withdrawal (UpAside) hands it, saying whether the site holds it.
TEST(UploadAside, LeftOutAndTheOthersUnmoved)
{
    Hist h;
    // a second reading in 08:02: the two get seconds 0 and 1, and the later
    // keeps its 1 when the earlier is set aside
    AddTestDownload(
        h.db, MakeDump("OT7", " M.D.Y.  ", {"\"SUN\",\"03/01/26\",\"08:02:00   \",\"  150 \", 00"}),
        "2026-03-04T10:00:00+01:00");
    UpItems before = h.Gather();
    ASSERT_EQ(before.entries.size(), 7u);
    // The 92 and the 150 share 08:02, so they get seconds 0 and 1 and their times differ by 1000
    // ms. They are entries 2 and 3.
    ASSERT_EQ(before.entries[3].dateMs - before.entries[2].dateMs, 1000);
    std::vector<HistRecord> recs;
    ASSERT_TRUE(ReadRecords(h.db, h.meters[0].id, &recs).ok());
    HistFlag f;
    f.meter = h.meters[0].id;
    f.why = FlagControl;
    for (const HistRecord& r : recs)
        if (r.line.find("\"   92 \"") != std::string::npos)
            f.record = r.id;
    int64_t fid = 0;
    std::string refused;
    ASSERT_TRUE(AddFlag(h.db, f, &fid, &refused).ok()) << refused;
    UpItems after = h.Gather();
    ASSERT_EQ(after.entries.size(), 6u);
    ASSERT_EQ(after.treatments.size(), 6u);
    std::vector<std::string> want = Idents(before.entries);
    // Entry 2 is the 92 about to be missing. Comparing the whole list without it checks the order
    // as well as the identifiers.
    std::string gone = want[2];
    want.erase(want.begin() + 2);
    EXPECT_EQ(Idents(after.entries), want);
    // The index skips the missing entry: after[1] is compared with before[1], but after[2] with
    // before[3], whose second must still be 1.
    for (size_t i = 0; i < after.entries.size(); ++i)
        EXPECT_EQ(after.entries[i].dateMs, before.entries[i + (i >= 2)].dateMs);

    std::vector<UpItem> aside;
    ASSERT_TRUE(
        ForEachUpItem(h.db, h.meters, Url, {}, UpAll | UpAside, Collect, &aside, nullptr).ok());
    ASSERT_EQ(aside.size(), 2u); // its entry and its BG Check
    for (const UpItem& i : aside) {
        EXPECT_EQ(i.ident, gone);
        EXPECT_FALSE(i.marked);
    }
    // Marks the entry but not the BG Check. Marks are kept per kind, so of the two items with the
    // same identifier just the first may come back as marked.
    ASSERT_TRUE(MarkSent(h.db, Url, {HistSent{f.record, 0, SentEntry}}).ok());
    aside.clear();
    ASSERT_TRUE(
        ForEachUpItem(h.db, h.meters, Url, {}, UpAll | UpAside, Collect, &aside, nullptr).ok());
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_TRUE(aside[0].marked && aside[0].from.kind == SentEntry);
    EXPECT_FALSE(aside[1].marked);
}

UpAnswer Answer(long status, const std::string& body)
{
    UpAnswer a;
    a.status = status;
    a.contentType = "application/json; charset=utf-8";
    // Sets both texts alike, so code that reads either one sees the same answer.
    a.body = a.unhidden = body;
    return a;
}
void NoWait(long) {}
int64_t Wall() { return 1800000000; }

// API v3 whose DELETEs answer as told; its JWT never expires.
struct DeletingV3 {
    // The permissions reported for entries; without the "d", as in "cru", no DELETE may be sent.
    // Treatments are reported as "crud" in every case.
    std::string perms = "crud";
    long answer = 200;
    std::vector<std::string> deleted;
    static UpAnswer Get(void* ctx, const char* path, const std::string&)
    {
        DeletingV3* s = static_cast<DeletingV3*>(ctx);
        // The path ends in the access name given as u.access. Any other GET gets the status
        // document with the permissions.
        if (std::string(path) == "/api/v2/authorization/request/up-1")
            return Answer(200, "{\"token\":\"eyJhbGciOiJIUzI1NiJ9.eyJ4IjoxfQ.c2ln\"}");
        return Answer(200, "{\"status\":200,\"result\":{\"apiVersion\":\"3.0.4\","
                           "\"apiPermissions\":{\"entries\":\"" +
                               s->perms + "\",\"treatments\":\"crud\"}}}");
    }
    static UpAnswer Delete(void* ctx, const char* path, const std::string&)
    {
        DeletingV3* s = static_cast<DeletingV3*>(ctx);
        // Noted before answering, so tries that fail are counted too.
        s->deleted.push_back(path);
        return Answer(s->answer, "{\"status\":" + std::to_string(s->answer) + "}");
    }
    static void Bearer(void*, const std::string&) {}
};

bool Withdraw(UpItem& item, void* ctx)
{
    UpV3* u = static_cast<UpV3*>(ctx);
    // An unmarked item was never taken by the site, so there is nothing to delete and the walk
    // goes on. For a marked one UpV3Withdraw says whether to continue.
    return !item.marked || UpV3Withdraw(u, item);
}

TEST(UploadAside, WithdrawnByApiV3)
{
    struct {
        const char* name;
        std::string perms;
        long answer;
        int status;
        // How a DELETE's answer counts: 200 and 404 both mean the site no longer holds the
        // reading, so it is withdrawn. A 422 or a missing permission leaves it there and counts it
        // as kept. A 503 is tried 1 + UpRetries times and a 403 once; both end the upload with
        // neither count raised.
        size_t deletes, withdrawn, kept;
    } cases[] = {
        {"deleted", "crud", 200, UpDone, 1, 1, 0},
        {"gone already", "crud", 404, UpDone, 1, 1, 0},
        {"no delete permission", "cru", 200, UpDone, 0, 0, 1},
        {"read-only", "crud", 422, UpDone, 1, 0, 1},
        {"the site down", "crud", 503, UpFailed, 1 + UpRetries, 0, 0},
        {"refused", "crud", 403, UpRefused, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hist h;
        // Taken before marking and flagging, because Gather leaves out readings that are marked or
        // set aside. Entry 4 is minute 08:04, the one flagged below.
        std::string gone = h.Gather().entries[4].ident;
        h.MarkAll(Url, SentEntry);
        h.Flag(4);
        DeletingV3 site;
        site.perms = c.perms;
        site.answer = c.answer;
        UpPoster getter{DeletingV3::Get, &site, NoWait, 1, nullptr, 0};
        UpPoster deleter{DeletingV3::Delete, &site, NoWait, 1, nullptr, 0};
        UpV3 u;
        u.site = UpV3Site{&getter, &getter, DeletingV3::Bearer, Wall, &deleter};
        u.db = &h.db;
        u.url = Url;
        u.access = "up-1";
        ASSERT_TRUE(UpV3Start(&u));
        ASSERT_TRUE(
            ForEachUpItem(h.db, h.meters, Url, {}, UpAll | UpAside, Withdraw, &u, nullptr).ok());
        // Withdrawn marks are taken back here and not at the DELETE, so this must follow the walk.
        // Its return value is not needed, since the status is checked next for the failing cases
        // too.
        UpV3Rest(&u);
        EXPECT_EQ(u.res.status, c.status) << u.res.why;
        ASSERT_EQ(site.deleted.size(), c.deletes);
        for (const std::string& p : site.deleted)
            EXPECT_EQ(p, "/api/v3/entries/" + gone);
        EXPECT_EQ(u.res.withdrawn, c.withdrawn);
        EXPECT_EQ(u.res.kept, c.kept);
        // the mark is taken back only when the site holds it no more
        EXPECT_EQ(h.Marks(Url).count(HistSent{h.Record(4), 0, SentEntry}), 1 - c.withdrawn);
        EXPECT_EQ(h.Marks(Url).size(), 6 - c.withdrawn);
    }
}

// Stopped between the DELETE and the taking back of its mark (killed, the
// disk full): the mark stays, and the next upload deletes again (which the
// site answers as it does any delete of one deleted) and takes it back.
TEST(UploadAside, WithdrawalStoppedPartWayDoneNextTime)
{
    Hist h;
    h.MarkAll(Url, SentEntry);
    h.Flag(0);
    DeletingV3 site;
    UpPoster getter{DeletingV3::Get, &site, NoWait, 1, nullptr, 0};
    UpPoster deleter{DeletingV3::Delete, &site, NoWait, 1, nullptr, 0};
    for (bool finish : {false, true}) {
        // A new UpV3 each round, so nothing the first one had pending is carried over. Dropping it
        // without UpV3Rest plays the part of the upload being killed.
        UpV3 u;
        u.site = UpV3Site{&getter, &getter, DeletingV3::Bearer, Wall, &deleter};
        u.db = &h.db;
        u.url = Url;
        u.access = "up-1";
        ASSERT_TRUE(UpV3Start(&u));
        ASSERT_TRUE(
            ForEachUpItem(h.db, h.meters, Url, {}, UpAll | UpAside, Withdraw, &u, nullptr).ok());
        if (finish)
            EXPECT_TRUE(UpV3Rest(&u)) << u.res.why;
        EXPECT_EQ(h.Marks(Url).size(), finish ? 5u : 6u);
    }
    // One DELETE per round: the mark that stayed is what made the second round ask again.
    EXPECT_EQ(site.deleted.size(), 2u);
}

// A FHIR server that takes every transaction and answers DELETEs as told.
struct Fhir {
    long answer = 204;
    std::vector<std::string> bodies, deleted;
    static UpAnswer Post(void* ctx, const char*, const std::string& body)
    {
        static_cast<Fhir*>(ctx)->bodies.push_back(body);
        UpAnswer a = Answer(200, "{\"resourceType\":\"Bundle\",\"type\":\"transaction-response\"}");
        // Answer() says plain JSON; a FHIR server names its own media type.
        a.contentType = "application/fhir+json";
        return a;
    }
    static UpAnswer Delete(void* ctx, const char* path, const std::string&)
    {
        Fhir* s = static_cast<Fhir*>(ctx);
        s->deleted.push_back(path);
        UpAnswer a;
        a.status = s->answer;
        return a;
    }
};

// Sent, set aside, withdrawn by a conditional delete on its identifier,
// and sent again once the flag is removed.
TEST(UploadAside, WithdrawnFromAFhirServer)
{
    struct {
        const char* name;
        long answer;
        int status;
        size_t withdrawn, kept;
    } cases[] = {
        {"deleted", 204, UpDone, 1, 0},           {"deleted, the resource back", 200, UpDone, 1, 0},
        {"none there", 404, UpDone, 1, 0},        {"gone", 410, UpDone, 1, 0},
        {"no delete allowed", 405, UpDone, 0, 1}, {"refused", 401, UpRefused, 0, 0},
    };
    const std::string base = "https://fhir.example/r4";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hist h;
        Fhir server;
        server.answer = c.answer;
        UpPoster poster{Fhir::Post, &server, NoWait, 1, nullptr, 0};
        UpPoster deleter{Fhir::Delete, &server, NoWait, 1, nullptr, 0};
        auto run = [&](size_t* aside) {
            // Each run starts with a fresh UpFhir, as a new upload would, so what it knows of
            // earlier runs comes from the marks in the history.
            UpFhir u;
            u.db = &h.db;
            u.url = base;
            u.poster = &poster;
            u.deleter = &deleter;
            size_t taken = 0;
            EXPECT_TRUE(UploadFhir(h.db, h.meters, DayRange{}, false, &u, &taken, aside).ok());
            return std::make_pair(u.res, taken);
        };
        size_t aside = 0;
        ASSERT_EQ(run(&aside).second, 6u);
        // Gather asks for Url, where nothing is marked, so it still lists all six after the run
        // that marked them at base. It has to come before the flag, which would drop entry 1 from
        // the list.
        std::string gone = h.Gather().entries[1].ident; // FHIR's identifier too
        int64_t flag = h.Flag(1);
        auto second = run(&aside);
        EXPECT_EQ(second.first.status, c.status) << second.first.why;
        // The other five are already marked and the sixth is set aside, so nothing is sent.
        EXPECT_EQ(second.second, 0u);
        EXPECT_EQ(aside, 1u);
        ASSERT_EQ(server.deleted.size(), 1u);
        // The search value is system|identifier, escaped because it stands in a query.
        EXPECT_EQ(server.deleted[0], "/Observation?identifier=" +
                                         UrlEscaped(std::string(kFhirReadingSystem) + "|" + gone));
        EXPECT_EQ(second.first.withdrawn, c.withdrawn);
        EXPECT_EQ(second.first.kept, c.kept);
        EXPECT_EQ(h.Marks(base).size(), 6 - c.withdrawn);
        bool found = false;
        ASSERT_TRUE(RemoveFlag(h.db, flag, &found).ok());
        ASSERT_TRUE(found);
        // Forgets the first run's transaction, so what is found below was sent by the third.
        server.bodies.clear();
        auto third = run(&aside);
        // Taking back the mark is what makes the reading wait again. Where it was kept or refused,
        // the mark still stands and nothing is sent twice.
        EXPECT_EQ(third.second, c.withdrawn); // only what was withdrawn goes again
        EXPECT_EQ(aside, 0u);
        if (c.withdrawn) {
            ASSERT_EQ(server.bodies.size(), 1u);
            EXPECT_NE(server.bodies[0].find(gone), std::string::npos);
        }
    }
}

// --person: only the readings of that person's meters, whichever way the
// person is named; a person the history does not know is a usage error
// naming it. A set-aside reading is said as left out.
TEST(UploadAside, PersonChosen)
{
    Hist h({"OT1", "OT2"});
    HistPerson ann;
    ann.name = "Ann";
    ann.ident = "MRN-7";
    int64_t id = 0;
    std::string refused;
    ASSERT_TRUE(AddPerson(h.db, ann, &id, &refused).ok());
    HistAssignment a;
    a.serial = "OT2";
    a.person = id;
    int64_t aid = 0;
    ASSERT_TRUE(Assign(h.db, a, &aid, &refused).ok()) << refused;
    // Flags a reading of Ann's meter, looking up its place since ReadMeters' order is not assumed.
    h.Flag(3, h.meters[0].serial == "OT2" ? 0 : 1);
    std::string u = "http://127.0.0.1:8080";
    // Two meters with six readings make 12; one is set aside, so 11 go for everybody and 5 of 6
    // for Ann. A reading gives an entry and a treatment, so both numbers are equal.
    const std::string sum = "glytab-history: upload: " + u + ": ";
    struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{}, sum + "11 entries and 11 treatments would be sent\n"},
        {{"--person", "Ann"}, sum + "5 entries and 5 treatments would be sent\n"},
        {{"--person=MRN-7"}, sum + "5 entries and 5 treatments would be sent\n"},
        {{"--person", std::to_string(id)}, sum + "5 entries and 5 treatments would be sent\n"},
    };
    for (const auto& c : cases) {
        // With --dry-run nothing is marked, so every case starts from the same history and the
        // counts do not depend on their order.
        std::vector<std::string> args{"upload", "--url", u, "--dry-run"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunOut r = RunHist(h.Path(), args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // Holds without --person too, as the flagged reading is Ann's and falls within every
        // choice made here.
        EXPECT_NE(r.err.find("1 set-aside readings would be left out"), std::string::npos) << r.err;
    }
    RunOut bob = RunHist(h.Path(), {"upload", "--url", u, "--dry-run", "--person", "Bob"});
    EXPECT_EQ(bob.status, 2) << bob.err;
    EXPECT_NE(bob.err.find("--person Bob: no such person"), std::string::npos) << bob.err;
    // The upload to a FHIR server must refuse an unknown person in the same words.
    RunOut v = RunHist(h.Path(), {"upload", "--fhir", "https://fhir.example", "--person", "Bob"});
    EXPECT_NE(v.err.find("--person Bob: no such person"), std::string::npos) << v.err;
}

} // namespace
