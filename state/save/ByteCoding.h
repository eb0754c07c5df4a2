// The little-endian coding of the program's own files (journals, the history of saves):
// numbers of a given width, and a reader that never reads past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvane::coding {

inline void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes, std::size_t end)
        : bytes_(bytes), end_(end) {}
    template <typename T>
    bool Get(T& value, int width) {
        if (width > static_cast<int>(end_ - at_)) return false;
        std::uint64_t read = 0;
        for (int i = 0; i < width; ++i) read |= std::uint64_t(bytes_[at_ + i]) << (8 * i);
        value = static_cast<T>(read);
        at_ += width;
        return true;
    }
    template <typename Container>
    bool Take(std::uint64_t length, Container& into) {
        if (length > end_ - at_) return false;
        into.assign(bytes_.begin() + at_, bytes_.begin() + at_ + length);
        at_ += length;
        return true;
    }
    bool done() const { return at_ == end_; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
};

}  // namespace kelvane::coding
