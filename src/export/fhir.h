// The readings as one HL7 FHIR R4 transaction Bundle, written in parts as
// the readings come: a Patient, a Device per meter as it first appears, an
// Observation per glucose reading. Every entry is a conditional create on
// its identifier, so a server sent the same readings twice keeps each once.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "export/ident.h"
#include "export/when.h"
#include "reading/reading.h"

// The identifier systems of the project's resources.
extern const char kFhirReadingSystem[]; // value: ReadingUuid
extern const char kFhirMeterSystem[];   // value: the meter's serial number
extern const char kFhirPatientSystem[]; // value: --id, else "unknown"

// The person the readings are of; the history knows none, so every field
// may be empty.
struct FhirPatient {
    std::string name, born, id; // born: YYYY-MM-DD
};

// The Bundle being written: the Patient's fullUrl and the meters whose
// Device is written already.
struct FhirDoc {
    std::string patientUrl;
    std::set<std::string> devices;
    CopyCounter copies;
    int64_t observations = 0;
};

// The Bundle's start and its Patient entry.
std::string FhirDocStart(FhirDoc* d, const FhirPatient& p);
// Every copy of r (r.times) at time t, the readings fed in time order: its
// meter's Device when new, then an Observation per copy; "" for a kind
// that is left out (not glucose or HIGH).
std::string FhirDocReading(FhirDoc* d, const Reading& r, const ExportTime& t);
std::string FhirDocEnd(FhirDoc* d);

// The Bundle of one dump file's readings (newest first, as the meter lists
// them), at the meter's times, the oldest first; *left: the kinds left out
// ("1 check-solution"), or "".
std::string FhirOfReadings(const std::vector<Reading>& readings, const FhirPatient& p,
                           std::string* left);

// Which readings become Observations: glucose and HIGH (a value above
// the meter's range). Check, error, insulin and carbohydrate records are
// left out.
bool FhirTakes(const Reading& r);
