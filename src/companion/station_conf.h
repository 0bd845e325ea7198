// The download station's one configuration file: where it is, and its
// `key = value` lines read into a record. glytab-station runs by it and
// glytab-history status counts what waits for its destinations.
#pragma once
#include <string>
#include <vector>

// A site the station uploads to. The secrets stay in their own files: the
// configuration names only the files.
struct StationDest {
    enum Kind { Nightscout, Fhir };
    int kind = Nightscout;
    std::string url;
    std::string api = "auto";        // Nightscout: 1, 3 or auto
    std::string readingsAs = "both"; // Nightscout: entries, treatments or both
    std::string secretFile, tokenFile, cacert;
    bool allowHttp = false;
    int line = 0; // where the destination begins in the file
};

struct StationConf {
    std::string file;        // the file it was read from
    int reportDays = 14;     // the report's period, the last n days
    std::string print;       // the CUPS queue; empty: no report is printed
    std::string reportUnits; // mg/dL or mmol/L; empty: the report's default
    int meterTimeout = 60;   // seconds glytab-meter waits for a silent meter
    std::vector<StationDest> dests;
};

// --config's file, else $XDG_CONFIG_HOME/glytab/station.conf, else
// ~/.config/glytab/station.conf; "" with why when there is no home.
std::string StationConfPath(const char* option, std::string* why);

// The file's text read into *c. A relative file name in it is taken from
// the file's folder, "~/" from the home folder. A bad line refuses the
// whole: *why says "FILE:LINE: why".
bool ReadStationConf(const std::string& text, const std::string& file, StationConf* c,
                     std::string* why);
// The file read and parsed; *missing true (and true back, with the
// defaults) when there is no such file and it was not named by the user.
bool LoadStationConf(const std::string& file, bool named, StationConf* c, bool* missing,
                     std::string* why);
