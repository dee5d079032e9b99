#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <utility>

namespace tolm {

// A drive as the scanner numbers it: 1 for A to 26 for Z, and 33 for a to 58 for z when an
// append is typed in lower case. Its letter is the character whose code is 64 plus the number.
class DriveNumber {
public:
    static constexpr DriveNumber C() { return DriveNumber(3); }

    // The drives of a full scan, C to Z in order.
    static constexpr std::array<DriveNumber, 24> CToZ()
    {
        return []<std::size_t... I>(std::index_sequence<I...>)
        {
            return std::array { DriveNumber(static_cast<std::uint8_t>(3 + I))... };
        }
        (std::make_index_sequence<24>());
    }

    // The drive that an entry's first character names, or nothing for a code below 64, which
    // names no drive at all. Any code from 64 up is taken, as the number is the code minus 64.
    static constexpr std::optional<DriveNumber> ofCharacter(char character)
    {
        const auto code = static_cast<unsigned char>(character);
        if (code < 64)
            return std::nullopt;
        return DriveNumber(static_cast<std::uint8_t>(code - 64));
    }

    constexpr char letter() const { return static_cast<char>(64 + m_number); }
    constexpr std::uint8_t number() const { return m_number; }

    constexpr auto operator<=>(const DriveNumber&) const = default;

private:
    constexpr explicit DriveNumber(std::uint8_t number)
        : m_number(number)
    { }

    std::uint8_t m_number;
};

} // namespace tolm
