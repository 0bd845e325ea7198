/*
 * Finds the download station's configuration file and turns its lines into a StationConf.
 * LoadStationConf reads the bytes and hands them to ReadStationConf, which trims each line, splits
 * it at the first = and passes key and value to TakeLine. The order of lines matters: a nightscout
 * or fhir line opens a destination, and the destination keys below it go to the last one opened.
 * The first problem ends the reading with what was stored so far still in *c, so the record counts
 * only after true.
 */
#include "companion/station_conf.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include "companion/infile.h"
#include "platform/home.h"

std::string StationConfPath(const char* option, std::string* why)
{
    if (option && *option)
        return option;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    // An empty or relative value is passed over, and the home folder serves instead.
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/glytab/station.conf";
    std::string home = HomeFolder(getenv("HOME"));
    if (home.empty()) {
        *why = "no home folder for the station's configuration (set HOME or give --config)";
        return "";
    }
    return home + "/.config/glytab/station.conf";
}

static std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    // A text of blanks only has no first character to keep, so b is tested before it is used in
    // the subtraction.
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// A file the configuration names, as the station's children take it.
static std::string FileOf(const std::string& v, const std::string& confFile)
{
    if (v[0] == '/')
        return v;
    if (v.compare(0, 2, "~/") == 0) {
        std::string home = HomeFolder(getenv("HOME"));
        // substr(1) drops the ~ but keeps the slash, so ~/key under /home/u becomes /home/u/key.
        // Without a home folder the text stays as written.
        return home.empty() ? v : home + v.substr(1);
    }
    // The folder is cut with its slash: key named in /etc/glytab/station.conf becomes
    // /etc/glytab/key. A configuration name without a slash leaves v relative to the working
    // folder.
    size_t slash = confFile.rfind('/');
    return slash == std::string::npos ? v : confFile.substr(0, slash + 1) + v;
}

static bool Number(const std::string& v, int lo, int hi, int* n)
{
    char* end = nullptr;
    errno = 0;
    long x = strtol(v.c_str(), &end, 10);
    // The whole text must be the number: *end catches "14d", errno a value too large for long. The
    // range is checked before narrowing to int, and a refusal leaves *n, and so the default,
    // alone.
    if (v.empty() || *end || errno || x < lo || x > hi)
        return false;
    *n = int(x);
    return true;
}

