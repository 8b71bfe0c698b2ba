// The connection to the display daemon: choosing the daemon's number, the
// greeting with its version checks, what the runner announces once
// connected, starting a daemon when none answers, and the goodbye.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "frontend/answer.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"
#include "runtime/progenv.h"
#include "tests/lib/child.h"

// The staged tree supplies the messages, profile and templates, and its path appears in the
// expected GuiConfig line.
static const std::string stage = TOV_STAGE_DIR;

// In a child: messages, resources and templates of the staged tree, plus
// the resource text extra; the runner's ids fixed.
static void startRunner(const std::string& extra = "") {
    // Messages are set up first so failures can be printed, then the directories and the shipped
    // profile. extra is loaded last so its keys override the profile's.
    msgInit((stage + "/msg/tovrts.cmg").c_str());
    File::setTopDir("TOV_CONNECT_TEST_UNSET", stage.c_str());
    rtsSetResDir((stage + "/etc").c_str());
    rtsSetProgName("prog");
    Res::resLoad((stage + "/etc/tovprofile").c_str(), 0);
    Res::resLoadText(extra.data(), extra.size());
    initInterface("quant.res");
    Ui::initGui("1");
    // 4711 is the task and window id that appears in the expected request lines.
    Ui::taskId = 4711;
    Ui::windowId = 4711;
    // These variables choose the daemon, so they are cleared here and each test sets only the ones
    // it needs.
    unsetenv("TOVSERVER");
    unsetenv("DISPLAY");
    unsetenv("WINSTATIONNAME");
    setenv("USERNAME", "tester", 1);
}

TEST(WorkStation, NumberFromDisplayOrStationName) {
    struct Case {
        const char* display;
        const char* station;
        int rc;
        int number;
    };
    const Case cases[] = {
        {"host:3", nullptr, 0, 3},       // listed by tovrun.server.3
        {"other:9.0", nullptr, 0, 7},    // the second item of tovrun.server.7
        {":0", nullptr, 0, 0},           // the local display
        {"localhost:0.0", "x#4", 0, 0},  // DISPLAY comes first
        {"host:4", nullptr, -1408, -1},  // listed nowhere
        // The local displays of the shipped profile: daemon N for display N.
        {":1", nullptr, 0, 1},
        {":5.0", nullptr, 0, 5},
        {"localhost:42", nullptr, 0, 42},
        {"localhost:99.0", nullptr, 0, 99},
        {":100", nullptr, -1408, -1},
        {":5.1", nullptr, -1408, -1},
        {"far:5", nullptr, -1408, -1},
        {"host:", nullptr, 0, 8},   // an item equal to it
        {nullptr, "desk#4", 0, 5},  // the number after "#", plus one
        {nullptr, "desk", 0, 0},    // no "#"
        {nullptr, "#4", 0, 0},      // no name before it
        {nullptr, "desk#x", 0, 0},  // no number after it
        {nullptr, "desk#99999999999", -1408, -1},
        {nullptr, nullptr, -1407, -1},
        {"", "", -1407, -1},
    };
    // A DISPLAY equal to an item of tovrun.server.N gives N. A WINSTATIONNAME of the form name#k
    // gives k+1, and one without a name, '#' or a number gives 0.
    ChildResult r = runChild([&] {
        startRunner(
            "tovrun.server.3 = \"host:3\"\n"
            "tovrun.server.7 = \"host:7,other:9.0\"\n"
            "tovrun.server.8 = \"host:\"\n");
        for (const Case& c : cases) {
            // Both variables are set or cleared on every pass so that an earlier case's value
            // cannot carry over.
            c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
            c.station ? setenv("WINSTATIONNAME", c.station, 1) : unsetenv("WINSTATIONNAME");
            int n = -1;
            int rc = getWorkStation(n);
            // rc is -1407 when neither variable is set or both are empty, and -1408 when the value
            // matches nothing or the station number is too large.
            std::printf("%d %d\n", rc, rc == 0 ? n : -1);
        }
    });
    std::string want;
    for (const Case& c : cases)
        want += std::to_string(c.rc) + " " + std::to_string(c.number) + "\n";
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, want);
}

