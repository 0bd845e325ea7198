/*
 * Checks how one dump line becomes a Reading, and the arithmetic on values and clocks that goes
 * with it. Line builds the input text, ReadingFromLine parses it in a given date order, and the
 * tables compare the fields or the reason for a refusal. The later tests cover the rounding to
 * tenths of mmol/L, the conversion between wall time and seconds, and the rounding of a clock
 * difference to an offset, which ReadingTime then adds to the meter's time.
 */
#include "reading/reading.h"

#include "dump/fields.h"

#include <gtest/gtest.h>

namespace {

// Day, date, time and reading are quoted and keep their padding; the event follows without quotes.
// The padding matters, since the kind and unit marks stand at fixed places in the reading's text.
std::string Line(const char* day, const char* date, const char* time, const char* reading,
                 const char* event = "00")
{
    return std::string("\"") + day + "\",\"" + date + "\",\"" + time + "\",\"" + reading + "\", " +
           event + " 0000";
}

// Every kind of line in both date orders and time forms. The history's old
// converter gave an insulin marker's error ("I  12?") a value in mg/dL and
// the export's did not; both now take the export's rule: only a glucose
// kind's error with digits before the '?' keeps a number.
TEST(ReadingFromLine, EveryKindAndForm)
{
    struct Case {
        std::string line;
        int order;
        // -1 stands for none. For RdInsulin the number after the reading is the insulin type and
        // there is no event: "I  12 " with 03 gives event -1 and type 3. A bolus or carbohydrate
        // line keeps that number as its event.
        int kind, event, insulin;
        // Hours are on the 24-hour clock: 12:14 AM is 0:14, 12:14 PM stays 12:14 and 11:05 PM is
        // 23:05.
        int h, mi; // the date is 1996-03-30 throughout
        // A decimal point is enough to mark mmol/L, as in "  12.3?", which has no MM. The last
        // flag is true where the meter itself printed mg/dL, and false where the mg/dL value is
        // worked out or there is no value.
        bool hasValue, mmol, known;
        // The value as printed, then in mg/dL. From mmol/L the second is the first times 18,
        // rounded to a whole number: 12.3 gives 221.4, so 221, and 5.6 gives 100.8, so 101.
        double value, mgdl;
        bool hasAmount;
        // Insulin units or carbohydrate, kept apart from value so that an amount is not taken for
        // a glucose result.
        double amount;
    } cases[] = {
        {Line("SAT", "03/30/96", " 6:53:00 PM", "  117 ", "06"), OrderMDY, RdGlucose, 6, -1, 18, 53,
         true, false, true, 117, 117, false, 0},
        {Line("SA.", "30/03/96", "18:53:00   ", "MM 6.5 ", "06"), OrderDMY, RdGlucose, 6, -1, 18,
         53, true, true, false, 6.5, 117, false, 0},
        {Line("SAT", "03/30/96", "12:14:00 PM", "  ??? "), OrderMDY, RdMeterErr, 0, -1, 12, 14,
         false, false, false, 0, 0, false, 0},
        {Line("SAT", "30/03/96", "00:14:00   ", "MM ???"), OrderDMY, RdMeterErr, 0, -1, 0, 14,
         false, false, false, 0, 0, false, 0},
        {Line("SAT", "03/30/96", "12:14:00 AM", "  143?", "03"), OrderMDY, RdMeterErr, 3, -1, 0, 14,
         true, false, true, 143, 143, false, 0},
        {Line("SAT", "30/03/96", "22:10:00   ", "  12.3?", "02"), OrderDMY, RdMeterErr, 2, -1, 22,
         10, true, true, false, 12.3, 221, false, 0},
        {Line("SAT", "30/03/96", "22:10:00   ", "MM 7.9?"), OrderDMY, RdMeterErr, 0, -1, 22, 10,
         true, true, false, 7.9, 142, false, 0},
        {Line("SAT", "03/30/96", " 9:15:00 AM", "C 12?"), OrderMDY, RdMeterErr, 0, -1, 9, 15, true,
         false, true, 12, 12, false, 0},
        {Line("SAT", "03/30/96", " 9:15:00 AM", "I  12?", "03"), OrderMDY, RdMeterErr, 3, -1, 9, 15,
         false, false, false, 0, 0, false, 0},
        {Line("SAT", "03/30/96", "11:05:00 PM", " HIGH ", "12"), OrderMDY, RdHigh, 12, -1, 23, 5,
         false, false, false, 0, 0, false, 0},
        {Line("SAT", "03/30/96", " 9:45:00 AM", "! HIGH"), OrderMDY, RdStripHigh, 0, -1, 9, 45,
         false, false, false, 0, 0, false, 0},
        {Line("SAT", "03/30/96", " 9:45:00 AM", "! 123 "), OrderMDY, RdCheckStrip, 0, -1, 9, 45,
         true, false, true, 123, 123, false, 0},
        {Line("SAT", "30/03/96", "13:05:00   ", "C  5.6 "), OrderDMY, RdCheckSol, 0, -1, 13, 5,
         true, true, false, 5.6, 101, false, 0},
        {Line("SAT", "30/03/96", "07:00:00   ", "I  12 ", "03"), OrderDMY, RdInsulin, -1, 3, 7, 0,
         false, false, false, 0, 0, true, 12},
        {Line("SAT", "30/03/96", "00:30:00   ", "I  2.5 ", "01"), OrderDMY, RdBolus, 1, -1, 0, 30,
         false, false, false, 0, 0, true, 2.5},
        {Line("SAT", "03/30/96", " 1:30:00 PM", "I 045 ", "04"), OrderMDY, RdCarb, 4, -1, 13, 30,
         false, false, false, 0, 0, true, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Reading r;
        // A line carries no serial number, so the caller sets it and the parser must leave it
        // alone.
        r.serial = "kept";
        std::string why;
        ASSERT_TRUE(ReadingFromLine(c.line, c.order, &r, &why)) << why;
        EXPECT_EQ(r.serial, "kept");
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.meter.y, 1996);
        EXPECT_EQ(r.meter.mo, 3);
        EXPECT_EQ(r.meter.d, 30);
        EXPECT_EQ(r.meter.h, c.h);
        EXPECT_EQ(r.meter.mi, c.mi);
        EXPECT_EQ(r.meter.s, 0);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.event, c.event);
        EXPECT_EQ(r.insulinType, c.insulin);
        EXPECT_EQ(r.hasValue, c.hasValue);
        EXPECT_EQ(r.mmol, c.mmol);
        EXPECT_EQ(r.mgdlKnown, c.known);
        EXPECT_DOUBLE_EQ(r.value, c.value);
        EXPECT_DOUBLE_EQ(r.mgdl, c.mgdl);
        EXPECT_EQ(r.hasAmount, c.hasAmount);
        EXPECT_DOUBLE_EQ(r.amount, c.amount);
    }
}

