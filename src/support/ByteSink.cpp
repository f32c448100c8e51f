/*
 * Appends each write to the end of the in-memory byte vector.
 */
#include "support/ByteSink.h"

namespace pixadra {

void MemorySink::Write(const void* data, std::size_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

}  // namespace pixadra
