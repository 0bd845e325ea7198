// A reading's stable identifier: the same reading gets the same one in
// every export and upload, whichever download, machine or units it came
// from, so that a site told it twice keeps it once.
#pragma once
#include <string>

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
