// tovmkmsg: compiles a message source into a compiled message file, or with
// -r turns a compiled file back into source on the standard output.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "foundation/file.h"
#include "foundation/getopt.h"
#include "foundation/msg.h"
#include "foundation/version.h"
#include "tools/msgc/msgc.h"

namespace {

struct Banner {
    std::string title = "4GL Message Compiler";
    std::string extra = "\n";
};

// The product's own banner when its message file is installed.
Banner readBanner() {
    Banner b;
    const char* product = File::localName("msg/product.cmg");
    if (product != nullptr && File::readable(product) && msgInit(product) == 0) {
        b.title = msgGetNonl(VERSION_MSG_MKMSG);
        b.extra = msgGet(VERSION_MSG_PRODUCT);
    }
    return b;
}

void usage(const Banner& b) {
    printf("%s\n", b.title.c_str());
    printf("Usage : tovmkmsg [options] input_file output_file\n");
    printf("   -V : Display version information.\n");
    printf("   -h : Display this help.\n");
    printf("   -r : Decompilation of message files.\n");
}

int compile(const char* input, const char* output) {
    MsgcSource source;
    if (!msgcRead(input, source)) {
        fputs(source.error.c_str(), stderr);
        return -1;
    }
    std::string warnings;
    std::string bytes = msgcCompile(source, warnings);
    fputs(warnings.c_str(), stderr);
    int written = File::writeReplace(output, bytes.data(), bytes.size());
    if (written != 0) {
        fputs(written == -1 ? "Output file could not be opened.\n"
                            : "Output file could not be written.\n",
              stderr);
        return -1;
    }
    return 0;
}

// The end of a run whose output is its result.
int finishOutput(int rc) {
    if (msgFinishStdout() == 0)
        return rc;
    fputs("Output could not be written.\n", stderr);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(msgOnNoMemory);
    msgActivity = "compiling messages";
    // Past a file-size limit the write fails and is reported, and the
    // temporary file is removed.
    signal(SIGXFSZ, SIG_IGN);
    File::setTopDir("TOVDIR", "/usr/quant");
    Banner banner = readBanner();
    int c;
    while ((c = getopt(argc, argv, "vVhr:")) != -1) {
        switch (c) {
            case 'v':
            case 'V':
                printf("%s Version %s\n", banner.title.c_str(), tovVersionText);
                printf("Built %s %s\n", __DATE__, __TIME__);
                printf("%s", banner.extra.c_str());
                return finishOutput(0);
            case 'h':
                usage(banner);
                return finishOutput(0);
            case 'r': {
                std::string error;
                int result = msgcDecompile(optarg, stdout, error);
                fputs(error.c_str(), stderr);
                return result == 0 ? finishOutput(0) : result;
            }
            default:  // reported by the parser, otherwise ignored
                break;
        }
    }
    if (argc - optind != 2) {
        usage(banner);
        return finishOutput(1);
    }
    return compile(argv[optind], argv[optind + 1]);
}
