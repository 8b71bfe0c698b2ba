/*
 * Splits a multipart block into its parts in place, writing NUL bytes into it as it goes. The
 * constructor reads the first line and turns it into a separator made of a carriage return, a line
 * feed and the boundary. mimeRead cuts one line at a time and moves the shared read position.
 * getNextContent uses that position to skip to the part's Content-Disposition line, then past the
 * empty line, then searches for the separator to end the data.
 */
#include "frontend/mime.h"

#include <cstring>

Mime::Mime(char* b, size_t n) : block(b), size(b ? n : 0) {
    separator[0] = '\0';
    if (!mimeRead())
        return;
    size_t len = std::strlen(line);
    // The separator needs room for the carriage return, the line feed, the boundary and a NUL. A
    // 254-byte boundary needs 257 bytes and is refused, so sepLen stays 0.
    if (len + 3 > separatorMax)
        return;  // no separator: no part is found
    separator[0] = '\r';
    separator[1] = '\n';
    std::memcpy(separator + 2, line, len + 1);
    sepLen = len + 2;
}

int Mime::mimeRead() {
    // Stopping at i + 1 < size keeps the pair check from reading past the block's end.
    for (size_t i = pos; i + 1 < size; i++) {
        if (block[i] == '\r' && block[i + 1] == '\n') {
            block[i] = '\0';
            block[i + 1] = '\0';
            line = block + pos;
            pos = i + 2;
            return 1;
        }
    }
    line = nullptr;
    return 0;
}

// The value of the item "name" of a Content-Disposition line (the text
// after its colon); its closing quote becomes the name's end.
static const char* dispositionName(char* items) {
    char* p = items;
    while (*p) {
        while (*p == ';' || *p == ' ')
            p++;
        char* item = p;
        while (*p && *p != ';' && *p != ' ')
            p++;
        char* end = p;
        if (*p)
            *p++ = '\0';
        char* eq = std::strchr(item, '=');
        // Only an item of exactly four letters before "=" matches, so "filename=" is skipped.
        if (!eq || eq - item != 4 || std::strncmp(item, "name", 4) != 0)
            continue;
        char* value = eq + 1;
        size_t len = static_cast<size_t>(end - value);
        if (len >= 2 && value[0] == '"' && value[len - 1] == '"') {
            value[len - 1] = '\0';
            return value + 1;
        }
        return value;
    }
    return nullptr;
}

Mime* Mime::getNextContent() {
    name = nullptr;
    data = nullptr;
    length = 0;
    if (sepLen == 0)
        return nullptr;
    static const char header[] = "Content-Disposition";
    for (;;) {
        if (!mimeRead())
            return nullptr;
        const char* colon = std::strchr(line, ':');
        if (colon && colon - line == sizeof header - 1 &&
            std::strncmp(line, header, sizeof header - 1) == 0)
            break;
    }
    // sizeof header counts the NUL, so this skips the header name and its colon.
    name = dispositionName(line + sizeof header);
    do {
        if (!mimeRead())
            return nullptr;
    } while (*line != '\0');
    void* found = memmem(block + pos, size - pos, separator, sepLen);
    if (!found)
        return nullptr;
    size_t at = static_cast<size_t>(static_cast<char*>(found) - block);
    data = block + pos;
    length = at - pos;
    block[at] = '\0';
    // The next line read begins with the rest of the boundary line, which is never a
    // Content-Disposition header.
    pos = at + sepLen;
    return this;
}
