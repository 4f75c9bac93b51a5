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
    void Commit();
    // Closes and removes the new file; the target stays as it was.
    void Discard() noexcept;

    // The error Open would raise for target, found without creating or opening anything: a command checks
    // its output before hours of work rather than after.
    static void CheckTarget(const std::string& target);

    // Removes the new file of every writer of this process that has not committed or discarded it. Safe to
    // call from a signal handler that ends the program, which would otherwise leave them behind.
    static void RemoveNewFiles() noexcept;

private:
    static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
    void Flush();
    void ForgetTemp() noexcept;

    int fd_ = -1;
    int pendingSlot_ = -1;  // where RemoveNewFiles finds the new file
    bool finished_ = false;
    std::string shownName_;  // the target as the caller named it, for the system's errors
    std::string target_;
    std::string temp_;
    std::string buffer_;
    std::int64_t written_ = 0;
};

}  // namespace velkor
