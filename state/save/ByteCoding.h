// The little-endian coding of the program's own files (journals, the history of saves):
// numbers of a given width, and a reader that never reads past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvane::coding {

inline void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Each read gives its value, or nullopt where the bytes left are too few; a read that
// fails moves nothing.
class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes, std::size_t end)
        : bytes_(bytes), end_(end) {}
    template <typename T = std::uint64_t>
    std::optional<T> Get(int width) {
        if (width > static_cast<int>(end_ - at_)) return std::nullopt;
        std::uint64_t read = 0;
        for (int i = 0; i < width; ++i) read |= std::uint64_t(bytes_[at_ + i]) << (8 * i);
        at_ += width;
        return static_cast<T>(read);
    }
    template <typename Container = std::vector<std::uint8_t>>
    std::optional<Container> Take(std::uint64_t length) {
        if (length > end_ - at_) return std::nullopt;
        Container taken(bytes_.begin() + at_, bytes_.begin() + at_ + length);
        at_ += length;
        return taken;
    }
    bool done() const { return at_ == end_; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
};

}  // namespace kelvane::coding
