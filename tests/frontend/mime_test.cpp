// Multipart blocks walked in place: parts in order, the data's exact
// bytes, and blocks that end early or are malformed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/mime.h"

// One part as the walk reports it; equality compares name and bytes, so EXPECT_EQ on two vectors
// compares the parts one by one in order.
struct Part {
    std::string name;
    std::string data;
    bool operator==(const Part& o) const { return name == o.name && data == o.data; }
};

// Lets gtest print a failing vector; the data goes through PrintToString so that CR, NUL and high
// bytes appear escaped rather than raw.
static std::ostream& operator<<(std::ostream& os, const Part& p) {
    return os << "{" << p.name << ", " << ::testing::PrintToString(p.data) << "}";
}

// Collects every part getNextContent yields until it returns null. A null name is stored as
// "<null>" so that it stays distinct from an empty name.
static std::vector<Part> walk(std::string block) {
    std::vector<Part> parts;
    // The block is walked inside a larger buffer: nothing past its end
    // may be read or written.
    std::string buffer = block + "\r\nGUARD";
    // Mime is given only the block's own length, so the guard bytes lie just past the end it may
    // touch.
    Mime m(buffer.data(), block.size());
    while (m.getNextContent())
        parts.push_back({m.name ? m.name : "<null>", std::string(m.data, m.length)});
    // Fails if walking wrote a terminator or anything else past the block's last byte.
    EXPECT_EQ(buffer.substr(block.size()), "\r\nGUARD");
    return parts;
}

// Builds one part: the disposition header, a fixed content type, the blank line, the data, then
// CRLF and the boundary. The caller adds "\r\n" to continue with another part or "--\r\n" to close
// the block.
static std::string part(const std::string& disposition, const std::string& data,
                        const std::string& boundary = "--xyz") {
    return "Content-Disposition: " + disposition + "\r\nContent-Type: text/plain\r\n\r\n" + data +
           "\r\n" + boundary;
}

TEST(Mime, PartsInOrderWithTheirBytes) {
    using V = std::vector<Part>;
    // The second part's data is empty, so the blank line after its headers is followed at once by
    // the separator.
    std::string two = "--xyz\r\n" + part("form-data; name=\"fname\"", "hello\r\nworld") + "\r\n" +
                      part("form-data; name=\"bF1\"", "") + "--\r\n";
    EXPECT_EQ(walk(two), (V{{"fname", "hello\r\nworld"}, {"bF1", ""}}));
    // Data that ends with a carriage return keeps it; binary bytes stay.
    std::string cr =
        "--xyz\r\n" + part("form-data; name=\"a\"", std::string("x\r\0\xff", 4)) + "--\r\n";
    EXPECT_EQ(walk(cr), (V{{"a", std::string("x\r\0\xff", 4)}}));
    // Other items, other headers and text before the first part.
    std::string items = "B\r\n" +
                        part("attachment; filename=\"n.txt\"; name=\"fdoc\"; size=3", "abc", "B") +
                        "\r\n";
    // The first line, "B" without dashes, is taken as the boundary; the name is found between
    // filename and size.
    EXPECT_EQ(walk(items), (V{{"fdoc", "abc"}}));
}

TEST(Mime, BlocksThatEndEarly) {
    using V = std::vector<Part>;
    struct Case {
        const char* what;
        std::string block;
        V parts;
    };
    // Each block lacks some piece a part needs; parts complete before the defect are still
    // returned, as the last case shows.
    const Case cases[] = {
        {"empty", "", V{}},
        {"boundary only", "--xyz\r\n", V{}},
        {"no line end at all", "--xyz", V{}},
        {"no Content-Disposition before the end",
         "--xyz\r\nContent-Type: text/plain\r\n\r\ndata\r\n--xyz--\r\n", V{}},
        {"header case matters",
         "--xyz\r\ncontent-disposition: form-data; name=\"a\"\r\n\r\nd\r\n--xyz", V{}},
        {"no empty line after the headers",
         "--xyz\r\nContent-Disposition: form-data; name=\"a\"\r\nX: y\r\n", V{}},
        {"no separator after the data",
         "--xyz\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\ndata without end", V{}},
        {"second part cut",
         "--xyz\r\n" + part("form-data; name=\"a\"", "1") + "\r\n" +
             "Content-Disposition: form-data; name=\"b\"\r\n\r\n2",
         V{{"a", "1"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(walk(c.block), c.parts) << c.what;
}

TEST(Mime, NamesOfEveryShape) {
    using V = std::vector<Part>;
    struct Case {
        const char* disposition;
        const char* name;
    };
    // A lone quote after name= stays as the name, a name in names= is not taken, and a part with
    // no name is still returned, with a null name.
    const Case cases[] = {
        {"form-data; name=\"quoted\"", "quoted"},
        {"form-data; name=\"\"", ""},
        {"form-data; name=", ""},
        {"form-data; name=\"", "\""},
        {"form-data; name=plain", "plain"},
        {"form-data;name=\"tight\"", "tight"},
        {"form-data; filename=\"f\"", "<null>"},
        {"form-data; names=\"x\"; name=\"second\"", "second"},
        {"", "<null>"},
    };
    for (const Case& c : cases) {
        // The boundary is "--b" here, so the separator after each part's data is "\r\n--b".
        std::string block = "--b\r\n" + part(c.disposition, "v", "--b") + "--\r\n";
        EXPECT_EQ(walk(block), (V{{c.name, "v"}})) << c.disposition;
    }
}

TEST(Mime, LongBoundaries) {
    using V = std::vector<Part>;
    // The separator holds CR, LF, the boundary and a NUL in 256 bytes.
    for (size_t len : {1u, 253u, 254u, 4000u}) {
        std::string b(len, 'q');
        std::string block = b + "\r\n" + part("form-data; name=\"a\"", "v", b) + "--\r\n";
        // The separator needs CR, LF, the boundary and a NUL: 2 + 253 + 1 = 256 bytes still fit,
        // while 254 needs 257, so that block yields no part at all.
        V want = len <= 253 ? V{{"a", "v"}} : V{};
        EXPECT_EQ(walk(block), want) << len;
    }
}

TEST(Mime, LinesAdvanceOverCrLfOnly) {
    // A bare "\n" does not end a line, so "two\nstill two" is read as one line.
    std::string block = "one\r\ntwo\nstill two\r\n\r\nlast";
    Mime m(block.data(), block.size());  // reads "one" as the boundary
    // mimeRead returns 1 for each CRLF-ended line; "last" has no CRLF, so the third call returns 0
    // and leaves no current line.
    ASSERT_EQ(m.mimeRead(), 1);
    EXPECT_STREQ(m.currentLine(), "two\nstill two");
    ASSERT_EQ(m.mimeRead(), 1);
    EXPECT_STREQ(m.currentLine(), "");
    EXPECT_EQ(m.mimeRead(), 0);
    EXPECT_EQ(m.currentLine(), nullptr);
    // A null buffer yields no content even with a nonzero length.
    Mime none(nullptr, 10);
    EXPECT_EQ(none.getNextContent(), nullptr);
}
