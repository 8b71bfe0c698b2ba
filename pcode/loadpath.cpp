/*
 * Finds the files the loader opens: the program file, modules by name along a search list, and 4GL
 * source files for listings and the debugger. Each search list starts with progDir, which
 * loadProgram sets, so loadProgram must run before loadModule or srcName. The list then takes the
 * directories from environment variables and, for modules, a lib directory when File::topDir is
 * set.
 */
#include <cerrno>
#include <cstdlib>
#include <string>

#include "foundation/file.h"
#include "pcode/load.h"
#include "pcode/loader.h"

using namespace loader;

void Load::loadProgram(const char* name) {
    const char* dir = File::path(name);
    // An empty or missing directory part falls back to ".", so "prog" is searched next to the
    // current directory.
    progDir = arenaCopy(dir && *dir ? dir : ".");
    const char* exts[] = {".pzx", ".pzr", ".pzm"};
    std::string tried = name;
    if (File::readable(name)) {
        loadPCode(name);
        return;
    }
    // Each failed candidate replaces err and tried, so the error reports the last name tried
    // together with its own errno.
    int err = errno;
    for (const char* ext : exts) {
        const char* alt = File::alterExt(name, ext);
        if (!alt)
            continue;
        tried = alt;
        if (File::readable(alt)) {
            loadPCode(tried.c_str());
            return;
        }
        err = errno;
    }
    lSysError(LOAD_ERR_OPEN, err, tried.c_str());
}

namespace {

// "dir1:dir2:..." of the program's directory, then the given variables'
// lists, then an optional last directory.
std::string searchList(const char* const* vars, const char* lastDir) {
    std::string list = Load::progDir;
    // vars ends with a null pointer; unset or empty variables are skipped, so no empty element
    // enters the list.
    for (const char* const* v = vars; *v; v++) {
        const char* value = getenv(*v);
        if (value && *value) {
            list += File::pathSep;
            list += value;
        }
    }
    if (lastDir) {
        list += File::pathSep;
        list += lastDir;
    }
    return list;
}

}  // namespace

void Load::loadModule(const char* name) {
    const char* alt = File::alterExt(name, ".pzm");
    if (!alt)
        lError(LOAD_ERR_NO_MODULE, name);
    std::string file = alt;
    static const char* const vars[] = {"TOVLDPATH", nullptr};
    // The lib directory is appended last, and only when topDir is set.
    std::string lib = File::topDir ? File::localName("lib") : "";
    std::string list = searchList(vars, lib.empty() ? nullptr : lib.c_str());
    const char* found = File::search(file.c_str(), list.c_str());
    if (!found)
        lError(LOAD_ERR_NO_MODULE, file.c_str());
    std::string path = found;
    loadPCode(path.c_str());
}

const char* srcName(const char* name) {
    // result is static, so the returned text stays valid only until the next call.
    static std::string result;
    const char* alt = File::alterExt(name, ".4gl");
    if (!alt)
        Load::lSysError(LOAD_ERR_OPEN, ENAMETOOLONG, name);
    std::string file = alt;
    static const char* const vars[] = {"TOVLDPATH", "TOVSOURCEPATH", nullptr};
    std::string list = searchList(vars, nullptr);
    const char* found = File::search(file.c_str(), list.c_str());
    if (!found)
        Load::lSysError(LOAD_ERR_OPEN, ENOENT, file.c_str());
    result = found;
    return result.c_str();
}
