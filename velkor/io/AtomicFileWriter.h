// Writes a file beside its target and renames it over the target only once it is complete, so that a failed
// or aborted write never leaves a half-written file where a good one was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "velkor/Export.h"

namespace velkor {

class VELKOR_API AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter() { Discard(); }

    // Raises the system's error when the target cannot be written (missing folder, read-only file, no access).
    void Open(const std::string& target);
    void Write(std::string_view data) {
        buffer_.append(data);
        written_ += static_cast<std::int64_t>(data.size());
        if (buffer_.size() >= kFlushAt) Flush();
    }
    // Bytes written so far, buffered ones included.
    std::int64_t Written() const noexcept { return written_; }
    bool IsOpen() const noexcept { return fd_ >= 0; }

    // Flushes, syncs and closes the new file, leaving only the rename to Commit: a caller that writes several
    // files finishes them all before it commits any, so that a full disk replaces none of them. Raises the
    // system's error on failure; the new file is then removed.
    void Finish();
    // Finishes if that is not done yet and renames over the target; raises the system's error on failure.
    // Without ReplaceExisting, a file that appeared at the target meanwhile is kept and EEXIST raised.
    void Commit();
    // Whether Commit may replace a file at the target (true by default). A caller that did not ask the user
    // about a target that was not there clears it, so that a file made meanwhile by someone else survives.
    void ReplaceExisting(bool value) noexcept { replaceExisting_ = value; }
    bool ReplaceExisting() const noexcept { return replaceExisting_; }
    // Closes and removes the new file; the target stays as it was.
    void Discard() noexcept;

    // The error Open would raise for target, found without creating or opening anything: a command checks
    // its output before hours of work rather than after.
    static void CheckTarget(const std::string& target);

    // Removes the new file of every writer of this process that has not committed or discarded it. Safe to
    // call from a signal handler that ends the program, which would otherwise leave them behind.
    static void RemoveNewFiles() noexcept;

    // The name a chain of symbolic links ends in, whether or not that name exists; the name itself when it is
    // no link. Writes go there, as an in-place write would.
    static std::string FollowLinks(std::string name);
    // The first part of the new file's name beside target (after links are followed): "." and the target's
    // name, shortened where needed so that the whole name fits the system's limit, then ".tmp"; the process
    // id, "-" and a number follow it.
    static std::string NewFilePrefix(const std::string& target);

private:
    static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
    void Flush();
    void ForgetTemp() noexcept;

    int fd_ = -1;
    int pendingSlot_ = -1;  // where RemoveNewFiles finds the new file
    bool finished_ = false;
    bool replaceExisting_ = true;
    std::string shownName_;  // the target as the caller named it, for the system's errors
    std::string target_;
    std::string temp_;
    std::string buffer_;
    std::int64_t written_ = 0;
};

}  // namespace velkor
