#pragma once
// Where written bytes go: a file, memory, or (in tests) a sink that fails on purpose.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixadra {

// Where bytes go. Write throws FileError when fewer bytes than requested were written.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void Write(const void* data, std::size_t size) = 0;
};

class MemorySink : public ByteSink {
  public:
    void Write(const void* data, std::size_t size) override;
    std::vector<uint8_t> bytes;
};

}  // namespace pixadra