TEST(Versions, ComparedAsNumbers) {
    // Versions compare part by part as numbers, so 1.10 is above 1.9 and 10.1 above 9.xx, and 1 is
    // below 1.01. A null version compares equal to 0.
    EXPECT_EQ(uiVersionCompare("1.00", "1.00"), 0);
    EXPECT_LT(uiVersionCompare("0.99", "1.00"), 0);
    EXPECT_GT(uiVersionCompare("10.1", "9.xx"), 0);  // not as text
    EXPECT_GT(uiVersionCompare("1.10", "1.9"), 0);
    EXPECT_LT(uiVersionCompare("1", "1.01"), 0);
    EXPECT_EQ(uiVersionCompare(nullptr, "0"), 0);
}

// A display daemon played by the test: listens at 6400 + number on the
// loopback, takes one connection and runs the script of answers: each
// step waits for a line that starts with the given text (empty: none) and
// then writes its answer bytes.
class FakeDaemon {
public:
    // Holds the display number found, or -1 when no port from 6400+2100 to 6400+2399 could be
    // bound and listened on.
    int number = -1;
    int listener = -1;
    std::vector<std::string> received;

    FakeDaemon() {
        // Tries numbers until a port binds. SO_REUSEADDR lets a port left in TIME_WAIT by an
        // earlier run be bound again.
        for (int n = 2100; n < 2400 && number < 0; n++) {
            listener = socket(AF_INET, SOCK_STREAM, 0);
            int one = 1;
            setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(6400 + n));
            if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                listen(listener, 5) == 0)
                number = n;
            else
                close(listener);
        }
    }

    struct Step {
        std::string waitFor;
        std::string answer;
    };

    // Serves in a thread; the lines it read go to received.
    std::thread serve(std::vector<Step> steps) {
        // steps is captured by value because the thread outlives the call. received is filled by
        // this thread and read only after join.
        return std::thread([this, steps] {
            int fd = accept(listener, nullptr, nullptr);
            std::string pending;
            // Returns the next line from pending and reads more as needed. It gives up after 3 s
            // without data or at end of input, so a silent runner cannot hang the test.
            auto nextLine = [&](std::string& line) {
                for (;;) {
                    size_t nl = pending.find('\n');
                    if (nl != std::string::npos) {
                        line = pending.substr(0, nl);
                        pending.erase(0, nl + 1);
                        received.push_back(line);
                        return true;
                    }
                    pollfd p{fd, POLLIN, 0};
                    if (poll(&p, 1, 3000) <= 0)
                        return false;
                    char buf[4096];
                    ssize_t n = read(fd, buf, sizeof buf);
                    if (n <= 0)
                        return false;
                    pending.append(buf, static_cast<size_t>(n));
                }
            };
            for (const Step& s : steps) {
                std::string line;
                // Lines that do not start with waitFor are skipped. If the link ends first, the
                // step's answer is still written.
                while (!s.waitFor.empty() && nextLine(line) && line.rfind(s.waitFor, 0) != 0) {
                }
                if (!s.answer.empty())
                    (void)!write(fd, s.answer.data(), s.answer.size());
            }
            std::string line;
            // After the script, lines are still collected until the runner closes the link or
            // stays quiet for 3 s.
            while (nextLine(line)) {
            }
            close(fd);
        });
    }
};

