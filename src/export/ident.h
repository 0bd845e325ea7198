// A reading's stable identifier: the same reading gets the same one in
// every export and upload, whichever download, machine or units it came
// from, so that a site told it twice keeps it once.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "reading/identity.h"
#include "reading/reading.h"

// The project's own namespace of name-based UUIDs (a fixed constant).
extern const char kReadingUuidNamespace[];

// The text the identifier is made of: the reading's group (identity.h:
// meter serial, meter time, kind, event, insulin type, measure as mmol/L
// or amount tenths) and which copy of the group it is, from 0.
std::string ReadingIdentText(const Reading& r, int copy);

// A UUID version 5 (SHA-1, RFC 9562) of ReadingIdentText in the project's
// namespace, lower-case with hyphens.
std::string ReadingUuid(const Reading& r, int copy);

// A UUID version 5 of any name in a namespace given in its text form;
// empty when the namespace is not a UUID.
std::string NameUuid(const std::string& ns, const std::string& name);

// The copies of each group, numbered over the readings as they come (in
// time order): readings of one group that differ in their mg/dL value
// (two history records, or two lines of a dump) go on numbering where the
// other left off, so that no two share an identifier. Groups more than a
// week of meter time behind the latest reading are forgotten: a stream in
// time order meets no more of them.
struct CopyCounter {
    std::map<ReadingKey, int> next;
    int64_t latest = INT64_MIN;
};
// The copy number of r's first copy; r.times copies are counted.
int TakeCopies(CopyCounter* c, const Reading& r);
