// The commands of glytab-history, each over an open history: its own
// arguments in (those after the command's name), its lines written to out
// and err, its exit status back.
#pragma once
#include <cstdio>
#include <string>

#include "companion/exits.h"
#include "history/db.h"

// The exit statuses: done; some lines were left out; a file could not be
// read or has no header, or bad usage; the database cannot be used (then
// nothing in it has changed); upload only: the site refused the secret;
// the site could not be reached or failed after the retries.
enum {
    HistDone = CompDone,
    HistLeftOut = CompLeftOut,
    HistBadInput = CompBadInput,
    HistDbFailed = CompDbFailed,
    HistRefused = CompRefused,
    HistSendFailed = CompSendFailed
};

// A usage error: the problem in one line, where to find the usage text
// in another; HistBadInput.
int HistUsage(FILE* err, const std::string& problem);

int CmdImport(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdExport(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdMeters(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdDownloads(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdDump(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdUpload(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdCheck(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdA1c(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdPerson(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdAssign(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdFlag(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdUnflag(Db& db, int argc, char** argv, FILE* out, FILE* err);
int CmdStatus(Db& db, int argc, char** argv, FILE* out, FILE* err);
