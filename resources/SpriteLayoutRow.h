#pragma once

/*  One row of a sprite layout table: how an embedded sprite sheet is cut into frames.

    The art tool writes one table beside each generated resource namespace
    (LumenoBinaryData::spriteLayouts, orvocoreCommonBinaryData::spriteLayouts); a table ends
    with a row whose name is null. A sheet is a grid of equal cells, frameColumns side by
    side, each column frameRows tall. Images without a row are plain pictures.
*/
struct SpriteLayoutRow
{
    const char* name;   // image name as the registry knows it (framework rows carry their prefix)
    int frameColumns;
    int frameRows;
};
