// Answers of the front end: words and values, the queue kept while the
// runner waits for a retrieved value, bounded lines, time-outs, the end of
// the connection, and multipart blocks read from the link.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/msg.h"
#include "frontend/answer.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"
#include "runtime/signals.h"
#include "tests/frontend/peer.h"
#include "tests/lib/child.h"
#include "tests/lib/procwait.h"

// Each test gets a fresh Peer. The runner reads answers from its end of the link while the test
// writes them with answer and reads the runner's requests with sent.
class Answers : public ::testing::Test {
protected:
    Peer peer;
    void SetUp() override { peer.open(); }
    void TearDown() override { peer.close(); }

    // uiAnswerValue is the text after the answer word, or null when the answer had no text.
    std::string value() const { return Ui::uiAnswerValue ? Ui::uiAnswerValue : "<null>"; }
};

TEST_F(Answers, WordsAndValues) {
    struct Case {
        const char* line;
        UiAnswer code;
        const char* value;
    };
    const Case cases[] = {
        {"key F1", UiAnswer::Key, "F1"},
        {"nextoption 3", UiAnswer::NextOption, "3"},
        {"nextfield f_name_3_12 5", UiAnswer::NextField, "f_name_3_12 5"},
        {"menuenter 2", UiAnswer::MenuEnter, "2"},
        {"arraygoto 7", UiAnswer::ArrayGoto, "7"},
        {"buffer 3 abc", UiAnswer::Buffer, "3 abc"},
        {"interrupt", UiAnswer::Interrupt, "<null>"},
        {"redraw", UiAnswer::Redraw, "<null>"},
        {"clientEdit f x y", UiAnswer::ClientEdit, "f x y"},
        {"mime 0", UiAnswer::Mime, "0"},
        {"ok", UiAnswer::Ok, "<null>"},
        {"init", UiAnswer::Init, "<null>"},
        {"server tovX11d 1.00", UiAnswer::Server, "tovX11d 1.00"},
        {"version 2", UiAnswer::Version, "2"},
        {"error no such variable", UiAnswer::Error, "no such variable"},
        {"retrieve ", UiAnswer::Retrieve, ""},
        {"Key F1", UiAnswer::Unknown, "F1"},
        {"", UiAnswer::Unknown, "<null>"},
    };
    // All the answers go in one write, so ifRead must split them line by line from a single
    // buffer.
    std::string all;
    for (const Case& c : cases)
        all += std::string(c.line) + "\n";
    peer.answer(all);
    for (const Case& c : cases) {
        // The first word is matched with its case, so 'Key F1' is Unknown, yet its value is still
        // set. An empty line is Unknown with no value.
        EXPECT_EQ(ifRead(0), static_cast<int>(c.code)) << c.line;
        EXPECT_EQ(value(), c.value) << c.line;
        if (c.code != UiAnswer::Unknown) {
            // uiAnswerWord and uiAnswerCode are inverses for each known code in the table.
            EXPECT_EQ(uiAnswerCode(uiAnswerWord(c.code)), c.code);
        }
    }
    // With nothing left on the link, ifRead(2) returns 0.
    EXPECT_EQ(ifRead(2), 0);
}

TEST_F(Answers, RetrieveQueuesOtherAnswersAndDropsInterrupts) {
    peer.answer("key F1\ninterrupt\nnextoption 4\nretrieve 1.00 beta\nkey Return\n");
    // retrieve sends a Retrieve request and waits for the retrieve answer. Answers that come
    // before it are queued for later reads, except the interrupt, which is dropped.
    EXPECT_STREQ(Ui::retrieve("tovScriptVersion"), "1.00 beta");
    EXPECT_EQ(peer.sent(), "Retrieve 4711 tovScriptVersion\n");
    // The queued answers come back first, each with its own value.
    EXPECT_EQ(ifRead(0), static_cast<int>(UiAnswer::Key));
    EXPECT_EQ(value(), "F1");
    EXPECT_EQ(ifRead(0), static_cast<int>(UiAnswer::NextOption));
    EXPECT_EQ(value(), "4");
    EXPECT_EQ(ifRead(0), static_cast<int>(UiAnswer::Key));
    EXPECT_EQ(value(), "Return");
    // An error answer gives an empty text.
    peer.answer("error no variable\n");
    EXPECT_STREQ(Ui::retrieve("nothing"), "");
}

