// The runner's side of the relay benchmark: connects to 127.0.0.1:PORT and
// either sends COUNT lines one at a time, each waiting for its answer
// (round-trip latency), or sends them all while a second thread reads the
// answers (lines per second). Prints one JSON object.
//   relay_client PORT COUNT latency|throughput
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

static int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    for (int i = 0; i < 100; i++) {
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return fd;
        }
        usleep(50000);
    }
    std::perror("connect");
    std::exit(1);
}

// Reads until count newlines have come.
static void readLines(int fd, long count) {
    char buf[65536];
    long seen = 0;
    while (seen < count) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
            std::fprintf(stderr, "connection ended after %ld answers\n", seen);
            std::exit(1);
        }
        for (ssize_t i = 0; i < n; i++)
            seen += buf[i] == '\n';
    }
}

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    int port = std::atoi(argv[1]);
    long count = std::atol(argv[2]);
    bool latency = std::strcmp(argv[3], "latency") == 0;
    int fd = connectTo(port);
    char line[64];
    if (latency) {
        std::vector<double> us;
        us.reserve(static_cast<size_t>(count));
        auto start = Clock::now();
        for (long i = 0; i < count; i++) {
            int len = std::snprintf(line, sizeof line, "DisplayAt 1 2 \"line %06ld\"\n", i);
            auto t0 = Clock::now();
            if (write(fd, line, static_cast<size_t>(len)) != len)
                return 1;
            readLines(fd, 1);
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        double total = std::chrono::duration<double>(Clock::now() - start).count();
        std::sort(us.begin(), us.end());
        std::printf("{\"lines\": %ld, \"seconds\": %.3f, \"p50_us\": %.1f, \"p99_us\": %.1f}\n",
                    count, total, us[us.size() / 2], us[us.size() * 99 / 100]);
    } else {
        auto start = Clock::now();
        std::thread reader([&] { readLines(fd, count); });
        std::string batch;
        for (long i = 0; i < count; i++) {
            int len = std::snprintf(line, sizeof line, "DisplayAt 1 2 \"line %06ld\"\n", i);
            batch.append(line, static_cast<size_t>(len));
            if (batch.size() > 4096 || i == count - 1) {
                for (size_t done = 0; done < batch.size();) {
                    ssize_t w = write(fd, batch.data() + done, batch.size() - done);
                    if (w <= 0)
                        return 1;
                    done += static_cast<size_t>(w);
                }
                batch.clear();
            }
        }
        reader.join();
        double total = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("{\"lines\": %ld, \"seconds\": %.3f, \"lines_per_s\": %.0f}\n", count, total,
                    count / total);
    }
    close(fd);
    return 0;
}
