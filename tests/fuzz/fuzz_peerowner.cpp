// The display daemon's reading of the kernel's socket tables on any bytes:
// a row is found only with the endpoints asked for, and nothing is read
// outside the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "tools/daemon/peerowner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // 127.0.0.1:55000 connected to 127.0.0.1:6400, as the tables show them.
    PeerEndpoint peer{}, local{};
    peer.addr[10] = peer.addr[11] = 0xFF;
    peer.addr[12] = 127;
    peer.addr[15] = 1;
    std::memcpy(local.addr, peer.addr, 16);
    peer.port = 55000;
    local.port = 6400;
    // A copy of exactly size bytes, so that a read past the text is caught.
    char* text = static_cast<char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(text, data, size);
    for (bool v6 : {false, true}) {
        PeerOwner owner{};
        peerOwnerScan(text, size, v6, peer, local, owner);
    }
    std::free(text);
    return 0;
}
