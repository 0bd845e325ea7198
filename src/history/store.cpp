/*
 * Stores a download's readings by group, a group being the lines whose ReadingKey is equal once
 * the serial is cleared. Add has Held collect the lines and the meter's rows of each group, then
 * Group asks MergeGroup what changes, writes it to records and links the download to the rows in
 * download_records. Lacking takes the same path through Held and MergeGroup but only counts.
 * Prepare must come first, as the other steps run its statements. No transaction is begun here, so
 * a caller that wants all or nothing must hold one.
 */
#include "history/store.h"

#include "history/bind.h"
#include "reading/identity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sqlite3.h>

// Only CR, LF and spaces are cut, so a trailing tab stays; a line of nothing else becomes empty.
std::string StoredLine(const std::string& line)
{
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' '))
        --end;
    return line.substr(0, end);
}

// Shared by the insert and the copy in Prepare, whose value lists follow this order: a column
// added here needs its place in both.
static const char RecordCols[] =
    "id, meter_id, meter_time, kind, event, insulin_type, mmol_tenths, amount, mgdl, value, mmol,"
    " line, times, first_download, seq, true_offset, true_time";

DbResult ReadingStore::Prepare(Db& db)
{
    db_ = &db;
    // true_time falls back to the meter's own time without an offset: meter_time 1000 gives 940
    // with offset -60, and 1000 with none.
    std::string ins = std::string("INSERT INTO records(") + RecordCols +
                      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,"
                      " ?16, ?3 + ifnull(?16, 0))";
    // The new row takes everything from the old one but its id, mg/dL and times.
    std::string copy =
        std::string("INSERT INTO records(") + RecordCols +
        ") SELECT ?2, meter_id, meter_time, kind, event, insulin_type, mmol_tenths,"
        " amount, ?3, value, mmol, line, ?4, first_download, seq, true_offset, true_time"
        " FROM records WHERE id = ?1";
    DbResult r = range_.Prepare(db, "SELECT id, meter_time, kind, event, insulin_type, mmol_tenths,"
                                    " amount, mgdl, times FROM records"
                                    " WHERE meter_id = ?1 AND meter_time BETWEEN ?2 AND ?3");
    if (r.ok())
        r = ins_.Prepare(db, ins.c_str());
    if (r.ok())
        r = copy_.Prepare(db, copy.c_str());
    if (r.ok())
        r = times_.Prepare(db, "UPDATE records SET times = times + ?2 WHERE id = ?1");
    if (r.ok())
        r = rename_.Prepare(db, "UPDATE records SET mgdl = ?2 WHERE id = ?1");
    // Only a row without an offset takes one, so the first download with a clock reading settles
    // it and later ones change nothing.
    if (r.ok())
        r = offset_.Prepare(db, "UPDATE records SET true_offset = ?2, true_time = meter_time + ?2"
                                " WHERE id = ?1 AND true_offset IS NULL");
    // OR REPLACE lets a moved mark take the place of an equal one instead of failing on it.
    if (r.ok())
        r = sent_.Prepare(db, "UPDATE OR REPLACE sent SET record_id = ?2, copy = copy - ?3 + ?4"
                              " WHERE record_id = ?1 AND copy >= ?3");
    if (r.ok())
        r = links_.Prepare(db,
                           "SELECT download_id, times FROM download_records WHERE record_id = ?1");
    if (r.ok())
        r = setLink_.Prepare(db, "UPDATE download_records SET times = ?3"
                                 " WHERE download_id = ?1 AND record_id = ?2");
    if (r.ok())
        r = delLink_.Prepare(
            db, "DELETE FROM download_records WHERE download_id = ?1 AND record_id = ?2");
    if (r.ok())
        r = addLink_.Prepare(db, "INSERT INTO download_records(download_id, record_id, times)"
                                 " VALUES (?1, ?2, ?3) ON CONFLICT(download_id, record_id)"
                                 " DO UPDATE SET times = times + excluded.times");
    if (r.ok())
        r = del_.Prepare(db, "DELETE FROM records WHERE id = ?1");
    Stmt has;
    if (r.ok())
        r = has.Prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'flags'");
    if (r.ok())
        r = has.Step();
    // A row means the table exists. Without it the two flag statements stay unprepared, and
    // MoveCopies must not run them.
    flags_ = r.code == SQLITE_ROW;
    if (r.ok() && flags_)
        r = moveFlags_.Prepare(db, "UPDATE flags SET record_id = ?2 WHERE record_id = ?1");
    if (r.ok() && flags_)
        r = copyFlags_.Prepare(db, "INSERT INTO flags(meter_id, record_id, why, reason, set_at)"
                                   " SELECT meter_id, ?2, why, reason, set_at FROM flags"
                                   " WHERE record_id = ?1 ORDER BY id");
    return r.ok() ? DbResult{} : r;
}