TEST(Connect, GreetingThenAnnouncements) {
    FakeDaemon d;
    ASSERT_GE(d.number, 0);
    ChildResult r = runChild([&] {
        startRunner("gui.color = \"blue sky\"\n");
        setenv("TOVSERVER", ("127.0.0.1:" + std::to_string(d.number)).c_str(), 1);
        // An answer during the greeting is ignored; one after it is read.
        std::thread t = d.serve({{"GuiConnect", "key F1\nserver tovX11d 10.01\nok\n"},
                                 {"Retrieve", "retrieve 1.00\n"},
                                 {"TaskOpen", "key F2\n"}});
        // uiConnect sends GuiConnect, checks the server version and the script version returned by
        // Retrieve, then sends configuration, screen size, each gui resource without its prefix,
        // and TaskOpen.
        int rc = Ui::uiConnect();
        // On success the mode is 1 and this process owns the socket, so signals for it come here.
        std::printf("rc %d mode %d owner %d\n", rc, Ui::uiWindowMode,
                    fcntl(ifFdIn, F_GETOWN) == getpid());
        Ui::flushinterface();
        // key F1 came during the greeting and was dropped, and F2, sent after TaskOpen, is the
        // first answer read.
        int code = ifRead(0);
        std::printf("%d %s\n", code, Ui::uiAnswerValue);
        // exitGui sends TaskClose, the last line the daemon receives.
        Ui::exitGui();
        t.join();
        for (const std::string& line : d.received)
            std::printf("> %s\n", line.c_str());
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "rc 0 mode 1 owner 1\n"
              "0 F2\n"
              "> GuiConnect 4711 4711 prog \"tester\"\n"
              "> Retrieve 4711 tovScriptVersion\n"
              "> GuiConfig 4711 " +
                  stage + " " + stage +
                  "/etc\n"
                  "> ScreenSize 25 80\n"
                  "> TaskConfigure 4711 \"color\" \"blue sky\"\n"
                  "> TaskOpen 4711 4711 prog\n"
                  "> TaskClose 4711\n");
}

TEST(Connect, VersionsAndFailures) {
    struct Case {
        const char* what;
        std::vector<FakeDaemon::Step> steps;
        int rc;
        const char* err;
    };
    const Case cases[] = {
        {"older daemon",
         {{"GuiConnect", "server tovX11d 0.99\n"}},
         -1404,
         "Found version: <tovX11d 0.99>\nNeed version :  1.00.xx\n"},
        {"server answer without a version is not checked",
         {{"GuiConnect", "server tovX11d\nok\n"}, {"Retrieve", "retrieve 1.00\n"}},
         0,
         ""},
        {"other script version",
         {{"GuiConnect", "ok\n"}, {"Retrieve", "retrieve 2.00\n"}},
         -1403,
         "Found version: <2.00>\nNeed version :  1.00.xx\n"},
        {"no script version",
         {{"GuiConnect", "ok\n"}, {"Retrieve", "error none\n"}},
         -1403,
         "Found version: <>\nNeed version :  1.00.xx\n"},
        {"silent daemon", {{"GuiConnect", ""}}, -1402, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDaemon d;
        ASSERT_GE(d.number, 0);
        ChildResult r = runChild([&] {
            startRunner();
            // A short handshake time lets the silent daemon fail quickly with -1402.
            guiHandshakeMs = 300;
            setenv("TOVSERVER", ("127.0.0.1:" + std::to_string(d.number)).c_str(), 1);
            std::thread t = d.serve(c.steps);
            int rc = Ui::uiConnect();
            // uiWindowMode and ifConnected are 1 on success and 0 in every failing case.
            std::printf("%d %d %d\n", rc, Ui::uiWindowMode, ifConnected);
            std::fflush(stdout);
            // Shutting the socket down ends the daemon thread's reading so join does not wait 3 s.
            // _Exit ends the child without running exit handlers.
            shutdown(ifFdIn, SHUT_RDWR);
            t.join();
            std::_Exit(0);
        });
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, std::to_string(c.rc) + (c.rc ? " 0 0\n" : " 1 1\n"));
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Connect, InitAnswerGetsTheScript) {
    FakeDaemon d;
    ASSERT_GE(d.number, 0);
    std::string dir = makeTempDir("init");
    ASSERT_EQ(mkdir((dir + "/etc").c_str(), 0700), 0);
    // The comment line is dropped, and each top-level command is sent as one line with its
    // newlines turned into ';'.
    writeFile(dir + "/etc/fe.tcl", "# front end\nproc a {} {\n    return 1\n}\nset b 2\n");
    ChildResult r = runChild([&] {
        startRunner("tovrun.scriptName = \"fe.tcl\"\n");
        // The top directory now comes from this variable, so the script is found under dir/etc,
        // and initInterface is called again to pick up that directory.
        setenv("TOV_CONNECT_TEST_TOP", dir.c_str(), 1);
        File::setTopDir("TOV_CONNECT_TEST_TOP", "/none");
        initInterface("quant.res");
        setenv("TOVSERVER", ("localhost:" + std::to_string(d.number)).c_str(), 1);
        std::thread t = d.serve({{"GuiConnect", "init\n"}, {"Retrieve", "retrieve 1.00\n"}});
        std::printf("%d\n", Ui::uiConnect());
        std::fflush(stdout);
        shutdown(ifFdIn, SHUT_RDWR);
        t.join();
        // received[0] is the GuiConnect line, and the next two are the script's commands.
        for (size_t i = 1; i < 3 && i < d.received.size(); i++)
            std::printf("> %s\n", d.received[i].c_str());
        std::fflush(stdout);
        std::_Exit(0);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0\n> proc a {} {;    return 1;}\n> set b 2;\n");
}

TEST(Connect, ScriptMissingOnInit) {
    FakeDaemon d;
    ASSERT_GE(d.number, 0);
    ChildResult r = runChild([&] {
        startRunner("tovrun.scriptName = \"no-such.tcl\"\n");
        initInterface("quant.res");
        setenv("TOVSERVER", ("127.0.0.1:" + std::to_string(d.number)).c_str(), 1);
        // With no script file, the init answer makes uiConnect return -1406. The thread is
        // detached because the daemon keeps waiting for lines.
        std::thread t = d.serve({{"GuiConnect", "init\n"}});
        std::printf("%d\n", Ui::uiConnect());
        std::fflush(stdout);
        t.detach();
        std::_Exit(0);
    });
    EXPECT_EQ(r.out, "-1406\n");
}

// A display number whose port this process holds bound but not listening:
// a connection to it is refused, whatever else runs on the machine.
static int refusingNumber(int& fd) {
    for (int n = 2400; n < 2700; n++) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(6400 + n));
        // The port is bound but not listening, so connects to it are refused. fd stays open until
        // the caller closes it once the child is done.
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return n;
        close(fd);
    }
    return -1;
}

TEST(Connect, NamedServerThatDoesNotAnswer) {
    std::string dir = makeTempDir("srv");
    std::string marker = dir + "/started";
    int held = -1;
    int n = refusingNumber(held);
    ASSERT_GE(n, 0);
    const std::string refusing = "127.0.0.1:" + std::to_string(n);
    const std::string unknown = "nohost.invalid:" + std::to_string(n);
    ChildResult r = runChild([&] {
        // The server command would create the marker file, which must not appear because no daemon
        // is ever started for a named TOVSERVER.
        startRunner("tovrun.server.cmd = \"touch " + marker + " ;\"\n");
        // No daemon is ever started for a named server. 6400 + 59135 is
        // the last port.
        for (const std::string& server :
             {refusing, unknown, std::string("127.0.0.1"), std::string(":3"),
              std::string("127.0.0.1:59136"), std::string("127.0.0.1:-1")}) {
            setenv("TOVSERVER", server.c_str(), 1);
            // Each name gives -1: a refused port, an unknown host, no number, no host, a port past
            // 65535 and a negative number.
            std::printf("%d\n", socketOpen());
        }
        setenv("TOVSERVER", refusing.c_str(), 1);
        // guiConnect returns -1400 on its first failure, and each of the two calls adds one
        // connect line to stderr.
        std::printf("%d\n", guiConnect());
        std::fflush(stdout);
        guiConnect();  // the second failure stops the program
    });
    close(held);
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "-1\n-1\n-1\n-1\n-1\n-1\n-1400\n");
    // Only the attempts that were made are reported: a malformed name is
    // not tried.
    const std::string num = std::to_string(n);
    EXPECT_EQ(
        r.err.find("connect:127.0.0.1:6400:" + num + "\ngethostbyname:nohost.invalid:6400:" + num +
                   "\nconnect:127.0.0.1:6400:" + num + "\nconnect:127.0.0.1:6400:" + num + "\n"),
        0u)
        << r.err;
    EXPECT_NE(r.err.find("FORMS statement error number -1400."), std::string::npos) << r.err;
    EXPECT_FALSE(File::exists(marker.c_str()));
}

TEST(Connect, LocalDaemonIsStartedOnceThenTriedAgain) {
    int held = -1;
    int n = refusingNumber(held);
    ASSERT_GE(n, 0);
    std::string dir = makeTempDir("start");
    std::string log = dir + "/args";
    // The fake daemon only appends its arguments to the log, so the retry still fails. The blank
    // in its path tests how the command is quoted.
    writeFile(dir + "/fake daemon", "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + log + "'\n");
    chmod((dir + "/fake daemon").c_str(), 0755);
    ChildResult r = runChild([&] {
        // DISPLAY is the second item of the list of number n.
        startRunner("tovrun.server.cmd = \"'" + dir + "/fake daemon' -A\"\n" +
                    "tovrun.server.number = \"3000\"\n" + "tovrun.server." + std::to_string(n) +
                    " = \"far:5,near:77\"\n" + "tovrun.scriptName = \"it's.tcl\"\n");
        initInterface("quant.res");
        setenv("DISPLAY", "near:77", 1);
        // The daemon is started once with -n set to n, not to tovrun.server.number, and -f set to
        // the script under the resource directory. The connection is then tried again and fails.
        std::printf("%d\n", socketOpen());
    });
    close(held);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "-1\n");
    // Only the last attempt is reported.
    EXPECT_EQ(r.err, "connect:localhost:6400:" + std::to_string(n) + "\n");
    // The apostrophe in the script name reaches the daemon intact.
    EXPECT_EQ(readFile(log), "-A|-n|" + std::to_string(n) + "|-f|" + stage + "/etc/it's.tcl|");
}

TEST(Connect, StandardStreamsAndGoodbyeAfterAFailure) {
    ChildResult r = runChild([&] {
        startRunner();
        Ui::initGui("2");
        Ui::taskId = Ui::windowId = 4711;
        int sv[2];
        // With initGui("2") the runner talks over standard input and output, here both one end of
        // a socket pair. The greeting then sends no GuiConnect or Retrieve.
        socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
        dup2(sv[0], STDIN_FILENO);
        dup2(sv[0], STDOUT_FILENO);
        int rc = Ui::uiConnect();
        Ui::flushinterface();
        char buf[4096];
        ssize_t n = read(sv[1], buf, sizeof buf);
        std::fprintf(stderr, "%d [%.*s]\n", rc, static_cast<int>(n), buf);
        // A send that fails: from then on the goodbye is "set dummy 0".
        guiFail(-1401);
        Ui::exitGui();
        n = read(sv[1], buf, sizeof buf);
        // After the goodbye ifConnected is 0.
        std::fprintf(stderr, "[%.*s] %d\n", static_cast<int>(n), buf, ifConnected);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "0 [GuiConfig 4711 " + stage + " " + stage +
                         "/etc\nScreenSize 25 80\nTaskOpen 4711 4711 prog\n]\n"
                         "[set dummy 0\n] 0\n");
}
