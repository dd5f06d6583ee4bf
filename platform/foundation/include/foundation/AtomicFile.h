#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How the program writes a whole file (settings, snapshots, autostart
// entries), whatever stands at the path:
//
// - nothing, or a regular file: the new contents go into a temporary file in
//   the same folder, flushed to the disk, then renamed over the path, the
//   rename flushed too, so that a reader sees the old contents or the new,
//   never a part. A file that was there keeps its mode and owner; a new one
//   gets `newFileMode`.
// - a symbolic link: followed to its final target, which is written as above
//   in the target's own folder; the link stays a link. A link to nothing
//   makes its target.
// - a device, a FIFO or a socket: written through, never replaced. A FIFO
//   that no one reads, or a socket that takes no connection, fails at once
//   rather than waiting.
// - a folder: a failure.
//
// False, with the reason, when anything fails; the old file is then untouched
// and no temporary file is left. A file-size limit fails the write with the
// reason "File too large" instead of ending the program (SIGXFSZ is ignored
// from the first write on), and a reader that goes away fails it with "Broken
// pipe".
//
// Temporary files are named ".<name>.<pid>.XXXXXX" after the file and the
// writing process, and locked while they exist: an interrupted write's file
// can be told from one that a live writer still holds.
class AtomicFile {
public:
    static bool write(const std::string& path, std::string_view contents, std::string& error,
                      mode_t newFileMode = 0644);

    // The file a write of `path` replaces: `path` with its symbolic links
    // followed to the end (the last one may name nothing yet); `path` itself
    // when it is no link. Nullopt, with the reason, for a loop of links.
    static std::optional<std::string> finalTarget(const std::string& path, std::string& error);

    // Removes the temporary files that interrupted writes of `path` left
    // beside it: those whose writer is no longer running and that no one
    // holds a lock on. With `unnamedWritersLocked` (the caller holds the lock
    // that every writer of the file takes), temporaries without a writer's
    // pid in their name (".<name>.XXXXXX") that no one holds a lock on go
    // too. Answers how many were removed.
    static std::size_t removeAbandonedTemporaries(const std::string& path, bool unnamedWritersLocked = false);
};