// A wanted id wins and does not advance nextId; with neither set, the empty result leaves the
// choice of id to the database.
std::optional<int64_t> ReadingStore::NextId(int64_t want)
{
    if (want)
        return want;
    if (nextId)
        return nextId++;
    return std::nullopt;
}

// Taken from KeyOf so that the stored mmol_tenths equals the measure in the key that Held later
// looks up.
static int64_t Measure(const Reading& r)
{
    ReadingKey k = KeyOf(r);
    return k.measure;
}

DbResult ReadingStore::Insert(int64_t meter, int64_t download, std::optional<int64_t> offset,
                              const StoreLine& l, int times, int64_t* id)
{
    const Reading& r = l.reading;
    std::optional<int64_t> tenths, mgdl, mmol;
    std::optional<double> amount, value;
    // Without a value these columns stay null. An unknown mg/dL is null too, which Held reads back
    // as -1.
    if (r.hasValue) {
        tenths = Measure(r);
        value = r.value;
        mmol = r.mmol ? 1 : 0;
        if (KnownMgdl(r) >= 0)
            mgdl = KnownMgdl(r);
    }
    if (r.hasAmount)
        amount = r.amount;
    DbResult res = RunWith(ins_, NextId(l.wantId), meter, WallSeconds(r.meter), r.kind, r.event,
                           r.insulinType, tenths, amount, mgdl, value, mmol, StoredLine(r.line),
                           times, download, l.seq, offset);
    if (res.ok())
        *id = db_->LastRowId();
    return res;
}

// Moves the last n copies of a row to another (which held toOld before
// they came), with the upload marks and the downloads' links that counted
// them; a row left with none goes.
DbResult ReadingStore::MoveCopies(Row* from, Row* to, int n, int64_t toOld)
{
    // Copies are numbered from 0 and the last ones go. With 5 copies, n 2 and toOld 4, keep is 3,
    // and the marks of copies 3 and 4 become those of copies 4 and 5 of the other row.
    int keep = from->times - n;
    DbResult r = RunWith(sent_, from->id, to->id, keep, toOld);
    struct Link {
        int64_t download;
        int times;
    };
    // Collected before anything is written, because the loop below changes the table this query
    // walks.
    std::vector<Link> links;
    if (r.ok())
        r = BindAll(links_, from->id);
    while (r.ok() && (r = links_.Step()).code == SQLITE_ROW)
        links.push_back({links_.Int(0), int(links_.Int(1))});
    links_.Reset();
    for (const Link& l : links) {
        // With keep 3, a link that counts 4 is cut to 3 and passes 1 on, while one that counts 2
        // is left alone.
        if (!r.ok() || l.times <= keep)
            continue;
        r = keep > 0 ? RunWith(setLink_, l.download, from->id, keep)
                     : RunWith(delLink_, l.download, from->id);
        if (r.ok())
            r = RunWith(addLink_, l.download, to->id, l.times - keep);
    }
    // a flag on the reading stays on it wherever its copies go: the row
    // that goes hands its flags on, one that stays shares them
    if (r.ok() && flags_)
        r = RunWith(keep > 0 ? copyFlags_ : moveFlags_, from->id, to->id);
    // The delete comes last, when marks, links and flags have already left the row.
    if (r.ok())
        r = keep > 0 ? RunWith(times_, from->id, -n) : RunWith(del_, from->id);
    // A count of 0 makes Group's find pass over this row, whose record has been deleted.
    from->times = keep;
    return r;
}