TEST(ReadingFromLine, RefusesWhatIsNoReading)
{
    // The line's shape, with the reading's text, is judged apart from its date and time, and the
    // message quotes the refused field with its padding. 02/30/96 has the right shape but no such
    // day exists; 30/03/96 fails because M.D.Y makes 30 the month.
    struct Case {
        std::string line;
        int order;
        const char* why;
    } cases[] = {
        {"not a record line", OrderMDY, "bad dump line"},
        {Line("SAT", "03/30/96", " 6:53:00 PM", "  1x7 "), OrderMDY, "bad dump line"},
        {Line("SAT", "02/30/96", " 6:53:00 PM", "  117 "), OrderMDY, "bad date \"02/30/96\""},
        {Line("SAT", "30/03/96", "18:53:00   ", "  117 "), OrderMDY, "bad date \"30/03/96\""},
        {Line("SAT", "03/30/96", "24:00:00   ", "  117 "), OrderMDY, "bad time \"24:00:00   \""},
    };
    for (const Case& c : cases) {
        Reading r;
        std::string why;
        EXPECT_FALSE(ReadingFromLine(c.line, c.order, &r, &why)) << c.line;
        EXPECT_EQ(why, c.why) << c.line;
    }
}

TEST(MmolTenths, TheMetersRounding)
{
    // The tenths are mg/dL times 10 / 18, rounded to the nearest: 59 gives 32.8 and 60 gives 33.3,
    // both 33, while 61 gives 33.9, so 34. The fraction is in ninths, so an exact half cannot
    // occur.
    struct Case {
        int mgdl, tenths;
    } cases[] = {{0, 0},    {1, 1},    {59, 33},   {60, 33},   {61, 34},
                 {62, 34},  {63, 35},  {64, 36},   {99, 55},   {100, 56},
                 {117, 65}, {143, 79}, {599, 333}, {600, 333}, {601, 334}};
    for (const Case& c : cases)
        EXPECT_EQ(MmolTenths(c.mgdl), c.tenths) << c.mgdl;
}

