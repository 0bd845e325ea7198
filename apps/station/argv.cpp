// The command lines of the station's children.
#include "station/station.h"

std::vector<std::string> DumpArgv(const StationConf& c, const std::string& port)
{
    // the history is the archive: the raw dump itself goes nowhere
    return {"glytab-meter", "--port", port, "--timeout", std::to_string(c.meterTimeout),
            "-v",           "dump",   "-o", "/dev/null"};
}

std::vector<std::string> ReportArgv(const StationConf& c, const std::string& person,
                                    const std::string& serial)
{
    std::vector<std::string> a = {"glytab-report", "--days", std::to_string(c.reportDays)};
    if (!person.empty())
        a.insert(a.end(), {"--person", person});
    else
        a.insert(a.end(), {"--meter", serial});
    if (!c.reportUnits.empty())
        a.insert(a.end(), {"--units", c.reportUnits});
    a.insert(a.end(), {"--print", "--printer", c.print});
    return a;
}

std::vector<std::string> UploadArgv(const StationDest& d, const std::string& serial)
{
    std::vector<std::string> a = {"glytab-history", "upload"};
    if (d.kind == StationDest::Fhir) {
        a.insert(a.end(), {"--fhir", d.url});
    } else {
        a.insert(a.end(), {"--url", d.url, "--api", d.api, "--readings-as", d.readingsAs});
        if (!d.secretFile.empty())
            a.insert(a.end(), {"--secret-file", d.secretFile});
        if (d.allowHttp)
            a.push_back("--allow-http");
    }
    if (!d.tokenFile.empty())
        a.insert(a.end(), {"--token-file", d.tokenFile});
    if (!d.cacert.empty())
        a.insert(a.end(), {"--cacert", d.cacert});
    if (!serial.empty())
        a.insert(a.end(), {"--meter", serial});
    return a;
}
