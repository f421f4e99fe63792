#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/*  A PNG file as its list of chunks, to damage one part of a file and write it back with
    every CRC right, so that only the part under test is wrong. */
namespace lumeno::test
{
struct PngChunk
{
    std::string type;
    std::vector<juce::uint8> data;
};

std::vector<PngChunk> chunksOf (const juce::MemoryBlock& file);

/** The signature and the chunks, each with its right CRC. */
juce::MemoryBlock fileOf (const std::vector<PngChunk>& chunks);

/** The index of the nth chunk of the type (from 0); the size of the list when there is none. */
size_t indexOfChunk (const std::vector<PngChunk>& chunks, const std::string& type, int nth = 0);

/** The file with the nth IDAT chunk cut to half its length: only inflating finds it. */
juce::MemoryBlock withBandCutShort (const juce::MemoryBlock& file, int nth);
} // namespace lumeno::test
