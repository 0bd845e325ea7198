#include "export/fhir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

static Reading Rd(int kind, double mgdl, int minute = 5, int times = 1)
{
    Reading r;
    r.serial = "OT1";
    r.meter = {2026, 3, 14, 8, minute, 0};
    r.kind = kind;
    r.hasValue = kind == RdGlucose;
    r.value = r.mgdl = mgdl;
    r.mgdlKnown = true;
    r.times = times;
    return r;
}

static size_t Count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// Readings of one group that the history keeps apart (their mg/dL values
// differ, or one is held twice) take copies one after another, so that
// each has an identifier of its own; another minute starts again at 0.
TEST(Fhir, CopiesOfAGroupNumberedOn)
{
    CopyCounter c;
    EXPECT_EQ(TakeCopies(&c, Rd(RdGlucose, 120)), 0);
    EXPECT_EQ(TakeCopies(&c, Rd(RdGlucose, 121, 5, 2)), 1);
    EXPECT_EQ(TakeCopies(&c, Rd(RdGlucose, 120)), 3);
    EXPECT_EQ(TakeCopies(&c, Rd(RdGlucose, 120, 6)), 0);
    EXPECT_EQ(TakeCopies(&c, Rd(RdGlucose, 200)), 0); // another measure
}

// What each reading becomes: glucose and HIGH Observations (a HIGH as more
// than the meter's top), the rest left out and counted; the Patient and
// one Device whatever the count of readings.
TEST(Fhir, ReadingsAsObservations)
{
    std::vector<Reading> rs = {Rd(RdGlucose, 120), Rd(RdGlucose, 121), Rd(RdHigh, 0, 7),
                               Rd(RdCheckSol, 100, 8), Rd(RdCarb, 0, 9)};
    std::string left;
    std::string b = FhirOfReadings(rs, FhirPatient{"Ann", "1950-02-03", "A1"}, &left);
    EXPECT_EQ(left, "1 check-solution, 1 carbohydrate");
    EXPECT_EQ(Count(b, "\"resourceType\":\"Observation\""), 3u);
    EXPECT_EQ(Count(b, "\"resourceType\":\"Device\""), 1u);
    EXPECT_EQ(Count(b, "\"resourceType\":\"Patient\""), 1u);
    EXPECT_EQ(Count(b, "\"ifNoneExist\":"), 5u);
    EXPECT_EQ(Count(b, "{\"value\":600,\"comparator\":\">\",\"unit\":\"mg/dL\""), 1u);
    // the two of one group, both there with identifiers of their own
    Reading a = Rd(RdGlucose, 120), c = Rd(RdGlucose, 121);
    EXPECT_NE(b.find(ReadingUuid(a, 0)), std::string::npos);
    EXPECT_NE(b.find(ReadingUuid(c, 1)), std::string::npos);
    EXPECT_EQ(b.rfind("{\"resourceType\":\"Bundle\",\"type\":\"transaction\",\"entry\":[\n", 0),
              0u);
    EXPECT_EQ(b.substr(b.size() - 4), "\n]}\n");
}
