/*
 * Settles the process and database environment at start-up from numbered resources, and keeps the
 * closing routines that rtsExit runs. initEnv applies the "tovrun.setenv.N" resources first, then
 * listed database variables that the process environment already has, then "tovrun.defaultenv.N"
 * only for names still unset. A name listed in "tovrun.database.listvar" goes to dbPutenv the
 * first time it is met; later sources of that name are treated as process variables. rtsAtExit
 * collects up to 16 distinct routines, and rtsExit calls them in reverse order, once.
 */
#include "runtime/init.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "runtime/dbenv.h"
#include "runtime/errors.h"
#include "runtime/signals.h"
#include "runtime/stack.h"
#include "runtime/status.h"
#include "values/date.h"
#include "values/field.h"
#include "values/mydec.h"

extern char** environ;

// --- environment from resources --------------------------------------------

// The database variables of "tovrun.database.listvar" that are not yet
// settled.
class DbNames {
public:
    std::set<std::string> pending;

    // Splits on blanks, tabs and line ends; the '\0' step flushes the last word. For example,
    // "DBPATH  DBDATE" gives {DBPATH, DBDATE}, and a null list gives an empty set.
    explicit DbNames(const char* list) {
        std::string word;
        for (const char* p = list ? list : "";; p++) {
            if (*p == '\0' || std::strchr(" \t\r\n", *p)) {
                if (!word.empty())
                    pending.insert(word);
                word.clear();
                if (*p == '\0')
                    break;
            } else {
                word += *p;
            }
        }
    }
    // True once for a listed name that is not yet settled; it is settled.
    bool take(const std::string& name) { return pending.erase(name) > 0; }
    bool listed(const std::string& name) const { return pending.count(name) > 0; }
};

static constexpr size_t envNameMax = 255;

static void putProcess(const std::string& name, const char* text) {
    // text is "NAME=value" and the value is everything after the first '=', so "A=b=c" sets A to
    // "b=c".
    const char* value = std::strchr(text, '=') + 1;
    // An empty name (text starting with "=") or one over 255 characters only warns.
    if (name.empty() || name.size() > envNameMax || setenv(name.c_str(), value, 1) != 0)
        msgWarning(INIT_WARN_ENV, text);
}

static void putDatabase(const char* text) {
    if (dbPutenv(text) != 0)
        msgWarning(INIT_WARN_ENV, text);
}

// The text of "tovrun.<family>.<i>"; fatal when it holds no "=".
static const char* envResource(const char* family, int i, std::string& name) {
    char key[64];
    std::snprintf(key, sizeof key, "tovrun.%s.%d", family, i);
    const char* text = Res::resGet(key);
    if (!text)
        return nullptr;
    const char* eq = std::strchr(text, '=');
    if (!eq)
        msgError(INIT_ERR_ENV_RESOURCE, key, text, key);
    // The name is the text before the first '='.
    name.assign(text, eq - text);
    return text;
}

void initEnv() {
    DbNames db(Res::resGet("tovrun.database.listvar"));
    std::string name;
    // Indexes 0 to 99 are tried, and gaps are skipped.
    for (int i = 0; i < 100; i++) {
        const char* text = envResource("setenv", i, name);
        if (!text)
            continue;
        if (db.take(name))
            putDatabase(text);
        else
            putProcess(name, text);
    }
    // Listed names that the process environment already has.
    std::vector<std::string> found;
    for (char** e = environ; e && *e; e++) {
        const char* eq = std::strchr(*e, '=');
        if (eq && db.listed(std::string(*e, eq - *e)))
            found.emplace_back(*e);
    }
    // A name already settled by a setenv resource is no longer listed, so its process value is not
    // passed to the database.
    for (const std::string& text : found) {
        db.take(text.substr(0, text.find('=')));
        putDatabase(text.c_str());
    }
    for (int i = 0; i < 100; i++) {
        const char* text = envResource("defaultenv", i, name);
        if (!text)
            continue;
        if (db.take(name)) {
            // A default applies only when the database environment lacks the name.
            if (!dbGetenv(name.c_str()))
                putDatabase(text);
        } else if (!std::getenv(name.c_str())) {
            putProcess(name, text);
        }
    }
}

// --- exit ------------------------------------------------------------------------

namespace {
constexpr int exitProcMax = 16;
void (*exitProcs[exitProcMax])();
int exitProcCount = 0;
}  // namespace

void rtsAtExit(void (*proc)()) {
    for (int i = 0; i < exitProcCount; i++)
        if (exitProcs[i] == proc)
            return;
    // A 17th distinct routine is an internal error; a routine registered again is ignored.
    if (exitProcCount == exitProcMax)
        msgInternalError("r_init", __LINE__);
    exitProcs[exitProcCount++] = proc;
}

void rtsExit() {
    static bool done = false;
    // This skips forked children (another pid) and calls made before rtsSetPid (0). done is set
    // before the calls, so a routine that exits again does not rerun them.
    if (done || rtsPid() == 0 || getpid() != rtsPid())
        return;
    done = true;
    for (int i = exitProcCount - 1; i >= 0; i--)
        exitProcs[i]();
}

void myExit(int code) { std::exit(code); }
