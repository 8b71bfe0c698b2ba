/*
 * Drives one compilation of a form source into a compiled form. formcMain loads the message file
 * and reads the options, formcCompile clears the error state and derives the ".err", ".per" and
 * ".pzf" names, and compile parses, builds, completes the records, reports unused screen fields
 * and saves. Errors collect in the error list, which is dumped before every nonzero return of
 * compile, and the status returned names the stage that failed.
 */
#include "tools/formc/formc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/formfile.h"
#include "foundation/errlist.h"
#include "foundation/file.h"
#include "foundation/getopt.h"
#include "foundation/msg.h"
#include "foundation/version.h"
#include "tools/formc/build.h"
#include "tools/formc/parser.h"

// All records are tested before any is numbered: numbering overwrites the
// array counts that the test reads.
void formcCompleteRecords(Form& form) {
    // Only records that have members get their array geometry laid out.
    for (ScreenRecord* r = form.records; r != nullptr; r = r->next)
        if (r->members != nullptr)
            srLayout(r);
    std::vector<ScreenRecord*> numbered;
    for (ScreenRecord* r = form.records; r != nullptr; r = r->next) {
        bool once = true;
        for (FormField* m = r->members; m != nullptr; m = m->next)
            if (m->screenField != nullptr && m->screenField->arrayCount > 1)
                once = false;
        // A record without members keeps once true and is numbered too.
        if (once)
            numbered.push_back(r);
    }
    for (ScreenRecord* r : numbered) {
        r->numbered = 1;
        // Members with screen fields a, b, c get arrayCount 1, 2, 3; a member without a screen
        // field is skipped and takes no number.
        int16_t position = 1;
        for (FormField* m = r->members; m != nullptr; m = m->next)
            if (m->screenField != nullptr)
                m->screenField->arrayCount = position++;
    }
}

namespace {

int compile(const std::string& source, const std::string& output, const char* dbPath, bool silent) {
    NodeArena arena;
    int lines = 0;
    // lines receives the source's line count, used below to place errors that belong to no source
    // line.
    Node* root = parseFormFile(source.c_str(), arena, &lines);
    // A failed parse or any stored syntax error stops before building, with status 1.
    if (root == nullptr || errCount() > 0) {
        errDump();
        return 1;
    }
    Form form(Ident("formFile.."));
    FormBuild builder(form, dbPath);
    try {
        builder.build(root);
    } catch (const FormcStop& stop) {
        errDump();
        if (stop.number != 0)
            msgWarning(stop.number, stop.argument.c_str());
        return stop.status;
    }
    if (errCount() > 0) {
        errDump();
        return 2;
    }
    formcCompleteRecords(form);
    int after = std::max(FORMC_LINE_AFTER_SOURCE, lines + 1);
    for (ScreenField* sf = form.screenFields; sf != nullptr; sf = sf->next)
        if (sf->used == 0)
            nodeErrorAt({after, source.c_str()}, FORMC_ERR_UNUSED_TAG, sf->name.get());
    // FO_ERR_TOO_LONG names the item through foErrorItem and gives status 2; any other nonzero
    // result goes to msgSysError with the output name.
    int saved = form.foSave(output.c_str());
    if (saved == FO_ERR_TOO_LONG) {
        nodeErrorAt({after, source.c_str()}, FORMC_ERR_TOO_LONG, foErrorItem());
        errDump();
        return 2;
    }
    if (saved != 0) {
        errDump();
        msgSysError(FORMC_ERR_OUTPUT, output.c_str());
    }
    // Errors stored after the save, such as unused tags, give status 3 although the compiled form
    // was written.
    if (errCount() > 0) {
        errDump();
        return 3;
    }
    if (!silent)
        msgMessage(FORMC_MSG_SUCCESS, source.c_str());
    return 0;
}

void usage() {
    msgPrintf(stdout, msgGet(FORMC_MSG_BANNER));
    msgPrintf(stdout, msgGet(FORMC_MSG_USAGE));
}

}  // namespace

int formcCompile(const char* name, const char* dbPath, bool silent) {
    errClear();
    // scanScreenLine only ever raises foWidestLine, so it starts from zero for each compilation.
    foWidestLine = 0;
    // The old error file is removed first; a failed unlink is ignored.
    const char* errName = File::alterExt(name, ".err");
    if (errName != nullptr)
        unlink(errName);
    const char* per = File::alterExt(name, ".per");
    if (per == nullptr || !File::exists(per))
        msgSysError(FORMC_ERR_SOURCE, per != nullptr ? per : name);
    std::string source = per;
    const char* pzf = File::alterExt(name, ".pzf");
    if (pzf == nullptr)
        msgSysError(FORMC_ERR_OUTPUT, name);
    return compile(source, pzf, dbPath, silent);
}

int formcMain(int argc, char** argv) {
    // A null TOVDBPATH is passed on as is, meaning no schema search path.
    const char* dbPath = getenv("TOVDBPATH");
    File::setTopDir("TOVDIR", "/usr/quant");
    const char* messages = File::localName("msg/tovform.cmg");
    if (messages == nullptr || msgInit(messages) != 0) {
        fputs("Cannot read message file.\n", stderr);
        return -1;
    }
    bool silent = false;
    // Unknown options are reported neither by getopt nor here, since the default case ignores
    // them.
    opterr = 0;
    int c;
    while ((c = getopt(argc, argv, "Vhs")) != -1) {
        switch (c) {
            case 'V':
                msgPrintf(stdout, msgGetNonl(FORMC_MSG_BANNER));
                msgPrintf(stdout, msgGet(-6402), tovVersionText);
                msgPrintf(stdout, msgGet(-6403), __DATE__, __TIME__);
                msgPrintf(stdout, msgGet(-6401));
                return 0;
            case 'h':
                usage();
                return 0;
            case 's':
                silent = true;
                break;
            default:  // other options are skipped
                break;
        }
    }
    // Only the first operand is compiled; without one the usage is shown and the status is 1.
    if (optind >= argc) {
        usage();
        return 1;
    }
    int status = formcCompile(argv[optind], dbPath, silent);
    fflush(stdout);
    return status;
}
