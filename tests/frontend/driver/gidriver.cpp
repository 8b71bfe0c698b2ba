// A small runner for the front-end tests: it starts the run-time as the
// runner does (resource files, interface file, TOVGUI) and then carries out
// the commands of a script file, one per line, logging what happens on the
// standard error (the standard output may be the front end itself):
//   connect                          Ui::uiConnect
//   simple Cmd [arg]                 giSimple
//   display Cmd line column attr text   giDisplay (attr as C number)
//   send Cmd code:Type:value ...     sendRessTcl (%XX in values is a byte)
//   raw text                         Ui::sendCommand
//   source path                      Ui::sendSource
//   retrieve name                    Ui::retrieve
//   answer                           ifRead(0); after "mime n" readMime
//   flush                            Ui::flushinterface
//   disconnect                       guiDisconnect
//   await                            reads a line from the standard input:
//                                    the test says when to go on
//   exit code
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/answer.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "tools/tovrun/rtsinit.h"

static std::string decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

static GiCmd command(const std::string& name) {
    int n = giCmdLookup(name.c_str());
    if (n < 0) {
        std::fprintf(stderr, "no command %s\n", name.c_str());
        std::exit(2);
    }
    return static_cast<GiCmd>(n);
}

static void log(const char* fmt, const std::string& a = "", long n = 0) {
    std::fprintf(stderr, fmt, a.c_str(), n);
    std::fflush(stderr);
}

static int onButton(void*, const char* key) {
    std::fprintf(stderr, "button %s\n", key);
    return static_cast<int>(std::strlen(key));  // a stand-in key code
}

static void onField(void*, const char* name, const char* data, size_t len) {
    std::string hex;
    char two[3];
    for (size_t i = 0; i < len; i++) {
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(data[i]));
        hex += two;
    }
    std::fprintf(stderr, "field %s %zu %s\n", name, len, hex.c_str());
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gidriver script\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    rtsInit(1, argv);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (verb == "connect") {
            log("connect %s%ld\n", "", Ui::uiConnect());
        } else if (verb == "simple") {
            std::istringstream w(rest);
            std::string cmd, arg;
            w >> cmd;
            std::getline(w >> std::ws, arg);
            log("simple %s%ld\n", "", giSimple(command(cmd), arg.empty() ? nullptr : arg.c_str()));
        } else if (verb == "display") {
            std::istringstream w(rest);
            std::string cmd, l, c, a, text;
            w >> cmd >> l >> c >> a;
            std::getline(w >> std::ws, text);
            text = decode(text);
            int rc =
                giDisplay(command(cmd), text.c_str(), std::atoi(l.c_str()), std::atoi(c.c_str()),
                          static_cast<int>(std::strtol(a.c_str(), nullptr, 0)), 0);
            log("display %s%ld\n", "", rc);
        } else if (verb == "send") {
            std::istringstream w(rest);
            std::string cmd, item;
            w >> cmd;
            std::vector<std::string> texts, types;
            std::vector<GiValue> values;
            while (w >> item) {
                size_t a = item.find(':'), b = item.find(':', a + 1);
                types.push_back(item.substr(a + 1, b - a - 1));
                texts.push_back(decode(item.substr(b + 1)));
                values.push_back({item[0], nullptr, nullptr, 0});
            }
            for (size_t i = 0; i < values.size(); i++) {
                values[i].type = types[i].c_str();
                values[i].text = texts[i].c_str();
                values[i].num = static_cast<int>(std::strtol(texts[i].c_str(), nullptr, 0));
            }
            log("send %s%ld\n", "",
                sendRessTcl(cmd.c_str(), static_cast<int>(values.size()), values.data()));
        } else if (verb == "raw") {
            Ui::sendCommand(decode(rest).c_str());
        } else if (verb == "source") {
            log("source %s%ld\n", "", Ui::sendSource(rest.c_str()));
        } else if (verb == "retrieve") {
            log("retrieve %s\n", Ui::retrieve(rest.c_str()));
        } else if (verb == "answer") {
            int code = ifRead(0);
            const char* value = Ui::uiAnswerValue;
            std::fprintf(stderr, "answer %d %s\n", code, value ? value : "-");
            if (code == static_cast<int>(UiAnswer::Mime)) {
                MimeTarget target{nullptr, onButton, onField};
                log("mime %s%ld\n", "",
                    readMime(std::strtol(value ? value : "-1", nullptr, 10), target));
            }
        } else if (verb == "flush") {
            log("flush %s%ld\n", "", Ui::flushinterface());
        } else if (verb == "disconnect") {
            guiDisconnect();
            log("disconnected\n");
        } else if (verb == "await") {
            char go[64];
            if (!std::fgets(go, sizeof go, stdin))
                clearerr(stdin);
        } else if (verb == "exit") {
            std::exit(std::atoi(rest.c_str()));
        } else if (!verb.empty() && verb[0] != '#') {
            std::fprintf(stderr, "unknown %s\n", verb.c_str());
            return 2;
        }
    }
    return 0;
}
