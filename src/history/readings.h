// The history's readings streamed in time order: one row at a time from
// the records' typed columns, so that no caller holds the whole history.
#pragma once
#include "history/db.h"
#include "reading/reading.h"

#include <cstdint>

struct ReadingQuery {
    int64_t meter = 0;                            // meters.id, 0 = every meter
    int64_t since = INT64_MIN, until = INT64_MAX; // WallSeconds, both included
    bool meterTime = false;                       // select and order by the meter's own time
    // people.id: only the readings whose true time falls in one of that
    // person's assignments of their meter; 0 every reading, PersonNobody
    // only those of no one's
    int64_t person = 0;
};
enum : int64_t { PersonNobody = -1 };

struct ReadingCursor {
    Stmt st;
    bool done = false;
};

// Readings by the chosen time (true time unless q.meterTime), then in the
// order the meter made them (the first download that held them, and the
// older line before the newer: a dump lists the newest first), then by
// meter.
DbResult OpenReadings(Db& db, const ReadingQuery& q, ReadingCursor* c);
// The next reading into *r, with its flag (the newest flag that covers
// it) when it has one; *got false at the end.
DbResult NextReading(ReadingCursor* c, Reading* r, bool* got);