TEST(WallSeconds, RoundTrip)
{
    // Seconds count from the start of 1970 with no time zone. The second before it is -1, which
    // must turn back into 23:59:59 of the day before, so the split into days has to round down and
    // not towards zero.
    struct Case {
        WallTime t;
        int64_t s;
    } cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{1969, 12, 31, 23, 59, 59}, -1},
        {{1996, 3, 30, 8, 25, 0}, 828174300},
        {{2000, 2, 29, 12, 0, 30}, 951825630},
        {{2027, 1, 3, 14, 11, 9}, 1798985469},
    };
    for (const Case& c : cases) {
        // Both directions are compared with fixed numbers as well as with each other, since two
        // matching errors would survive a bare round trip.
        EXPECT_EQ(WallSeconds(c.t), c.s) << c.s;
        WallTime b = WallFromSeconds(c.s);
        EXPECT_EQ(WallSeconds(b), c.s);
        EXPECT_EQ(b.y, c.t.y);
        EXPECT_EQ(b.mo, c.t.mo);
        EXPECT_EQ(b.d, c.t.d);
        EXPECT_EQ(b.h, c.t.h);
        EXPECT_EQ(b.mi, c.t.mi);
        EXPECT_EQ(b.s, c.t.s);
    }
}

TEST(TrueOffset, WholeMinutesAndNoneForTheReadsLatency)
{
    // Below a full minute either way the offset is 0, so 59 gives 0 and not 60. From there it goes
    // to the nearest minute, halves away from zero: 89 gives 60, 90 gives 120 and -90 gives -120.
    struct Case {
        int64_t clock, offset;
    } cases[] = {{0, 0},    {1, 0},      {59, 0},    {-59, 0},     {60, 60},    {89, 60},
                 {90, 120}, {-90, -120}, {192, 180}, {-192, -180}, {3599, 3600}};
    for (const Case& c : cases)
        EXPECT_EQ(TrueOffset(c.clock), c.offset) << c.clock;
}

TEST(ReadingTime, MeterTimePlusItsOffset)
{
    Reading r;
    std::string why;
    ASSERT_TRUE(
        ReadingFromLine(Line("SAT", "03/30/96", " 7:30:00 AM", "  117 "), OrderMDY, &r, &why));
    auto text = [](const WallTime& t) {
        char b[32];
        snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.y, t.mo, t.d, t.h, t.mi, t.s);
        return std::string(b);
    };
    // a right clock read a second late: the reading keeps its minute
    r.hasOffset = true;
    r.offset = TrueOffset(1);
    EXPECT_EQ(text(ReadingTime(r, false)), "1996-03-30 07:30:00");
    // The meter is 192 seconds ahead, which rounds to -180, so 07:30 becomes 07:27.
    r.offset = TrueOffset(-3 * 60 - 12);
    EXPECT_EQ(text(ReadingTime(r, false)), "1996-03-30 07:27:00");
    // With true as the second argument the meter's own time comes back and the offset is left out.
    EXPECT_EQ(text(ReadingTime(r, true)), "1996-03-30 07:30:00");
    // The offset still holds -180 here; without the flag it must not be applied.
    r.hasOffset = false;
    EXPECT_EQ(text(ReadingTime(r, false)), "1996-03-30 07:30:00");

    // A meter set to 2010 in 2027 (the same calendar: both start on a
    // Friday, neither is a leap year), read on 2027-01-03 at 14:11:09 when
    // it showed 14:11:05: its readings come out in 2027, on their weekday.
    Reading e;
    ASSERT_TRUE(
        ReadingFromLine(Line("TUE", "03/30/10", " 7:30:00 AM", "  117 "), OrderMDY, &e, &why));
    // The two dates are 6209 days apart, exactly 887 weeks, so the weekday is kept. The 4 seconds
    // left over are rounded away by TrueOffset, and the reading stays on 07:30:00.
    int64_t clock = WallSeconds({2027, 1, 3, 14, 11, 9}) - WallSeconds({2010, 1, 3, 14, 11, 5});
    e.hasOffset = true;
    e.offset = TrueOffset(clock);
    EXPECT_EQ(text(ReadingTime(e, false)), "2027-03-30 07:30:00");
    EXPECT_EQ(text(ReadingTime(e, true)), "2010-03-30 07:30:00");
}

TEST(ReadingKindName, TheCsvNames)
{
    // Indexed by the kind's number, so the names must stand in the order of the enum from
    // RdGlucose to RdCarb.
    const char* names[] = {"glucose",          "check-solution", "check-strip",
                           "check-strip-high", "meter-error",    "high",
                           "insulin",          "bolus",          "carbohydrate"};
    for (int k = RdGlucose; k <= RdCarb; ++k)
        EXPECT_STREQ(ReadingKindName(k), names[k]);
    // A number outside the kinds, on either side, gives an empty string and not a null pointer.
    EXPECT_STREQ(ReadingKindName(-1), "");
    EXPECT_STREQ(ReadingKindName(9), "");
}

} // namespace
