#include "Sentences.h"

#include <vector>

namespace kelvane::sentences {

std::string Fill(const char* sentence, std::initializer_list<std::string> args) {
    const std::vector<std::string> values(args);
    std::string out;
    for (const char* at = sentence; *at; ++at) {
        if (*at == '%' && at[1] >= '1' && at[1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(at[1] - '1');
            out += n < values.size() ? values[n] : std::string(at, 2);
            ++at;
        } else {
            out += *at == '\n' ? ' ' : *at;
        }
    }
    return out;
}

}  // namespace kelvane::sentences
