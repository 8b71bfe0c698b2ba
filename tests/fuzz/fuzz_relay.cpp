// The display daemon's line relay on untrusted bytes from runners and from
// the interpreter: every relayed and routed text is whole lines, answers
// reach only connections that are open, nothing is routed after the end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tools/daemon/relay.h"

static void check(bool ok) {
    if (!ok)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Relay relay;
    std::set<int> open;
    size_t pos = 0;
    // Each step: an operation byte, a length byte, then that many bytes.
    while (pos + 2 <= size) {
        uint8_t op = data[pos], len = data[pos + 1];
        pos += 2;
        size_t n = len < size - pos ? len : size - pos;
        const char* bytes = reinterpret_cast<const char*>(data + pos);
        pos += n;
        int id = 1 + op % 4;
        switch (op >> 6) {
            case 0:
                open.insert(relay.open());
                break;
            case 1:
                relay.input(id, bytes, n);
                break;
            case 2:
                relay.close(id);
                open.erase(id);
                break;
            default:
                relay.output(bytes, n);
                break;
        }
        check(relay.toInterp.empty() || relay.toInterp.back() == '\n');
        relay.toInterp.clear();
        bool ended = false;
        for (const Relay::Action& a : relay.actions) {
            check(!ended);
            if (a.kind == Relay::Action::Write) {
                check(open.count(a.id) == 1);
                check(!a.text.empty() && a.text.back() == '\n');
                check(std::memchr(a.text.data(), '\n', a.text.size() - 1) == nullptr);
            } else if (a.kind == Relay::Action::Oob) {
                check(open.count(a.id) == 1);
            } else if (a.kind == Relay::Action::Exit) {
                ended = true;
                check(a.pid >= 0);
            } else if (a.kind == Relay::Action::Hold) {
                check(a.pid >= 0 && a.id >= 0);
            }
        }
        relay.actions.clear();
    }
    return 0;
}