DbResult ReadingStore::Group(int64_t meter, int64_t download, std::optional<int64_t> offset,
                             const std::vector<StoreLine>& lines,
                             const std::vector<size_t>& members, std::vector<Row>* held, int* fresh,
                             std::vector<int64_t>* rows)
{
    std::vector<Row>& rs = *held;
    // The row with unknown mg/dL (-1) comes first, then the values ascending. Lacking also sorts
    // the known values, so both give MergeGroup the same order.
    std::sort(rs.begin(), rs.end(), [](const Row& a, const Row& b) { return a.mgdl < b.mgdl; });
    HeldGroup h;
    for (const Row& row : rs) {
        if (row.mgdl < 0)
            h.mmolOnly = row.times;
        else
            h.known.push_back({row.mgdl, row.times});
    }
    // count takes in every line of the group, known only those with a mg/dL value, one entry per
    // line even when values repeat.
    SeenGroup seen;
    seen.count = int(members.size());
    std::map<int, int> counts; // this download's readings of each value
    for (size_t i : members) {
        int v = KnownMgdl(lines[i].reading);
        if (v >= 0) {
            seen.known.push_back({v, 1});
            ++counts[v];
        }
    }
    GroupChange ch = MergeGroup(&h, seen);
    // Each gain adds at most one row, and the readings in mmol/L only at most one more.
    rs.reserve(rs.size() + ch.gains.size() + 1); // rows made below never move those found

    auto find = [&rs](int mgdl) -> Row* {
        for (Row& row : rs)
            if (row.mgdl == mgdl && row.times > 0)
                return &row;
        return nullptr;
    };
    // Picks the line whose text and fields a new row will carry: the first in the download with
    // this value, or else the group's first line.
    auto firstOf = [&](int mgdl) -> const StoreLine& {
        for (size_t i : members)
            if (KnownMgdl(lines[i].reading) == mgdl)
                return lines[i];
        return lines[members.front()];
    };
    DbResult r;
    for (const GroupChange::Gain& g : ch.gains) {
        Row* v = find(g.mgdl);
        // revealed copies are already held in the row without mg/dL, and this download shows their
        // value. They move or are renamed, and are not inserted as new.
        if (g.revealed > 0) {
            Row* m = find(-1);
            if (!m)
                return {SQLITE_ERROR, "a reading in mmol/L only could not be found again"};
            // A rename will do only when all the copies are this value and no row has it yet; id,
            // marks, links and flags then stay as they are.
            if (!v && g.revealed == m->times) {
                // the reading is this value: it keeps its row
                r = RunWith(rename_, m->id, g.mgdl);
                m->mgdl = g.mgdl;
                v = m;
            } else {
                // MoveCopies lowers the source's count but never raises the target's, so that is
                // done here first. old is the target's count before the move, from which the moved
                // copies are numbered on. With 3 copies held and 2 revealed, a new row gets times
                // 2 and the source keeps 1.
                int64_t old = 0;
                if (!v) {
                    r = RunWith(copy_, m->id, NextId(0), g.mgdl, g.revealed);
                    rs.push_back({db_->LastRowId(), g.mgdl, g.revealed});
                    m = find(-1); // the push may have moved it
                    v = &rs.back();
                } else {
                    old = v->times;
                    r = RunWith(times_, v->id, g.revealed);
                    v->times += g.revealed;
                }
                if (r.ok())
                    r = MoveCopies(m, v, g.revealed, old);
            }
            if (!r.ok())
                return r;
        }
        // v may have been set by the branch above, in which case the fresh readings join that row.
        if (g.fresh > 0) {
            if (v) {
                r = RunWith(times_, v->id, g.fresh);
                v->times += g.fresh;
            } else {
                int64_t id = 0;
                r = Insert(meter, download, offset, firstOf(g.mgdl), g.fresh, &id);
                rs.push_back({id, g.mgdl, g.fresh});
            }
            if (!r.ok())
                return r;
        }
    }
    if (ch.freshMmolOnly > 0) {
        if (Row* m = find(-1)) {
            r = RunWith(times_, m->id, ch.freshMmolOnly);
            m->times += ch.freshMmolOnly;
        } else {
            int64_t id = 0;
            r = Insert(meter, download, offset, firstOf(-1), ch.freshMmolOnly, &id);
            rs.push_back({id, -1, ch.freshMmolOnly});
        }
        if (!r.ok())
            return r;
    }
    *fresh += ch.Fresh();

    // This download's links: each value to its row, the readings in mmol/L
    // to the row of those not known first, then to the known ones as far as
    // their counts go.
    std::map<int64_t, int> link;
    // Lines with a known value claim their row's copies first: a row held 3 times, with 2 such
    // lines, has room for 1 more.
    std::map<int, int> room; // row index: copies not yet linked
    // room is keyed by index, so rs must keep this order from here on. Its keys ascend, which
    // makes the row without mg/dL fill first.
    std::sort(rs.begin(), rs.end(), [](const Row& a, const Row& b) { return a.mgdl < b.mgdl; });
    for (size_t k = 0; k < rs.size(); ++k) {
        if (rs[k].times <= 0)
            continue;
        int used = rs[k].mgdl >= 0 && counts.count(rs[k].mgdl) ? counts[rs[k].mgdl] : 0;
        room[int(k)] = rs[k].times - used;
    }
    for (size_t i : members) {
        int v = KnownMgdl(lines[i].reading);
        int64_t id = 0;
        // A row with this value must exist by now, either held before or made by the gains above.
        if (v >= 0) {
            id = find(v)->id;
        } else {
            for (auto& [k, left] : room) {
                if (left > 0) {
                    --left;
                    id = rs[size_t(k)].id;
                    break;
                }
            }
            if (!id)
                return {SQLITE_ERROR, "a reading has no row to count it in"};
        }
        // Lines counted in the same row share one link, whose times is their number.
        ++link[id];
        if (rows)
            (*rows)[i] = id;
    }
    for (const auto& [id, n] : link) {
        r = RunWith(addLink_, download, id, n);
        if (r.ok() && offset)
            r = RunWith(offset_, id, *offset);
        if (!r.ok())
            return r;
    }
    return r;
}

