#include "frontend/answer.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "frontend/gicmd.h"
#include "frontend/mime.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"
#include "runtime/errors.h"
#include "runtime/signals.h"

// The answer words in the order they are searched.
static const struct {
    const char* word;
    UiAnswer code;
} answers[] = {
    {"key", UiAnswer::Key},
    {"nextoption", UiAnswer::NextOption},
    {"nextfield", UiAnswer::NextField},
    {"menuenter", UiAnswer::MenuEnter},
    {"arraygoto", UiAnswer::ArrayGoto},
    {"buffer", UiAnswer::Buffer},
    {"interrupt", UiAnswer::Interrupt},
    {"redraw", UiAnswer::Redraw},
    {"clientEdit", UiAnswer::ClientEdit},
    {"mime", UiAnswer::Mime},
    {"ok", UiAnswer::Ok},
    {"init", UiAnswer::Init},
    {"server", UiAnswer::Server},
    {"version", UiAnswer::Version},
    {"error", UiAnswer::Error},
    {"retrieve", UiAnswer::Retrieve},
};
static_assert(sizeof answers / sizeof answers[0] == static_cast<int>(UiAnswer::Unknown));

UiAnswer uiAnswerCode(const char* word) {
    for (const auto& a : answers)
        if (std::strcmp(a.word, word) == 0)
            return a.code;
    return UiAnswer::Unknown;
}

const char* uiAnswerWord(UiAnswer code) {
    for (const auto& a : answers)
        if (a.code == code)
            return a.word;
    return nullptr;
}

// The line last read, and the answer last handed out (its value stays
// valid until the next read).
static std::string lineBuf;
struct Answer {
    int code;
    bool hasValue;
    std::string value;
};
static std::deque<Answer> queue;
static Answer current{0, false, std::string()};
static int readTimeoutMs = -1;

void ifSetReadTimeout(int ms) { readTimeoutMs = ms; }

int myReadLine() {
    int rc = ms_flush();
    if (rc != 0)
        return rc;
    Ui::uiAnswerValue = nullptr;
    if (!ifConnected)
        runError(UI_ERR_READ_NOT_CONNECTED);
    int n = linkReadLine(lineBuf, readTimeoutMs);
    if (n == linkInterrupted)
        return -2;
    if (n < 0)
        return guiFail(UI_ERR_READ);
    return n;
}

int ifGetAnswer() {
    int n = myReadLine();
    if (n == -2)
        return static_cast<int>(UiAnswer::Interrupt);
    if (n < 0)
        return n;
    size_t blank = lineBuf.find(' ');
    if (blank != std::string::npos) {
        lineBuf[blank] = '\0';
        Ui::uiAnswerValue = lineBuf.data() + blank + 1;
    }
    return static_cast<int>(uiAnswerCode(lineBuf.c_str()));
}

int ifRead(int mode) {
    current = Answer{0, false, std::string()};
    if (mode == 0) {
        if (queue.empty())
            return ifGetAnswer();
        current = std::move(queue.front());
        queue.pop_front();
        Ui::uiAnswerValue = current.hasValue ? current.value.c_str() : nullptr;
        return current.code;
    }
    if (mode != 1)
        return 0;
    for (;;) {
        int code = ifGetAnswer();
        if (code < 0 || code == static_cast<int>(UiAnswer::Retrieve) ||
            code == static_cast<int>(UiAnswer::Error))
            return code;
        if (code == static_cast<int>(UiAnswer::Interrupt)) {
            // The front end's interrupt: what it sent before goes, but not
            // the answer awaited.
            if (sigTakeFlushRequest())
                flushInput();
            continue;
        }
        if (queue.size() >= answerQueueMax)
            continue;
        const char* v = Ui::uiAnswerValue;
        queue.push_back(Answer{code, v != nullptr, v ? std::string(v) : std::string()});
    }
}

int uiLostFocus = 0;

// The lines that an interrupt does not discard: a multipart block's
// announcement (the block follows it) and the answers a read awaits.
static bool keptByFlush(const char* line, size_t n) {
    auto is = [&](const char* word) {
        size_t len = std::strlen(word);
        return n >= len && std::memcmp(line, word, len) == 0 && (n == len || line[len] == ' ');
    };
    return is("mime") || is("retrieve") || is("error");
}

void flushInput() {
    if (Ui::gui != 1 || !ifConnected)
        return;
    queue.clear();
    linkDiscardInput(keptByFlush);
}

const char* Ui::retrieve(const char* name) {
    static std::string value;
    value.clear();
    giSimple(GiCmd::Retrieve, name);
    if (ifRead(1) == static_cast<int>(UiAnswer::Retrieve) && uiAnswerValue)
        value = uiAnswerValue;
    return value.c_str();
}

// --- multipart blocks ---------------------------------------------------------------

int mimeWriteFile(const char* path, const char* data, size_t len) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return -1;
    bool ok = std::fwrite(data, 1, len, f) == len;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

// The lines of a block whose count cannot be trusted, up to its closing
// boundary ("<boundary>--", or "--" right after a separator line): its
// first line, ended by a carriage return, names the boundary. What is no
// such block stays to be read; at most a block's largest size is dropped.
static void dropBlock() {
    constexpr size_t boundaryMax = 256;
    std::string line;
    int n = linkPeekLine(line, readTimeoutMs);
    if (n < 2 || static_cast<size_t>(n) > boundaryMax + 1 || line.back() != '\r')
        return;
    std::string boundary = line.substr(0, line.size() - 1);
    linkReadLine(line, readTimeoutMs);
    size_t dropped = line.size() + 1;
    bool afterSeparator = false;
    while (dropped <= mimeBlockMax) {
        n = linkReadLine(line, readTimeoutMs);
        if (n < 0)
            return;
        dropped += line.size() + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == boundary + "--" || (afterSeparator && line == "--"))
            return;
        afterSeparator = line == boundary;
    }
}

int readMime(long n, const MimeTarget& target) {
    if (n < 0)
        return 0;
    int rc = ms_flush();
    if (rc != 0)
        return rc;
    std::string block;
    size_t want = static_cast<size_t>(n);
    if (want > mimeBlockMax) {
        // A broken front end: reading that many bytes would hold the runner
        // for as long as it sends them.
        dropBlock();
        return guiFail(UI_ERR_READ);
    }
    if (linkReadBytes(block, want, readTimeoutMs) < 0)
        return guiFail(UI_ERR_READ);
    int key = 0;
    Mime mime(block.data(), block.size());
    while (mime.getNextContent()) {
        const char* name = mime.name;
        if (!name || !*name)
            continue;
        if (name[0] == 'b') {
            int code = target.button ? target.button(target.ctx, name + 1) : 0;
            if (code != 0)
                key = code;
        } else if (target.field) {
            target.field(target.ctx, name + 1, mime.data, mime.length);
        }
    }
    return key;
}
