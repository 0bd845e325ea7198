// The people a history's readings belong to, and the dated assignments
// that give each meter to one person for a period: a meter passed from one
// person to another keeps both periods apart. A history with no people
// works as one with a single, unnamed person.
#pragma once
#include "history/db.h"

#include <cstdint>
#include <string>
#include <vector>

struct HistPerson {
    int64_t id = 0;
    std::string name;    // unique
    std::string born;    // YYYY-MM-DD, or empty
    std::string ident;   // the clinic's identifier, unique when given, or empty
    std::string added;   // when it was added (UTC, ISO 8601)
};

// Adds p (its id into *id). A name or identifier another person has is
// refused: *refused then says why and nothing is written.
DbResult AddPerson(Db& db, const HistPerson& p, int64_t* id, std::string* refused);
// Every person, by name.
DbResult ListPeople(Db& db, std::vector<HistPerson>* rows);
// Gives the person id a new name; a name another person has is refused as
// AddPerson refuses it. *found false when there is no such person.
DbResult RenamePerson(Db& db, int64_t id, const std::string& name, bool* found,
                      std::string* refused);
// The person a command names: by name first, then by identifier, then by
// the number people list shows. *found false when none.
DbResult FindPerson(Db& db, const std::string& text, HistPerson* p, bool* found);

struct HistAssignment {
    int64_t id = 0;
    std::string serial; // the meter's serial number; it need not be in the history yet
    int64_t person = 0; // people.id
    // the period by the readings' true time (WallSeconds), both included:
    // 00:00:00 of the first day to 23:59:59 of the last
    int64_t since = INT64_MIN, until = INT64_MAX;
    std::string added;
};

// Gives a's meter to a's person for a's period. An assignment of the same
// meter to the same person that overlaps it is replaced by a's period
// (assigning again changes the period); one to another person that
// overlaps it refuses the whole: *refused says whose and when, and nothing
// is written.
DbResult Assign(Db& db, const HistAssignment& a, int64_t* id, std::string* refused);
// Every assignment, by serial and then by period.
DbResult ListAssignments(Db& db, std::vector<HistAssignment>* rows);
// The person whose assignment of serial holds the true time at; *found
// false when the meter is no one's then.
DbResult PersonOfMeter(Db& db, const std::string& serial, int64_t at, HistPerson* p,
                       bool* found);
