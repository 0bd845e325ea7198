#include "export/fhir.h"
#include "reading/flag.h"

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

// What each reading becomes: glucose, HIGH and carbohydrate Observations
// (a HIGH as more than the meter's top), check readings left out and
// counted; the Patient and one Device whatever the count of readings.
TEST(Fhir, ReadingsAsObservations)
{
    std::vector<Reading> rs = {Rd(RdGlucose, 120), Rd(RdGlucose, 121), Rd(RdHigh, 0, 7),
                               Rd(RdCheckSol, 100, 8), Rd(RdCarb, 0, 9)};
    std::string left;
    std::string b = FhirOfReadings(rs, FhirPatient{"Ann", "1950-02-03", "A1"}, &left);
    EXPECT_EQ(left, "1 check-solution");
    EXPECT_EQ(Count(b, "\"resourceType\":\"Observation\""), 4u);
    EXPECT_EQ(Count(b, "\"resourceType\":\"Device\""), 1u);
    EXPECT_EQ(Count(b, "\"resourceType\":\"Patient\""), 1u);
    EXPECT_EQ(Count(b, "\"ifNoneExist\":"), 6u);
    EXPECT_EQ(Count(b, "{\"value\":600,\"comparator\":\">\",\"unit\":\"mg/dL\""), 1u);
    // the two of one group, both there with identifiers of their own
    Reading a = Rd(RdGlucose, 120), c = Rd(RdGlucose, 121);
    EXPECT_NE(b.find(ReadingUuid(a, 0)), std::string::npos);
    EXPECT_NE(b.find(ReadingUuid(c, 1)), std::string::npos);
    EXPECT_EQ(b.rfind("{\"resourceType\":\"Bundle\",\"type\":\"transaction\",\"entry\":[\n", 0),
              0u);
    EXPECT_EQ(b.substr(b.size() - 4), "\n]}\n");
}

static Reading Dose(int kind, int type, double amount, int event)
{
    Reading r = Rd(kind, 0);
    r.profile = true;
    r.hasAmount = true;
    r.amount = amount;
    r.insulinType = type;
    r.event = event;
    return r;
}

static Reading Mmol(int kind, double value)
{
    Reading r = Rd(kind, 0);
    r.mmol = true;
    r.mgdlKnown = false;
    r.value = value;
    r.mgdl = value * 18;
    return r;
}

