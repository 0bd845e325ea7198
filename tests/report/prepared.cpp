/*
 * Runs PrepareReport with both streams held in memory, returning its status, data and error text
 * and dropping what went to out.
 */
#include "prepared.h"

#include <cstdio>
#include <cstdlib>

#include "report/run.h"

Prepared Prepare(std::vector<std::string> args)
{
    std::vector<char*> argv{const_cast<char*>("glytab-report")};
    for (std::string& a : args)
        argv.push_back(a.data());
    // The closing null is left out of the count passed below.
    argv.push_back(nullptr);
    char *ob = nullptr, *eb = nullptr;
    size_t on = 0, en = 0;
    FILE *out = open_memstream(&ob, &on), *err = open_memstream(&eb, &en);
    Prepared p;
    std::string pdf;
    const char* printer;
    bool help;
    p.status =
        PrepareReport(int(argv.size() - 1), argv.data(), out, err, &p.data, &pdf, &printer, &help);
    // eb and en are settled only once the stream is closed.
    fclose(out);
    fclose(err);
    p.err = std::string(eb, en);
    free(ob);
    free(eb);
    return p;
}
