// Buffered forward reader of a map file's lines, in large blocks; one line break kind governs the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velkor/Export.h"

namespace velkor {

enum class LineBreak { None, CrLf, Lf, Cr };

class VELKOR_API LineReader {
public:
    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader() { Close(); }

    // Raises the system's error when the file cannot be opened.
    void Open(const std::string& path);
    void Close() noexcept;
    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Goes to offset bytes from the start: the next line read begins there, and Consumed counts from the
    // start of the file as if the bytes before had been read. For an open reader.
    void Seek(std::int64_t offset);
    // Length in bytes when opened.
    std::int64_t Size() const noexcept { return size_; }

    // Bytes of the file taken so far: the lines read and their breaks, whatever their kind.
    std::int64_t Consumed() const noexcept { return filled_ - static_cast<std::int64_t>(len_ - pos_); }

    // True when no byte is left to read.
    bool AtEnd();

    // Reads the next line into line. Returns false, leaving line empty, when no byte is left.
    // With CR LF or CR a lone LF is part of the line; with LF, CR characters stay in the line.
    bool ReadLine(LineBreak kind, std::string& line);

    // Reads from the start up to the first CR or LF and tells which kind of break it is.
    static LineBreak Detect(const std::string& path);

private:
    bool Fill();

    int fd_ = -1;
    std::string path_;  // as given, named in the system's errors
    std::int64_t size_ = 0;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::int64_t filled_ = 0;  // bytes read from the file into the buffer so far
    bool eof_ = false;
};

}  // namespace velkor
