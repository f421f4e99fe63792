#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <ostream>

// How GoogleTest prints JUCE values in failure messages (found by argument lookup).
namespace juce
{
inline void PrintTo (const StringArray& strings, std::ostream* os)
{
    *os << "{ ";

    for (int i = 0; i < strings.size(); ++i)
        *os << (i > 0 ? ", \"" : "\"") << strings[i] << "\"";

    *os << " }";
}

template <typename Type>
void PrintTo (const Point<Type>& point, std::ostream* os)
{
    *os << "(" << point.toString() << ")";
}

template <typename Type>
void PrintTo (const Rectangle<Type>& rectangle, std::ostream* os)
{
    *os << "(" << rectangle.toString() << ")";
}
} // namespace juce
