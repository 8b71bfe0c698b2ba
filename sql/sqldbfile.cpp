/*
 * Turns a database name into the path of its file. stat is used only to test whether a path
 * exists, and the search ends at the first DBPATH directory that holds the file.
 */
#include "sql/sqldbfile.h"

#include <sys/stat.h>
#include <cstdlib>

static bool exists(const std::string& path) {
    struct stat sb;
    return stat(path.c_str(), &sb) == 0;
}

std::string sqlDatabaseFile(std::string name) {
    size_t at = name.find('@');
    // For example, "sales@srv" becomes "sales".
    if (at != std::string::npos)
        name.erase(at);
    if (name.find('/') != std::string::npos) {
        // For example, "data/x" becomes "data/x.db" unless "data/x" itself exists.
        if (exists(name) || (name.size() > 3 && name.compare(name.size() - 3, 3, ".db") == 0))
            return name;
        return name + ".db";
    }
    std::string file = name + ".db";
    if (const char* dbpath = std::getenv("DBPATH")) {
        std::string list = dbpath;
        size_t from = 0;
        for (;;) {
            size_t colon = list.find(':', from);
            std::string dir =
                list.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
            // Empty DBPATH entries, such as a trailing colon, are skipped rather than taken as the
            // current directory.
            if (!dir.empty() && exists(dir + "/" + file))
                return dir + "/" + file;
            if (colon == std::string::npos)
                break;
            from = colon + 1;
        }
    }
    return file;
}
