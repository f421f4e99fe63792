#pragma once

#include <cstdint>

/*  How the art tool writes a tall sprite sheet so that the editor can decode it a band of rows
    at a time, on several threads at once and in any order, and draw a frame as soon as its own
    band is decoded.

    The file stays an ordinary PNG that any decoder reads. Inside it:
    - a private chunk of this type, before the first IDAT, holds the rows per band as a 4-byte
      big-endian number (the last band may be shorter);
    - each band's compressed rows are one IDAT chunk of their own, in order, and each ends with
      a full flush, so the next band inflates without what came before;
    - the first row of a band uses no filter that reads the row above (None or Sub).
    The chunk's name marks it ancillary, private and unsafe to copy: a tool that rewrites the
    pixels drops it, and a file without it is decoded whole.
*/
namespace BandedPng
{
inline constexpr char chunkType[5] = "baND";
inline constexpr std::uint32_t chunkLength = 4;
} // namespace BandedPng
