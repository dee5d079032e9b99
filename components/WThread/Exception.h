#pragma once

#include <stdexcept>

namespace tolm {

// The program's own exception: raised with a fixed text by the components, shown by whoever
// catches it. The components show nothing themselves.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tolm
