// The smallest front end for the relay benchmark: it answers every line
// with the line itself. Under the display daemon (it sees "sockOpen") the
// answer carries the runner's id; on a direct pipe it is the line alone.
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>

int main() {
    std::string id;
    bool daemon = false;
    std::string in, out;
    char buf[65536];
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0)
            return 0;
        in.append(buf, static_cast<size_t>(n));
        size_t start = 0, nl;
        while ((nl = in.find('\n', start)) != std::string::npos) {
            std::string line = in.substr(start, nl - start);
            start = nl + 1;
            if (line.rfind("sockOpen ", 0) == 0 || line.rfind("sockSelect ", 0) == 0) {
                daemon = true;
                id = line.substr(line.find(' ') + 1);
            } else if (line.rfind("sockClose ", 0) == 0 || line.rfind("source ", 0) == 0) {
            } else {
                if (daemon)
                    out += id + " ";
                out += line + "\n";
            }
        }
        in.erase(0, start);
        for (size_t done = 0; done < out.size();) {
            ssize_t w = write(STDOUT_FILENO, out.data() + done, out.size() - done);
            if (w <= 0)
                return 1;
            done += static_cast<size_t>(w);
        }
        out.clear();
    }
}