TEST_F(Answers, LinesArriveInPiecesAndTooLongOnesAreDropped) {
    // Each piece comes when the reader has taken the one before and waits.
    pid_t reader = gettid();
    // Holds the writer until the link has no unread bytes and the reader thread is blocked in
    // poll, so each piece is sure to come as a separate read.
    auto waiting = [&] {
        waitUntil([&] {
            int unread = -1;
            return ioctl(peer.runnerEnd, FIONREAD, &unread) == 0 && unread == 0 &&
                   blockedIn(reader, sysPolls);
        });
    };
    std::thread writer([&] {
        peer.answer("ke");
        waiting();
        peer.answer("y F");
        waiting();
        // This line is longer than answerLineMax and goes on in the next write. All of it up to
        // its newline is dropped, so the next answer read is ok.
        peer.answer("2\n" + std::string(answerLineMax + 10, 'x'));
        peer.answer("still the long line\nok\n");
    });
    EXPECT_EQ(ifRead(0), static_cast<int>(UiAnswer::Key));
    EXPECT_EQ(value(), "F2");
    EXPECT_EQ(ifRead(0), static_cast<int>(UiAnswer::Ok));
    writer.join();
}

// Runs in a child because the second failure ends the program. A 100 ms time-out with nothing sent
// makes ifRead return -1402. After the peer end is closed, the next failure prints the -1402
// message and exits with 255.
TEST(AnswersEnd, TimeOutAndEndOfInput) {
    ChildResult r = runChild([&] {
        msgInit((std::string(TOV_STAGE_DIR) + "/msg/tovrts.cmg").c_str());
        Peer peer;  // the child's own: it alone holds the other end
        peer.open();
        ifSetReadTimeout(100);
        std::printf("%d\n", ifRead(0));
        ifSetReadTimeout(-1);
        std::fflush(stdout);
        ::close(peer.peerEnd);
        ifRead(0);  // the second failure stops the program
        std::printf("not reached\n");
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "-1402\n");
    EXPECT_NE(r.err.find("FORMS statement error number -1402."), std::string::npos) << r.err;
}

// SIGALRM without SA_RESTART breaks the wait, and ifRead returns 5 instead of failing or waiting
// on.
TEST_F(Answers, SignalBreaksTheReadAsAnInterrupt) {
    ChildResult r = runChild([&] {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = [](int) {};
        sigaction(SIGALRM, &sa, nullptr);  // no SA_RESTART
        ualarm(50000, 0);
        std::printf("%d\n", ifRead(0));
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "5\n");
}

// A stop signal (here the daemon's out-of-band interrupt, not deferred)
// that came before the runner began to wait: no signal will break the wait
// any more, yet the read acts on it instead of waiting for an answer that
// may never come. The alarm ends a read that waits.
TEST(AnswersSignals, StopThatCameBeforeTheWaitEndsTheProgram) {
    // raise delivers SIGURG to the handler set by sigDefault before ifRead starts. Exit status 1
    // with nothing printed shows that ifRead acted on it rather than waiting.
    ChildResult r = runChild([] {
        Peer peer;
        peer.open();
        sigDefault();
        raise(SIGURG);
        signal(SIGALRM, SIG_DFL);
        alarm(5);
        std::printf("%d\n", ifRead(0));
    });
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "");
}

// With gui set and no connection opened, ifRead ends the program with -1410 and status 255.
TEST(AnswersUnconnected, ReadingStopsTheProgram) {
    ChildResult r = runChild([] {
        msgInit((std::string(TOV_STAGE_DIR) + "/msg/tovrts.cmg").c_str());
        Ui::gui = 1;
        ifRead(0);
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("FORMS statement error number -1410."), std::string::npos) << r.err;
}

// --- multipart blocks ------------------------------------------------------------------

struct Delivered {
    std::vector<std::string> items;
};

// Records the key and returns 0 for none, otherwise 3000 plus the key's length, so F1 gives 3002.
static int button(void* ctx, const char* key) {
    static_cast<Delivered*>(ctx)->items.push_back(std::string("button ") + key);
    return std::strcmp(key, "none") == 0 ? 0 : 3000 + static_cast<int>(std::strlen(key));
}

// The data handed over must carry a NUL one past len, even when the data holds NUL bytes itself.
static void field(void* ctx, const char* name, const char* data, size_t len) {
    EXPECT_EQ(data[len], '\0');
    static_cast<Delivered*>(ctx)->items.push_back(std::string("field ") + name + "=" +
                                                  std::string(data, len));
}

// Builds a multipart body with boundary B. Each part is a form-data header, a blank line, the data
// and a boundary line, and the last boundary ends with --.
static std::string block(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string b = "--B\r\n";
    for (const auto& [name, data] : parts)
        b += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + data + "\r\n--B";
    return b + "--\r\n";
}

TEST_F(Answers, MultipartBlockFollowsItsAnswer) {
    // A name starting with f is delivered as a field and one starting with b as a button, without
    // that letter. x has neither letter and arrives as a field with an empty name.
    std::string b = block({{"fcity", "Basel\nline 2"},
                           {"bF1", ""},
                           {"x", ""},
                           {"bnone", ""},
                           {"fnote", std::string("\0\r\n", 3)}});
    peer.answer("mime " + std::to_string(b.size()) + "\n" + b + "key F9\n");
    ASSERT_EQ(ifRead(0), static_cast<int>(UiAnswer::Mime));
    Delivered d;
    MimeTarget t{&d, button, field};
    // readMime reads exactly the count given in the mime answer. The 3002 from button F1 is kept
    // even though button none, which comes later, returned 0.
    EXPECT_EQ(readMime(std::strtol(Ui::uiAnswerValue, nullptr, 10), t), 3002);
    EXPECT_EQ(d.items, (std::vector<std::string>{"field city=Basel\nline 2", "button F1",
                                                 "field =", "button none",
                                                 std::string("field note=\0\r\n", 14)}));
    // The next answer starts right after the block.
    EXPECT_EQ(ifRead(0), static_cast<int>(UiAnswer::Key));
    EXPECT_EQ(value(), "F9");
    // A negative count reads nothing and returns 0.
    EXPECT_EQ(readMime(-1, t), 0);
}

// The peer closes before the count is reached. readMime returns -1402 and the program goes on,
// ending with status 0.
TEST(AnswersEnd, MultipartBlockCutShort) {
    ChildResult r = runChild([&] {
        msgInit((std::string(TOV_STAGE_DIR) + "/msg/tovrts.cmg").c_str());
        Peer peer;
        peer.open();
        peer.answer("--B\r\nContent-Disp");
        ::close(peer.peerEnd);
        MimeTarget t{nullptr, nullptr, nullptr};
        std::printf("%d\n", readMime(500, t));
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "-1402\n");
}

TEST(AnswersEnd, MultipartCountAboveTheLimitIsRefused) {
    // A count above the limit is a broken front end: the read error, no
    // byte read by the count, the block's own lines dropped (values that
    // look like answers included), the answers after it kept.
    const std::string tk =
        "tovBoundary7\r\nContent-Disposition: form-data; name=\"fa\"\r\n\r\n"
        "key F1\r\ntovBoundary7\r\n--\r\n";
    struct Case {
        const char* what;
        std::string count, follows;
    } cases[] = {
        {"the front-end script's block", "99999999999", tk + "key F9\n"},
        {"a block closed by its boundary and --", "99999999999",
         block({{"fcity", "key F2"}, {"bF1", ""}}) + "key F9\n"},
        {"no block at all", "67108865", "key F9\n"},
    };
    // Each case runs in its own child, and even 67108865 is refused with -1402. The next ifRead
    // skips the block's lines and returns the key F9 after them.
    for (const Case& c : cases) {
        ChildResult r = runChild([&] {
            msgInit((std::string(TOV_STAGE_DIR) + "/msg/tovrts.cmg").c_str());
            Peer peer;
            peer.open();
            peer.answer("mime " + c.count + "\n" + c.follows);
            ifRead(0);
            MimeTarget t{nullptr, button, field};
            std::printf("%d", readMime(std::strtol(Ui::uiAnswerValue, nullptr, 10), t));
            int code = ifRead(0);
            std::printf(" %d %s\n", code, Ui::uiAnswerValue ? Ui::uiAnswerValue : "-");
        });
        EXPECT_EQ(r.code, 0) << c.what << r.err;
        EXPECT_EQ(r.out, "-1402 " + std::to_string(static_cast<int>(UiAnswer::Key)) + " F9\n")
            << c.what;
    }
}

// mimeWriteFile replaces the whole file, so the older, longer content leaves no tail. NUL and 0xff
// bytes are written as given, and a missing directory gives -1.
TEST(MimeFile, WritesTheBytesOfALargeObjectField) {
    std::string dir = makeTempDir("mime");
    std::string path = dir + "/blob";
    writeFile(path, "an older and longer content");
    std::string bytes("\0\x01\xff text", 8);
    EXPECT_EQ(mimeWriteFile(path.c_str(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_EQ(mimeWriteFile((dir + "/no/such/dir").c_str(), "x", 1), -1);
}