// Each kind's resource, as the entry (after its fullUrl) holds it: its
// type, its code and its value in the units the meter showed, a dose in
// international units with the meter's insulin type as text; a HIGH of an
// mmol/L meter above 33.3 mmol/L.
TEST(Fhir, EachKindsResource)
{
    struct Case {
        Reading r;
        std::vector<std::string> want;
    } cases[] = {
        {Rd(RdGlucose, 120),
         {"\"resourceType\":\"Observation\"", "\"code\":\"laboratory\"", "\"code\":\"41653-7\"",
          "\"valueQuantity\":{\"value\":120,\"unit\":\"mg/dL\""}},
        {Mmol(RdGlucose, 7.4),
         {"\"code\":\"14743-9\"", "\"valueQuantity\":{\"value\":7.4,\"unit\":\"mmol/L\""}},
        {Rd(RdHigh, 0),
         {"\"code\":\"41653-7\"", "{\"value\":600,\"comparator\":\">\",\"unit\":\"mg/dL\""}},
        {Mmol(RdHigh, 0),
         {"\"code\":\"14743-9\"",
          "{\"value\":33.3,\"comparator\":\">\",\"unit\":\"mmol/L\",\"system\":"
          "\"http://unitsofmeasure.org\",\"code\":\"mmol/L\"}"}},
        {Dose(RdInsulin, 1, 12, -1),
         {"\"resourceType\":\"MedicationAdministration\"", "\"status\":\"completed\"",
          "\"medicationCodeableConcept\":{\"text\":\"Insulin (NPH)\"}",
          "\"dosage\":{\"dose\":{\"value\":12,\"unit\":\"[IU]\",\"system\":"
          "\"http://unitsofmeasure.org\",\"code\":\"[IU]\"}}",
          "\"request\":{\"method\":\"POST\",\"url\":\"MedicationAdministration\""}},
        {Dose(RdBolus, -1, 2.5, 2),
         {"\"medicationCodeableConcept\":{\"text\":\"Insulin (Bolus)\"}",
          "\"note\":[{\"text\":\"Profile event: Pre Breakfast\"}]",
          "{\"value\":2.5,\"unit\":\"[IU]\""}},
        {Dose(RdCarb, -1, 45, 2),
         {"\"resourceType\":\"Observation\"", "\"code\":\"social-history\"", "\"code\":\"9059-7\"",
          "\"valueQuantity\":{\"value\":45,\"unit\":\"g\"", "\"display\":\"Pre Breakfast\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ReadingKindName(c.r.kind)) + (c.r.mmol ? " mmol" : ""));
        FhirDoc d;
        FhirDocStart(&d, FhirPatient{});
        std::string e = FhirDocReading(&d, c.r, ExportTimeOf(c.r, true));
        size_t own = e.rfind("{\"fullUrl\":\"urn:uuid:" + ReadingUuid(c.r, 0) + "\"");
        ASSERT_NE(own, std::string::npos) << e;
        e = e.substr(own);
        for (const std::string& w : c.want)
            EXPECT_NE(e.find(w), std::string::npos) << w << "\n" << e;
        EXPECT_NE(e.find("\"ifNoneExist\":\"identifier=" + std::string(kFhirReadingSystem) + "|" +
                         ReadingUuid(c.r, 0) + "\""),
                  std::string::npos);
        EXPECT_NE(e.find("\"effectiveDateTime\":\"2026-03-14T08:05:00"), std::string::npos);
    }
}

// A reading set aside is left out and said as such, but counted among
// the copies of its group: the other reading of the group keeps the
// identifier it had before the flag was set.
TEST(Fhir, SetAsideLeftOutTheOthersKeepTheirIdentifiers)
{
    Reading flagged = Rd(RdGlucose, 120), other = Rd(RdGlucose, 121);
    flagged.flag = FlagTest;
    Reading check = Rd(RdCheckSol, 100, 8);
    check.flag = FlagControl; // left out for its kind already
    std::string left;
    std::string b = FhirOfReadings({check, other, flagged}, FhirPatient{}, &left);
    EXPECT_EQ(left, "1 check-solution, 1 set aside");
    EXPECT_EQ(Count(b, "\"resourceType\":\"Observation\""), 1u);
    EXPECT_EQ(b.find(ReadingUuid(flagged, 0)), std::string::npos);
    EXPECT_NE(b.find(ReadingUuid(other, 1)), std::string::npos);
    EXPECT_FALSE(FhirTakes(flagged));
    EXPECT_TRUE(FhirSetAside(flagged));
    EXPECT_FALSE(FhirSetAside(check));
}

// The Patient of a person: the clinic's identifier when there is one,
// else one of the name, the same every time and another for another name.
TEST(Fhir, PatientOfAPerson)
{
    HistPerson ann{1, "Ann Example", "1950-02-03", "A-1", ""};
    FhirPatient p = FhirPatientOf(ann);
    EXPECT_EQ(p.name, "Ann Example");
    EXPECT_EQ(p.born, "1950-02-03");
    EXPECT_EQ(p.id, "A-1");
    ann.ident.clear();
    HistPerson bob{2, "Bob", "", "", ""};
    EXPECT_EQ(FhirPatientOf(ann).id, FhirPatientOf(ann).id);
    EXPECT_EQ(FhirPatientOf(ann).id.size(), 36u);
    EXPECT_NE(FhirPatientOf(ann).id, FhirPatientOf(bob).id);
    FhirDoc d;
    std::string start = FhirDocStart(&d, FhirPatientOf(bob));
    EXPECT_NE(start.find("\"identifier\":[{\"system\":\"" + std::string(kFhirPatientSystem) +
                         "\",\"value\":\"" + FhirPatientOf(bob).id + "\"}]"),
              std::string::npos);
}
