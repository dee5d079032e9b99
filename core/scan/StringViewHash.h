#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace tolm {

// The hash of a string container that is looked up by string_view, without a string made for
// each lookup: use with std::equal_to<>.
struct StringViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const
    {
        return std::hash<std::string_view> {}(text);
    }
};

} // namespace tolm
