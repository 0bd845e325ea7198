// glytab-report's command line read as PrepareReport reads it, with its
// messages caught: for the tests of the report's run.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

struct Prepared {
    int status = 0;
    ReportData data;
    std::string err;
};

// PrepareReport over "glytab-report" and args.
Prepared Prepare(std::vector<std::string> args);
