// What upload has sent: the copies of records a destination (a Nightscout
// site, a FHIR server) has acknowledged, by its address and by the kind of
// document each copy went as.
#pragma once
#include "history/db.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The kinds of document, as the sent table names them.
enum SentKind { SentEntry, SentTreatment, SentBgCheck, SentFhir, SentKinds };
// "entry", "treatment", "bgcheck", "fhir".
const char* SentKindName(int kind);

struct HistSent {
    int64_t record = 0;   // records.id
    int copy = 0;         // which of the times the record is held, from 0
    int kind = SentEntry; // a SentKind
    bool operator<(const HistSent& o) const;
};

// The marks of a meter's records that url has acknowledged, every kind.
DbResult ReadSent(Db& db, const std::string& url, int64_t meter, std::set<HistSent>* sent);
// Marks them all as acknowledged by url, in one transaction; those already
// marked stay as they are.
DbResult MarkSent(Db& db, const std::string& url, const std::vector<HistSent>& items);
// Takes the marks back: the destination no longer holds them (a reading
// set aside after it was sent, and withdrawn there). In one transaction.
DbResult UnmarkSent(Db& db, const std::string& url, const std::vector<HistSent>& items);
