#pragma once

#include <string>
#include <vector>

namespace tolm {

// argv as execvp takes it: pointers into the strings, which must outlive them, then a null.
inline std::vector<char*> execArguments(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

} // namespace tolm
