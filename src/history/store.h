// The readings of one download put into the history by the identity rule
// (reading/identity.h): a row per group and mg/dL value (one row for the
// readings whose mg/dL is not known), each kept as often as the rule
// says. AddDownload and the schema's move to version 2 both store through
// it.
#pragma once
#include "history/db.h"
#include "reading/identity.h"
#include "reading/reading.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct StoreLine {
    Reading reading;    // from ReadingFromLine
    int seq = 0;        // its place in the download counted from the oldest (the last line) 0
    int64_t wantId = 0; // the row id to give it when it makes a row (0: the next free)
};

class ReadingStore {
  public:
    DbResult Prepare(Db& db);
    // Adds one download's lines: *fresh gets the readings new to the
    // history, rows (when given) the row each line was counted in. offset:
    // the download's TrueOffset, none when its clock was not read.
    DbResult Add(int64_t meter, int64_t download, std::optional<int64_t> offset,
                 const std::vector<StoreLine>& lines, int* fresh, std::vector<int64_t>* rows);
    // How many readings Add would find new, with nothing written.
    DbResult Lacking(int64_t meter, const std::vector<StoreLine>& lines, int* fresh);
    // When not 0, rows made without a wanted id take their ids from here on.
    int64_t nextId = 0;

  private:
    struct Row {
        int64_t id = 0;
        int mgdl = -1; // -1: the mg/dL is not known
        int times = 0;
    };
    using Groups = std::map<ReadingKey, std::vector<size_t>>;
    using HeldRows = std::map<ReadingKey, std::vector<Row>>;
    // The download's groups (its lines by group) and the rows the meter
    // holds of them: one query over the download's span of time.
    DbResult Held(int64_t meter, const std::vector<StoreLine>& lines, Groups* groups,
                  HeldRows* held);
    DbResult Group(int64_t meter, int64_t download, std::optional<int64_t> offset,
                   const std::vector<StoreLine>& lines, const std::vector<size_t>& members,
                   std::vector<Row>* held, int* fresh, std::vector<int64_t>* rows);
    DbResult Insert(int64_t meter, int64_t download, std::optional<int64_t> offset,
                    const StoreLine& l, int times, int64_t* id);
    DbResult MoveCopies(Row* from, Row* to, int n, int64_t toOld);
    std::optional<int64_t> NextId(int64_t want);

    Db* db_ = nullptr;
    Stmt range_, ins_, copy_, times_, rename_, offset_, sent_, links_, setLink_, delLink_, addLink_,
        del_, moveFlags_, copyFlags_;
    bool flags_ = false; // the schema has flags (a replay of an older one has not)
};

// The stored form of a line: without its line end and trailing blanks.
std::string StoredLine(const std::string& line);
