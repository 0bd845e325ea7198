#include "export/ident.h"

#include <gtest/gtest.h>

static Reading Glucose(bool mmol, double value)
{
    Reading r;
    r.serial = "TEST1234";
    r.meter = {2026, 3, 14, 8, 5, 0};
    r.event = 1;
    r.hasValue = true;
    r.mmol = mmol;
    r.value = value;
    r.mgdl = mmol ? value * 18 : value;
    r.mgdlKnown = !mmol;
    return r;
}

// The RFC's own example and readings against digests Python's uuid.uuid5
// gives for the same names.
TEST(ReadingUuid, KnownValues)
{
    EXPECT_EQ(NameUuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8", "www.example.com"),
              "2ed6657d-e927-568b-95e1-2665a8aea6a2");
    EXPECT_EQ(NameUuid("not-a-uuid", "x"), "");
    Reading r = Glucose(false, 120);
    EXPECT_EQ(ReadingIdentText(r, 0), "TEST1234|2026-03-14T08:05:00|glucose|1|-1|67|0");
    EXPECT_EQ(ReadingUuid(r, 0), "3e18ab64-6c1a-5d31-a3be-8157cc0577c8");
    EXPECT_EQ(ReadingUuid(r, 1), "3d6b564f-2446-5175-b6fc-854e8110a52c");
}

// What the identifier keeps and what it ignores: the same reading in
// mmol/L, from another download, another history or another line gives
// the same one; another meter, minute, event, kind, value or copy not.
TEST(ReadingUuid, SameReadingSameIdentifier)
{
    Reading base = Glucose(false, 120);
    const std::string id = ReadingUuid(base, 0);
    Reading same[4] = {Glucose(true, 6.7), base, base, base};
    same[1].id = 99;
    same[1].meterId = 7;
    same[1].download = 12;
    same[2].line = "other text";
    same[2].hasOffset = true;
    same[2].offset = 3600;
    same[3].times = 3;
    for (const Reading& r : same)
        EXPECT_EQ(ReadingUuid(r, 0), id) << ReadingIdentText(r, 0);
    Reading other[6] = {base, base, base, base, Glucose(false, 130), base};
    other[0].serial = "TEST9999";
    other[1].meter.mi = 6;
    other[2].event = 2;
    other[3].kind = RdHigh;
    other[3].hasValue = false;
    other[5].meter.y = 2027;
    for (const Reading& r : other)
        EXPECT_NE(ReadingUuid(r, 0), id) << ReadingIdentText(r, 0);
    EXPECT_NE(ReadingUuid(base, 1), id);
}
