#include "StateFixtures.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string_view>

namespace kelvane::fixtures {

Bytes SeededBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; i += 4) {
        const std::uint32_t word = random();
        for (std::size_t j = 0; j < 4 && i + j < size; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    return bytes;
}

Bytes SeededState(std::size_t size, std::uint32_t seed) {
    Bytes bytes = SeededBytes(size, seed);
    const std::string_view header = kStateHeader;
    std::copy_n(header.begin(), std::min(header.size(), size), bytes.begin());
    return bytes;
}

Bytes ZsnesStateAround(const Bytes& ram, std::uint32_t seed) {
    Bytes state = SeededState(kStateSize, seed);
    std::copy(ram.begin(), ram.end(), state.begin() + 3091);  // where ZSNES keeps its work RAM
    return state;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// Every test program keeps the journals of its saves in a state folder of its own, never in
// the user's: set before main, removed at exit.
struct OwnStateFolder {
    OwnStateFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelvane-state-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            path = pattern;
            setenv("XDG_STATE_HOME", path.c_str(), 1);
        }
    }
    ~OwnStateFolder() {
        std::error_code ignored;
        if (!path.empty() && getpid() == owner) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
    pid_t owner = getpid();
} ownStateFolder;

}  // namespace

std::vector<std::uint64_t> ChangedOffsets(const Bytes& before, const Bytes& after) {
    std::vector<std::uint64_t> changed;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i]) changed.push_back(i);
    }
    return changed;
}

}  // namespace kelvane::fixtures