// One `key = value` line into c; false with why.
static bool TakeLine(const std::string& key, const std::string& v, const std::string& file,
                     int lineNo, StationConf* c, std::string* why)
{
    // d points into the vector, whose elements push_back may move. The branch that adds a
    // destination returns at once, so d is not used after that.
    StationDest* d = c->dests.empty() ? nullptr : &c->dests.back();
    if (key == "nightscout" || key == "fhir") {
        StationDest n;
        n.kind = key == "fhir" ? StationDest::Fhir : StationDest::Nightscout;
        n.url = v;
        n.line = lineNo;
        // Only the same URL under the same kind is a duplicate; one URL may serve once as
        // nightscout and once as fhir.
        for (const StationDest& o : c->dests)
            if (o.url == v && o.kind == n.kind) {
                *why = key + " " + v + " is given twice (line " + std::to_string(o.line) + ")";
                return false;
            }
        c->dests.push_back(n);
        return true;
    }
    // The comma expression stores the message and yields false, so a failed Number both explains
    // and refuses.
    if (key == "report-days")
        return Number(v, 1, 3660, &c->reportDays) ||
               (*why = "report-days takes a number of days from 1 to 3660", false);
    if (key == "meter-timeout")
        return Number(v, 1, 3600, &c->meterTimeout) ||
               (*why = "meter-timeout takes seconds from 1 to 3600", false);
    if (key == "print") {
        c->print = v;
        return true;
    }
    if (key == "report-units") {
        if (v != "mg/dL" && v != "mmol/L") {
            *why = "report-units takes mg/dL or mmol/L";
            return false;
        }
        c->reportUnits = v;
        return true;
    }
    // Stands before the unknown-key test, which would otherwise answer these keys with a bare
    // "unknown key".
    if (key == "secret" || key == "token" || key == "api-secret") {
        *why = "a secret is not written here: put it in a file only you may read and name that "
               "file with secret-file or token-file";
        return false;
    }
    bool destKey = key == "api" || key == "readings-as" || key == "secret-file" ||
                   key == "token-file" || key == "cacert" || key == "allow-http";
    if (!destKey) {
        *why = "unknown key " + key;
        return false;
    }
    if (!d) {
        *why =
            key + " belongs to a destination: put it under a nightscout = URL or fhir = URL line";
        return false;
    }
    bool ns = d->kind == StationDest::Nightscout;
    // This leaves token-file and cacert as the keys a FHIR destination takes.
    if (!ns &&
        (key == "api" || key == "readings-as" || key == "secret-file" || key == "allow-http")) {
        *why = key + " is a Nightscout site's, not a FHIR server's (line " +
               std::to_string(d->line) + ")";
        return false;
    }
    if (key == "api") {
        if (v != "1" && v != "3" && v != "auto") {
            *why = "api takes 1, 3 or auto";
            return false;
        }
        d->api = v;
    } else if (key == "readings-as") {
        if (v != "entries" && v != "treatments" && v != "both") {
            *why = "readings-as takes entries, treatments or both";
            return false;
        }
        d->readingsAs = v;
    } else if (key == "allow-http") {
        if (v != "yes" && v != "no") {
            *why = "allow-http takes yes or no";
            return false;
        }
        d->allowHttp = v == "yes";
    } else {
        std::string* into = key == "secret-file"  ? &d->secretFile
                            : key == "token-file" ? &d->tokenFile
                                                  : &d->cacert;
        // Each file key may be given once per destination, whereas a repeated api, readings-as or
        // allow-http replaces the earlier value.
        if (!into->empty()) {
            *why = key + " is given twice for one destination";
            return false;
        }
        *into = FileOf(v, file);
        // Checked after each file is stored, so the pair is caught whichever of the two comes
        // first.
        if (ns && !d->secretFile.empty() && !d->tokenFile.empty()) {
            *why = "give secret-file or token-file, not both";
            return false;
        }
    }
    return true;
}

bool ReadStationConf(const std::string& text, const std::string& file, StationConf* c,
                     std::string* why)
{
    *c = StationConf{};
    c->file = file;
    int lineNo = 0;
    for (const std::string& raw : InputLines(text)) {
        ++lineNo;
        std::string line = Trim(raw);
        // A # starts a comment only at the head of a line; further on it belongs to the value.
        if (line.empty() || line[0] == '#')
            continue;
        std::string problem;
        // Splitting at the first = leaves any later ones in the value, as in a URL with a query.
        size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
        if (eq == std::string::npos)
            problem = "not a key = value line";
        else if (key.empty())
            problem = "no key before the =";
        else if (value.empty())
            problem = key + " has no value";
        else
            TakeLine(key, value, file, lineNo, c, &problem);
        // TakeLine's result is not looked at, because each of its refusals fills problem; a new
        // refusal there must set its text too.
        if (!problem.empty()) {
            *why = file + ":" + std::to_string(lineNo) + ": " + problem;
            return false;
        }
    }
    // Only after the last line is it certain that a destination got no secret, so the message
    // gives the line that opened it.
    for (const StationDest& d : c->dests)
        if (d.kind == StationDest::Nightscout && d.secretFile.empty() && d.tokenFile.empty()) {
            *why = file + ":" + std::to_string(d.line) + ": nightscout " + d.url +
                   " needs a secret-file or a token-file";
            return false;
        }
    return true;
}

bool LoadStationConf(const std::string& file, bool named, StationConf* c, bool* missing,
                     std::string* why)
{
    *missing = false;
    *c = StationConf{};
    c->file = file;
    struct stat st;
    // Only a default file that does not exist counts as missing. A named file, or another stat
    // failure, goes on to ReadInputFile, which gives the reason.
    if (!named && stat(file.c_str(), &st) != 0 && errno == ENOENT) {
        *missing = true;
        return true;
    }
    std::string text, w;
    if (!ReadInputFile(file.c_str(), InputMax, &text, &w)) {
        *why = file + ": " + w;
        return false;
    }
    return ReadStationConf(text, file, c, why);
}
