// glytab-history upload by API v3: the JWT's expiry read from its payload,
// the answers taken as acknowledgements, the permissions' plain words, and
// the upload against a fake site whose JWTs expire on its clock.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "history/open.h"
#include "historycmd/upload_answer.h"
#include "historycmd/upload_items.h"
#include "historycmd/upload_jwt.h"
#include "historycmd/upload_v3.h"
#include "histfill.h"

namespace {

const char Url[] = "https://ns.example";

std::string B64Url(const std::string& s)
{
    static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string o;
    unsigned bits = 0;
    int have = 0;
    for (unsigned char c : s) {
        bits = (bits << 8) | c;
        for (have += 8; have >= 6; have -= 6)
            o += k[(bits >> (have - 6)) & 63];
    }
    if (have)
        o += k[(bits << (6 - have)) & 63];
    return o;
}
std::string Jwt(const std::string& payload)
{
    return B64Url("{\"alg\":\"HS256\",\"typ\":\"JWT\"}") + "." + B64Url(payload) + ".c2ln";
}

TEST(UploadJwt, ExpiryFromThePayload)
{
    struct {
        std::string jwt;
        int64_t exp;
    } cases[] = {
        {Jwt("{\"accessToken\":\"a-1\",\"iat\":1565039731,\"exp\":1565043331}"), 1565043331},
        {Jwt("{\"exp\": 7, \"iat\": 1}"), 7},
        {Jwt("{\"iat\":1565039731}"), 0},     // none: renewed on a 401 only
        {Jwt("{\"exp\":\"1565043331\"}"), 0}, // not a number
        {Jwt("{\"exp\":15650.5}"), 0},
        {Jwt("[1565043331]"), 0},
        {"eyJhbGciOiJIUzI1NiJ9.!!!.c2ln", 0},
        {"no dots at all", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JwtExpiry(c.jwt), c.exp) << c.jwt;
}

UpAnswer Answer(long status, const char* type, const std::string& body)
{
    UpAnswer a;
    a.status = status;
    a.contentType = type;
    a.body = a.unhidden = body;
    return a;
}

TEST(UploadJwt, TokenOfTheAuthorizationAnswer)
{
    std::string jwt = Jwt("{\"exp\":9}");
    struct {
        UpAnswer a;
        bool ok;
    } cases[] = {
        {Answer(200, "application/json", "{\"token\":\"" + jwt + "\",\"sub\":\"up\",\"exp\":9}"),
         true},
        {Answer(200, "application/json", "{\"sub\":\"up\"}"), false},
        {Answer(200, "application/json", "{\"token\":\"not-a-jwt\"}"), false},
        {Answer(200, "application/json", "{\"token\":12}"), false},
        {Answer(401, "application/json", "{\"token\":\"" + jwt + "\"}"), false},
    };
    for (const auto& c : cases) {
        std::string got, why;
        EXPECT_EQ(JwtOfAnswer(c.a, &got, &why), c.ok) << c.a.body;
        EXPECT_EQ(got, c.ok ? jwt : "");
    }
}

// What the swagger gives a POST: 201 {identifier, lastModified} for a new
// document, 200 {identifier, isDeduplication, deduplicatedIdentifier} for
// an update; nothing else is an acknowledgement.
TEST(UploadV3, AnswersTakenAsAcknowledged)
{
    const std::string id = "3f0c8e9a-52b1-5d7e-9a61-0c2f6b8d4e11";
    const char* J = "application/json; charset=utf-8";
    struct {
        const char* name;
        UpAnswer a;
        bool ok, already;
    } cases[] = {
        {"created",
         Answer(201, J, "{\"status\":201,\"identifier\":\"" + id + "\",\"lastModified\":1}"), true,
         false},
        {"deduplicated",
         Answer(200, J,
                "{\"status\":200,\"identifier\":\"x\",\"isDeduplication\":true,"
                "\"deduplicatedIdentifier\":\"x\"}"),
         true, true},
        {"created under another identifier", Answer(201, J, "{\"identifier\":\"other\"}"), false,
         false},
        {"200 that is no update", Answer(200, J, "{\"identifier\":\"" + id + "\"}"), false, false},
        {"v1's array", Answer(200, J, "[{\"identifier\":\"" + id + "\"}]"), false, false},
        {"a login page", Answer(200, "text/html", "<html>sign in</html>"), false, false},
        {"no identifier", Answer(201, J, "{\"status\":201}"), false, false},
        {"no body", Answer(204, "", ""), false, false},
        {"not JSON", Answer(201, J, "{\"identifier\":"), false, false},
    };
    for (const auto& c : cases) {
        bool already = false;
        std::string why;
        EXPECT_EQ(IsV3Ack(c.a, id, &already, &why), c.ok) << c.name << ": " << why;
        if (c.ok) {
            EXPECT_EQ(already, c.already) << c.name;
        }
    }
}

TEST(UploadV3, PermissionsInPlainWords)
{
    struct {
        const char *perms, *collection, *said;
    } cases[] = {
        {"crud", "entries", ""},
        {"cu", "treatments", ""},
        {"r", "entries",
         "the token may not create or update entries: give its subject a role with "
         "api:entries:create and api:entries:update in Nightscout's admin tools"},
        {"crd", "treatments",
         "the token may not update treatments (as sending a reading again "
         "does): give its subject a role with api:treatments:create and "
         "api:treatments:update in Nightscout's admin tools"},
        {"", "entries",
         "the token may not create or update entries: give its subject a role with "
         "api:entries:create and api:entries:update in Nightscout's admin tools"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V3Missing(c.perms, c.collection), c.said) << c.perms;
}

// A site of API v3 on a clock of its own: JWTs that expire life seconds
// after they are issued (an expired one gets 401), the POSTs in refuse
// answered 401 whatever the JWT, each second POST's clock 30 s on.
struct FakeV3 {
    int64_t clock = 1800000000;
    int64_t life = 3600;
    bool withExp = true;
    std::string perms = "crud";
    std::vector<int> refuse; // the POSTs (from 0) answered 401
    std::string bearer;
    int64_t bearerExp = 0;
    int jwts = 0, posts = 0, expiredPosts = 0;
    std::vector<std::string> ids;
    static FakeV3* Of(void* ctx) { return static_cast<FakeV3*>(ctx); }
    static UpAnswer Get(void* ctx, const char* path, const std::string&)
    {
        FakeV3* s = Of(ctx);
        std::string p = path;
        if (p == "/api/v2/authorization/request/up-1") {
            ++s->jwts;
            std::string claims =
                "{\"n\":" + std::to_string(s->jwts) +
                (s->withExp ? ",\"exp\":" + std::to_string(s->clock + s->life) : "") + "}";
            return Answer(200, "application/json", "{\"token\":\"" + Jwt(claims) + "\"}");
        }
        if (p == "/api/v3/status")
            return Answer(200, "application/json",
                          "{\"status\":200,\"result\":{\"apiVersion\":\"3.0.4\",\"apiPermissions\":"
                          "{\"entries\":\"" +
                              s->perms + "\",\"treatments\":\"crud\"}}}");
        return Answer(404, "application/json", "{}");
    }
    static UpAnswer Post(void* ctx, const char*, const std::string& body)
    {
        FakeV3* s = Of(ctx);
        int k = s->posts++;
        s->clock += 30 * (k % 2);
        bool expired = s->bearerExp && s->bearerExp <= s->clock;
        s->expiredPosts += expired;
        if (expired || std::find(s->refuse.begin(), s->refuse.end(), k) != s->refuse.end())
            return Answer(401, "application/json", "{\"status\":401}");
        std::string raw, id;
        EXPECT_TRUE(JsonMember(body, "identifier", &raw) && JsonStringOf(raw, &id)) << body;
        s->ids.push_back(id);
        return Answer(201, "application/json", "{\"status\":201,\"identifier\":" + raw + "}");
    }
    static void Bearer(void* ctx, const std::string& jwt)
    {
        Of(ctx)->bearer = jwt;
        Of(ctx)->bearerExp = JwtExpiry(jwt);
    }
};
FakeV3* Clocked = nullptr;
int64_t FakeWall() { return Clocked->clock; }
void NoWait(long) {}

TEST(UploadV3, JwtRenewedAndPermissionsChecked)
{
    struct {
        const char* name;
        int64_t life;
        bool withExp;
        std::string perms;
        std::vector<int> refuse;
        int status;
        int jwts;
        size_t marked; // of the 12 entries
    } cases[] = {
        {"one JWT for the run", 3600, true, "crud", {}, UpDone, 1, 12},
        // 12 POSTs take 180 s of the site's clock: each JWT of 100 s is
        // renewed a minute before its exp (at 60 s and 120 s), so none is
        // sent expired
        {"renewed by its exp", 100, true, "crud", {}, UpDone, 3, 12},
        {"no exp: renewed on a 401", 100, false, "crud", {5}, UpDone, 2, 12},
        {"a 401 again after the renewal", 3600, true, "crud", {5, 6}, UpRefused, 2, 5},
        {"may not create", 3600, true, "r", {}, UpRefused, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        Db db;
        ASSERT_TRUE(OpenHistory(db, dir.path + "/h.sqlite").ok());
        std::vector<std::string> recs;
        for (int i = 11; i >= 0; --i) {
            char t[80];
            snprintf(t, sizeof t, "\"SUN\",\"03/01/26\",\"08:%02d:00   \",\"  %3d \", 00", i,
                     90 + i);
            recs.push_back(t);
        }
        AddTestDownload(db, MakeDump("OT7", " M.D.Y.  ", recs), "2026-03-04T09:00:00+01:00");
        std::vector<HistMeter> meters;
        UpItems items;
        ASSERT_TRUE(ReadMeters(db, &meters).ok());
        ASSERT_TRUE(GatherUpload(db, meters, Url, {}, &items).ok());
        ASSERT_EQ(items.entries.size(), 12u);

        FakeV3 site;
        site.life = c.life;
        site.withExp = c.withExp;
        site.perms = c.perms;
        site.refuse = c.refuse;
        Clocked = &site;
        UpPoster poster{FakeV3::Post, &site, NoWait, 1, nullptr, 0};
        UpPoster getter{FakeV3::Get, &site, NoWait, 1, nullptr, 0};
        UpV3 u;
        u.site = UpV3Site{&poster, &getter, FakeV3::Bearer, FakeWall};
        u.db = &db;
        u.url = Url;
        u.access = "up-1";
        bool going = UpV3Start(&u);
        for (const UpItem& item : items.entries)
            going = going && UpV3Send(&u, item);
        if (going)
            UpV3Rest(&u);
        EXPECT_EQ(u.res.status, c.status) << u.res.why;
        EXPECT_EQ(site.jwts, c.jwts);
        EXPECT_EQ(site.expiredPosts, 0);
        EXPECT_EQ(u.res.entries, c.marked);
        UpItems left;
        ASSERT_TRUE(GatherUpload(db, meters, Url, {}, &left).ok());
        EXPECT_EQ(left.entries.size(), 12 - c.marked);
        if (c.perms == "r") {
            EXPECT_EQ(site.posts, 0);
            EXPECT_EQ(u.res.why.find("the token may not create or update entries"), 0u)
                << u.res.why;
        }
        // every document carries its reading's identifier, each its own
        for (size_t i = 0; i < site.ids.size(); ++i)
            EXPECT_EQ(site.ids[i], items.entries[i].ident);
    }
}

} // namespace