// Expects at least one line, as low and high start at opposite extremes; both callers return early
// on none.
DbResult ReadingStore::Held(int64_t meter, const std::vector<StoreLine>& lines, Groups* groups,
                            HeldRows* held)
{
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (size_t i = 0; i < lines.size(); ++i) {
        ReadingKey k = KeyOf(lines[i].reading);
        // The keys built from rows below carry no serial, so one left here would keep them from
        // matching.
        k.serial.clear();
        (*groups)[k].push_back(i);
        low = std::min(low, k.when);
        high = std::max(high, k.when);
    }
    DbResult r = BindAll(range_, meter, low, high);
    while (r.ok() && (r = range_.Step()).code == SQLITE_ROW) {
        ReadingKey k;
        k.when = range_.Int(1);
        k.kind = int(range_.Int(2));
        k.event = int(range_.Int(3));
        k.insulinType = int(range_.Int(4));
        // Rebuilds the measure as the key has it: the stored tenths, or the amount in tenths, so
        // that 4.5 becomes 45.
        if (!range_.IsNull(5))
            k.measure = range_.Int(5);
        else if (!range_.IsNull(6))
            k.measure = std::llround(range_.Real(6) * 10);
        // The query takes the whole span of time, so it also returns rows of groups this download
        // does not have.
        if (!groups->count(k))
            continue;
        (*held)[k].push_back(
            {range_.Int(0), range_.IsNull(7) ? -1 : int(range_.Int(7)), int(range_.Int(8))});
    }
    // Ends the read before the caller starts writing to records, and readies the statement for its
    // next use.
    range_.Reset();
    return r.code == SQLITE_DONE ? DbResult{} : r;
}

DbResult ReadingStore::Add(int64_t meter, int64_t download, std::optional<int64_t> offset,
                           const std::vector<StoreLine>& lines, int* fresh,
                           std::vector<int64_t>* rows)
{
    *fresh = 0;
    // A 0 stands for a line not yet counted in a row.
    if (rows)
        rows->assign(lines.size(), 0);
    if (lines.empty())
        return {};
    Groups groups;
    HeldRows held;
    DbResult r = Held(meter, lines, &groups, &held);
    if (!r.ok())
        return r;
    // the groups in the order of their first line, so that new rows keep
    // the download's order
    std::vector<std::pair<size_t, const ReadingKey*>> order;
    // The pointers stay valid because groups gains no key after this. No two groups share a first
    // line, so the sort never gets as far as comparing pointers.
    for (const auto& [k, members] : groups)
        order.push_back({members.front(), &k});
    std::sort(order.begin(), order.end());
    for (const auto& [first, key] : order) {
        // A group the meter does not hold yet starts from no rows.
        std::vector<Row> none;
        auto it = held.find(*key);
        r = Group(meter, download, offset, lines, groups[*key],
                  it == held.end() ? &none : &it->second, fresh, rows);
        if (!r.ok())
            return r;
    }
    return {};
}

// The count means something only when the result is ok.
DbResult ReadingStore::Lacking(int64_t meter, const std::vector<StoreLine>& lines, int* fresh)
{
    *fresh = 0;
    if (lines.empty())
        return {};
    Groups groups;
    HeldRows held;
    DbResult r = Held(meter, lines, &groups, &held);
    // held[k] makes an empty list for a group not held, so all its lines go to MergeGroup against
    // nothing.
    for (const auto& [k, members] : groups) {
        HeldGroup h;
        for (const Row& row : held[k]) {
            if (row.mgdl < 0)
                h.mmolOnly = row.times;
            else
                h.known.push_back({row.mgdl, row.times});
        }
        std::sort(
            h.known.begin(), h.known.end(),
            [](const HeldGroup::Value& a, const HeldGroup::Value& b) { return a.mgdl < b.mgdl; });
        SeenGroup seen;
        seen.count = int(members.size());
        for (size_t i : members)
            if (KnownMgdl(lines[i].reading) >= 0)
                seen.known.push_back({KnownMgdl(lines[i].reading), 1});
        *fresh += MergeGroup(&h, seen).Fresh();
    }
    return r;
}
