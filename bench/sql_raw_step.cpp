// The floor of a FOREACH over a query: a loop of raw sqlite3_step over the
// same query, reading every column of every row, in one process.
//
//   sql_raw_step DATABASE_FILE QUERY
//
// Prints the number of rows read.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sql_raw_step DATABASE_FILE QUERY\n");
        return 2;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, argv[2], -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sql_raw_step: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    long rows = 0, sum = 0;
    int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < columns; i++) {
            if (sqlite3_column_type(st, i) == SQLITE_INTEGER)
                sum += sqlite3_column_int(st, i);
            else
                sum += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) != nullptr);
        }
        rows++;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::printf("%ld %ld\n", rows, sum);
    return 0;
}
