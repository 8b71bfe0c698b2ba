// A database back-end for the tests of a report's sort table: it defines
// every symbol of the back-end interface (so the null back-end of the
// run-time library is not linked), keeps the rows PUT into any table in
// memory and hands them back at FETCH, logs every call, and fails the
// calls a test names.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "values/dfield.h"

struct FakeBack {
    // "EXECUTE <text>", "DECLARE <name> <text> use=N into=N hold=N",
    // "OPEN <name>", "PUT <name> v1|v2|...", "FETCH <name>", "CLOSE <name>",
    // "FREE <name>".
    std::vector<std::string> log;
    // Calls that fail, by the start of their log line: the result to give.
    std::map<std::string, int> fail;
    // Like a back-end that prepares through the shared lists, a statement
    // leaves them empty.
    bool executeEmptiesLists = true;
    // The rows PUT, in order; FETCH gives them back in reverse order.
    std::vector<std::vector<std::unique_ptr<DField>>> rows;
    // Cursor objects alive.
    int cursors = 0;

    void reset();
    // The result for a call about to be logged as line (0 when it does not
    // fail); logs it.
    int call(const std::string& line);
};

extern FakeBack fake;
