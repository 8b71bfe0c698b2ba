// The message compiler: message sources to compiled message files (.cmg)
// and back.
//
// Source: a line starting with "#" is a comment (also inside a text); a
// line starting with "." is a directive and ends the open message:
// ".include NAME" reads NAME here, any other ".N" opens message N (0 or no
// number opens none). Other lines, with their newlines, make the open
// message's text. End of file (also of an included file) ends it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Includes nest at most this deep.
constexpr int MSGC_MAX_INCLUDE_DEPTH = 16;
// Largest source file read (a regular file: a FIFO or device is refused).
constexpr long long MSGC_MAX_SOURCE = 256LL << 20;

struct MsgcMessage {
    int16_t number;
    std::string text;
};

// Messages in source order, read from a source and its includes.
struct MsgcSource {
    std::vector<MsgcMessage> messages;
    std::string error;  // why reading failed
};

// Reads path and its includes; false with source.error set on failure.
bool msgcRead(const char* path, MsgcSource& source);
// The compiled file: index sorted by number (stable), texts in source
// order. Duplicate numbers are written to warnings, one line each.
std::string msgcCompile(const MsgcSource& source, std::string& warnings);
// Writes the source form of a compiled file to out, in the order of the
// texts and each entry with its own text, so that it compiles back into an
// equal file: 0, or -1 when the file cannot be opened or read, or out
// cannot be written (error set).
int msgcDecompile(const char* path, FILE* out, std::string& error);
