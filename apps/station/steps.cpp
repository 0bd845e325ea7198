// The station's steps over the history: the lock, the download, the
// meter's person, the report and the uploads, each said in one line.
#include "station/station.h"

#include <filesystem>
#include <system_error>

#include "companion/exits.h"
#include "companion/place.h"
#include "history/list.h"
#include "history/open.h"
#include "history/people.h"
#include "history/why.h"
#include "platform/filelock.h"
#include "platform/printable.h"

static const char Prog[] = "glytab-station: ";

static void Say(FILE* err, const std::string& line)
{
    fputs((Prog + PrintableLines(line + "\n")).c_str(), err);
    fflush(err);
}

bool FindStationPlace(StationPlace* p, int* status, std::string* why)
{
    int placed = HistoryFile(nullptr, &p->history, why);
    if (placed != CompDone) {
        // the station has no --db: its downloads go into the history
        if (placed == CompBadInput)
            *why = "GLYTAB_HISTORY is off, and the station keeps every download in the history";
        *status = placed == CompBadInput ? StationBadInput : StationDbFailed;
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(p->history).parent_path();
    p->lock = (folder.empty() ? std::filesystem::path(".") : folder) / "station.lock";
    return true;
}

// The lock the runs take one after the other: said when this one waits.
static bool Lock(const StationPlace& place, FileLock* lock, FILE* err)
{
    bool busy = false;
    std::string why;
    if (TakeFileLock(place.lock, false, lock, &busy, &why))
        return true;
    if (busy) {
        Say(err, "another run is going on; this one waits for it");
        if (TakeFileLock(place.lock, true, lock, &busy, &why))
            return true;
    }
    Say(err, "cannot take the lock " + why);
    return false;
}

// The history's downloads (an absent history has none).
static bool Downloads(const std::string& path, std::vector<HistDownloadRow>* rows, std::string* why)
{
    rows->clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return true;
    Db db;
    DbResult r = OpenHistory(db, path);
    if (r.ok())
        r = ListDownloads(db, "", rows);
    if (!r.ok())
        *why = HistoryWhy(r);
    return r.ok();
}

// The person the meter is given to now; "" (said) when none.
static std::string PersonOf(const std::string& history, const std::string& serial,
                            const StationHost& h, FILE* err)
{
    Db db;
    DbResult r = OpenHistory(db, history);
    HistPerson p;
    bool found = false;
    if (r.ok())
        r = PersonOfMeter(db, serial, h.now(), &p, &found);
    if (!r.ok()) {
        Say(err, "meter " + serial + ": its person could not be looked up (" + r.message +
                     "): kept under unassigned");
        return "";
    }
    if (!found) {
        Say(err, "meter " + serial + " is no one's: its readings are kept under unassigned");
        return "";
    }
    Say(err, "meter " + serial + " is " + p.name + "'s");
    return p.name;
}

// Each destination's upload; true when nothing is left waiting.
static bool Uploads(const StationConf& c, const std::string& serial, const StationHost& h,
                    FILE* err)
{
    bool clear = true;
    for (const StationDest& d : c.dests) {
        std::string why;
        int st = h.run(h.ctx, UploadArgv(d, serial), &why);
        std::string to = "upload to " + d.url + (serial.empty() ? "" : " (meter " + serial + ")");
        if (st == CompDone || st == CompLeftOut) {
            Say(err,
                to + ": done" + (st == CompLeftOut ? ", some lines left out (said above)" : ""));
            continue;
        }
        clear = false;
        Say(err, to + ": " +
                     (st < 0 ? why : "glytab-history ended with status " + std::to_string(st)) +
                     "; left waiting for the next run or the catch-up");
    }
    return clear;
}

int StationRun(const StationConf& c, const StationPlace& place, const std::string& port,
               const StationHost& h, FILE* err)
{
    FileLock lock;
    if (!Lock(place, &lock, err))
        return StationDbFailed;
    std::vector<HistDownloadRow> before, after;
    std::string why;
    if (!Downloads(place.history, &before, &why)) {
        Say(err, place.history + ": " + why);
        return StationDbFailed;
    }
    int st = h.run(h.ctx, DumpArgv(c, port), &why);
    if (st != CompDone) {
        Say(err, "download from " + port + ": " +
                     (st < 0 ? why : "glytab-meter ended with status " + std::to_string(st)) +
                     "; nothing of it was archived");
        return StationNoDownload;
    }
    // under the lock the newest download is this one
    if (!Downloads(place.history, &after, &why) || after.size() <= before.size()) {
        Say(err, "download from " + port + ": " +
                     (why.empty() ? "the history holds no new download" : why));
        return StationDbFailed;
    }
    const HistDownloadRow& got = after.back();
    Say(err, "download from " + port + ": meter " + got.serial + ", " +
                 std::to_string(got.records) + " records, " + std::to_string(got.fresh) +
                 " new, archived in " + place.history);
    std::string person = PersonOf(place.history, got.serial, h, err);
    bool printed = true;
    if (!c.print.empty()) {
        std::vector<std::string> argv = ReportArgv(c, person, got.serial);
        st = h.run(h.ctx, argv, &why);
        printed = st == CompDone;
        std::string of = person.empty() ? "meter " + got.serial : person;
        Say(err,
            "report of the last " + std::to_string(c.reportDays) + " days for " + of +
                (printed
                     ? " sent to the printer " + c.print
                     : ": not printed (" +
                           (st < 0 ? why : argv[0] + " ended with status " + std::to_string(st)) +
                           ")"));
    }
    bool clear = Uploads(c, got.serial, h, err);
    return !clear ? StationWaiting : printed ? StationDone : StationNoReport;
}

int StationCatchUp(const StationConf& c, const StationPlace& place, const StationHost& h, FILE* err)
{
    FileLock lock;
    if (!Lock(place, &lock, err))
        return StationDbFailed;
    if (c.dests.empty()) {
        Say(err, "catch-up: " + c.file + " names no destination; nothing to send");
        return StationDone;
    }
    return Uploads(c, "", h, err) ? StationDone : StationWaiting;
}
