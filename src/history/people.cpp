#include "history/people.h"

// Interface only so far: every call says it is not there yet.
static DbResult NotYet() { return {1, "people are not kept by this history yet"}; }

DbResult AddPerson(Db&, const HistPerson&, int64_t*, std::string*) { return NotYet(); }
DbResult ListPeople(Db&, std::vector<HistPerson>*) { return NotYet(); }
DbResult RenamePerson(Db&, int64_t, const std::string&, bool*, std::string*) { return NotYet(); }
DbResult FindPerson(Db&, const std::string&, HistPerson*, bool*) { return NotYet(); }
DbResult Assign(Db&, const HistAssignment&, int64_t*, std::string*) { return NotYet(); }
DbResult ListAssignments(Db&, std::vector<HistAssignment>*) { return NotYet(); }
DbResult PersonOfMeter(Db&, const std::string&, int64_t, HistPerson*, bool*) { return NotYet(); }
