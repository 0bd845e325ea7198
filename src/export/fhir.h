// The readings as one HL7 FHIR R4 transaction Bundle, written in parts as
// the readings come: a Patient, a Device per meter as it first appears, an
// Observation per glucose, HIGH and carbohydrate reading, a
// MedicationAdministration per insulin and bolus record. Every entry is a
// conditional create on its identifier, so a server sent the same
// readings twice keeps each once.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "export/ident.h"
#include "export/when.h"
#include "history/people.h"
#include "reading/reading.h"

// The identifier systems of the project's resources.
extern const char kFhirReadingSystem[]; // value: ReadingUuid
extern const char kFhirMeterSystem[];   // value: the meter's serial number
extern const char kFhirPatientSystem[]; // value: FhirPatient::id, else "unknown"

// The person the readings are of; every field may be empty.
struct FhirPatient {
    std::string name, born, id; // born: YYYY-MM-DD
};

// The Patient of a person of the history: the name and date of birth, the
// clinic's identifier, else one made of the name (a UUID of it in the
// project's namespace), so that two people never share a Patient.
FhirPatient FhirPatientOf(const HistPerson& p);

// The Bundle being written: the Patient's fullUrl and the meters whose
// Device is written already.
struct FhirDoc {
    std::string patientUrl;
    std::set<std::string> devices;
    CopyCounter copies;
    int64_t observations = 0; // the resources of readings written
};

// The Bundle's start and its Patient entry.
std::string FhirDocStart(FhirDoc* d, const FhirPatient& p);
// Every copy of r (r.times) at time t, the readings fed in time order: its
// meter's Device when new, then a resource per copy; "" for a kind that is
// left out (FhirTakes) and for a reading set aside, whose copies are
// counted all the same (feed those too: the others of their group keep
// their identifiers when a reading is set aside).
std::string FhirDocReading(FhirDoc* d, const Reading& r, const ExportTime& t);
std::string FhirDocEnd(FhirDoc* d);

// The Bundle of one dump file's readings (newest first, as the meter lists
// them), at the meter's times, the oldest first; *left: the kinds left out
// and the readings set aside ("1 check-solution, 2 set aside"), or "".
std::string FhirOfReadings(const std::vector<Reading>& readings, const FhirPatient& p,
                           std::string* left);

// Which readings go into the Bundle: glucose and HIGH (a value above the
// meter's range, in the units it was shown in: fields.h HighUnits),
// insulin, bolus and carbohydrate records, unless set aside (a flag on
// them). Check and error records are left out.
bool FhirTakes(const Reading& r);
// A reading of a kind the Bundle takes that is set aside: left out.
bool FhirSetAside(const Reading& r);
// The resource a reading of those kinds becomes: "MedicationAdministration"
// for an insulin or bolus record, else "Observation".
const char* FhirResourceOf(const Reading& r);
