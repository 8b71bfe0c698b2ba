// Answers of the front end on untrusted bytes, through the runner's link:
// lines are read with their bounds, classified by their word, and the
// block after a "mime" answer is read (its count bounded) and walked.
#include <sys/socket.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/answer.h"
#include "frontend/mime.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000)  // what a socket pair holds without a reader
        return 0;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return 0;
    if (size > 0 && write(sv[1], data, size) != static_cast<ssize_t>(size))
        std::abort();
    close(sv[1]);
    Ui::gui = 1;
    linkOpen(sv[0], sv[0], true);
    std::string line;
    for (;;) {
        int n = linkReadLine(line, 1000);
        if (n < 0)
            break;
        if (static_cast<size_t>(n) != line.size() || line.size() > answerLineMax ||
            line.find('\n') != std::string::npos)
            std::abort();
        size_t blank = line.find(' ');
        std::string word = line.substr(0, blank);
        UiAnswer code = uiAnswerCode(word.c_str());
        if (code != UiAnswer::Mime || blank == std::string::npos)
            continue;
        long count = std::strtol(line.c_str() + blank + 1, nullptr, 10);
        if (count < 0 || count > 1000000)
            continue;
        std::string block;
        if (linkReadBytes(block, static_cast<size_t>(count), 1000) < 0)
            break;
        Mime m(block.data(), block.size());
        while (m.getNextContent()) {
        }
    }
    linkClose();
    Ui::gui = 0;
    return 0;
}
