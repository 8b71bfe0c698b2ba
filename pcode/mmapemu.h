// A stand-in for mmap on platforms that have none: the bytes of a file
// read into a block of their own, private and writable as a private
// mapping would be. It has its own name and never replaces the C
// library's mmap; a port without mmap routes the file mapping to it.
#pragma once

#include <sys/types.h>
#include <cstddef>

// Reads length bytes of the file at offset into a new block. address,
// protection and flags are not used. MAP_FAILED (errno set) when the block
// cannot be allocated, a read fails or the file ends before length bytes;
// nothing is kept then.
void* mmapEmu(void* address, size_t length, int protection, int flags, int fd, off_t offset);
