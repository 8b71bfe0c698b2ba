// The runner's side of the relay benchmarks: connects to 127.0.0.1:PORT and
//   latency COUNT     sends COUNT lines one at a time, each waiting for its
//                     answer (round-trip latency);
//   throughput COUNT  sends them all while a second thread reads the
//                     answers (lines per second);
//   once              one line and its answer (the whole process is timed
//                     by the caller: a new client);
//   hold COUNT        opens COUNT connections one after the other, each
//                     answered once (their admission), then holds them until
//                     its standard input ends;
//   flood             connects and closes again and again until it is
//                     killed (another user's flood).
// Prints one JSON object (flood: none).
//   relay_client PORT MODE [COUNT]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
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

static sockaddr_in target(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// A connection; -1 when it is refused.
static int tryConnect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a = target(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

static int connectTo(int port) {
    int fd = tryConnect(port);
    if (fd < 0) {
        std::perror("connect");
        std::exit(1);
    }
    return fd;
}

static void writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0) {
            std::perror("write");
            std::exit(1);
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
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

static int line(char* out, size_t size, long i) {
    return std::snprintf(out, size, "DisplayAt 1 2 \"line %06ld\"\n", i);
}

static double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

static void latency(int port, long count) {
    int fd = connectTo(port);
    std::vector<double> us;
    us.reserve(static_cast<size_t>(count));
    auto start = Clock::now();
    char text[64];
    for (long i = 0; i < count; i++) {
        int len = line(text, sizeof text, i);
        auto t0 = Clock::now();
        writeAll(fd, text, static_cast<size_t>(len));
        readLines(fd, 1);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    double total = secondsSince(start);
    std::sort(us.begin(), us.end());
    std::printf("{\"lines\": %ld, \"seconds\": %.3f, \"p50_us\": %.1f, \"p99_us\": %.1f}\n", count,
                total, us[us.size() / 2], us[us.size() * 99 / 100]);
    close(fd);
}

static void throughput(int port, long count) {
    int fd = connectTo(port);
    auto start = Clock::now();
    std::thread reader([&] { readLines(fd, count); });
    std::string batch;
    char text[64];
    for (long i = 0; i < count; i++) {
        batch.append(text, static_cast<size_t>(line(text, sizeof text, i)));
        if (batch.size() > 4096 || i == count - 1) {
            writeAll(fd, batch.data(), batch.size());
            batch.clear();
        }
    }
    reader.join();
    double total = secondsSince(start);
    std::printf("{\"lines\": %ld, \"seconds\": %.3f, \"lines_per_s\": %.0f}\n", count, total,
                count / total);
    close(fd);
}

static void once(int port) {
    auto start = Clock::now();
    int fd = connectTo(port);
    char text[64];
    writeAll(fd, text, static_cast<size_t>(line(text, sizeof text, 0)));
    readLines(fd, 1);
    std::printf("{\"seconds\": %.6f}\n", secondsSince(start));
    close(fd);
}

static void hold(int port, long count) {
    // Every connection is a descriptor.
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<int> held;
    auto start = Clock::now();
    char text[64];
    for (long i = 0; i < count; i++) {
        int fd = connectTo(port);
        writeAll(fd, text, static_cast<size_t>(line(text, sizeof text, i)));
        readLines(fd, 1);
        held.push_back(fd);
    }
    std::printf("{\"held\": %ld, \"seconds\": %.3f}\n", count, secondsSince(start));
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    for (int fd : held)
        close(fd);
}

[[noreturn]] static void flood(int port) {
    for (;;) {
        int fd = tryConnect(port);
        if (fd >= 0)
            close(fd);
    }
}

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    int port = std::atoi(argv[1]);
    std::string mode = argv[2];
    long count = argc > 3 ? std::atol(argv[3]) : 1;
    if (mode == "latency")
        latency(port, count);
    else if (mode == "throughput")
        throughput(port, count);
    else if (mode == "once")
        once(port);
    else if (mode == "hold")
        hold(port, count);
    else if (mode == "flood")
        flood(port);
    else
        return 2;
    return 0;
}
