/*
 * Turns a dump file's bytes into one download in the history. The bytes are parsed first, and a
 * file without a usable header stops there, before the database is touched. The hash covers the
 * raw bytes, so the same records with other line ends count as another file.
 */
#include "historycmd/importfile.h"

#include "history/add.h"
#include "history/list.h"
#include "history/sha256.h"
#include "historycmd/cmds.h"

FileImport ImportBytes(Db& db, const std::string& name, const std::string& bytes,
                       const std::string& pcTime)
{
    FileImport f;
    DumpRead d = ReadDumpBytes(bytes);
    if (!d.ok) {
        f.status = HistBadInput;
        f.why = d.why;
        return f;
    }
    f.errors = d.errors;
    f.status = f.errors.empty() ? HistDone : HistLeftOut;
    // Counted before the lines are moved into the download below.
    f.count = int(d.lines.size());

    Sha256 s;
    Sha256Start(&s);
    Sha256Add(&s, bytes.data(), bytes.size());
    HistDownload dl;
    dl.sha256 = Sha256Hex(&s);
    DbResult r = HasImport(db, dl.sha256, &f.before);
    if (r.ok() && !f.before) {
        dl.header = d.header;
        dl.lines = std::move(d.lines);
        dl.profile = d.profile;
        dl.source = HistFromFile;
        dl.fileName = name;
        dl.pcTime = pcTime;
        HistAdded a = AddDownload(db, dl);
        r = a.result;
        f.fresh = a.fresh;
    }
    // A database failure replaces the status set from the parse, though count and errors stay.
    if (!r.ok()) {
        f.status = HistDbFailed;
        f.result = r;
        f.fresh = 0;
    }
    return f;
}
