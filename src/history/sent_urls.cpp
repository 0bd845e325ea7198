/*
 * Lists the distinct addresses in the sent table; one whose last mark is deleted is no longer
 * listed.
 */
#include "history/sent_urls.h"

#include <sqlite3.h>

DbResult SentUrls(Db& db, std::vector<std::string>* urls)
{
    urls->clear();
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT DISTINCT url FROM sent ORDER BY url");
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW)
        urls->push_back(st.Text(0));
    return r.code == SQLITE_DONE ? DbResult{} : r;
}
