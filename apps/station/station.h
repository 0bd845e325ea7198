// The download station: the steps of a run (the meter downloaded into
// the history, its person found, the report printed, the uploads) and of
// a catch-up (the uploads alone), each a sibling program run as a child
// through StationHost, so that tests give their own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "companion/station_conf.h"

// The exit statuses: nothing is left waiting; something is left waiting
// for the next run or the catch-up; bad usage or configuration; the
// history cannot be used; the download failed (nothing of it archived);
// the report was not printed (nothing waits).
enum {
    StationDone = 0,
    StationWaiting = 1,
    StationBadInput = 2,
    StationDbFailed = 3,
    StationNoDownload = 6,
    StationNoReport = 7
};

struct StationHost {
    // Runs the sibling program argv[0] (a bare name) with argv; its exit
    // status, or -1 with *why when it did not start or did not end by
    // itself.
    int (*run)(void* ctx, const std::vector<std::string>& argv, std::string* why);
    void* ctx;
    int64_t (*now)(); // the wall clock's time now, as WallSeconds
};

// The real host: the programs found next to glytab-station, then on PATH.
StationHost RealStationHost();

struct StationPlace {
    std::string history; // the history's file
    std::string lock;    // the runs' lock, in the history's folder
};

// Where the history and the lock are (HistoryFile's place); false with why.
bool FindStationPlace(StationPlace* p, int* status, std::string* why);

// `run --port DEV`: download, person, report, uploads of that meter. The
// lock of place.lock is held throughout. One line per step on err.
int StationRun(const StationConf& c, const StationPlace& place, const std::string& port,
               const StationHost& h, FILE* err);
// `catch-up`: every destination's upload of every meter, under the lock.
int StationCatchUp(const StationConf& c, const StationPlace& place, const StationHost& h,
                   FILE* err);

// The argv of each step, as the run gives them.
std::vector<std::string> DumpArgv(const StationConf& c, const std::string& port);
std::vector<std::string> ReportArgv(const StationConf& c, const std::string& person,
                                    const std::string& serial);
std::vector<std::string> UploadArgv(const StationDest& d, const std::string& serial);
