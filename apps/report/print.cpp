#include "print.h"

#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <fstream>
#include <memory>

namespace {

// cupsFreeDests takes an array and its length, and the single destination held here counts as an
// array of one.
struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct InfoFree {
    void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};

// CUPS's own words for its last failure, else ours.
std::string CupsWhy(const std::string& fallback)
{
    const char* s = cupsLastErrorString();
    // After a success status, or with an empty text, CUPS has nothing useful to say about the
    // failure.
    if (cupsLastError() <= IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED || s == nullptr || *s == '\0')
        return fallback;
    return s;
}

std::string BaseName(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why CUPS had no destination: a scheduler that cannot be reached is
// named by its address (cupsServer: CUPS_SERVER, client.conf, else the
// local socket), not told as a missing printer.
std::string NoDestWhy(const char* printer)
{
    const char* server = cupsServer();
    http_t* http =
        httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return std::string("the print service at ") + server + " could not be reached";
    httpClose(http);
    return CupsWhy(printer ? std::string("no printer ") + printer : "no default printer");
}

} // namespace

bool PrintReport(const std::string& path, const char* printer, std::string* why)
{
    // The file first: a job that cannot be filled is never created.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }

    std::unique_ptr<cups_dest_t, DestFree> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer, nullptr));
    if (!dest) {
        *why = NoDestWhy(printer);
        return false;
    }
    std::unique_ptr<cups_dinfo_t, InfoFree> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info) {
        *why = CupsWhy(std::string("no answer from printer ") + dest->name);
        return false;
    }

    std::string title = BaseName(path);
    int job = 0;
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest.get(), info.get(), &job, title.c_str(), 0,
                          nullptr) > IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED) {
        *why = CupsWhy(std::string("printer ") + dest->name + " took no job");
        return false;
    }
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get(), job, title.c_str(),
                              CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
        *why = CupsWhy(std::string("printer ") + dest->name + " took no document");
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest.get(), job);
        return false;
    }

    // The bytes as they are: the queue decides what to make of a PDF.
    char buf[64 * 1024];
    bool sent = true;
    std::string sendWhy;
    while (sent && in) {
        in.read(buf, sizeof buf);
        std::streamsize n = in.gcount();
        if (n > 0 && cupsWriteRequestData(CUPS_HTTP_DEFAULT, buf, static_cast<std::size_t>(n)) !=
                         HTTP_STATUS_CONTINUE) {
            sent = false;
            sendWhy = CupsWhy("the document could not be sent");
        }
    }
    if (sent && in.bad()) {
        sent = false;
        sendWhy = "cannot read " + path + ": " + std::strerror(errno);
    }
    ipp_status_t done = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get());
    if (!sent || done > IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED) {
        *why = sent ? CupsWhy(std::string("printer ") + dest->name + " refused the document")
                    : sendWhy;
        // A half-sent report must not come out of the printer.
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest.get(), job);
        return false;
    }
    return true;
}
