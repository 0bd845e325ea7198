// glytab-history upload --fhir: what is taken as a FHIR server's answer to
// a transaction, and the batches: each a whole transaction Bundle with
// the Patient and the Devices its Observations refer to, marked once
// answered, the same Bundles again on --resend.
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "history/open.h"
#include "historycmd/upload_fhir.h"
#include "histfill.h"

namespace {

UpAnswer Answer(long status, const char* type, const std::string& body)
{
    UpAnswer a;
    a.status = status;
    a.contentType = type;
    a.body = body;
    return a;
}

TEST(UploadFhir, AnswersTakenAsTheTransactionsResponse)
{
    const std::string ok = "{\"resourceType\":\"Bundle\",\"type\":\"transaction-response\","
                           "\"entry\":[{\"response\":{\"status\":\"201 Created\"}}]}";
    struct {
        UpAnswer a;
        bool taken;
    } cases[] = {
        {Answer(200, "application/fhir+json; charset=utf-8", ok), true},
        {Answer(200, "application/json", ok), true},
        {Answer(201, "application/fhir+json", ok), true},
        {Answer(200, "text/html", "<html>log in</html>"), false},
        {Answer(200, "application/fhir+json", "{\"resourceType\":\"OperationOutcome\"}"), false},
        {Answer(200, "application/fhir+json",
                "{\"resourceType\":\"Bundle\",\"type\":\"batch-response\"}"),
         false},
        {Answer(200, "application/fhir+json", "[" + ok + "]"), false},
        {Answer(204, "", ""), false},
        {Answer(400, "application/fhir+json", ok), false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(IsFhirAck(c.a, &why), c.taken)
            << c.a.contentType << " " << c.a.body << ": " << why;
    }
}

struct Server {
    std::vector<std::string> bodies;
    static UpAnswer Post(void* ctx, const char*, const std::string& body)
    {
        static_cast<Server*>(ctx)->bodies.push_back(body);
        return Answer(200, "application/fhir+json",
                      "{\"resourceType\":\"Bundle\",\"type\":\"transaction-response\"}");
    }
};
void NoWait(long) {}

size_t Count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// 1,200 readings of two meters: three Bundles, each a transaction with the
// Patient, the Device of every meter it refers to, and its Observations.
TEST(UploadFhir, EachBatchAWholeTransaction)
{
    ScratchDir dir;
    Db db;
    ASSERT_TRUE(OpenHistory(db, dir.path + "/h.sqlite").ok());
    for (const char* serial : {"OT00000001", "OT00000002"})
        for (int day = 1; day <= 3; ++day) {
            std::vector<std::string> recs;
            for (int i = 199; i >= 0; --i) {
                char t[80];
                snprintf(t, sizeof t, "\"SUN\",\"03/%02d/26\",\"%02d:%02d:00   \",\"  %3d \", 00",
                         day, i / 60, i % 60, 60 + i);
                recs.push_back(t);
            }
            AddTestDownload(db, MakeDump(serial, " M.D.Y.  ", recs), "2026-03-04T09:00:00+01:00");
        }
    std::vector<HistMeter> meters;
    ASSERT_TRUE(ReadMeters(db, &meters).ok());
    Server server;
    UpPoster poster{Server::Post, &server, NoWait, 1, nullptr, 0};
    UpFhir u;
    u.db = &db;
    u.url = "https://fhir.example/r4";
    u.poster = &poster;
    size_t taken = 0;
    ASSERT_TRUE(UploadFhir(db, meters, DayRange{}, false, &u, &taken).ok());
    EXPECT_EQ(taken, 1200u);
    EXPECT_EQ(u.res.status, UpDone) << u.res.why;
    EXPECT_EQ(u.res.entries, 1200u);
    ASSERT_EQ(server.bodies.size(), 3u);
    std::string all;
    for (const std::string& b : server.bodies) {
        EXPECT_EQ(b.find("{\"resourceType\":\"Bundle\",\"type\":\"transaction\""), 0u);
        EXPECT_EQ(Count(b, "\"resourceType\":\"Patient\""), 1u);
        EXPECT_EQ(Count(b, "\"subject\":{\"reference\":\"urn:uuid:"),
                  Count(b, "\"resourceType\":\"Observation\""));
        EXPECT_EQ(Count(b, "\"resourceType\":\"Observation\""),
                  500u - 300 * (&b == &server.bodies[2]));
        for (const char* serial : {"OT00000001", "OT00000002"})
            if (b.find("\"serialNumber\":\"" + std::string(serial)) == std::string::npos) {
                // a Bundle without a meter's Device refers to none of its readings
                EXPECT_EQ(Count(b, serial), 0u) << serial;
            }
        all += b;
    }
    // a second upload finds everything marked; --resend sends the same again
    Server again;
    poster.ctx = &again;
    UpFhir v = u;
    v.res = UpResult{};
    ASSERT_TRUE(UploadFhir(db, meters, DayRange{}, false, &v, &taken).ok());
    EXPECT_EQ(taken, 0u);
    EXPECT_TRUE(again.bodies.empty());
    UpFhir w = v;
    ASSERT_TRUE(UploadFhir(db, meters, DayRange{}, true, &w, &taken).ok());
    EXPECT_EQ(taken, 1200u);
    std::string resent;
    for (const std::string& b : again.bodies)
        resent += b;
    EXPECT_TRUE(resent == all); // not printed: 1,200 Observations
}

} // namespace
