// tovschema: writes the schema files of a SQLite database (database.sch,
// and empty database.val and database.att) for the form compiler.
//
//   tovschema [-o directory] database
//
// The database is found as the DATABASE statement finds it (name.db along
// DBPATH, else in the current directory; a name with a "/" is a path). The
// files go into the current directory, or the one given with -o; each is
// written to a temporary name and renamed into place.
#include <cstdio>
#include <string>

#include "foundation/file.h"
#include "foundation/getopt.h"
#include "foundation/version.h"
#include "sql/sqldbfile.h"
#include "tools/tovschema/dbschema.h"

namespace {

void usage() {
    std::printf("Usage : tovschema [options] database\n");
    std::printf("   -o directory : Write the schema files there.\n");
    std::printf("   -V : Display version information.\n");
    std::printf("   -h : Display this help.\n");
}

// The database's name without its directory, ".db" and "@server".
std::string baseName(std::string name) {
    name = name.substr(0, name.find('@'));
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".db") == 0)
        name.erase(name.size() - 3);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = ".";
    int c;
    while ((c = getopt(argc, argv, "o:Vh")) != -1) {
        switch (c) {
            case 'o':
                dir = optarg;
                break;
            case 'V':
                std::printf("4GL Schema Export Version %s\n", tovVersionText);
                return 0;
            case 'h':
                usage();
                return 0;
            default:
                usage();
                return 1;
        }
    }
    if (optind + 1 != argc) {
        usage();
        return 1;
    }
    std::string path = sqlDatabaseFile(argv[optind]);
    if (!File::exists(path.c_str())) {
        std::fprintf(stderr, "tovschema: the database %s was not found.\n", argv[optind]);
        return 1;
    }
    std::string records, error;
    if (!dbSchemaRecords(path, records, error)) {
        std::fprintf(stderr, "tovschema: %s\n", error.c_str());
        return 1;
    }
    std::string base = dir + "/" + baseName(argv[optind]);
    const char* const files[] = {".sch", ".val", ".att"};
    for (const char* ext : files) {
        std::string target = base + ext;
        const std::string& content = ext == files[0] ? records : std::string();
        if (File::writeReplace(target.c_str(), content.data(), content.size()) != 0) {
            std::fprintf(stderr, "tovschema: cannot write %s.\n", target.c_str());
            return 1;
        }
    }
    return 0;
}
