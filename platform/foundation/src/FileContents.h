#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads whole files that come from outside (settings, key bindings) without
// trusting what stands at the path: only a regular file is opened, never a
// device, a FIFO or a socket (not even through a symbolic link), nothing
// blocks, and nothing larger than the caller's bound is read.
class FileContents {
public:
    enum class Status {
        Read,
        // Nothing at the path (or a file stands where a folder should).
        Missing,
        // A folder, a device, a FIFO or a socket: never opened for reading.
        NotRegular,
        // A regular file larger than the bound: read no further than that.
        TooLarge,
        // It could not be opened or read.
        Failed,
    };

    // The bytes of the regular file at `path` when it holds at most `limit`
    // of them; otherwise the status and, but for Missing, the reason.
    static Status read(const std::string& path, std::size_t limit, std::vector<char>& bytes, std::string& reason);

    // "a FIFO", "a character device", ...: what a file of `mode` is, for
    // messages.
    static std::string kindOf(unsigned mode);
};
